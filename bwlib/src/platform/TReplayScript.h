#pragma once
// The replay driver's script: one step a line, read before the run starts and
// written back by the recorder.
//
//   wait screen NAME [LIMIT_MS]   until NAME is the screen and no transition runs
//   wait dialog NAME [LIMIT_MS]   until the dialog NAME is open
//   wait ms N                     N ms of the host's clock
//   move X Y | click X Y          the pointer, in window points
//   drag X1 Y1 X2 Y2              press, a few moves, release, over several updates
//   key NAME                      a key's press and release (SDL's key names)
//   type TEXT                     typed text; in double quotes (\" and \\) it keeps
//                                 spaces at its ends and any "#"
//   shot NAME                     the next frame as NAME.png in the shots folder
//
// "#" starts a comment, at the start of a line or after a blank.

#include <cstdint>
#include <string>
#include <vector>

namespace KS50 {

struct TReplayStep {
    enum Kind { kWaitScreen, kWaitDialog, kWaitMs, kMove, kClick, kDrag, kKey, kType, kShot };

    Kind kind = kWaitMs;
    // The step's line in its script, from 1.
    int line = 0;
    // The screen, dialog, key or shot name, or the typed text.
    std::string text;
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
    // The wait of "wait ms", the limit of the other waits (0: the default).
    uint32_t ms = 0;
    // A trailing comment, without its "#".
    std::string comment;

    bool IsInput() const {
        return kind == kMove || kind == kClick || kind == kDrag || kind == kKey || kind == kType;
    }
};

class TReplayScript {
public:
    // The limit of a screen or dialog wait that names none (game time).
    static constexpr uint32_t kDefaultWaitLimitMs = 30000;

    // Appends the steps; on a bad line answers false with "line N: ..." in error.
    static bool Parse(const std::string& text, std::vector<TReplayStep>& steps, std::string& error);
    // The step's line, without a line break; Parse reads it back as the same step.
    static std::string Format(const TReplayStep& step);
};

}  // namespace KS50
