/*
 * Runs the in-game HUD: it fits counters, buttons and texts to the kind of screen entered, and
 * shares pointer input out between the inventory bar, an optional active control, the registered
 * picture sets and the buttons. Events of the puzzle flow choose a mode, and ApplyHudMode turns
 * that mode into fades and button visibility. Update then does the per-frame work on the bar, the
 * hint recharge and the countdown. Score, hints, coins, bonuses and stored timers live in
 * GameState, and the counter texts are written from there. Initialize has to run before the HUD is
 * used, since it makes the buttons, the bar and the animation subscriptions.
 */
#include "implementation/surfaces/hud/HudSurface.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <lua.hpp>

#include "core/foundation/TClock.h"
#include "core/foundation/TPlatform.h"
#include "core/window/TModalWindow.h"
#include "core/window/TWindowManager.h"
#include "engine/core/Common.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/GameFunctions.h"
#include "engine/core/GameHooks.h"
#include "engine/core/GameState.h"
#include "engine/core/Settings.h"
#include "engine/lo/LogicalAreaItem.h"
#include "engine/lo/LogicalHudItem.h"
#include "engine/lo/LogicalItem.h"
#include "engine/lo/LogicalItemComponent.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/LogicalSequenceBlock.h"
#include "engine/lo/ScriptHelper.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/BasicSequencer.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/ParticlesEffect.h"
#include "engine/visualitem/PickEffects.h"
#include "engine/visualitem/VisualItemManager.h"
#include "implementation/Cursor.h"
#include "implementation/GameEntry.h"
#include "implementation/GameWindow.h"
#include "implementation/MiniGameSurface.h"
#include "implementation/GameplaySurface.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/dialogs/CommonExitContent.h"
#include "implementation/dialogs/DialogueShowing.h"
#include "implementation/dialogs/InfoContent.h"
#include "implementation/dialogs/ScrollingPuzzleExitContent.h"
#include "implementation/dialogs/UserInterfaceContent.h"
#include "implementation/surfaces/DialogueSurface.h"
#include "implementation/surfaces/hud/HoContainer.h"
#include "implementation/surfaces/hud/InventoryContainerHudDrawer.h"
#include "implementation/surfaces/hud/InventoryEntry.h"
#include "implementation/surfaces/hud/InventoryRules.h"
#include "implementation/surfaces/minigame/JewelBoardServices.h"
#include "implementation/surfaces/minigame/ScrollingPuzzleServices.h"

