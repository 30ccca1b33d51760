/*
 * Runs the sliding-atom puzzle from surface table to finished pattern. Initialize reads two grids,
 * the board and the pattern to form, and BuildBoard binds their cells to the surface's picture
 * sets. A press or a drag ends in Move, which changes the board and the atom grid at once and
 * leaves the picture to an animation. Update waits for that animation, and FinishMove pins the
 * picture to its new cell and compares the board with the pattern. Input stays blocked from Move
 * to FinishMove, so no press meets a board that is ahead of its pictures.
 */
#include "implementation/surfaces/minigame/AtomSlidingSurface.h"

#include "core/lua/TLuaTable.h"
#include "engine/core/Common.h"
#include "engine/core/LuaReaders.h"
#include "engine/lo/ScriptHelper.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/BasicSequencer.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/KeyedAnimation.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/surfaces/hud/HudLink.h"

namespace lantern_works {

using KS50::str;
using KS50::TVec2;

namespace {

constexpr uint32_t kHudModeMiniGame = 2;
// Cells are hit through their pictures even while disabled or unselectable.
constexpr uint32_t kCellHitMode = VisualItem::kHitDisabled | VisualItem::kHitUnselectable;

}  // namespace

AtomSlidingSurface::AtomSlidingSurface(const str& surfaceRoot) : MiniGameSurface(surfaceRoot) {}

bool AtomSlidingSurface::IsKindOf(int32_t kind) const {
    return kind == SurfaceKind::kAtomixSurface || MiniGameSurface::IsKindOf(kind);
}

// Both grids must be read before the table is moved into SetConfig, since the local pointer is
// empty afterwards. BuildBoard in turn needs both the filled board and the sets that the base
// class initialization provides.
void AtomSlidingSurface::Initialize() {
    std::unique_ptr<KS50::TLuaTable> table = LoadSurfaceTable("atom_sliding_surface");
    MiniGameSurface::Initialize();
    std::unique_ptr<KS50::TLuaTable> boardTable(GetSubtable(*table, "board_table"));
    if (!boardTable) RaiseFatalError("Required subtable 'board_table' not found");
    board = BoardGrid::Read(*boardTable, "board_definition");
    pattern = BoardGrid::Read(*boardTable, "finishing_state");
    SetConfig(std::move(table));
    BuildBoard();
    HudLink& hud = FindHud();
    hud.SetHudMode(kHudModeMiniGame);
    hud.ApplyHudMode();
    hud.UpdateScoreCounter();
    UnblockInput();
}

// Names count rows and columns from one: cell (0, 2) of a surface named "x" is "x_pr_blr1s3". With
// required false a missing set comes back as null and the caller has to cope.
VisualItemSet* AtomSlidingSurface::CellSet(int32_t row, int32_t column, bool required) const {
    const str name = str::sprintf("%s_pr_blr%is%i", GetName().c_str(), int(row + 1), int(column + 1));
    VisualItemSet* set = visualItemManager->GetSet(name, true);
    if (!set && required)
        RaiseFatalError(str::sprintf("Cell set '%s' of a board cell not found", name.c_str()));
    return set;
}

// The first name that passes wins, so one type gives the same set each time. Atoms that need a
// picture of their own therefore need a type of their own.
VisualItemSet* AtomSlidingSurface::AtomSetOf(uint32_t type) const {
    VisualItemSetList sets;
    visualItemManager->CollectSetsContaining(sets, "pr_assemble", nullptr);
    for (VisualItemSet* set : sets)
        if (AtomRules::IsAtomSetOf(set->GetName(), type)) return set;
    RaiseFatalError(str::sprintf("No atom set ('pr_assemble%u') for atom type %u", type, type));
}

// Order matters here: the cells get their pictures first, because the shadow centres and the atom
// positions below are both taken from the cell sets.
void AtomSlidingSurface::BuildBoard() {
    VisualItemManager& manager = *visualItemManager;
    VisualItemSetList sets;
    manager.CollectSetsContaining(sets, "_ef_sh", nullptr);
    SetSetsEnabled(sets, false);
    const str templateName = GetName() + "_pr_policko";
    VisualItemSet* cellTemplate = manager.GetSet(templateName, true);
    if (!cellTemplate || !cellTemplate->GetCurrentImage())
        RaiseFatalError(str::sprintf("Cell template '%s' not found", templateName.c_str()));
    cellTemplate->SetEnabled(false);

    const int32_t rows = int32_t(board.size());
    const int32_t columns = int32_t(board[0].size());
    atoms.assign(rows, std::vector<VisualItemSet*>(columns, nullptr));
    shadows.assign(rows, std::vector<Shadow>(columns));
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            // Only a cell that exists on the board must have a set. A hole without one is skipped,
            // and a hole with one is dressed too but ends up disabled.
            VisualItemSet* cell = CellSet(r, c, board[r][c] != 0);
            if (!cell) continue;
            if (VisualItem* item = cell->GetItem(0)) {
                // The centre is read before SetImage, because the item's old picture is what
                // places it. Each item gets a clone, so that positioning one cell does not move
                // another.
                const TVec2 centre = item->GetCenter();
                item->SetImage(CloneImage(cellTemplate->GetCurrentImage()));
                item->image->SetPosition(centre);
            }
            cell->SetEnabled(board[r][c] != 0);
        }
    }
    // The mask names the shadow: a cell open at the top and the left has 4 + 16 = 20 and uses the
    // set ending in "_ef_sh20". Cells with equal masks share one set, which is why the centre is
    // stored per cell.
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            const uint32_t mask = AtomRules::ShadowMask(board, r, c);
            if (mask == 0) continue;
            shadows[r][c].set = manager.GetSet(str::sprintf("%s_ef_sh%u", GetName().c_str(), mask), true);
            shadows[r][c].centre = GetCellCentre(r, c);
        }
    }
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            if (board[r][c] < 2) continue;
            // A board value of 5 is type 3 and takes the "pr_assemble3" set.
            atoms[r][c] = AtomSetOf(board[r][c] - 2);
            atoms[r][c]->SetPosition(GetCellCentre(r, c));
        }
    }
    sets.clear();
    manager.CollectSetsContaining(sets, "_ef_arrow", nullptr);
    SetSetsEnabled(sets, false);
    for (uint32_t i = 0; i < 4; ++i) {
        sets.clear();
        manager.CollectSetsContaining(sets, str::sprintf("arrow%u", i), nullptr);
        if (sets.empty()) RaiseFatalError(str::sprintf("Arrow set 'arrow%u' not found", i));
        // If several sets match the name, the last one collected becomes the arrow. It has to be
        // stored before HideArrow, which uses it.
        arrows[i].set = sets.back();
        HideArrow(i);
    }
    preselect = manager.FindSetContaining("_ef_preselect", false);
    preselect->SetEnabled(false);
    overshade = manager.FindSetContaining("_ef_overshade", false);
    // The shadows are drawn from inside the overshade item's draw event, which gives them that
    // item's place in the drawing order.
    if (VisualItem* item = overshade->GetItem(0))
        Subscribe(item->drawEvent,
                  new SimpleHandler<AtomSlidingSurface>(this, &AtomSlidingSurface::DrawShadows));
}

