// The jigsaw on the sample picture: the shuffle, the neighbourhood, the
// completion and the skip, the time-out and the sounds.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/surfaces/minigame/JigsawRules.h"
#include "implementation/surfaces/minigame/PuzzleSurface.h"
#include "implementation/surfaces/minigame/PuzzleTestKit.h"

using namespace lantern_works;
using puzzle_test::Lines;

namespace {

class PuzzleSurfaceTest : public puzzle_test::PuzzleTest {
protected:
    void SetUp() override {
        PuzzleTest::SetUp();
        jigsaw = OpenPuzzle<PuzzleSurface>("jigsaw_sample");
        ASSERT_TRUE(jigsaw);
        log.clear();
    }
    void TearDown() override {
        jigsaw.reset();
        PuzzleTest::TearDown();
    }
    // Every part scattered, away from its slot and each a group of its own.
    void ExpectShuffled() {
        EXPECT_EQ(jigsaw->GetParts().size(), 6u);
        EXPECT_EQ(jigsaw->GetFreeParts().size(), 6u);
        EXPECT_TRUE(jigsaw->GetPlacedParts().empty());
        EXPECT_EQ(jigsaw->GetGroups().size(), 6u);
        for (const auto& entry : jigsaw->GetParts()) {
            const PuzzleSurface::PuzzlePartInfo& info = entry.second;
            const KS50::TVec2 part = PuzzleSurface::PicturePosition(*info.part, false);
            const KS50::TVec2 slot = PuzzleSurface::PicturePosition(*info.slot, false);
            EXPECT_GT(std::fabs(part.x - slot.x), 14);
            EXPECT_GT(std::fabs(part.y - slot.y), 14);
            EXPECT_LT(info.steps, 4u);
            EXPECT_FALSE(info.part->IsEnabled());
            EXPECT_FALSE(info.slot->IsEnabled());
            EXPECT_FALSE(jigsaw->IsInSlot(info));
        }
    }

    boost::shared_ptr<PuzzleSurface> jigsaw;
};

}  // namespace

TEST_F(PuzzleSurfaceTest, PartsStartScatteredTurnedAndAlone) {
    ExpectShuffled();
    std::set<uint32_t> numbers;
    for (const auto& entry : jigsaw->GetParts()) numbers.insert(entry.second.number);
    EXPECT_EQ(numbers, (std::set<uint32_t>{1, 2, 3, 4, 5, 6}));
    // The 3 x 2 cut: each part joins the ones beside and below it.
    const struct {
        uint32_t m, n;
        bool joined;
    } kPairs[] = {{1, 2, true}, {2, 1, true},  {2, 3, true},  {1, 4, true},  {3, 6, true},  {4, 5, true},
                  {5, 6, true}, {3, 4, false}, {1, 5, false}, {2, 2, false}, {1, 21, false}};
    for (const auto& pair : kPairs)
        EXPECT_EQ(jigsaw->AreNeighbours(pair.m, pair.n), pair.joined) << pair.m << "-" << pair.n;
    EXPECT_FALSE(
        jigsaw->GetVisualItemManager()->GetSet("jigsaw_sample_pr_platecompleted", false)->IsEnabled());
}

TEST_F(PuzzleSurfaceTest, AnUnfinishedBoardAnswersTrueAndChangesNothing) {
    GameState::Instance().SetJewels(100);
    EXPECT_TRUE(jigsaw->CheckAndFinish(false));
    EXPECT_FALSE(jigsaw->IsFinished());
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(GameState::Instance().GetJewels(), 100u);
    EXPECT_FALSE(
        jigsaw->GetVisualItemManager()->GetSet("jigsaw_sample_pr_platecompleted", false)->IsEnabled());
}

TEST_F(PuzzleSurfaceTest, ASkipPutsEveryPartUprightInItsSlot) {
    GameState::Instance().SetJewels(100);
    jigsaw->SolveAndSkip();
    EXPECT_TRUE(jigsaw->IsFinished());
    for (const auto& entry : jigsaw->GetParts()) EXPECT_TRUE(jigsaw->IsInSlot(entry.second));
    EXPECT_TRUE(
        jigsaw->GetVisualItemManager()->GetSet("jigsaw_sample_pr_platecompleted", false)->IsEnabled());
    EXPECT_TRUE(Logged("LEAVING BACK FROM JP: jigsaw_sample"));
    EXPECT_EQ(Queued(), (Lines{"5000 LeaveBackFrom(\"jigsaw_sample\");",
                               "1000 SpawnParticles(512.000000,307.000000,1,\"particles/"
                               "message_puzzlecompleted.lua\",4500,4500)"}));
    EXPECT_EQ(GameState::Instance().GetJewels(), 100u);
    // The guide's entries finish first; the buttons go at the end.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "finish entries 0");
    EXPECT_EQ(log.back(), "reset hidden");
    // Finished, presses do nothing.
    bool handled = false;
    jigsaw->OnMouseDown(KS50::TPoint(352, 180), handled);
    EXPECT_FALSE(handled);
    EXPECT_FALSE(jigsaw->GetDraggedGroup());
}

TEST_F(PuzzleSurfaceTest, ATimeOutShufflesPlacedPartsToo) {
    jigsaw->SolveAndSkip();
    jigsaw->OnTimeOut();
    ExpectShuffled();
}

TEST_F(PuzzleSurfaceTest, TheSurfacesOwnSoundsComeFirst) {
    EXPECT_EQ(std::string(jigsaw->GetSoundName("place").c_str()), "jigsaw_sample_place");
    for (const char* kind : {"take", "rotate", "wrong"})
        EXPECT_EQ(std::string(jigsaw->GetSoundName(kind).c_str()), std::string("bp_jigsawmap_") + kind);
}

TEST(PuzzlePartNumberTest, APartNeedsANumberFrom1To20AfterPart) {
    game_test::FatalErrorTrap trap;
    const struct {
        const char* name;
        uint32_t number;
    } kCases[] = {
        {"jigsaw_sample_pr_part1", 1},
        {"jigsaw_sample_pr_part20", 20},
        {"x_pr_part07b", 7},
        {"x_pr_part3_pr_part9", 3},
        {"x_pr_part21", 0},
        {"x_pr_part0", 0},
        {"x_pr_partx", 0},
        {"x_pr_part", 0},
        {"x_pr_part00000000000021", 0},
    };
    for (const auto& row : kCases) {
        uint32_t number = 0;
        const std::string message =
            game_test::FatalMessageOf([&] { number = PuzzleSurface::ReadPartNumber(row.name); });
        if (row.number == 0) {
            EXPECT_NE(message.find(std::string("'") + row.name + "' needs a number from 1 to 20"),
                      std::string::npos)
                << message;
        } else {
            EXPECT_EQ(number, row.number) << row.name;
        }
    }
}
