/*
 * Runs the window the game is played in: it starts the logical sequence, drives guide, effects and
 * sequence from one timer, and draws the held item and the fades over the surfaces. Construction
 * registers the window, and the static and free functions below find it through that shared
 * pointer. The effects and the exit handler exist only from Init on. An exit arrives as the
 * close-animated-windows event, which adds the fades and saves; the end of the first fade then
 * posts the quit message.
 */
#include "implementation/GameWindow.h"

#include <cstdint>

#include "core/foundation/KeyCodes.h"
#include "core/window/TModalWindow.h"
#include "core/window/TWindowManager.h"
#include "core/winscript/TWindowScript.h"
#include "engine/core/Common.h"
#include "engine/core/GameFunctions.h"
#include "engine/core/GameHooks.h"
#include "engine/core/GameState.h"
#include "engine/core/GameStateFile.h"
#include "engine/core/Settings.h"
#include "engine/lo/LogicalItem.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/SceneNames.h"
#include "engine/lo/ScriptHelper.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/Effects.h"
#include "engine/visualitem/Sequencer.h"
#include "engine/visualitem/VisualItemManager.h"
#include "implementation/EntryHooks.h"
#include "implementation/GameEntry.h"
#include "implementation/QuestionWindow.h"
#include "implementation/dialogs/guide/GuideLink.h"
#include "implementation/surfaces/FlashSurface.h"

using KS50::str;
using KS50::TPoint;

