/*
 * Offers two ways on from a jewel board: Yes finishes it through CheckAndFinish, while No resumes
 * it with the attempts set to 1. Both look the board up afresh in the game window's scene and only
 * close the dialog when there is none.
 */
#include "implementation/dialogs/JewelSkipContent.h"

#include "implementation/GameEntry.h"
#include "implementation/GameWindow.h"
#include "implementation/dialogs/DialogueShowing.h"
#include "implementation/surfaces/minigame/JBSurface.h"

namespace lantern_works {

namespace {

const char* const kClick = "button_click3";

boost::shared_ptr<JBSurface> Board() {
    GameWindow* window = GetGameWindow();
    return window ? window->GetContainer().GetSurface<JBSurface>(ContainerSurfaceType::kScene, true)
                  : boost::shared_ptr<JBSurface>();
}

}  // namespace

JewelSkipContent::JewelSkipContent()
    : QuestionContent({"jewel_skip", "jb@dlg@skip_title", nullptr, nullptr, kClick, 0}) {}

void JewelSkipContent::OnSkip(const ItemButton::Ptr& /*button*/) {
    CloseForAnswer();
    if (const boost::shared_ptr<JBSurface> board = Board()) board->CheckAndFinish(true);
}

void JewelSkipContent::OnKeepPlaying(const ItemButton::Ptr& /*button*/) {
    PlayDialogSound(kClick, 0);
    if (const boost::shared_ptr<JBSurface> board = Board()) {
        board->ResumeBoard();
        // The attempt count is in place before TimeUp is called. The dialog closes last here,
        // whereas OnSkip closes it before touching the board.
        board->SetAttempts(1);
        board->TimeUp();
    }
    CloseActiveDialogue();
}

}  // namespace lantern_works