TVec2 AtomSlidingSurface::GetCellCentre(int32_t row, int32_t column) const {
    VisualItemSet* cell = CellSet(row, column, false);
    return cell ? cell->GetCenter() : TVec2(0, 0);
}

// Moves each shared shadow set to one cell after another and draws it there. The set is enabled
// just around its own draw, so it stays out of the picture at other times.
void AtomSlidingSurface::DrawShadows() {
    for (std::vector<Shadow>& row : shadows) {
        for (Shadow& shadow : row) {
            if (!shadow.set) continue;
            shadow.set->SetPosition(shadow.centre);
            shadow.set->SetEnabled(true);
            if (VisualItem* item = shadow.set->GetItem(0)) item->Draw(1, true, 0);
            shadow.set->SetEnabled(false);
        }
    }
}

void AtomSlidingSurface::Activate() {
    MiniGameSurface::Activate();
    UnblockInput();
}

// The stored target is what ArrowAt later compares a pressed or dragged-to cell with. Resume
// continues the fade that HideArrow left waiting at its start.
void AtomSlidingSurface::ShowArrow(uint32_t direction, const AtomRules::Cell& target) {
    Arrow& arrow = arrows[direction];
    arrow.target = target;
    arrow.set->SetPosition(GetCellCentre(target.row, target.column));
    arrow.set->SetEnabled(true);
    if (const Sequencer::Ptr fade = arrow.set->GetAnimationSequencer(AnimationType::atTransparency))
        fade->Resume();
}

