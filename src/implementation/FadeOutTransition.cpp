/*
 * Draws the capture at 1 - p: p 0.25 gives 0.75.
 */
#include "implementation/FadeOutTransition.h"

namespace lantern_works {

void FadeOutTransition::Render() {
    float p = 0.0f;
    if (GetDrawProgress(p)) DrawCapture(512.0f, 384.0f, 1.0f - p, 1.0f);
}

}  // namespace lantern_works
