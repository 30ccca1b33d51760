/*
 * Opens a dialog's content on the dialogue layer and ties its follow-up to that layer going away.
 * A Show method finds the layer, gets a content from the makers and hands both to Open, which
 * fills the slot, shows the content and starts the watch. The end of the layer's transition, or
 * its going hidden, reaches OnDialogueGone, which runs the pending close handler. That handler
 * empties its slot and ends the watch; the tally's also raises the chapter and switches screens.
 * The three dialogs share one watched layer and one pending handler, so the latest dialog opened
 * decides what runs.
 */
#include "engine/lo/SceneDialogs.h"

#include "engine/core/Common.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/GameState.h"
#include "engine/lo/SceneNames.h"
#include "engine/lo/ScriptHelper.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/TransitionBase.h"
#include "implementation/dialogs/DialogMakers.h"
#include "implementation/dialogs/DialogueContent.h"
#include "implementation/surfaces/DialogueSurface.h"
#include "implementation/surfaces/hud/HudLink.h"

using KS50::str;

namespace lantern_works {

namespace {

// What a chapter must reach before its tally shows.
const uint32_t kChapterDone = 5000;

}  // namespace

SceneDialogs::SceneDialogs(ScriptHelper& helper) : helper(helper) {}

SceneDialogs::~SceneDialogs() {
    // With the pending handler cleared first, a late notice from the layer can no longer start a
    // follow-up while the slots are being emptied.
    StopWatching();
    Release(chapterTally);
    Release(jewelBoard);
    Release(controllerBlocked);
}

boost::shared_ptr<DialogueSurface> SceneDialogs::FindDialogue() {
    SurfaceContainer* container = ScriptHelper::GetContainer();
    if (!container) return boost::shared_ptr<DialogueSurface>();
    return boost::dynamic_pointer_cast<DialogueSurface>(
        container->GetSurfaceByType(ContainerSurfaceType::kDialogue));
}

void SceneDialogs::ShowChapterTally() {
    // The state must be exactly 5000: 4001 still gives the status line, and so does a missing
    // item, which GetLOState reads as 0.
    if (helper.GetLOState(scene_names::kWholeChapterToggle) != kChapterDone) {
        if (SurfaceContainer* container = ScriptHelper::GetContainer()) {
            container->GetSurfaceByType(ContainerSurfaceType::kHud);
        }
        FindHud().PublishStatusText(Localize("hud@msg@need_to_finish_chapter"));
        return;
    }
    const boost::shared_ptr<DialogueSurface> dialogue = FindDialogue();
    // The tally is taken before its content is made, so it also counts when no dialog can open and
    // the chapter is raised directly.
    GameState::Instance().TallyChapter();
    if (dialogue) dialogue->SetCloseButtonVisible(false);
    const ContentPtr content = GetDialogMakers().MakeChapterTallyContent();
    if (!content || !dialogue) {
        // No dialog to wait for: the story goes on at once.
        RaiseChapter();
        return;
    }
    Open(chapterTally, content, dialogue, "dialog_in", 100, &SceneDialogs::OnChapterTallyClosed);
}

void SceneDialogs::ShowJewelBoardDialog() {
    const boost::shared_ptr<DialogueSurface> dialogue = FindDialogue();
    if (!dialogue) return;
    dialogue->SetCloseButtonVisible(false);
    const ContentPtr content = GetDialogMakers().MakeJewelBoardContent();
    if (!content) return;
    Open(jewelBoard, content, dialogue, "board_ready", 0, &SceneDialogs::OnJewelBoardDialogClosed);
}

void SceneDialogs::ShowControllerBlockedDialog() {
    const boost::shared_ptr<DialogueSurface> dialogue = FindDialogue();
    if (!dialogue) return;
    const ContentPtr content = GetDialogMakers().MakeTextualContent(
        Localize("puzzle_info@dtl@cant_continue"), Localize("puzzle_info@dlc@cant_continue"));
    if (!content) return;
    Open(controllerBlocked, content, dialogue, "dialog_in", 100, &SceneDialogs::OnControllerBlockedClosed);
}

void SceneDialogs::Open(ContentPtr& slot, const ContentPtr& content,
                        const boost::shared_ptr<DialogueSurface>& dialogue, const char* sound,
                        uint32_t fadeIn, CloseHandler onClosed) {
    // The layer drops the earlier content before it is let go.
    const ContentPtr earlier = slot;
    // The slot takes the new content before the layer shows it, since the layer is given a bare
    // pointer and the slot is what keeps the object alive.
    slot = content;
    dialogue->ShowContent(content.get());
    PlaySoundFromDatabase(sound, false, 1.0f, 0, fadeIn);
    if (SurfaceContainer* container = ScriptHelper::GetContainer()) container->PushActiveSurface(dialogue);
    // Replaces the earlier watch and its handler, so when one dialog follows another on the layer
    // just the newer one's handler is left to run.
    Watch(*dialogue, onClosed);
}

void SceneDialogs::Release(ContentPtr& slot) {
    if (!slot) return;
    SurfaceContainer* container = ScriptHelper::GetContainer();
    const BasicSurface::Ptr layer =
        container ? container->GetSurfaceByType(ContainerSurfaceType::kDialogue, true) : BasicSurface::Ptr();
    // The cast gives null for a missing layer and for one of another kind; the content is then
    // simply let go.
    if (DialogueSurface* dialogue = dynamic_cast<DialogueSurface*>(layer.get())) {
        if (dialogue->Lists(slot.get())) dialogue->RemoveContent(slot.get());
    }
    slot.reset();
}

void SceneDialogs::Watch(BasicSurface& dialogue, CloseHandler onClosed) {
    // Must come first: it clears the three fields that are filled below and ends the subscription
    // to the layer watched before.
    StopWatching();
    // Held weakly, so the watch does not keep the layer alive. The transition is a bare pointer
    // and may be used only while this weak pointer still locks.
    watched = dialogue.shared_from_this();
    pendingClose = onClosed;
    watchedTransition = dialogue.GetDisappearTransition();
    if (watchedTransition) {
        Subscribe(watchedTransition->GetFinishedEvent(),
                  new SimpleHandler<SceneDialogs>(this, &SceneDialogs::OnDialogueGone));
    } else {
        // Without a transition to finish, the layer's going hidden ends the dialog.
        Subscribe(dialogue.GetVisibilityChangedEvent(),
                  new ParametricHandler<SceneDialogs, SurfaceVisibility::Visibility>(
                      this, &SceneDialogs::OnDialogueVisibility));
    }
}

void SceneDialogs::StopWatching() {
    pendingClose = nullptr;
    TransitionBase* transition = watchedTransition;
    watchedTransition = nullptr;
    const BasicSurface::Ptr dialogue = watched.lock();
    watched.reset();
    // The layer owns its transitions: they went with it.
    if (!dialogue) return;
    if (transition)
        Unsubscribe(transition->GetFinishedEvent(), new SimpleHandler<SceneDialogs>(this, nullptr));
    // Done whether or not a transition was watched, as Watch subscribes to one of the two events
    // and does not record which.
    Unsubscribe(dialogue->GetVisibilityChangedEvent(), new SimpleHandler<SceneDialogs>(this, nullptr));
}

void SceneDialogs::OnDialogueGone() {
    const CloseHandler onClosed = pendingClose;
    // After StopWatching there is no handler, so a notice that still arrives does nothing.
    if (onClosed) (this->*onClosed)();
}

void SceneDialogs::OnDialogueVisibility(SurfaceVisibility::Visibility visibility) {
    if (visibility == SurfaceVisibility::kHidden) OnDialogueGone();
}

void SceneDialogs::OnChapterTallyClosed() {
    Release(chapterTally);
    StopWatching();
    // Comes last, so the slot is empty and the watch is over before the screen switch begins.
    RaiseChapter();
}

void SceneDialogs::OnJewelBoardDialogClosed() {
    Release(jewelBoard);
    StopWatching();
}

void SceneDialogs::OnControllerBlockedClosed() {
    Release(controllerBlocked);
    StopWatching();
}

void SceneDialogs::RaiseChapter() {
    GameState::Instance().RaiseChapter();
    // PrecacheAndSwitchTo does nothing while a state is being restored; the chapter has been
    // raised by then in either case.
    helper.PrecacheAndSwitchTo(scene_names::kAncientCity);
}

}  // namespace lantern_works
