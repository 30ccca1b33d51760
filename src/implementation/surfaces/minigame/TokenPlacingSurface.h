#pragma once
// The token board: each board cell belongs to one token kind, unseen; the
// player drags a kind's stack of tokens onto the board, the tokens opening
// into the shape of the kind's cells as they leave the token column. A kind
// let go stays only where each token covers a free cell, else it goes back.
// A kind is satisfied when each of its tokens lies on its own cell, and the
// board is won when every kind is. The rules live in TokenRules; the ending is
// the shared completion.

#include <memory>
#include <vector>

#include "core/foundation/TMersenneTwister.h"
#include "implementation/MiniGameSurface.h"
#include "implementation/surfaces/minigame/MiniGameCompletion.h"
#include "implementation/surfaces/minigame/ResetQuestion.h"
#include "implementation/surfaces/minigame/TokenRules.h"

namespace lantern_works {

class VisualItemSet;

class TokenPlacingSurface : public MiniGameSurface, public MiniGameCompletion::Host {
public:
    explicit TokenPlacingSurface(const KS50::str& surfaceRoot);
    ~TokenPlacingSurface() override;

    bool IsKindOf(int32_t kind) const override;
    void Initialize() override;
    void Activate() override;
    void OnMouseDown(const KS50::TPoint& point, bool& handled) override;
    void OnMouseMove(const KS50::TPoint& point, bool& handled) override;
    void OnMouseUp(const KS50::TPoint& point, bool& handled) override;
    void OnMouseLeave() override;
    // Asks whether to put the tokens back (yes) or deal the cells anew (no).
    void OnTimeOut() override;
    bool CheckAndFinish(bool skipped) override;
    // Guide entries finished, every token on its cell, then the completion
    // without rewards.
    void SolveAndSkip() override;

    // Every cell dealt to a kind again, the tokens back at their homes.
    void NewAssignment();
    // The tokens back at their homes; with newAssignment the cells dealt anew.
    void ResetBoard(bool newAssignment);
    // Takes the kind's stack by its instance as a press on it does (the
    // press's own hit needs the pictures' pixels).
    void Take(uint32_t kind, uint32_t instance, const KS50::TPoint& point);

    const TokenRules::Assignment& GetAssignment() const { return assignment; }
    uint32_t GetKindCount() const { return uint32_t(instances.size()); }
    const std::vector<VisualItemSet*>& GetInstances(uint32_t kind) const { return instances[kind]; }
    KS50::TVec2 GetTarget(uint32_t kind, uint32_t instance) const { return targets[kind][instance]; }
    KS50::TVec2 GetHome(uint32_t kind) const;
    // The kind lies on the board, not in its stack.
    bool IsOnBoard(uint32_t kind) const { return onBoard[kind]; }
    bool IsFinished() const { return finished; }
    // The taken kind and the instance held by the pointer; -1 for none.
    int32_t GetSelectedKind() const { return selectedKind; }
    int32_t GetGrabbedInstance() const { return grabbed; }
    ResetQuestion& GetResetQuestion() { return resetQuestion; }

    // Completion.
    KS50::str GetCompletionName() const override { return GetName(); }
    void RunBaseCheck(bool skipped) override { MiniGameSurface::CheckAndFinish(skipped); }
    bool TestBoard() override;
    void PrepareCompletion() override { PutOnTargets(); }
    void BlockCompletedInput() override { BlockInput(); }

private:
    void ReadBoardTable(KS50::TLuaTable& table);
    void PutOnTargets();
    void RaiseKind(uint32_t kind);
    void ClearSelection();
    // Each token of the kind on a free board cell of its own.
    bool FitsBoard(uint32_t kind) const;
    void PutHome(uint32_t kind);
    // The held kind where it lay when it was taken.
    void PutBack(uint32_t kind);
    void OnResetYes();
    void OnResetNo();
    KS50::TVec2 InstanceCentre(const VisualItemSet& set) const;

    BoardGrid::Cells board;
    TokenRules::Margins margins;
    KS50::TVec2 start{80, 55};
    uint32_t preselected = 0;
    std::vector<VisualItemSet*> templates;
    std::vector<std::vector<VisualItemSet*>> instances;
    std::vector<std::vector<KS50::TVec2>> targets;
    // The board's cells' centres, in board order.
    std::vector<KS50::TVec2> cells;
    std::vector<bool> onBoard;
    // The held kind's token centres when it was taken, and where from.
    std::vector<KS50::TVec2> takenFrom;
    bool takenFromBoard = false;
    TokenRules::Assignment assignment;
    VisualItemSet* toplevel = nullptr;
    int32_t selectedKind = -1;
    int32_t grabbed = -1;
    KS50::TVec2 grabOffset;
    bool pressed = false;
    bool finished = false;
    bool firstMove = true;
    ResetQuestion resetQuestion;
};

}  // namespace lantern_works
