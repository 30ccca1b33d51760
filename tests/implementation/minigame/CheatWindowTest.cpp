// The developer keys of the cheat window over main screens of each kind,
// with and without the cheat-keys flag and the location flow.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/foundation/KeyCodes.h"
#include "engine/lo/LogicalItem.h"
#include "implementation/CheatWindow.h"
#include "tests/implementation/minigame/MiniGameFakes.h"
#include "tests/implementation/minigame/MiniGameTestKit.h"

using namespace lantern_works;
using minigame_test::Lines;

namespace {

// The lines follow each other in the log.
bool Contains(const Lines& log, const Lines& lines) {
    // Matches a contiguous run in order: {"a", "b", "c"} contains {"b", "c"} but not {"a", "c"}.
    // An empty `lines` matches in a non-empty log and fails in an empty one, where begin equals
    // end.
    return std::search(log.begin(), log.end(), lines.begin(), lines.end()) != log.end();
}

// Picks which main screen the makeMain function builds; kPlain has no case there and falls to the
// default, a bare VisualItemSurface.
enum class MainKind { kPlain, kBoard, kGame, kPuzzle, kNotebook, kMap };

// Chapter 1's shards and one of chapter 6's as items of the location, and a
// listed screen.
const char kLocation[] =
    "{ { LogicalItems = {"
    "  { item = 'button_menu', states = { { state = 3500 } } },"
    "  { item = 'island_museum_jbshard1', states = { { state = 1 } } },"
    "  { item = 'temple_of_fire_jbshard2', states = { { state = 1 } } },"
    "  { item = 'oracle_of_tephra_jbshard3', states = { { state = 1 } } },"
    "  { item = 'gardenterrace_jbshard6', states = { { state = 1 } } },"
    "} } }";

// A test may ask for several windows in turn. Each call of Window drops the previous window and
// flow and starts a new game state, so nothing a key changed carries over to the next case.
class CheatWindowTest : public minigame_test::MiniGameTest {
protected:
    void TearDown() override {
        Close();
        MiniGameTest::TearDown();
    }
    // A cheat window over a main screen of the kind, the flag and the flow
    // as asked; the logs start empty.
    CheatWindow& Window(MainKind main, bool flag, bool flow, const char* screen = "welcome") {
        Close();
        // The factory calls this when Open builds the 'test_main' layer, so it has to be assigned
        // before Open. The kind is captured by value because the function outlives this call.
        makeMain = [this, main](const KS50::str& root) -> BasicSurface::Ptr {
            switch (main) {
                case MainKind::kBoard:
                    return boost::make_shared<minigame_test::FakeJewelBoard>(root, &log);
                case MainKind::kGame:
                    return boost::make_shared<minigame_test::NotingGame>(root, &log);
                case MainKind::kPuzzle:
                    return boost::make_shared<minigame_test::FakeScrollingPuzzle>(root, &log);
                case MainKind::kNotebook:
                    return boost::make_shared<minigame_test::FakeNotebook>(root, &log);
                case MainKind::kMap:
                    return boost::make_shared<minigame_test::FakeMap>(root, &log);
                default:
                    return boost::make_shared<VisualItemSurface>(root);
            }
        };
        // SetUp has already created a state; replacing it resets the counters, which the table
        // test compares with starting values such as 3 hints.
        GameState::Destroy();
        GameState::Create(0);
        cheat = Open<CheatWindow>();
        GameState::Instance().SetCheatMode(flag);
        // The location defines the flow's items. Close has already destroyed any earlier flow, so
        // with `flow` false the window runs without a sequence.
        if (flow) Flow(kLocation).SetCurrentScreen(screen);
        // Opening the window and starting the flow may log lines of their own, so both logs are
        // emptied last and a test sees just what its keys cause.
        log.clear();
        TPlatformTestEnv::Log().clear();
        return *cheat;
    }
    void Close() {
        // Done before the null check, so that the sequence goes even when no window is open.
        PuzzleLogicalSequence::Destroy();
        if (!cheat) return;
        // The screen has to let go of the child before it is deleted, or it would keep a dangling
        // pointer. Clearing `cheat` lets Close run again, as it does from TearDown after Window.
        screen->RemoveChild(cheat);
        delete cheat;
        cheat = nullptr;
    }
    bool Logged(const std::string& line) {
        // Searches for a substring, so text around the message in the engine log doesn't matter.
        // An empty string would match the first line, which is why the table test skips keys whose
        // logLine is "".
        for (const std::string& each : TPlatformTestEnv::Log())
            if (each.find(line) != std::string::npos) return true;
        return false;
    }

