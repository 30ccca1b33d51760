/*
 * Holds one info-window request and hands it to the location flow on the first poll that finds the
 * flow active.
 */
#include "implementation/surfaces/InfoWindowRequest.h"

#include "engine/lo/ScriptHelper.h"

namespace lantern_works {

void InfoWindowRequest::Request(const KS50::str& window, const KS50::str& screen) {
    name = window;
    location = screen;
    pending = true;
}

void InfoWindowRequest::Poll(uint32_t delayMs) {
    if (!pending) return;
    ScriptHelper* helper = ScriptHelper::Current();
    if (!helper || !helper->IsActive()) return;
    // Cleared before the call, so each request is passed on once.
    pending = false;
    helper->DelayShowInfoWindow(name, delayMs, true, false, location);
}

}  // namespace lantern_works
