/*
 * Holds the one installed finder and asks it anew on each FindHud call, falling back to a shared
 * do-nothing link when it is empty or answers null.
 */
#include "implementation/surfaces/hud/HudLink.h"

#include <utility>

namespace lantern_works {

namespace {

HudFinder& InstalledFinder() {
    static HudFinder finder;
    return finder;
}

}  // namespace

HudFinder SetHudFinder(HudFinder finder) {
    HudFinder previous = std::move(InstalledFinder());
    InstalledFinder() = std::move(finder);
    return previous;
}

HudLink& FindHud() {
    static HudLink nothing;
    const HudFinder& finder = InstalledFinder();
    HudLink* hud = finder ? finder() : nullptr;
    return hud ? *hud : nothing;
}

}  // namespace lantern_works
