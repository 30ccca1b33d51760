#pragma once
// The pipes puzzle: a board of pipe pieces turned at random, which the
// player turns by clicking until the flow runs from the input to the output;
// a click on the valve checks the path. The rules live in PipeBoard; this
// surface draws the pieces as clones of their templates, turns them with
// their rotation animations and runs the shared completion. Its scripts may
// call "ResetPipes" (a fresh board) and "Reset" (the reset question).

#include <map>
#include <memory>

#include "core/foundation/TMersenneTwister.h"
#include "engine/core/GameScript.h"
#include "engine/visualitem/KeyedAnimation.h"
#include "implementation/MiniGameSurface.h"
#include "implementation/surfaces/minigame/MiniGameCompletion.h"
#include "implementation/surfaces/minigame/PipeBoard.h"
#include "implementation/surfaces/minigame/ResetQuestion.h"

namespace lantern_works {

class VisualItemSet;

class PipeSurface : public MiniGameSurface, public MiniGameCompletion::Host, public PipeBoard::Listener {
public:
    explicit PipeSurface(const KS50::str& surfaceRoot);
    // Deletes the pieces with their sets and removes the two globals.
    ~PipeSurface() override;

    bool IsKindOf(int32_t kind) const override;
    void Initialize() override;
    void Update() override;
    void OnMouseDown(const KS50::TPoint& point, bool& handled) override;
    void OnMouseUp(const KS50::TPoint& point, bool& handled) override;
    // Asks whether to turn the pieces anew (yes) or build a new board (no).
    void OnTimeOut() override;
    bool CheckAndFinish(bool skipped) override;
    // The path in place, then the completion without rewards; the guide
    // entries stay.
    void SolveAndSkip() override;

    // A new board; play may start again.
    void ResetPipes();
    // Every piece untinted, white and turned at random.
    void ScramblePieces();

    bool IsFinished() const { return finished; }
    PipeBoard& GetBoard() { return *board; }
    // The clone showing the piece; null for none.
    VisualItemSet* GetPieceSet(const PipePiece& piece) const;
    // True while the piece turns towards its rotation's picture.
    bool IsSettled(const PipePiece& piece) const;
    // Turns the piece as a click does.
    void TurnPiece(PipePiece& piece);

    // A piece picture's turning: a looping 1200 ms run through the keys "a0"
    // to "a3", one per quarter turn clockwise on the screen, each pausing
    // the animation (which is registered under the name) when reached.
    static KeyedAnimation::Ptr MakeTurnAnimation(const KS50::str& name);

    // Completion.
    KS50::str GetCompletionName() const override { return GetName(); }
    void RunBaseCheck(bool skipped) override { MiniGameSurface::CheckAndFinish(skipped); }
    bool TestBoard() override { return board->Trace(); }
    void OnBoardFailed() override;
    void PrepareCompletion() override;
    KS50::str GetLuaOnEnd() const override { return luaOnEnd; }
    void SetFinished() override { finished = true; }

    // The board's pieces.
    void OnPieceCreated(PipePiece& piece) override;
    void OnPieceRotationSet(PipePiece& piece) override;
    void OnPieceDeleted(PipePiece& piece) override;

private:
    struct PieceVisual {
        VisualItemSet* set = nullptr;
        KeyedAnimation::Ptr rotation;
        bool settled = true;
    };

    // Shows the rotation's key and holds it there.
    void ShowRotation(PipePiece& piece, PieceVisual& visual);
    void TintTracedPath(float r, float g, float b);
    void SettlePieces();
    bool HitsPiece(const PieceVisual& visual, const KS50::TPoint& point) const;

    PipeBoardConfig boardConfig;
    std::unique_ptr<PipeBoard> board;
    KS50::TMersenneTwister generator;
    std::map<const PipePiece*, PieceVisual> visuals;
    KS50::str luaOnEnd;
    bool finished = false;
    uint32_t cloneCounter = 0;
    VisualItemSet* valve = nullptr;
    ResetQuestion resetQuestion;
    OwnedScriptGlobals globals;
};

}  // namespace lantern_works
