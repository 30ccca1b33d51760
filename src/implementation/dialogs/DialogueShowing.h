#pragma once
// Opening and closing dialog contents on a window's dialogue surface.

#include <boost/shared_ptr.hpp>
#include <functional>

namespace lantern_works {

class DialogueContent;
class DialogueSurface;
class SurfaceContainer;

// Closes the dialogue surface of the active window: the pause window's while
// it is open, else the game window's.
void CloseActiveDialogue();

// Installs the content in front of those the container's dialogue surface
// already shows, plays "dialog_in" and brings the surface to the front.
void ShowDialogueContent(DialogueContent* content, SurfaceContainer& container);

// The sound of a dialog's click or opening: no loop, full volume.
void PlayDialogSound(const char* name, unsigned fadeInMs);

// The game window's dialogue layer; none without a game window or layer.
boost::shared_ptr<DialogueSurface> GetGameDialogue();

// Told of every content a dialogue surface shows, in front of the others or
// alone; nothing is told by default. Answers the listener installed before.
typedef std::function<void(DialogueContent&)> ContentShownListener;
ContentShownListener SetContentShownListener(ContentShownListener listener);
void ReportContentShown(DialogueContent& content);

}  // namespace lantern_works
