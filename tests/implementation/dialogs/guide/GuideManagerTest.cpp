/*
 * Drives a real GuideManager through scripted events and checks which guide entries are active and
 * what a recording world was asked to do. Entries come from Lua text, either added straight to a
 * named list or loaded from an in-memory guide file, and events reach them through ShowGuide,
 * DispatchTimeEvents or surface notifications. The world supplies clocks, item states, pictures
 * and surface slots, and its log shows the actions in order, so tests clear it between steps. An
 * entry must be on the HUD list or on the activated list before an event reaches it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "implementation/BasicSurface.h"
#include "implementation/dialogs/guide/BaseGuideEntry.h"
#include "implementation/dialogs/guide/GuideTestKit.h"

namespace {

using namespace lantern_works;
using namespace guide_test;

// The screens whose sample guide files must be there.
const std::vector<std::string> kSampleGuides = {"hud", "sample_hall", "sample_room"};

// Cuts the path at the last "/tests/" and appends the data folder, so "/w/tests/unit" gives
// "/w/data/assets/". With no such part rfind returns npos, and the whole path is kept as the root.
std::string DataFolder() {
    std::string folder(KS50_TEST_DIR);
    return folder.substr(0, folder.rfind("/tests/")) + "/data/assets/";
}

// Gives each test its own manager, world and Lua state. Nothing is carried over between tests, but
// lists and log entries do build up within one, which is why the table-driven tests below tidy up
// or use new names.
class GuideManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Serves the project's own helper script from disk rather than a stub, and does so before
        // any test body creates or loads an entry.
        game_test::ServeFile("scripts/functions.lua",
                             game_test::ReadFixture(DataFolder() + "scripts/functions.lua"));
    }

    // An entry on a list; its start and finish groups as Lua text.
    BaseGuideEntry* Add(const std::string& list, const std::string& table) {
        // The manager takes the entry over. The returned pointer is only for looking at it, and is
        // dead once the entry's list is dropped.
        BaseGuideEntry* entry = CreateGuideEntry(*tables.Make(table), *world);
        manager.AddEntry(list.c_str(), entry);
        return entry;
    }
    // Serves a surface's guide file.
    void Serve(const std::string& surface, const std::string& text) {
        // This is the path the manager looks up for a surface with no entry in world->directories.
        // Serving the same surface again replaces the text, which the load-once test relies on.
        game_test::ServeFile("guide/" + surface + "/tooltips.lua", text);
    }
    // The name ties the surface to the list of the same name. Its slot comes from world->slots,
    // and a surface not entered there is treated as a scene.
    boost::shared_ptr<BasicSurface> Surface(const char* name) {
        boost::shared_ptr<BasicSurface> surface(new BasicSurface("root/"));
        surface->SetName(name);
        return surface;
    }

    // Members are built in this order and destroyed in reverse, so the trap and the Lua state are
    // there before the manager and outlast it and its entries.
    game_test::FatalErrorTrap trap;
    LuaTables tables;
    // The manager owns this through the unique_ptr below. The raw pointer is kept for setting up
    // and reading the fake, must be declared before the manager, and must not be deleted here.
    RecordingWorld* world = new RecordingWorld();
    GuideManager manager{nullptr, std::unique_ptr<GuideWorld>(world)};
};

TEST_F(GuideManagerTest, DispatchRules) {
    // With the manager set, a name raised by a kind 12 action is dispatched again. Without it the
    // raise is only logged, as in the HUD list test.
    world->manager = &manager;
    // Two matching start groups: the first one's actions only.
    BaseGuideEntry* twice = Add("hud",
                                "{StartTrigger = {{{Type = 9, Name = 'A'}, {Type = 12, Name = 'first'}},"
                                " {{Type = 9, Name = 'A'}, {Type = 12, Name = 'second'}}}}");
    manager.ShowGuide("A");
    EXPECT_TRUE(twice->IsActive());
    EXPECT_EQ(world->log, (std::vector<std::string>{"raise first"}));

    // Finished and started again by one event.
    world->log.clear();
    world->Item("Lever", 4001);
    BaseGuideEntry* again = Add("hud",
                                "{StartTrigger = {{{Type = 9, Name = 'B'}}},"
                                " FinishTrigger = {{{Type = 9, Name = 'B'}, {Type = 11, Item = 'Lever'}}}}");
    manager.ShowGuide("B");
    EXPECT_TRUE(again->IsActive());
    // The entry was not active when "B" arrived, so its finish group was passed over. Had it been
    // tried right after the start, Lever would already have been set to 5000.
    EXPECT_TRUE(world->log.empty());
    manager.ShowGuide("B");
    EXPECT_TRUE(again->IsActive());
    // The second "B" finds the entry active: the finish group fires first and sets Lever, then the
    // start group matches the same event. The log line is the only proof of the finish, since the
    // entry is active before and after.
    EXPECT_EQ(world->log, (std::vector<std::string>{"state Lever 5000"}));

    // Kinds 1 and 9 together never fire outside a named dispatch.
    world->surfaceClocks[1] = 10;
    BaseGuideEntry* never =
        Add("hud", "{StartTrigger = {{{Type = 1, Surface = 1}, {Type = 9, Name = 'C'}}}}");
    // A time dispatch carries no name, so the kind 9 check fails although clock 1 stands at 10.
    // ShowGuide("C") then meets both checks at once.
    manager.DispatchTimeEvents();
    EXPECT_FALSE(never->IsActive());
    manager.ShowGuide("C");
    EXPECT_TRUE(never->IsActive());
}

// Covers when a kind 7 trigger begins its wait. "Stop" must not arm it: armed at 100 with a
// duration of 10, it would be long due at 5000 and the entry would start there.
TEST_F(GuideManagerTest, ChecksStopAtTheFirstFailure) {
    world->now = 100;
    BaseGuideEntry* entry =
        Add("hud",
            "{StartTrigger = {{{Type = 9, Name = 'Go'}, {Type = 7, Name = 'Go', Duration = 10}},"
            " {{Type = 7, Name = 'Go', Duration = 10}}}}");
    manager.ShowGuide("Stop");
    world->now = 5000;
    manager.DispatchTimeEvents();
    EXPECT_FALSE(entry->IsActive());
    manager.ShowGuide("Go");  // the second group's trigger arms at 5000
    // One past 5000 + 10. Only the second group can fire now, because the first also wants the
    // name "Go" and a time dispatch has none.
    world->now = 5011;
    manager.DispatchTimeEvents();
    EXPECT_TRUE(entry->IsActive());
}

// The HUD list answers without being activated, whether spelled "Hud" as here or "hud" as
// elsewhere. The scene's list answers only once it is the current one.
TEST_F(GuideManagerTest, HudListGoesFirstAndCanBeReachedTwice) {
    Add("Hud", "{StartTrigger = {{{Type = 9, Name = 'X'}, {Type = 12, Name = 'hud'}}}}");
    Add("scene", "{StartTrigger = {{{Type = 9, Name = 'X'}, {Type = 12, Name = 'scene'}}}}");
    manager.ShowGuide("X");
    EXPECT_EQ(world->log, (std::vector<std::string>{"raise hud"}));
    world->log.clear();
    manager.ActivateList("scene");
    manager.ShowGuide("X");
    EXPECT_EQ(world->log, (std::vector<std::string>{"raise hud", "raise scene"}));
    world->log.clear();
    // Making the HUD list current as well has it walked twice, once as the HUD's and once as the
    // current one. Its entry fires both times, since start groups are also tried on an entry that
    // is already active.
    manager.ActivateList("Hud");
    manager.ShowGuide("X");
    EXPECT_EQ(world->log, (std::vector<std::string>{"raise hud", "raise hud"}));
}

// One file covers the key rules: the Mac text wins over the plain one, empty trigger groups are
// left out (three start groups give one), and Publisher picks the class, with a status entry when
// it is absent.
TEST_F(GuideManagerTest, LoadsTheKeysOfEntries) {
    Serve("keys",
          "return {"
          " {TextualValueMac = 'mac', TextualValue = 'plain', SoundName = 's',"
          "  StartTrigger = {{}, {{Type = 9, Name = 'A'}}, {}}, FinishTrigger = {{{Type = 6}, {Type = 5}}}},"
          " {TextualValue = 'plain', Publisher = 2},"
          " {Publisher = 3, Position = {AssetName = 'lamp', Surface = 1, PositionOffset = {x = 2.5, y = -1}},"
          "  MisplacedItem = 'Key', Imperishable = true}}");
    manager.LoadSurfaceEntries("keys");
    const auto& list = *manager.FindList("keys");
    ASSERT_EQ(list.size(), 3u);
    // typeid on the dereferenced pointer compares the exact dynamic class, so a class derived from
    // the expected one would not pass.
    EXPECT_EQ(typeid(*list[0]), typeid(StatusGuideEntry));
    EXPECT_EQ(list[0]->GetText(), str("mac"));
    EXPECT_EQ(list[0]->GetSoundName(), str("s"));
    EXPECT_EQ(list[0]->GetStartGroups().size(), 1u);
    EXPECT_EQ(list[0]->GetFinishGroups().at(0).size(), 2u);
    EXPECT_EQ(typeid(*list[1]), typeid(ConversationGuideEntry));
    EXPECT_EQ(list[1]->GetText(), str("plain"));
    const auto* balloon = dynamic_cast<const BalloonGuideEntry*>(list[2]);
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->Kind(), 3);
    EXPECT_EQ(balloon->GetAssetName(), str("lamp"));
    EXPECT_EQ(balloon->GetSurface(), 1);
    EXPECT_FLOAT_EQ(balloon->GetPositionOffset().x, 2.5f);
    EXPECT_EQ(balloon->GetMisplacedItem(), str("Key"));
    EXPECT_TRUE(balloon->IsImperishable());
}

TEST_F(GuideManagerTest, LoadingOnceEmptyListsAndFatalErrors) {
    manager.LoadSurfaceEntries("missing");
    // A missing file, a file that returns no table and one that does not parse all leave an empty
    // list, not a null one. None of them is fatal, unlike the bad entries further down.
    EXPECT_TRUE(manager.FindList("missing")->empty());
    Serve("number", "return 5");
    manager.LoadSurfaceEntries("number");
    EXPECT_TRUE(manager.FindList("number")->empty());
    Serve("broken", "return {");
    manager.LoadSurfaceEntries("broken");
    EXPECT_TRUE(manager.FindList("broken")->empty());

    Serve("once", "return {{}}");
    manager.LoadSurfaceEntries("once");
    Serve("once", "return {{}, {}}");
    manager.LoadSurfaceEntries("once");
    // The second load found the list in place and did not read the new text, which has two
    // entries. Only dropping the list makes the manager read the file again.
    EXPECT_EQ(manager.FindList("once")->size(), 1u);
    manager.ActivateList("once");
    manager.OnSurfaceVisibility(Surface("once"), SurfaceVisibility::kDisappearing);
    EXPECT_EQ(manager.FindList("once"), nullptr);
    // Activating a list that is not there loads it, so the replaced file with its two entries is
    // seen at last.
    manager.ActivateList("once");
    EXPECT_EQ(manager.FindList("once")->size(), 2u);

    Serve("publisher", "return {{Publisher = 4}}");
    EXPECT_EQ(game_test::FatalMessageOf([&] { manager.LoadSurfaceEntries("publisher"); }),
              "Unknown publisher type!");
    Serve("position", "return {{Publisher = 3}}");
    EXPECT_EQ(game_test::FatalMessageOf([&] { manager.LoadSurfaceEntries("position"); }),
              "Can not parse position for givent balloon entry");
}

TEST_F(GuideManagerTest, AQuotedFolderNameLoadsItsList) {
    // The name holds both Lua quote characters and ends in a backslash. Placed unescaped in a Lua
    // string, it would end the string early or swallow its closing quote.
    world->directories["quoted"] = "guide/it's \"odd\"\\";
    game_test::ServeFile("guide/it's \"odd\"\\/tooltips.lua", "return {{}, {}}");
    manager.LoadSurfaceEntries("quoted");
    EXPECT_EQ(manager.FindList("quoted")->size(), 2u);
}

TEST_F(GuideManagerTest, BalloonsPointAtTheirPicture) {
    world->surfaceClocks[1] = 0;
    // The fractions matter: 100.9 + 10.5 = 111.4 and 50.2 - 20 = 30.2 give the expected 111,30.
    // Dropping the picture's fraction before adding would give 110.
    world->pictures["lamp"] = KS50::TVec2(100.9f, 50.2f);
    world->Item("Key", 1);
    BaseGuideEntry* entry =
        Add("scene",
            "{Publisher = 3, TextualValue = 'tip', StartTrigger = {{{Type = 9, Name = 'Show'}}},"
            " Position = {AssetName = 'lamp', Surface = 1, PositionOffset = {x = 10.5, y = -20}},"
            " MisplacedItem = 'Key', Imperishable = true}");
    BaseGuideEntry* plain =
        Add("scene", "{Publisher = 3, TextualValue = 'plain', Position = {AssetName = 'lamp', Surface = 1}}");
    manager.ActivateList("scene");
    manager.ShowGuide("Show");
    // The arrow follows the misplaced item's state: on at 1, off at 2. Showing the entry again
    // hides balloon 1 before adding balloon 2, so one entry never has two up.
    world->items["Key"]->state = 2;
    manager.ShowGuide("Show");
    EXPECT_EQ(world->log,
              (std::vector<std::string>{"add 1 111,30 tip Key imperishable", "arrow 1 on", "hide 1",
                                        "add 2 111,30 tip Key imperishable", "arrow 2 off"}));
    plain->Start();
    world->log.clear();
    auto* shown = static_cast<BalloonGuideEntry*>(entry);
    // The entry is found by its balloon's address alone. The plain entry's balloon sits on the
    // same picture and must stay, hence the single "hide 2".
    manager.FinishBalloonEntry(static_cast<Balloon*>(shown->GetBalloon().get()));
    EXPECT_FALSE(entry->IsActive());
    EXPECT_TRUE(plain->IsActive());
    EXPECT_EQ(world->log, (std::vector<std::string>{"hide 2"}));
    // In this world a surface can be located only while its slot has a clock, so clearing the
    // clocks makes the next Start fail.
    world->surfaceClocks.clear();
    EXPECT_EQ(game_test::FatalMessageOf([&] { plain->Start(); }), "Can not locate surface by type");
}

// A close-up over the scene takes the scene's balloons away with it; the HUD's
// and a close-up's own stay, and no other surface's coming takes any.
TEST_F(GuideManagerTest, ACloseUpOverTheSceneEndsTheBalloonsPointingIntoTheScene) {
    struct Case {
        int activatedSlot;
        std::vector<bool> activeAfter;  // the scene's, the HUD's, a close-up's, the status entry
    };
    // Slots 1, 2 and 3 are the scene, the HUD and a close-up. Only a close-up being activated ends
    // anything, and then only the balloon on slot 1.
    const std::vector<Case> cases = {
        {ContainerSurfaceType::kZoomin, {false, true, true, true}},
        {ContainerSurfaceType::kScene, {true, true, true, true}},
        {ContainerSurfaceType::kHud, {true, true, true, true}},
        {ContainerSurfaceType::kDialogue, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.activatedSlot);
        for (int slot : {1, 2, 3}) world->surfaceClocks[slot] = 0;
        const auto balloon = [&](const char* list, int slot) {
            return Add(list,
                       "{Publisher = 3, TextualValue = 'tip', StartTrigger = {{{Type = 9, Name = 'Show'}}},"
                       " Position = {AssetName = 'lamp', Surface = " +
                           std::to_string(slot) + "}}");
        };
        // The order must match activeAfter. The third balloon is on the scene's list but points
        // into slot 3, which shows that the surface pointed at decides, not the list. The last
        // entry has no balloon at all.
        const std::vector<BaseGuideEntry*> entries = {
            balloon("scene", 1), balloon("hud", 2), balloon("scene", 3),
            Add("scene", "{Publisher = 1, StartTrigger = {{{Type = 9, Name = 'Show'}}}}")};
        manager.ActivateList("scene");
        manager.ShowGuide("Show");
        const boost::shared_ptr<BasicSurface> coming = Surface("coming");
        world->slots[coming.get()] = c.activatedSlot;
        // The world's balloon handle points at its number, so the cast reads the id used in the
        // log. It is taken while the balloon is still up, before the activation may end it.
        const std::string hideScenes =
            "hide " + std::to_string(*static_cast<int*>(
                          static_cast<BalloonGuideEntry*>(entries[0])->GetBalloon().get()));
        world->log.clear();
        manager.OnSurfaceActivated(coming);
        std::vector<bool> active;
        for (BaseGuideEntry* entry : entries) active.push_back(entry->IsActive());
        EXPECT_EQ(active, c.activeAfter);
        EXPECT_EQ(world->log,
                  c.activeAfter[0] ? std::vector<std::string>{} : std::vector<std::string>{hideScenes});
        // The close-up's list is the current one now; closing it gives the scene its list back.
        manager.ActivateList("scene");
        // Neither surface has a slot, so both leave as scenes and take their lists with them.
        // Otherwise this case's entries would answer "Show" in the next one, and the pointers in
        // entries must not be used after this.
        manager.OnSurfaceVisibility(Surface("scene"), SurfaceVisibility::kDisappearing);
        manager.OnSurfaceVisibility(Surface("hud"), SurfaceVisibility::kDisappearing);
        // The slots are keyed by raw address. Clearing them before the surface is freed keeps a
        // later surface at the same address from inheriting a slot.
        world->slots.clear();
    }
}

TEST_F(GuideManagerTest, LeavingASceneFinishesEveryEntryThenDropsItsList) {
    BaseGuideEntry* hud = Add("hud", "{StartTrigger = {{{Type = 9, Name = 'A'}}}}");
    Add("scene", "{StartTrigger = {{{Type = 9, Name = 'A'}}}}");
    manager.ActivateList("scene");
    manager.ShowGuide("A");
    EXPECT_TRUE(hud->IsActive());
    // Being shown ends nothing. Disappearing ends the HUD's entry too, although it is on another
    // list, because a scene's leaving finishes the entries of all lists.
    manager.OnSurfaceVisibility(Surface("scene"), SurfaceVisibility::kShown);
    EXPECT_TRUE(hud->IsActive());
    manager.OnSurfaceVisibility(Surface("scene"), SurfaceVisibility::kDisappearing);
    EXPECT_FALSE(hud->IsActive());
    EXPECT_EQ(manager.FindList("scene"), nullptr);
    EXPECT_FALSE(manager.HasCurrentList());
}

// A surface of any other layer takes its own entries with it once it starts to go, however it
// goes (its Close, a close-up or a screen taking its place): its balloons are hidden, and
// nothing of its list starts again, even on its own clock, until it is activated again. The
// other lists keep theirs; a surface coming or staying takes nothing.
TEST_F(GuideManagerTest, ASurfaceGoingTakesItsOwnEntriesWithIt) {
    struct Case {
        int slot;
        SurfaceVisibility::Visibility visibility;
        bool goes;
    };
    const std::vector<Case> cases = {
        {ContainerSurfaceType::kZoomin, SurfaceVisibility::kDisappearing, true},
        {ContainerSurfaceType::kHud, SurfaceVisibility::kDisappearing, true},
        {ContainerSurfaceType::kDialogue, SurfaceVisibility::kDisappearing, true},
        {ContainerSurfaceType::kZoomin, SurfaceVisibility::kAppearing, false},
        {ContainerSurfaceType::kZoomin, SurfaceVisibility::kShown, false},
        {ContainerSurfaceType::kZoomin, SurfaceVisibility::kHidden, false},
    };
    world->surfaceClocks[3] = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        // Lists of these layers outlive their surface, so each case needs its own name to keep out
        // the entries of the one before.
        const std::string name = "talk" + std::to_string(i);
        const std::string balloon =
            "{Publisher = 3, TextualValue = 'line', Position = {AssetName = 'keeper', Surface = 3},"
            " StartTrigger = {{{Type = 9, Name = 'Say'}}}}";
        BaseGuideEntry* line = Add(name, balloon);
        // On the talk's own clock, which has passed its time when the talk comes back.
        BaseGuideEntry* timed = Add(name, "{StartTrigger = {{{Type = 1, Surface = 3, StartTime = 100}}}}");
        BaseGuideEntry* other = Add("hall" + std::to_string(i), balloon);
        BaseGuideEntry* hud = Add("hud", balloon);
        // Two rounds are needed because only one list besides the HUD's is current at a time: the
        // first starts the hall's line, the second the talk's. Switching lists leaves the hall's
        // line active.
        manager.ActivateList(("hall" + std::to_string(i)).c_str());
        manager.ShowGuide("Say");
        manager.ActivateList(name.c_str());
        manager.ShowGuide("Say");
        const boost::shared_ptr<BasicSurface> talk = Surface(name.c_str());
        world->slots[talk.get()] = c.slot;
        const std::string hide =
            "hide " + std::to_string(*static_cast<int*>(static_cast<BalloonGuideEntry*>(line)->GetBalloon().get()));
        world->log.clear();
        manager.OnSurfaceVisibility(talk, c.visibility);
        EXPECT_EQ(line->IsActive(), !c.goes);
        EXPECT_EQ(world->log, c.goes ? std::vector<std::string>{hide} : std::vector<std::string>{});
        EXPECT_TRUE(other->IsActive());
        EXPECT_TRUE(hud->IsActive());
        EXPECT_EQ(manager.HasCurrentList(), !c.goes);
        // 500 is past the timed entry's 100, so only the list no longer being current can hold it
        // back. Where the surface stayed, the entry starts here.
        world->surfaceClocks[3] = 500;
        manager.DispatchTimeEvents();
        EXPECT_EQ(timed->IsActive(), !c.goes);
        // Back again, its list goes on.
        manager.ActivateList(name.c_str());
        manager.DispatchTimeEvents();
        manager.ShowGuide("Say");
        // The clock still reads 500, so the entry that was held back starts on the first dispatch
        // after activation. Reading the old pointers is valid because the list was kept, not
        // dropped.
        EXPECT_TRUE(timed->IsActive());
        EXPECT_TRUE(line->IsActive());
        EXPECT_NE(manager.FindList(name.c_str()), nullptr);
        world->surfaceClocks[3] = 0;
        world->slots.clear();
    }
}

// A talk's lines, timed on its own clock and each said once: back, the talk
// goes on with the line due, whole from its start (one cut when it went is
// said again in full), waiting for it no longer than for its first line, and
// nothing starts before the talk has come in.
TEST_F(GuideManagerTest, ATalkBackGoesOnWithItsDueLineWholeOnceItHasComeIn) {
    const struct {
        const char* what;
        uint32_t clockBefore;
        // Lines spent (started) when the talk comes back.
        bool spent[3];
        // The clock once the talk is shown. With the first unspent line starting at S, it is held
        // between S - 1000 and S, 1000 being the first line's own wait. For S = 5000, 6000 goes
        // back to 5000, 3999 moves up to 4000 and 4600 stays. With no line left it is untouched.
        uint32_t clockAfter;
    } cases[] = {
        {"fresh", 0, {false, false, false}, 0},
        {"first line cut just after its start", 1001, {false, false, false}, 1000},
        {"first line cut while shown", 1500, {false, false, false}, 1000},
        {"first told, back before the second", 4600, {true, false, false}, 4600},
        {"first told, back a lead before the second", 4000, {true, false, false}, 4000},
        {"first told, back a step earlier", 3999, {true, false, false}, 4000},
        {"second cut while shown", 6000, {true, false, false}, 5000},
        {"a fresh clock with two lines told", 0, {true, true, false}, 8000},
        {"all told", 12000, {true, true, true}, 12000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = std::string("talk ") + c.what;
        std::vector<BaseGuideEntry*> lines;
        for (int i = 0; i < 3; ++i) {
            const std::string toggle = name + std::to_string(i);
            // A kind 11 trigger makes a line play once: it lets the group fire while its item is
            // at 4001, sets the item to 5000 on firing, and then holds the group back.
            world->Item(toggle, c.spent[i] ? 5000 : 4001);
            // Lines start at 1000, 5000 and 9000 and finish 3500 later, at 4500, 8500 and 12500.
            lines.push_back(Add(name, "{StartTrigger = {{{Type = 1, Surface = 3, StartTime = " +
                                          std::to_string(1000 + 4000 * i) + "}, {Type = 11, Item = '" + toggle +
                                          "'}}}, FinishTrigger = {{{Type = 1, Surface = 3, StartTime = " +
                                          std::to_string(4500 + 4000 * i) + "}}}}"));
        }
        // An entry of another kind of start waits on nothing here.
        Add(name, "{StartTrigger = {{{Type = 1, Surface = 3, StartTime = 50}, {Type = 9, Name = 'Never'}}}}");
        // Timed on the hall's clock, it is none of the talk's.
        Add(name, "{StartTrigger = {{{Type = 1, Surface = 1, StartTime = 20}, {Type = 11, Item = 'hall'}}}}");
        world->Item("hall", 4001);
        world->surfaceClocks[1] = 0;
        const boost::shared_ptr<BasicSurface> talk = Surface(name.c_str());
        world->slots[talk.get()] = ContainerSurfaceType::kZoomin;
        // This is the surface's own clock, the one the manager moves. Triggers read
        // world->surfaceClocks instead, so the test copies the time across by hand.
        talk->GetClock()->Reset(c.clockBefore);
        manager.ActivateList(name.c_str());
        // Coming in, the clock stands and nothing starts.
        world->comingIn.insert(3);
        // In several cases this is already past an unspent line's start, 1501 against 1000 for
        // one, so only the surface still coming in keeps that line silent.
        world->surfaceClocks[3] = c.clockBefore + 1;
        manager.DispatchTimeEvents();
        for (BaseGuideEntry* line : lines) EXPECT_FALSE(line->IsActive());
        world->comingIn.clear();
        manager.OnSurfaceVisibility(talk, SurfaceVisibility::kShown);
        EXPECT_EQ(talk->GetClock()->GetTime(), c.clockAfter);
        // One step on, because a line starts only after its time has passed: a clock put back to
        // exactly 5000 starts the second line at 5001.
        world->surfaceClocks[3] = c.clockAfter + 1;
        manager.DispatchTimeEvents();
        for (int i = 0; i < 3; ++i) {
            const uint32_t start = 1000 + 4000 * i;
            // Active means unspent, past its start and not yet at its finish. With the clock at
            // 5000 the second line qualifies (5001 > 5000 and 5000 < 8500), while the third waits
            // for 9000.
            EXPECT_EQ(lines[i]->IsActive(), !c.spent[i] && c.clockAfter + 1 > start && c.clockAfter < start + 3500)
                << "line " << i;
        }
    }
}

TEST_F(GuideManagerTest, AListDroppedByAnActionIsNotWalkedFurther) {
    world->Item("Block", 4001);
    Add("scene", "{StartTrigger = {{{Type = 9, Name = 'Go'}, {Type = 11, Item = 'Block'}}}}");
    BaseGuideEntry* later = Add("scene", "{StartTrigger = {{{Type = 9, Name = 'Go'}}}}");
    (void)later;  // freed with its list; reading it after the drop is the fault
    manager.ActivateList("scene");
    // Completing the block leaves the scene inside the action.
    world->onSetState = [&](FakeItem&) {
        manager.OnSurfaceVisibility(Surface("scene"), SurfaceVisibility::kDisappearing);
    };
    // The first entry's action drops the list while ShowGuide is still walking it. The walk has to
    // notice this before it moves on to the second entry, which is gone by then.
    manager.ShowGuide("Go");
    EXPECT_EQ(manager.FindList("scene"), nullptr);
    EXPECT_EQ(world->log, (std::vector<std::string>{"state Block 5000"}));
}

TEST_F(GuideManagerTest, ASelfRaisingNameStopsAtTheLimit) {
    world->manager = &manager;
    Add("hud", "{StartTrigger = {{{Type = 9, Name = 'X'}, {Type = 12, Name = 'X'}}}}");
    manager.ShowGuide("X");
    // Each raise is logged and dispatched again one level deeper, so the log length equals the
    // depth reached. Without a limit this would recurse until the stack ran out.
    EXPECT_EQ(world->log.size(), static_cast<size_t>(GuideManager::kMaxGuideDepth));
    // The next raise from the top works again.
    world->log.clear();
    manager.ShowGuide("X");
    // The depth has to be back at zero after the first run unwinds. Any level left counted would
    // make this log shorter.
    EXPECT_EQ(world->log.size(), static_cast<size_t>(GuideManager::kMaxGuideDepth));
}

TEST_F(GuideManagerTest, SampleGuideFilesLoad) {
    // Every guide file of the sample screens, each with its entries.
    std::vector<std::string> surfaces;
    // Directory order is unspecified, hence the sort below. Folders without a guide file are
    // skipped, so a surface may do without one.
    for (const auto& folder : std::filesystem::directory_iterator(DataFolder() + "surfaces"))
        if (std::filesystem::exists(folder.path() / "tooltips.lua"))
            surfaces.push_back(folder.path().filename().string());
    std::sort(surfaces.begin(), surfaces.end());
    // std::includes needs both ranges sorted, so kSampleGuides must stay in alphabetical order
    // when a name is added.
    EXPECT_TRUE(std::includes(surfaces.begin(), surfaces.end(), kSampleGuides.begin(), kSampleGuides.end()));
    for (const std::string& surface : surfaces) {
        const std::string path = "surfaces/" + surface + "/tooltips.lua";
        game_test::ServeFile(path, game_test::ReadFixture(DataFolder() + path));
        // Points the surface at its folder under surfaces/, in place of the default guide/ path,
        // so that the text just served is the one loaded.
        world->directories[surface] = "surfaces/" + surface;
        EXPECT_EQ(game_test::FatalMessageOf([&] { manager.LoadSurfaceEntries(surface.c_str()); }), "(none)")
            << surface;
        // A file that does not parse raises no fatal error and only leaves an empty list, so this
        // check, not the one above, catches a syntax error in a sample.
        EXPECT_FALSE(manager.FindList(surface.c_str())->empty()) << surface;
    }
}

}  // namespace
