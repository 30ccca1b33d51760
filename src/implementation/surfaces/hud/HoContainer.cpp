#include "implementation/surfaces/hud/HoContainer.h"

#include "engine/core/Common.h"

using KS50::str;

namespace lantern_works {

CollectEntry* HoContainer::AddEntry(const str& itemName) {
    if (entries.size() >= kMaxEntries)
        RaiseFatalError(str::sprintf("HoContainer overflowed maximum limit of items %d by item %s",
                                     static_cast<int>(kMaxEntries), itemName.c_str()));
    entries.push_back(EntryPtr(new CollectEntry(itemName)));
    return entries.back().get();
}

CollectEntry* HoContainer::FindEntry(const str& itemName, bool allowMissing) const {
    for (const EntryPtr& entry : entries)
        if (entry->GetItemName() == itemName) return entry.get();
    if (!allowMissing) RaiseFatalError(str::sprintf("Collect entry %s not found", itemName.c_str()));
    return nullptr;
}

}  // namespace lantern_works