namespace lantern_works {

using KS50::str;
using namespace HudRules;

namespace {

// Subscribe and Unsubscribe must use the same handler type: removal builds a fresh handler for
// this object with a null method instead of keeping the one that was subscribed.
typedef ParametricHandler<HudSurface, LogicalItem*> ItemHandler;
typedef ParametricHandler<HudSurface, boost::shared_ptr<Sequencer>> SequencerHandler;
typedef ParametricHandler<HudSurface, const ItemButton::Ptr&> ButtonHandler;
typedef ParametricHandler<HudSurface, const IControl::Ptr&> ControlHandler;

const char* const kGlobals[] = {"UpdateHudCoinsCounter", "OnSetMessage", "PublishStatusText"};

// Every set the HUD reads; a definition without one is fatal.
const char* const kRequiredSets[] = {"hud_rg_advcontainer",    "hud_pr_inventorybcg",
                                     "txt_hud_info",           "txt_hud_info_title",
                                     "hud_pr_scorebcg",        "txt_hud_score",
                                     "txt_hud_score_heading",  "txt_hud_jewels",
                                     "txt_hud_jewels_heading", "hud_pr_gem",
                                     "txt_hud_spcounter",      "txt_hud_spcounter_heading",
                                     "txt_hud_jbshards",       "txt_hud_jbshards_heading",
                                     "hud_pr_righttimebcg",    "txt_hud_timer",
                                     "txt_hud_timer_heading",  "hud_pr_hintbgshade",
                                     "txt_hud_hints",          "txt_hud_hints_heading",
                                     "hud_ef_hintmask",        "txt_hud_specials",
                                     "txt_hud_specials_title", "hud_pr_coins1",
                                     "hud_pr_coins2",          "hud_pr_coins3",
                                     "hud_pr_gcoin1",          "hud_pr_gcoin2",
                                     "hud_pr_gcoin3",          "hud_pr_hintbg",
                                     "txt_hud_inventory",      "hud_pr_middletxt",
                                     "txt_hud_statusbar",      "hud_pr_hintdisabled"};

// Index i belongs to coin i + 1. UpdateHudCoinsCounter walks the list to put the coins out
// together, both on a plain hide and on a conversion.
const char* const kGoldCoins[] = {"hud_pr_gcoin1", "hud_pr_gcoin2", "hud_pr_gcoin3"};

// How the pointer is found on the open bar's background and on the bar's
// region over the strip (see Initialize).
const uint32_t kBarHitTest = VisualItem::kHitBoundingBox;
const uint32_t kStripHitTest = VisualItem::kHitBoundingBox | VisualItem::kHitDisabled | VisualItem::kHitUnselectable;

// Fades of the counters, in updates.
const int kFadeInSteps = 50;
const int kFadeOutSteps = 20;
const int kCoinFadeSteps = 60;
// Progress of the running status bar past which PublishStatusText swaps the text but does not
// start the animation over.
const float kStatusBarShowing = 0.57f;
// Placeholder that stands for a missing translation. LocalizedOrEmpty turns it into an empty text,
// while ShowInfoWindow opens no window at all for it.
const char* const kNobody = "#####";
// What the Hints button says where it finds nothing to point at.
const char* const kNoHintKey = "hud@msg@no_hint";
// Bonuses are numbered from 1 in button and set names, and their counts sit at index number - 1 in
// GameState.
const int kBonusButtons = 6;
// How long the bonus loop takes to fade when the bonus ends.
const uint32_t kBonusLoopFadeMs = 300;

// A localised text; the placeholder counts as empty.
str LocalizedOrEmpty(const str& key) {
    const str text = Localize(key);
    return text == kNobody ? str() : text;
}

// The sound's handle is dropped here, so a sound that has to be stopped later, such as the bonus
// loop, calls PlaySoundFromDatabase itself and keeps the result.
void PlaySound(const char* name, float volume = 1.0f, uint32_t fadeInMs = 0) {
    PlaySoundFromDatabase(name, false, volume, 0, fadeInMs);
}

// Searching backwards from position 0 can match at index 0 alone, so this is a prefix test that
// does not scan the rest: "jb_cave" with "jb_" gives 0, "my_jb_" gives npos.
bool StartsWith(const str& text, const char* prefix) {
    return std::string(text.c_str()).rfind(prefix, 0) == 0;
}

// May be null, for instance when the HUD is built before the flow; the callers here test it first.
PuzzleLogicalSequence* Flow() { return PuzzleLogicalSequence::GetInstance(); }

SurfaceContainer* GameContainer() {
    GameWindow* window = GetGameWindow();
    return window ? &window->GetContainer() : nullptr;
}

// Input counts as locked while the container runs a surface transition. Without a game window it
// counts as unlocked.
bool GameWindowInputLocked() {
    SurfaceContainer* container = GameContainer();
    return container && container->IsTransitionRunning();
}

// For animations whose result is used at once without a null test. Where an animation may be
// absent, as with "AdvHud", the code calls FindAnimation with true and tests the pointer.
KeyedAnimation::Ptr Animation(const char* name) {
    return AnimationRegistry::GetInstance().FindAnimation(name, false);
}

void StartAnimation(const char* name) { AnimationRegistry::GetInstance().StartAnimation(name); }

}  // namespace

// Gathers the state of an item and of the current area into plain values, so that
// HintLeadsElsewhere can judge them without touching live items. A null item gives the default
// facts, with present not raised.
HintFacts HudSurface::GetHintFacts(LogicalItem* item) {
    HintFacts facts;
    if (!item) return facts;
    facts.present = true;
    facts.door = item->IsKindOf(3000);
    if (facts.door) {
        if (LogicalItem* target = item->GetTargetArea()) facts.doorTarget = target->GetName();
        // An inventory item the player still has to use here.
        for (LogicalItem* sub : item->GetSubItems())
            facts.doorHasRequiredItem =
                facts.doorHasRequiredItem || (sub && sub->IsKindOf(1001) && sub->GetState() == 1002);
    }
    facts.placement = item->IsKindOf(5);
    PuzzleLogicalSequence* flow = Flow();
    PuzzleLogicalBlock* block = flow ? flow->GetCurrentBlock() : nullptr;
    LogicalAreaItem* area = nullptr;
    // An open zoom-in wins over the main area, because that is the place the player is looking at.
    // Without a block or an area, hasArea stays false.
    if (block) area = block->GetZoominArea() ? block->GetZoominArea() : block->GetMainArea();
    facts.hasArea = area != nullptr;
    if (facts.placement) {
        // Adds one entry for each piece that is not done in a holder of state 1002: true if the
        // piece lies in the current area. Two open pieces, one here and one elsewhere, give {true,
        // false}; without an area the entries are false.
        for (LogicalItem* holder : item->GetSubItems()) {
            if (!holder || holder->GetState() != 1002) continue;
            for (LogicalItem* piece : holder->GetSubItems()) {
                if (!piece || piece->IsDone()) continue;
                facts.pendingInArea.push_back(area && area->ContainsItem(piece));
            }
        }
    }
    if (ScriptHelper* helper = flow ? flow->GetScriptHelper() : nullptr)
        facts.chapterDone = helper->GetLOState("Whole_chapter_toggle") == 5000;
    return facts;
}

// Subscribes just to what exists apart from the picture sets. What needs sets, buttons or
// animations waits for Initialize.
HudSurface::HudSurface(const str& surfaceRoot)
    : VisualItemSurface(surfaceRoot),
      infoContent(new InfoContent()),
      commonExit(new CommonExitContent()),
      scrollingExit(new ScrollingPuzzleExitContent()) {
    SubscribeFlow(true);
    if (SurfaceContainer* container = GameContainer()) {
        // Remembered so that the destructor can compare it with the game window's current
        // container before it unsubscribes.
        lockSource = container;
        Subscribe(container->GetTransitionStateChangedEvent(),
                  new SimpleHandler<HudSurface>(this, &HudSurface::OnInputLockChanged));
        Subscribe(container->GetSurfaceVisibilityChangedEvent(),
                  new Parametric2Handler<HudSurface, BasicSurface::Ptr, SurfaceVisibility::Visibility>(
                      this, &HudSurface::OnSurfaceVisibilityChanged));
    }
}

// Takes back the subscriptions of the constructor and of Initialize. The handlers and the Lua
// globals hold a pointer to this object, so one left behind would be called on a destroyed HUD.
HudSurface::~HudSurface() {
    globals.Release();
    if (Settings* settings = Settings::Instance())
        Unsubscribe(settings->GetResumedEvent(), new SimpleHandler<HudSurface>(this, nullptr));
    // Only while the container is still the game window's: otherwise it is
    // going (or gone) with its lists.
    if (lockSource && lockSource == GameContainer()) {
        Unsubscribe(lockSource->GetTransitionStateChangedEvent(),
                    new SimpleHandler<HudSurface>(this, nullptr));
        Unsubscribe(lockSource->GetSurfaceVisibilityChangedEvent(),
                    new Parametric2Handler<HudSurface, BasicSurface::Ptr, SurfaceVisibility::Visibility>(
                        this, nullptr));
    }
    SubscribeFlow(false);
    // This subscription exists only while SetActiveControl waits for the old control to hide; the
    // removal is made whether or not such a swap is under way.
    if (currentControl) Unsubscribe(currentControl->GetHiddenEvent(), new ControlHandler(this, nullptr));
    if (inventoryBar) {
        Unsubscribe(inventoryBar->GetShownEvent(), new ControlHandler(this, nullptr));
        Unsubscribe(inventoryBar->GetHiddenEvent(), new ControlHandler(this, nullptr));
    }
    // The sequencers are held weakly, since they belong to their animations and may be gone before
    // the HUD. One that no longer exists is passed over.
    for (const boost::weak_ptr<Sequencer>& watched : {diaryEnd, badClickEnd}) {
        if (const Sequencer::Ptr sequencer = watched.lock())
            Unsubscribe(sequencer->GetEndEvent(), new SequencerHandler(this, nullptr));
    }
}

// Does nothing without a flow. That is why the constructor's call may have no effect and
// Initialize makes it again.
void HudSurface::SubscribeFlow(bool subscribe) {
    PuzzleLogicalSequence* flow = Flow();
    if (!flow) return;
    if (subscribe) {
        Subscribe(flow->areaEnteredEvent, new ItemHandler(this, &HudSurface::OnLogicalItemActivated));
        Subscribe(flow->placementClickedEvent, new ItemHandler(this, &HudSurface::OnPlacementClicked));
    } else {
        Unsubscribe(flow->areaEnteredEvent, new ItemHandler(this, nullptr));
        Unsubscribe(flow->placementClickedEvent, new ItemHandler(this, nullptr));
    }
}

bool HudSurface::IsKindOf(int32_t kind) const {
    return kind == SurfaceKind::kHudSurface || VisualItemSurface::IsKindOf(kind);
}

// The lookup is dereferenced at once, so the name has to exist. Initialize calls this for the
// names in kRequiredSets, which brings a gap to light at start rather than in the middle of play.
VisualItemSet& HudSurface::Set(const char* name) const { return *visualItemManager->GetSet(name, false); }

// Writes to the first item of the set; a set whose first item is null is passed over in silence.
void HudSurface::WriteText(const char* setName, const str& text) {
    if (VisualItem* item = Set(setName).GetItem(0)) item->SetText(text);
}

void HudSurface::FadeIn(const char* name) { Set(name).FadeIn(kFadeInSteps, true); }

void HudSurface::FadeOut(const char* name) { Set(name).FadeOut(kFadeOutSteps); }

// Moves a group of sets the same way: in over 50 updates, out over 20. Names are looked up through
// Set, so each one has to exist.
void HudSurface::FadeSets(std::initializer_list<const char*> names, bool show) {
    for (const char* name : names) show ? FadeIn(name) : FadeOut(name);
}

ItemButton::Ptr HudSurface::Button(const char* name) const { return FindButton(buttons, name, false); }

uint32_t HudSurface::Now() const { return clock->GetTime(); }

// ---------------------------------------------------------------------------
// Building

void HudSurface::Initialize() {
    // The steps build on each other: the sets are checked, then the bar and the buttons are made
    // from them, then the animations are watched. The last step puts the finished HUD into its
    // hidden pose with input blocked, and it stays so until ShowHud.
    VisualItemSurface::Initialize();
    infoContent->Initialize();
    VisualItemSetList regions;
    visualItemManager->CollectSetsByPrefix(regions, "hud_rg", nullptr);
    SetSetsEnabled(regions, false);
    // Every set the HUD reads must be there, the info texts and the hint's
    // disabled picture included: each is used at once below.
    for (const char* name : kRequiredSets) Set(name);
    // Both take part in hover reports too: the bar opens and stays open on
    // their enter and hover. The region was disabled above with the others
    // (it is never drawn), so its hit test skips the enabled and selectable
    // tests; without both the pointer could never open the bar.
    ActivityParams barParams;
    barParams.activityType = 6 | ActivityParams::kHover;
    barParams.hitTest = kBarHitTest;
    barParams.refCount = 1;
    ActivityParams regionParams = barParams;
    regionParams.hitTest = kStripHitTest;
    // The region reaches above the strip, over the scene: it only notes the
    // pointer, and leaves presses and moves there to what lies under it.
    regionParams.activityType = ActivityParams::kHover;
    activityRegistry.AddItemSet(&Set("hud_rg_advcontainer"), regionParams);
    activityRegistry.AddItemSet(&Set("hud_pr_inventorybcg"), barParams);

    // Counters and texts start disabled, so that nothing shows before ApplyHudMode fades in what
    // the first screen needs.
    SetSetsEnabled({&Set("txt_hud_info"), &Set("txt_hud_info_title")}, false);
    SetSetsEnabled({&Set("txt_hud_score"), &Set("hud_pr_scorebcg")}, false);
    for (const char* name : {"hud_pr_gcoin1", "hud_pr_gcoin2", "hud_pr_gcoin3", "hud_pr_coins1",
                             "hud_pr_coins2", "hud_pr_coins3", "hud_pr_hintbg"})
        Set(name).SetEnabled(false);
    WriteText("txt_hud_jewels", "0");
    for (const char* name : {"txt_hud_jewels", "txt_hud_jewels_heading", "hud_pr_gem", "txt_hud_spcounter",
                             "txt_hud_spcounter_heading"})
        Set(name).SetEnabled(false);
    // The text the timer box holds in its definition is kept as the idle text. Refresh writes it
    // back on a first visit, and TickCountdown does when a step asks for it.
    if (VisualItem* timer = Set("txt_hud_timer").GetItem(0)) idleTimerText = timer->GetText();
    WriteText("txt_hud_jbshards", "0");
    for (const char* name :
         {"txt_hud_jbshards", "txt_hud_jbshards_heading", "txt_hud_hints", "txt_hud_hints_heading",
          "hud_ef_hintmask", "hud_pr_hintbgshade", "txt_hud_timer", "hud_pr_righttimebcg",
          "txt_hud_timer_heading", "txt_hud_specials", "txt_hud_specials_title"})
        Set(name).SetEnabled(false);

    VisualItemSetList slots, decor;
    visualItemManager->CollectSetsByPrefix(slots, "hud_rg_caseslot", nullptr);
    // This prefix matches "hud_pr_inventorybcg" too, so the background on which the pointer is
    // tested is one of the sets handed to the drawer.
    visualItemManager->CollectSetsByPrefix(decor, "hud_pr_inventory", nullptr);
    inventoryBar.reset(new InventoryContainerHudDrawer(slots, decor));
    Subscribe(inventoryBar->GetShownEvent(), new ControlHandler(this, &HudSurface::OnBarShown));
    Subscribe(inventoryBar->GetHiddenEvent(), new ControlHandler(this, &HudSurface::OnBarHidden));
    SetActiveControl(IControl::Ptr());
    BuildButtons();

    // The lambdas given to the globals capture this object, so the destructor has to release them.
    // The returned 0 tells Lua that no results were pushed.
    globals.Install("UpdateHudCoinsCounter", [this](lua_State* L) {
        UpdateHudCoinsCounter(lua_toboolean(L, 1) != 0, lua_toboolean(L, 2) != 0);
        return 0;
    });
    globals.Install("OnSetMessage", [this](lua_State*) {
        OnSetMessage();
        return 0;
    });
    globals.Install("PublishStatusText", [this](lua_State* L) {
        // lua_tostring gives null when the argument is neither a string nor a number; an empty
        // text is published then.
        const char* text = lua_tostring(L, 1);
        PublishStatusText(text ? str(text) : str());
        return 0;
    });
    if (Settings* settings = Settings::Instance())
        Subscribe(settings->GetResumedEvent(),
                  new SimpleHandler<HudSurface>(this, &HudSurface::OnGameResumed));
    diaryEnd = Animation("OpenDiary")->GetSequencer();
    Subscribe(diaryEnd.lock()->GetEndEvent(), new SequencerHandler(this, &HudSurface::OnDiaryAnimationEnded));
    // Has to follow BuildButtons, because it looks up the notebook button and puts a new one in
    // its place.
    ApplyDiaryState();
    ShowJewelBoardBonuses(false);
    badClickEnd = Animation("BadClickEffect")->GetSequencer();
    Subscribe(badClickEnd.lock()->GetEndEvent(),
              new SequencerHandler(this, &HudSurface::OnBadClickEffectEnded));
    commonExit->Initialize();
    scrollingExit->Initialize();
    // A flow made after the HUD still reports its items here.
    SubscribeFlow(true);
    HideHudImmediately(false);
}

// The names given here are the keys for later lookups through Button, for held presses and, with
// the bonus buttons, for the number read out of the name in OnBonusButton. Renaming one means
// changing those places too.
void HudSurface::BuildButtons() {
    // One main button: its key, the pictures for rest, press and hover, and the method that a
    // click calls.
    struct Row {
        const char* name;
        const char* normal;
        const char* pressed;
        const char* over;
        void (HudSurface::*click)(const ItemButton::Ptr&);
    };
    static const Row kRows[] = {
        {"pause", "hud_pr_pause", "hud_pr_pausecl", "hud_pr_pausemo", &HudSurface::OnPauseButton},
        {"hint", "hud_pr_hint", "hud_pr_hintclicked", "hud_pr_hintmo", &HudSurface::OnHintClicked},
        {"reset", "hud_pr_reset", "hud_pr_resetcl", "hud_pr_resetmo", &HudSurface::OnResetButton},
        {"skip", "hud_pr_skip", "hud_pr_skipcl", "hud_pr_skipmo", &HudSurface::OnSkipButton},
        {"map", "hud_pr_map", "hud_pr_mapclicked", "hud_pr_mapmo", &HudSurface::OnMapButton},
        {"notebook", "hud_pr_diary", "hud_pr_diarycl", "hud_pr_diarymo", &HudSurface::OnNotebookButton},
    };
    for (const Row& row : kRows) {
        ItemButton::ClickSubscriber* click = new ButtonHandler(this, row.click);
        AddItemButton(buttons, row.name, true, *visualItemManager, row.normal, row.pressed, row.over, str(),
                      "menu_mouse_over", click, str());
        if (str(row.name) == "skip") Button("skip")->SetVisible(false);
    }
    // The bonus buttons come with the jewel board; their grayed twins only
    // show that a count is 0.
    for (int n = 1; n <= kBonusButtons; ++n) {
        const str picture = str::getFormatted("hud_pr_jbbonus%i", n);
        // The sixth bonus gets no text set, since its count is shown by the specials counter
        // "txt_hud_specials".
        const str text = n < kBonusButtons ? str::getFormatted("txt_hud_jbbonus%i", n) : str();
        AddItemButton(buttons, str::getFormatted("jbbonus%i", n), false, *visualItemManager, picture, picture,
                      picture, str(), "menu_mouse_over", new ButtonHandler(this, &HudSurface::OnBonusButton),
                      text)
            ->SetVisible(false);
    }
    for (int n = 1; n <= kBonusButtons; ++n) {
        // The twins get a null click handler, so pressing a grayed bonus starts nothing.
        // ShowJewelBoardBonuses shows either the button or its twin.
        const str picture = str::getFormatted("hud_pr_jbbonus%igrayed", n);
        AddItemButton(buttons, str::getFormatted("jbbonus%idisabled", n), false, *visualItemManager, picture,
                      picture, picture, str(), "menu_mouse_over", nullptr, str())
            ->SetVisible(false);
    }
    Set("hud_pr_hintdisabled").SetEnabled(false);
}

// ApplyHudMode sets this button anew for the mode, so a visibility chosen here lasts until the
// next mode is applied.
void HudSurface::SetResetButtonVisible(bool visible) {
    if (const ItemButton::Ptr button = FindButton(buttons, "reset", false)) button->SetVisible(visible);
}

void HudSurface::SetSkipButtonVisible(bool visible) {
    if (const ItemButton::Ptr button = FindButton(buttons, "skip", false)) button->SetVisible(visible);
}

// ---------------------------------------------------------------------------
// Modes

void HudSurface::OnLogicalItemActivated(LogicalItem* item) {
    // The board's delayed switch to the map is over once a screen is entered;
    // kept, it would leave every button dead to presses for good.
    mapSwitchPending = false;
    // So is the block a board's end puts on the buttons till its way back: that
    // way may lead to a scene, which does not lift it. A hidden HUD keeps its own.
    if (hudVisible) inputBlocked = false;
    if (!item) return;
    // The choice rests on the current mode, on whether the item is of kind 3600 and on its name.
    // It may decline, and then the mode stands and nothing is faded again.
    const ModeChoice choice = ChooseMode(hudMode, item->IsKindOf(3600), item->GetName());
    if (!choice.apply) return;
    hudMode = choice.mode;
    ApplyHudMode();
}

void HudSurface::ShowInfoTexts(bool show) { FadeSets({"txt_hud_info", "txt_hud_info_title"}, show); }

// Shared by the scrolling puzzle and bonus puzzle modes. The score, the timer box and the
// scrolling puzzle counter are left to the caller, as the two modes differ there.
void HudSurface::HidePlayCounters() {
    ShowSpecialsCounter(false);
    ShowHintMeter(false);
    ShowJewelsCounter(false);
    ShowShardsCounter(false);
    ShowCoins(false);
    ShowInfoTexts(true);
    ShowJewelBoardBonuses(false);
}

// Turns hudMode into what is on screen. The hint, skip and reset buttons are hidden first, and a
// case brings back what it needs: the scene mode shows the hint button through ShowHintMeter, the
// bonus puzzle mode shows skip and reset.
void HudSurface::ApplyHudMode() {
    UpdateShardsCounter();
    UpdateHintsCounter();
    PuzzleLogicalSequence* flow = Flow();
    // The message animation starts just when the key last shown differs from the current screen,
    // so applying the mode again on the same screen does not replay it.
    if (flow && !(messageKey == flow->GetCurrentScreen())) StartAnimation("HudChangeMessage");
    for (const char* name : {"hint", "skip", "reset"}) Button(name)->SetVisible(false);
    // A completed game hides the map button in every mode and keeps the skip button away in the
    // bonus puzzle mode.
    const bool complete = GameState::Instance().IsGameComplete();
    Button("map")->SetVisible(!complete && hudMode != kMapMode);
    switch (hudMode) {
        // The notebook leaves counters, info texts and the timer box as the mode before had them;
        // the buttons and two counter texts above are what changed.
        case kNotebookMode:
            return;
        case kSceneMode:
            ShowScrollingPuzzleCounter(false);
            ShowJewelsCounter(true);
            ShowScoreCounter(true);
            ApplyTimerBox();
            ShowSpecialsCounter(false);
            ShowShardsCounter(true);
            ShowHintMeter(true);
            ShowCoins(true);
            ShowInfoTexts(false);
            ShowJewelBoardBonuses(false);
            return;
        case kJewelBoardMode:
            ShowScoreCounter(true);
            ShowSpecialsCounter(true);
            ShowHintMeter(false);
            ShowJewelsCounter(false);
            ShowScrollingPuzzleCounter(false);
            ShowShardsCounter(false);
            ShowCoins(false);
            ShowInfoTexts(true);
            ShowJewelBoardBonuses(true);
            ApplyTimerBox();
            return;
        case kScrollingPuzzleMode:
            ShowScrollingPuzzleCounter(true);
            // Fades the info texts in as well as the play counters out, so the puzzle's message
            // shows where the scene mode had hidden it.
            HidePlayCounters();
            ApplyTimerBox();
            return;
        case kBonusPuzzleMode:
            ShowScrollingPuzzleCounter(false);
            ShowScoreCounter(true);
            HidePlayCounters();
            Button("skip")->SetVisible(!complete);
            ApplyTimerBox();
            Button("reset")->SetVisible(true);
            return;
        // Covers the map and the modes without a case of their own. The scrolling puzzle counter
        // is put out for the map alone; another mode that lands here leaves it as it was.
        default:
            if (hudMode == kMapMode) ShowScrollingPuzzleCounter(false);
            ApplyTimerBox();
            ShowJewelsCounter(false);
            ShowScoreCounter(false);
            ShowSpecialsCounter(false);
            ShowShardsCounter(false);
            ShowHintMeter(false);
            ShowCoins(false);
            ShowInfoTexts(true);
            ShowJewelBoardBonuses(false);
            return;
    }
}

// ---------------------------------------------------------------------------
// Per frame

void HudSurface::Update() {
    VisualItemSurface::Update();
    // The bar moves under the pointer as it rises and goes down.
    FollowPointerOnBar();
    // The recharge is moved on in scene mode alone. In modes that hide the meter, ShowHintMeter
    // has paused it as well, so its progress waits for the next scene.
    if (hintRecharge && hudMode == kSceneMode) {
        hintRecharge->Update();
        UpdateHintRecharge();
    }
    if (inventoryBar) inventoryBar->Update();
    // The local copy keeps the control alive through its own update, should that update end in the
    // slot being given to another control.
    if (const IControl::Ptr control = currentControl) control->Update();
    TickCountdown();
}

void HudSurface::RenderContent() {
    // The effects are off for the base pass alone and the flag is put back right after it, because
    // this method draws them itself once the bar is down.
    VisualItemSurface::SetDrawEffects(false);
    VisualItemSurface::RenderContent();
    VisualItemSurface::SetDrawEffects(true);
    // The control is drawn in scene mode only, although Update keeps running it in other modes.
    if (hudMode == kSceneMode && currentControl) currentControl->Draw();
    if (inventoryBar) inventoryBar->Draw();
    Set("txt_hud_inventory").Draw(1);
    // Last, so that items flying in lie over the HUD.
    effects->PreDraw();
    effects->Draw();
}

void HudSurface::Refresh() {
    BasicSurface::Refresh();
    if (inventoryBar) inventoryBar->Rebind();
    GameState& state = GameState::Instance();
    if (state.IsFirstVisit(1)) {
        ResetDiaryState();
        // The HUD outlives a game: a fresh one shows no earlier game's time
        // where its first screens show the box before any timer runs.
        WriteText("txt_hud_timer", idleTimerText);
    }
}

void HudSurface::Deactivate() {
    VisualItemSurface::Deactivate();
    // Timer 1 is stored whenever the HUD is deactivated, also with 0 left. KeepRemainingTime,
    // which serves a change of kind, skips a remainder of 0.
    if (countdown.kind == 1) SaveRemainingTime(1);
}

// ---------------------------------------------------------------------------
// Input

void HudSurface::OnMouseDown(const KS50::TPoint& point, bool& handled) {
    // A press is offered in turn to the open bar's entries, the rest of the bar, the active
    // control, the registered sets and at last the buttons. The first to take it ends the walk, so
    // the order decides who wins where they overlap.
    setClicked = false;
    if (handled) {
        setClicked = true;
        return;
    }
    if (inputBlocked) return;
    if (inventoryBar && IsInventoryOpen() && inventoryBar->OnMouseDown(point)) {
        handled = true;
        return;
    }
    // The rest of the bar, wherever it is drawn (its rim too), is the bar's:
    // the press reaches neither the collect list nor the scene under it.
    if (inventoryBar && inventoryBar->IsDrawnAt(point)) {
        handled = true;
        return;
    }
    if (currentControl && currentControl->OnMouseDown(point)) {
        handled = true;
        return;
    }
    // The base's own answer is dropped. What counts is setClicked, which OnSetClicked raises while
    // this call runs.
    bool taken = false;
    VisualItemSurface::OnMouseDown(point, taken);
    handled = setClicked;
    // While the delayed switch to the map is pending, the buttons get no press, so a second click
    // cannot set off another way out in the meantime.
    if (handled || mapSwitchPending) return;
    // During a transition the press is kept, not lost: the button's name and the point are stored,
    // and AnswerHeldPress replays them when the lock lifts. It counts as handled just when a
    // button was hit, so a press elsewhere goes on to what lies below.
    if (GameWindowInputLocked()) {
        HoldPress(point);
        if (heldPress.length() != 0) handled = true;
        return;
    }
    if (PressButtonAt(buttons, point)) handled = true;
}

// Stores a button's name rather than the button, so the lookup still works if ApplyDiaryState
// swaps the notebook button while the press waits. The loop does not stop at the first hit: where
// buttons overlap, the last one in the list is held.
void HudSurface::HoldPress(const KS50::TPoint& point) {
    heldPress = str();
    heldReleased = false;
    for (const ItemButton::Ptr& button : buttons) {
        // The enabled state is not tested, because OnInputLockChanged disables the visible buttons
        // for the length of the lock.
        if (!button->IsVisible() || button->IsCovered() || !button->HitTest(point)) continue;
        heldPress = button->GetName();
        heldPoint = point;
    }
}

// Replays the press held during a transition. The stored press is cleared before the button is
// called, so a click that starts another transition is not answered a second time when that one
// ends. A press is dropped if the HUD was hidden or blocked meanwhile.
void HudSurface::AnswerHeldPress() {
    const ItemButton::Ptr button = heldPress.length() != 0 ? FindButton(buttons, heldPress, false) : ItemButton::Ptr();
    const bool released = heldReleased;
    heldPress = str();
    heldReleased = false;
    if (!button || inputBlocked || !hudVisible || !button->OnMouseDown(heldPoint)) return;
    // Still held down, the release to come clicks it.
    if (released) button->OnMouseUp(heldPoint);
}

void HudSurface::OnMouseMove(const KS50::TPoint& point, bool& handled) {
    // Seen on every move, also those the HUD does not take, so that the bar
    // knows where the pointer is whatever way it went.
    pointerInside = true;
    pointerAt = point;
    // Has to be read before OfferMouseMove, which may raise handled itself. OpenBarUnderPointer
    // uses it to ignore moves that a layer above the HUD took.
    pointerTakenAbove = handled;
    OfferMouseMove(point, handled);
    FollowPointerOnBar();
}

// Follows the order of a press, but without the active control. A move already taken above makes
// the buttons drop their hover, so none stays lit under a window.
void HudSurface::OfferMouseMove(const KS50::TPoint& point, bool& handled) {
    pointerOverSet = false;
    if (handled) {
        pointerOverSet = true;
        LeaveButtons(buttons);
        return;
    }
    if (inputBlocked || GameWindowInputLocked()) return;
    if (inventoryBar && inventoryBar->OnMouseMove(point)) {
        handled = true;
        return;
    }
    VisualItemSurface::OnMouseMove(point, handled);
    // Follows pointerOverSet, which OnSetHovered raises during the base call. The strip's region
    // does not raise it, so a move there stays free for the scene.
    handled = pointerOverSet;
    if (mapSwitchPending) return;
    const ItemButton::Ptr button = UpdateButtonsHover(buttons, point);
    if (button) handled = true;
    // An empty name is passed when no button is under the pointer; OnButtonHovered takes that as
    // leaving a bonus button.
    OnButtonHovered(button ? button->GetName() : str());
}

void HudSurface::OnMouseUp(const KS50::TPoint& point, bool& handled) {
    releaseHandled = false;
    if (inputBlocked) return;
    if (handled) {
        releaseHandled = true;
        return;
    }
    VisualItemSurface::OnMouseUp(point, handled);
    // A release goes on as unhandled whatever the base said, also when ReleaseButtons below makes
    // a click of it.
    handled = false;
    if (heldPress.length() != 0) {
        // Let go off the button held, the press is dropped, as a press is.
        const ItemButton::Ptr button = FindButton(buttons, heldPress, false);
        if (button && button->HitTest(point)) {
            // Nothing is clicked yet. AnswerHeldPress sends the press and then this release, both
            // at the point of the original press.
            heldReleased = true;
        } else {
            heldPress = str();
        }
        return;
    }
    ReleaseButtons(buttons, point);
}

void HudSurface::OnMouseLeave() {
    // Cleared first: both pointer tests then fail, and FollowPointerOnBar treats the pointer as
    // gone from the bar.
    pointerInside = false;
    if (!inputBlocked) VisualItemSurface::OnMouseLeave();
    FollowPointerOnBar();
    LeaveButtons(buttons);
}

void HudSurface::OnSetClicked(VisualItemSet* set) {
    setClicked = true;
    VisualItemSurface::OnSetClicked(set);
}

void HudSurface::OnSetHovered(VisualItemSet* set) {
    // The bar's region lies partly over the scene: the pointer there still
    // moves over the scene's items.
    if (!set || set->GetName() != "hud_rg_advcontainer") pointerOverSet = true;
    if (set && set->GetName() == "hud_pr_inventorybcg" && hudMode == kSceneMode) pointerOverBar = 1;
    VisualItemSurface::OnSetHovered(set);
}

void HudSurface::OnSetEntered(VisualItemSet* set) {
    VisualItemSurface::OnSetEntered(set);
    if (!set || set->GetName() != "hud_rg_advcontainer" || hudMode != kSceneMode) return;
    // Set before the request, since RequestInventory copies it into the facts it decides on.
    pointerOverBar = 1;
    RequestInventory(true, false);
    // A forced close that keeps the bar open while the pointer is still over
    // its background.
    if (ScriptHelper* helper = Flow() ? Flow()->GetScriptHelper() : nullptr)
        helper->ScheduleLuaCall("RequestInventory(false,true)", 1500, "hud", true);
}

void HudSurface::OnSetLeft(VisualItemSet* set) {
    VisualItemSurface::OnSetLeft(set);
    // Leaving one of the two sets does not mean leaving the bar, as the pointer may have gone over
    // to the other. FollowPointerOnBar therefore tests both places afresh.
    if (!set || (set->GetName() != "hud_pr_inventorybcg" && set->GetName() != "hud_rg_advcontainer")) return;
    FollowPointerOnBar();
}

// Both false until the HUD is built.
bool HudSurface::PointerOnStrip() const {
    // pointerAt keeps its last value after the pointer has left the window, so without
    // pointerInside an old point could still count as being on the strip.
    return inventoryBar && pointerInside && Set("hud_rg_advcontainer").HitTest(pointerAt, kStripHitTest);
}

bool HudSurface::PointerOnOpenBar() const {
    return inventoryBar && pointerInside && Set("hud_pr_inventorybcg").HitTest(pointerAt, kBarHitTest);
}

// The strip and the open bar are one place for the pointer: the strip's
// region and the bar's background need not lie just over each other (the bar
// comes to rest a few pixels low for an update or two after its rise ends
// between two frames), and the pointer may come and go through either, in
// one jump or in steps, onto an icon too, whose hover hides the move from the
// region's enter report.
void HudSurface::FollowPointerOnBar() {
    const bool onBar = PointerOnOpenBar();
    if (onBar || PointerOnStrip()) {
        // Noted in other modes too, so that the later move off the bar still leads to a close
        // request there.
        if (onBar) pointerWasOnBar = true;
        if (hudMode != kSceneMode) return;
        // As a move over it notes it, also when the bar rose under a pointer
        // at rest.
        pointerOverBar = 1;
        OpenBarUnderPointer();
        return;
    }
    // This runs on every update. Without the early return, a pointer resting anywhere else would
    // ask for a close again and again.
    if (pointerOverBar == 0 && !pointerWasOnBar) return;
    pointerOverBar = 0;
    pointerWasOnBar = false;
    if (autoCloseInventory) RequestInventory(false, false);
}

// The first half of the "AdvHud" animation opens the bar and the second half closes it. Running at
// 0.3 counts as rising and gives true, running at 0.7 gives false; at rest InventoryRules judges
// the progress.
bool HudSurface::IsBarOpenOrRising() const {
    const KeyedAnimation::Ptr animation = AnimationRegistry::GetInstance().FindAnimation("AdvHud", true);
    if (!animation) return false;
    const Sequencer::Ptr sequencer = animation->GetSequencer();
    const float progress = sequencer->GetProgress();
    return sequencer->IsRunning() ? progress < 0.5f : InventoryRules::IsInventoryOpen(progress);
}

void HudSurface::OpenBarUnderPointer() {
    // As the pointer's enter there would: not while the HUD is hidden, nor
    // for a move a window or a layer over the HUD took.
    if (!hudVisible || inputBlocked || pointerTakenAbove || !TakesPointer()) return;
    // RequestInventory reports nothing back, so the bar is looked at again after it. Should the
    // request have been refused, by a lock for instance, no later close is scheduled.
    if (IsBarOpenOrRising()) return;
    RequestInventory(true, false);
    if (!IsBarOpenOrRising()) return;
    if (ScriptHelper* helper = Flow() ? Flow()->GetScriptHelper() : nullptr)
        helper->ScheduleLuaCall("RequestInventory(false,true)", 1500, "hud", true);
}

void HudSurface::OnInputLockChanged() {
    const bool locked = GameWindowInputLocked();
    SetButtonsEnabled(!locked);
    // Comes after the buttons are enabled, because the held press goes through the button's own
    // OnMouseDown.
    if (!locked) AnswerHeldPress();
}

// Unlocking also enables the map button while the open bar blocks it. The mapBlocked test in
// OnMapButton still holds the click back then.
void HudSurface::SetButtonsEnabled(bool enabled) {
    for (const ItemButton::Ptr& button : buttons) {
        if (button->IsVisible()) button->SetEnabled(enabled);
    }
}

// ---------------------------------------------------------------------------
// Counters

void HudSurface::UpdateScoreCounter() {
    // The separator that FormatScore puts into the number comes from the localised texts, so it
    // can differ by language.
    const str separator = Localize("hud_divisor");
    WriteText("txt_hud_score",
              str::getFormatted("<b>%s</b>", FormatScore(GameState::Instance().GetScore(), separator)));
}

// The animation starts with each write, not just on a gain: RefreshCounters and
// ShowJewelsCounter(true) set it off as well.
void HudSurface::UpdateJewelsCounter() {
    WriteText("txt_hud_jewels", str::getFormatted("<b>%i</b>", int(GameState::Instance().GetJewels())));
    StartAnimation("JewelAdded");
}

// With 3 shards of 10 needed this reads 3/10. ApplyHudMode writes it on every run, so
// ShowShardsCounter has only to fade.
void HudSurface::UpdateShardsCounter() {
    const GameState& state = GameState::Instance();
    WriteText("txt_hud_jbshards",
              str::getFormatted("<b>%i/%i</b>", int(state.GetShards()), int(state.GetShardsNeeded())));
}

void HudSurface::UpdateHintsCounter() {
    WriteText("txt_hud_hints", str::getFormatted("<b>%i</b>", int(GameState::Instance().GetHints())));
}

// Index 5 is the sixth bonus. A list shorter than six counts shows 0 and is left at its length,
// unlike in OnBonusButton, which extends it.
void HudSurface::UpdateSpecialsCounter() {
    std::vector<int32_t>& counts = GameState::Instance().GetBonusCounts();
    WriteText("txt_hud_specials", str::getFormatted("%i", counts.size() >= 6 ? int(counts[5]) : 0));
    StartAnimation("SpecialAdded");
}

void HudSurface::SetScrollingPuzzleCounter(int32_t value) {
    scrollingPuzzleCounter = value;
    WriteText("txt_hud_spcounter", str::getFormatted("<b>%i</b>", int(value)));
}

void HudSurface::ShowScoreCounter(bool show) {
    if (show) UpdateScoreCounter();
    FadeSets({"txt_hud_score", "hud_pr_scorebcg", "txt_hud_score_heading"}, show);
}

void HudSurface::ShowJewelsCounter(bool show) {
    if (show) UpdateJewelsCounter();
    FadeSets({"txt_hud_jewels", "txt_hud_jewels_heading", "hud_pr_gem"}, show);
}

void HudSurface::ShowShardsCounter(bool show) {
    FadeSets({"txt_hud_jbshards", "txt_hud_jbshards_heading"}, show);
}

void HudSurface::ShowSpecialsCounter(bool show) {
    FadeSets({"txt_hud_specials", "txt_hud_specials_title"}, show);
}

// Showing the counter also sets it back to 0, so applying the scrolling puzzle mode again begins
// the count anew.
void HudSurface::ShowScrollingPuzzleCounter(bool show) {
    if (show) SetScrollingPuzzleCounter(0);
    FadeSets({"txt_hud_spcounter", "txt_hud_spcounter_heading"}, show);
}

// The backgrounds go first: UpdateHudCoinsCounter starts its own fade of "hud_pr_hintbg" just when
// the set is not enabled yet, and would otherwise begin a second one.
void HudSurface::ShowCoins(bool show) {
    FadeSets({"hud_pr_coins1", "hud_pr_coins2", "hud_pr_coins3", "hud_pr_hintbg"}, show);
    UpdateHudCoinsCounter(show, false);
}

void HudSurface::ShowTimer(bool show) {
    // A set already where it is going is left alone: a fade begun again
    // would flash it.
    for (const char* name : {"txt_hud_timer", "hud_pr_righttimebcg", "txt_hud_timer_heading"}) {
        VisualItemSet& set = Set(name);
        if (!show) {
            if (set.IsEnabled() && !set.IsFadingOut()) FadeOut(name);
        } else if (!set.IsEnabled() || set.IsFading()) {
            FadeIn(name);
        }
    }
}

void HudSurface::ApplyTimerBox() {
    // One rule for every route: a screen's mode and the countdown's kind
    // arrive in either order (a board leaving after the map came in).
    switch (ChooseTimerBox(hudMode, countdown.kind)) {
        case TimerBox::kShow:
            ShowTimer(true);
            return;
        case TimerBox::kHide:
            ShowTimer(false);
            return;
        case TimerBox::kKeep:
            return;
    }
}

void HudSurface::RefreshCounters() {
    UpdateShardsCounter();
    UpdateJewelsCounter();
    UpdateScoreCounter();
    UpdateHintsCounter();
    UpdateHudCoinsCounter(false, false);
    UpdateSpecialsCounter();
}

// Changes the count and its text alone. Going from 0 to 1 also needs ShowHintMeter, which swaps
// the disabled picture for the button, as UpdateHintRecharge does.
void HudSurface::AddHint() {
    GameState& state = GameState::Instance();
    state.SetHints(state.GetHints() + 1);
    UpdateHintsCounter();
}

// Does two jobs. Without convert it fades the coins in or out to match the count; with convert it
// turns them into a hint and ignores show. Scripts reach both through the Lua global of the same
// name.
void HudSurface::UpdateHudCoinsCounter(bool show, bool convert) {
    GameState& state = GameState::Instance();
    if (!convert) {
        if (!show) {
            for (const char* name : kGoldCoins) FadeOut(name);
            FadeOut("hud_pr_hintbg");
            return;
        }
        if (hudMode != kSceneMode) return;
        VisualItemSet& background = Set("hud_pr_hintbg");
        // Shows only once ShowCoins has enabled it.
        if (!background.IsEnabled()) background.FadeIn(kCoinFadeSteps, false);
        // Lights the coin just earned. With 2 coins the second fades in, and the first as well if
        // it is not showing, as on coming back to a scene. The third also starts "HintGained".
        // Other counts light nothing.
        switch (state.GetCoins()) {
            case 1:
                Set("hud_pr_gcoin1").FadeIn(kCoinFadeSteps, true);
                break;
            case 2:
                Set("hud_pr_gcoin2").FadeIn(kCoinFadeSteps, true);
                if (!Set("hud_pr_gcoin1").IsEnabled()) Set("hud_pr_gcoin1").FadeIn(kCoinFadeSteps, true);
                break;
            case 3:
                Set("hud_pr_gcoin3").FadeIn(kCoinFadeSteps, true);
                StartAnimation("HintGained");
                break;
            default:
                break;
        }
        return;
    }
    // The hint gained here puts an end to a running recharge, so its mask has to go too.
    hintRecharge.reset();
    Set("hud_ef_hintmask").SetEnabled(false);
    ShowGuide("HintIncremented");
    GetGameHooks().SetLOState("island_museum_coin", 5000);
    // Raised before ShowHintMeter, which chooses between the button and the disabled picture by
    // this count.
    state.SetHints(state.GetHints() + 1);
    if (hudMode == kSceneMode) {
        ShowHintMeter(true);
        AnimationRegistry::GetInstance().SeekAnimation("HintGained", 0.0f);
    }
    // Worked out from the old count before it is cleared. The result says how many coins are left
    // over and which of the first two stay lit; the rest go dark at once, without a fade.
    const CoinConversion left = ConvertCoins(state.GetCoins());
    state.SetCoins(0);
    for (const char* name : kGoldCoins) Set(name).SetEnabled(false);
    if (left.gold1) Set("hud_pr_gcoin1").SetEnabled(true);
    if (left.gold2) Set("hud_pr_gcoin2").SetEnabled(true);
    state.SetCoins(left.coins);
    PlaySound("coins_converted");
}

// Shows or hides the hint button together with its count, shade and recharge. Hiding pauses a
// recharge instead of dropping it, so that the next show can take it up where it stood.
void HudSurface::ShowHintMeter(bool show) {
    UpdateHintsCounter();
    const ItemButton::Ptr hint = Button("hint");
    if (show) {
        FadeSets({"hud_pr_hintbgshade", "txt_hud_hints", "txt_hud_hints_heading"}, true);
        const uint32_t hints = GameState::Instance().GetHints();
        // With hints left the button shows; with 0 the disabled picture takes its place, so the
        // two are not drawn over each other.
        hint->SetVisible(hints != 0);
        Set("hud_pr_hintdisabled").SetEnabled(hints == 0);
        // The rule looks at the hint count and at whether a recharge exists already. A caller that
        // wants its own length, as OnHintButton does after the last hint, therefore has to make
        // the sequencer before it calls this method.
        switch (ChooseRechargeOnShow(hints, hintRecharge != nullptr)) {
            case RechargeChoice::kResume:
                hintRecharge->Resume();
                break;
            case RechargeChoice::kStart:
                hintRecharge = MakeBasicSequencer(kRechargeOnShowMs, 0, true, false);
                break;
            case RechargeChoice::kNone:
                break;
        }
        return;
    }
    FadeOut("hud_pr_hintbgshade");
    hint->SetVisible(false);
    Set("hud_pr_hintdisabled").SetEnabled(false);
    FadeSets({"txt_hud_hints", "txt_hud_hints_heading"}, false);
    if (hintRecharge) hintRecharge->Pause();
    Set("hud_ef_hintmask").SetEnabled(false);
}

void HudSurface::UpdateHintRecharge() {
    VisualItemSet& mask = Set("hud_ef_hintmask");
    // A paused recharge hides the mask and waits. A finished one goes on even when paused, so that
    // the hint it earned is still given below.
    if (!hintRecharge || (hintRecharge->IsPaused() && !hintRecharge->IsFinished())) {
        mask.SetEnabled(false);
        return;
    }
    mask.SetEnabled(true);
    if (VisualItem* item = mask.GetItem(0)) {
        const KS50::TRect rect = item->GetImageRect();
        // Just the right edge moves with the progress while left, top and bottom stay, so the mask
        // is wiped sideways.
        const int32_t right = MaskClipRight(rect.left, rect.right, hintRecharge->GetProgress());
        item->SetClippingRect(KS50::TRect(rect.left, rect.top, right, rect.bottom));
    }
    if (!hintRecharge->IsFinished()) return;
    // The count goes up first, so that ShowHintMeter finds a hint and shows the button. The
    // recharge is dropped after that call, which may still act on it.
    AddHint();
    ShowHintMeter(true);
    hintRecharge.reset();
    PlaySound("hint_charged", 1.0f, 100);
}

VisualItemSet* HudSurface::FindHintTarget(int32_t layerType, LogicalItem*& item) {
    // Cleared first, so that an early return leaves no older pointer with the caller. A null set
    // as the result means there is nothing to point at.
    item = nullptr;
    PuzzleLogicalSequence* flow = Flow();
    PuzzleLogicalBlock* block = flow ? flow->GetCurrentBlock() : nullptr;
    if (!block) return nullptr;
    // A zoom-in on top hints in its own area.
    LogicalAreaItem* area = layerType == ContainerSurfaceType::kZoomin && block->GetZoominArea()
                                ? block->GetZoominArea()
                                : block->GetMainArea();
    if (!area) return nullptr;
    VisualItemSet* set = area->FindHintSet(false);
    item = flow->GetHintItem();
    return set;
}

void HudSurface::OnHintClicked(const ItemButton::Ptr&) { OnHintButton(); }

// Spends a hint just when it can point at something in the current place. If nothing is found, or
// the target lies elsewhere, the count stays as it was; in the second case a guide is shown and
// the sound still plays.
void HudSurface::OnHintButton() {
    GameState& state = GameState::Instance();
    GameWindow* window = GetGameWindow();
    if (state.GetHints() == 0 || !window) return;
    LogicalItem* target = nullptr;
    VisualItemSet* set = FindHintTarget(window->GetContainer().GetActiveSurfaceType(), target);
    if (!set) {
        // Nothing seen here has anything left to give (a puzzle has no such
        // thing): the button says so and the hint is kept.
        PublishStatusText(Localize(kNoHintKey));
        return;
    }
    if (!CheckHintLeadsElsewhere(target)) {
        HighlightSet(set);
        state.SetHints(state.GetHints() - 1);
        GetGameHooks().SetLOState("island_museum_hint", 5000);
        ShowGuide("IslandMuseumHintClose");
        UpdateHintsCounter();
    }
    PlaySound("hint_used");
    if (state.GetHints() == 0) {
        // Made before ShowHintMeter, whose choice depends on whether a recharge exists. In the
        // other order that method could start one of the length meant for showing the meter.
        hintRecharge = MakeBasicSequencer(kRechargeAfterLastHintMs, 0, true, false);
        ShowHintMeter(true);
    }
}

bool HudSurface::CheckHintLeadsElsewhere(LogicalItem* item) {
    if (!HintLeadsElsewhere(GetHintFacts(item))) return false;
    ShowGuide("OtherScenes");
    return true;
}

// ---------------------------------------------------------------------------
// Countdown

void HudSurface::SetTimerKind(uint32_t kind) {
    GameState& state = GameState::Instance();
    // Changing the kind stores the old remainder and loads the new one. Going from kind 1 with
    // 90000 ms left to kind 2 writes 90000 to timer 1, takes remaining from timer 2 and sets the
    // reference to now. Kind 0 means that no countdown runs.
    if (kind != countdown.kind) {
        KeepRemainingTime();
        if (kind != 0) {
            countdown.remaining = state.GetTimer(kind);
            // Without a new reference, the time since the old timer's last step would be charged
            // to the new one.
            countdown.reference = Now();
        } else {
            countdown.remaining = 0;
        }
        countdown.kind = kind;
        ApplyTimerBox();
    } else if (kind != 0) {
        // The same kind again reloads the stored value. OnBadClickEffectEnded relies on this to
        // bring a penalty into the running countdown.
        countdown.remaining = state.GetTimer(kind);
    }
}

void HudSurface::SaveRemainingTime(uint32_t kind) {
    GameState::Instance().SetTimer(kind, countdown.remaining);
}

void HudSurface::KeepRemainingTime() {
    // A timer that ran out is not written back.
    if (countdown.kind != 0 && countdown.remaining != 0) SaveRemainingTime(countdown.kind);
}

// StepCountdown decides what this frame means, and this method carries it out: it tells the scene
// that time is up, and writes either the idle text or the remaining time. The idle text wins if
// both are asked for.
void HudSurface::TickCountdown() {
    GameState& state = GameState::Instance();
    bool gameplayScene = false;
    if (SurfaceContainer* container = GameContainer()) {
        const BasicSurface::Ptr scene = container->GetSurfaceByType(ContainerSurfaceType::kScene, true);
        gameplayScene = scene && scene->IsKindOf(SurfaceKind::kGameplaySurface);
    }
    const CountdownStep step =
        StepCountdown(countdown, Now(), state.IsChapterTimerFrozen(), state.GetTimer(1), gameplayScene);
    if (step.timeUp) {
        const BasicSurface::Ptr scene = GameContainer()->GetSurfaceByType(ContainerSurfaceType::kScene, true);
        if (GameplaySurface* gameplay = dynamic_cast<GameplaySurface*>(scene.get())) gameplay->TimeUp();
    }
    if (step.showIdle) {
        WriteText("txt_hud_timer", idleTimerText);
    } else if (step.showText) {
        UpdateTimerText(countdown.remaining);
    }
}

// The ticker turns milliseconds into the text to show and says when a tick sound is due.
void HudSurface::UpdateTimerText(uint32_t ms) {
    const TimerTicker::Result result = ticker.Update(ms);
    if (result.tick) PlaySound("time_tock");
    WriteText("txt_hud_timer", result.text);
}

void HudSurface::ResumeCounter() {
    // The reference moves to now so that the paused stretch is not counted. Without a pause it is
    // left alone, or a call here would give away time that has already run.
    if (countdown.paused) countdown.reference = Now();
    countdown.paused = false;
}

// Time spent in the pause window is not charged to the countdown.
void HudSurface::OnGameResumed() { countdown.reference = Now(); }

// ---------------------------------------------------------------------------
// Visibility and messages

void HudSurface::ShowHud() {
    // "HudVisibility" holds both moves: hiding starts at 0, the hidden pose is at 0.5, and showing
    // starts from there. The old flag is read first, so that the sound is not played for a HUD
    // already meant to be visible.
    const bool wasVisible = hudVisible;
    hudVisible = true;
    const KeyedAnimation::Ptr animation = Animation("HudVisibility");
    const Sequencer::Ptr sequencer = animation->GetSequencer();
    if (!ShowHudActs(sequencer->IsRunning(), sequencer->GetProgress())) return;
    if (!wasVisible) PlaySound("hud_appear");
    sequencer->SetProgress(0.5f);
    sequencer->Resume();
    // Lifted just when the show animation is really started; the early return above leaves the
    // block as it is.
    inputBlocked = false;
}

void HudSurface::HideHud() {
    hudVisible = false;
    // The drawer goes with the HUD: its edge would show on the main menu.
    RequestInventory(false, true);
    // ShowHud and HideHud both ask a rule about the sequencer's state before touching it, so a
    // repeated call need not restart a move.
    const Sequencer::Ptr sequencer = Animation("HudVisibility")->GetSequencer();
    if (!HideHudActs(sequencer->IsRunning(), sequencer->GetProgress())) return;
    PlaySound("hud_disppear");
    sequencer->SetProgress(0.0f);
    sequencer->Resume();
}

bool HudSurface::ShowCurrentControl() {
    if (!currentControl) return false;
    currentControl->Show();
    return true;
}

void HudSurface::HideHudImmediately(bool withSound) {
    hudVisible = false;
    RequestInventory(false, true);
    if (withSound) PlaySound("hud_disppear");
    const KeyedAnimation::Ptr animation = Animation("HudVisibility");
    // Paused before the jump, so that the animation rests in the hidden pose and does not run on
    // into the showing half.
    animation->GetSequencer()->Pause();
    animation->GetSequencer()->SetProgress(0.5f);
    inputBlocked = true;
    // The hidden pose in this very frame.
    VisualItemSurface::Update();
}

// For the key "map" the body comes from "hud@msg@map" and the title from "hud@mst@map"; a missing
// one is shown as empty. The key is kept so that ApplyHudMode can tell whether the message fits
// the screen.
void HudSurface::SetMessage(const str& key) {
    messageKey = key;
    const str body = LocalizedOrEmpty(str::getFormatted("hud@msg@%s", key));
    const str title = LocalizedOrEmpty(str::getFormatted("hud@mst@%s", key));
    WriteText("txt_hud_info", str::getFormatted("<b>%s</b>", body));
    WriteText("txt_hud_info_title", title);
}

// Reached from Lua through the global of the same name. A hovered bonus takes precedence over the
// message of the current screen.
void HudSurface::OnSetMessage() {
    if (hoveredBonus.length() != 0) {
        SetMessage(hoveredBonus);
    } else if (PuzzleLogicalSequence* flow = Flow()) {
        SetMessage(flow->GetCurrentScreen());
    }
}

void HudSurface::OnButtonHovered(const str& name) {
    // Hover reports come with each move over the HUD, so the animation starts just on a change. A
    // leave while a bonus is armed is not taken; CancelJewelBoardBonus clears the name later.
    if (!BonusHoverChanges(name, GameState::Instance().GetArmedBonus() != 0, hoveredBonus)) return;
    hoveredBonus = name;
    StartAnimation("HudChangeMessage");
}

// The text is replaced in every case. If the bar runs at 0.3, both animations start over and the
// sound plays; if it runs at 0.8, they go on with the new text and no sound.
void HudSurface::PublishStatusText(const str& text) {
    WriteText("txt_hud_statusbar", text);
    const KeyedAnimation::Ptr bar = Animation("ShowStatusbar");
    const Sequencer::Ptr sequencer = bar->GetSequencer();
    if (sequencer->IsRunning() && sequencer->GetProgress() > kStatusBarShowing) return;
    for (const char* name : {"ShowStatusbar", "ShowStatusbartxt"}) {
        const Sequencer::Ptr each = Animation(name)->GetSequencer();
        each->SetProgress(0.0f);
        each->Resume();
    }
    PlaySound("info");
}

void HudSurface::OnSurfaceVisibilityChanged(BasicSurface::Ptr surface, SurfaceVisibility::Visibility visibility) {
    if (!surface) return;
    const ContainerSurfaceType::Type layer = surface->GetContainerType();
    // A place counts as left when the scene or a close-up begins to go, and also when a close-up
    // comes up over the scene. A scene that appears does not count by itself.
    const bool placeGoes = (layer == ContainerSurfaceType::kScene || layer == ContainerSurfaceType::kZoomin) &&
                           visibility == SurfaceVisibility::kDisappearing;
    const bool closeUpComes =
        layer == ContainerSurfaceType::kZoomin && visibility == SurfaceVisibility::kAppearing;
    if (placeGoes || closeUpComes) OnPlaceLeft();
}

void HudSurface::OnPlaceLeft() {
    // Words said from here on are for the place the player goes to.
    for (const char* name : {"ShowStatusbar", "ShowStatusbartxt"}) {
        if (const KeyedAnimation::Ptr bar = AnimationRegistry::GetInstance().FindAnimation(name, true)) {
            const Sequencer::Ptr sequencer = bar->GetSequencer();
            // Pausing and going back to the start ends the bar at once, whatever point it had
            // reached.
            sequencer->Pause();
            sequencer->SetProgress(0.0f);
        }
    }
    // With the name cleared, OnSetMessage falls back to the text of the current screen.
    if (hoveredBonus.length() != 0) {
        hoveredBonus = str();
        StartAnimation("HudChangeMessage");
    }
}

void HudSurface::OnPlacementClicked(LogicalItem* item) {
    if (!item) return;
    // The key is the item's name with a suffix: an item "lamp" is looked up as "lamp_placement".
    PublishStatusText(Localize(item->GetName() + str("_placement")));
    PlaySound("empty_click");
}

// The dot's items are moved before the guide is shown. If the set is missing, the move is skipped
// and the guide still comes.
void HudSurface::ShowTooltipAt(const KS50::TVec2& at, const str& guideName) {
    if (VisualItemSet* dot = visualItemManager->GetSet("hud_pr_tooltipdot", true)) {
        for (uint32_t i = 0; i < dot->GetSize(); ++i) {
            if (VisualItem* item = dot->GetItem(i)) item->SetPosition(at);
        }
    }
    ShowGuide(guideName);
}

// For the key "harbor" the title is "dialogue@ttl@harbor", the body "dialogue@cnt@harbor" and the
// voice "dialogue_cnt_harbor". A missing title means that there is no window for the place, and
// nothing is touched.
void HudSurface::ShowInfoWindow(const str& locationKey) {
    const str title = Localize(str::getFormatted("dialogue@ttl@%s", locationKey));
    if (title == kNobody) return;
    const str body = Localize(str::getFormatted("dialogue@cnt@%s", locationKey));
    SurfaceContainer* container = GameContainer();
    if (!container) return;
    const uint32_t index = GameState::Instance().GetLocationIndex(locationKey);
    // The same content object serves each info window, so what the last one left has to be cleared
    // first.
    infoContent->Clear();
    infoContent->SetCaption(title);
    infoPortrait = PortraitForLocation(index);
    infoContent->SetPortrait(infoPortrait);
    infoContent->SetText(body);
    infoContent->voice = str::getFormatted("dialogue_cnt_%s", locationKey);
    // The layout is made after the caption, portrait and text are in, and before the window is
    // shown.
    infoContent->LayoutText();
    lantern_works::ShowDialogueContent(infoContent.get(), *container);
}

// Gives the surface in the scene layer if it is of the kind asked for, otherwise an empty pointer.
// Callers use it both to reach the scene and as a plain test of where the player is.
BasicSurface::Ptr HudSurface::SceneSurfaceOfKind(int32_t kind) const {
    SurfaceContainer* container = GameContainer();
    if (!container) return BasicSurface::Ptr();
    const BasicSurface::Ptr scene = container->GetSurfaceByType(ContainerSurfaceType::kScene, true);
    return scene && scene->IsKindOf(kind) ? scene : BasicSurface::Ptr();
}

void HudSurface::ShowExitQuestion(QuestionContent* content,
                                  const boost::shared_ptr<SimpleSubscriber>& handler) {
    content->yesHandler = handler;
    // Asked from the pause window, the question shows there: under it, in the
    // game window, it could be neither seen nor answered.
    if (!GameContainer()) return;
    SurfaceContainer* container = &GetActiveWindow()->GetContainer();
    lantern_works::ShowDialogueContent(content, *container);
    // Without a close button the question has to be answered through its own choices.
    if (const boost::shared_ptr<DialogueSurface> dialogue =
            container->GetSurface<DialogueSurface>(ContainerSurfaceType::kDialogue, true))
        dialogue->SetCloseButtonVisible(false);
}

// True means that a mini game has taken over the question and the handler waits for a yes. On
// false nothing was asked, and the caller has to go on by itself.
bool HudSurface::AskMiniGameExit(const boost::shared_ptr<SimpleSubscriber>& handler) {
    if (const BasicSurface::Ptr board = SceneSurfaceOfKind(SurfaceKind::kJBSurface)) {
        if (JewelBoardServices* services = dynamic_cast<JewelBoardServices*>(board.get()))
            services->AskExit(handler);
        return true;
    }
    if (SceneSurfaceOfKind(SurfaceKind::kScrollingPuzzleSurface)) {
        ShowExitQuestion(scrollingExit.get(), handler);
        return true;
    }
    return false;
}

// Gives false on the main menu, where there is nothing to leave. Elsewhere a mini game's own
// question goes before the common one.
bool HudSurface::AskExitToMenu(const boost::shared_ptr<SimpleSubscriber>& handler) {
    if (SceneSurfaceOfKind(SurfaceKind::kMainMenuSurface)) return false;
    if (!AskMiniGameExit(handler)) ShowExitQuestion(commonExit.get(), handler);
    return true;
}

namespace {
// The pause screen's answer to the exit question.
class CallOnYes : public SimpleSubscriber {
public:
    // Wraps a plain function as the subscriber that the dialogs keep. An empty function makes a
    // yes that does nothing.
    explicit CallOnYes(std::function<void()> call) : call(std::move(call)) {}
    void Invoke() override {
        if (call) call();
    }

private:
    std::function<void()> call;
};
}  // namespace

bool HudSurface::AskExitToMenu(std::function<void()> onYes) {
    return AskExitToMenu(boost::shared_ptr<SimpleSubscriber>(new CallOnYes(std::move(onYes))));
}

// ---------------------------------------------------------------------------
// Buttons

void HudSurface::OnPauseButton(const ItemButton::Ptr&) {
    CloseJewelBoardZoomin();
    // An armed bonus goes back into its count before the pause window opens, and its cursor is
    // removed at once.
    CancelJewelBoardBonus(true, true);
    OpenPauseWindow(true);
    if (PuzzleLogicalSequence* flow = Flow()) flow->ReleaseHeldItem();
    if (Settings* settings = Settings::Instance()) FireSimpleEvent(settings->GetPausedEvent());
    PlaySound("button_click1");
}

void HudSurface::OnSkipButton(const ItemButton::Ptr&) {
    if (PuzzleLogicalSequence* flow = Flow()) flow->ReleaseHeldItem();
    PlaySound("requester_appear", 1.0f, 100);
    KS50::TWindowManager* manager = KS50::TPlatform::GetInstance()->GetWindowManager();
    // Nothing is skipped in this method: it only opens the dialog and names the script that goes
    // with it.
    DisplayDialog(manager ? manager->GetTopModalWindow() : nullptr, "really_skip",
                  "scripts/really_skip_minigame.lua", str(), str());
}

void HudSurface::OnResetButton(const ItemButton::Ptr&) {
    // A reset ends the board as its time running out does.
    const BasicSurface::Ptr game = SceneSurfaceOfKind(SurfaceKind::kMiniGameSurface);
    if (MiniGameSurface* board = dynamic_cast<MiniGameSurface*>(game.get())) board->OnTimeOut();
}

void HudSurface::OnMapButton(const ItemButton::Ptr&) {
    // Set while the bar is open or allowed to open. This test is needed beside the button's
    // enabled state, which the end of a transition turns on again.
    if (mapBlocked) return;
    CloseJewelBoardZoomin();
    const boost::shared_ptr<SimpleSubscriber> goToMap(
        new SimpleHandler<HudSurface>(this, &HudSurface::GoToMap));
    if (!AskMiniGameExit(goToMap)) GoToMap();
}

void HudSurface::OnNotebookButton(const ItemButton::Ptr&) {
    CloseJewelBoardZoomin();
    // Unlike the map button, the notebook asks first in the scrolling puzzle alone; a jewel board
    // is left without a question.
    if (SceneSurfaceOfKind(SurfaceKind::kScrollingPuzzleSurface)) {
        ShowExitQuestion(scrollingExit.get(),
                         boost::shared_ptr<SimpleSubscriber>(
                             new SimpleHandler<HudSurface>(this, &HudSurface::GoToNotebook)));
        return;
    }
    GoToNotebook();
}

void HudSurface::GoToMap() {
    if (const BasicSurface::Ptr puzzle = SceneSurfaceOfKind(SurfaceKind::kScrollingPuzzleSurface)) {
        if (ScrollingPuzzleServices* services = dynamic_cast<ScrollingPuzzleServices*>(puzzle.get())) {
            services->ResetParalax();
            services->StartPlacement();
        }
        RequestInventory(false, true);
        // From here on the bar closes again when the pointer leaves it; see FollowPointerOnBar.
        autoCloseInventory = true;
    }
    PuzzleLogicalSequence* flow = Flow();
    // No switch while the flow is inactive or restoring its state, nor when the map is already the
    // current screen.
    if (!flow || !flow->IsActive() || flow->IsRestoringState() || flow->GetCurrentScreen() == "map") return;
    // On a jewel board the switch is put off by 2500 ms and goes through Lua. Until
    // OnLogicalItemActivated clears the flag, the buttons take no presses. Other scenes switch at
    // once.
    if (SceneSurfaceOfKind(SurfaceKind::kJBSurface)) {
        mapSwitchPending = true;
        if (ScriptHelper* helper = flow->GetScriptHelper())
            helper->ScheduleLuaCall("PrecacheAndSwitchTo('map');", 2500, "hud", true);
    } else {
        flow->ClearPreparedScreens();
        flow->ReleaseHeldItem();
        flow->SwitchToScreen("map", nullptr, false, str());
    }
    PlaySound("map_click");
}

void HudSurface::GoToNotebook() {
    if (const BasicSurface::Ptr puzzle = SceneSurfaceOfKind(SurfaceKind::kScrollingPuzzleSurface)) {
        if (ScrollingPuzzleServices* services = dynamic_cast<ScrollingPuzzleServices*>(puzzle.get())) {
            services->ResetParalax();
            services->StopReadyGo();
        }
    }
    PuzzleLogicalSequence* flow = Flow();
    // The same conditions as for the map, except that the notebook being open already is not
    // tested.
    if (!flow || !flow->IsActive() || flow->IsRestoringState()) return;
    flow->ClearPreparedScreens();
    flow->SwitchToScreen("notebook", nullptr, false, str());
    flow->ReleaseHeldItem();
    PlaySound("diary_click");
}

// Null when the scene is not a jewel board: the cast of an empty pointer gives null too, so one
// test is enough for callers.
JewelBoardServices* HudSurface::SceneBoard() const {
    const BasicSurface::Ptr board = SceneSurfaceOfKind(SurfaceKind::kJBSurface);
    return dynamic_cast<JewelBoardServices*>(board.get());
}

void HudSurface::ShowJewelBoardBonuses(bool show) {
    std::vector<int32_t> counts = GameState::Instance().GetBonusCounts();
    // Works on a copy, so filling it up to six does not change the stored counts. Counts {2, 0}
    // become {2, 0, 0, 0, 0, 0}: bonus 1 shows its button with the text 2, and the other five show
    // their grayed twins.
    counts.resize(kBonusButtons, 0);
    for (int n = 1; n <= kBonusButtons; ++n) {
        const str name = str::getFormatted("jbbonus%i", n);
        const ItemButton::Ptr button = Button(name.c_str());
        const ItemButton::Ptr grayed = Button((name + "disabled").c_str());
        const int32_t count = counts[size_t(n - 1)];
        if (!button || !grayed) continue;
        // Either the button or its twin shows, depending on the count; with show false both go. A
        // count of 1 gets an empty text, so a number appears from 2 upwards.
        button->SetVisible(show && count != 0);
        grayed->SetVisible(show && count == 0);
        // The sixth count is the specials counter's.
        if (show && count != 0 && n < kBonusButtons)
            WriteText(str::getFormatted("txt_hud_jbbonus%i", n).c_str(),
                      count == 1 ? str() : str::getFormatted("%i", int(count)));
    }
}

// A click takes one bonus from its count and arms it until it is used or cancelled. Bonus 4 is the
// exception and acts at once.
void HudSurface::OnBonusButton(const ItemButton::Ptr& button) {
    if (!button) return;
    // Skips the seven letters of "jbbonus", so "jbbonus3" gives 3. A name without a number there
    // gives 0, which the next line turns away.
    const uint32_t bonus = uint32_t(std::strtoul(button->GetName().c_str() + 7, nullptr, 10));
    if (bonus < 1 || bonus > uint32_t(kBonusButtons)) return;
    GameState& state = GameState::Instance();
    const uint32_t armed = state.GetArmedBonus();
    if (armed != 0) {
        // The armed bonus is given back before another is taken. With 2 armed, a click on 5
        // returns one to bonus 2 and then takes one from bonus 5; a click on 2 again just returns
        // it.
        CancelJewelBoardBonus(true, false);
        // A second click disarms.
        if (armed == bonus) return;
    }
    // The handle is kept so that StopBonusLoop can fade the loop out when the bonus ends.
    bonusLoop = PlaySoundFromDatabase("jb_upgrades_loop", true, 1.0f, 0, 0);
    std::vector<int32_t>& counts = state.GetBonusCounts();
    // Resized before the reference below is taken, since growing the vector afterwards would leave
    // that reference dangling.
    if (counts.size() < size_t(kBonusButtons)) counts.resize(kBonusButtons, 0);
    int32_t& count = counts[bonus - 1];
    // A count of 0 is not pushed below zero. The flag also makes sure that the quadrant bonus
    // gives back just what was really taken.
    const bool taken = count > 0;
    if (taken) --count;
    JewelBoardServices* board = SceneBoard();
    if (bonus != 4) {
        if (Cursor* cursor = Cursor::Peek()) cursor->SetSecondaryCursor(button->GetName(), false);
        state.SetArmedBonus(bonus);
        if (bonus == 2 && board) board->AdvancePatternMode();
    } else {
        // The quadrant acts at once; a board not in play gives it back.
        const bool used = board && board->ApplyQuadrantBonus();
        if (!used && taken) ++count;
        StopBonusLoop();
    }
    ShowJewelBoardBonuses(true);
    PlaySound("jb_prismatic", 0.7f);
    PuzzleLogicalSequence* flow = Flow();
    if (bonus == 6 && board && flow && flow->GetCurrentScreen() == "jb_underground_river")
        board->ShowUndergroundRiverNonGoldTip();
}

// Dropping the handle makes a second call do nothing, so the loop is faded once.
void HudSurface::StopBonusLoop() {
    if (bonusLoop) bonusLoop->FadeOut(kBonusLoopFadeMs);
    bonusLoop.reset();
}

// Ends an armed bonus; without one it returns at once, so callers need not test first. With refund
// the bonus goes back into its count, and immediate is passed on to the cursor change.
void HudSurface::CancelJewelBoardBonus(bool refund, bool immediate) {
    GameState& state = GameState::Instance();
    const uint32_t armed = state.GetArmedBonus();
    if (armed == 0) return;
    std::vector<int32_t>& counts = state.GetBonusCounts();
    if (refund && armed <= uint32_t(kBonusButtons)) {
        if (counts.size() < size_t(kBonusButtons)) counts.resize(kBonusButtons, 0);
        int32_t& count = counts[armed - 1];
        // At the largest int32_t the count stays, as adding one would overflow. A negative count
        // is lifted to at least 0: -3 becomes 0, not -2.
        if (count < std::numeric_limits<int32_t>::max()) count = std::max(0, count + 1);
    }
    StopBonusLoop();
    if (JewelBoardServices* board = SceneBoard()) board->DisableBonusCursors();
    if (Cursor* cursor = Cursor::Peek()) cursor->SetSecondaryCursor(str(), immediate);
    state.SetArmedBonus(0);
    ShowJewelBoardBonuses(true);
    // A leave while armed was not taken: the bonus's message would stay after
    // its use. The pointer's next move over a button names it again.
    if (hoveredBonus.length() != 0) {
        hoveredBonus = str();
        StartAnimation("HudChangeMessage");
    }
}

VisualItemSet* HudSurface::GetJewelBoardBonusSet(uint32_t bonus) {
    return visualItemManager->GetSet(str::getFormatted("hud_pr_jbbonus%u", bonus), false);
}

void HudSurface::CloseJewelBoardZoomin() {
    PuzzleLogicalSequence* flow = Flow();
    // Closes a zoom-in whose name begins with "jb_"; another zoom-in is left open.
    if (!flow || !StartsWith(flow->GetCurrentZoomin(), "jb_")) return;
    if (ScriptHelper* helper = flow->GetScriptHelper()) helper->CloseZoomin(ContainerSurfaceType::kZoomin);
}

// ---------------------------------------------------------------------------
// Diary

void HudSurface::OpenHudBook() {
    // The button's pictures do not change here. The end of this animation calls
    // OnDiaryAnimationEnded, and ApplyDiaryState then swaps the button.
    StartAnimation("OpenDiary");
    const KS50::TVec2 centre = Set("hud_pr_diary").GetCenter();
    const KS50::TVec3 at(centre.x, centre.y, 0);
    effects->AddEffect(
        MakeParticlesEffect("particles/place.lua", at, at, 400, 400, false, str(), 1, 1, 1, 1, 1, 25));
    PlaySound("diary_click", 0.7f);
}

void HudSurface::OnDiaryAnimationEnded(boost::shared_ptr<Sequencer>) { ApplyDiaryState(); }

// Brings the animation, the stored flag and the notebook button into line. It runs at start, after
// the opening animation and on a reset.
void HudSurface::ApplyDiaryState() {
    GameState& state = GameState::Instance();
    const KeyedAnimation::Ptr diary = Animation("OpenDiary");
    // Either sign is enough: the animation has left 0, or the state says the notebook was opened
    // before. The result is written to both below, so that they agree afterwards.
    const bool opened = diary->GetSequencer()->GetProgress() > 0.0f || state.IsNotebookOpened();
    const ItemButton::Ptr old = Button("notebook");
    // The button's pictures are fixed when it is made: a new one takes the
    // old one's place in the list.
    ItemButton::Ptr made =
        ItemButton::Create("notebook", true, *visualItemManager, "hud_pr_diary",
                           opened ? "hud_pr_diaryopenedcl" : "hud_pr_diarycl",
                           opened ? "hud_pr_diaryopenedmo" : "hud_pr_diarymo", str(), str(),
                           "menu_mouse_over", new ButtonHandler(this, &HudSurface::OnNotebookButton));
    // The new button takes over visibility and enabled state, so a swap in the middle of a
    // transition or on a hidden HUD does not bring it to life.
    made->SetVisible(old->IsVisible());
    made->SetEnabled(old->IsEnabled());
    for (ItemButton::Ptr& button : buttons) {
        // Replaced in the same slot, which keeps the order of the list. That order matters where
        // HoldPress picks among overlapping buttons.
        if (button == old) button = made;
    }
    if (opened) {
        // The press and hover pictures of the state not in use are switched off, as the new button
        // no longer handles them.
        Set("hud_pr_diarymo").SetEnabled(false);
        Set("hud_pr_diarycl").SetEnabled(false);
        diary->GetSequencer()->SetProgress(1.0f);
    } else {
        Set("hud_pr_diaryopenedmo").SetEnabled(false);
        Set("hud_pr_diaryopenedcl").SetEnabled(false);
        diary->GetSequencer()->SetProgress(0.0f);
    }
    state.SetNotebookOpened(opened);
    made->Refresh(true);
}

// Sets back the animation alone. ApplyDiaryState also reads the stored flag, so the notebook
// appears closed just if GameState agrees.
void HudSurface::ResetDiaryState() {
    const Sequencer::Ptr sequencer = Animation("OpenDiary")->GetSequencer();
    sequencer->Pause();
    sequencer->SetProgress(0.0f);
    ApplyDiaryState();
}

// ---------------------------------------------------------------------------
// Effects

void HudSurface::TransferItemToHud(VisualItemSet* set, uint32_t kind) {
    // Flies a copy of the set towards the HUD. Duration, target, sound and follow-up come from a
    // rule chosen by the kind and the present number of coins.
    if (!set) return;
    const TransferRule rule = GetTransferRule(kind, GameState::Instance().GetCoins());
    // These values go to the effect unchanged when the rule names no target set.
    KS50::TPoint target(-1, -1);
    if (rule.targetSet) target = ToPoint(Set(rule.targetSet).GetCenter());
    const boost::shared_ptr<SimplePick> pick(new SimplePick(
        *set, rule.durationMs, rule.durationMs, false, str(), target.x, target.y, str(), rule.startOption));
    pick->SetTag(set->GetName());
    if (kind == 1) {
        // The clone is the effect's own: it flies with the gold coin's picture.
        VisualItemSet& clone = const_cast<VisualItemSet&>(pick->GetClone());
        if (VisualItem* item = clone.GetItem(0)) item->SetImage(CloneImage(Set("hud_pr_gcoin3").GetImage()));
    }
    if (rule.sound) PlaySound(rule.sound);
    effects->AddEffectFront(pick);
    // The follow-up is a Lua statement with a delay of its own, so it can be timed with the flight
    // while this method returns at once.
    if (rule.statement) {
        if (ScriptHelper* helper = Flow() ? Flow()->GetScriptHelper() : nullptr)
            helper->ScheduleLuaCall(rule.statement, rule.delayMs, "hud", true);
    }
    if (kind == 5)
        Subscribe(pick->GetSequencer()->GetEndEvent(),
                  new SequencerHandler(this, &HudSurface::OnNotebookPageArrived));
}

void HudSurface::OnNotebookPageArrived(boost::shared_ptr<Sequencer> sequencer) {
    // One subscription is made for each flight, so it is removed as soon as that flight has ended.
    Unsubscribe(sequencer->GetEndEvent(), new SequencerHandler(this, nullptr));
    ScriptHelper* helper = Flow() ? Flow()->GetScriptHelper() : nullptr;
    if (!helper) return;
    const KS50::TVec2 centre = Set("hud_pr_diarymo").GetCenter();
    helper->SpawnParticles(centre.x - 20, centre.y, ContainerSurfaceType::kHud, "particles/scroll.lua", 600,
                           600);
}

void HudSurface::PlayPickEffect(VisualItemSet* set) {
    if (!set) return;
    const LwEffect::Ptr pick(new LogicalItemPick(*set, 750, 250, false, str()));
    pick->SetTag(set->GetName());
    effects->AddEffectFront(pick);
}

// Remembers the set and puts a burst of particles at its centre. A null set forgets the old one
// but leaves a running effect alone; StopHighlight ends that.
void HudSurface::HighlightSet(VisualItemSet* set) {
    highlightedSet = set;
    if (!set) return;
    const KS50::TVec2 centre = set->GetCenter();
    const KS50::TVec3 at(centre.x, centre.y, 0);
    highlightEffect = MakeParticlesEffect("particles/rotatingstars.lua", at, at, 3000, 3000, false, str(), 1,
                                          1, 1, 1, 1, 25);
    effects->AddEffectFront(highlightEffect);
}

void HudSurface::StopHighlight() {
    if (highlightEffect) highlightEffect->Finish();
}

// The remembered set is forgotten once it is clicked. The pointers are only compared, and the
// particle effect is not ended here.
void HudSurface::OnSetClicked(boost::shared_ptr<BasicSurface>, VisualItemSet* set) {
    if (set && set == highlightedSet) highlightedSet = nullptr;
}

void HudSurface::ShowBadClickPenalty() {
    // The text set may be missing, and WriteText would dereference it, so it is tested first. With
    // a penalty of 10 the text reads -10 between two larger exclamation marks.
    if (visualItemManager->GetSet("txt_BadClickText", true)) {
        WriteText("txt_BadClickText",
                  str::getFormatted("<font size=\"26\"><b>!</b></font>-%u<font size=\"26\"><b>!</b></font>",
                                    penaltySeconds));
    }
    StartAnimation("BadClickEffect");
    PlaySound("bad_click");
}

bool HudSurface::IsBadClickEffectActive() { return Animation("BadClickEffect")->GetSequencer()->IsRunning(); }

// The penalty is taken when the animation ends, not at the click itself.
void HudSurface::OnBadClickEffectEnded(boost::shared_ptr<Sequencer>) {
    GameState& state = GameState::Instance();
    SurfaceContainer* container = GameContainer();
    const BasicSurface::Ptr active = container ? container->GetActiveSurface() : BasicSurface::Ptr();
    const bool search = active && active->IsKindOf(SurfaceKind::kHiddenObjectGameplaySurface);
    // In a search the running countdown is ahead of the stored timer. With 60000 ms left and 75000
    // stored, 60000 is written first, so the penalty comes off the true remainder. SetTimerKind
    // then loads the result back into the countdown.
    if (search) state.SetTimer(1, countdown.remaining);
    state.SetTimer(1, ApplyPenalty(state.GetTimer(1), penaltySeconds));
    if (search) SetTimerKind(1);
}

// ---------------------------------------------------------------------------
// The control slot and the map button

void HudSurface::SetActiveControl(const IControl::Ptr& control) {
    // A null control empties the slot at once, without hiding the old one. Otherwise the new
    // control waits in pendingControl until the old one reports that it is hidden; with an empty
    // slot it goes in directly.
    if (!control) {
        currentControl.reset();
        return;
    }
    if (control == currentControl) return;
    pendingControl = control;
    if (!currentControl) {
        OnControlHidden(IControl::Ptr());
        return;
    }
    // Subscribed before Hide is called, so that the report is not missed if the control hides at
    // once.
    Subscribe(currentControl->GetHiddenEvent(), new ControlHandler(this, &HudSurface::OnControlHidden));
    currentControl->Hide();
}

void HudSurface::SetActiveControl(const boost::shared_ptr<HoContainer>& control) {
    SetActiveControl(IControl::Ptr(control));
}

// Null when the slot is empty or holds a control of another type.
boost::shared_ptr<HoContainer> HudSurface::GetActiveControl() {
    return boost::dynamic_pointer_cast<HoContainer>(currentControl);
}

boost::shared_ptr<HoContainer> HudSurface::CreateHoContainer() {
    return boost::shared_ptr<HoContainer>(new HoContainer(&Set("hud_rg_hocontainer")));
}

void HudSurface::OnControlHidden(const IControl::Ptr&) {
    // The subscription was made for this one swap. It has to be removed while currentControl still
    // points to the old control.
    if (currentControl) Unsubscribe(currentControl->GetHiddenEvent(), new ControlHandler(this, nullptr));
    currentControl = pendingControl;
    pendingControl.reset();
    // The inventory bar is not shown just for taking the slot; it opens through RequestInventory.
    if (currentControl && currentControl->GetControlType() != IControl::kInventoryBar) currentControl->Show();
}

// Gives false when the bar's animation does not exist, so a press goes past the bar's entries
// then.
bool HudSurface::IsInventoryOpen() {
    const KeyedAnimation::Ptr bar = AnimationRegistry::GetInstance().FindAnimation("AdvHud", true);
    return bar && InventoryRules::IsInventoryOpen(bar->GetSequencer()->GetProgress());
}

void HudSurface::RequestInventory(bool open, bool force) {
    if (!open) ShowGuide("InventoryClosed");
    const KeyedAnimation::Ptr animation = AnimationRegistry::GetInstance().FindAnimation("AdvHud", true);
    const Sequencer::Ptr sequencer = animation ? animation->GetSequencer() : Sequencer::Ptr();
    // Takes a snapshot of locks, animation and pointer and leaves the decision to InventoryRules;
    // this method only carries out the answer. Without an animation the three sequencer fields
    // keep their defaults.
    InventoryRules::BarRequest request;
    request.open = open;
    request.force = force;
    request.inputLocked = GameWindowInputLocked();
    request.inventoryLocked = inventoryLock;
    if (sequencer) {
        request.progress = sequencer->GetProgress();
        request.paused = sequencer->IsPaused();
        request.running = sequencer->IsRunning();
    }
    request.pointerOverBar = pointerOverBar;
    request.pointerOnStripOrBar = PointerOnStrip() || PointerOnOpenBar();
    // Asked apart from the action below: the map button goes dead for an allowed open even if the
    // bar need not move.
    if (InventoryRules::OpenAllowed(request)) DisableMapButton();
    switch (InventoryRules::DecideRequest(request)) {
        case InventoryRules::BarAction::kNothing:
            break;
        case InventoryRules::BarAction::kReverse:
            // Turns a moving bar round by mirroring its progress: a rise caught at 0.3 goes on
            // from 0.7 in the closing half, and a close caught at 0.7 goes on from 0.3 in the
            // opening half.
            sequencer->SetProgress(1.0f - request.progress);
            // The turned point is taken without its keys: a rise turned round
            // would otherwise pass the "visible" key, whose pause leaves the
            // bar open.
            animation->Update(true);
            break;
        case InventoryRules::BarAction::kShow:
            if (inventoryBar) inventoryBar->Show();
            break;
        case InventoryRules::BarAction::kHide:
            if (inventoryBar) inventoryBar->Hide();
            PlaySound("inv_out");
            // The map button comes back as the bar starts to go down, without waiting for
            // OnBarHidden.
            EnableMapButton();
            break;
    }
}

// Works on the item put into pendingInventoryItem beforehand and does nothing without one. A null
// item cancels the pickup. An item that is no LogicalHudItem passes an empty entry, which the
// overload below treats as a cancel too.
void HudSurface::PickToInventory(LogicalItem* item) {
    if (!pendingInventoryItem) return;
    if (!item) {
        pendingInventoryItem = nullptr;
        return;
    }
    LogicalHudItem* hudItem = dynamic_cast<LogicalHudItem*>(item);
    PickToInventory(item->GetName(),
                    hudItem ? hudItem->GetInventoryEntry() : boost::shared_ptr<InventoryEntry>());
}

void HudSurface::PickToInventory(const str& itemName, const boost::shared_ptr<InventoryEntry>& entry) {
    if (!pendingInventoryItem) return;
    LogicalItemComponent* component = pendingInventoryItem->GetComponent(1);
    VisualItemSet* set = component ? component->FindVisualSet(false) : nullptr;
    if (!set) return;
    if (!entry) {
        pendingInventoryItem = nullptr;
        return;
    }
    // The entry goes into the flying state at once. The Lua call to ShowHudEntry follows 2000 ms
    // later, after the bar has been asked to open.
    entry->SetPresentationState(InventoryEntry::kFlying);
    entry->OnStateChanged();
    KS50::TVec2 target = inventoryBar ? inventoryBar->GetEntryPosition(entry) : KS50::TVec2(-1, -1);
    // A negative x means that the entry has no place on the bar, or that there is no bar; the
    // flight is given up then.
    if (target.x < 0) {
        pendingInventoryItem = nullptr;
        return;
    }
    target.y -= 170;
    const boost::shared_ptr<SimplePick> pick(
        new SimplePick(*set, 1000, 1000, false, str(), int32_t(target.x), int32_t(target.y), str(), false));
    pick->SetTag(pendingInventoryItem->GetName());
    effects->AddEffectFront(pick);
    RequestInventory(true, false);
    if (ScriptHelper* helper = Flow() ? Flow()->GetScriptHelper() : nullptr) {
        // The name is quoted for Lua, so that quotes or other special characters in it stay within
        // the one argument.
        helper->ScheduleLuaCall(str::sprintf("ShowHudEntry(%s)", QuoteLuaString(itemName).c_str()), 2000,
                                "hud", true);
        // A negative delay is taken as 0. Cast to uint32_t as it is, -1 would turn into 4294967295
        // ms and the bar would in effect stay open.
        helper->ScheduleLuaCall("RequestInventory(false,false)", uint32_t(std::max(inventoryCloseDelay, 0)),
                                "hud", true);
    }
    // A delay the guide set lasts for one close.
    inventoryCloseDelay = 2000;
}

// Null until the bar is built. The list is part of the bar, so the pointer must not be used once
// the HUD is gone.
SubscriberList* HudSurface::GetInventoryEntryClickedEvent() {
    return inventoryBar ? &inventoryBar->entryClickedEvent : nullptr;
}

void HudSurface::OnBarShown(const IControl::Ptr&) { DisableMapButton(); }

void HudSurface::OnBarHidden(const IControl::Ptr&) { EnableMapButton(); }

// Sets two things: the enabled state of the button, and mapBlocked, which outlasts a transition
// that enables the visible buttons again.
void HudSurface::DisableMapButton() {
    Button("map")->SetEnabled(false);
    mapBlocked = true;
}

void HudSurface::EnableMapButton() {
    Button("map")->SetEnabled(true);
    mapBlocked = false;
}

}  // namespace lantern_works