    CheatWindow* cheat = nullptr;
};

TEST_F(CheatWindowTest, IsAGameWindowMadeByItsName) {
    CheatWindow& window = Window(MainKind::kPlain, false, false);
    EXPECT_STREQ("CheatWindow", window.GetClassName());
    EXPECT_TRUE(window.IsKindOf(GameWindow::ClassId()));
    EXPECT_TRUE(window.IsKindOf(CheatWindow::ClassId()));
    EXPECT_EQ(CheatWindow::ClassId(), wiring.GetWindowClass("CheatWindow"));
}

// Runs each key in four settings. The return value depends on the flow alone, the effect on the
// flag as well: '3' with a flow but no flag returns true and logs nothing, '3' with the flag but
// no flow returns false, and '4' returns true in all four but shows the coins only with the flag.
TEST_F(CheatWindowTest, EveryKeyWithAndWithoutTheFlagAndTheFlow) {
    const struct Case {
        int key;
        MainKind main;
        bool needsFlow;
        Lines effects;        // what the HUD and the main screen note
        const char* logLine;  // the engine log's line, or ""
    } cases[] = {
        {'`', MainKind::kPlain, true, {}, ""},
        {'3', MainKind::kPlain, true, {}, "Cheat 3"},
        {'+', MainKind::kPlain, true, {"hints", "hint meter on"}, ""},
        {'-', MainKind::kPlain, true, {}, ""},
        {'4', MainKind::kPlain, false, {"coins shown"}, ""},
        {'5', MainKind::kPlain, true, {}, "Cheat 5"},
        {'6', MainKind::kBoard, false, {"next swap 1"}, ""},
        {'7', MainKind::kBoard, false, {"hint"}, ""},
        {'8', MainKind::kBoard, false, {"upgrades"}, ""},
        {'J', MainKind::kBoard, false, {"jewels", "shop texts", "shop buttons"}, ""},
        {'R', MainKind::kGame, false, {"time out"}, ""},
        {'Y', MainKind::kGame, true, {"time out"}, ""},
        {'S', MainKind::kGame, false, {"solve and skip"}, ""},
        {'S', MainKind::kPuzzle, false, {"evaluation"}, ""},
        {'Z', MainKind::kPlain, true, {"inventory open forced"}, ""},
        {'F', MainKind::kPlain, false, {}, ""},
        {'V', MainKind::kPlain, false, {"countdown 180000"}, ""},
        {'C', MainKind::kPlain, false, {"timer kind 2"}, ""},
        {'M',
         MainKind::kPuzzle,
         false,
         {"inventory close forced", "inventory hiding on", "reset parallax", "start placement"},
         ""},
        {'Q', MainKind::kPlain, true, {}, "Cheat Q"},
        {'D', MainKind::kPlain, true, {"info welcome"}, ""},
        {'B', MainKind::kBoard, true, {"no moves left"}, ""},
        {'N', MainKind::kPlain, false, {}, ""},
        {'H', MainKind::kPlain, true, {}, ""},
        {'W', MainKind::kPlain, true, {}, ""},
        {KS50::kKeyLeft, MainKind::kNotebook, false, {"move pages -1,0"}, ""},
        {KS50::kKeyRight, MainKind::kNotebook, false, {"move pages 1,0"}, ""},
        {KS50::kKeyDown, MainKind::kNotebook, false, {"move pages 0,1"}, ""},
        {KS50::kKeyUp, MainKind::kNotebook, false, {"move pages 0,-1"}, ""},
    };
    for (const Case& c : cases) {
        for (const bool flag : {true, false}) {
            for (const bool flow : {true, false}) {
                const std::string label = std::string("key ") + std::to_string(c.key) +
                                          (flag ? " flag" : "") + (flow ? " flow" : "");
                CheatWindow& window = Window(c.main, flag, flow);
                const bool acts = flag && (flow || !c.needsFlow);
                // Copied before the key press, because 'N' changes the pages and the check below
                // needs the values from before.
                const std::vector<uint32_t> pages = GameState::Instance().GetNotebookPages();
                EXPECT_EQ(flow || !c.needsFlow, window.OnKeyDown(c.key, 0)) << label;
                // Looks for each effect on its own, so neither their order nor extra lines fail an
                // acting key; a key that doesn't act must leave the log empty.
                for (const std::string& effect : c.effects)
                    EXPECT_EQ(acts, std::find(log.begin(), log.end(), effect) != log.end())
                        << label << " " << effect;
                if (!acts) {
                    EXPECT_EQ(Lines{}, log) << label;
                }
                if (*c.logLine) {
                    EXPECT_EQ(acts, Logged(c.logLine)) << label;
                }
                GameState& state = GameState::Instance();
                switch (c.key) {
                    case '3':
                        if (flow) {
                            EXPECT_EQ(acts, PuzzleLogicalSequence::GetInstance()->GetMisplacedMarkers());
                        }
                        break;
                    case '+':
                        // A new state starts with 3 hints, so one press gives 4.
                        EXPECT_EQ(acts ? 4u : 3u, state.GetHints()) << label;
                        break;
                    case '4':
                        EXPECT_EQ(acts ? 1u : 0u, state.GetCoins()) << label;
                        break;
                    case 'F':
                        EXPECT_EQ(acts, state.IsGameComplete()) << label;
                        break;
                    case 'C':
                        if (acts) {
                            EXPECT_EQ(20000u, state.GetTimer(2)) << label;
                        }
                        break;
                    case 'N':
                        // 'N' sets the first twelve pages to 1; the second bound stops the loop
                        // when the state holds fewer. Without effect each page must equal its
                        // copy.
                        for (size_t page = 0; page < 12 && page < state.GetNotebookPages().size(); ++page)
                            EXPECT_EQ(acts ? 1u : pages[page], state.GetNotebookPages()[page])
                                << label << page;
                        break;
                    case 'M':
                        // The location lists button_menu in state 3500 and it is also a listed
                        // screen; 'M' must get it into the prepared screens.
                        if (flow) {
                            const std::vector<KS50::str>& prepared =
                                PuzzleLogicalSequence::GetInstance()->GetPreparedScreens();
                            EXPECT_EQ(acts, std::find(prepared.begin(), prepared.end(),
                                                      KS50::str("button_menu")) != prepared.end())
                                << label;
                        }
                        break;
                    case 'W':
                        for (uint32_t bonus = 0; bonus < 20; ++bonus)
                            EXPECT_EQ(acts ? 1u : 0u, state.GetBonusState(bonus)) << label << bonus;
                        break;
                    default:
                        break;
                }
            }
        }
    }
}

// Both keys leave the HUD and the main screen alone even with flag and flow on; only the answer
// sets 'X' apart.
TEST_F(CheatWindowTest, XAnswersFalseAndOtherKeysTrue) {
    CheatWindow& window = Window(MainKind::kPlain, true, true);
    EXPECT_FALSE(window.OnKeyDown('X', 0));
    EXPECT_TRUE(window.OnKeyDown('K', 0));
    EXPECT_EQ(Lines{}, log);
}

// A press adds 100 up to a ceiling of 999: 950 would become 1050 and stops at 999, while 100
// becomes 200.
TEST_F(CheatWindowTest, JewelsStopAt999) {
    Window(MainKind::kPlain, true, false);
    GameState::Instance().SetJewels(950);
    cheat->OnKeyDown('J', 0);
    EXPECT_EQ(999u, GameState::Instance().GetJewels());
    GameState::Instance().SetJewels(100);
    cheat->OnKeyDown('J', 0);
    EXPECT_EQ(200u, GameState::Instance().GetJewels());
}

// On the map '+' raises the chapter instead of giving a hint: 2 becomes 3, and the map is rebuilt.
// '-' rebuilds the map in the same way yet leaves the chapter at 3.
TEST_F(CheatWindowTest, PlusOnTheMapRaisesTheChapterAndMinusNeverLowersIt) {
    CheatWindow& window = Window(MainKind::kMap, true, true, "map");
    GameState& state = GameState::Instance();
    state.SetChapter(2);
    window.OnKeyDown('+', 0);
    EXPECT_EQ(3u, state.GetChapter());
    EXPECT_TRUE(Contains(log, {"build locations", "chapter path"}));
    EXPECT_EQ(log.end(), std::find(log.begin(), log.end(), "hints")) << "no hint on the map";
    log.clear();
    window.OnKeyDown('-', 0);
    EXPECT_EQ(3u, state.GetChapter());
    EXPECT_EQ((Lines{"build locations", "chapter path"}), log);
    // Page Down is no "-".
    log.clear();
    EXPECT_TRUE(window.OnKeyDown(KS50::kKeyPageDown, 0));
    EXPECT_EQ(Lines{}, log);
    // The last chapter stays.
    state.SetChapter(GameState::kLastChapter);
    window.OnKeyDown('+', 0);
    EXPECT_EQ(GameState::kLastChapter, state.GetChapter());
}

// Tab ignores the cheat flag. The press pauses and the release resumes. OnKeyUp takes Tab over a
// board, but answers false for 'J' there and for Tab over a plain screen.
TEST_F(CheatWindowTest, TabPausesTheBoardWhileHeldEvenWithoutTheFlag) {
    CheatWindow& window = Window(MainKind::kBoard, false, false);
    EXPECT_TRUE(window.OnKeyDown(KS50::kKeyTab, 0));
    EXPECT_EQ(Lines{"pause board"}, log);
    EXPECT_TRUE(window.OnKeyUp(KS50::kKeyTab));
    EXPECT_EQ((Lines{"pause board", "resume board"}), log);
    EXPECT_FALSE(window.OnKeyUp('J'));
    // Elsewhere the release is not taken.
    CheatWindow& plain = Window(MainKind::kPlain, false, false);
    EXPECT_FALSE(plain.OnKeyUp(KS50::kKeyTab));
}

TEST_F(CheatWindowTest, ShardsOfTheChapter) {
    const char* const chapterOne[] = {"island_museum_jbshard1", "temple_of_fire_jbshard2",
                                      "oracle_of_tephra_jbshard3"};
    // The items start in state 1, and 'H' puts the current chapter's shards in state 3. Chapters 0
    // and 7 match no shard of the location, so all four stay at 1.
    const struct {
        uint32_t chapter;
        bool one;  // chapter 1's shards found
        bool six;  // chapter 6's last shard found
    } cases[] = {{1, true, false}, {0, false, false}, {6, false, true}, {7, false, false}};
    for (const auto& c : cases) {
        Window(MainKind::kPlain, true, true);
        GameState::Instance().SetChapter(c.chapter);
        cheat->OnKeyDown('H', 0);
        PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance();
        for (const char* shard : chapterOne)
            EXPECT_EQ(c.one ? 3u : 1u, sequence->FindItem(shard)->GetState()) << c.chapter << shard;
        EXPECT_EQ(c.six ? 3u : 1u, sequence->FindItem("gardenterrace_jbshard6")->GetState()) << c.chapter;
    }
}

// With the container emptied, 'R', 'S' and 'M' end in a fatal error because they require a main
// surface, while 'Y' copes with none and still returns true.
TEST_F(CheatWindowTest, MainSurfaceKeysWithoutAMainSurface) {
    for (const int key : {'R', 'S', 'M'}) {
        CheatWindow& window = Window(MainKind::kPlain, true, true);
        Container().Clear();
        EXPECT_EQ("Can not locate surface by type",
                  game_test::FatalMessageOf([&] { window.OnKeyDown(key, 0); }))
            << char(key);
    }
    CheatWindow& window = Window(MainKind::kPlain, true, true);
    Container().Clear();
    EXPECT_TRUE(window.OnKeyDown('Y', 0));
}

}  // namespace
