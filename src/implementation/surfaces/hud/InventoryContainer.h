#pragma once
// The items the player carries, in the order they came, each name once
// (letter case does not count). The scene's inventory items add and remove
// the entries; the inventory bar listens to the two events.

#include <boost/shared_ptr.hpp>
#include <list>

#include "core/foundation/str.h"
#include "engine/core/Events.h"

namespace lantern_works {

class InventoryEntry;

class InventoryContainer {
public:
    typedef boost::shared_ptr<InventoryEntry> EntryPtr;
    typedef std::list<EntryPtr> EntryList;

    InventoryContainer() = default;
    InventoryContainer(const InventoryContainer&) = delete;
    InventoryContainer& operator=(const InventoryContainer&) = delete;
    virtual ~InventoryContainer() = default;

    virtual const EntryList& GetEntries() const { return entries; }

    // Nothing (and no event) when an entry of the name is there.
    void AddEntry(const EntryPtr& entry);
    bool HasEntry(const KS50::str& name) const;
    // Without may be missing, an unknown name is fatal.
    EntryPtr FindEntry(const KS50::str& name, bool mayBeMissing) const;
    // By identity; empty, without an event, when the entry is not there.
    EntryPtr RemoveEntry(const EntryPtr& entry);

    // (const boost::shared_ptr<InventoryEntry>&)
    SubscriberList entryAddedEvent;
    // (boost::shared_ptr<InventoryEntry>)
    SubscriberList entryRemovedEvent;

private:
    EntryList entries;
};

}  // namespace lantern_works
