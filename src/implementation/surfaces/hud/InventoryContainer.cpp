/*
 * Keeps the carried entries in arrival order and reports each change after it is made: an entry is
 * in the list before the added event fires and out of it before the removed event fires, so a
 * listener that reads the list sees the new state.
 */
#include "implementation/surfaces/hud/InventoryContainer.h"

#include <strings.h>

#include "engine/core/Common.h"
#include "implementation/surfaces/hud/InventoryEntry.h"

namespace lantern_works {

void InventoryContainer::AddEntry(const EntryPtr& entry) {
    if (!entry || HasEntry(entry->GetName())) return;
    entries.push_back(entry);
    FireEvent<const EntryPtr&>(entryAddedEvent, entry);
}

bool InventoryContainer::HasEntry(const KS50::str& name) const { return bool(FindEntry(name, true)); }

InventoryContainer::EntryPtr InventoryContainer::FindEntry(const KS50::str& name, bool mayBeMissing) const {
    for (const EntryPtr& entry : entries)
        if (strcasecmp(entry->GetName().c_str(), name.c_str()) == 0) return entry;
    if (!mayBeMissing) RaiseFatalError(KS50::str::sprintf("Can not find entry with name %s", name.c_str()));
    return EntryPtr();
}

InventoryContainer::EntryPtr InventoryContainer::RemoveEntry(const EntryPtr& entry) {
    for (EntryList::iterator it = entries.begin(); it != entries.end(); ++it) {
        if (*it != entry) continue;
        // The argument may refer to the list's own element, which the erase destroys; this copy
        // keeps the entry for the event and the caller.
        EntryPtr removed = *it;
        entries.erase(it);
        FireEvent<EntryPtr>(entryRemovedEvent, removed);
        return removed;
    }
    return EntryPtr();
}

}  // namespace lantern_works
