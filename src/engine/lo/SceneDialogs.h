#pragma once
// The three dialogs the scene API opens on the dialogue layer: the chapter
// tally, the jewel board's and the blocked controller's. Each content is
// held here while its dialog shows; when the layer has disappeared (or, for
// a layer without a disappear transition, become hidden) the dialog's close
// handler takes the content off the layer, lets it go and runs the
// follow-up. A second call while a dialog shows replaces its content on the
// layer first. Without a content from the makers no dialog opens, and the
// chapter tally's follow-up runs at once.

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "implementation/SurfaceTypes.h"

namespace lantern_works {

class BasicSurface;
class DialogueContent;
class DialogueSurface;
class ScriptHelper;
class TransitionBase;

class SceneDialogs {
public:
    typedef boost::shared_ptr<DialogueContent> ContentPtr;

    explicit SceneDialogs(ScriptHelper& helper);
    // Takes its contents off the layer and stops listening to it.
    ~SceneDialogs();
    SceneDialogs(const SceneDialogs&) = delete;
    SceneDialogs& operator=(const SceneDialogs&) = delete;

    // Once "Whole_chapter_toggle" is done: the tally, then the next chapter
    // and its first screen. Before that, a status line on the HUD.
    void ShowChapterTally();
    void ShowJewelBoardDialog();
    void ShowControllerBlockedDialog();

    void OnChapterTallyClosed();
    void OnJewelBoardDialogClosed();
    void OnControllerBlockedClosed();

    const ContentPtr& GetChapterTallyContent() const { return chapterTally; }
    const ContentPtr& GetJewelBoardContent() const { return jewelBoard; }
    const ContentPtr& GetControllerBlockedContent() const { return controllerBlocked; }

private:
    typedef void (SceneDialogs::*CloseHandler)();

    // The container's dialogue layer (a missing layer is fatal); null when
    // there is no game window or the layer is not a dialogue surface.
    static boost::shared_ptr<DialogueSurface> FindDialogue();
    // Puts the content in the slot and on the layer, plays the sound, brings
    // the layer to the front and waits for it to go.
    void Open(ContentPtr& slot, const ContentPtr& content, const boost::shared_ptr<DialogueSurface>& dialogue,
              const char* sound, uint32_t fadeIn, CloseHandler onClosed);
    // Takes the slot's content off the layer, then lets it go.
    void Release(ContentPtr& slot);
    void Watch(BasicSurface& dialogue, CloseHandler onClosed);
    void StopWatching();
    void OnDialogueGone();
    void OnDialogueVisibility(SurfaceVisibility::Visibility visibility);
    void RaiseChapter();

    ScriptHelper& helper;
    ContentPtr chapterTally;
    ContentPtr jewelBoard;
    ContentPtr controllerBlocked;
    // The layer listened to, and the handler its going runs.
    boost::weak_ptr<BasicSurface> watched;
    TransitionBase* watchedTransition = nullptr;
    CloseHandler pendingClose = nullptr;
};

}  // namespace lantern_works
