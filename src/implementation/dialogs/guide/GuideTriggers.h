/*
 * Declares the conditions and actions a group is built from, each telling by Kind which event it
 * answers to. When a group is tried, each Check can hold it back; if none does, every Fire runs,
 * which only the switch and the two generate classes override. Triggers that need the game outside
 * a check keep a reference to the world, and the others reach it through the manager.
 */
#pragma once
// The trigger classes, one per "Type" of a trigger table.

#include "implementation/dialogs/guide/GuideTrigger.h"

namespace lantern_works {

class GuideTimeTrigger : public GuideTrigger {
public:
    GuideTimeTrigger(const KS50::TLuaTable& table, GuideWorld& world);
    int Kind() const override { return 1; }
    // Passes once the surface of the slot has come in and its clock is past
    // the start time: nothing timed on a surface shows while it still comes in.
    bool Check(GuideManager& manager) override;
    // This and the slot are read by GuideManager::TimeComeBack, which sets a returning surface's
    // clock by them.
    uint32_t GetStartTime() const { return startTime; }
    int GetSurfaceSlot() const { return surfaceSlot; }

private:
    GuideWorld& world;
    int surfaceSlot;
    uint32_t startTime;
};

// Looks a logical item up by name until found; a miss looks again next time.
class GuideItemLookup {
public:
    GuideItemLookup(const KS50::str& name, GuideWorld& world) : name(name), world(world) {}
    GuideItem Get();
    const KS50::str& GetName() const { return name; }

private:
    KS50::str name;
    GuideWorld& world;
    // Null until a lookup succeeds, then kept for good.
    GuideItem item = nullptr;
};

// Passes when the item whose state has just changed is the named one and, if a state is given, is
// in it.
class GuideLogicalTrigger : public GuideTrigger {
public:
    GuideLogicalTrigger(const KS50::TLuaTable& table, GuideWorld& world);
    int Kind() const override { return 2; }
    bool Check(GuideManager& manager) override;

private:
    GuideItemLookup item;
    // 0 stands for any state.
    uint32_t logicalState;
};

// Passes when the named item was put on the named placement; both names are needed for it to
// filter at all.
class GuideMissplacedTrigger : public GuideTrigger {
public:
    explicit GuideMissplacedTrigger(const KS50::TLuaTable& table);
    int Kind() const override { return 3; }
    bool Check(GuideManager& manager) override;

private:
    KS50::str logicalName;
    KS50::str placementName;
};

class GuidePlacementClickedTrigger : public GuideTrigger {
public:
    explicit GuidePlacementClickedTrigger(const KS50::TLuaTable& table);
    int Kind() const override { return 5; }
    bool Check(GuideManager& manager) override;

private:
    // Empty accepts any placement.
    KS50::str item;
};

// Passes once a set time has gone by since the trigger was built.
class GuideDurationTrigger : public GuideTrigger {
public:
    GuideDurationTrigger(const KS50::TLuaTable& table, GuideWorld& world);
    int Kind() const override { return 6; }
    bool Check(GuideManager& manager) override;

private:
    // Fixed at construction, on the world's current clock and not on a surface's.
    uint32_t deadline;
};

// Passes a set time after a guide name was raised. It keeps state between checks, so one instance
// must not be shared by groups.
class GuideRelativeTimeTrigger : public GuideTrigger {
public:
    explicit GuideRelativeTimeTrigger(const KS50::TLuaTable& table);
    int Kind() const override { return 7; }
    bool Check(GuideManager& manager) override;

private:
    // A deadline that sums to 0 is still armed, hence the flag of its own.
    bool armed = false;
    // Has a meaning only while armed is set.
    uint32_t deadline = 0;
    uint32_t duration;
    KS50::str name;
};

// Passes only while its own guide name is being raised.
class GuideNameTrigger : public GuideTrigger {
public:
    explicit GuideNameTrigger(const KS50::TLuaTable& table);
    int Kind() const override { return 9; }
    bool Check(GuideManager& manager) override;

private:
    KS50::str name;
};

class GuideClickableClickedTrigger : public GuideTrigger {
public:
    explicit GuideClickableClickedTrigger(const KS50::TLuaTable& table);
    int Kind() const override { return 10; }
    bool Check(GuideManager& manager) override;

private:
    KS50::str clickable;
};

// Condition and action in one: Check wants the item in one state and Fire moves it to another, so
// a group with this trigger fires once per arming.
class GuideLoSwitchTrigger : public GuideTrigger {
public:
    GuideLoSwitchTrigger(const KS50::TLuaTable& table, GuideWorld& world);
    int Kind() const override { return 11; }
    bool Check(GuideManager& manager) override;
    void Fire(GuideManager& manager) override;

private:
    GuideWorld& world;
    GuideItemLookup item;
};

class GuideGenerateNameTrigger : public GuideTrigger {
public:
    GuideGenerateNameTrigger(const KS50::TLuaTable& table, GuideWorld& world);
    int Kind() const override { return 2; }
    // An action only: it never holds its group back, so the group's other triggers decide when it
    // runs.
    bool Check(GuideManager& /*manager*/) override { return true; }
    void Fire(GuideManager& manager) override;

private:
    GuideWorld& world;
    KS50::str name;
};

// Sets how long the HUD stays out, when its group fires; like the class above, it sets no
// condition.
class GuideGenerateAdvHudStayDuration : public GuideTrigger {
public:
    GuideGenerateAdvHudStayDuration(const KS50::TLuaTable& table, GuideWorld& world);
    int Kind() const override { return 13; }
    bool Check(GuideManager& /*manager*/) override { return true; }
    void Fire(GuideManager& manager) override;

private:
    GuideWorld& world;
    // In milliseconds, 2000 when the table gives none.
    uint32_t duration;
};

}  // namespace lantern_works
