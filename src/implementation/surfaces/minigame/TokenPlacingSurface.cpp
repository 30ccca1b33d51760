/*
 * Drives a drag puzzle in which whole groups of cloned sets move together. Initialize reads the
 * layout, gathers the cell centres and templates, then calls NewAssignment, which deals the cells
 * and clones the tokens. A press finds a token and hands it to Take, moves spread its kind around
 * the pointer, and a release settles the kind on the board, in its stack or where it came from
 * before the win is tested. The vectors instances, targets, onBoard and assignment.satisfied share
 * the kind as index, and instances[k][i] belongs to targets[k][i], so a new deal has to rebuild
 * them together.
 */
#include "implementation/surfaces/minigame/TokenPlacingSurface.h"

#include "core/lua/TLuaTable.h"
#include "engine/core/Common.h"
#include "engine/core/GameFunctions.h"
#include "engine/core/GameState.h"
#include "engine/core/LuaReaders.h"
#include "engine/core/Random.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/GameWindow.h"
#include "implementation/surfaces/hud/HudLink.h"

namespace lantern_works {

using KS50::str;
using KS50::TVec2;

namespace {

constexpr uint32_t kHudModeBonusPuzzle = 4;
// Tokens of a kind stack 40 pixels below the kind before.
constexpr float kKindSpacing = 40;

TVec2 ToVec(const KS50::TPoint& point) { return TVec2(float(point.x), float(point.y)); }

}  // namespace

TokenPlacingSurface::TokenPlacingSurface(const str& surfaceRoot)
    : MiniGameSurface(surfaceRoot),
      resetQuestion(new SimpleHandler<TokenPlacingSurface>(this, &TokenPlacingSurface::OnResetYes),
                    new SimpleHandler<TokenPlacingSurface>(this, &TokenPlacingSurface::OnResetNo)) {}

TokenPlacingSurface::~TokenPlacingSurface() = default;

bool TokenPlacingSurface::IsKindOf(int32_t kind) const {
    return kind == SurfaceKind::kTokenPlacingSurface || MiniGameSurface::IsKindOf(kind);
}

void TokenPlacingSurface::Initialize() {
    std::unique_ptr<KS50::TLuaTable> table = LoadSurfaceTable("token_surface");
    MiniGameSurface::Initialize();
    std::unique_ptr<KS50::TLuaTable> boardTable(GetSubtable(*table, "board_table"));
    if (!boardTable) RaiseFatalError("Required subtable 'board_table' not found");
    ReadBoardTable(*boardTable);
    // The board is read out of this table, so ownership passes on only after ReadBoardTable is
    // done.
    SetConfig(std::move(table));

    VisualItemManager& manager = *visualItemManager;
    VisualItemSetList sets;
    manager.CollectSetsContaining(sets, "_ef_sh", nullptr);
    SetSetsEnabled(sets, false);
    for (uint32_t r = 0; r < board.size(); ++r) {
        for (uint32_t c = 0; c < board[r].size(); ++c) {
            // Set names count rows and columns from 1: board[0][2] looks for the name ending in
            // _pr_blr1i3. A set may be absent where the board holds 0, but a used cell needs one,
            // and NewAssignment relies on that when it repeats the lookup.
            const str name = str::sprintf("%s_pr_blr%is%i", GetName().c_str(), int(r + 1), int(c + 1));
            VisualItemSet* cell = manager.GetSet(name, true);
            if (cell) cell->SetEnabled(false);
            if (board[r][c] == 0) continue;
            if (!cell) RaiseFatalError(str::sprintf("Cell set '%s' of a board cell not found", name.c_str()));
            // This list and targets both take their centres from the same sets, which lets
            // CellUnder recognise a token's own cell by exact comparison.
            cells.push_back(cell->GetCenter());
        }
    }
    sets.clear();
    manager.CollectSetsContaining(sets, "_pr_token", nullptr);
    templates.assign(sets.begin(), sets.end());
    for (VisualItemSet* set : templates) set->SetEnabled(false);
    if (templates.empty())
        RaiseFatalError(str::sprintf("No token template ('_pr_token') in '%s'", GetName().c_str()));
    if (preselected > templates.size())
        RaiseFatalError(str::sprintf("'tokens_preselected' is %u but '%s' has %u token templates",
                                     preselected, GetName().c_str(), uint32_t(templates.size())));
    toplevel = manager.FindSetContaining("_pr_toplevel", false);
    toplevel->SetEnabled(false);
    NewAssignment();
    UnblockInput();
}

void TokenPlacingSurface::ReadBoardTable(KS50::TLuaTable& table) {
    board = BoardGrid::Read(table, "board_definition");
    start =
        TVec2(float(ReadNumber(table, "token_start_x", 80)), float(ReadNumber(table, "token_start_y", 80)));
    margins.left = float(ReadNumber(table, "left_margin", 320));
    margins.right = float(ReadNumber(table, "right_margin", 924));
    margins.top = float(ReadNumber(table, "top_margin", 44));
    margins.bottom = float(ReadNumber(table, "bottom_margin", 570));
    preselected = GetBoundedUnsigned(table, "tokens_preselected", 0);
    // Each margin below divides the spread.
    if (!(margins.right < 1024)) RaiseFatalError("'right_margin' must be below 1024");
    // SpreadFactor divides by 1024 - right, 614 - bottom and top, and the three limits keep these
    // divisors above zero. The negated comparisons refuse a NaN as well.
    if (!(margins.bottom < 614)) RaiseFatalError("'bottom_margin' must be below 614");
    if (!(margins.top > 0)) RaiseFatalError("'top_margin' must be above 0");
}

// With start at (80, 80), kind 2 has its home at (80, 160).
TVec2 TokenPlacingSurface::GetHome(uint32_t kind) const {
    return TVec2(start.x, start.y + kKindSpacing * float(kind));
}

// The clones of the last deal are deleted before instances is emptied, as it holds the pointers
// needed for that. Each kind then gets as many clones as it was dealt cells, all stacked on its
// home; a kind without cells gets none.
void TokenPlacingSurface::NewAssignment() {
    VisualItemManager& manager = *visualItemManager;
    for (std::vector<VisualItemSet*>& kind : instances)
        for (VisualItemSet* set : kind) manager.DeleteSet(set);
    instances.clear();
    targets.clear();
    // A preselected of 0 turns each template into a kind; otherwise only the first preselected
    // templates are used.
    const uint32_t kinds = preselected != 0 ? preselected : uint32_t(templates.size());
    KS50::TMersenneTwister generator;
    generator.Seed(NextSeed());
    assignment = TokenRules::Assign(board, kinds, generator);
    instances.resize(kinds);
    targets.resize(kinds);
    onBoard.assign(kinds, false);
    for (uint32_t k = 0; k < kinds; ++k) {
        for (const TokenRules::Cell& cell : assignment.targets[k]) {
            const str name =
                str::sprintf("%s_pr_blr%is%i", GetName().c_str(), int(cell.row + 1), int(cell.column + 1));
            targets[k].push_back(manager.GetSet(name, false)->GetCenter());
        }
        // n counts down while the vector grows, so with three cells the first instance of kind 0
        // is cloned with _newtoken03 and the last with _newtoken01.
        for (size_t n = assignment.targets[k].size(); n >= 1; --n) {
            VisualItemSet* clone = manager.CloneSet(templates[k]->GetName(),
                                                    str::sprintf("_newtoken%i%i", int(k), int(n)), true);
            instances[k].push_back(clone);
        }
    }
    for (uint32_t k = 0; k < kinds; ++k) {
        for (VisualItemSet* set : instances[k]) {
            set->SetOffset(TVec2(0, 0));
            set->SetPosition(GetHome(k));
            set->SetEnabled(true);
        }
    }
    UnblockInput();
    FindHud().ResumeCounter();
}

void TokenPlacingSurface::ResetBoard(bool newAssignment) {
    if (newAssignment) {
        NewAssignment();
        return;
    }
    // The clones and their cells are kept; only draw order and positions change. Testing before
    // the decrement lets the unsigned counter stop after kind 0.
    for (uint32_t k = uint32_t(instances.size()); k-- > 0;) RaiseKind(k);
    for (uint32_t k = 0; k < instances.size(); ++k) PutHome(k);
    UnblockInput();
    FindHud().ResumeCounter();
}

void TokenPlacingSurface::PutHome(uint32_t kind) {
    for (VisualItemSet* set : instances[kind]) {
        set->SetOffset(TVec2(0, 0));
        set->SetPosition(GetHome(kind));
    }
    onBoard[kind] = false;
}

// The places noted by Take belong to the kind taken last, so kind has to be the one being held.
// Each stored centre is used as the whole position, hence the zero offset.
void TokenPlacingSurface::PutBack(uint32_t kind) {
    if (!takenFromBoard) {
        PutHome(kind);
        return;
    }
    for (size_t i = 0; i < instances[kind].size() && i < takenFrom.size(); ++i) {
        instances[kind][i]->SetOffset(TVec2(0, 0));
        instances[kind][i]->SetPosition(takenFrom[i]);
    }
    onBoard[kind] = true;
}

// The given kind is measured where it now hangs, whatever its onBoard flag says. Other kinds count
// only if they lie on the board, so the stacks in the token column block no cell.
bool TokenPlacingSurface::FitsBoard(uint32_t kind) const {
    std::vector<int32_t> under, taken;
    for (uint32_t k = 0; k < instances.size(); ++k) {
        if (k != kind && !onBoard[k]) continue;
        for (uint32_t i = 0; i < instances[k].size(); ++i) {
            const TVec2 centre = InstanceCentre(*instances[k][i]);
            (k == kind ? under : taken).push_back(TokenRules::CellUnder(centre, targets[k][i], cells));
        }
    }
    return TokenRules::CanLie(under, taken);
}

void TokenPlacingSurface::RaiseKind(uint32_t kind) {
    const VisualItem* anchor = toplevel->GetCurrentItem();
    for (VisualItemSet* set : instances[kind])
        if (VisualItem* item = set->GetCurrentItem()) visualItemManager->MoveItemAfter(item, anchor);
}

TVec2 TokenPlacingSurface::InstanceCentre(const VisualItemSet& set) const {
    const Image* image = set.GetCurrentImage();
    return image ? image->GetPosition(false) : set.GetCenter();
}

void TokenPlacingSurface::Activate() {
    MiniGameSurface::Activate();
    UnblockInput();
    HudLink& hud = FindHud();
    hud.SetHudMode(kHudModeBonusPuzzle);
    hud.ApplyHudMode();
    hud.UpdateScoreCounter();
    GameState::Instance().SetActiveTimer(0);
}

void TokenPlacingSurface::ClearSelection() {
    selectedKind = -1;
    grabbed = -1;
}

void TokenPlacingSurface::OnMouseDown(const KS50::TPoint& point, bool& handled) {
    if (handled) return;
    ShowGuide("MouseClick");
    if (finished || IsInputBlocked()) return;
    pressed = true;
    MiniGameSurface::OnMouseDown(point, handled);
    ClearSelection();
    int32_t bestKind = -1, bestInstance = -1;
    uint32_t bestIndex = 0;
    for (uint32_t k = 0; k < instances.size(); ++k) {
        for (uint32_t i = 0; i < instances[k].size(); ++i) {
            VisualItem* item = instances[k][i]->GetCurrentItem();
            if (!item || !item->HitTest(point, VisualItem::kHitUnselectable)) continue;
            const uint32_t index = visualItemManager->GetItemDrawIndex(item);
            // Tokens overlap in their stacks, so several can be hit at once, and the highest draw
            // index wins: of hits at 12 and 15 the second is taken. The test on bestKind admits a
            // first hit even at index 0.
            if (bestKind < 0 || index > bestIndex) {
                bestKind = int32_t(k);
                bestInstance = int32_t(i);
                bestIndex = index;
            }
        }
    }
    if (bestKind >= 0) Take(uint32_t(bestKind), uint32_t(bestInstance), point);
}

void TokenPlacingSurface::Take(uint32_t kind, uint32_t instance, const KS50::TPoint& point) {
    pressed = true;
    selectedKind = int32_t(kind);
    grabbed = int32_t(instance);
    PlayActionSound("bp_tokens_take", 1.0f);
    grabOffset = InstanceCentre(*instances[kind][instance]) - ToVec(point);
    // The centres are recorded before a move changes them, and the onBoard flag is copied so that
    // PutBack can choose between the old shape and the stack. onBoard itself keeps its old value
    // during the drag.
    takenFrom.clear();
    for (const VisualItemSet* set : instances[kind]) takenFrom.push_back(InstanceCentre(*set));
    takenFromBoard = onBoard[kind];
    RaiseKind(kind);
}

void TokenPlacingSurface::OnMouseMove(const KS50::TPoint& point, bool& handled) {
    MiniGameSurface::OnMouseMove(point, handled);
    // From kNoDragFromY downwards the tokens stay where the last move left them, but the kind
    // remains selected and follows again once the pointer comes back up.
    if (point.y < TokenRules::kNoDragFromY && selectedKind >= 0) {
        const uint32_t k = uint32_t(selectedKind);
        const TVec2 at = ToVec(point);
        const float t = TokenRules::SpreadFactor(at, GetHome(k), margins);
        const TVec2 grabbedTarget = targets[k][uint32_t(grabbed)];
        for (uint32_t i = 0; i < instances[k].size(); ++i) {
            VisualItemSet& set = *instances[k][i];
            const TVec2 position = at + grabOffset;
            // The grabbed token's own offset is zero at any t, so it keeps its place at the
            // pointer while the others open around it. With targets (400, 200) and (460, 200), the
            // first one grabbed and t = 0.5, the second hangs 30 pixels to the right.
            const TVec2 offset = (targets[k][i] - grabbedTarget) * t;
            TVec2 centre = position + offset;
            if (TokenRules::Clamp(centre)) {
                // The clamped centre already contains the offset, so leaving the offset set would
                // add it twice.
                set.SetOffset(TVec2(0, 0));
                set.SetPosition(centre);
            } else {
                set.SetPosition(position);
                set.SetOffset(offset);
            }
        }
    }
    if (firstMove) {
        FindHud().ResumeCounter();
        firstMove = false;
    }
}

void TokenPlacingSurface::OnMouseUp(const KS50::TPoint& point, bool& handled) {
    MiniGameSurface::OnMouseUp(point, handled);
    pressed = false;
    if (selectedKind < 0) return;
    const uint32_t k = uint32_t(selectedKind);
    PlayActionSound("bp_tokens_place", 1.0f);
    // A kind lies only where each token covers a free cell; let go in the
    // tray (where no shape is open in full) it goes into its stack, and
    // anywhere else back where it was taken from, in its own shape.
    if (float(point.x) < margins.left) {
        PutHome(k);
    } else if (FitsBoard(k)) {
        onBoard[k] = true;
    } else {
        PutBack(k);
    }
    // Judged anew at each release, so a kind lifted off its cells and set down elsewhere loses its
    // mark. This has to come before CheckAndFinish, because TestBoard reads these marks and
    // measures no positions.
    bool placed = true;
    for (uint32_t i = 0; i < instances[k].size(); ++i)
        placed = placed && TokenRules::IsPlaced(InstanceCentre(*instances[k][i]), targets[k][i]);
    assignment.satisfied[k] = placed;
    CheckAndFinish(false);
    ClearSelection();
}

void TokenPlacingSurface::OnMouseLeave() {
    MiniGameSurface::OnMouseLeave();
    pressed = false;
    // A kind held as the pointer leaves is not let go anywhere.
    if (selectedKind >= 0) PutBack(uint32_t(selectedKind));
    ClearSelection();
}

bool TokenPlacingSurface::TestBoard() {
    for (bool satisfied : assignment.satisfied)
        if (!satisfied) return false;
    return true;
}

void TokenPlacingSurface::PutOnTargets() {
    for (uint32_t k = 0; k < instances.size(); ++k) {
        onBoard[k] = true;
        for (uint32_t i = 0; i < instances[k].size(); ++i) {
            instances[k][i]->SetOffset(TVec2(0, 0));
            instances[k][i]->SetPosition(targets[k][i]);
        }
    }
}

bool TokenPlacingSurface::CheckAndFinish(bool skipped) {
    return MiniGameCompletion::CheckAndFinish(MiniGameCompletion::kTokens, *this, skipped);
}

void TokenPlacingSurface::SolveAndSkip() {
    MiniGameSurface::SolveAndSkip();
    PlayActionSound("bp_tokens_place", 1.0f);
    PutOnTargets();
    finished = true;
    CheckAndFinish(true);
}

void TokenPlacingSurface::OnTimeOut() { resetQuestion.Show("tokens@dtl@reset", "tokens@dlc@reset"); }

void TokenPlacingSurface::OnResetYes() {
    ResetBoard(false);
    // ResetBoard has already resumed the counter, so the next mouse move need not do it again.
    firstMove = false;
    finished = false;
}

void TokenPlacingSurface::OnResetNo() {
    ResetBoard(true);
    firstMove = false;
    finished = false;
}

}  // namespace lantern_works
