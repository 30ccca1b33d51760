/*
 * Wraps two handlers in a yes/no content, shows it on the container's dialogue surface and takes
 * it off again on destruction. Show keeps that surface only weakly, so the destructor acts just on
 * one that still exists.
 */
#include "implementation/surfaces/minigame/ResetQuestion.h"

#include "engine/core/Common.h"
#include "engine/lo/ScriptHelper.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/dialogs/DialogueShowing.h"
#include "implementation/dialogs/YesNoContent.h"
#include "implementation/surfaces/DialogueSurface.h"

namespace lantern_works {

ResetQuestion::ResetQuestion(SimpleSubscriber* yes, SimpleSubscriber* no) : content(new YesNoContent()) {
    content->yesHandler.reset(yes);
    content->noHandler.reset(no);
    content->Initialize();
}

ResetQuestion::~ResetQuestion() {
    if (const boost::shared_ptr<DialogueSurface> dialogue = shownOn.lock())
        dialogue->RemoveContent(content.get());
}

void ResetQuestion::Show(const char* titleLabel, const char* textLabel) {
    SurfaceContainer* container = ScriptHelper::GetContainer();
    if (!container) return;
    content->SetTitle(Localize(titleLabel));
    content->SetText(Localize(textLabel));
    ShowDialogueContent(content.get(), *container);
    // Until this is set, the destructor finds no surface and removes nothing.
    shownOn = container->GetSurface<DialogueSurface>(ContainerSurfaceType::kDialogue, true);
}

}  // namespace lantern_works
