#pragma once
// One condition of a guide entry's trigger group, and one action of it. Each
// trigger answers to one guide event number, checks the manager's current
// event context, and acts when its whole group fires.

#include "core/foundation/str.h"
#include "implementation/dialogs/guide/GuideWorld.h"

namespace KS50 {
class TLuaTable;
}

namespace lantern_works {

class GuideManager;

class GuideTrigger {
public:
    virtual ~GuideTrigger() = default;
    virtual int Kind() const = 0;
    virtual bool Check(GuideManager& manager) = 0;
    virtual void Fire(GuideManager& /*manager*/) {}
};

// Builds the trigger of a table's "Type"; the caller owns it. An unknown type
// is fatal.
GuideTrigger* CreateGuideTrigger(const KS50::TLuaTable& table, GuideWorld& world);

// Names of guide events and clickables compare without letter case.
bool SameGuideName(const KS50::str& a, const KS50::str& b);

}  // namespace lantern_works
