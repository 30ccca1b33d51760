/*
 * Runs a hidden-object scene: it gates clicks, penalises wild clicking and restarts the chapter
 * when its countdown runs out. Activate either schedules the first-visit info window and leaves
 * play disabled, or enables play and lets the counter run. Clicks that nothing handles during a
 * search reach CheckBadClick, which keeps a short history of them. TimeUp shows a dialog and
 * watches it; its closing leads to OnTimeUpDialogClosed, which reloads the chapter's progress and
 * goes to the map.
 */
#include "implementation/surfaces/HiddenObjectGameplaySurface.h"

#include <cmath>

#include "engine/core/Common.h"
#include "engine/core/Events.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/GameScript.h"
#include "engine/core/GameState.h"
#include "engine/core/GameStateFile.h"
#include "engine/core/Settings.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/SceneNames.h"
#include "engine/lo/ScriptHelper.h"
#include "engine/visualitem/ClockStack.h"
#include "implementation/Cursor.h"
#include "implementation/GameEntry.h"
#include "implementation/GameWindow.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/TransitionBase.h"
#include "implementation/dialogs/DialogMakers.h"
#include "implementation/dialogs/DialogueContent.h"
#include "implementation/surfaces/DialogueSurface.h"
#include "implementation/surfaces/hud/HudLink.h"

using KS50::str;