// Start followed by Pause rewinds the fade, so the next ShowArrow plays it from the beginning. The
// emptied target keeps ArrowAt from finding a hidden arrow.
void AtomSlidingSurface::HideArrow(uint32_t direction) {
    Arrow& arrow = arrows[direction];
    arrow.set->SetEnabled(false);
    arrow.target = AtomRules::Cell();
    if (const Sequencer::Ptr fade = arrow.set->GetAnimationSequencer(AnimationType::atTransparency)) {
        fade->Start();
        fade->Pause();
    }
}

// The four arrows are hidden before any is shown, so none survives from the previous selection.
// The targets come from the current board, so a caller that moves an atom must update the board
// first.
void AtomSlidingSurface::Select(int32_t row, int32_t column) {
    selection = row < 0 ? AtomRules::Cell() : AtomRules::Cell{row, column};
    preselect->SetEnabled(row >= 0);
    if (row >= 0) preselect->SetPosition(GetCellCentre(row, column));
    for (uint32_t i = 0; i < 4; ++i) HideArrow(i);
    if (row < 0) return;
    const std::array<AtomRules::Cell, 4> targets = AtomRules::ArrowTargets(board, selection);
    // Left, right, below, above.
    for (uint32_t direction : {3u, 1u, 2u, 0u})
        if (!targets[direction].IsNone()) ShowArrow(direction, targets[direction]);
}

int32_t AtomSlidingSurface::ArrowAt(const AtomRules::Cell& cell) const {
    for (uint32_t i = 0; i < 4; ++i)
        if (!arrows[i].target.IsNone() && arrows[i].target == cell) return int32_t(i);
    return -1;
}

// Empty floor reacts only where an arrow stands; other floor leaves the selection alone. Pressing
// the selected atom again changes nothing, so its arrows do not restart their fade.
void AtomSlidingSurface::PressCell(int32_t row, int32_t column) {
    const uint32_t value = board[row][column];
    const AtomRules::Cell cell{row, column};
    if (value == 0) return;
    if (value == 1) {
        const int32_t arrow = ArrowAt(cell);
        if (arrow >= 0) Move(uint32_t(arrow));
        return;
    }
    if (cell == selection) return;
    Select(row, column);
}

// Needs a selection, which its callers prove by finding an arrow through ArrowAt, as arrows have
// targets only while an atom is selected.
void AtomSlidingSurface::Move(uint32_t direction) {
    const AtomRules::Cell from = selection;
    VisualItemSet* atom = atoms[from.row][from.column];
    if (!atom) return;
    // The destination is worked out while the atom is still on the board. Since the first step is
    // always taken, it differs from the start, and clearing the start cell below cannot wipe out
    // the atom just written.
    destination = AtomRules::SlideDestination(board, from, direction);
    atoms[destination.row][destination.column] = atom;
    atoms[from.row][from.column] = nullptr;
    board[destination.row][destination.column] = board[from.row][from.column];
    board[from.row][from.column] = 1;

    // A slide from (2, 1) to (2, 4) lasts (0 + 3 + 1) x 100 = 400 ms, with the middle key at 200
    // ms and half the way.
    const uint32_t duration = AtomRules::SlideDurationMs(from, destination);
    displacement = GetCellCentre(destination.row, destination.column) - GetCellCentre(from.row, from.column);
    KeyedAnimation::Key keys[3];
    keys[1].time = duration / 2;
    keys[1].x = displacement.x / 2;
    keys[1].y = displacement.y / 2;
    keys[2].time = duration;
    keys[2].x = displacement.x;
    keys[2].y = displacement.y;
    // An older position animation has to go first, because Update looks up the sequencer by
    // animation type and must find this one.
    atom->RemoveAnimations(AnimationType::atPosition);
    atom->AddAnimation(AnimationType::atPosition,
                       MakeKeyedAnimation(keys, 3, MakeBasicSequencer(duration, 0, true, false), str()));
    moving = atom;
    // This clears the selection but not the destination, which FinishMove still needs.
    Select(-1, -1);
    BlockInput();
}

