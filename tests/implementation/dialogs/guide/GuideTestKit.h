#pragma once
// A recording world and Lua tables for the guide's tests.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/lua/TLuaTable.h"
#include "core/lua/TScript.h"
#include "implementation/dialogs/guide/BaseGuideEntry.h"
#include "implementation/dialogs/guide/GuideManager.h"
#include "support/GameTestKit.h"

namespace guide_test {

using KS50::str;
using lantern_works::GuideBalloon;
using lantern_works::GuideItem;

struct FakeItem {
    std::string name;
    uint32_t state = 0;
};

// The handle the flow's events carry for a fake item (never dereferenced as
// a logical item: the world reads it back).
inline lantern_works::LogicalItem* AsItem(FakeItem& item) {
    return reinterpret_cast<lantern_works::LogicalItem*>(&item);
}

// Records what the guide asks of the game; items and balloons are its own.
class RecordingWorld : public lantern_works::GuideWorld {
public:
    std::map<std::string, std::unique_ptr<FakeItem>> items;
    std::map<int, uint32_t> surfaceClocks;
    std::map<std::string, KS50::TVec2> pictures;
    std::map<std::string, std::string> directories;
    uint32_t now = 0;
    std::vector<std::string> log;
    uint32_t hudDelay = 0;
    int lookups = 0;
    // What a raised name does (the manager's ShowGuide in the wiring).
    lantern_works::GuideManager* manager = nullptr;
    std::function<void(FakeItem&)> onSetState;

    FakeItem& Item(const std::string& name, uint32_t state = 0) {
        std::unique_ptr<FakeItem>& item = items[name];
        if (!item) item.reset(new FakeItem{name, state});
        item->state = state;
        return *item;
    }

    GuideItem FindItem(const str& name) override {
        ++lookups;
        auto found = items.find(name.c_str());
        return found == items.end() ? nullptr : found->second.get();
    }
    str ItemName(GuideItem item) override { return static_cast<FakeItem*>(item)->name.c_str(); }
    uint32_t ItemState(GuideItem item) override { return static_cast<FakeItem*>(item)->state; }
    void SetItemState(GuideItem item, uint32_t state) override {
        FakeItem& fake = *static_cast<FakeItem*>(item);
        fake.state = state;
        log.push_back("state " + fake.name + " " + std::to_string(state));
        if (onSetState) onSetState(fake);
    }
    uint32_t SurfaceClockTime(int slot) override {
        auto found = surfaceClocks.find(slot);
        if (found == surfaceClocks.end()) lantern_works::RaiseFatalError("Can not locate surface by type");
        return found->second;
    }
    // Slots whose surface has not come in yet.
    std::set<int> comingIn;
    bool HasComeIn(int slot) override { return !comingIn.count(slot); }
    uint32_t Now() override { return now; }
    KS50::TVec2 PicturePosition(int slot, const str& setName) override {
        if (!surfaceClocks.count(slot)) lantern_works::RaiseFatalError("Can not locate surface by type");
        return pictures[setName.c_str()];
    }
    // The slot of each surface; any other is in the scene's.
    std::map<const void*, int> slots;
    int SlotOf(const void* surface) override {
        auto found = slots.find(surface);
        return found == slots.end() ? 1 : found->second;
    }
    str SurfaceDirectory(const str& surfaceName) override {
        auto found = directories.find(surfaceName.c_str());
        return found == directories.end() ? str("guide/") + surfaceName : str(found->second.c_str());
    }
    GuideBalloon AddBalloon(const KS50::TPoint& anchor, const str& text, const str& itemName,
                            bool imperishable) override {
        const int id = ++balloons;
        log.push_back("add " + std::to_string(id) + " " + std::to_string(anchor.x) + "," +
                      std::to_string(anchor.y) + " " + text.c_str() + " " + itemName.c_str() +
                      (imperishable ? " imperishable" : ""));
        return GuideBalloon(new int(id));
    }
    void SetBalloonArrow(const GuideBalloon& balloon, bool shown) override {
        log.push_back("arrow " + std::to_string(*static_cast<int*>(balloon.get())) +
                      (shown ? " on" : " off"));
    }
    void HideBalloon(const GuideBalloon& balloon) override {
        log.push_back("hide " + std::to_string(*static_cast<int*>(balloon.get())));
    }
    void SetHudCloseDelay(uint32_t ms) override { hudDelay = ms; }
    void RaiseGuideName(const str& name) override {
        log.push_back(std::string("raise ") + name.c_str());
        if (manager) manager->ShowGuide(name);
    }

private:
    int balloons = 0;
};

// A Lua table from a constructor expression, alive as long as its script.
class LuaTables {
public:
    std::unique_ptr<KS50::TLuaTable> Make(const std::string& expression) {
        script.DoLuaString(("made_table = " + expression).c_str());
        return std::unique_ptr<KS50::TLuaTable>(script.GetGlobalTable("made_table"));
    }

private:
    KS50::TScript script;
};

}  // namespace guide_test
