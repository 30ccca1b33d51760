// The jigsaw's measures as tables: click or drop, snapping, the in-slot test,
// the drag clamp and the shuffle's places.
#include <gtest/gtest.h>

#include <cmath>

#include "core/foundation/TMatrix.h"
#include "implementation/surfaces/minigame/JigsawRules.h"

using KS50::TPoint;
using KS50::TVec2;
using lantern_works::JigsawRules;

// A click may last 200 ms and move 4 px, both included. The distance is a straight line, not a
// limit per axis: (-2, 3) is about 3.6 px and passes, (3, 3) is about 4.24 px and does not.
TEST(JigsawRulesTest, AQuickShortReleaseIsAClick) {
    const struct {
        uint32_t ms;
        TPoint moved;
        bool click;
    } kCases[] = {
        {0, TPoint(0, 0), true},    {200, TPoint(4, 0), true},  {200, TPoint(0, -4), true},
        {200, TPoint(5, 0), false}, {201, TPoint(0, 0), false}, {100, TPoint(3, 3), false},
        {100, TPoint(-2, 3), true},
    };
    for (const auto& row : kCases) {
        const TPoint press(300, 200);
        EXPECT_EQ(JigsawRules::IsClick(5000, press, 5000 + row.ms,
                                       TPoint(press.x + row.moved.x, press.y + row.moved.y)),
                  row.click)
            << row.ms << " ms, " << row.moved.x << "," << row.moved.y;
    }
}

// A part must have zero turn steps, so one lying exactly on its slot still does not snap after one
// step. The distance is judged per axis and must stay below 71 px: (470, 230) is 70 px off on both
// axes, about 99 px in a straight line, and snaps.
TEST(JigsawRulesTest, OnlyAnUprightPartCloseToItsSlotSnaps) {
    const TVec2 slot(400, 300);
    const struct {
        uint32_t steps;
        TVec2 part;
        bool snaps;
    } kCases[] = {
        {0, TVec2(470, 230), true},    {0, TVec2(470.9f, 300), true}, {0, TVec2(471, 300), false},
        {0, TVec2(400, 371), false},   {1, TVec2(400, 300), false},   {2, TVec2(410, 300), false},
        {0, TVec2(329.5f, 300), true},
    };
    for (const auto& row : kCases)
        EXPECT_EQ(JigsawRules::CanSnapToSlot(row.steps, row.part, slot), row.snaps)
            << row.steps << " " << row.part.x << "," << row.part.y;
}

TEST(JigsawRulesTest, TheGroupOffsetTurnsWithTheSteps) {
    // Part b's slot lies (60, -20) from part a's; turned groups see it turned
    // clockwise on the screen.
    const TVec2 v(60, -20);
    // One step takes (x, y) to (y, -x): (60, -20) becomes (-20, -60), then (-60, 20), then (20,
    // 60).
    const TVec2 expected[4] = {TVec2(60, -20), TVec2(-20, -60), TVec2(-60, 20), TVec2(20, 60)};
    for (uint32_t steps = 0; steps < 4; ++steps) {
        const TVec2 e = JigsawRules::TurnOffset(v, steps);
        EXPECT_FLOAT_EQ(e.x, expected[steps].x) << steps;
        EXPECT_FLOAT_EQ(e.y, expected[steps].y) << steps;
        // The parts' pictures turn the same way: a rotation animation of
        // steps x 90 degrees draws them at 2 pi minus that angle.
        const TVec2 drawn =
            KS50::TMat3::MakeRotation(2 * 3.14159265f - float(steps) * 1.57079633f).Transform(v);
        // The matrix is built from rounded values of pi, so its sines and cosines are not exactly
        // 0 or 1 and the comparison needs a tolerance.
        EXPECT_NEAR(drawn.x, e.x, 1e-3) << steps;
        EXPECT_NEAR(drawn.y, e.y, 1e-3) << steps;
    }
}