// A missing sequencer counts as finished, so an atom that has lost its animation is still brought
// to its cell.
void AtomSlidingSurface::Update() {
    MiniGameSurface::Update();
    if (!moving) return;
    const Sequencer::Ptr sequencer = moving->GetAnimationSequencer(AnimationType::atPosition);
    if (sequencer && sequencer->IsRunning()) return;
    FinishMove();
}

// The base position is read, the animation and the offset are dropped, and only then is the full
// displacement added. Keeping the animation's shift as well would count the distance twice.
void AtomSlidingSurface::FinishMove() {
    VisualItemSet* atom = moving;
    const Image* image = atom->GetCurrentImage();
    const TVec2 start = image ? image->GetPosition(true) : TVec2(0, 0);
    atom->RemoveAnimations(AnimationType::atPosition);
    atom->SetOffset(TVec2(0, 0));
    atom->SetPosition(start + displacement);
    moving = nullptr;
    UnblockInput();
    // Input was released just above, so a solved board has to block it again; it then waits 3000
    // ms for the map. An unsolved board selects the atom in its new cell, so it can be pushed on
    // straight away.
    if (CheckAndFinish(false)) {
        Select(-1, -1);
        BlockInput();
        AnimationRegistry::GetInstance().StartAnimation("effe_good");
        if (ScriptHelper* helper = ScriptHelper::Current())
            helper->ScheduleLuaCall("PrecacheAndSwitchTo('map')", 3000, str(), true);
    } else {
        Select(destination.row, destination.column);
    }
}

// The first cell whose picture is hit takes the press and ends the search. A blocked press does
// not set the pressed flag either, so it cannot begin a drag.
void AtomSlidingSurface::OnMouseDown(const KS50::TPoint& point, bool& handled) {
    if (IsInputBlocked()) return;
    pressed = true;
    MiniGameSurface::OnMouseDown(point, handled);
    for (int32_t r = 0; r < int32_t(board.size()); ++r) {
        for (int32_t c = 0; c < int32_t(board[r].size()); ++c) {
            if (board[r][c] == 0) continue;
            VisualItemSet* cell = CellSet(r, c, false);
            if (!cell || !cell->HitTest(point, kCellHitMode)) continue;
            PressCell(r, c);
            return;
        }
    }
}

void AtomSlidingSurface::OnMouseMove(const KS50::TPoint& point, bool& handled) {
    MiniGameSurface::OnMouseMove(point, handled);
    handled = true;
    if (!pressed || selection.IsNone() || IsInputBlocked()) return;
    const Image* marker = preselect->GetCurrentImage();
    if (!marker) return;
    int32_t rows = 0, columns = 0;
    // The difference is marker minus pointer, so a pointer 40 to the right of the marker gives x =
    // -40. That is beyond the threshold of 26 and asks for a step to the right.
    AtomRules::DragStep(marker->GetPosition(false) - TVec2(float(point.x), float(point.y)), rows, columns);
    if (rows == 0 && columns == 0) return;
    const AtomRules::Cell target{selection.row + rows, selection.column + columns};
    if (!BoardGrid::Contains(board, target.row, target.column)) return;
    // The target must hold an arrow, so a drag towards a wall, another atom or a diagonal cell
    // does nothing.
    const int32_t arrow = ArrowAt(target);
    if (arrow >= 0) Move(uint32_t(arrow));
}

void AtomSlidingSurface::OnMouseUp(const KS50::TPoint& point, bool& handled) {
    MiniGameSurface::OnMouseUp(point, handled);
    pressed = false;
}

void AtomSlidingSurface::OnMouseLeave() {
    MiniGameSurface::OnMouseLeave();
    pressed = false;
}

// The base class is called for its effects and its answer is dropped. A skip returns before the
// board is looked at.
bool AtomSlidingSurface::CheckAndFinish(bool skipped) {
    MiniGameSurface::CheckAndFinish(skipped);
    if (skipped) return true;
    return AtomRules::PatternFound(board, pattern);
}

}  // namespace lantern_works
