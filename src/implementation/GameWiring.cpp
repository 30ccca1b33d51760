/*
 * Answers the engine's and the program's questions by looking up the live object at the moment of
 * the call and passing the request on; it keeps no state of its own. Install registers one object
 * under three interfaces, together with two free functions, and RemoveGameWiring takes all five
 * registrations back. Requests to the logical sequence or the game window are dropped, or answered
 * with false, zero or null, while that object does not exist. The dialog makers build a content,
 * prepare it as far as its user expects, and hand it out as a shared pointer.
 */
#include "implementation/GameWiring.h"

#include "engine/core/Common.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/ScriptHelper.h"
#include "engine/visualitem/VisualItemManager.h"
#include "implementation/AnimatedWindow.h"
#include "implementation/CheatWindow.h"
#include "implementation/Cursor.h"
#include "implementation/GameEntry.h"
#include "implementation/GameWindow.h"
#include "implementation/MiniGameSurface.h"
#include "implementation/PauseWindow.h"
#include "implementation/PersistentAssets.h"
#include "implementation/ProfilesWindow.h"
#include "implementation/NameEdit.h"
#include "implementation/QuestionWindow.h"
#include "implementation/ReallyExitWindow.h"
#include "implementation/dialogs/ChapterTallyContent.h"
#include "implementation/dialogs/CreditsContent.h"
#include "implementation/dialogs/DialogueShowing.h"
#include "implementation/dialogs/InfoContent.h"
#include "implementation/dialogs/JewelBoardContent.h"
#include "implementation/dialogs/OptionsContent.h"
#include "implementation/dialogs/PlayerNotices.h"
#include "implementation/dialogs/PremiumContent.h"
#include "implementation/dialogs/ResetGameContent.h"
#include "implementation/dialogs/RulesContent.h"
#include "implementation/dialogs/ScoreContent.h"
#include "implementation/dialogs/TextualContent.h"
#include "implementation/dialogs/guide/GameGuideWorld.h"
#include "implementation/dialogs/guide/GuideManager.h"
#include "implementation/surfaces/FlashSurface.h"
#include "implementation/surfaces/MainMenuSurface.h"
#include "implementation/surfaces/hud/HudLink.h"
#include "implementation/surfaces/hud/IconVisual.h"
#include "implementation/surfaces/hud/InventoryContainer.h"
#include "implementation/surfaces/hud/InventoryEntry.h"
#include "implementation/surfaces/hud/InventoryEntryDrawer.h"

