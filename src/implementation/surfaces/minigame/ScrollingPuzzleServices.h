#pragma once
// What code outside the scrolling puzzle reaches of it once a surface
// answers the scrolling-puzzle kind test: each member does nothing until the
// puzzle's own surface implements it.

namespace lantern_works {

class ScrollingPuzzleServices {
public:
    virtual ~ScrollingPuzzleServices() = default;

    // The scene scrolls back to its start.
    virtual void ResetParalax() {}
    // The search stops and the placement part begins.
    virtual void StartPlacement() {}
    // The ready-go count before play stops.
    virtual void StopReadyGo() {}
};

}  // namespace lantern_works
