/*
 * Draws the capture at progress squared: p 0.5 gives 0.25.
 */
#include "implementation/FadeInTransition.h"

namespace lantern_works {

void FadeInTransition::Render() {
    float p = 0.0f;
    if (GetDrawProgress(p)) DrawCapture(512.0f, 384.0f, p * p, 1.0f);
}

}  // namespace lantern_works
