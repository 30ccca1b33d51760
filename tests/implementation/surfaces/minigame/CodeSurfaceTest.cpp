// The code lock on its sample keypad: the digit buttons, the stars and the
// opening.
#include <gtest/gtest.h>

#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/surfaces/minigame/CodeSurface.h"
#include "implementation/surfaces/minigame/PuzzleTestKit.h"

using namespace lantern_works;

namespace {

class CodeSurfaceTest : public puzzle_test::PuzzleTest {
protected:
    // The lock is opened as a close-up, not as a puzzle, which is why the kind checks below expect
    // a zoom-in surface and no mini-game.
    void SetUp() override {
        PuzzleTest::SetUp();
        lock = OpenCloseUp<CodeSurface>("codelock_sample");
        ASSERT_TRUE(lock);
    }
    void TearDown() override {
        lock.reset();
        PuzzleTest::TearDown();
    }
    // A click on the digit's button, as the pointer gives it.
    void Type(const std::string& digits) {
        // Each digit is a full press and release at the centre of its "na" set, found afresh by
        // name: '3' looks for "button3na". Going through the mouse handlers means that disabled
        // buttons refuse the click, which a direct call to the entry would not show.
        for (char digit : digits) {
            const KS50::TRect box = lock->GetVisualItemManager()
                                        ->FindSetContaining(KS50::str::sprintf("button%cna", digit), false)
                                        ->GetBoundingRect();
            const KS50::TPoint centre((box.left + box.right) / 2, (box.top + box.bottom) / 2);
            bool handled = false;
            lock->OnMouseDown(centre, handled);
            // Reset so that the release starts unhandled, whatever the press answered.
            handled = false;
            lock->OnMouseUp(centre, handled);
        }
    }
    // How many of the sets named by the format with first to last are shown.
    size_t Lit(const char* format, int first, int last) {
        // Adds one for each enabled set. The found set is used at once, so every number from first
        // to last must name a set that exists.
        size_t lit = 0;
        for (int n = first; n <= last; ++n)
            lit += lock->GetVisualItemManager()->FindSetContaining(KS50::str::sprintf(format, n), false)->IsEnabled();
        return lit;
    }
    // Stars are numbered from 1, the keys below from 0.
    size_t LitStars() { return Lit("starletter%d", 1, 5); }

    size_t LitKeys() { return Lit("button%dmo", 0, 9); }
    void PointAt(const KS50::TPoint& point) {
        bool handled = false;
        lock->OnMouseMove(point, handled);
    }

    boost::shared_ptr<CodeSurface> lock;
};

}  // namespace

TEST_F(CodeSurfaceTest, TheKeypadHasTenButtonsAndNoStarsLit) {
    EXPECT_EQ(lock->GetButtons().size(), 10u);
    for (int digit = 0; digit <= 9; ++digit)
        EXPECT_TRUE(FindButton(lock->GetButtons(), KS50::str::sprintf("NumericButton%d", digit), false));
    EXPECT_EQ(LitStars(), 0u);
    EXPECT_FALSE(lock->IsKindOf(SurfaceKind::kMiniGameSurface));
    EXPECT_TRUE(lock->IsKindOf(SurfaceKind::kZoominSurface));
}

// The sample's keys have no hover animation: a key is lit only while the
// pointer is over it, whatever was pressed before.
TEST_F(CodeSurfaceTest, OnlyTheKeyUnderThePointerIsLit) {
    EXPECT_EQ(LitKeys(), 0u);
    Type("38");
    // Typing leaves the pointer over the 8, so it must move away before the keys are counted.
    PointAt(KS50::TPoint(0, 0));
    EXPECT_EQ(LitKeys(), 0u);
    const KS50::TRect five =
        lock->GetVisualItemManager()->FindSetContaining("button5na", false)->GetBoundingRect();
    PointAt(KS50::TPoint((five.left + five.right) / 2, (five.top + five.bottom) / 2));
    EXPECT_EQ(LitKeys(), 1u);
    EXPECT_TRUE(lock->GetVisualItemManager()->FindSetContaining("button5mo", false)->IsEnabled());
    PointAt(KS50::TPoint(0, 0));
    EXPECT_EQ(LitKeys(), 0u);
}

// The sixth digit starts a new entry: after "12345" all five stars are lit, and typing 3 leaves
// one. The wrong code also leaves the item's state at 4001.
TEST_F(CodeSurfaceTest, StarsCountTheDigitsAndWrapAfterFive) {
    Type("12");
    EXPECT_EQ(lock->GetEntry().GetEntry(), "12");
    EXPECT_EQ(LitStars(), 2u);
    Type("345");
    EXPECT_EQ(LitStars(), 5u);
    EXPECT_FALSE(lock->IsOpen());
    Type("3");
    EXPECT_EQ(LitStars(), 1u);
    EXPECT_EQ(State("fisuspectnamevic1"), 4001u);
}

// The code counts only as a whole entry of five, not as a run of digits across two. "12" and
// "38617" make "12386", then "17" begins the next entry, so the lock stays shut. "123" fills that
// one up to "17123", and the following "38617" starts fresh and opens the lock.
TEST_F(CodeSurfaceTest, TheCodeOpensTheLockOnceAndKillsTheButtons) {
    Type("12");
    Type("38617");
    EXPECT_FALSE(lock->IsOpen());
    Type("123");
    Type("38617");
    EXPECT_TRUE(lock->IsOpen());
    EXPECT_EQ(State("fisuspectnamevic1"), 1004u);
    for (const ItemButton::Ptr& button : lock->GetButtons()) EXPECT_FALSE(button->IsEnabled());
    const KeyedAnimation::Ptr secret = lock->GetVisualItemManager()
                                           ->GetSet("codelock_sample_pr_secret", false)
                                           ->GetAnimation(AnimationType::atTransparency);
    ASSERT_TRUE(secret);
    EXPECT_TRUE(secret->GetSequencer()->IsRunning());
    // Dead buttons type nothing.
    Type("1");
    // A live button would have begun a new entry with "1" and one star, so the kept code and five
    // stars show that the click was ignored.
    EXPECT_EQ(lock->GetEntry().GetEntry(), "38617");
    EXPECT_EQ(LitStars(), 5u);
}
