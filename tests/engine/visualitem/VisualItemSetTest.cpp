/*
 * Checks a set of visual items of which one slot, the current index, is shown at a time. The tests
 * build sets from item tables through the shared fixture, change the index, a fade, an animation
 * or the position, and then read the outcome off the items, since the set hands its state down to
 * them. Fades and animations take effect in Update, so an expectation on alpha, offset or frame
 * usually follows an update. The expected numbers rest on a test picture of 64 x 32 whose position
 * is its centre, so Picture(0, 0, 0) sits at (32, 16).
 */
#include <gtest/gtest.h>

#include <boost/weak_ptr.hpp>
#include <cmath>
#include <string>
#include <vector>

#include "core/particles/TParticleFunction.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/ParticlesEffect.h"
#include "engine/visualitem/SetTestKit.h"
#include "engine/visualitem/VisualItemSet.h"

using namespace lantern_works;
using game_test::FatalMessageOf;
using KS50::TPoint;
using KS50::TRect;
using KS50::TVec2;

namespace {

// Adds a four-picture set and a few readings to the shared fixture. The readings go through the
// public interface of the set, so they show what a caller would see after each step.
class VisualItemSetTest : public set_test::SetTest {
protected:
    // Four pictures side by side at indexes 0 .. 3.
    VisualItemSet* Four() {
        return Set("four", {Picture(0, 0, 0), Picture(1, 100, 0), Picture(2, 200, 0), Picture(3, 300, 0)});
    }
    // A missing slot reads as false, just like a disabled item. A test that must tell the two
    // apart has to check GetItem for null as well.
    static std::vector<bool> EnabledItems(const VisualItemSet& set) {
        std::vector<bool> enabled;
        for (uint32_t i = 0; i < set.GetSize(); ++i) enabled.push_back(set.GetItem(i) && set.GetItem(i)->enabled);
        return enabled;
    }
    // The alpha of the current item after each of count updates.
    static std::vector<float> AlphasOver(VisualItemSet& set, int count) {
        std::vector<float> alphas;
        for (int i = 0; i < count; ++i) {
            set.Update();
            // The reading comes from slot 0, which is the current item as long as the calling test
            // leaves the index at 0.
            alphas.push_back(set.GetItem(0)->GetAlpha());
        }
        return alphas;
    }
    // Counts the updates a fade-out needs until the set disables itself. The set is enabled first
    // because the previous fade left it disabled, and a disabled set would end the loop at 0
    // updates.
    static int FadeOutLength(VisualItemSet& set, int steps) {
        set.SetEnabled(true);
        set.FadeOut(steps);
        int updates = 0;
        // The bound of 1000 ends the loop with a failing count if a fade never finishes, so the
        // test cannot hang.
        while (set.IsEnabled() && updates < 1000) {
            set.Update();
            ++updates;
        }
        return updates;
    }
};

TEST_F(VisualItemSetTest, PutItemFillsSlotsAndShowsOnlyTheCurrentIndex) {
    // Indexes 0 and 2 give a size of 3: the slots run up to the highest index, and the skipped
    // slot 1 holds null.
    VisualItemSet* set = Set("gap", {Picture(0, 0, 0), Picture(2, 100, 0)});
    EXPECT_EQ(set->GetSize(), 3u);
    EXPECT_EQ(set->GetItem(1), nullptr);
    EXPECT_EQ(set->GetHighestIndex(), 2);
    EXPECT_EQ(EnabledItems(*set), (std::vector<bool>{true, false, false}));

    // An item without an index goes to slot 0 and is the current one.
    VisualItemSet* single = Set("single", {"{image = {image = 'Opaque'}}"});
    EXPECT_EQ(single->GetSize(), 1u);
    EXPECT_TRUE(single->GetCurrentItem()->enabled);
    EXPECT_TRUE(single->Contains(single->GetItem(0)));
    EXPECT_FALSE(single->Contains(nullptr));
    EXPECT_FALSE(single->Contains(set->GetItem(0)));

    // The missing slot is never shown: selecting it leaves nothing current.
    set->SetIndex(1);
    EXPECT_EQ(set->GetCurrentItem(), nullptr);
    EXPECT_EQ(set->GetCurrentImage(), nullptr);
    // GetCurrentImage answers null for a missing slot while GetImage is fatal, so code that may
    // meet a gap has to use the former.
    EXPECT_EQ(FatalMessageOf([&] { set->GetImage(); }), "Unable to find image for item set");
    EXPECT_EQ(EnabledItems(*set), (std::vector<bool>{false, false, false}));
}

// Indexes are unsigned and limited to the last slot: with four items, 4 and 1000 both select 3.
// 0xFFFFFFFF checks that the limit is applied before a conversion to int, where the value would
// turn into -1 and pass as smaller than 3.
TEST_F(VisualItemSetTest, SetIndexSelectsTheLastSlotForIndexesPastTheEnd) {
    VisualItemSet* set = Four();
    const struct {
        uint32_t index;
        int expected;
    } cases[] = {{2, 2}, {4, 3}, {1000, 3}, {0xFFFFFFFFu, 3}, {0, 0}};
    for (const auto& c : cases) {
        set->SetIndex(c.index);
        EXPECT_EQ(set->GetCurrentIndex(), c.expected) << c.index;
        std::vector<bool> expected(4, false);
        // Exactly one flag is set, so the comparison also proves that the previously current item
        // was switched off.
        expected[size_t(c.expected)] = true;
        EXPECT_EQ(EnabledItems(*set), expected) << c.index;
    }
    // A disabled set's new current item stays disabled.
    set->SetEnabled(false);
    set->SetIndex(2);
    EXPECT_EQ(EnabledItems(*set), (std::vector<bool>(4, false)));
}

// An index outside the slots gives null, and an empty set answers each query with a neutral value:
// index 0, no item, centre (0, 0) and an empty rectangle.
TEST_F(VisualItemSetTest, SlotsThatDoNotExistAreNeverRead) {
    VisualItemSet* set = Four();
    EXPECT_EQ(set->GetItem(4), nullptr);
    EXPECT_EQ(set->GetItem(0xFFFFFFFFu), nullptr);

    VisualItemSet* empty = Set("empty", {});
    empty->SetIndex(5);
    EXPECT_EQ(empty->GetCurrentIndex(), 0);
    EXPECT_EQ(empty->GetCurrentItem(), nullptr);
    EXPECT_FALSE(empty->Update());
    EXPECT_FALSE(empty->HitTest(TPoint(0, 0), VisualItem::kHitBoundingBox));
    EXPECT_EQ(empty->GetCenter(), TVec2(0, 0));
    EXPECT_TRUE(empty->GetBoundingRect().IsEmpty());
    // With no item to fade or select, these two calls must simply return; the index stays 0
    // because there is no last slot to move it to.
    empty->FadeIn(4, true);
    empty->SetIndexAndUpdate(3);
    EXPECT_EQ(empty->GetCurrentIndex(), 0);
}

TEST_F(VisualItemSetTest, FadeLengthsAreClampedToOneHundredSteps) {
    VisualItemSet* set = Set("s", {Picture(0, 0, 0)});
    // A length outside 1 .. 100 becomes 100, for zero and negative values too: -3 takes 100
    // updates, while 99 takes 99 and 1 is over after a single update.
    const struct {
        int steps;
        int updates;
    } cases[] = {{0, 100}, {150, 100}, {-3, 100}, {100, 100}, {99, 99}, {1, 1}};
    for (const auto& c : cases) EXPECT_EQ(FadeOutLength(*set, c.steps), c.updates) << c.steps;
}

TEST_F(VisualItemSetTest, FadeInShowsItsFirstStepAtOnceInFloatingPoint) {
    VisualItemSet* set = Set("s", {Picture(0, 0, 0), Picture(1, 0, 0)});
    set->SetEnabled(false);
    set->FadeIn(4, true);
    EXPECT_TRUE(set->IsEnabled());
    EXPECT_TRUE(set->GetItem(0)->enabled);
    EXPECT_FLOAT_EQ(set->GetItem(0)->GetAlpha(), 0.25f);
    // Quarters have exact float values, so the vectors can be compared without a tolerance.
    EXPECT_EQ(AlphasOver(*set, 3), (std::vector<float>{0.5f, 0.75f, 1.0f}));
    // The end of the fade brings every item to full alpha.
    EXPECT_EQ(set->GetItem(1)->GetAlpha(), 1.0f);
    // With the fade over and no animation present, an update has nothing to change and says so by
    // returning false.
    EXPECT_FALSE(set->Update());
}

TEST_F(VisualItemSetTest, FadeOutEndsWithADisabledTransparentSet) {
    VisualItemSet* set = Set("s", {Picture(0, 0, 0), Picture(1, 0, 0)});
    // After k of 4 updates the alpha is 1 - k/4. The fourth reaches 0 and disables the set within
    // the same update, which still returns true because it changed something.
    set->FadeOut(4);
    EXPECT_EQ(set->GetItem(0)->GetAlpha(), 1.0f);  // nothing happens at once
    EXPECT_EQ(AlphasOver(*set, 3), (std::vector<float>{0.75f, 0.5f, 0.25f}));
    EXPECT_TRUE(set->IsEnabled());
    EXPECT_TRUE(set->Update());
    EXPECT_FALSE(set->IsEnabled());
    EXPECT_FALSE(set->GetItem(0)->enabled);
    EXPECT_EQ(set->GetItem(0)->GetAlpha(), 0.0f);
    // Slot 1 was never current, yet it ends transparent as well: the end of a fade is written to
    // the other items too.
    EXPECT_EQ(set->GetItem(1)->GetAlpha(), 0.0f);

    // A disabled set neither fades out nor, without enabling, in.
    set->FadeOut(4);
    set->FadeIn(4, false);
    EXPECT_FALSE(set->IsEnabled());
    EXPECT_EQ(AlphasOver(*set, 2), (std::vector<float>{0.0f, 0.0f}));

    // A fade-in cancels a running fade-out.
    set->SetEnabled(true);
    // The finished fade left the items at alpha 0, so full alpha is restored before the next fade
    // begins.
    set->SetAlpha(1);
    set->FadeOut(4);
    set->Update();
    // One update has brought the fade-out to 0.75. The fade-in starts over from its own first
    // step, 1/2, and reaches 1 with the next update. The second update must leave 1 alone and the
    // set enabled, which a fade-out still running would not do.
    set->FadeIn(2, false);
    EXPECT_FLOAT_EQ(set->GetItem(0)->GetAlpha(), 0.5f);
    EXPECT_EQ(AlphasOver(*set, 2), (std::vector<float>{1.0f, 1.0f}));
    EXPECT_TRUE(set->IsEnabled());
}

// The used animations give 0.5 * 0.5 = 0.25. The one marked unused is skipped, otherwise the
// result would be 0.025.
TEST_F(VisualItemSetTest, TransparencyAnimationsMultiplyAndWaitWhileAFadeRuns) {
    VisualItemSet* set = Set("s", {Picture(0, 0, 0)});
    set->AddAnimation(AnimationType::atTransparency, Constant(0.5f, 0));
    set->AddAnimation(AnimationType::atTransparency, Constant(0.5f, 0));
    KeyedAnimation::Ptr unused = Constant(0.1f, 0);
    unused->SetUsed(false);
    set->AddAnimation(AnimationType::atTransparency, unused);
    EXPECT_TRUE(set->Update());
    EXPECT_FLOAT_EQ(set->GetItem(0)->GetAlpha(), 0.25f);

    // During the fade its own alpha is written directly: one step of four gives 0.75, not 0.75 *
    // 0.25 = 0.1875.
    set->FadeOut(4);
    set->Update();
    EXPECT_FLOAT_EQ(set->GetItem(0)->GetAlpha(), 0.75f);
}

// Several animations of one type combine before they reach the item. The positions add up to (10 +
// 5, 20 - 5) = (15, 15). The expected scale (2, 3) is the product per axis, where a sum would give
// (3, 4).
TEST_F(VisualItemSetTest, UpdateAppliesOffsetsTintTextureAndScale) {
    VisualItemSet* set = Set("s", {Picture(0, 0, 0)});
    VisualItem* item = set->GetItem(0);
    set->AddAnimation(AnimationType::atPosition, Constant(10, 20));
    set->AddAnimation(AnimationType::atPosition, Constant(5, -5));
    set->AddAnimation(AnimationType::atScale, Constant(2, 1));
    set->AddAnimation(AnimationType::atScale, Constant(1, 3));
    set->AddAnimation(AnimationType::atTint, Constant(0.25f, 0.5f, 0.75f));
    set->AddAnimation(AnimationType::atTexture, Constant(3.5f, 2));
    EXPECT_TRUE(set->Update());

    EXPECT_EQ(item->image->offset, TVec2(15, 15));
    EXPECT_EQ(set->GetPositionAnimationOffset(), TVec2(15, 15));
    EXPECT_EQ(item->scale, TVec2(2, 3));
    EXPECT_EQ(item->image->GetScale(), TVec2(2, 3));
    // The tint animation supplies three components; the fourth, alpha, is 1.
    EXPECT_EQ(item->image->sprite->params.tint, KS50::TVec4(0.25f, 0.5f, 0.75f, 1));
    // The whole part of the scroll (3.5, 2) moves the 64 x 32 source rectangle to (3, 2, 67, 34).
    // The fraction cannot be expressed in whole texels and is kept in scrollRemainder.
    EXPECT_EQ(item->image->sprite->params.sourceRect, TRect(3, 2, 67, 34));
    EXPECT_EQ(item->image->scrollRemainder, TVec2(0.5f, 0));
    // Position animations turn nothing.
    EXPECT_FLOAT_EQ(item->rotation, 0);

    // A hidden item changes nothing visible.
    item->visible = false;
    EXPECT_FALSE(set->Update());
}

// The pivot is relative to the item's position. From the pivot (100, 0) the item lies at (-100,
// 0). The expected angle of 1.5 pi carries that to (0, 100), and adding the pivot back gives the
// offset (100, 100). The value 90 is in degrees and shows up as 2 pi - pi / 2, so the direction of
// the turn matters here.
TEST_F(VisualItemSetTest, ARotationSwingsTheItemAboutItsPivot) {
    VisualItemSet* set = Set("s", {Picture(0, 0, 0)});
    VisualItem* item = set->GetItem(0);
    const KeyedAnimation::Ptr turn = Constant(90, 0);
    turn->SetPivot(100, 0);
    set->AddAnimation(AnimationType::atRotation, turn);
    set->Update();
    // Sine and cosine leave small rounding errors, hence the tolerances.
    EXPECT_NEAR(item->image->offset.x, 100, 1e-3);
    EXPECT_NEAR(item->image->offset.y, 100, 1e-3);
    EXPECT_NEAR(item->rotation, 1.5f * float(M_PI), 1e-5);

    // About its own position the picture turns and the item stays.
    turn->SetPivot(0, 0);
    set->Update();
    EXPECT_NEAR(item->image->offset.x, 0, 1e-3);
    EXPECT_NEAR(item->image->offset.y, 0, 1e-3);
    EXPECT_NEAR(item->rotation, 1.5f * float(M_PI), 1e-5);
}

TEST_F(VisualItemSetTest, TheFrameFollowsAnExtendedAnimationsProgressThenItsValue) {
    VisualItemSet* set = Four();
    // A value far past the last frame leaves the choice to the progress.
    const KeyedAnimation::Ptr frames = Constant(100, 1, 0);
    set->AddAnimation(AnimationType::atAnimationExtended, frames);
    const Sequencer::Ptr sequencer = frames->GetSequencer();
    const struct {
        float progress;
        int frame;
    } byProgress[] = {{0.5f, 2}, {0.74f, 2}, {0.75f, 3}, {0.1f, 0}};
    for (const auto& c : byProgress) {
        sequencer->SetProgress(c.progress);
        set->Update();
        EXPECT_EQ(set->GetCurrentIndex(), c.frame) << c.progress;
    }
    // The index is 0 from the last case above. Progress 0.5 would select frame 2, so an index that
    // stays at 0 shows that an unused animation has no say.
    frames->SetUsed(false);
    sequencer->SetProgress(0.5f);
    set->Update();
    EXPECT_EQ(set->GetCurrentIndex(), 0);

    // The value: (x - z) / y frames past z, or x itself at the end.
    set->RemoveAnimations(AnimationType::atAnimationExtended);
    // With x = 3.5, y = 2 and z = 1 the frame is 1 + (3.5 - 1) / 2 = 2.25, rounded down to 2. At
    // progress 1 it is x itself, 3.5, rounded down to 3.
    const KeyedAnimation::Ptr valued = Constant(3.5f, 2, 1);
    set->AddAnimation(AnimationType::atAnimationExtended, valued);
    set->Update();
    EXPECT_EQ(set->GetCurrentIndex(), 2);
    valued->GetSequencer()->SetProgress(1);
    set->Update();
    EXPECT_EQ(set->GetCurrentIndex(), 3);
    EXPECT_EQ(EnabledItems(*set), (std::vector<bool>{false, false, false, true}));
}

TEST_F(VisualItemSetTest, AOneFrameExtendedEntryShowsItsOwnFrame) {
    VisualItemSet* set = Four();
    const KeyedAnimation::Ptr single = MakeExtendedAnimation(
        *Table("{animation_duration = 1000, {frame_start = 2}}"), MakeBasicSequencer(1000, 0, true, true),
        "animation_extended", nullptr);
    // The case depends on a y of 0, for which (x - z) / y has no usable result. The entry's own
    // frame, 2, must be selected instead.
    ASSERT_EQ(single->GetValue().y, 0.0f);
    set->AddAnimation(AnimationType::atAnimationExtended, single);
    set->Update();
    EXPECT_EQ(set->GetCurrentIndex(), 2);
}

TEST_F(VisualItemSetTest, AnimationsAreKeptByTypeAndAnnounced) {
    struct Listener {
        void OnAdded(boost::shared_ptr<KeyedAnimation> animation) { added.push_back(animation); }
        std::vector<KeyedAnimation::Ptr> added;
    } listener;
    VisualItemSet* set = Set("s", {Picture(0, 0, 0)});
    Subscribe(set->animationAddedEvent,
              new ParametricHandler<Listener, boost::shared_ptr<KeyedAnimation>>(&listener, &Listener::OnAdded));
    const KeyedAnimation::Ptr a = Constant(1, 1), b = Constant(2, 2), c = Constant(3, 3);
    set->AddAnimation(AnimationType::atScale, a);
    set->AddAnimation(AnimationType::atScale, b);
    set->AddAnimation(AnimationType::atPosition, c);
    // Shared pointers compare by the object they point to, so this proves that the listener
    // received the very animations, in the order of adding.
    EXPECT_EQ(listener.added, (std::vector<KeyedAnimation::Ptr>{a, b, c}));
    // Of several animations of one type the first added is returned.
    EXPECT_EQ(set->GetAnimation(AnimationType::atScale), a);
    EXPECT_EQ(set->GetAnimations(AnimationType::atScale), (std::list<KeyedAnimation::Ptr>{a, b}));
    EXPECT_EQ(set->GetAnimationSequencer(AnimationType::atPosition), c->GetSequencer());
    EXPECT_FALSE(set->GetAnimation(AnimationType::atTint));
    EXPECT_FALSE(set->GetAnimationSequencer(AnimationType::atTint));

    set->StopAnimations();
    EXPECT_TRUE(a->IsStopped() && b->IsStopped() && c->IsStopped());
    set->RemoveAnimations(AnimationType::atScale);
    EXPECT_FALSE(set->GetAnimation(AnimationType::atScale));
    // Removing a type removes its map entry too, and the lookups of atTint above created none, so
    // atPosition alone is left.
    EXPECT_EQ(set->GetAnimationMap().size(), 1u);
}

// Ten frames of 30 make 300 of the duration of 1000, so the item has gone 0.3 * 100 = 30. If the
// item were moved before the animation advances, it would lag one frame behind at 27.
TEST_F(VisualItemSetTest, UpdateWithAnimationsAdvancesThemFirst) {
    VisualItemSet* set = Set("s", {Picture(0, 0, 0)});
    const Sequencer::Ptr sequencer = MakeBasicSequencer(1000, 0, true, true);
    sequencer->Start();
    set->AddAnimation(AnimationType::atPosition, MakeLinearAnimation(KS50::TVec3(0, 0, 0),
                                                                     KS50::TVec3(100, 0, 0), sequencer));
    for (int frame = 0; frame < 10; ++frame) {
        time.Advance(30);
        EXPECT_TRUE(set->UpdateWithAnimations());
    }
    EXPECT_NEAR(set->GetItem(0)->image->offset.x, 30, 1e-4);
}

// Each centre is averaged with the result so far, so the order counts: 400 and 100 give 250, and
// with 200 that is 225. A result of (0, 0) counts as none yet, which is why the first set starts
// at 100 and ends at (100 + 200) / 2 = 150.
TEST_F(VisualItemSetTest, TheCentreIsARunningMidpoint) {
    const std::string around0 = "{index = 0, hit_test_region = {x = -10, y = -10, width = 20, height = 20}}";
    const std::string around100 = "{index = 1, hit_test_region = {x = 90, y = -10, width = 20, height = 20}}";
    const std::string around200 = "{index = 2, hit_test_region = {x = 190, y = -10, width = 20, height = 20}}";
    EXPECT_EQ(Set("a", {around0, around100, around200})->GetCenter(), TVec2(150, 0));
    const std::string at400 = "{index = 0, hit_test_region = {x = 390, y = -10, width = 20, height = 20}}";
    EXPECT_EQ(Set("b", {at400, around100, around200})->GetCenter(), TVec2(225, 0));
}

// The rectangle covers items that are not current as well: the pictures span 100 .. 164 and 300 ..
// 364 across, both 100 .. 132 down.
TEST_F(VisualItemSetTest, TheBoundingRectHoldsTheImagesAndTheTexts) {
    VisualItemSet* set = Set("s", {Picture(0, 100, 100), Picture(1, 300, 100)});
    EXPECT_EQ(set->GetBoundingRect(), TRect(100, 100, 364, 132));

    VisualItem* labelled =
        Item("{index = 2, text = {text = 'Hello', x = 500, y = 400, width = 200, height = 40}}");
    set->PutItem(labelled);
    const TRect text = labelled->GetTextBounds();
    // A union with an empty rectangle could equal the old bounds, so the test stops here unless
    // the text really has an extent.
    ASSERT_FALSE(text.IsEmpty());
    EXPECT_EQ(set->GetBoundingRect(), TRect::Union(TRect(100, 100, 364, 132), text));
}

// Box a spans (0, 0) to (64, 32) and box b (30, 10) to (94, 42), so they intersect. Disabling one
// set must end the overlap from either side of the call.
TEST_F(VisualItemSetTest, SetsOverlapOnlyWhileBothAreEnabled) {
    VisualItemSet* a = Set("a", {Picture(0, 0, 0)});
    VisualItemSet* b = Set("b", {Picture(0, 30, 10)});
    VisualItemSet* far = Set("far", {Picture(0, 500, 500)});
    EXPECT_TRUE(a->Overlaps(*b, 1));
    EXPECT_FALSE(a->Overlaps(*far, 1));
    b->SetEnabled(false);
    EXPECT_FALSE(a->Overlaps(*b, 1));
    EXPECT_FALSE(b->Overlaps(*a, 1));
    b->SetEnabled(true);
    b->SetIndex(7);  // its only item stays current
    EXPECT_TRUE(a->Overlaps(*b, 1));
}

TEST_F(VisualItemSetTest, OperationsReachEveryItem) {
    VisualItemSet* set = Set("s", {Picture(0, 0, 0), Picture(2, 100, 0)});
    set->SetSelectable(false);
    EXPECT_FALSE(set->IsSelectable());
    // One selectable item is enough to make the set selectable, even if it is not the current one.
    set->GetItem(2)->selectable = true;
    EXPECT_TRUE(set->IsSelectable());

    set->SetName("renamed");
    EXPECT_EQ(set->GetName(), KS50::str("renamed"));
    EXPECT_EQ(set->GetItem(2)->name, KS50::str("renamed"));

    set->Move(TVec2(10, 0));
    // The picture's centre started at 100 + 32 = 132, and the move adds 10. Slot 2 is not current,
    // yet it moves with the rest.
    EXPECT_EQ(set->GetItem(2)->image->GetPosition(false), TVec2(142, 16));
    SetVisibilityLayersOfItems(*set, 4);
    EXPECT_EQ(set->GetItem(0)->visibilityLayers, 4u);
    set->SetAlpha(0.5f);
    EXPECT_EQ(set->GetItem(2)->GetAlpha(), 0.5f);

    // Only the current item is enabled, so only it draws.
    Draws().clear();
    Open2d();
    set->Draw(4);
    Close2d();
    EXPECT_EQ(Draws().size(), 1u);

    // Hit tests ask the current item.
    set->SetSelectable(true);
    // After the move slot 0 covers 10 .. 74 across and is hit at 20. The point at 120 lies in slot
    // 2, which covers 110 .. 174 but is not current.
    EXPECT_TRUE(set->HitTest(TPoint(20, 10), VisualItem::kHitBoundingBox));
    EXPECT_FALSE(set->HitTest(TPoint(120, 10), VisualItem::kHitBoundingBox));

    VisualItemSet* other = Set("other", {Picture(0, 0, 0)});
    SetSetsEnabled({set, other}, false);
    EXPECT_FALSE(set->IsEnabled() || other->IsEnabled());
    EXPECT_FALSE(set->HitTest(TPoint(20, 10), VisualItem::kHitBoundingBox));
}

TEST_F(VisualItemSetTest, ClonesCopyTheItemsAndKeepMissingSlotsMissing) {
    VisualItemSet* set = Set("s", {Picture(0, 0, 0), Picture(2, 100, 0)});
    set->SetIndex(2);
    set->AddAnimation(AnimationType::atScale, Constant(2, 2));
    set->FadeOut(4);

    // This clone, made with false, is handed to Own, while clones made with true are freed by
    // DeleteRegisteredSets.
    VisualItemSet* copy = Own(VisualItemSet::Clone(*set, false));
    EXPECT_EQ(copy->GetName(), KS50::str("s"));
    EXPECT_EQ(copy->GetSize(), 3u);
    EXPECT_EQ(copy->GetItem(1), nullptr);
    EXPECT_NE(copy->GetItem(2), set->GetItem(2));
    EXPECT_EQ(copy->GetCurrentIndex(), 2);
    EXPECT_EQ(copy->GetHighestIndex(), 2);
    EXPECT_TRUE(copy->GetAnimationMap().empty());
    // No fade came along.
    copy->Update();
    EXPECT_EQ(copy->GetCurrentItem()->GetAlpha(), 1.0f);
    // The copies move on their own.
    copy->Move(TVec2(5, 5));
    EXPECT_EQ(set->GetItem(2)->image->GetPosition(false), TVec2(132, 16));
}

TEST_F(VisualItemSetTest, RegisteredClonesAreDeletedTogether) {
    VisualItemSet* set = Set("s", {Picture(0, 0, 0), Picture(1, 100, 0)});
    // Weak pointers watch the sprites without keeping them alive, so they can report the deletion
    // after the items that held the sprites are gone.
    std::vector<boost::weak_ptr<KS50::TSprite>> sprites;
    for (int i = 0; i < 3; ++i) {
        VisualItemSet* copy = VisualItemSet::Clone(*set, true);
        for (uint32_t slot = 0; slot < copy->GetSize(); ++slot) sprites.push_back(copy->GetItem(slot)->image->sprite);
    }
    // All six sprites must be alive first, otherwise the check after the deletion would prove
    // nothing.
    for (const boost::weak_ptr<KS50::TSprite>& sprite : sprites) EXPECT_FALSE(sprite.expired());
    DeleteRegisteredSets();
    for (const boost::weak_ptr<KS50::TSprite>& sprite : sprites) EXPECT_TRUE(sprite.expired());
    DeleteRegisteredSets();  // the list was emptied
    EXPECT_EQ(set->GetSize(), 2u);
}

}  // namespace

