#pragma once
// What code outside the scrolling puzzle reaches of it once a surface
// answers the scrolling-puzzle kind test: each member does nothing until the
// puzzle's own surface implements it.

namespace lantern_works {

class ScrollingPuzzleServices {
public:
    virtual ~ScrollingPuzzleServices() = default;

    // Between the start signal and the end of the round; the parallax area
    // feeds items into view only then.
    virtual bool IsPuzzleRunning() { return false; }
    // The scene scrolls back to its start, its layers reset and the start
    // request is lowered.
    virtual void ResetParalax() {}
    // The search stops and the placement part begins.
    virtual void StartPlacement() {}
    // The ready-go count before play stops.
    virtual void StopReadyGo() {}
    // Fills the evaluation and opens it on the dialogue surface.
    virtual void ShowEvaluation() {}
    // "particles/message_go.lua" at (512, 307) and the sound "go".
    virtual void ShowGoParticle() {}
    // The evaluation paid out and closes: once the dialogue layer has gone,
    // the chapter is tallied and its tally shown.
    virtual void TallyAfterEvaluation() {}
};

}  // namespace lantern_works
