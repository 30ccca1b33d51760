/*
 * Implements the conditions and actions that trigger groups are made of, and the factory that
 * picks a class by the "Type" of a Lua table. Constructors read their keys once and keep no table.
 * Checks compare those values with the manager's event context, an item's state or a clock, and
 * most leave the trigger as it was; the relative time trigger arms itself there, and item lookups
 * keep what they find. Clock comparisons are strict, so a time passes only once it is exceeded.
 */
#include "implementation/dialogs/guide/GuideTriggers.h"

#include <limits>

#include "core/lua/TLuaTable.h"
#include "engine/core/Common.h"
#include "implementation/dialogs/guide/GuideManager.h"

namespace lantern_works {

namespace {

uint32_t UnsignedKey(const KS50::TLuaTable& table, const char* key, uint32_t fallback) {
    return SaturateToUnsigned(table.GetNumber(key, fallback));
}

// A deadline far enough out never passes: the sum does not wrap.
uint32_t DeadlineAfter(uint32_t now, uint32_t duration) {
    // With now at 4294967000 there is room for 295 more, so a duration of 1000 gives the top
    // value, which no clock reading can exceed.
    const uint32_t top = std::numeric_limits<uint32_t>::max();
    return duration > top - now ? top : now + duration;
}

}  // namespace

bool SameGuideName(const KS50::str& a, const KS50::str& b) {
    return a.compare(b, KS50::str::kIgnoreCase) == 0;
}

// Looked up on first use and not on construction, as the item need not exist yet when the table is
// loaded. Once found, the handle is kept and not looked up again.
GuideItem GuideItemLookup::Get() {
    if (!item) item = world.FindItem(name);
    return item;
}

GuideTimeTrigger::GuideTimeTrigger(const KS50::TLuaTable& table, GuideWorld& world)
    : world(world),
      surfaceSlot(SaturateToInt(table.GetNumber("Surface", 0))),
      startTime(UnsignedKey(table, "StartTime", 0)) {}

bool GuideTimeTrigger::Check(GuideManager& /*manager*/) {
    // A start time of 1000 passes at 1001, not at 1000.
    return world.HasComeIn(surfaceSlot) && world.SurfaceClockTime(surfaceSlot) > startTime;
}

GuideLogicalTrigger::GuideLogicalTrigger(const KS50::TLuaTable& table, GuideWorld& world)
    : item(table.GetString("LogicalName", KS50::str()), world),
      logicalState(UnsignedKey(table, "LogicalState", 0)) {}

bool GuideLogicalTrigger::Check(GuideManager& manager) {
    const GuideItem found = item.Get();
    // The event item is set only while an item state event runs, so at other times the group
    // cannot pass.
    if (!found || manager.GetEventItem() != found) return false;
    // A LogicalState of 0, also the default, accepts any state. The state is read now, so it is
    // the one the item has at the check.
    return logicalState == 0 || logicalState == manager.GetWorld().ItemState(found);
}

GuideMissplacedTrigger::GuideMissplacedTrigger(const KS50::TLuaTable& table)
    : logicalName(table.GetString("LogicalName", KS50::str())),
      placementName(table.GetString("PlacementName", KS50::str())) {}

bool GuideMissplacedTrigger::Check(GuideManager& manager) {
    // With either name left out the trigger accepts any pair, and passes even when no pair event
    // is running.
    if (logicalName.length() == 0 || placementName.length() == 0) return true;
    const GuideItem first = manager.GetEventFirstItem();
    const GuideItem second = manager.GetEventSecondItem();
    if (!first || !second) return false;
    GuideWorld& world = manager.GetWorld();
    // Item names are compared with plain equality, not with SameGuideName as guide names are.
    return world.ItemName(second) == logicalName && world.ItemName(first) == placementName;
}

GuidePlacementClickedTrigger::GuidePlacementClickedTrigger(const KS50::TLuaTable& table)
    : item(table.GetString("Item", KS50::str())) {}

bool GuidePlacementClickedTrigger::Check(GuideManager& manager) {
    // Without an item name any clicked placement will do.
    if (item.length() == 0) return true;
    const GuideItem clicked = manager.GetClickedItem();
    return clicked && manager.GetWorld().ItemName(clicked) == item;
}

// The time runs from the building of the trigger, when the surface's table is loaded, and not from
// the start of its entry.
GuideDurationTrigger::GuideDurationTrigger(const KS50::TLuaTable& table, GuideWorld& world)
    : deadline(DeadlineAfter(world.Now(), UnsignedKey(table, "Duration", 0))) {}

bool GuideDurationTrigger::Check(GuideManager& manager) { return manager.GetWorld().Now() > deadline; }

GuideRelativeTimeTrigger::GuideRelativeTimeTrigger(const KS50::TLuaTable& table)
    : duration(UnsignedKey(table, "Duration", 0)), name(table.GetString("Name", KS50::str())) {}

// Works in two steps: the check that sees its name arms the trigger, and later checks only compare
// the clock. With a duration of 500 and the name raised at 2000, the deadline is 2500 and the
// trigger passes from 2501 on.
bool GuideRelativeTimeTrigger::Check(GuideManager& manager) {
    // Once armed it stays so, and raising the name again does not move the deadline.
    if (armed) return manager.GetWorld().Now() > deadline;
    const KS50::str& current = manager.GetCurrentGuideName();
    if (current.length() == 0 || !SameGuideName(current, name)) return false;
    armed = true;
    deadline = DeadlineAfter(manager.GetWorld().Now(), duration);
    // The arming check itself fails, so even a duration of 0 waits for a later check.
    return false;
}

GuideNameTrigger::GuideNameTrigger(const KS50::TLuaTable& table)
    : name(table.GetString("Name", KS50::str())) {}

bool GuideNameTrigger::Check(GuideManager& manager) {
    const KS50::str& current = manager.GetCurrentGuideName();
    // Without the length test, a trigger with no name would match whenever no guide name is being
    // raised.
    return current.length() != 0 && SameGuideName(current, name);
}

GuideClickableClickedTrigger::GuideClickableClickedTrigger(const KS50::TLuaTable& table)
    : clickable(table.GetString("Clickable", KS50::str())) {}

bool GuideClickableClickedTrigger::Check(GuideManager& manager) {
    // Outside a click event the clicked name is empty, so a trigger that names a clickable fails
    // then.
    return clickable.length() == 0 || SameGuideName(manager.GetClickedName(), clickable);
}

GuideLoSwitchTrigger::GuideLoSwitchTrigger(const KS50::TLuaTable& table, GuideWorld& world)
    : world(world), item(table.GetString("Item", KS50::str()), world) {}

// An item that cannot be found fails the check, which keeps the whole group from firing.
bool GuideLoSwitchTrigger::Check(GuideManager& /*manager*/) {
    const GuideItem found = item.Get();
    return found && world.ItemState(found) == 4001;
}

void GuideLoSwitchTrigger::Fire(GuideManager& /*manager*/) {
    // Moves the item out of the state Check asks for, so the group cannot pass again until
    // something sets it back. This is what makes an entry play once.
    if (const GuideItem found = item.Get()) world.SetItemState(found, 5000);
}

GuideGenerateNameTrigger::GuideGenerateNameTrigger(const KS50::TLuaTable& table, GuideWorld& world)
    : world(world), name(table.GetString("Name", KS50::str())) {}

// Goes through the world, not the manager handed in, and can start a nested dispatch before the
// rest of the group has fired.
void GuideGenerateNameTrigger::Fire(GuideManager& /*manager*/) { world.RaiseGuideName(name); }

GuideGenerateAdvHudStayDuration::GuideGenerateAdvHudStayDuration(const KS50::TLuaTable& table,
                                                                 GuideWorld& world)
    : world(world), duration(UnsignedKey(table, "Duration", 2000)) {}

void GuideGenerateAdvHudStayDuration::Fire(GuideManager& /*manager*/) { world.SetHudCloseDelay(duration); }

// The trigger is built for its group to own. A table without "Type" reads as 0 and ends in the
// fatal default, as do 4 and 8, which have no class.
GuideTrigger* CreateGuideTrigger(const KS50::TLuaTable& table, GuideWorld& world) {
    switch (SaturateToInt(table.GetNumber("Type", 0))) {
        case 1:
            return new GuideTimeTrigger(table, world);
        case 2:
            return new GuideLogicalTrigger(table, world);
        case 3:
            return new GuideMissplacedTrigger(table);
        case 5:
            return new GuidePlacementClickedTrigger(table);
        case 6:
            return new GuideDurationTrigger(table, world);
        case 7:
            return new GuideRelativeTimeTrigger(table);
        case 9:
            return new GuideNameTrigger(table);
        case 10:
            return new GuideClickableClickedTrigger(table);
        case 11:
            return new GuideLoSwitchTrigger(table, world);
        case 12:
            return new GuideGenerateNameTrigger(table, world);
        case 13:
            return new GuideGenerateAdvHudStayDuration(table, world);
        default:
            RaiseFatalError("Can not recognize trigger type");
    }
}

}  // namespace lantern_works