namespace lantern_works {

namespace {

// A Yes handler that runs a call.
class CallSubscriber : public SimpleSubscriber {
public:
    // Taken by value and moved into the field, so the subscriber keeps its own call and does not
    // depend on the maker's argument.
    explicit CallSubscriber(std::function<void()> call) : call(std::move(call)) {}
    void Invoke() override {
        // Calling an empty std::function throws, so a Yes without a call does nothing here.
        if (call) call();
    }

private:
    std::function<void()> call;
};

// The game window's layer-2 surface when it is a HUD link; none without a
// game window. A game window without that layer is fatal.
HudLink* GameWindowHud() {
    // Must come first: GetHudSurface is fatal without a game window, while a caller of this finder
    // may simply get null.
    if (!GetGameWindow()) return nullptr;
    // The shared pointer ends with this statement, so the result owns nothing and is valid only as
    // long as the window keeps that surface. A layer-2 surface of another class gives null through
    // the cast.
    return dynamic_cast<HudLink*>(GameWindow::GetHudSurface().get());
}

}  // namespace

// The hooks receive this bare pointer, so the object has to stay alive until RemoveGameWiring has
// run.
void GameWiring::Install() {
    InstallGameHooks(this);
    InstallEntryHooks(this);
    InstallDialogMakers(this);
    SetPersistentManagersSource(&LoadedPersistentManagers);
    SetHudFinder(&GameWindowHud);
}

bool GameWiring::HasLogicalSequence() { return PuzzleLogicalSequence::HasInstance(); }

bool GameWiring::IsRestoringState() {
    PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance();
    // Without a sequence nothing can be restoring, so the answer is false.
    return sequence && sequence->IsRestoringState();
}

void GameWiring::SetRestoringState(bool restoring) {
    if (PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance())
        sequence->SetRestoringState(restoring);
}

void GameWiring::SaveLogicalState(int saveType) {
    if (PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance()) sequence->SaveState(saveType);
}

void GameWiring::SaveLogicalStateTo(const KS50::str& path) {
    if (PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance()) sequence->SaveStateTo(path);
}

void GameWiring::RestoreLogicalBlock(int saveType) {
    if (PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance())
        sequence->RestoreBlock(saveType);
}

void GameWiring::OnChapterRaised() {
    if (PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance()) sequence->OnChapterRaised();
}

// Both the sequence and its script helper may be absent; the state is then dropped. The int goes
// through SaturateToUnsigned because a plain cast to a 32-bit unsigned would turn -1 into
// 4294967295.
void GameWiring::SetLOState(const KS50::str& name, int state) {
    PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance();
    if (sequence && sequence->GetScriptHelper())
        sequence->GetScriptHelper()->SetLOState(name, SaturateToUnsigned(state));
}

bool GameWiring::HasGameWindow() { return GetGameWindow() != nullptr; }

void GameWiring::RefreshAllSurfaces() {
    if (GameWindow* window = GetGameWindow()) window->GetContainer().RefreshAll();
}

void GameWiring::SkipActiveMinigame() {
    GameWindow* window = GetGameWindow();
    if (!window) return;
    // Holding a shared pointer keeps the surface alive through SolveAndSkip, even if skipping
    // takes it out of the container. The kind test and the cast both have to succeed, so another
    // kind of top surface is left alone.
    const BasicSurface::Ptr active = window->GetContainer().GetActiveSurface();
    if (!active || !active->IsKindOf(SurfaceKind::kMiniGameSurface)) return;
    if (MiniGameSurface* game = dynamic_cast<MiniGameSurface*>(active.get())) game->SolveAndSkip();
}

void GameWiring::SetTimerKind(uint32_t kind) { FindHud().SetTimerKind(kind); }

void GameWiring::UpdateProfilesButton() {
    GameWindow* window = GetGameWindow();
    if (!window) return;
    const boost::shared_ptr<MainMenuSurface> menu =
        window->GetContainer().GetSurface<MainMenuSurface>(ContainerSurfaceType::kScene, true);
    if (menu) menu->UpdateProfilesButton();
}

// The caller gets a bare pointer and returns it through DeleteInventory. Creating and deleting
// both happen where the full class is included, which delete needs to run the destructor.
InventoryContainer* GameWiring::MakeInventory() { return new InventoryContainer(); }

void GameWiring::DeleteInventory(InventoryContainer* inventory) { delete inventory; }

// Maps a window's name to its class id by comparing the names in turn. A new window class needs
// its own line here, otherwise its name falls through to null.
KS50::TClassIdFn GameWiring::GetWindowClass(const KS50::str& name) {
    if (name == "BasicWindow") return BasicWindow::ClassId();
    if (name == "GameWindow") return GameWindow::ClassId();
    if (name == "AnimatedWindow") return AnimatedWindow::ClassId();
    if (name == "ReallyExitWindow") return ReallyExitWindow::ClassId();
    if (name == "ProfilesWindow") return ProfilesWindow::ClassId();
    if (name == "PauseWindow") return PauseWindow::ClassId();
    if (name == "CheatWindow") return CheatWindow::ClassId();
    if (name == "QuestionWindow") return QuestionWindow::ClassId();
    if (name == "NameEdit") return NameEdit::ClassId();
    return nullptr;
}

KS50::TWindow* GameWiring::GetGameCursor() { return Cursor::Instance(); }

bool GameWiring::IsCutSceneShown() { return IsFlashSurfaceActive(); }

void GameWiring::SendCutSceneOn() {
    // The local shared pointer keeps the cut-scene screen alive during the call, should going on
    // replace the main surface.
    if (const boost::shared_ptr<FlashSurface> flash = GetFlashSurface()) flash->GoToNextScene();
}

GuideLink* GameWiring::MakeGuide(SurfaceContainer* container) {
    // The manager takes over the world through the unique_ptr, and both work on the same
    // container, which they do not receive as owners. The manager itself is returned bare, so the
    // caller must take ownership.
    return new GuideManager(container, std::unique_ptr<GuideWorld>(new GameGuideWorld(container)));
}

int GameWiring::GetActiveLayerType() {
    GameWindow* window = GetGameWindow();
    // Zero stands for no window.
    return window ? window->GetContainer().GetActiveSurfaceType() : 0;
}

void GameWiring::MakeEntryIcons(InventoryEntry& entry) { entry.LoadIcons(); }

void GameWiring::DrawHeldItem(InventoryEntry* entry, const KS50::TPoint& position) {
    InventoryEntryDrawer::DrawHeld(entry, position);
}

void GameWiring::DestroyIconStore() { IconVisual::Destroy(); }

// The game window initialises its four menu dialogs itself.
DialogMakers::ContentPtr GameWiring::MakeOptionsContent() { return ContentPtr(new OptionsContent()); }

DialogMakers::ContentPtr GameWiring::MakeRulesContent() { return ContentPtr(new RulesContent()); }

DialogMakers::ContentPtr GameWiring::MakeScoreContent() { return ContentPtr(new ScoreContent()); }

DialogMakers::ContentPtr GameWiring::MakeCreditsContent() { return ContentPtr(new CreditsContent()); }

// Unlike the four menu contents, this one leaves here already initialised, so the caller must not
// count on doing that itself.
DialogMakers::ContentPtr GameWiring::MakePremiumContent() {
    const ContentPtr content(new PremiumContent());
    content->Initialize();
    return content;
}

DialogMakers::ContentPtr GameWiring::MakeInfoContent(const KS50::str& caption, const KS50::str& text,
                                                     const KS50::str& portrait) {
    // Kept as the concrete type because the setters below are called on it; returning it converts
    // to the base pointer with shared ownership. Initialize runs before the setters, and
    // LayoutText last, when caption, portrait and text are all in place.
    const boost::shared_ptr<InfoContent> content(new InfoContent());
    content->Initialize();
    content->SetCaption(caption);
    content->SetPortrait(portrait);
    content->SetText(text);
    content->LayoutText();
    return content;
}

// Follows the same order as the info content, without a portrait: initialise, fill, then lay out.
DialogMakers::ContentPtr GameWiring::MakeTextualContent(const KS50::str& caption, const KS50::str& text) {
    const boost::shared_ptr<TextualContent> content(new TextualContent());
    content->Initialize();
    content->SetCaption(caption);
    content->SetText(text);
    content->LayoutText();
    return content;
}

DialogMakers::ContentPtr GameWiring::MakeResetGameContent(std::function<void()> onConfirm) {
    const boost::shared_ptr<ResetGameContent> content(new ResetGameContent());
    content->Initialize();
    // Set after Initialize, so this handler is the one that stays. The content owns it, and it
    // holds a copy of the call.
    content->yesHandler.reset(new CallSubscriber(onConfirm));
    return content;
}

void GameWiring::InitializeContent(const ContentPtr& content) {
    if (content) content->Initialize();
}

void GameWiring::ShowDialogueContent(const ContentPtr& content, SurfaceContainer* container) {
    // The namespace prefix is needed: a bare name would find this member first, whose parameters
    // do not fit, and the call would not compile. A null content or container shows nothing.
    if (content && container) lantern_works::ShowDialogueContent(content.get(), *container);
}

DialogMakers::ContentPtr GameWiring::MakeJewelBoardContent() {
    const ContentPtr content(new JewelBoardContent());
    content->Initialize();
    return content;
}

void GameWiring::TellPlayer(const KS50::str& caption, const KS50::str& text) {
    // The window the player is on shows it at its next update: what told it
    // may still be changing the screen.
    QueuePlayerNotice(caption, text);
}

void GameWiring::WhenSeen(const KS50::str& text, std::function<void()> seen) {
    WhenPlayerNoticeShown(text, std::move(seen));
}

// Queued notices are cleared first, while the hooks are still installed. The wiring object itself
// is not deleted, so its owner may release it only after this.
void RemoveGameWiring() {
    ClearPlayerNotices();
    InstallGameHooks(nullptr);
    InstallEntryHooks(nullptr);
    InstallDialogMakers(nullptr);
    SetPersistentManagersSource(nullptr);
    SetHudFinder(HudFinder());
}

DialogMakers::ContentPtr GameWiring::MakeChapterTallyContent() {
    const ContentPtr content(new ChapterTallyContent());
    content->Initialize();
    return content;
}

}  // namespace lantern_works
