#pragma once
// The scrolling puzzle's start request: scripts raise it, the scrolling
// puzzle screen starts its round at its next update and lowers it.

namespace lantern_works {

void RaiseScrollingPuzzleStart();
bool IsScrollingPuzzleStartRaised();
void LowerScrollingPuzzleStart();

}  // namespace lantern_works