namespace lantern_works {

namespace {

// The chapter timer of the HUD.
const uint32_t kChapterTimer = 1;
// Selected on Deactivate, so the chapter timer is not the active one while the scene is not.
const uint32_t kNoTimer = 0;
// The first chapter's time per location.
const uint32_t kMsPerLocation = 300000;
const uint32_t kInfoWindowDelay = 1000;
const float kMessageX = 512.0f;
const float kMessageY = 307.0f;
const uint32_t kMessageTime = 2000;

// Gives 0 both for chapter 0 and when no game state exists.
uint32_t CurrentChapter() { return GameState::Exists() ? GameState::Instance().GetChapter() : 0; }

uint32_t StateOf(const char* item) {
    ScriptHelper* helper = ScriptHelper::Current();
    return helper ? helper->GetLOState(item) : 0;
}

}  // namespace

HiddenObjectGameplaySurface::HiddenObjectGameplaySurface(const str& surfaceRoot)
    : GameplaySurface(surfaceRoot) {}

HiddenObjectGameplaySurface::~HiddenObjectGameplaySurface() {
    // The subscribed handler points to this object, so it is removed before the members go.
    StopWatchingDialogue();
    infoContent.reset();
    recentClicks.clear();
}

// The kinds are listed here instead of being asked of the base class, so a kind added to a base
// must be added here too.
bool HiddenObjectGameplaySurface::IsKindOf(int32_t kind) const {
    return kind == SurfaceKind::kHiddenObjectGameplaySurface || kind == SurfaceKind::kBasicSurface ||
           kind == SurfaceKind::kVisualItemSurface || kind == SurfaceKind::kGameplaySurface;
}

void HiddenObjectGameplaySurface::Initialize() {
    GameplaySurface::Initialize();
    infoContent =
        GetDialogMakers().MakeInfoContent(Localize(scene_names::kHoInfoTitle),
                                          Localize(scene_names::kHoInfoText), scene_names::kHoInfoPortrait);
}

void HiddenObjectGameplaySurface::Activate() {
    GameplaySurface::Activate();
    HudLink& hud = FindHud();
    GameState* state = GameState::Exists() ? &GameState::Instance() : nullptr;
    if (!playEnabled && state) {
        // The location key joins the surface name and the chapter: a surface named "attic" in
        // chapter 2 asks for "attic_2". An index of 0 is treated as no such location and skips the
        // info window.
        const str key = str::sprintf("%s_%u", GetName().c_str(), state->GetChapter());
        const uint32_t index = state->GetLocationIndex(key);
        if (index != 0 && state->IsFirstVisit(index)) {
            if (ScriptHelper* helper = ScriptHelper::Current()) {
                const str statement =
                    str::sprintf("ShowInfoWindow(%s,%s, %s, %s)", QuoteLuaString(key).c_str(), "true",
                                 "false", QuoteLuaString(GetName()).c_str());
                helper->ScheduleLuaCall(statement, kInfoWindowDelay, GetName(), true);
            }
            state->SetActiveTimer(kChapterTimer);
            hud.SetCounterPaused(true);
            // Play stays disabled on this path. OnMouseDown swallows clicks during a search until
            // SetPlayEnabled(true) is called, and later activations then skip this branch.
            return;
        }
    }
    if (state) state->SetActiveTimer(kChapterTimer);
    // An ended search keeps the counter paused when the scene is activated again, for example
    // after a dialog over it. Only hiding the surface clears the flag.
    if (countdownStands) {
        hud.SetCounterPaused(true);
    } else {
        hud.ResumeCounter();
    }
    SetPlayEnabled(true);
}

void HiddenObjectGameplaySurface::StandCountdown() {
    countdownStands = true;
    FindHud().SetCounterPaused(true);
}

void HiddenObjectGameplaySurface::Show(bool show) {
    if (!show) countdownStands = false;
    GameplaySurface::Show(show);
}

void HiddenObjectGameplaySurface::Deactivate() {
    GameplaySurface::Deactivate();
    if (GameState::Exists()) GameState::Instance().SetActiveTimer(kNoTimer);
}

void HiddenObjectGameplaySurface::OnMouseDown(const KS50::TPoint& point, bool& handled) {
    // These guards hold only while a search is active. Before play is enabled a click is marked as
    // handled, so it goes no further; on a surface not fully shown it is dropped without being
    // marked.
    if (searchActive) {
        if (handled) return;
        if (!playEnabled) {
            handled = true;
            return;
        }
        if (GetVisibility() != SurfaceVisibility::kShown) return;
    }
    VisualItemSurface::OnMouseDown(point, handled);
    // Runs even when the base handled the click, because that click may be what brought an item to
    // the state tested here.
    CheckIslandMuseum();
    if (handled) return;
    ShowGuide(scene_names::kGuideMouseClick);
    if (!searchActive || handled) return;
    PlaySoundFromDatabase(scene_names::kEmptyClick, false, 1.0f, 0, 0);
    CheckBadClick(point);
}

void HiddenObjectGameplaySurface::CheckIslandMuseum() {
    if (GetName() != scene_names::kIslandMuseum || CurrentChapter() != 0) return;
    static const char* const kPairs[][2] = {
        {scene_names::kIslandMuseumKey, scene_names::kGuideFirstMisplacedClose},
        {scene_names::kIslandMuseumJewel, scene_names::kGuideFirstJewelClose},
        {scene_names::kIslandMuseumCoin, scene_names::kGuideFirstCoinClose},
        {scene_names::kIslandMuseumShard, scene_names::kGuideJewelShardClose},
    };
    for (const auto& pair : kPairs)
        if (StateOf(pair[0]) == 3) ShowGuide(pair[1]);
}

void HiddenObjectGameplaySurface::CheckBadClick() {
    const Cursor* cursor = Cursor::Instance();
    CheckBadClick(cursor ? cursor->GetHotspotPoint() : KS50::TPoint(0, 0));
}

void HiddenObjectGameplaySurface::CheckBadClick(const KS50::TPoint& point) {
    if (!searchActive) return;
    HudLink& hud = FindHud();
    // Clicks made while the penalty effect runs, or while a misplaced item blocks, are not
    // recorded and cannot count towards the next penalty.
    if (hud.IsBadClickEffectActive()) return;
    if (GameState::Exists() && GameState::Instance().IsMisplacedBlocking()) return;
    const int32_t now = static_cast<int32_t>(GetClockStack()->GetCurrentClock()->GetTime());
    recentClicks.push_back(ClickRecord{point.x, point.y, now});
    // Old clicks leave from the front, as the list is in time order. With now at 5000, a click
    // from 3999 is dropped and one from 4000 stays.
    while (!recentClicks.empty() && now > recentClicks.front().time + kClickWindowMs)
        recentClicks.pop_front();
    // At least three clicks are needed, however far apart the first two are.
    if (recentClicks.size() <= 2) return;
    int32_t path = 0;
    const ClickRecord* previous = nullptr;
    // Adds up the distances between neighbouring clicks, each cut to a whole number. Clicks at
    // (0,0), (100,0) and (100,60) give 100 + 60 = 160, above the limit of 150; a path of exactly
    // 150 is still allowed.
    for (const ClickRecord& record : recentClicks) {
        if (previous) {
            const double dx = record.x - previous->x;
            const double dy = record.y - previous->y;
            path += static_cast<int32_t>(std::sqrt(dx * dx + dy * dy));
        }
        previous = &record;
    }
    if (path <= kMaxClickPath) return;
    // The history starts afresh, so one burst is punished once and the next penalty needs three
    // new clicks.
    recentClicks.clear();
    hud.ShowBadClickPenalty();
    ShowGuide(scene_names::kGuideBadClick);
}

void HiddenObjectGameplaySurface::TimeUp() {
    // Nothing here clears the flag again, so the time-out runs once for each surface object.
    if (timeUpHandled) return;
    GameplaySurface::TimeUp();
    if (ScriptHelper* helper = ScriptHelper::Current())
        helper->SpawnParticles(kMessageX, kMessageY, ContainerSurfaceType::kScene,
                               scene_names::kTimeParticles, kMessageTime, kMessageTime);
    PlaySoundFromDatabase(scene_names::kHoTimesUp, false, 1.0f, 0, 0);
    timeUpHandled = true;
    SurfaceContainer* container = ScriptHelper::GetContainer();
    const boost::shared_ptr<DialogueSurface> dialogue =
        container ? container->GetSurface<DialogueSurface>(ContainerSurfaceType::kDialogue)
                  : boost::shared_ptr<DialogueSurface>();
    if (!dialogue || !infoContent) {
        // Without a dialog there is nothing to wait for.
        OnTimeUpDialogClosed();
        return;
    }
    dialogue->ShowContent(infoContent.get());
    container->PushActiveSurface(dialogue);
    // Drops any earlier subscription first, so the follow-up cannot be attached twice.
    StopWatchingDialogue();
    watchedDialogue = dialogue;
    // A plain pointer into the dialogue layer, usable only while that layer lives. watchedDialogue
    // is kept beside it as a weak pointer to tell whether it still does.
    watchedTransition = dialogue->GetDisappearTransition();
    if (watchedTransition) {
        Subscribe(watchedTransition->GetFinishedEvent(),
                  new SimpleHandler<HiddenObjectGameplaySurface>(
                      this, &HiddenObjectGameplaySurface::OnTimeUpDialogClosed));
    } else {
        // Without a transition to finish, the layer's going hidden ends the dialog.
        Subscribe(dialogue->GetVisibilityChangedEvent(),
                  new ParametricHandler<HiddenObjectGameplaySurface, SurfaceVisibility::Visibility>(
                      this, &HiddenObjectGameplaySurface::OnDialogueVisibility));
    }
}

void HiddenObjectGameplaySurface::OnDialogueVisibility(SurfaceVisibility::Visibility visibility) {
    // Other changes, such as the dialog appearing, pass through this event too and must not
    // restart the chapter.
    if (visibility == SurfaceVisibility::kHidden) OnTimeUpDialogClosed();
}

void HiddenObjectGameplaySurface::StopWatchingDialogue() {
    // Both members are taken over and cleared first, so a repeated call finds nothing to do. The
    // visibility event is cleared in either case, the transition's only when there was one.
    TransitionBase* transition = watchedTransition;
    watchedTransition = nullptr;
    const BasicSurface::Ptr dialogue = watchedDialogue.lock();
    watchedDialogue.reset();
    // The layer owns its transitions: they went with it.
    if (!dialogue) return;
    if (transition)
        Unsubscribe(transition->GetFinishedEvent(),
                    new SimpleHandler<HiddenObjectGameplaySurface>(this, nullptr));
    Unsubscribe(dialogue->GetVisibilityChangedEvent(),
                new SimpleHandler<HiddenObjectGameplaySurface>(this, nullptr));
}

void HiddenObjectGameplaySurface::OnTimeUpDialogClosed() {
    // Stops watching before anything else, so a further event from the same dialog cannot restart
    // the chapter again.
    StopWatchingDialogue();
    // The old state is destroyed before the progress is loaded, and the reference below is taken
    // only afterwards, so it never points to the destroyed object.
    if (GameState::Exists()) GameState::Destroy();
    LoadChapterProgress();
    HudLink& hud = FindHud();
    hud.RefreshCounters();
    GameState& state = GameState::Instance();
    if (state.GetChapter() == 1) {
        Settings* settings = Settings::Instance();
        // The first chapter's time grows with its number of locations: 4 locations give 4 * 300000
        // = 1200000 ms, or 20 minutes. Without settings the count, and so the time, is 0.
        state.SetTimer(kChapterTimer, (settings ? settings->GetLocationCount(1) : 0u) * kMsPerLocation);
        state.SetChapterTimerFrozen(false);
    } else {
        state.ResetChapterTimer();
    }
    hud.SetCountdown(0);
    if (ScriptHelper* helper = ScriptHelper::Current()) helper->PrecacheAndSwitchTo(scene_names::kMap);
}

}  // namespace lantern_works
