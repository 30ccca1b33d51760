#pragma once
// The frame every board mini-game stands on: an input lock the game holds
// while it animates or finishes, the board's cell size, the game's own
// surface table, a time-out hook, the completion protocol and the first-visit
// info window. It has no surface type name of its own: only the games are
// built.
//
// What a game does on it:
// - its Initialize calls this one's, loads its own table with
//   LoadSurfaceTable and hands it to SetConfig; a puzzle calls SetBoardTime
//   with its "board_time";
// - it ignores presses while IsInputBlocked, calls UnblockInput when the
//   player may play and BlockInput when the board is over;
// - its CheckAndFinish calls this one's first; with skipped false it answers
//   false while the board is not solved; solved or skipped, it blocks input
//   and runs its completion. It calls CheckAndFinish(false) after each move;
// - its SolveAndSkip puts the pieces in place and calls CheckAndFinish(true)
//   (the puzzles call this one's first, which finishes the guide entries);
// - its OnTimeOut reacts to the time running out.

#include <cstdint>
#include <memory>

#include "core/lua/TLuaTable.h"
#include "implementation/GameplaySurface.h"

namespace lantern_works {

class MiniGameSurface : public GameplaySurface {
public:
    static constexpr uint32_t kDefaultCellSize = 52;
    static constexpr uint32_t kDefaultBoardTime = 600;

    // Input blocked, not running, no table.
    explicit MiniGameSurface(const KS50::str& surfaceRoot);
    ~MiniGameSurface() override;

    bool IsKindOf(int32_t kind) const override;
    // The hooks run even when the base ignores the call (already shown or
    // hidden): OnStarted for true, OnStopped for false.
    void Show(bool show) override;
    // Queues the first-visit info window once per object, then closes the
    // inventory bar.
    void Activate() override;
    // Then OnTimeOut.
    void TimeUp() override;

    virtual void OnStarted() { running = true; }
    virtual void OnStopped() { running = false; }
    virtual void OnTimeOut() {}
    // The base answers true whatever the flag.
    virtual bool CheckAndFinish(bool skipped);
    // The base finishes every active tutorial guide entry.
    virtual void SolveAndSkip();
    virtual void BlockInput() { inputBlocked = true; }
    virtual void UnblockInput() { inputBlocked = false; }

    void SetBoardTime(uint32_t value) { boardTime = value; }
    uint32_t GetBoardTime() const { return boardTime; }
    bool IsInputBlocked() const { return inputBlocked; }
    uint32_t GetCellSize() const { return cellSize; }
    bool IsRunning() const { return running; }
    bool IsFirstVisitShown() const { return firstVisitShown; }
    KS50::TLuaTable* GetConfig() const { return config.get(); }
    // The surface owns the table from here on.
    void SetConfig(std::unique_ptr<KS50::TLuaTable> table) { config = std::move(table); }

protected:
    bool inputBlocked = true;
    uint32_t cellSize = kDefaultCellSize;
    std::unique_ptr<KS50::TLuaTable> config;
    bool running = false;
    bool firstVisitShown = false;
    uint32_t boardTime = kDefaultBoardTime;
};

}  // namespace lantern_works
