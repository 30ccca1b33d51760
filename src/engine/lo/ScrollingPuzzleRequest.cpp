/*
 * Keeps one flag for the whole program, so several raises before a lowering count as one request.
 */
#include "engine/lo/ScrollingPuzzleRequest.h"

namespace lantern_works {

namespace {
bool gStartRequested = false;
}

void RaiseScrollingPuzzleStart() { gStartRequested = true; }
bool IsScrollingPuzzleStartRaised() { return gStartRequested; }
void LowerScrollingPuzzleStart() { gStartRequested = false; }

}  // namespace lantern_works
