#pragma once
// Which visual-item sets of a surface react to the pointer, and how: each
// registered set takes part in hover reports (enter, hover, leave), click
// reports (press, release) or both, hit-tested with its own mask. A set
// registered several times is counted. The registry keeps plain set
// handles: a set is unregistered before it is deleted, and unregistering it
// for the last time also forgets it as hovered.

#include <cstdint>
#include <list>
#include <map>

#include "core/foundation/TRect.h"
#include "engine/core/Events.h"

namespace KS50 {
class TLuaTable;
}

namespace lantern_works {

class VisualItemManager;
class VisualItemSet;

struct ActivityParams {
    enum : uint32_t { kHover = 1, kClick = 2 };

    // Handed to the set's hit test and to the manager's topmost test.
    uint32_t hitTest = 0;
    // kHover and kClick bits; other bits are kept.
    uint32_t activityType = 0;
    int32_t refCount = 1;
};

class ItemSetActivityRegistry {
public:
    typedef std::map<VisualItemSet*, ActivityParams> EntryMap;
    typedef std::list<VisualItemSet*> SetList;

    ItemSetActivityRegistry() = default;
    ItemSetActivityRegistry(const ItemSetActivityRegistry&) = delete;
    ItemSetActivityRegistry& operator=(const ItemSetActivityRegistry&) = delete;

    // A new entry, or the masks united into the entry and its count raised.
    // A null set is ignored.
    void AddItemSet(VisualItemSet* set, const ActivityParams& params);
    // Lowers the count; the entry goes at 0, and the set stops being
    // hovered (without a report). False for a null or unknown set.
    bool RemoveItemSet(VisualItemSet* set);
    // An "activity_stack" list of {item, activityType, hitTest}; names the
    // manager does not know are skipped.
    void LoadFromTable(KS50::TLuaTable* list, VisualItemManager* manager);

    // Fires event once for each qualifying set, in entry order; true when
    // any did. Above hover (activity > 1) the manager must find the set on
    // top at the point, unless forced.
    bool HitTest(const KS50::TPoint& point, uint32_t activity, SubscriberList& event, bool force,
                 VisualItemManager* manager);
    // The topmost click set at the point gets Clicked; handled tells
    // whether one did. Nothing when handled is already set.
    void OnClick(const KS50::TPoint& point, bool& handled, VisualItemManager* manager);
    // Every click set gets Released; handled tells whether one exists.
    void OnRelease(const KS50::TPoint& point, bool& handled, VisualItemManager* manager);
    // Hovered for every hover set under the point, then Left for those the
    // pointer left, then Entered for those it entered.
    void UpdateHover(const KS50::TPoint& point, bool& handled);
    // Left for every hovered set, then none is hovered.
    void ClearHovered();
    // None is hovered, without reports.
    void ForgetHovered() { hovered.clear(); }

    SubscriberList& GetClickedEvent() { return clicked; }
    SubscriberList& GetReleasedEvent() { return released; }
    SubscriberList& GetEnteredEvent() { return entered; }
    SubscriberList& GetHoveredEvent() { return hoveredEvent; }
    SubscriberList& GetLeftEvent() { return left; }
    const EntryMap& GetEntries() const { return entries; }
    const SetList& GetHovered() const { return hovered; }

private:
    static void FireEach(const SetList& sets, const SubscriberList& event);

    SubscriberList clicked;
    SubscriberList released;
    SubscriberList entered;
    SubscriberList hoveredEvent;
    SubscriberList left;
    EntryMap entries;
    SetList hovered;
};

}  // namespace lantern_works
