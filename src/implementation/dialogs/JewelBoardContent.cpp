/*
 * Asks a yes/no question and, on Yes, switches the game to the board screen found by the current
 * chapter. Initialize hides the region sets, fits the texts to their rectangles and creates two
 * buttons whose handlers close the dialog. The bounds are a cached copy of the dimensions item's
 * rectangle, which is read again after initialising, moving and changing the text.
 */
#include "implementation/dialogs/JewelBoardContent.h"

#include "core/foundation/LogLine.h"
#include "core/window/TWindowManager.h"
#include "engine/core/GameState.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/dialogs/DialogueShowing.h"

namespace lantern_works {

using KS50::str;

namespace {

const char* const kPrefix = "jewel_board_dialog";
// These sets serve only as measures: Initialize disables them, yet their rectangles are still read
// afterwards for the texts and the bounds.
const char* const kRegions[] = {"jewel_board_dialog_rg_caption", "jewel_board_dialog_rg_text",
                                "jewel_board_dialog_rg_dimensions"};
// By chapter: the screen of its jewel board.
const char* const kBoards[] = {"",
                               "jb_oracle",
                               "jb_underground_river",
                               "jb_treasury",
                               "jb_courtyard",
                               "jb_gardenterrace",
                               "jb_gardenterrace_two"};

// SetName("pr_yesbutton") gives "jewel_board_dialog_pr_yesbutton".
str SetName(const char* name) { return str::getFormatted("%s_%s", kPrefix, name); }

}  // namespace

JewelBoardContent::JewelBoardContent() : UserInterfaceContent("dialog/specializations/jewel_board_dialog/") {}

str JewelBoardContent::BoardOfChapter(uint32_t chapter) {
    // The table has seven entries: chapters 1 to 6 name a screen, 0 gives the empty first entry,
    // and 7 or more gives an empty string without reading past the end.
    return chapter < sizeof(kBoards) / sizeof(kBoards[0]) ? str(kBoards[chapter]) : str();
}

void JewelBoardContent::MoveTo(const KS50::TPoint& point) {
    UserInterfaceContent::MoveTo(point);
    // Has to follow the base class's move, since the cached rectangle would otherwise still
    // describe the old place.
    UpdateBounds();
    if (KS50::TWindowManager* manager = KS50::TWindowManager::GetInstance()) manager->Invalidate();
}

void JewelBoardContent::Initialize() {
    UserInterfaceContent::Initialize();
    VisualItemManager& manager = GetItemManager();
    for (const char* region : kRegions) manager.GetSet(region, false)->SetEnabled(false);
    textSet = manager.GetSet("txt_text", false);
    const struct {
        const char* text;
        const char* region;
    } fits[] = {{"txt_yes", "jewel_board_dialog_pr_yesbutton"},
                {"txt_no", "jewel_board_dialog_pr_nobutton"},
                {"txt_title", "jewel_board_dialog_rg_caption"},
                {"txt_text", "jewel_board_dialog_rg_text"}};
    // Each text takes the bounding rectangle of its region or button picture, so the artwork
    // decides where the words go.
    for (const auto& fit : fits)
        FirstItem(fit.text).SetTextRect(manager.GetSet(fit.region, false)->GetBoundingRect());

    const struct {
        const char* name;
        const char* picture;
        void (JewelBoardContent::*handler)(const ItemButton::Ptr&);
    } answers[] = {{"Yes", "pr_yesbutton", &JewelBoardContent::OnYes},
                   {"No", "pr_nobutton", &JewelBoardContent::OnNo}};
    for (const auto& answer : answers) {
        // The three picture sets of a button share one stem: Yes uses
        // "jewel_board_dialog_pr_yesbutton" and the same name with "cl" and with "mo" appended.
        const str normal = SetName(answer.picture);
        AddItemButton(GetButtons(), answer.name, true, manager, normal, normal + str("cl"),
                      normal + str("mo"), str(), str(),
                      new ParametricHandler<JewelBoardContent, const ItemButton::Ptr&>(this, answer.handler),
                      str());
    }
    UpdateBounds();
}

void JewelBoardContent::SetText(const KS50::str& text) {
    FirstItem("txt_text").SetText(text);
    UpdateBounds();
}

void JewelBoardContent::UpdateBounds() {
    VisualItemSet* dimensions = GetItemManager().GetSet("jewel_board_dialog_rg_dimensions", false);
    VisualItem* first = dimensions->GetItem(0);
    // With no item in the dimensions set the bounds fall back to a default rectangle instead of
    // going through a null pointer.
    bounds = first ? first->GetImageRect() : KS50::TRect();
}

// The dialog closes before the chapter is looked up, so it goes away even when there is no board
// to switch to. Without a game state the chapter counts as 0, which has no board and ends in the
// log line.
void JewelBoardContent::OnYes(const ItemButton::Ptr& /*button*/) {
    PlayDialogSound("button_click3", 0);
    PlayDialogSound("dialog_out", 100);
    CloseActiveDialogue();
    const uint32_t chapter = GameState::Exists() ? GameState::Instance().GetChapter() : 0;
    const str board = BoardOfChapter(chapter);
    // Chapters without a board (the first and those past the table) switch
    // nowhere: an empty screen name would stop the game.
    if (board.byteLength() == 0) {
        KS50::LogLine(str::sprintf("No jewel board for chapter %u", chapter).c_str());
        return;
    }
    if (PuzzleLogicalSequence* flow = PuzzleLogicalSequence::GetInstance())
        flow->SwitchToScreen(board, nullptr, true, str());
}

void JewelBoardContent::OnNo(const ItemButton::Ptr& /*button*/) {
    PlayDialogSound("button_click3", 0);
    CloseActiveDialogue();
}

}  // namespace lantern_works
