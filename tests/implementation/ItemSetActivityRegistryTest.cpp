/*
 * Checks how the registry counts registrations per set and turns clicks, releases and pointer
 * moves into events. The fixture lays out three pictures, two of them overlapping, and a ReportLog
 * subscribed to the five events writes each one as a line. Tests register sets through Add, feed
 * points to the registry and then Take the lines gathered so far. The registry remembers the
 * hovered sets between moves, so the order of calls within a test decides which entered and left
 * reports appear.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "engine/visualitem/VisualItemTestKit.h"
#include "implementation/ItemSetActivityRegistry.h"
#include "implementation/SurfaceTestKit.h"

using namespace lantern_works;
using item_test::RecordingTexture;
using KS50::TPoint;
using surface_test::Lines;

namespace {

// Writes "<event>:<set>" for each report of a registry.
class ReportLog {
public:
    explicit ReportLog(ItemSetActivityRegistry& registry) {
        Listen(registry.GetClickedEvent(), &ReportLog::Clicked);
        Listen(registry.GetReleasedEvent(), &ReportLog::Released);
        Listen(registry.GetEnteredEvent(), &ReportLog::Entered);
        Listen(registry.GetHoveredEvent(), &ReportLog::Hovered);
        Listen(registry.GetLeftEvent(), &ReportLog::Left);
    }
    // Swapping with an empty list hands over the lines and empties the log, so each Take gives
    // just the reports since the one before.
    Lines Take() {
        Lines taken;
        taken.swap(lines);
        return taken;
    }

private:
    typedef void (ReportLog::*Member)(VisualItemSet*);
    // The handler keeps a plain pointer to its proxy. Each proxy is allocated on its own, so its
    // address stays valid when the vector grows.
    void Listen(SubscriberList& event, Member member) {
        // One subscriber per target and list: a proxy target per event.
        proxies.emplace_back(new Proxy{this, member});
        Subscribe(event, new ParametricHandler<Proxy, VisualItemSet*>(proxies.back().get(), &Proxy::Call));
    }
    // Pairs the log with one of its members, so that a handler calling Call on the proxy ends up
    // in Clicked, Released and so on.
    struct Proxy {
        ReportLog* log;
        Member member;
        void Call(VisualItemSet* set) { (log->*member)(set); }
    };
    void Note(const char* what, VisualItemSet* set) {
        lines.push_back(std::string(what) + ":" + set->GetName().c_str());
    }
    void Clicked(VisualItemSet* set) { Note("clicked", set); }
    void Released(VisualItemSet* set) { Note("released", set); }
    void Entered(VisualItemSet* set) { Note("entered", set); }
    void Hovered(VisualItemSet* set) { Note("hovered", set); }
    void Left(VisualItemSet* set) { Note("left", set); }

    std::vector<std::unique_ptr<Proxy>> proxies;
    Lines lines;
};

const uint32_t kRect = 1;

// The part before the first colon: "left:far" gives "left".
std::string KindOf(const std::string& line) { return line.substr(0, line.find(':')); }

// Reports keep their order of kinds; within a kind they are sorted.
Lines SortedByKind(Lines lines) {
    std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
        return KindOf(a) == KindOf(b) && a < b;
    });
    return lines;
}  // hit-test mask: the picture's rectangle only

// Sets "a" (0..64 x 0..32), "b" over its right half (32..96) and "far" at
// (500, 500), each 64 x 32, drawn in that order.
class RegistryTest : public surface_test::SurfaceTest {
protected:
    // The texture goes into the cache under "pics/pic.png", the folder prefix plus the table's
    // image name, before LoadItems asks for it.
    void SetUp() override {
        surface_test::SurfaceTest::SetUp();
        texture = RecordingTexture::Make("pic.png", 64, 32);
        TextureCache::Insert("pics/pic.png", texture);
        manager.reset(new VisualItemManager());
        manager->LoadItems(*Table(R"({Textures = {{image = 'pic.png', width = 64, height = 32}}, Items = {
            {name = 'a', selectable = true, image = {image = 'pic.png', x = 0, y = 0}},
            {name = 'b', selectable = true, image = {image = 'pic.png', x = 32, y = 0}},
            {name = 'far', selectable = true, image = {image = 'pic.png', x = 500, y = 500}},
        }})"),
                           "pics/", -1, false);
    }
    // The manager and its sets go first, then the texture they draw with, and the base fixture
    // last.
    void TearDown() override {
        manager.reset();
        texture.reset();
        surface_test::SurfaceTest::TearDown();
    }
    VisualItemSet* Set(const char* name) { return manager->GetSet(name, false); }
    // Registers a set by its name in the manager; calling it twice for one name counts a second
    // registration.
    void Add(const char* name, uint32_t activity, uint32_t hitTest = kRect) {
        ActivityParams params;
        params.activityType = activity;
        params.hitTest = hitTest;
        registry.AddItemSet(Set(name), params);
    }

    boost::shared_ptr<RecordingTexture> texture;
    std::unique_ptr<VisualItemManager> manager;
    ItemSetActivityRegistry registry;
    // Must stay below registry: members are initialised in the order of declaration, and the log
    // subscribes to the registry as it is built.
    ReportLog reports{registry};
};

TEST_F(RegistryTest, RegistrationsAreCountedAndTheirMasksUnited) {
    // The second call joins the existing entry: the activity bits unite to 11, which is 8 plus the
    // 3 of click and hover, and the hit-test masks 1 and 4 to 5.
    Add("a", ActivityParams::kHover, 1);
    Add("a", ActivityParams::kClick | 8, 4);
    ASSERT_EQ(registry.GetEntries().size(), 1u);
    const ActivityParams& entry = registry.GetEntries().at(Set("a"));
    EXPECT_EQ(entry.activityType, 11u);
    EXPECT_EQ(entry.hitTest, 5u);
    EXPECT_EQ(entry.refCount, 2);

    // The first removal only lowers the count from 2 to 1; the united mask stays 11, since the
    // bits of a single registration are not taken back. The second removal erases the entry, and a
    // third finds nothing and answers false.
    EXPECT_TRUE(registry.RemoveItemSet(Set("a")));
    ASSERT_EQ(registry.GetEntries().size(), 1u);
    EXPECT_EQ(registry.GetEntries().at(Set("a")).activityType, 11u);
    EXPECT_EQ(registry.GetEntries().at(Set("a")).refCount, 1);
    EXPECT_TRUE(registry.RemoveItemSet(Set("a")));
    EXPECT_TRUE(registry.GetEntries().empty());
    EXPECT_FALSE(registry.RemoveItemSet(Set("a")));
    EXPECT_FALSE(registry.RemoveItemSet(nullptr));
    // A null set is ignored, on adding as on removing.
    registry.AddItemSet(nullptr, ActivityParams());
    EXPECT_TRUE(registry.GetEntries().empty());
}

TEST_F(RegistryTest, PointerReportsFollowTheActivities) {
    Add("a", ActivityParams::kClick | ActivityParams::kHover);
    Add("b", ActivityParams::kClick | ActivityParams::kHover);
    Add("far", ActivityParams::kClick);
    // The rows run in order on one registry, so hover state carries over: at (40, 12) nothing is
    // entered because the row before already entered both sets. handledBefore is the flag passed
    // in, handled the value expected back. An event already handled gives no click or release
    // report, yet hover is still tracked.
    const struct {
        const char* what;
        TPoint point;
        bool handledBefore;
        bool handled;
        Lines reports;
    } rows[] = {
        // Where a and b overlap only the one on top is clicked.
        {"click", TPoint(40, 10), false, true, {"clicked:b"}},
        {"click", TPoint(10, 10), false, true, {"clicked:a"}},
        {"click", TPoint(300, 300), false, false, {}},
        {"click", TPoint(40, 10), true, true, {}},
        // A release reaches every click set, wherever the pointer is.
        {"release", TPoint(300, 300), false, true, {"released:a", "released:b", "released:far"}},
        {"release", TPoint(300, 300), true, true, {}},
        // Overlapping hover sets are both entered; hovering never handles.
        {"hover", TPoint(40, 10), false, false, {"hovered:a", "hovered:b", "entered:a", "entered:b"}},
        {"hover", TPoint(40, 12), false, false, {"hovered:a", "hovered:b"}},
        {"hover", TPoint(10, 10), true, true, {"hovered:a", "left:b"}},
        {"hover", TPoint(300, 300), true, false, {"left:a"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.what) + " at " + std::to_string(row.point.x) + "," +
                     std::to_string(row.point.y));
        // The registry both reads and writes the flag, so each row works on its own copy.
        bool handled = row.handledBefore;
        const std::string what(row.what);
        if (what == "click") registry.OnClick(row.point, handled, manager.get());
        if (what == "release") registry.OnRelease(row.point, handled, manager.get());
        if (what == "hover") registry.UpdateHover(row.point, handled);
        EXPECT_EQ(handled, row.handled);
        // Sets are walked in handle order: sort within each kind of report.
        EXPECT_EQ(SortedByKind(reports.Take()), SortedByKind(row.reports));
    }
}

TEST_F(RegistryTest, AReleaseWithoutClickSetsIsNotHandled) {
    Add("a", ActivityParams::kHover);
    bool handled = false;
    // The point lies on "a", but that set is registered for hover only, so the release finds no
    // one to tell.
    registry.OnRelease(TPoint(10, 10), handled, manager.get());
    EXPECT_FALSE(handled);
    EXPECT_EQ(reports.Take(), Lines{});
}

TEST_F(RegistryTest, WithinOneMoveHoveredComesBeforeLeftBeforeEntered) {
    Add("far", ActivityParams::kHover);
    Add("a", ActivityParams::kHover);
    Add("b", ActivityParams::kHover);
    bool handled = false;
    // The first move enters "a", the second leaves it for "far"; Take then throws those reports
    // away, leaving "far" as the one hovered set.
    registry.UpdateHover(TPoint(10, 10), handled);
    registry.UpdateHover(TPoint(510, 510), handled);
    reports.Take();
    registry.UpdateHover(TPoint(40, 10), handled);
    // Entries walk in set-handle order; compare within each kind only.
    Lines lines = reports.Take();
    // Two hovered (a, b), one left (far) and two entered (a, b) make five. The size is asserted
    // because the lines below are read by index.
    ASSERT_EQ(lines.size(), 5u);
    const auto kind = &KindOf;
    EXPECT_EQ(kind(lines[0]), "hovered");
    EXPECT_EQ(kind(lines[1]), "hovered");
    EXPECT_EQ(lines[2], "left:far");
    EXPECT_EQ(kind(lines[3]), "entered");
    EXPECT_EQ(kind(lines[4]), "entered");

    // Clearing reports left for both hovered sets and empties the list, so the second call has
    // nothing to report.
    registry.ClearHovered();
    Lines left = reports.Take();
    EXPECT_EQ(left.size(), 2u);
    EXPECT_TRUE(registry.GetHovered().empty());
    registry.ClearHovered();
    EXPECT_EQ(reports.Take(), Lines{});
}

TEST_F(RegistryTest, ForgettingTheHoveredSetsReportsNothing) {
    Add("a", ActivityParams::kHover);
    bool handled = false;
    registry.UpdateHover(TPoint(10, 10), handled);
    reports.Take();
    // Forgetting drops the hovered sets silently. ClearHovered then finds none, and the next move
    // over "a" counts as entering it anew.
    registry.ForgetHovered();
    registry.ClearHovered();
    EXPECT_EQ(reports.Take(), Lines{});
    registry.UpdateHover(TPoint(10, 10), handled);
    EXPECT_EQ(reports.Take(), (Lines{"hovered:a", "entered:a"}));
}

TEST_F(RegistryTest, AHoveredSetThatIsRemovedAndDeletedIsNeverReportedAgain) {
    Add("a", ActivityParams::kHover);
    Add("far", ActivityParams::kHover);
    bool handled = false;
    registry.UpdateHover(TPoint(10, 10), handled);
    reports.Take();
    VisualItemSet* a = Set("a");
    // Removal comes before deletion because the registry knows its sets by pointer. It must also
    // take "a" out of the hovered sets, or the move and the clearing below would report a deleted
    // set.
    EXPECT_TRUE(registry.RemoveItemSet(a));
    manager->DeleteSet(a);
    registry.UpdateHover(TPoint(300, 300), handled);
    registry.ClearHovered();
    EXPECT_EQ(reports.Take(), Lines{});
}

TEST_F(RegistryTest, TheActivityStackRegistersTheSetsItNames) {
    registry.LoadFromTable(Table(R"({
        {item = 'a', activityType = 3, hitTest = 1},
        {item = 'nobody', activityType = 3},
        {item = 'far'},
        {item = 'b', activityType = -1, hitTest = 1e12},
    })")
                               .get(),
                           manager.get());
    // Four rows give three entries, as 'nobody' names no set and is skipped. Numbers are fitted to
    // 32 unsigned bits: a missing or negative activityType becomes 0, and a hitTest of 1e12
    // becomes 0xFFFFFFFF.
    ASSERT_EQ(registry.GetEntries().size(), 3u);
    EXPECT_EQ(registry.GetEntries().at(Set("a")).activityType, 3u);
    EXPECT_EQ(registry.GetEntries().at(Set("a")).hitTest, 1u);
    EXPECT_EQ(registry.GetEntries().at(Set("far")).activityType, 0u);
    EXPECT_EQ(registry.GetEntries().at(Set("b")).activityType, 0u);
    EXPECT_EQ(registry.GetEntries().at(Set("b")).hitTest, 0xFFFFFFFFu);

    ItemSetActivityRegistry empty;
    // A null table is accepted and registers nothing.
    empty.LoadFromTable(nullptr, manager.get());
    EXPECT_TRUE(empty.GetEntries().empty());
}

}  // namespace
