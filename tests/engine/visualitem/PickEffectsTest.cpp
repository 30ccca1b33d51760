/*
 * Checks the two effects shown when an item is picked: a flight to a target in two phases, and a
 * pulse on the spot. Both animate a clone of the picked set, so the tests watch the clone and
 * compare it with the source. An effect is either updated by hand until Update returns false, with
 * OnFinish called afterwards to put the clone back, or handed to an EffectList that does both. The
 * screen centre that the flight passes through is (512, 384).
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/visualitem/Effects.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/PickEffects.h"
#include "engine/visualitem/SetTestKit.h"

using namespace lantern_works;
using KS50::TVec2;

namespace {

class PickEffectsTest : public set_test::SetTest {
protected:
    // The base comes first, since the textures are added to what it sets up. The two sizes lie on
    // either side of the change in size factor that the flight applies.
    void SetUp() override {
        set_test::SetTest::SetUp();
        Add("big", 300, 200);
        Add("square", 256, 256);
    }
    // A set of one "Opaque" picture (64 x 32) centred at (x, y), with under
    // and over pictures.
    VisualItemSet* At(int x, int y) {
        // The table wants the top left corner, so half of 64 x 32 is taken off: At(700, 500)
        // writes x = 668 and y = 484.
        const std::string image = "{image = 'Opaque', x = " + std::to_string(x - 32) + ", y = " +
                                  std::to_string(y - 16) + "}";
        return Set("found", {"{selectable = true, under_image = {image = 'graded'}, image = " + image +
                             ", over_image = {image = 'mask'}}"});
    }
    // Gives the centre of the picture and leaves out the offset of the set, which matters where a
    // source has one.
    static TVec2 Where(const VisualItemSet& clone) {
        return clone.GetCurrentItem()->image->GetPosition(false);
    }
    // One 30 ms frame of the effect; false once it has ended.
    bool Frame(LwEffect& effect) {
        time.Advance(30);
        return effect.Update();
    }
    // Names the textures in the order they are drawn. Clearing the record first keeps earlier
    // draws out of the result.
    std::vector<std::string> Rendered(LwEffect& effect) {
        Draws().clear();
        Open2d();
        effect.Render();
        Close2d();
        std::vector<std::string> names;
        for (const item_test::RecordingTexture::DrawCall& call : Draws()) names.push_back(call.texture);
        return names;
    }
};

TEST_F(PickEffectsTest, ASimplePickFliesOutThenOntoTheCentreThenIntoItsTarget) {
    VisualItemSet* source = At(700, 500);
    // The source is disabled to show that Start enables the clone whatever state it was copied
    // from.
    source->SetEnabled(false);
    SimplePick pick(*source, 1000, 1000, false, "", 896, 142, "", false);
    const VisualItemSet& clone = pick.GetClone();
    EXPECT_EQ(pick.GetKind(), LwEffect::kSimplePick);
    EXPECT_FLOAT_EQ(pick.GetSizeFactor(), 1.3f);
    // The flight hides the under and over pictures of item 0 in its clone. The source keeps its
    // alpha of 1, so the two do not share these parameters.
    EXPECT_EQ(clone.GetItem(0)->underImage->sprite->params.alpha, 0.0f);
    EXPECT_EQ(clone.GetItem(0)->overImage->sprite->params.alpha, 0.0f);
    EXPECT_EQ(source->GetItem(0)->underImage->sprite->params.alpha, 1.0f);
    pick.Start();
    EXPECT_TRUE(clone.IsEnabled());

    // Phase 1: out towards (800, 600), then onto the centre.
    TVec2 farthest(0, 0);
    // Holds the largest x and the largest y seen, which need not come from the same frame.
    int frames = 0;
    // The limit of 100 keeps a flight that never changes phase from hanging the test. 1000 ms in
    // frames of 30 ms take 34 frames.
    while (!pick.IsInSecondPhase() && frames < 100) {
        EXPECT_TRUE(Frame(pick));
        const TVec2 at = Where(clone);
        farthest = TVec2(std::max(farthest.x, at.x), std::max(farthest.y, at.y));
        ++frames;
    }
    EXPECT_NEAR(frames, 34, 1);
    EXPECT_GT(farthest.x, 730);
    EXPECT_GT(farthest.y, 530);
    EXPECT_NEAR(Where(clone).x, 512, 0.01);
    EXPECT_NEAR(Where(clone).y, 384, 0.01);
    // The scale is 0.9 of the size factor at the centre, 0.9 * 1.3 = 1.17, and 0.4 * 1.3 = 0.52 at
    // the target.
    EXPECT_NEAR(clone.GetCurrentItem()->scale.x, 0.9f * 1.3f, 1e-4);

    // Phase 2: up above the centre, then into the target at 0.4 of the factor.
    float highest = 1000;
    frames = 0;
    // y grows downwards, so the highest point is the smallest y. The frame in which Update returns
    // false is not counted, which makes 33 out of 34.
    while (Frame(pick) && frames < 100) {
        highest = std::min(highest, Where(clone).y);
        ++frames;
    }
    EXPECT_NEAR(frames, 33, 1);
    EXPECT_LT(highest, 384);
    EXPECT_NEAR(Where(clone).x, 896, 0.01);
    EXPECT_NEAR(Where(clone).y, 142, 0.01);
    EXPECT_NEAR(clone.GetCurrentItem()->scale.x, 0.4f * 1.3f, 1e-4);

    // No list is involved here, so the test itself makes the call that restores the clone.
    pick.OnFinish();
    EXPECT_EQ(clone.GetCurrentItem()->scale, TVec2(1, 1));
    EXPECT_EQ(clone.GetCurrentItem()->GetAlpha(), 1.0f);
    EXPECT_FALSE(clone.IsEnabled());
    EXPECT_TRUE(clone.GetAnimationMap().empty());
}

TEST_F(PickEffectsTest, TheFirstStepLeadsAwayFromTheCentre) {
    // A coordinate must be greater than that of the centre to give +1; lying exactly on it gives
    // -1. So x = 512 leads left and x = 513 leads right.
    const struct {
        int x, y;
        float stepX, stepY;
    } cases[] = {{700, 500, 1, 1}, {512, 500, -1, 1}, {300, 384, -1, -1}, {513, 385, 1, 1}};
    for (const auto& c : cases) {
        SimplePick pick(*At(c.x, c.y), 1000, 1000, false, "", 0, 0, "", false);
        pick.Start();
        // Past the hold of the first segment the copy leaves in the step's direction.
        for (int frame = 0; frame < 10; ++frame) Frame(pick);
        const TVec2 moved = Where(pick.GetClone()) - TVec2(float(c.x), float(c.y));
        // The product is positive just when the copy has moved in the expected direction, so one
        // check serves both signs.
        EXPECT_GT(moved.x * c.stepX, 0) << c.x << "," << c.y;
        EXPECT_GT(moved.y * c.stepY, 0) << c.x << "," << c.y;
    }
}

TEST_F(PickEffectsTest, LargePicturesShrinkAndSmallOnesGrow) {
    // A picture of 256 x 256 still grows by 1.3, while one of 300 x 200 shrinks to 0.8.
    const struct {
        const char* texture;
        float factor;
    } cases[] = {{"big", 0.8f}, {"square", 1.3f}, {"Opaque", 1.3f}};
    for (const auto& c : cases) {
        VisualItemSet* set = Set("s", {std::string("{image = {image = '") + c.texture + "'}}"});
        SimplePick pick(*set, 1000, 1000, false, "", 0, 0, "", false);
        EXPECT_FLOAT_EQ(pick.GetSizeFactor(), c.factor) << c.texture;
    }
}

TEST_F(PickEffectsTest, AnOffsetSourceStartsWhereItShows) {
    VisualItemSet* source = At(700, 500);
    source->SetOffset(TVec2(20, 10));
    // The two flights differ in the last argument alone. With false the copy ends phase one at 512
    // - 20 = 492, short by the offset of the source; with true it meets the centre.
    SimplePick plain(*source, 1000, 1000, false, "", 0, 0, "", false);
    SimplePick offset(*source, 1000, 1000, false, "", 0, 0, "", true);
    plain.Start();
    offset.Start();
    while (!plain.IsInSecondPhase()) Frame(plain);
    while (!offset.IsInSecondPhase()) Frame(offset);
    // The copies stand at the source's position without its offset.
    EXPECT_NEAR(Where(plain.GetClone()).x, 512 - 20, 0.01);
    EXPECT_NEAR(Where(offset.GetClone()).x, 512, 0.01);
    EXPECT_NEAR(Where(offset.GetClone()).y, 384, 0.01);
}

TEST_F(PickEffectsTest, ASetWithoutItemZeroKeepsItsPictures) {
    VisualItemSet* source = Set("holey", {"{index = 1, under_image = {image = 'graded'}, image = {image = 'Opaque'}}"});
    // Makes the one existing item current, as slot 0 is empty.
    source->SetIndex(1);
    SimplePick pick(*source, 100, 100, false, "", 0, 0, "", false);
    EXPECT_EQ(pick.GetClone().GetItem(0), nullptr);
    // Hiding reaches item 0 and no further, so the under picture at index 1 keeps its alpha.
    EXPECT_EQ(pick.GetClone().GetItem(1)->underImage->sprite->params.alpha, 1.0f);
    LogicalItemPick pulse(*source, 100, 100, false, "");
    EXPECT_EQ(pulse.GetClone().GetItem(1)->underImage->sprite->params.alpha, 1.0f);
    // Only the flight draws the under and over pictures.
    EXPECT_EQ(Rendered(pick), (std::vector<std::string>{"graded", "Opaque"}));
    EXPECT_EQ(Rendered(pulse), std::vector<std::string>{"Opaque"});
}

// The pulse lasts 750 ms in all: it holds, swells past 1.1 and shrinks to 0 without leaving its
// place.
TEST_F(PickEffectsTest, ALogicalItemPickPulsesAndShrinksToNothing) {
    VisualItemSet* source = At(200, 200);
    LogicalItemPick pulse(*source, 750, 250, false, "");
    EXPECT_EQ(pulse.GetKind(), LwEffect::kLogicalItemPick);
    const VisualItemSet& clone = pulse.GetClone();
    pulse.Start();
    float largest = 0;
    int frames = 0;
    // Four frames make 120 ms, just inside the first sixth of 750 / 6 = 125 ms.
    for (; frames < 4; ++frames) {
        EXPECT_TRUE(Frame(pulse));
        EXPECT_FLOAT_EQ(clone.GetCurrentItem()->scale.x, 1) << frames;  // still for the first sixth
    }
    // "frames" goes on from 4, so the total covers the whole run: 750 / 30 = 25 frames, less the
    // one that returns false.
    while (Frame(pulse) && frames < 100) {
        largest = std::max(largest, clone.GetCurrentItem()->scale.x);
        ++frames;
    }
    EXPECT_NEAR(frames, 24, 1);
    EXPECT_GT(largest, 1.1f);
    EXPECT_EQ(clone.GetCurrentItem()->scale, TVec2(0, 0));
    EXPECT_EQ(Where(clone), TVec2(200, 200));

    pulse.OnFinish();
    EXPECT_EQ(clone.GetCurrentItem()->scale, TVec2(1, 1));
    EXPECT_EQ(clone.GetCurrentItem()->GetAlpha(), 1.0f);
}

TEST_F(PickEffectsTest, PicksLeaveTheirListWhenTheyEnd) {
    EffectList effects;
    // The pointers are kept so that the clones can be read after the list has let go of its
    // effects.
    const boost::shared_ptr<LogicalItemPick> pulse(new LogicalItemPick(*At(200, 200), 750, 250, true, ""));
    const boost::shared_ptr<SimplePick> pick(new SimplePick(*At(100, 100), 300, 300, true, "", 0, 0, "", false));
    effects.AddEffect(pulse);
    effects.AddEffect(pick);

    int frames = 0;
    std::vector<uint32_t> running;
    while (!effects.empty() && frames < 100) {
        time.Advance(30);
        // Update returns 2 while both run and 0 once both have ended. The flight needs 300 + 300
        // ms, so the pulse with its 750 ms decides when the list is empty.
        running.push_back(effects.Update());
        ++frames;
    }
    EXPECT_NEAR(frames, 25, 1);
    EXPECT_EQ(running.front(), 2u);
    EXPECT_EQ(running.back(), 0u);
    // Nothing here calls OnFinish, so a scale of 1 shows that the list did; otherwise the pulse
    // would be left at 0.
    EXPECT_EQ(pulse->GetClone().GetCurrentItem()->scale, TVec2(1, 1));
    EXPECT_EQ(pick->GetClone().GetCurrentItem()->scale, TVec2(1, 1));
}

}  // namespace
