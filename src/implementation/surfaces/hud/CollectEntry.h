#pragma once
// One line of a hidden-object search's collect list: the item to find, how
// it looks (to find, found or blocked) and how many are still to find. The
// HUD draws it; until then it is the list's model.

#include <cstdint>

#include "core/foundation/str.h"

namespace lantern_works {

class CollectEntry {
public:
    enum Visualization : uint32_t { kToFind = 0, kFound = 1, kBlocked = 2 };

    explicit CollectEntry(const KS50::str& itemName) : itemName(itemName) {}
    virtual ~CollectEntry() = default;

    // Any other value is fatal.
    virtual void SetVisualizationType(uint32_t type);
    virtual void SetCount(uint32_t value) { count = value; }

    const KS50::str& GetItemName() const { return itemName; }
    uint32_t GetVisualizationType() const { return visualization; }
    uint32_t GetCount() const { return count; }

private:
    KS50::str itemName;
    uint32_t visualization = kToFind;
    uint32_t count = 0;
};

}  // namespace lantern_works
