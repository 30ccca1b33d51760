// The menu dialogs' decisions without items: thousands, score rows, the rules
// book's paging and the bonus entries' look.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/ScoreTable.h"
#include "implementation/dialogs/MenuDialogCores.h"

using namespace lantern_works;

namespace {

TEST(MenuDialogCoresTest, ThousandsAreSeparatedByCommas) {
    // The rows stand on both sides of the places where a comma comes in: 999 has none, 1000 gets
    // its first, 1005 must keep the zeros of its last group, and 4294967295 is the largest value a
    // uint32_t holds.
    const struct {
        uint32_t n;
        const char* text;
    } cases[] = {{0, "0"},        {999, "999"},           {1000, "1,000"},
                 {1005, "1,005"}, {1234567, "1,234,567"}, {4294967295u, "4,294,967,295"}};
    for (const auto& each : cases)
        EXPECT_EQ(std::string(FormatThousands(each.n).c_str()), each.text) << each.n;
}

TEST(MenuDialogCoresTest, TheScoreTableShowsItsEntriesThenEmptyRowsUpToTen) {
    std::list<ScoreEntry> entries;
    // No entries, a part of the table and a full table. The number of rows must stay ten in the
    // three cases.
    for (int count : {0, 3, 10}) {
        entries.clear();
        for (int i = 0; i < count; ++i) {
            ScoreEntry entry;
            entry.name = KS50::str::getFormatted("P%d", i);
            // With three entries the scores are 5003, 4003 and 3003. The odd 3 at the end makes
            // the group after the comma need its zeros, as in "5,003".
            entry.score = uint32_t(5000 - i * 1000 + 3);
            entry.chapter = uint32_t(i + 1);
            entries.push_back(entry);
        }
        const std::vector<ScoreRow> rows = MakeScoreRows(entries);
        // An assertion that stops the test, because the checks below index rows 0 to 3 directly.
        ASSERT_EQ(rows.size(), 10u) << count;
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(testing::Message() << count << " entries, row " << i);
            EXPECT_EQ(rows[i].rank, int(i) + 1);
            // Counted from 0, so the row of rank 2 is the first alternate one.
            EXPECT_EQ(rows[i].alternate, i % 2 == 1);
            EXPECT_EQ(rows[i].filled, int(i) < count);
        }
        if (count == 3) {
            EXPECT_EQ(std::string(rows[0].name.c_str()), "P0");
            EXPECT_EQ(std::string(rows[0].score.c_str()), "5,003");
            EXPECT_EQ(std::string(rows[2].score.c_str()), "3,003");
            EXPECT_EQ(std::string(rows[2].level.c_str()), "3");
            EXPECT_TRUE(rows[3].alternate) << "row 4 is odd when counted from 0";
            EXPECT_EQ(std::string(rows[3].name.c_str()), "");
        }
    }
}

TEST(MenuDialogCoresTest, TheRulesBookShowsTheButtonsThatLeadSomewhere) {
    // The index counts from 0 and the page shown counts from 1: index 1 of 3 is page 2 of 3, with
    // a way in both directions.
    const struct {
        size_t index;
        size_t count;
        bool previous;
        bool next;
        int page;
        int pages;
    } cases[] = {
        {0, 1, false, false, 1, 1}, {0, 2, false, true, 1, 2}, {1, 2, true, false, 2, 2},
        {0, 3, false, true, 1, 3},  {1, 3, true, true, 2, 3},  {2, 3, true, false, 3, 3},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(testing::Message() << "page " << each.index << " of " << each.count);
        const RulesPaging paging = GetRulesPaging(each.index, each.count);
        EXPECT_EQ(paging.previousShown, each.previous);
        EXPECT_EQ(paging.nextShown, each.next);
        EXPECT_TRUE(paging.counterShown);
        EXPECT_EQ(paging.page, each.page);
        EXPECT_EQ(paging.pages, each.pages);
    }
    // A book without pages is the one case in which the counter is hidden too.
    const RulesPaging none = GetRulesPaging(0, 0);
    EXPECT_FALSE(none.previousShown || none.nextShown || none.counterShown);
}

TEST(MenuDialogCoresTest, ABonusEntryLooksByItsStateTheLastUnlockAndTheGameEnd) {
    const float teal[] = {0.0f, 0.35f, 0.35f};
    const float dark[] = {25.0f / 255, 25.0f / 255, 25.0f / 255};
    const float grey[] = {0.5f, 0.5f, 0.5f};
    // The entry looked at has index 6, so last = 6 means that this entry was the last one
    // unlocked. Then an open entry keeps its lock shown, while last = 4 or -1 leaves it without
    // one. The colour is grey until the game is complete, whatever the state; after that it is
    // dark for state 0 and teal for 1 and 2.
    const struct {
        uint32_t state;
        int last;
        bool complete;
        bool enabled;
        bool lock;
        const float* colour;
    } cases[] = {
        {0, -1, false, false, true, grey}, {1, -1, false, true, false, grey},
        {2, -1, false, true, false, grey}, {0, -1, true, false, true, dark},
        {1, -1, true, true, false, teal},  {2, -1, true, true, false, teal},
        {1, 6, true, true, true, teal},    {0, 6, true, false, true, dark},
        {1, 4, true, true, false, teal},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(testing::Message()
                     << "state " << each.state << ", last " << each.last << ", complete " << each.complete);
        const BonusEntryLook look = GetBonusEntryLook(each.state, 6, each.last, each.complete);
        EXPECT_EQ(look.enabled, each.enabled);
        EXPECT_EQ(look.lockShown, each.lock);
        EXPECT_FLOAT_EQ(look.red, each.colour[0]);
        EXPECT_FLOAT_EQ(look.green, each.colour[1]);
        EXPECT_FLOAT_EQ(look.blue, each.colour[2]);
        EXPECT_FLOAT_EQ(look.alpha, 1.0f);
    }
}

TEST(MenuDialogCoresTest, BonusButtonsLeadToTheirScreens) {
    // The puzzles have the numbers 1 to 10 and the boards 11 to 20, so 11 is the first board. The
    // numbers just outside, 0 and 21, have no screen and give a null pointer.
    const struct {
        int n;
        const char* screen;
    } cases[] = {{1, "bp_pipes2"},   {3, "bp_jigsaw5"}, {10, "bp_jigsaw9"}, {11, "jb_bonus1"},
                 {20, "jb_bonus10"}, {0, nullptr},      {21, nullptr}};
    for (const auto& each : cases) {
        const char* screen = GetBonusScreen(each.n);
        if (!each.screen) {
            EXPECT_EQ(screen, nullptr) << each.n;
        } else {
            // Stops the test here on null, since building a std::string from a null pointer is
            // undefined.
            ASSERT_NE(screen, nullptr) << each.n;
            EXPECT_EQ(std::string(screen), each.screen);
        }
    }
}

}  // namespace
