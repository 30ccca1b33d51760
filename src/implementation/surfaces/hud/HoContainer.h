#pragma once
// The collect list of a hidden-object search: one entry per item of the
// round, at most twelve. The HUD draws it; until then it is the model the
// area items fill.

#include <boost/shared_ptr.hpp>
#include <vector>

#include "core/foundation/str.h"
#include "implementation/surfaces/hud/CollectEntry.h"

namespace lantern_works {

class HoContainer {
public:
    typedef boost::shared_ptr<CollectEntry> EntryPtr;
    static constexpr unsigned kMaxEntries = 12;

    virtual ~HoContainer() = default;

    // Appends an entry for the item; the thirteenth is fatal.
    virtual CollectEntry* AddEntry(const KS50::str& itemName);
    // Null when missing is allowed, else fatal.
    CollectEntry* FindEntry(const KS50::str& itemName, bool allowMissing) const;
    // The HUD's check that only blocked entries are left.
    virtual void CheckOnlyBlockedLeft() {}

    const std::vector<EntryPtr>& GetEntries() const { return entries; }

private:
    std::vector<EntryPtr> entries;
};

}  // namespace lantern_works
