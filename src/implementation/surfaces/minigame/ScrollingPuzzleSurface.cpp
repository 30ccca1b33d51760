/*
 * Runs a timed scrolling search from its start request to the end of the chapter. Update takes up
 * the request; a door fade, an intro and a count-in lead to StartRun, which sets running and the
 * clock. Time running out or the area's refilled event brings the evaluation, then the tally, then
 * EndChapter. Steps that wait for a dialogue to close go through WatchDialogue: the hidden event
 * stores the next step and a later Update calls it. ResetParalax can break into this chain, so it
 * drops the subscriptions, the watch and the due step together.
 */
#include "implementation/surfaces/minigame/ScrollingPuzzleSurface.h"

#include "core/lua/TScript.h"
#include "engine/core/Common.h"
#include "engine/core/Events.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/GameScript.h"
#include "engine/core/GameState.h"
#include "engine/core/LuaReaders.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/ParalaxAreaItem.h"
#include "engine/lo/SceneNames.h"
#include "engine/lo/ScriptHelper.h"
#include "engine/lo/ScrollingPuzzleRequest.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/Effects.h"
#include "engine/visualitem/ParalaxLayer.h"
#include "engine/visualitem/ParticlesEffect.h"
#include "implementation/GameEntry.h"
#include "implementation/GameWindow.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/dialogs/ChapterTallyContent.h"
#include "implementation/dialogs/DialogueShowing.h"
#include "implementation/dialogs/InfoContent.h"
#include "implementation/dialogs/ScrollingPuzzleEvaluationContent.h"
#include "implementation/surfaces/DialogueSurface.h"
#include "implementation/surfaces/hud/HudLink.h"
#include "implementation/surfaces/hud/InventoryContainer.h"

using KS50::str;

