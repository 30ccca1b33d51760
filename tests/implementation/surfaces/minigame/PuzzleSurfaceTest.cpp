// The jigsaw on the sample picture: the shuffle, the neighbourhood, the
// completion and the skip, the time-out and the sounds, and the solved
// picture as a player's presses and drags leave it drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/surfaces/minigame/JigsawRules.h"
#include "implementation/surfaces/minigame/PuzzleSurface.h"
#include "implementation/surfaces/minigame/PuzzleTestKit.h"
#include "support/RecordingRendererImpl.h"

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

    const PuzzleSurface::PuzzlePartInfo& Info(VisualItemSet* part) { return jigsaw->GetParts().at(part); }
    static KS50::TPoint At(const VisualItemSet& set) {
        return ToPoint(PuzzleSurface::PicturePosition(set, true));
    }
    // A press and a release at once at the point, then the time a turn takes.
    void Click(const KS50::TPoint& at) {
        Container().DispatchMouseDown(at);
        Container().DispatchMouseUp(at);
        Frames(40);
    }
    void Drag(const KS50::TPoint& from, const KS50::TPoint& to) {
        Container().DispatchMouseDown(from);
        Container().DispatchMouseMove(to);
        Container().DispatchMouseUp(to);
    }
    void TurnUpright(VisualItemSet* part) {
        for (int turns = 0; turns < 4 && Info(part).steps != 0; ++turns) Click(At(*part));
    }
    // The texture and colour of the last picture the game window draws over
    // the point.
    std::string TopmostAt(const KS50::TPoint& at) {
        backend->Clear();
        Open2d();
        Container().Render();
        Close2d();
        std::string top = "nothing";
        for (const RecordingRendererImpl::Draw& draw : backend->draws) {
            if (draw.vertexType != KS50::kVertexLit2d) continue;
            const std::vector<KS50::TLitVert> v = draw.As<KS50::TLitVert>();
            // Four corners a quad.
            for (size_t q = 0; q + 4 <= v.size(); q += 4) {
                float left = v[q].position.x, right = left, up = v[q].position.y, down = up;
                for (size_t k = q + 1; k < q + 4; ++k) {
                    left = std::min(left, v[k].position.x);
                    right = std::max(right, v[k].position.x);
                    up = std::min(up, v[k].position.y);
                    down = std::max(down, v[k].position.y);
                }
                if (at.x < left || at.x >= right || at.y < up || at.y >= down) continue;
                const KS50::TColor32 c = v[q].color;
                top = RecordingRendererImpl::Name(draw.texture) + " " + std::to_string(c.GetRed()) + "," +
                      std::to_string(c.GetGreen()) + "," + std::to_string(c.GetBlue());
            }
        }
        return top;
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

TEST_F(PuzzleSurfaceTest, TheSolvedPictureShowsWholeOverAPartTurnedUprightInItsPlace) {
    // The recording back end draws no pixels: the parts, opaque squares, are
    // hit by their box.
    for (const auto& entry : jigsaw->GetParts()) entry.first->GetCurrentImage()->alphaThreshold = 0;
    // The topmost part is dropped on its place while turned, which leaves it
    // loose, and turned upright there; the others go in upright, one last.
    VisualItemSet* turned = jigsaw->GetFreeParts().back();
    VisualItemSet* last = jigsaw->GetFreeParts().front();
    const KS50::TPoint place = At(*Info(turned).slot);
    if (Info(turned).steps == 0) Click(At(*turned));
    Drag(At(*turned), place);
    ASSERT_EQ(At(*turned), place);
    ASSERT_TRUE(jigsaw->GetPlacedParts().empty());
    const std::list<VisualItemSet*> others(jigsaw->GetFreeParts().rbegin(), jigsaw->GetFreeParts().rend());
    for (VisualItemSet* part : others) {
        if (part == turned || part == last) continue;
        TurnUpright(part);
        Drag(At(*part), At(*Info(part).slot));
        ASSERT_EQ(jigsaw->GetPlacedParts().back(), part);
    }
    TurnUpright(turned);
    ASSERT_TRUE(jigsaw->IsInSlot(Info(turned)));
    TurnUpright(last);
    Drag(At(*last), At(*Info(last).slot));
    ASSERT_TRUE(jigsaw->IsFinished());
    // The part is still loose, tinted as the loose ones are; the picture
    // lies over it in full colour.
    EXPECT_EQ(jigsaw->GetFreeParts(), std::list<VisualItemSet*>{turned});
    EXPECT_EQ(TopmostAt(place), "surfaces/jigsaw_sample/images/platecompleted.png 255,255,255");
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
