#pragma once
// A location's first-visit info window asked for by a screen as it
// activates. The screen activates before the location flow takes input
// again, and the flow drops delayed calls until then, so the request waits
// for the first update in which the flow takes input.

#include <cstdint>

#include "core/foundation/str.h"

namespace lantern_works {

class InfoWindowRequest {
public:
    // Replaces a request still waiting.
    void Request(const KS50::str& name, const KS50::str& location);
    // Queues the info window after the delay once the flow takes input;
    // nothing without a flow.
    void Poll(uint32_t delayMs);
    void Cancel() { pending = false; }
    bool IsPending() const { return pending; }

private:
    KS50::str name;
    KS50::str location;
    bool pending = false;
};

}  // namespace lantern_works