namespace lantern_works {

namespace {

const int kEscape = KS50::kKeyEscape;
const uint32_t kFadeMs = 1000;
// Runs 100 ms past kFadeMs, so a black-out is still in place when the 1000 ms fade ends and the
// quit message goes out; otherwise the scene could show again before the application closes.
const uint32_t kBlackMs = 1100;

boost::shared_ptr<LwEffect> MakeFadeToBlack(uint32_t ms) {
    return MakeBlackOut(ms, false, false, nullptr, str(), 0, 0, 0, 1, 0);
}

}  // namespace

KS50::TWindow* GameWindow::Create() { return new GameWindow(); }

GameWindow::GameWindow() {
    // Replacing the registered window also clears the mark that the exit's save has begun, so a
    // new window's progress gets its own save.
    SetGameWindow(this);
    DialogMakers& makers = GetDialogMakers();
    optionsContent = makers.MakeOptionsContent();
    rulesContent = makers.MakeRulesContent();
    scoreContent = makers.MakeScoreContent();
    creditsContent = makers.MakeCreditsContent();
}

GameWindow::~GameWindow() {
    // The event is a static that outlives the window; a handler left in it would be called on a
    // destroyed object by the next exit.
    Unsubscribe(GetCloseAnimatedWindowsEvent(), new SimpleHandler<GameWindow>(this, nullptr));
    effects.reset();
    guide.reset();
    scoreContent.reset();
    creditsContent.reset();
    rulesContent.reset();
    optionsContent.reset();
    // A newer window may have registered itself meanwhile, and its pointer must stay.
    if (GetGameWindow() == this) SetGameWindow(nullptr);
    overlay.reset();
}

bool GameWindow::IsKindOf(KS50::TClassIdFn id) const { return id == ClassId() || BasicWindow::IsKindOf(id); }

bool GameWindow::IsKindOf(KS50::TClassIdInt id) const {
    return IsKindOf(reinterpret_cast<KS50::TClassIdFn>(id));
}

void GameWindow::Init(KS50::TWindowStyle* style) {
    ClockStackGuard gameClock(ClockStack::ctGameClock);
    GetPersistentManagers();
    if (Settings* settings = Settings::Instance()) settings->ApplySoundSettings();
    BasicWindow::Init(style);
    effects.reset(new EffectList());
    guide.reset(GetEntryHooks().MakeGuide(&container));
    // The hook may answer null; the plain link keeps the guide calls below free of null checks.
    if (!guide) guide.reset(new GuideLink());
    guide->LoadSurfaceEntries("hud");
    DialogMakers& makers = GetDialogMakers();
    // A maker may leave a content empty; it is skipped here, and Show ignores it later.
    for (const ContentPtr* content : {&optionsContent, &rulesContent, &creditsContent, &scoreContent})
        if (*content) makers.InitializeContent(*content);
    PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance();
    if (sequence) sequence->Start();
    if (GetGameHooks().HasLogicalSequence()) guide->FollowLocationFlow();
    // Any start-up option is a developer's start: the cheat keys go on, and
    // the flow goes straight to its screen (the menu is where it is).
    const str startScreen = GameState::Instance().GetStartScreen();
    // For example, the last word "cheat_sample_hall" arrives here as "sample_hall": the flow
    // switches to that screen and cheat mode goes on. When the option names the menu itself, only
    // cheat mode changes.
    if (startScreen.length() != 0) {
        if (sequence && startScreen != scene_names::kMenu) {
            // Whether the menu's pictures were in yet is a race with the
            // loader: the menu never fades in and out before the start screen.
            const BasicSurface::Ptr menu = container.GetSurfaceByType(ContainerSurfaceType::kScene, true);
            if (menu && menu->GetVisibility() != SurfaceVisibility::kHidden)
                menu->SetVisibility(SurfaceVisibility::kHidden);
            sequence->SwitchToScreen(startScreen, nullptr, true, str());
        }
        GameState::Instance().SetCheatMode(true);
    }
    Subscribe(GetCloseAnimatedWindowsEvent(),
              new SimpleHandler<GameWindow>(this, &GameWindow::OnCloseAnimatedWindows));
}

// Advances guide, effects, base window and sequence in that order, all under the game clock. A
// tick before Init skips the effects and gets the do-nothing guide.
bool GameWindow::OnTimer() {
    ClockStackGuard gameClock(ClockStack::ctGameClock);
    GetGuide().DispatchTimeEvents();
    if (effects) effects->Update();
    BasicWindow::OnTimer();
    if (PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance()) sequence->Tick();
    return true;
}

bool GameWindow::OnMouseDown(TPoint* point) {
    if (point) trail.Add(*point);
    return BasicWindow::OnMouseDown(point);
}

// Remembers the pointer for DrawOverlayImage, which has no position of its own; a null point keeps
// the last one. Answers true whatever the base window says.
bool GameWindow::OnMouseMove(TPoint* point) {
    if (point) {
        mouseX = point->x;
        mouseY = point->y;
    }
    BasicWindow::OnMouseMove(point);
    return true;
}

// Escape answers true even when a flash scene or an open dialogue keeps the pause window from
// opening; other keys answer false.
bool GameWindow::OnKeyUp(int key) {
    if (key != kEscape) return false;
    if (GetGameWindow() && !IsFlashSurfaceActive() &&
        container.GetActiveSurfaceType() != ContainerSurfaceType::kDialogue) {
        OpenPauseWindow(true);
        if (Settings* settings = Settings::Instance()) FireSimpleEvent(settings->GetPausedEvent());
    }
    return true;
}

// The effects come last, so a fade also covers the held item.
void GameWindow::Render() {
    BasicWindow::Render();
    DrawOverlayImage();
    if (!effects) return;
    effects->PreDraw();
    effects->Draw();
}

void GameWindow::DrawOverlayImage() {
    if (overlay) GetEntryHooks().DrawHeldItem(overlay.get(), TPoint(mouseX, mouseY));
}

GuideLink& GameWindow::GetGuide() {
    // Before Init the window has the link that does nothing.
    if (!guide) guide.reset(new GuideLink());
    return *guide;
}

// Reached through BeginExit, which has set the early-quit flag that OnFadedOut checks.
void GameWindow::OnCloseAnimatedWindows() {
    if (!effects) return;
    // The fades belong to the game's time, whoever begins the exit.
    ClockStackGuard gameClock(ClockStack::ctGameClock);
    const boost::shared_ptr<LwEffect> fade = MakeFadeToBlack(kFadeMs);
    effects->AddEffect(fade);
    effects->AddEffect(MakeFadeToBlack(kBlackMs));
    // Follows the shorter fade, so the quit is posted while the longer one still runs.
    Subscribe(fade->GetSequencer()->GetEndEvent(),
              new ParametricHandler<GameWindow, boost::shared_ptr<Sequencer>>(this, &GameWindow::OnFadedOut));
    // Marks the exit's save as begun, so a forced end does not make it again. The answer is not
    // used: the exit goes on even if saving fails.
    SaveProgressForExit();
}

// Without the early-quit flag the end of the fade leaves the application running.
void GameWindow::OnFadedOut(boost::shared_ptr<Sequencer> /*sequencer*/) {
    if (!EarlyQuit()) return;
    KS50::TWindowManager* manager = KS50::TWindowManager::GetInstance();
    if (manager && manager->GetScript())
        manager->GetScript()->DoLuaString("PostMessage( CreateNamedMessage( kQuitNow, \"Quit\" ) )");
}

// A missing window is fatal here, whereas GetMainSurface answers an empty pointer.
BasicSurface::Ptr GameWindow::GetHudSurface() {
    GameWindow* window = GetGameWindow();
    if (!window) RaiseFatalError("Can not return hud surface because screen ptr is empty");
    return window->container.GetSurfaceByType(ContainerSurfaceType::kHud);
}

// The content comes from the game window but opens in the active window's container: with the
// pause window on top, ShowOptions shows the game window's options there.
void GameWindow::Show(ContentPtr GameWindow::*content) {
    GameWindow* window = GetGameWindow();
    if (!window || !(window->*content)) return;
    GetDialogMakers().ShowDialogueContent(window->*content, &GetActiveWindow()->GetContainer());
}

void GameWindow::ShowOptions() { Show(&GameWindow::optionsContent); }
void GameWindow::ShowRules() { Show(&GameWindow::rulesContent); }
void GameWindow::ShowCredits() { Show(&GameWindow::creditsContent); }
void GameWindow::ShowScores() { Show(&GameWindow::scoreContent); }

BasicSurface::Ptr GetMainSurface() {
    GameWindow* window = GetGameWindow();
    if (!window) return BasicSurface::Ptr();
    return window->GetContainer().GetSurfaceByType(ContainerSurfaceType::kScene);
}

bool IsFlashSurfaceActive() {
    const BasicSurface::Ptr main = GetMainSurface();
    return main && main->IsKindOf(SurfaceKind::kFlashSurface);
}

// Empty both when there is no main surface and when it is of another type.
boost::shared_ptr<FlashSurface> GetFlashSurface() {
    return boost::dynamic_pointer_cast<FlashSurface>(GetMainSurface());
}

namespace {

// How far below the top of the modal stack the window's modal window lies; past
// the bottom when it lies on none.
size_t ModalDepth(KS50::TWindow* window) {
    KS50::TWindowManager* manager = KS50::TWindowManager::GetInstance();
    KS50::TModalWindow* modal = window->GetModalParent();
    // The largest value makes a window outside the stack compare as lower than any window on it.
    if (!manager || !modal) return SIZE_MAX;
    size_t depth = 0;
    for (KS50::TModalWindow* open : manager->GetModalStack()) {
        if (open == modal) return depth;
        ++depth;
    }
    return SIZE_MAX;
}

}  // namespace

BasicWindow* GetActiveWindow() {
    BasicWindow* pause = GetPauseWindow();
    // A question asked over the pause, or a pause over a question: the one on top.
    if (QuestionWindow* question = GetQuestionWindow()) {
        // Depth 0 is the top: a question at 0 wins over a pause at 1. On equal depths, such as
        // both off the stack, the pause wins.
        if (!pause || ModalDepth(question) < ModalDepth(pause)) return question;
    }
    if (pause) return pause;
    if (GameWindow* window = GetGameWindow()) return window;
    // No value is returned after this, so the call must not come back.
    RaiseFatalError("Strange - we don't have any window!");
}

void ShowGuide(const str& name) {
    if (GameWindow* window = GetGameWindow()) window->GetGuide().ShowGuide(name);
}

// Without a sequence or its script helper the request is dropped, not shown at once.
void DelayShowGuide(const str& name, uint32_t delayMs) {
    PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance();
    if (sequence && sequence->GetScriptHelper()) sequence->GetScriptHelper()->DelayShowGuide(name, delayMs);
}

void ShowGuideForItem(const str& name, const str& itemName) {
    PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance();
    ScriptHelper* helper = sequence ? sequence->GetScriptHelper() : nullptr;
    LogicalItem* item = helper ? helper->FindLogicalItem(itemName) : nullptr;
    // An item already in this state is not set again, so repeated calls do not repeat the change.
    // The guide is shown even when the item is not found.
    if (item && item->GetState() != 5000) item->SetState(5000, true);
    ShowGuide(name);
}

}  // namespace lantern_works
