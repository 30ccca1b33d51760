/*
 * Keeps the pictures of one jewel-board cell in step with that cell's entry in the rules grid. A
 * change to the tile or the jewel generally touches both sides: the picture set here and the kind,
 * gold or jewel value reached through Cell.
 */
#include "implementation/surfaces/minigame/BoardSet.h"

#include <cstring>

#include "engine/visualitem/Image.h"
#include "engine/visualitem/KeyedAnimation.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"

namespace lantern_works {

BoardSet::BoardSet(JewelRules* rules, int32_t row, int32_t column) : rules(rules), row(row), column(column) {}

// Replaces the jewel record without deleting an earlier jewel's set, so a caller must empty the
// cell first. A null set still fills the rules cell.
void BoardSet::PlaceJewel(VisualItemSet* set, uint32_t type) {
    jewel.reset(new BoardJewel());
    jewel->set = set;
    jewel->type = type;
    jewel->fiery = set && std::strstr(set->GetName().c_str(), "fire") != nullptr;
    JewelCell& cell = Cell();
    cell.jewel = type;
    cell.kind = cell.storedKind = 2;
}

void BoardSet::DeleteJewel(VisualItemManager& manager) {
    if (jewel && jewel->set) manager.DeleteSet(jewel->set);
    ForgetJewel();
}

void BoardSet::ForgetJewel() {
    jewel.reset();
    Cell().jewel = JewelRules::kNoJewel;
}

void BoardSet::SetGoldTile(VisualItemSet& goldTemplate) {
    VisualItem* source = goldTemplate.GetItem(0);
    VisualItem* tile = picture ? picture->GetItem(0) : nullptr;
    // Without a template picture or a tile the cell is left as it was, gold mark included.
    if (!source || !source->image || !tile) return;
    Image* image = CloneImage(source->image.get());
    image->SetPosition(picture->GetCenter());
    tile->SetImage(image);
    tile->name = picture->GetName() + KS50::str("_pr_goldtile");
    Cell().gold = true;
}

// Leaves storedKind alone, which is how RestoreShape can later tell a dug gap from one that
// belongs to the board.
void BoardSet::MakeGap() {
    Cell().kind = 1;
    if (picture) picture->FadeOut(50);
}

void BoardSet::RestoreTile(int32_t tileRow, int32_t tileColumn) {
    Cell().kind = 2;
    if (!picture) return;
    picture->SetEnabled(true);
    picture->FadeIn(20, true);
    picture->RemoveAnimations(AnimationType::atPosition);
    picture->SetOffset(KS50::TVec2(0, 0));
    if (VisualItem* item = picture->GetItem(0))
        item->name = KS50::str::sprintf("base_board_pr_bpr%is%i", tileRow, tileColumn);
}

// A cell of kind 1 stored as 2 gets its tile back; one stored as 1 becomes a gap again, even if it
// was filled during play.
void BoardSet::RestoreShape(int32_t tileRow, int32_t tileColumn) {
    const JewelCell& cell = Cell();
    if (cell.kind == 1 && cell.storedKind > 1) {
        RestoreTile(tileRow, tileColumn);
    } else if (cell.storedKind != 2) {
        MakeGap();
    }
}

void BoardSet::AttachPicture(VisualItemSet* set) {
    picture = set;
    if (picture) picture->SetEnabled(Cell().kind > 1);
    Cell().gold = false;
}

void BoardSet::HideJewel() {
    if (jewel && jewel->set) jewel->set->SetEnabled(false);
    if (overlay && Cell().buried) overlay->SetEnabled(false);
}

void BoardSet::ShowJewel() {
    if (jewel && jewel->set) jewel->set->FadeIn(10, true);
    if (overlay && Cell().buried) overlay->FadeIn(10, true);
}

}  // namespace lantern_works
