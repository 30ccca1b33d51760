#include <gtest/gtest.h>

#include <string>

#include "implementation/dialogs/DialogTestKit.h"
#include "implementation/dialogs/DialogueShowing.h"

using namespace lantern_works;

namespace {

class ShowingTest : public dialog_test::WindowDialogTest {};

TEST_F(ShowingTest, CloseActiveDialogueClosesThePauseWindowsWhileItIsOpen) {
    GameWindow* game = Open<GameWindow>("'scene', 'dialogue'");
    BasicWindow* pause = Open<BasicWindow>("'scene', 'bare_dialogue'");
    BasicSurface& gameDialogue = *Layer(*game, ContainerSurfaceType::kDialogue);
    BasicSurface& pauseDialogue = *Layer(*pause, ContainerSurfaceType::kDialogue);
    gameDialogue.Show(true);
    pauseDialogue.Show(true);

    SetPauseWindow(pause);
    CloseActiveDialogue();
    EXPECT_EQ(pauseDialogue.GetVisibility(), SurfaceVisibility::kDisappearing);
    EXPECT_EQ(gameDialogue.GetVisibility(), SurfaceVisibility::kAppearing);

    SetPauseWindow(nullptr);
    CloseActiveDialogue();
    EXPECT_EQ(gameDialogue.GetVisibility(), SurfaceVisibility::kDisappearing);
}

}  // namespace
