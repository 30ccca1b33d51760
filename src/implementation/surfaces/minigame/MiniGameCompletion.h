#pragma once
// The one ending the reward-giving board puzzles share: when a board is
// solved or skipped it logs, plays the win sound and particles, leads back
// to the screen it was entered from, sets the puzzle's toggles, runs its end
// script, rewards the player (unless skipped) and hides the HUD's skip and
// reset buttons. Each puzzle takes its own column: which of these steps it
// runs, in which order, and what a failed board answers. A new puzzle adds
// its column to the table in the source.

#include <vector>

#include "core/foundation/str.h"

namespace lantern_works {

class MiniGameCompletion {
public:
    enum Puzzle { kPipes, kJigsaw, kTokens, kPuzzleCount };

    enum Step {
        // The puzzle's own preparation (Host::PrepareCompletion).
        kPrepare,
        // "LEAVING BACK FROM ..: <name>" to the engine log.
        kLog,
        kWinSound,
        kParticles,
        // "LeaveBackFrom(<name>);" after 5 s.
        kLeave,
        // "<name>_toggle" to state 5000.
        kToggle,
        kLuaOnEnd,
        // Only when not skipped.
        kRewards,
        kHideButtons,
        // "<name>_minigame" to state 5000 when it exists.
        kMiniGameItem,
        kBlockInput,
        kFinish,
    };

    struct Column {
        // printf format of the log line, with the surface name.
        const char* logFormat;
        std::vector<Step> steps;
        // CheckAndFinish's answer when the board test fails.
        bool resultOnFailure;
    };

    // What the puzzle surface gives the protocol.
    class Host {
    public:
        virtual ~Host() = default;
        // The name the surface was registered under.
        virtual KS50::str GetCompletionName() const = 0;
        // The mini-game base's own check.
        virtual void RunBaseCheck(bool skipped) = 0;
        // The puzzle's win test; it runs even when skipped.
        virtual bool TestBoard() = 0;
        // The reaction to a failed test that was not a skip.
        virtual void OnBoardFailed() {}
        virtual void PrepareCompletion() {}
        virtual KS50::str GetLuaOnEnd() const { return KS50::str(); }
        virtual void BlockCompletedInput() {}
        virtual void SetFinished() {}
    };

    static const Column& GetColumn(Puzzle puzzle);

    // The whole check: base check, board test, then the column's steps.
    static bool CheckAndFinish(Puzzle puzzle, Host& host, bool skipped);

    // +500 puzzle points to the current chapter, +30 jewels held to 999, and
    // the HUD's jewel counter shown, refreshed and animated.
    static void GiveRewards();
    static constexpr uint32_t kMaxJewels = 999;

private:
    static void RunStep(Step step, const Column& column, Host& host, bool skipped);
};

}  // namespace lantern_works
