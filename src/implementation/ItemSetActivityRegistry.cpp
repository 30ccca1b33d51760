/*
 * Maps each registered set to its masks and a count, and turns pointer positions into events for
 * the sets that qualify. Presses, releases and hover reports all go through HitTest, which differs
 * for them only in the activity bit, the event and whether the geometry counts. UpdateHover then
 * compares the hover sets with the hovered list to find who was entered or left, so that list is
 * the state carried from one pointer move to the next. ClearHovered and the last RemoveItemSet
 * also shrink it.
 */
#include "implementation/ItemSetActivityRegistry.h"

#include <algorithm>
#include <memory>

#include "core/lua/TLuaTable.h"
#include "engine/core/Common.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"

namespace lantern_works {

void ItemSetActivityRegistry::AddItemSet(VisualItemSet* set, const ActivityParams& params) {
    if (!set) return;
    const EntryMap::iterator found = entries.find(set);
    if (found == entries.end()) {
        ActivityParams entry = params;
        // The count starts at 1 whatever the caller's params held.
        entry.refCount = 1;
        entries.emplace(set, entry);
        return;
    }
    // Masks only grow while the entry lives: hover (1) and then click (2) give 3 with a count of
    // 2, and one RemoveItemSet leaves 3 in place.
    found->second.hitTest |= params.hitTest;
    found->second.activityType |= params.activityType;
    ++found->second.refCount;
}

bool ItemSetActivityRegistry::RemoveItemSet(VisualItemSet* set) {
    if (!set) return false;
    const EntryMap::iterator found = entries.find(set);
    if (found == entries.end()) return false;
    if (--found->second.refCount <= 0) {
        entries.erase(found);
        // The caller may delete the set next: a later ClearHovered must not
        // hand it out.
        hovered.remove(set);
    }
    // Also true while other registrations keep the entry.
    return true;
}

void ItemSetActivityRegistry::LoadFromTable(KS50::TLuaTable* list, VisualItemManager* manager) {
    if (!list || !manager) return;
    const int length = list->GetLength();
    for (int index = 1; index <= length; ++index) {
        std::unique_ptr<KS50::TLuaTable> element(list->GetTable(index));
        if (!element) continue;
        VisualItemSet* set = manager->GetSet(element->GetString("item", ""), true);
        if (!set) continue;
        ActivityParams params;
        params.hitTest = SaturateToUnsigned(element->GetNumber("hitTest", 0));
        params.activityType = SaturateToUnsigned(element->GetNumber("activityType", 0));
        AddItemSet(set, params);
    }
}

void ItemSetActivityRegistry::FireEach(const SetList& sets, const SubscriberList& event) {
    for (VisualItemSet* set : sets) FireEvent<VisualItemSet*>(event, set);
}

bool ItemSetActivityRegistry::HitTest(const KS50::TPoint& point, uint32_t activity, SubscriberList& event,
                                      bool force, VisualItemManager* manager) {
    SetList reported;
    for (const EntryMap::value_type& entry : entries) {
        VisualItemSet* set = entry.first;
        const ActivityParams& params = entry.second;
        if (!(params.activityType & activity)) continue;
        if (!force && !set->HitTest(point, params.hitTest)) continue;
        // Only activities above kHover ask for the topmost set, so a click without force and with
        // a null manager reports nothing.
        if (activity > ActivityParams::kHover && !force &&
            !(manager && manager->IsSetUnderPoint(point, params.hitTest, set))) {
            continue;
        }
        // Gathered first and fired after the loop, so a subscriber that changes the entries does
        // not disturb this walk.
        reported.push_back(set);
    }
    FireEach(reported, event);
    return !reported.empty();
}

void ItemSetActivityRegistry::OnClick(const KS50::TPoint& point, bool& handled, VisualItemManager* manager) {
    if (handled) return;
    handled = HitTest(point, ActivityParams::kClick, clicked, false, manager);
}

void ItemSetActivityRegistry::OnRelease(const KS50::TPoint& point, bool& handled,
                                        VisualItemManager* manager) {
    if (handled) return;
    // Forced, so a click set hears the release even when the pointer has moved off it since the
    // press.
    handled = HitTest(point, ActivityParams::kClick, released, true, manager);
}

void ItemSetActivityRegistry::UpdateHover(const KS50::TPoint& point, bool& handled) {
    // HitTest stands first in the condition, so the hovered event goes out even when handled comes
    // in false.
    handled = HitTest(point, ActivityParams::kHover, hoveredEvent, false, nullptr) && handled;
    SetList noted;
    for (const EntryMap::value_type& entry : entries) {
        VisualItemSet* set = entry.first;
        if (!(entry.second.activityType & ActivityParams::kHover)) continue;
        const bool inside = set->HitTest(point, entry.second.hitTest);
        const SetList::iterator found = std::find(hovered.begin(), hovered.end(), set);
        if (inside && found == hovered.end()) {
            hovered.push_back(set);
            // Entered waits for the end of the loop: going from A to B gives Left for A before
            // Entered for B, even if B comes first in the map.
            noted.push_back(set);
        } else if (!inside && found != hovered.end()) {
            // Off the list before the event, so a subscriber reading GetHovered no longer finds
            // it.
            hovered.erase(found);
            FireEvent<VisualItemSet*>(left, set);
        }
    }
    FireEach(noted, entered);
}

void ItemSetActivityRegistry::ClearHovered() {
    if (hovered.empty()) return;
    SetList sets;
    // The list is emptied before the reports, so a ClearHovered called from a subscriber returns
    // at once.
    sets.swap(hovered);
    FireEach(sets, left);
}

}  // namespace lantern_works
