/*
 * Turns the transition's progress p, from 0 to 1, into the centre at which the captured picture is
 * drawn on a 1024 by 768 screen.
 */
#include "implementation/SlideTransition.h"

#include "engine/core/Common.h"

namespace lantern_works {

void SlideTransition::Render() {
    float p = 0.0f;
    if (!GetDrawProgress(p)) return;
    float x = 512.0f;
    float y = 384.0f;
    switch (GetType()) {
        case kLeftIn:
            // Runs from -512 to 512.
            x = 1024.0f * p - 512.0f;
            break;
        case kRightOut:
            // Runs from 512 to 1536.
            x = (1.0f - p) * -1024.0f + 1536.0f;
            break;
        case kBottomTopIn:
            // Runs from 1152 up to 384.
            y = (1.0f - p) * 768.0f + 384.0f;
            break;
        case kTopBottomOut:
            // Runs from 384 down to 1152.
            y = p * 768.0f + 384.0f;
            break;
        default:
            RaiseFatalError("Unknown transition type");
    }
    DrawCapture(x, y, 1.0f, 1.0f);
}

}  // namespace lantern_works
