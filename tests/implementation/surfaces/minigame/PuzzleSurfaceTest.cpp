// The jigsaw on the sample picture: the shuffle, the neighbourhood, the
// completion and the skip, the time-out and the sounds, and the solved
// picture as a player's presses and drags leave it drawn.
#include <gtest/gtest.h>

#include <algorithm>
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
    // A press, the pointer moved by way of the middle, a release.
    void Drag(const KS50::TPoint& from, const KS50::TPoint& to) {
        Container().DispatchMouseDown(from);
        Container().DispatchMouseMove(KS50::TPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
        Container().DispatchMouseMove(to);
        Container().DispatchMouseUp(to);
    }
    void TurnUpright(VisualItemSet* part) {
        for (int turns = 0; turns < 4 && Info(part).steps != 0; ++turns) Click(At(*part));
    }
    // The topmost free part, turned away from upright.
    VisualItemSet* TurnedPart() {
        VisualItemSet* part = jigsaw->GetFreeParts().back();
        if (Info(part).steps == 0) Click(At(*part));
        return part;
    }
    static KS50::TPoint Off(const KS50::TPoint& at, int dx, int dy) {
        return KS50::TPoint(at.x + dx, at.y + dy);
    }
    bool Seated(VisualItemSet* part) {
        const std::list<VisualItemSet*>& placed = jigsaw->GetPlacedParts();
        return std::find(placed.begin(), placed.end(), part) != placed.end();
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

// Dropped upright, a part is seated within 70 pixels of its place on each
// axis: it lies in its place, drawn with the placed ones.
TEST_F(PuzzleSurfaceTest, AnUprightPartDroppedNearItsPlaceIsSeated) {
    const struct {
        int dx, dy;
        bool seated;
    } kDrops[] = {{8, 8, true},   {70, 0, true},   {0, 70, true},   {-70, -70, true},
                  {71, 0, false}, {0, -71, false}, {-71, 8, false}, {8, 71, false}};
    for (const auto& drop : kDrops) {
        jigsaw->OnTimeOut();
        for (const auto& entry : jigsaw->GetParts()) entry.first->GetCurrentImage()->alphaThreshold = 0;
        VisualItemSet* part = jigsaw->GetFreeParts().back();
        TurnUpright(part);
        const KS50::TPoint place = At(*Info(part).slot);
        sounds.clear();
        Drag(At(*part), Off(place, drop.dx, drop.dy));
        Frames(2);
        EXPECT_EQ(Seated(part), drop.seated) << drop.dx << "," << drop.dy;
        EXPECT_EQ(At(*part), drop.seated ? place : Off(place, drop.dx, drop.dy)) << drop.dx << "," << drop.dy;
        EXPECT_EQ(sounds,
                  (Lines{"bp_jigsawmap_take", drop.seated ? "jigsaw_sample_place" : "bp_jigsawmap_wrong"}))
            << drop.dx << "," << drop.dy;
        EXPECT_FALSE(jigsaw->IsFinished());
    }
}

// Dropped turned on its place, a part stays loose; turned upright where it
// lies, it is seated once it lies within 15 pixels of its place on each axis,
// where it counts as in its place for the end.
TEST_F(PuzzleSurfaceTest, APartTurnedUprightInItsPlaceIsSeatedThere) {
    const struct {
        int dx, dy;
        bool seated;
    } kDrops[] = {{8, 8, true}, {15, -15, true}, {-15, 0, true}, {16, 0, false}, {0, -16, false}};
    for (const auto& drop : kDrops) {
        jigsaw->OnTimeOut();
        for (const auto& entry : jigsaw->GetParts()) entry.first->GetCurrentImage()->alphaThreshold = 0;
        VisualItemSet* part = TurnedPart();
        const KS50::TPoint place = At(*Info(part).slot);
        const KS50::TPoint dropped = Off(place, drop.dx, drop.dy);
        Drag(At(*part), dropped);
        ASSERT_FALSE(Seated(part)) << drop.dx << "," << drop.dy;
        ASSERT_EQ(At(*part), dropped);
        sounds.clear();
        TurnUpright(part);
        ASSERT_EQ(Info(part).steps, 0u);
        EXPECT_EQ(Seated(part), drop.seated) << drop.dx << "," << drop.dy;
        EXPECT_EQ(jigsaw->IsInSlot(Info(part)), drop.seated) << drop.dx << "," << drop.dy;
        EXPECT_EQ(At(*part), drop.seated ? place : dropped) << drop.dx << "," << drop.dy;
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "jigsaw_sample_place"), drop.seated ? 1 : 0)
            << drop.dx << "," << drop.dy;
    }
}

// The last part dropped turned 8 pixels off its place and turned upright
// there: the turn's end seats it and ends the puzzle, the whole picture over
// the parts.
TEST_F(PuzzleSurfaceTest, TheLastPartTurnedUprightInItsPlaceEndsThePuzzle) {
    // The recording back end draws no pixels: the parts, opaque squares, are
    // hit by their box.
    for (const auto& entry : jigsaw->GetParts()) entry.first->GetCurrentImage()->alphaThreshold = 0;
    VisualItemSet* last = TurnedPart();
    const KS50::TPoint place = At(*Info(last).slot);
    Drag(At(*last), Off(place, 8, 8));
    const std::list<VisualItemSet*> others(jigsaw->GetFreeParts().rbegin(), jigsaw->GetFreeParts().rend());
    for (VisualItemSet* part : others) {
        if (part == last) continue;
        TurnUpright(part);
        Drag(At(*part), At(*Info(part).slot));
        ASSERT_TRUE(Seated(part));
    }
    ASSERT_FALSE(jigsaw->IsFinished());
    // One turn from upright.
    for (int turns = 0; turns < 4 && Info(last).steps != 3; ++turns) Click(At(*last));
    ASSERT_EQ(Info(last).steps, 3u);
    // Clicked: its turn runs, and the puzzle ends when it does.
    Container().DispatchMouseDown(At(*last));
    Container().DispatchMouseUp(At(*last));
    EXPECT_FALSE(jigsaw->IsFinished());
    Frames(40);
    EXPECT_TRUE(jigsaw->IsFinished());
    EXPECT_TRUE(jigsaw->GetFreeParts().empty());
    EXPECT_EQ(At(*last), place);
    EXPECT_TRUE(Logged("LEAVING BACK FROM JP: jigsaw_sample"));
    EXPECT_EQ(TopmostAt(place), "surfaces/jigsaw_sample/images/platecompleted.png 255,255,255");
    // The end's steps ran once.
    EXPECT_EQ(Queued(), (Lines{"5000 LeaveBackFrom(\"jigsaw_sample\");",
                               "1000 SpawnParticles(512.000000,307.000000,1,\"particles/"
                               "message_puzzlecompleted.lua\",4500,4500)"}));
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
