#pragma once
// What the game window and the screens ask of the tutorial guide. Every
// operation does nothing; the guide manager implements them. The game window
// owns the link EntryHooks::MakeGuide answers, or a plain one.

#include <cstdint>

#include "core/foundation/str.h"

namespace lantern_works {

class Balloon;

class GuideLink {
public:
    // A guide stops listening to the container here.
    virtual ~GuideLink() = default;

    // Builds the guide entries of a surface ("hud" for the game window).
    virtual void LoadSurfaceEntries(const KS50::str& /*surfaceName*/) {}
    // The time-based guide events, once per game-window update.
    virtual void DispatchTimeEvents() {}
    virtual void ShowGuide(const KS50::str& /*name*/) {}
    // Starts listening to the location flow's item events.
    virtual void FollowLocationFlow() {}
    // Finishes every active entry of the kind (0: every kind).
    virtual void FinishEntries(uint32_t /*kind*/) {}
    // Finishes the active entries that show the balloon.
    virtual void FinishBalloonEntry(Balloon* /*balloon*/) {}
};

}  // namespace lantern_works