TEST_F(VisualItemSetTest, AnAttachedEmitterFollowsTheSetsPicture) {
    VisualItemSet* set = Set("s", {Picture(0, 0, 0)});
    ParticlesPosition position;
    position.SetPath(KS50::TVec3(1, 2, 0), KS50::TVec3(3, 4, 0), MakeBasicSequencer(1000, 0, true, false));
    position.Attach(set);
    // Attaching to a set replaces the path given before, so a position has one source at a time.
    EXPECT_FALSE(position.GetPath());

    // The layout keeps plain pointers to these local arrays, so they must outlive each call of
    // Evaluate.
    float data[8] = {};
    uint8_t widths[4] = {};
    KS50::TParticleLayout layout;
    layout.data = data;
    layout.widths = widths;
    KS50::TParticleValueStack stack;
    stack.values = &layout;
    // "dPos" reads the picture's centre with the set's offset and moves.
    set->SetOffset(TVec2(5, 7));
    set->Move(TVec2(100, 0));
    ASSERT_TRUE(position.Evaluate(layout, stack));
    // The picture's centre (32, 16), the offset (5, 7) and the move (100, 0) add up to (137, 23).
    // The set is read at each evaluation, so the later move by 10 shows without attaching again.
    EXPECT_EQ(TVec2(data[0], data[1]), TVec2(137, 23));
    set->Move(TVec2(0, 10));
    // Rewinds the value stack so that the second result lands in the first two floats again.
    stack.height = 0;
    ASSERT_TRUE(position.Evaluate(layout, stack));
    EXPECT_EQ(TVec2(data[0], data[1]), TVec2(137, 33));
}
