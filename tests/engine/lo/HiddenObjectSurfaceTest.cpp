/*
 * Checks how the search surface punishes hasty clicking, treats single clicks and handles the end
 * of the time. The two penalty tests build surfaces of their own, while the others use the
 * fixture's room. Effects are read from the shared log, which Take empties. A time-out runs from
 * TimeUp through the info dialog, if Initialize has made one, to the chapter's restart on the map
 * once that dialog has disappeared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SearchTestKit.h"
#include "engine/core/GameState.h"
#include "engine/core/Settings.h"
#include "engine/lo/LogicalSequence.h"
#include "implementation/TransitionBase.h"
#include "implementation/dialogs/DialogueContent.h"

using namespace lantern_works;
using search_test::Lines;

namespace {

// The second area is there for the time-out, which ends on the screen "map".
const char kHiddenObjectRoom[] =
    "{ { LogicalItems = { { item = 'room', states = { { state = 3500 } } },"
    "  { item = 'map', states = { { state = 3500 } } } } } }";

// Makers that also make the info window.
class InfoMakers : public scene_api_test::TestMakers {
public:
    using TestMakers::TestMakers;
    // Puts the three texts into one log line instead of building a window, so a test can look for
    // the portrait or the caption in it.
    ContentPtr MakeInfoContent(const KS50::str& caption, const KS50::str& text,
                               const KS50::str& portrait) override {
        return Made(std::string("info ") + caption.c_str() + " | " + text.c_str() + " | " + portrait.c_str());
    }
};

class HiddenObjectSurfaceTest : public search_test::SearchTest {
protected:
    // The makers are installed before the room starts, and the lines logged by starting are
    // dropped so that tests see only their own.
    void SetUp() override {
        search_test::SearchTest::SetUp();
        previousMakers = InstallDialogMakers(&infoMakers);
        StartRoom(kHiddenObjectRoom);
        Take();
    }
    // Undoes SetUp in reverse. The old makers must be back before this fixture goes, since the
    // installed pointer refers to its member infoMakers.
    void TearDown() override {
        InstallDialogMakers(previousMakers);
        search_test::SearchTest::TearDown();
    }
    // Left out of SetUp on purpose of the last test, which needs a room that has no info dialog.
    // Both scripts must be served before the room loads them.
    void Initialize() {
        game_test::ServeFile("scripts/surfaces/visual_item_surface.lua",
                             "surface = dofile(GetSurfaceRoot() .. 'surface.lua')");
        game_test::ServeFile("room/surface.lua", "return {}");
        room->Initialize();
    }

    InfoMakers infoMakers{&log};
    DialogMakers* previousMakers = nullptr;
};

// A penalty needs at least three clicks no older than 1000 ms whose path is longer than 150. Three
// clicks 60 apart make 120 and pass; a fourth makes 180, costs time and empties the list.
TEST_F(HiddenObjectSurfaceTest, ManyFarApartClicksWithinASecondCostTime) {
    struct Click {
        // Milliseconds since the click before, not since the start of the case.
        uint32_t after;
        int x;
        int y;
    };
    const struct {
        const char* what;
        std::vector<Click> clicks;
        int penalties;
        size_t kept;
    } cases[] = {
        {"two clicks never", {{0, 0, 0}, {10, 900, 600}}, 0, 2},
        {"three 60 apart: 120", {{0, 0, 0}, {10, 60, 0}, {10, 120, 0}}, 0, 3},
        {"a fourth: 180, and the list starts anew",
         {{0, 0, 0}, {10, 60, 0}, {10, 120, 0}, {10, 180, 0}},
         1,
         0},
        {"the next click counts anew",
         {{0, 0, 0}, {10, 60, 0}, {10, 120, 0}, {10, 180, 0}, {10, 240, 0}, {10, 300, 0}},
         1,
         2},
        // Each segment of 75.9 counts 75: 150 is not more than 150.
        {"truncated segments", {{0, 0, 0}, {10, 75, 12}, {10, 150, 24}}, 0, 3},
        {"exactly 1000 ms old still counts", {{0, 0, 0}, {500, 100, 0}, {500, 200, 0}}, 1, 0},
        {"1001 ms old is dropped", {{0, 0, 0}, {500, 100, 0}, {501, 200, 0}}, 0, 2},
    };
    for (const auto& c : cases) {
        // A new surface starts with no recorded clicks. The clock runs on between cases, which is
        // harmless because only the age of clicks counts.
        HiddenObjectGameplaySurface surface("other/");
        Take();
        for (const Click& click : c.clicks) {
            game_test::NowUs() += uint64_t{click.after} * 1000u;
            surface.CheckBadClick(KS50::TPoint(click.x, click.y));
        }
        Lines penalties = Take();
        EXPECT_EQ(size_t(c.penalties), std::count(penalties.begin(), penalties.end(), "penalty")) << c.what;
        EXPECT_EQ(c.kept, surface.GetRecentClicks().size()) << c.what;
    }
}

// Each case sets one obstacle. The four clicks are 200 apart at the same moment, so if they were
// recorded, the third would already cost time with a path of 400.
TEST_F(HiddenObjectSurfaceTest, ClicksAreNotRecordedDuringThePenaltyWhileBlockedOrAfterTheSearch) {
    const struct {
        bool effect;
        bool blocking;
        bool search;
    } cases[] = {{true, false, true}, {false, true, true}, {false, false, false}};
    for (const auto& c : cases) {
        HiddenObjectGameplaySurface surface("other/");
        searchHud.badClickRunning = c.effect;
        GameState::Instance().SetMisplacedBlocking(c.blocking);
        surface.SetSearchActive(c.search);
        for (int x : {0, 200, 400, 600}) surface.CheckBadClick(KS50::TPoint(x, 0));
        EXPECT_TRUE(surface.GetRecentClicks().empty());
        EXPECT_FALSE(Has("penalty"));
    }
}

// Before play a click is marked handled and leaves no trace. During the search an empty one is
// heard and recorded but stays unhandled; after the search it does neither.
TEST_F(HiddenObjectSurfaceTest, AClickBeforePlayIsSwallowedAndAnEmptyOneIsHeard) {
    const struct {
        bool play;
        bool search;
        bool handled;
        Lines sounds;
    } cases[] = {
        {false, true, true, {}},
        {true, true, false, {"sound empty_click"}},
        {true, false, false, {}},
    };
    for (const auto& c : cases) {
        room->SetPlayEnabled(c.play);
        room->SetSearchActive(c.search);
        Take();
        // The room keeps its clicks from one case to the next, so the growth is compared and not
        // the size.
        const size_t before = room->GetRecentClicks().size();
        bool handled = false;
        room->OnMouseDown(KS50::TPoint(300, 300), handled);
        EXPECT_EQ(c.handled, handled) << c.play << c.search;
        Lines sounds;
        for (const std::string& line : Take())
            if (line.rfind("sound", 0) == 0) sounds.push_back(line);
        EXPECT_EQ(c.sounds, sounds) << c.play << c.search;
        EXPECT_EQ(c.play && c.search ? 1u : 0u, room->GetRecentClicks().size() - before);
    }
}

TEST_F(HiddenObjectSurfaceTest, TheTimeOutShowsItsDialogOnceAndRestartsTheChapterOnTheMap) {
    Initialize();
    // Making the dialog is the first thing Initialize logs; at(0) throws if nothing was logged.
    const std::string made = Take().at(0);
    EXPECT_EQ(0u, made.find("made info ")) << made;
    EXPECT_NE(std::string::npos, made.find(" | notebook.png")) << made;
    room->TimeUp();
    EXPECT_TRUE(Has("sound ho_timesup"));
    EXPECT_TRUE(dialogue->Lists(room->GetInfoContent().get()));
    EXPECT_EQ(dialogue, Container().GetActiveSurface());
    EXPECT_FALSE(Has("refresh counters")) << "the follow-up waits for the dialog to go";
    Take();
    room->TimeUp();
    EXPECT_EQ(Lines{}, Take()) << "a second time-out does nothing";
    // A leftover of 5 makes the refill visible: any other value afterwards shows that the timer
    // was set again.
    GameState::Instance().SetTimer(1, 5);
    // Stands in for the end of the dialog's disappearing, the event that the restart waits for.
    dialogue->GetDisappearTransition()->FireFinished();
    const Lines after = Take();
    EXPECT_NE(after.end(), std::find(after.begin(), after.end(), "refresh counters"));
    EXPECT_NE(after.end(), std::find(after.begin(), after.end(), "countdown 0"));
    EXPECT_NE(5u, GameState::Instance().GetTimer(1)) << "the chapter timer is refilled";
    EXPECT_EQ("map", std::string(PuzzleLogicalSequence::GetInstance()->GetCurrentScreen().c_str()));
}

// In chapter 1 the restart refills the chapter timer with five minutes for
// each of chapter 1's locations, and lets it run.
TEST_F(HiddenObjectSurfaceTest, TheTimeOutInChapterOneRefillsItsTimerFromItsLocations) {
    game_test::ServeFile("scripts/game_locations.lua",
                         "game_locations = { { 'a' }, { 'b', 'c', 'd' }, { 'e', 'f' } }");
    Settings::Create();
    GameState& before = GameState::Instance();
    before.SetChapter(1);
    // Nearly spent and frozen, the timer starts in the opposite of both conditions checked after
    // the restart.
    before.SetTimer(1, 5);
    before.SetChapterTimerFrozen(true);
    ASSERT_TRUE(before.Save(1));
    room->TimeUp();
    GameState& after = GameState::Instance();
    EXPECT_EQ(1u, after.GetChapter());
    // Chapters count from 0, so chapter 1 takes the second row, { 'b', 'c', 'd' }: 3 locations
    // times 300000 ms give 900000 ms.
    EXPECT_EQ(3u * 300000u, after.GetTimer(1));
    EXPECT_FALSE(after.IsChapterTimerFrozen());
    Settings::Destroy();
}

// Initialize is not called, so there is no dialog to wait for and TimeUp itself must refresh the
// counters and go to the map.
TEST_F(HiddenObjectSurfaceTest, WithoutADialogTheTimeOutGoesOnAtOnce) {
    room->TimeUp();
    EXPECT_FALSE(room->GetInfoContent());
    EXPECT_TRUE(Has("refresh counters"));
    EXPECT_EQ("map", std::string(PuzzleLogicalSequence::GetInstance()->GetCurrentScreen().c_str()));
}

}  // namespace
