/*
 * Sets up the exit question and makes its Yes give up the running board before the stored Yes
 * handler runs.
 */
#include "implementation/dialogs/JewelExitContent.h"

#include "implementation/GameEntry.h"
#include "implementation/GameWindow.h"
#include "implementation/surfaces/minigame/JewelBoardServices.h"

namespace lantern_works {

JewelExitContent::JewelExitContent()
    : QuestionContent({"jewel_exit", "jb@dlg@title", "jewelyes_button_anim", "jewelno_button_anim",
                       "button_click3", 0}) {}

void JewelExitContent::OnYes(const ItemButton::Ptr& /*button*/) {
    CloseForAnswer();
    if (GameWindow* window = GetGameWindow()) {
        const BasicSurface::Ptr scene =
            window->GetContainer().GetSurfaceByType(ContainerSurfaceType::kScene, true);
        if (scene && scene->IsKindOf(SurfaceKind::kJBSurface)) {
            // The kind check picks out a jewel board scene, and the cast then reaches its services
            // interface. With no window, no scene or another kind of scene this step is skipped
            // and the handler still runs.
            if (JewelBoardServices* board = dynamic_cast<JewelBoardServices*>(scene.get()))
                board->GiveUpBoard();
        }
    }
    Run(yesHandler);
}

}  // namespace lantern_works
