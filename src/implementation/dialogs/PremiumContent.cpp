/*
 * Runs the bonus menu: Initialize places the texts and creates the buttons, and RefreshLocks
 * colours, enables and locks the entries from the game state. Puzzles and boards share one bonus
 * index, from which EntrySets derives every set name, so creation and refreshing address the same
 * items. A click on an entry goes through PlayBonus, which turns the button's name back into a
 * number, closes the menu and switches the screen. The last unlocked index lives in GameState:
 * Activate animates it and Deactivate clears it.
 */
#include "implementation/dialogs/PremiumContent.h"

#include <cstdlib>

#include "core/foundation/LogLine.h"
#include "engine/core/Common.h"
#include "engine/core/GameState.h"
#include "engine/lo/SceneNames.h"
#include "engine/lo/ScriptHelper.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/GameEntry.h"
#include "implementation/GameWindow.h"
#include "implementation/dialogs/DialogueShowing.h"
#include "implementation/dialogs/MenuDialogCores.h"

namespace lantern_works {

namespace {

const char kFrames[] = "premium_content_pr_frames";
// Hit tests of the frames take the picture's box.
constexpr uint32_t kFramesHitFlags = 4;

// Without a game state the game counts as not complete.
bool GameComplete() { return GameState::Exists() && GameState::Instance().IsGameComplete(); }

// The sets of the entry with a bonus index: puzzles are even, boards odd.
struct EntrySets {
    explicit EntrySets(int bonusIndex) {
        const bool board = bonusIndex % 2 == 1;
        // Both kinds are numbered from 1. Index 4 is puzzle 3 with button "3"; index 5 is board 3,
        // whose button is "13" with ten entries per kind. The offset keeps button names unique,
        // while texts, regions and locks use the plain 3 with a prefix for the kind.
        const unsigned i = unsigned(bonusIndex / 2 + 1);
        button = KS50::str::getFormatted("%d", board ? int(i) + kBonusPerKind : int(i));
        text = KS50::str::getFormatted(
            board ? "premium_content_txt_boardtext%u" : "premium_content_txt_puzzletext%u", i);
        region = KS50::str::getFormatted(
            board ? "premium_content_rg_boardtext%u" : "premium_content_rg_puzzletext%u", i);
        lock = KS50::str::getFormatted(
            board ? "premium_content_pr_boardlock%d" : "premium_content_pr_puzzlelock%d", int(i));
        label = KS50::str::getFormatted(
            board ? "premium_content@btn@jb_bonus%u" : "premium_content@btn@puzzle%u", i);
    }
    KS50::str button;
    KS50::str text;
    KS50::str region;
    KS50::str lock;
    KS50::str label;
};

void SwitchTo(const char* screen) {
    if (ScriptHelper* helper = ScriptHelper::Current()) helper->PrecacheAndSwitchTo(screen);
}

}  // namespace

// The textual content exists from construction, so GetTextualContent can return a reference at
// once, but it is initialized only at the end of Initialize.
PremiumContent::PremiumContent()
    : UserInterfaceContent("dialog/specializations/premium_content/"), textual(new TextualContent()) {}

PremiumContent::~PremiumContent() = default;

void PremiumContent::SetHoverAnimation(const ItemButton::Ptr& button, const char* animation) {
    const KeyedAnimation::Ptr found = AnimationRegistry::GetInstance().FindAnimation(animation, true);
    // A missing animation and one without a sequencer end the same way: a log line and a button
    // that works without a hover effect.
    const Sequencer::Ptr sequencer = found ? found->GetSequencer() : Sequencer::Ptr();
    if (!sequencer) {
        KS50::LogLine(
            KS50::str::getFormatted("The bonus menu has no animation '%s': its button '%s' shows none",
                                    animation, button->GetName().c_str()));
        return;
    }
    button->SetHalfAnimationName(animation);
    sequencer->SetProgress(0);
    sequencer->Pause();
}

void PremiumContent::AddEntry(int bonusIndex) {
    const EntrySets sets(bonusIndex);
    VisualItemManager& manager = GetItemManager();
    // The "_mo" set is the hover version of the label. It gets the same region and the same words,
    // so the label keeps its place and wording when the pointer comes over it.
    const KS50::str over = sets.text + "_mo";
    manager.AdjustTextPosition(sets.text, sets.region);
    manager.AdjustTextPosition(over, sets.region);
    const KS50::str label = Localize(sets.label);
    for (const KS50::str& name : {sets.text, over})
        if (VisualItem* item = manager.GetSet(name, false)->GetItem(0)) item->SetText(label);
    const bool board = bonusIndex % 2 == 1;
    // The button's name is more than a label: RefreshLocks finds the button by it and PlayBonus
    // parses it as a number. The hover set also serves as the pressed picture.
    AddItemButton(GetButtons(), sets.button, true, manager, sets.text, over, over, KS50::str(),
                  "menu_mouse_over",
                  new ParametricHandler<PremiumContent, const ItemButton::Ptr&>(
                      this, board ? &PremiumContent::OnJewelBoard : &PremiumContent::OnPuzzle),
                  KS50::str());
}

void PremiumContent::Initialize() {
    VisualItemContent::Initialize();
    VisualItemManager& manager = GetItemManager();
    for (const char* region : {"premium_content_rg_title", "premium_content_rg_puzzles",
                               "premium_content_rg_jewelboards", "premium_content_rg_strategyguide"})
        manager.GetSet(region, false)->SetEnabled(false);
    for (unsigned i = 1; i <= unsigned(kBonusPerKind); ++i) {
        manager.GetSet(KS50::str::getFormatted("premium_content_rg_puzzletext%u", i), false)
            ->SetEnabled(false);
        manager.GetSet(KS50::str::getFormatted("premium_content_rg_boardtext%u", i), false)
            ->SetEnabled(false);
    }
    manager.AdjustTextPosition("premium_content_txt_heading", "premium_content_rg_title");
    manager.AdjustTextPosition("premium_content_txt_puzzles", "premium_content_rg_puzzles");
    manager.AdjustTextPosition("premium_content_txt_jewelboards", "premium_content_rg_jewelboards");
    manager.AdjustTextPosition("premium_content_txt_strategy_guide", "premium_content_rg_strategyguide");
    manager.AdjustTextPosition("premium_content_txt_close", "premium_content_pr_close");

    const ItemButton::Ptr close = AddItemButton(
        GetButtons(), "close", true, manager, "premium_content_pr_close", "premium_content_pr_closecl",
        "premium_content_pr_closemo", KS50::str(), "menu_mouse_over",
        new ParametricHandler<PremiumContent, const ItemButton::Ptr&>(this, &PremiumContent::OnClose),
        "premium_content_txt_close");
    SetHoverAnimation(close, "pclose_button_anim");
    const KS50::str guideFrame("premium_content_pr_strategyguideframe");
    // One frame serves as all three pictures, so the picture stays the same in each state and the
    // hover effect is left to the animation.
    const ItemButton::Ptr guide = AddItemButton(
        GetButtons(), scene_names::kStrategyGuide, true, manager, guideFrame, guideFrame, guideFrame,
        KS50::str(), "menu_mouse_over",
        new ParametricHandler<PremiumContent, const ItemButton::Ptr&>(this, &PremiumContent::OnStrategyGuide),
        "premium_content_txt_strategy_guide");
    SetHoverAnimation(guide, "pstrategy_button_anim");

    // Every entry gets its button here, locked or not. RefreshLocks looks them up and uses them
    // without a null check, so it may run only after this loop.
    for (int bonusIndex = 0; bonusIndex < 2 * kBonusPerKind; ++bonusIndex) AddEntry(bonusIndex);
    textual->Initialize();
}

void PremiumContent::RefreshLocks() {
    const bool complete = GameComplete();
    // -1 means that no bonus was newly unlocked, and is also the answer without a game state.
    const int lastUnlocked = GameState::Exists() ? GameState::Instance().GetLastBonus() : -1;
    VisualItemManager& manager = GetItemManager();
    for (int bonusIndex = 0; bonusIndex < 2 * kBonusPerKind; ++bonusIndex) {
        const EntrySets sets(bonusIndex);
        const uint32_t state =
            GameState::Exists() ? GameState::Instance().GetBonusState(uint32_t(bonusIndex)) : 0;
        // The look is decided in one place from the entry's state, the last unlocked index and
        // completion. The lines below only apply it to the button, the lock picture and the text.
        const BonusEntryLook look = GetBonusEntryLook(state, bonusIndex, lastUnlocked, complete);
        FindButton(GetButtons(), sets.button, true)->SetEnabled(look.enabled);
        manager.GetSet(sets.lock, false)->SetEnabled(look.lockShown);
        manager.GetSet(sets.text, false)->SetColor(look.red, look.green, look.blue, look.alpha);
    }
}

void PremiumContent::Activate() {
    RefreshLocks();
    const int lastUnlocked = GameState::Exists() ? GameState::Instance().GetLastBonus() : -1;
    // Nothing new means no animation and no sound. With a last index of 4 the animation started is
    // "bonuslock4".
    if (lastUnlocked == -1) return;
    AnimationRegistry::GetInstance().StartAnimation(KS50::str::getFormatted("bonuslock%d", lastUnlocked));
    PlaySoundFromDatabase("jb_lastgold", false, 1.0f, 0, 0);
}

void PremiumContent::Deactivate() {
    // The index is cleared on leaving, not in Activate, so RefreshLocks still sees it for as long
    // as the menu is up.
    if (GameState::Exists()) GameState::Instance().SetLastBonus(-1);
}

void PremiumContent::OnMouseDown(const KS50::TPoint& point) {
    UserInterfaceContent::OnMouseDown(point);
    // The base has already handled the press. Only an unfinished game goes on from here, and only
    // for a press inside the frames, which opens the dialog "premium_blocked".
    if (GameComplete() || !GetItemManager().GetSet(kFrames, false)->HitTest(point, kFramesHitFlags)) return;
    DisplayDialog(GetGameWindow(), "premium_blocked", "scripts/premium_blocked.lua", KS50::str(),
                  KS50::str());
}

void PremiumContent::Leave() {
    PlayDialogSound("button_click2", 100);
    PlayDialogSound("dialog_out", 100);
    FireSimpleEvent(GetCloseEvent());
}

void PremiumContent::PlayBonus(const ItemButton::Ptr& button) {
    Leave();
    // The menu closes before the screen is looked up, so a number without a screen still closes it
    // but switches nowhere and sets no flag.
    const char* screen = GetBonusScreen(std::atoi(button->GetName().c_str()));
    if (!screen) return;
    SwitchTo(screen);
    // Set only for the bonus games. OnStrategyGuide switches screens without it, so that route
    // does not ask for the menu to be opened again.
    if (GameState::Exists()) GameState::Instance().SetBonusMenuPending(true);
}

void PremiumContent::OnPuzzle(const ItemButton::Ptr& button) { PlayBonus(button); }

void PremiumContent::OnJewelBoard(const ItemButton::Ptr& button) { PlayBonus(button); }

void PremiumContent::OnStrategyGuide(const ItemButton::Ptr& /*button*/) {
    Leave();
    SwitchTo(scene_names::kStrategyGuide);
}

void PremiumContent::OnClose(const ItemButton::Ptr& /*button*/) { Leave(); }

}  // namespace lantern_works
