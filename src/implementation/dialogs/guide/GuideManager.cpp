/*
 * Loads the guide entries of each surface from its Lua table and runs guide events through them.
 * An event handler puts its item or name into a context member and calls Dispatch, which walks the
 * HUD's list and then the current surface's; a finish group that matches ends an entry, a start
 * group that matches starts it, and the group's triggers then fire. Those actions can raise
 * further events, so a list dropped meanwhile is kept until the outermost dispatch returns.
 * Surface events choose the current list and end entries whose surface goes.
 */
#include "implementation/dialogs/guide/GuideManager.h"

#include <algorithm>

#include "core/foundation/LogLine.h"
#include "core/lua/TLuaTable.h"
#include "core/lua/TScript.h"
#include "engine/core/Common.h"
#include "engine/core/GameScript.h"
#include "engine/lo/LogicalSequence.h"
#include "implementation/BasicSurface.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/dialogs/guide/BaseGuideEntry.h"
#include "implementation/dialogs/guide/GuideTriggers.h"

namespace lantern_works {

namespace {

bool IsHudName(const KS50::str& name) { return SameGuideName(name, "hud"); }

// The first group of the list that answers to the event and passes every
// check, in order, stopping at the first failure; null when none does.
GuideTriggerGroup* MatchingGroup(GuideTriggerGroups& groups, int event, GuideManager& manager) {
    // One trigger of the event's kind is enough to have the group tried, but all of its triggers
    // must then pass. An empty group answers to nothing.
    for (GuideTriggerGroup& group : groups) {
        bool answers = false;
        for (const auto& trigger : group) answers = answers || trigger->Kind() == event;
        if (!answers) continue;
        bool passes = true;
        for (const auto& trigger : group) {
            // Order within a group matters, as a check can change state: a relative time trigger
            // arms itself in Check. Placed after a trigger that fails, it is not reached and stays
            // unarmed.
            if (!trigger->Check(manager)) {
                passes = false;
                break;
            }
        }
        if (passes) return &group;
    }
    return nullptr;
}

// Every trigger of the group acts, not just the one that answered to the event.
void FireGroup(GuideTriggerGroup& group, GuideManager& manager) {
    for (const auto& trigger : group) trigger->Fire(manager);
}

// Clears a context member when the event's dispatch ends, however it ends.
template <class T>
class ContextScope {
public:
    ContextScope(T& member, const T& value) : member(member) { member = value; }
    ~ContextScope() { member = T(); }
    // A copy would clear the member when it died, while the event might still be running.
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    T& member;
};

}  // namespace

// The list owns its entries, which AddEntry hands over as plain pointers. The destructor is
// defined here because deleting them needs the full BaseGuideEntry type, which the header only
// declares.
GuideManager::EntryList::~EntryList() {
    for (BaseGuideEntry* entry : entries) delete entry;
}

GuideManager::GuideManager(SurfaceContainer* container, std::unique_ptr<GuideWorld> world)
    : container(container), world(std::move(world)) {
    if (!container) return;
    typedef boost::shared_ptr<BasicSurface> Ptr;
    Subscribe(container->GetSurfaceActivatedEvent(),
              new ParametricHandler<GuideManager, Ptr>(this, &GuideManager::OnSurfaceActivated));
    Subscribe(container->GetSurfaceVisibilityChangedEvent(),
              new Parametric2Handler<GuideManager, Ptr, SurfaceVisibility::Visibility>(
                  this, &GuideManager::OnSurfaceVisibility));
}

// The handlers point at this object, so they must be off the container's lists before it goes.
GuideManager::~GuideManager() {
    if (container) {
        Unsubscribe(container->GetSurfaceActivatedEvent(), new SimpleHandler<GuideManager>(this, nullptr));
        Unsubscribe(container->GetSurfaceVisibilityChangedEvent(),
                    new SimpleHandler<GuideManager>(this, nullptr));
    }
    UnfollowLocationFlow();
}

void GuideManager::LoadSurfaceEntries(const KS50::str& surfaceName) {
    // A second call for a loaded surface would add every entry twice.
    if (lists.count(surfaceName)) return;
    // The list is stored before the script is read, so a surface without a table keeps an empty
    // list and is not read again until the list is dropped.
    lists[surfaceName].reset(new EntryList());
    const KS50::str path = world->SurfaceDirectory(surfaceName) + "/tooltips.lua";
    KS50::TScript script;
    script.RunScript("scripts/functions.lua");
    script.DoLuaString("tooltips = LoadOptionalScriptTable(" + QuoteLuaString(path) + ")");
    std::unique_ptr<KS50::TLuaTable> tooltips(script.GetGlobalTable("tooltips"));
    if (!tooltips) return;
    const unsigned count = tooltips->GetLength();
    // Lua arrays count from 1.
    for (unsigned i = 1; i <= count; ++i) {
        std::unique_ptr<KS50::TLuaTable> table(tooltips->GetTable(static_cast<double>(i)));
        if (!table) RaiseFatalError("Unknown publisher type!");
        // The table is freed at the end of each pass, so an entry has to take what it needs from
        // it while being built.
        AddEntry(surfaceName, CreateGuideEntry(*table, *world));
    }
}

// Takes ownership of the entry. This is the only place that sets hudList, so a HUD without entries
// leaves it null and Dispatch skips it.
void GuideManager::AddEntry(const KS50::str& surfaceName, BaseGuideEntry* entry) {
    std::unique_ptr<EntryList>& list = lists[surfaceName];
    if (!list) list.reset(new EntryList());
    list->entries.push_back(entry);
    if (IsHudName(surfaceName)) hudList = list.get();
}

void GuideManager::Dispatch(int event) {
    // Counts nested dispatches: an action that raises another event takes the depth from 1 to 2,
    // and the dropped lists are freed only when it is back at 0.
    ++dispatchDepth;
    DispatchList(event, hudList);
    // Read after the HUD's walk, so if an action there changed the current list, the new one is
    // walked.
    DispatchList(event, currentList);
    if (--dispatchDepth == 0) droppedLists.clear();
}

void GuideManager::DispatchList(int event, EntryList* list) {
    if (!list) return;
    // Actions re-enter; a list dropped meanwhile is kept alive but not walked
    // further.
    for (size_t i = 0; i < list->entries.size() && !list->dropped; ++i) {
        BaseGuideEntry* entry = list->entries[i];
        // Finish groups are checked only while the entry is active, so a relative time trigger in
        // one cannot arm before that.
        if (entry->IsActive()) {
            if (GuideTriggerGroup* group = MatchingGroup(entry->GetFinishGroups(), event, *this)) {
                // The entry finishes before the group fires, so an event raised by the actions
                // meets it already finished.
                entry->Finish();
                FireGroup(*group, *this);
                // The actions may have dropped the list; going on would try to start an entry of a
                // surface that has gone.
                if (list->dropped) return;
            }
        }
        // Tried even after a finish just above, so one event can end an entry and start it again.
        if (GuideTriggerGroup* group = MatchingGroup(entry->GetStartGroups(), event, *this)) {
            entry->Start();
            FireGroup(*group, *this);
        }
    }
}

void GuideManager::ShowGuide(const KS50::str& name) {
    // Sixteen names may be nested; the seventeenth is dropped. The log line is written once until
    // the outermost name returns, so a name that raises itself does not flood the log.
    if (guideDepth >= kMaxGuideDepth) {
        if (!depthLogged) KS50::LogLine((KS50::str("Guide names nest too deep; dropped: ") + name).c_str());
        depthLogged = true;
        return;
    }
    ++guideDepth;
    currentGuideName = name;
    // Event 9 reaches the name triggers. Event 7 follows while the name is still set, because
    // relative time triggers need it to arm.
    Dispatch(9);
    Dispatch(7);
    currentGuideName = KS50::str();
    if (--guideDepth == 0) depthLogged = false;
}

// Event 7 is sent here with no name set, unless a name is being raised, so it lets armed relative
// times run out but arms none.
void GuideManager::DispatchTimeEvents() {
    Dispatch(1);
    Dispatch(6);
    Dispatch(7);
}

// Goes through every loaded list, not just the current one. Finish must not drop a list or add
// entries here, as that would break the loops.
void GuideManager::FinishEntries(uint32_t kind) {
    for (auto& named : lists)
        for (BaseGuideEntry* entry : named.second->entries)
            if (entry->IsActive() && (kind == 0 || entry->Kind() == static_cast<int>(kind))) entry->Finish();
}

void GuideManager::FinishBalloonEntry(Balloon* balloon) {
    for (auto& named : lists) {
        for (BaseGuideEntry* entry : named.second->entries) {
            // The kind is tested before the cast below, which is valid only for balloon entries.
            if (!entry->IsActive() || entry->Kind() != 3) continue;
            BalloonGuideEntry* shown = static_cast<BalloonGuideEntry*>(entry);
            // An entry without a balloon is passed over, so a null argument matches nothing.
            if (shown->GetBalloon() && shown->GetBalloon().get() == static_cast<void*>(balloon))
                shown->Finish();
        }
    }
}

void GuideManager::OnSurfaceActivated(boost::shared_ptr<BasicSurface> surface) {
    if (!surface) return;
    // Done before the close-up's list becomes current, while the scene's balloons are still to be
    // ended.
    if (world->SlotOf(surface.get()) == ContainerSurfaceType::kZoomin) FinishSceneBalloons();
    ActivateList(surface->GetName());
}

void GuideManager::FinishSceneBalloons() {
    // A close-up covers the scene: a balloon pointing into the scene would lie
    // over the close-up, and as only the close-up's list is dispatched now,
    // nothing would finish it until the close-up closed.
    for (auto& named : lists) {
        for (BaseGuideEntry* entry : named.second->entries) {
            if (!entry->IsActive() || entry->Kind() != 3) continue;
            if (static_cast<BalloonGuideEntry*>(entry)->GetSurface() == ContainerSurfaceType::kScene)
                entry->Finish();
        }
    }
}

void GuideManager::ActivateList(const KS50::str& surfaceName) {
    LoadSurfaceEntries(surfaceName);
    // Never null, as the load above leaves at least an empty list under the name.
    currentList = lists[surfaceName].get();
}

void GuideManager::OnSurfaceVisibility(boost::shared_ptr<BasicSurface> surface,
                                       SurfaceVisibility::Visibility visibility) {
    if (!surface) return;
    if (visibility == SurfaceVisibility::kShown) {
        TimeComeBack(*surface);
        return;
    }
    if (visibility != SurfaceVisibility::kDisappearing) return;
    if (world->SlotOf(surface.get()) == ContainerSurfaceType::kScene) {
        // Must come before the drop, since it finds entries only through the lists still in the
        // map.
        FinishEntries(0);
        // Dropping the list also discards its triggers' state, such as armed deadlines; the next
        // activation builds it anew from the script.
        DropList(surface->GetName());
        currentList = nullptr;
        return;
    }
    // Any other surface takes its own entries with it, however it goes (its
    // Close, a close-up or a screen taking its place): a balloon of a talk
    // would otherwise stay over whatever comes next, and nothing of the list
    // starts again until the surface is back.
    auto found = lists.find(surface->GetName());
    if (found == lists.end()) return;
    for (BaseGuideEntry* entry : found->second->entries)
        if (entry->IsActive()) entry->Finish();
    // Another surface may have become current before this one began to go, and its list must stay.
    if (currentList == found->second.get()) currentList = nullptr;
}

// Sets the clock of a surface that is back so that its next due entry comes soon. Say its entries
// start at 1000 and 5000 and the first is spent: lead is 1000 and next is 5000. A clock at 9000 is
// reset to 5000, one at 2000 to 4000, and one at 4500 is left alone, as only 500 remain.
void GuideManager::TimeComeBack(BasicSurface& surface) {
    // The next entry said once (its group spends an armed toggle) that waits
    // on the surface's clock, and the earliest time any such entry waits for.
    auto found = lists.find(surface.GetName());
    if (found == lists.end()) return;
    const int slot = world->SlotOf(&surface);
    // Kept apart from lead because 0 is a valid start time; due does the same for next.
    bool any = false;
    uint32_t lead = 0;
    bool due = false;
    uint32_t next = 0;
    for (BaseGuideEntry* entry : found->second->entries) {
        for (const GuideTriggerGroup& group : entry->GetStartGroups()) {
            bool timed = false;
            bool once = false;
            bool armed = true;
            bool foreign = false;
            uint32_t start = 0;
            for (const std::unique_ptr<GuideTrigger>& trigger : group) {
                if (trigger->Kind() == 1) {
                    const GuideTimeTrigger& time = static_cast<const GuideTimeTrigger&>(*trigger);
                    // A time on another surface's clock rules the group out, as resetting this
                    // clock would not bring it nearer.
                    foreign = foreign || time.GetSurfaceSlot() != slot;
                    // All times of a group must have passed, so the latest one counts.
                    start = timed ? std::max(start, time.GetStartTime()) : time.GetStartTime();
                    timed = true;
                } else if (trigger->Kind() == 11) {
                    once = true;
                    armed = armed && trigger->Check(*this);
                } else {
                    // Any other trigger may wait for more than time, so such a group counts for
                    // lead but never for next.
                    armed = false;
                }
            }
            if (!timed || !once || foreign) continue;
            // Spent groups count too: lead is the wait of a fresh start.
            lead = any ? std::min(lead, start) : start;
            any = true;
            if (armed && !entry->IsActive()) {
                next = due ? std::min(next, start) : start;
                due = true;
            }
        }
    }
    if (!due) return;
    // The surface back goes on with that entry, said whole from its start
    // (one cut when the surface went is said again in full), and waits no
    // longer for it than its first entry waits on a fresh start.
    const uint32_t now = surface.GetClock()->GetTime();
    if (now > next)
        surface.GetClock()->Reset(next);
    else if (next - now > lead)
        surface.GetClock()->Reset(next - lead);
}

void GuideManager::DropList(const KS50::str& surfaceName) {
    auto found = lists.find(surfaceName);
    if (found == lists.end()) return;
    std::unique_ptr<EntryList> list = std::move(found->second);
    lists.erase(found);
    // Both pointers are cleared before the list can be freed, or the next dispatch would walk
    // freed memory.
    if (hudList == list.get()) hudList = nullptr;
    if (currentList == list.get()) currentList = nullptr;
    // A running dispatch may stand inside this list. With none running, the list and its entries
    // are deleted on return.
    if (dispatchDepth > 0) {
        list->dropped = true;
        droppedLists.push_back(std::move(list));
    }
}

void GuideManager::OnItemStateChanged(LogicalItem* item) {
    ContextScope<GuideItem> scope(eventItem, item);
    Dispatch(2);
}

// The placement is the first item and the placed item the second; GuideMissplacedTrigger relies on
// that order.
void GuideManager::OnMisplacedItemPlaced(LogicalItem* placement, LogicalItem* item) {
    ContextScope<GuideItem> first(eventFirstItem, placement);
    ContextScope<GuideItem> second(eventSecondItem, item);
    Dispatch(3);
}

void GuideManager::OnItemClicked(LogicalItem* item) {
    ContextScope<GuideItem> scope(clickedItem, item);
    Dispatch(5);
}

void GuideManager::OnClickableClicked(KS50::str name) {
    ContextScope<KS50::str> scope(clickedName, name);
    Dispatch(10);
}

void GuideManager::FollowLocationFlow() {
    PuzzleLogicalSequence* flow = PuzzleLogicalSequence::GetInstance();
    if (!flow) return;
    // Following the same flow twice would otherwise deliver each event twice.
    UnfollowLocationFlow();
    Subscribe(flow->itemStateChangedEvent,
              new ParametricHandler<GuideManager, LogicalItem*>(this, &GuideManager::OnItemStateChanged));
    Subscribe(flow->itemPairEvent, new Parametric2Handler<GuideManager, LogicalItem*, LogicalItem*>(
                                       this, &GuideManager::OnMisplacedItemPlaced));
    Subscribe(flow->placementClickedEvent,
              new ParametricHandler<GuideManager, LogicalItem*>(this, &GuideManager::OnItemClicked));
    Subscribe(flow->itemClickedEvent,
              new ParametricHandler<GuideManager, KS50::str>(this, &GuideManager::OnClickableClicked));
    followedFlow = flow;
}

void GuideManager::UnfollowLocationFlow() {
    // A flow that is no longer the current instance may be gone, so its subscriber lists are not
    // touched and the pointer is just forgotten.
    if (!followedFlow || followedFlow != PuzzleLogicalSequence::GetInstance()) {
        followedFlow = nullptr;
        return;
    }
    for (SubscriberList* list : {&followedFlow->itemStateChangedEvent, &followedFlow->itemPairEvent,
                                 &followedFlow->placementClickedEvent, &followedFlow->itemClickedEvent})
        Unsubscribe(*list, new SimpleHandler<GuideManager>(this, nullptr));
    followedFlow = nullptr;
}

// Null means not loaded or dropped; a surface loaded without a table gives an empty list.
const std::vector<BaseGuideEntry*>* GuideManager::FindList(const KS50::str& surfaceName) const {
    auto found = lists.find(surfaceName);
    return found == lists.end() ? nullptr : &found->second->entries;
}

}  // namespace lantern_works
