#include "implementation/surfaces/hud/CollectEntry.h"

#include "engine/core/Common.h"

namespace lantern_works {

void CollectEntry::SetVisualizationType(uint32_t type) {
    if (type > kBlocked) RaiseFatalError("Unknown visualization type");
    visualization = type;
}

}  // namespace lantern_works
