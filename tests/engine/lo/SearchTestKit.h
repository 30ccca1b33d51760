#pragma once
// What the hidden-object search tests share: the scene-API fixture with a
// hidden-object screen "room" on the scene layer (the given sets on it), a
// HUD layer and a dialogue layer; a HUD link that records the search's calls
// and makes collect lists; a plain scene item for the clickable row; and the
// driven clock stepped through the screen's effects.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <string>
#include <vector>

#include "SceneApiTestKit.h"
#include "engine/core/Random.h"
#include "engine/lo/LogicalAreaItem.h"
#include "engine/lo/LogicalSceneItem.h"
#include "engine/visualitem/Effects.h"
#include "implementation/surfaces/HiddenObjectGameplaySurface.h"
#include "implementation/surfaces/hud/HoContainer.h"

namespace search_test {

using scene_api_test::Lines;

// A scene item of no class of its own: it rests in its first state and
// shows its state on every change.
class PlainSceneItem : public lantern_works::LogicalSceneItem {
public:
    using LogicalSceneItem::LogicalSceneItem;
    static lantern_works::LogicalItem* Create(lantern_works::PuzzleLogicalBlock* block) {
        return new PlainSceneItem(block);
    }
    bool IsKindOf(unsigned kind) const override { return kind == 2000; }
    bool IsDone() override { return false; }
    void MarkDone(bool) override {}
    bool CheckCompletion() override { return false; }
    void SetDoneState() override { state = 2000; }
    bool SetState(unsigned newState, bool notify) override {
        if (!LogicalSceneItem::SetState(newState, notify)) return false;
        ShowState(false);
        return true;
    }
    bool OnAllSubItemsDone() override { return false; }
};

// The search's side of the HUD, recorded; it makes the collect lists.
class SearchHud : public scene_api_test::RecordingHud {
public:
    using RecordingHud::RecordingHud;
    boost::shared_ptr<lantern_works::HoContainer> CreateHoContainer() override {
        Note("collect list");
        return boost::make_shared<lantern_works::HoContainer>();
    }
    void SetActiveControl(const boost::shared_ptr<lantern_works::HoContainer>& control) override {
        active = control;
        Note(control ? "control shown" : "control cleared");
    }
    boost::shared_ptr<lantern_works::HoContainer> GetActiveControl() override { return active; }
    void DisableMapButton() override { Note("map button off"); }
    void SetCloseInventoryOnEvent(bool) override { Note("close inventory on event"); }
    void SetSearchEnded(bool) override { Note("search ended"); }
    void SetCounterPaused(bool paused) override {
        counterPaused = paused;
        RecordingHud::SetCounterPaused(paused);
    }
    bool IsCounterPaused() override { return counterPaused; }
    void SaveRemainingTime(uint32_t kind) override { Note("save time " + std::to_string(kind)); }
    void RefreshCounters() override { Note("refresh counters"); }
    void SetCountdown(int32_t ms) override { Note("countdown " + std::to_string(ms)); }
    void UpdateShardsCounter() override { Note("shards"); }
    void TransferItemToHud(lantern_works::VisualItemSet* set, uint32_t kind) override {
        Note("fly " + Name(set) + " " + std::to_string(kind));
    }
    void PlayPickEffect(lantern_works::VisualItemSet* set) override { Note("pick effect " + Name(set)); }
    void SetPendingInventoryItem(lantern_works::LogicalItem* item) override {
        Note(std::string("pending ") + (item ? item->GetName().c_str() : "none"));
    }
    void PickToInventory(lantern_works::LogicalItem* item) override {
        Note(std::string("to inventory ") + item->GetName().c_str());
    }
    bool IsBadClickEffectActive() override { return badClickRunning; }
    void ShowBadClickPenalty() override { Note("penalty"); }
    void ShowInfoWindow(const KS50::str& name) override { Note(std::string("info window ") + name.c_str()); }
    bool GetNoMoreWindows() override { return noMoreWindows; }

    static std::string Name(lantern_works::VisualItemSet* set);

    boost::shared_ptr<lantern_works::HoContainer> active;
    bool counterPaused = false;
    bool badClickRunning = false;
    bool noMoreWindows = false;
};

class SearchTest : public scene_api_test::SceneApiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The flow over the location; its screen "room" entered and shown.
    lantern_works::PuzzleLogicalSequence& StartRoom(const std::string& definition);
    // Steps the driven clock by 30 ms at a time, updating the room's effects.
    void Play(uint32_t ms);
    lantern_works::LogicalItem* Item(const char* name) const;
    lantern_works::LogicalAreaItem* Area(const char* name) const;
    lantern_works::VisualItemSet* Set(const char* name) const;
    // Takes the log's lines so far.
    Lines Take();
    bool Has(const std::string& line) const;

    // The sets on the room.
    std::vector<std::string> roomSets;
    boost::shared_ptr<lantern_works::HiddenObjectGameplaySurface> room;
    SearchHud searchHud{&log};
    lantern_works::PuzzleLogicalBlock::ItemCreator previousPlain = nullptr;
    lantern_works::SeedSource previousSeeds;
    uint32_t seed = 7;
};

}  // namespace search_test