// The angle may be about 0.5236, or 30 degrees, to either side of upright, with full turns taken
// off: 5.76 is about 0.523 short of a turn and passes, 5.75 is about 0.533 short and fails, and
// 12.6 is just past two turns. The position must be less than 16 px off on each axis.
TEST(JigsawRulesTest, APartInItsSlotLiesCloseAndNearlyUpright) {
    const TVec2 slot(200, 150);
    const struct {
        TVec2 part;
        float angle;
        bool inSlot;
    } kCases[] = {
        {TVec2(200, 150), 0.52f, true}, {TVec2(200, 150), -0.5f, true},  {TVec2(200, 150), 5.76f, true},
        {TVec2(200, 150), 6.5f, true},  {TVec2(200, 150), 0.53f, false}, {TVec2(200, 150), 5.75f, false},
        {TVec2(215, 135), 0, true},     {TVec2(215.9f, 150), 0, true},   {TVec2(216, 150), 0, false},
        {TVec2(200, 134), 0, false},    {TVec2(200, 150), 3.14f, false}, {TVec2(200, 150), 12.6f, true},
    };
    for (const auto& row : kCases)
        EXPECT_EQ(JigsawRules::IsInSlot(row.part, slot, row.angle), row.inSlot)
            << row.part.x << "," << row.part.y << " at " << row.angle;
}

TEST(JigsawRulesTest, DragsStayOnTheBoardAndShuffledPartsAwayFromTheirSlots) {
    const struct {
        TVec2 target, clamped;
    } kCases[] = {
        {TVec2(-40, -3), TVec2(5, 5)},
        {TVec2(2000, 900), TVec2(1019, 585)},
        {TVec2(512, 300), TVec2(512, 300)},
        {TVec2(4.5f, 585.5f), TVec2(5, 585)},
    };
    // The axes are clamped separately, x to 5 to 1019 and y to 5 to 585, so a drag past one edge
    // can still slide along it.
    for (const auto& row : kCases) {
        const TVec2 at = JigsawRules::ClampDragTarget(row.target);
        EXPECT_FLOAT_EQ(at.x, row.clamped.x);
        EXPECT_FLOAT_EQ(at.y, row.clamped.y);
    }
    KS50::TMersenneTwister generator;
    generator.Seed(3);
    for (int i = 0; i < 500; ++i) {
        const TVec2 slot(float(100 + i % 825), float(100 + (i * 7) % 415));
        const TVec2 at = JigsawRules::PlaceAwayFrom(slot, generator);
        EXPECT_GT(std::fabs(at.x - slot.x), 14);
        EXPECT_GT(std::fabs(at.y - slot.y), 14);
        EXPECT_TRUE(at.x >= 100 && at.x < 925 && at.y >= 100 && at.y < 515);
        // Places are whole pixels, so the distance to a whole-pixel slot is exact and the limit of
        // 14 is sharp.
        EXPECT_EQ(at.x, std::floor(at.x));
    }
    // The bound itself: a draw 14 px from the slot on either axis is drawn
    // again, one 15 px away on both is taken.
    generator.Seed(3);
    // This repeats the first draw of PlaceAwayFrom from the same seed, one number for x and then
    // one for y. The check depends on that order and on the same scaling: 825 columns and 415
    // rows, both starting at 100.
    const double q1 = generator.NextReal53();
    const double q2 = generator.NextReal53();
    const TVec2 first(float(std::floor(q1 * 825) + 100), float(std::floor(q2 * 415) + 100));
    const struct {
        float dx, dy;
        bool taken;
    } kBounds[] = {{15, 15, true},   {-15, -15, true}, {14, 15, false},
                   {15, -14, false}, {-14, 40, false}, {40, 14, false}};
    for (const auto& row : kBounds) {
        // Seeding again makes the first draw land on the known place, and the slot is put dx and
        // dy away from it. If that draw is refused, the result must differ from it, because the
        // same place would be refused again.
        generator.Seed(3);
        const TVec2 at = JigsawRules::PlaceAwayFrom(TVec2(first.x - row.dx, first.y - row.dy), generator);
        EXPECT_EQ(row.taken, at.x == first.x && at.y == first.y) << row.dx << " " << row.dy;
    }
}
