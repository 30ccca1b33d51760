#pragma once
// What the replay driver asks of the game it drives; the game's check
// program answers from the game's own headers.

#include <string>

namespace KS50 {

class TReplayProbe {
public:
    virtual ~TReplayProbe() = default;
    // The screen the player sees in front (a close-up before its scene); empty before there is one.
    virtual std::string CurrentScreen() = 0;
    // Whether screens are being exchanged or are still coming in or going.
    virtual bool IsTransitionRunning() = 0;
    // The dialog in front, fully shown; empty when none is.
    virtual std::string OpenDialog() = 0;
};

}  // namespace KS50
