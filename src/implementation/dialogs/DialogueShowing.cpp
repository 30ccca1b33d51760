/*
 * Opens and closes contents on a container's dialogue surface and keeps one program-wide listener
 * for contents being shown. ShowDialogueContent gives the content to the surface before pushing
 * that surface to the front, with the opening sound started in between.
 */
#include "implementation/dialogs/DialogueShowing.h"

#include <utility>

#include "engine/core/Common.h"
#include "engine/core/ExtendedSound.h"
#include "implementation/GameEntry.h"
#include "implementation/GameWindow.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/surfaces/DialogueSurface.h"

namespace lantern_works {

namespace {

const unsigned kDialogInFadeMs = 100;

// The function-local static is built on first use, so a listener can be installed during another
// file's static initialisation.
ContentShownListener& InstalledListener() {
    static ContentShownListener listener;
    return listener;
}

}  // namespace

void CloseActiveDialogue() {
    const BasicSurface::Ptr dialogue =
        GetActiveWindow()->GetContainer().GetSurfaceByType(ContainerSurfaceType::kDialogue);
    dialogue->RequestClose();
}

void ShowDialogueContent(DialogueContent* content, SurfaceContainer& container) {
    const boost::shared_ptr<DialogueSurface> dialogue =
        container.GetSurface<DialogueSurface>(ContainerSurfaceType::kDialogue);
    if (!dialogue) RaiseFatalError("The dialogue layer is not a dialogue surface");
    dialogue->SetContent(content);
    PlayDialogSound("dialog_in", kDialogInFadeMs);
    container.PushActiveSurface(dialogue);
}

// The old listener is moved out before the new one is stored, so a caller can put the returned one
// back later. An empty listener turns reporting off.
ContentShownListener SetContentShownListener(ContentShownListener listener) {
    ContentShownListener previous = std::move(InstalledListener());
    InstalledListener() = std::move(listener);
    return previous;
}

void ReportContentShown(DialogueContent& content) {
    // Calling an empty std::function throws, so the test keeps a report harmless while no listener
    // is installed.
    if (const ContentShownListener& listener = InstalledListener()) listener(content);
}

void PlayDialogSound(const char* name, unsigned fadeInMs) {
    PlaySoundFromDatabase(name, false, 1.0f, 0, fadeInMs);
}

boost::shared_ptr<DialogueSurface> GetGameDialogue() {
    GameWindow* window = GetGameWindow();
    if (!window) return boost::shared_ptr<DialogueSurface>();
    return window->GetContainer().GetSurface<DialogueSurface>(ContainerSurfaceType::kDialogue, true);
}

}  // namespace lantern_works