namespace lantern_works {

namespace {

// The timer kind of the scrolling countdown.
const uint32_t kScrollTimer = 3;
const uint32_t kStartPlacementState = 5;
const uint32_t kPlacingState = 1004;
const uint32_t kScrollingPuzzleHudMode = 3;
const uint32_t kFadeInMs = 100;
const char kDoorFadeOut[] = "DoorFadeOut";
const char kReadyGo[] = "ReadyGo";
const char kReadyStatement[] = "PlayActionSound('ready',1);";
const uint32_t kReadySoundDelayMs = 2000;
const uint32_t kMessageMs = 2000;

// The same handler types serve Subscribe and Unsubscribe; for the latter they are built with a
// null method.
typedef ParametricHandler<ScrollingPuzzleSurface, boost::shared_ptr<Sequencer>> SequencerHandler;
typedef ParametricHandler<ScrollingPuzzleSurface, SurfaceVisibility::Visibility> VisibilityHandler;

// Gives an empty pointer for an animation the registry does not find; callers then go straight on
// to the step its end would have started.
boost::shared_ptr<Sequencer> SequencerOf(const char* animation) {
    const KeyedAnimation::Ptr found = AnimationRegistry::GetInstance().FindAnimation(animation, true);
    return found ? found->GetSequencer() : boost::shared_ptr<Sequencer>();
}

}  // namespace

ScrollingPuzzleSurface::ScrollingPuzzleSurface(const str& surfaceRoot)
    : ParalaxSurface(surfaceRoot),
      evaluation(new ScrollingPuzzleEvaluationContent(this)),
      intro(new InfoContent()),
      tally(new ChapterTallyContent()) {}

// The area item is held as a raw pointer, so it is touched only while the logical sequence has an
// instance.
ScrollingPuzzleSurface::~ScrollingPuzzleSurface() {
    // Nothing that outlives the surface may call it back.
    if (refilledSource && PuzzleLogicalSequence::HasInstance())
        Unsubscribe(refilledSource->refilledEvent, new SimpleHandler<ScrollingPuzzleSurface>(this, nullptr));
    StopWatchingDialogue();
    Release(doorFade);
    Release(readyGo);
    // The three contents belong to this surface, while the dialogue may still list one of them;
    // those it does not list are left alone.
    if (const boost::shared_ptr<DialogueSurface> dialogue = GetGameDialogue()) {
        for (DialogueContent* content :
             {static_cast<DialogueContent*>(evaluation.get()), static_cast<DialogueContent*>(intro.get()),
              static_cast<DialogueContent*>(tally.get())}) {
            if (dialogue->Lists(content)) dialogue->RemoveContent(content);
        }
    }
}

bool ScrollingPuzzleSurface::IsKindOf(int32_t kind) const {
    return kind == SurfaceKind::kScrollingPuzzleSurface || ParalaxSurface::IsKindOf(kind);
}

// The sequence's current screen names the labels and logic objects; the surface's own name stands
// in when there is no sequence or its screen is empty.
str ScrollingPuzzleSurface::ScreenName() const {
    PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance();
    return sequence && sequence->GetCurrentScreen().byteLength() != 0 ? sequence->GetCurrentScreen()
                                                                      : GetName();
}

void ScrollingPuzzleSurface::Initialize() {
    ParalaxSurface::Initialize();
    std::unique_ptr<KS50::TLuaTable> table = LoadSurfaceTable(kKind);
    std::unique_ptr<KS50::TLuaTable> settings(table ? table->GetTable("scrolling_settings") : nullptr);
    if (settings) {
        sceneTimer = GetBoundedUnsigned(*settings, "scene_timer", sceneTimer);
        placingItem = settings->GetString("placing_item", "");
        luaOnEnd = settings->GetString("lua_on_end", "");
    }
    // The pointer is kept apart from areaItem so that the destructor unsubscribes from the very
    // item subscribed to here.
    if (areaItem) {
        refilledSource = areaItem;
        Subscribe(areaItem->refilledEvent,
                  new SimpleHandler<ScrollingPuzzleSurface>(this, &ScrollingPuzzleSurface::OnRefilled));
    }
    // The dialogs are set up even when the surface has no settings table; the timer then keeps its
    // default.
    evaluation->Initialize();
    intro->Initialize();
    tally->Initialize();
}

void ScrollingPuzzleSurface::Activate() {
    GameplaySurface::Activate();
    // Deactivate sets the active timer to 0, so a run that was interrupted needs its countdown
    // chosen again on return. Before or after a run no timer is started here.
    if (running) GameState::Instance().SetActiveTimer(kScrollTimer);
}

void ScrollingPuzzleSurface::Deactivate() {
    GameplaySurface::Deactivate();
    // The intro holds the search back until it closes.
    if (!introOpen) GameState::Instance().SetMisplacedBlocking(false);
    GameState::Instance().SetActiveTimer(0);
}

void ScrollingPuzzleSurface::Update() {
    GameplaySurface::Update();
    // The member is cleared before the call because the step may arrange a new wait; clearing it
    // afterwards could wipe out a step that had just become due.
    if (const AfterDialogue due = dueAfterDialogue) {
        dueAfterDialogue = nullptr;
        (this->*due)();
    }
    if (firstUpdatePending) {
        firstUpdatePending = false;
        StartPlacement();
    }
    // The request is lowered once the sequence has begun, so one raise gives one start and the
    // next update does not begin it again.
    if (IsScrollingPuzzleStartRaised()) {
        StartSequence();
        LowerScrollingPuzzleStart();
    }
    // Set by ResetParalax and carried out once, at the next update that gets here. The search then
    // stays blocked through the count-in until StartRun lifts the block.
    if (resetPending) {
        GameState::Instance().SetMisplacedBlocking(true);
        ShowInventoryToPlace();
        resetPending = false;
    }
    // The layers move only during a run. An x of -1 marks the press as used, so one click reaches
    // them in a single update.
    if (running && layers) {
        layers->Update(KS50::TVec2(float(pressPoint.x), float(pressPoint.y)), false);
        pressPoint.x = -1;
    }
}

// During a run the base class gets no mouse moves, and at other times only those nobody has
// handled yet.
void ScrollingPuzzleSurface::OnMouseMove(const KS50::TPoint& point, bool& handled) {
    if (!running && !handled) GameplaySurface::OnMouseMove(point, handled);
}

void ScrollingPuzzleSurface::OnMouseDown(const KS50::TPoint& point, bool& handled) {
    // The press is only stored and handled stays as it was. A second press before the next update
    // replaces the first.
    if (running && areaItem) {
        pressPoint = point;
        return;
    }
    GameplaySurface::OnMouseDown(point, handled);
}

// Called on the first update and again by each reset; the state is written only when it differs,
// so a repeated call does not set it twice. For a screen named "cave" the object is
// "cave_startplacement".
void ScrollingPuzzleSurface::StartPlacement() {
    ScriptHelper* helper = ScriptHelper::Current();
    if (!helper) return;
    const str item = str::getFormatted("%s_startplacement", ScreenName().c_str());
    if (helper->GetLOState(item) != kStartPlacementState) helper->SetLOState(item, kStartPlacementState);
}

void ScrollingPuzzleSurface::ShowInventoryToPlace() {
    FindHud().SetInventoryHiding(false);
    // The bar stands open for what the player may place; an empty one would
    // only stand over the scene with nothing to take from it.
    const InventoryContainer* inventory = GameState::Instance().GetInventory();
    if (inventory && !inventory->GetEntries().empty()) FindHud().RequestInventory(true, true);
}

// Clears running first, so neither layers nor clock are treated as live while the door fades and
// the intro is read.
void ScrollingPuzzleSurface::StartSequence() {
    running = false;
    FindHud().SetCloseInventoryOnEvent(true);
    FindHud().RequestInventory(false, true);
    const boost::shared_ptr<Sequencer> sequencer = SequencerOf(kDoorFadeOut);
    if (!sequencer) {
        ShowIntro();
        return;
    }
    // Lets go of a fade still held from an earlier start, whose end would otherwise call back as
    // well.
    Release(doorFade);
    doorFade = sequencer;
    Subscribe(sequencer->GetEndEvent(), new SequencerHandler(this, &ScrollingPuzzleSurface::OnDoorFaded));
    sequencer->Start();
}

void ScrollingPuzzleSurface::OnDoorFaded(boost::shared_ptr<Sequencer>) {
    Release(doorFade);
    ShowIntro();
}

// Showing the content is not enough: the dialogue surface is also pushed as the container's active
// one. Without a container only the content is shown.
void ScrollingPuzzleSurface::ShowDialog(const boost::shared_ptr<DialogueSurface>& dialogue,
                                        DialogueContent* content) {
    dialogue->ShowContent(content);
    if (SurfaceContainer* container = ScriptHelper::GetContainer()) container->PushActiveSurface(dialogue);
}

void ScrollingPuzzleSurface::ShowIntro() {
    const boost::shared_ptr<DialogueSurface> dialogue = GetGameDialogue();
    if (!dialogue) return;
    const str screen = ScreenName();
    intro->Clear();
    intro->SetCaption(Localize(str::getFormatted("scrolling_puzzle_title@dlc@%s", screen.c_str())));
    intro->SetText(Localize(str::getFormatted("scrolling_puzzle_text@dlc@%s", screen.c_str())));
    intro->SetPortrait(scene_names::kHoInfoPortrait);
    intro->LayoutText();
    ShowDialog(dialogue, intro.get());
    // While this is true, Deactivate leaves the search blocked. CountIn and ResetParalax clear it.
    introOpen = true;
    WatchDialogue(&ScrollingPuzzleSurface::CountIn);
}

// Runs once the intro's dialogue layer is hidden. On the under-river screen the door animation
// jumps to its end, which ResetParalax later takes back to 0.
void ScrollingPuzzleSurface::CountIn() {
    introOpen = false;
    AnimationRegistry& animations = AnimationRegistry::GetInstance();
    if (ScreenName() == scene_names::kUnderRiver)
        animations.SeekAnimation(scene_names::kUnderRiverHideDoor, 1.0f);
    const boost::shared_ptr<Sequencer> sequencer = SequencerOf(kReadyGo);
    if (sequencer) {
        Release(readyGo);
        readyGo = sequencer;
        Subscribe(sequencer->GetEndEvent(),
                  new SequencerHandler(this, &ScrollingPuzzleSurface::OnReadyGoEnded));
        sequencer->Start();
    }
    // Kept in a member so that StopReadyGo can finish it early.
    readyEffect = ShowMessageParticles("particles/message_ready.lua");
    if (ScriptHelper* helper = ScriptHelper::Current())
        helper->ScheduleLuaCall(kReadyStatement, kReadySoundDelayMs, str(), true);
    // With no sequencer there is no end event to call OnReadyGoEnded, so the run starts at once.
    if (!sequencer) StartRun();
}

// The effect is shared between the surface's effect list and the caller. It can come back empty,
// or be returned without being listed when there is no list.
boost::shared_ptr<LwEffect> ScrollingPuzzleSurface::ShowMessageParticles(const char* file) {
    const KS50::TVec3 at(512, 307, 0);
    const boost::shared_ptr<LwEffect> effect =
        MakeParticlesEffect(file, at, at, kMessageMs, kMessageMs, false, str(), 1, 1, 1, 1, 1, 25);
    if (effect && GetEffectList()) GetEffectList()->push_front(effect);
    return effect;
}

void ScrollingPuzzleSurface::ShowGoParticle() {
    goEffect = ShowMessageParticles("particles/message_go.lua");
    PlaySoundFromDatabase("go", false, 1.0f, 0, 0);
}

void ScrollingPuzzleSurface::OnReadyGoEnded(boost::shared_ptr<Sequencer>) {
    Release(readyGo);
    StartRun();
}

// The timer is filled before it is made active, so the countdown begins at the full scene time,
// 60000 by default, and not at what an earlier run left. ResumeCounter undoes the pause set by
// ShowEvaluation or ResetParalax.
void ScrollingPuzzleSurface::StartRun() {
    running = true;
    GameState& state = GameState::Instance();
    state.SetTimer(kScrollTimer, sceneTimer);
    state.SetActiveTimer(kScrollTimer);
    FindHud().ResumeCounter();
    state.SetMisplacedBlocking(false);
}

// The base class handles the timeout first; from there the path is the same as when the area
// reports its end through OnRefilled.
void ScrollingPuzzleSurface::TimeUp() {
    GameplaySurface::TimeUp();
    ShowEvaluation();
}

void ScrollingPuzzleSurface::OnRefilled() { ShowEvaluation(); }

// Clearing running stops the layers in Update and sends mouse input back to the base class.
void ScrollingPuzzleSurface::ShowEvaluation() {
    running = false;
    // A run that ended at the end of its scroll must not time out later,
    // over the evaluation or the tally.
    FindHud().SetCounterPaused(true);
    const str screen = ScreenName();
    evaluation->ResetCounters();
    evaluation->SetTitle(
        str::getFormatted("%s %s", Localize("sp_evaluation@dlc@title").c_str(),
                          Localize(str::getFormatted("scrolling_puzzle_%s", screen.c_str())).c_str()));
    evaluation->SetText(Localize(str::getFormatted("scrolling_puzzle_%s_picked_object", screen.c_str())));
    // The area's own count: the HUD's counter is display state, which its
    // mode changes set back to 0 while the picks still stand.
    const int32_t shown = FindHud().GetScrollingPuzzleCounter();
    // Without an area the HUD's counter is used, with negative values taken as none: -1 gives 0
    // and 7 gives 7. The result is written back, so the HUD and the evaluation show the same
    // number.
    const uint32_t found = areaItem ? areaItem->CountFound() : (shown > 0 ? uint32_t(shown) : 0);
    FindHud().SetScrollingPuzzleCounter(int32_t(found));
    evaluation->SetCounterTarget(found);
    // Restart is hidden when the area reports that it can scroll; without an area it is not
    // hidden.
    evaluation->SetRestartHidden(areaItem && areaItem->CanScroll());
    if (const boost::shared_ptr<DialogueSurface> dialogue = GetGameDialogue())
        ShowDialog(dialogue, evaluation.get());
}

// Only arranges the tally. It uses the same dialogue surface as the evaluation, so it has to wait
// until that has been hidden.
void ScrollingPuzzleSurface::TallyAfterEvaluation() { WatchDialogue(&ScrollingPuzzleSurface::ShowTally); }

// The chapter is tallied before the dialog opens. With no dialogue surface there is no closing to
// wait for, so the chapter ends directly.
void ScrollingPuzzleSurface::ShowTally() {
    GameState::Instance().TallyChapter();
    const boost::shared_ptr<DialogueSurface> dialogue = GetGameDialogue();
    if (!dialogue) {
        EndChapter();
        return;
    }
    dialogue->SetCloseButtonVisible(false);
    ShowDialog(dialogue, tally.get());
    // The tally offers no close button until its count has ended.
    dialogue->SetCloseButtonVisible(false);
    WatchDialogue(&ScrollingPuzzleSurface::EndChapter);
}

// The script runs first, so the completeness test sees whatever it changed. A complete game gets
// no further chapter.
void ScrollingPuzzleSurface::EndChapter() {
    if (luaOnEnd.byteLength() != 0) {
        if (KS50::TScript* script = GetGameScript()) script->DoLuaString(luaOnEnd);
    }
    GameState& state = GameState::Instance();
    if (!state.IsGameComplete()) state.RaiseChapter();
}

// Goes through the members' addresses so that the members themselves are emptied. The sequencer is
// looked up by name, which also rewinds it when readyGo holds nothing; the end subscription is
// left for ResetParalax to drop.
void ScrollingPuzzleSurface::StopReadyGo() {
    for (boost::shared_ptr<LwEffect>* effect : {&readyEffect, &goEffect}) {
        if (*effect) (*effect)->Finish();
        effect->reset();
    }
    if (const boost::shared_ptr<Sequencer> sequencer = SequencerOf(kReadyGo)) {
        sequencer->SetProgress(0.0f);
        sequencer->Pause();
    }
}

void ScrollingPuzzleSurface::ResetParalax() {
    // Every reset, a restart from the evaluation or a visit, puts the drift
    // back as its first start finds it: its door up, the layers where they
    // were loaded and the items on them as then, still until the door is
    // clicked, the clock full.
    AnimationRegistry& animations = AnimationRegistry::GetInstance();
    StartPlacement();
    if (ScriptHelper* helper = ScriptHelper::Current()) {
        if (placingItem.byteLength() != 0 && helper->GetLOState(placingItem) != kPlacingState)
            helper->SetLOState(placingItem, kPlacingState);
    }
    // Nothing of a start under way goes on: no door fading, no count-in.
    StopReadyGo();
    Release(doorFade);
    Release(readyGo);
    StopWatchingDialogue();
    // A dialogue hidden just before the reset may already have left its next step here. Without
    // this line the next update would still run it, for instance counting in a start that was
    // called off.
    dueAfterDialogue = nullptr;
    const bool underRiver = ScreenName() == scene_names::kUnderRiver;
    // The hide-door animation is rewound on the under-river screen only, the door fade on every
    // screen. Each is paused after the seek so that it stays at its beginning.
    for (const char* animation : {kDoorFadeOut, underRiver ? scene_names::kUnderRiverHideDoor : ""}) {
        if (!*animation) continue;
        animations.SeekAnimation(animation, 0.0f);
        animations.PauseAnimation(animation);
    }
    // The first reset finds the layers as loaded and keeps them; each later one reads them again
    // from the surface table.
    if (!firstStartPending) {
        // A run moved them: read anew, from where they start.
        ReleaseLayers();
        std::unique_ptr<KS50::TLuaTable> table = LoadSurfaceTable(ParalaxSurface::kKind);
        LoadLayers(std::unique_ptr<KS50::TLuaTable>(table ? table->GetTable(kMapsKey) : nullptr));
    }
    RestartLayers();
    // The area lays its items out by where the layers now put them.
    if (areaItem) areaItem->ResetScroll();
    ShowInventoryToPlace();
    HudLink& hud = FindHud();
    // The jewels the evaluation showed go with it: the drift's HUD has none.
    if (hud.GetHudMode() == kScrollingPuzzleHudMode) hud.ShowJewelsCounter(false);
    GameState& state = GameState::Instance();
    // The clock is filled but no timer is active, so it stands still until StartRun.
    state.SetTimer(kScrollTimer, sceneTimer);
    state.SetActiveTimer(0);
    hud.SetCounterPaused(true);
    hud.SetScrollingPuzzleCounter(0);
    running = false;
    introOpen = false;
    firstStartPending = false;
    // A start raised before the reset must not be picked up by the next update.
    LowerScrollingPuzzleStart();
    resetPending = true;
}

// One wait at a time: a new one replaces the old. The old watch has to end before the members are
// set, since ending it clears them. Without a dialogue surface the step is dropped.
void ScrollingPuzzleSurface::WatchDialogue(AfterDialogue next) {
    StopWatchingDialogue();
    const boost::shared_ptr<DialogueSurface> dialogue = GetGameDialogue();
    if (!dialogue) return;
    watchedDialogue = dialogue;
    afterDialogue = next;
    Subscribe(dialogue->GetVisibilityChangedEvent(),
              new VisibilityHandler(this, &ScrollingPuzzleSurface::OnDialogueVisibility));
}

void ScrollingPuzzleSurface::StopWatchingDialogue() {
    afterDialogue = nullptr;
    if (const BasicSurface::Ptr dialogue = watchedDialogue.lock())
        Unsubscribe(dialogue->GetVisibilityChangedEvent(), new VisibilityHandler(this, nullptr));
    watchedDialogue.reset();
}

void ScrollingPuzzleSurface::OnDialogueVisibility(SurfaceVisibility::Visibility visibility) {
    if (visibility != SurfaceVisibility::kHidden) return;
    // The layer is still going away: the next dialog waits for the next update.
    dueAfterDialogue = afterDialogue;
    // Must follow the copy above, because it empties afterDialogue. It also makes the wait a
    // single one: later changes of visibility no longer arrive.
    StopWatchingDialogue();
}

// A sequencer that has already gone needs no unsubscribing, so this may be called whether or not
// anything is held.
void ScrollingPuzzleSurface::Release(boost::weak_ptr<Sequencer>& sequencer) {
    if (const boost::shared_ptr<Sequencer> held = sequencer.lock())
        Unsubscribe(held->GetEndEvent(), new SequencerHandler(this, nullptr));
    sequencer.reset();
}

}  // namespace lantern_works
