/*
 * Checks the score table against the bytes of its file, user:score.dat. Most tests encode a list
 * of lines, write it to that file and drop the table's single instance, so that the next access
 * has to load it. They then log a score or delete a profile through the settings, and compare the
 * lines in order, usually after another reload, so that what was saved is tested and not just what
 * is in memory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/ProgressKit.h"
#include "engine/core/SaveEncoding.h"

using namespace lantern_works;
using KS50::str;

namespace {

struct Line {
    std::string name;
    uint32_t score;
    uint32_t chapter;
    bool operator==(const Line& other) const {
        return name == other.name && score == other.score && chapter == other.chapter;
    }
};

// Builds the file's bytes independently of the table: a count, then for each line the name, the
// chapter and the score. The chapter goes before the score here, the reverse of the field order in
// Line.
std::string Encode(const std::vector<Line>& lines) {
    SaveWriter out;
    out.U32(static_cast<uint32_t>(lines.size()));
    for (const Line& line : lines) {
        WriteString(line.name.c_str(), out);
        out.U32(line.chapter);
        out.U32(line.score);
    }
    return std::string(out.Bytes().begin(), out.Bytes().end());
}

class ScoreTableTest : public game_test::ProgressTest {
protected:
    std::vector<Line> Lines() {
        std::vector<Line> lines;
        for (const ScoreEntry& entry : ScoreTable::Instance().GetEntries()) {
            lines.push_back({entry.name.c_str(), entry.score, entry.chapter});
        }
        return lines;
    }
    // The table as a fresh start reads it from the file.
    std::vector<Line> Reloaded() {
        // Without this the comparison would see the entries still in memory, and a change that
        // never reached the file would pass.
        ScoreTable::Destroy();
        return Lines();
    }
    void Store(const std::vector<Line>& lines) {
        WriteUserFile("user:score.dat", Encode(lines));
        ScoreTable::Destroy();
    }
};

}  // namespace

TEST_F(ScoreTableTest, AFullTableDropsTheLowestNewEntry) {
    std::vector<Line> ten;
    // Scores run from 1000 for p0 down to 100 for p9, so the 50 logged below ranks under all ten.
    for (uint32_t i = 0; i < 10; ++i) ten.push_back({"p" + std::to_string(i), 1000 - 100 * i, 1});
    Store(ten);
    settings->CreateNewUser("new");
    ScoreTable::Instance().LogScore(50, 2);
    EXPECT_EQ(Reloaded(), ten);
}

TEST_F(ScoreTableTest, AProfileUpdatesItsEntryWhateverTheCaseAndMovesWithItsScore) {
    Store({{"ANN", 500, 1}, {"bob", 400, 1}, {"cid", 300, 1}});
    settings->CreateNewUser("ann");
    ScoreTable::Instance().LogScore(200, 3);
    // The lower score replaces the 500, and the line keeps its stored spelling, "ANN", while
    // dropping to last place.
    EXPECT_EQ(Reloaded(), (std::vector<Line>{{"bob", 400, 1}, {"cid", 300, 1}, {"ANN", 200, 3}}));
}

TEST_F(ScoreTableTest, EqualScoresKeepTheOrderInWhichTheyGotThere) {
    Store({{"a", 300, 1}, {"b", 200, 1}});
    settings->CreateNewUser("c");
    ScoreTable::Instance().LogScore(200, 1);
    settings->CreateNewUser("d");
    ScoreTable::Instance().LogScore(300, 1);
    EXPECT_EQ(Lines(), (std::vector<Line>{{"a", 300, 1}, {"d", 300, 1}, {"b", 200, 1}, {"c", 200, 1}}));
}

TEST_F(ScoreTableTest, DeletingAProfileRemovesEveryLineOfItsName) {
    settings->CreateNewUser("keep");
    settings->CreateNewUser("ann");
    Store({{"Ann", 500, 1}, {"keep", 400, 1}, {"aNN", 300, 1}});
    // The profile made last is current, so this deletes "ann"; "keep" is then the current one that
    // RemoveCurrentUser acts on.
    settings->DeleteUser(settings->GetCurrentUser());
    EXPECT_EQ(Reloaded(), (std::vector<Line>{{"keep", 400, 1}}));
    ScoreTable::Instance().RemoveCurrentUser();
    EXPECT_TRUE(Reloaded().empty());
}

// Profiles stored before a name differing from another in case alone was
// refused share their lines: they stay while one of them is left.
TEST_F(ScoreTableTest, DeletingOneOfTwoProfilesWhoseNamesDifferInCaseAloneLeavesTheLinesTheyShare) {
    for (const char* name : {"Player 1", "player 1", "keep"}) settings->CreateNewUser(name);
    Store({{"Player 1", 500, 1}, {"keep", 400, 1}});
    settings->DeleteUser(1);
    EXPECT_EQ(Reloaded(), (std::vector<Line>{{"Player 1", 500, 1}, {"keep", 400, 1}}));
    // Index 1 again, but another profile: with "player 1" gone, "keep" has moved down from index
    // 2.
    settings->DeleteUser(1);
    EXPECT_EQ(Reloaded(), (std::vector<Line>{{"Player 1", 500, 1}})) << "keep's own line goes";
    settings->DeleteUser(0);
    EXPECT_TRUE(Reloaded().empty());
}

TEST_F(ScoreTableTest, AnEmptyOrMissingFileStartsEmptyAndTheFirstLogMakesIt) {
    EXPECT_TRUE(Lines().empty());
    ScoreTable::Instance().LogScore(10, 1);
    EXPECT_FALSE(std::filesystem::exists(DiskPath("user:score.dat"))) << "no profile, no line";
    WriteUserFile("user:score.dat", "");
    ScoreTable::Destroy();
    EXPECT_TRUE(Lines().empty());
    settings->CreateNewUser("ann");
    ScoreTable::Instance().LogScore(10, 1);
    EXPECT_EQ(ReadUserFile("user:score.dat"), Encode({{"ann", 10, 1}}));
}

TEST_F(ScoreTableTest, ACutFileKeepsItsWholeEntries) {
    const std::vector<Line> lines = {{"ann", 500, 1}, {"bob", 400, 2}};
    const std::string whole = Encode(lines);
    // The count takes 4 bytes, the written name "ann" 8, and its chapter and score 8, so the first
    // entry ends at byte 20. Cuts of 0 to 19 bytes give no entry; from 20 up to one byte short of
    // the whole they give one.
    const size_t firstEnd = 4 + 4 + 4 + 8;
    for (size_t length = 0; length < whole.size(); ++length) {
        WriteUserFile("user:score.dat", whole.substr(0, length));
        ScoreTable::Destroy();
        TPlatformTestEnv::Log().clear();
        const std::vector<Line> read = Lines();
        EXPECT_EQ(read.size(), length >= firstEnd ? 1u : 0u) << length;
        EXPECT_TRUE(TPlatformTestEnv::Logged("score.dat is damaged")) << length;
    }
    // A count far beyond the data reads what is there.
    WriteUserFile("user:score.dat", std::string("\xFF\xFF\xFF\xFF", 4) + whole.substr(4));
    // Clears the messages of the loop's last cut, so that the one matched below comes from this
    // read.
    TPlatformTestEnv::Log().clear();
    EXPECT_EQ(Reloaded(), lines);
    EXPECT_TRUE(TPlatformTestEnv::Logged("score.dat is damaged: 2 whole entries were read"));
}

TEST_F(ScoreTableTest, TheCommittedScoreFileReadsBack) {
    const std::string bytes = game_test::ReadFixture(std::string(KS50_TEST_DIR) + "/fixtures/saves/score.dat");
    // Stored bytes pin the format: Encode shares SaveWriter with the engine, so a changed layout
    // could otherwise still agree with itself.
    EXPECT_EQ(bytes, Encode({{"ann", 500, 3}, {"Emma", 120, 1}}));
    WriteUserFile("user:score.dat", bytes);
    EXPECT_EQ(Reloaded(), (std::vector<Line>{{"ann", 500, 3}, {"Emma", 120, 1}}));
}

TEST_F(ScoreTableTest, SavingTheGameStateLogsItsScoreWithChapterZeroAsOne) {
    settings->CreateNewUser("ann");
    GameState::Create(0);
    GameState::Instance().AddScore(70, 0);
    GameState::Instance().Save(0);
    EXPECT_EQ(Reloaded(), (std::vector<Line>{{"ann", 70, 1}}));
    GameState::Instance().SetChapter(3);
    GameState::Instance().Save(0);
    // No score was added since the first save, so the same line keeps its 70 and only its chapter
    // changes, from 1 to 3.
    EXPECT_EQ(Reloaded(), (std::vector<Line>{{"ann", 70, 3}}));
}
