// The bonus content: locked entries before the game is complete, the first
// puzzle and board after it, the unlock animation once, the return flag, and
// the frames' "premium_blocked" dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/window/TModalWindow.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/GameState.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "implementation/dialogs/DialogTestKit.h"
#include "implementation/dialogs/MenuDialogCores.h"
#include "implementation/dialogs/PremiumContent.h"

using namespace lantern_works;
using KS50::TPoint;

namespace {

// Holds one initialized PremiumContent per test, together with the sounds requested and a count of
// its close events. Tests set the game state first and then call Activate, since that is where the
// content reads it.
class PremiumContentTest : public dialog_test::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        for (const char* file : {"scripts/premium_blocked.lua", "scripts/window/dialog_parts.lua"})
            game_test::ServeFile(file, surface_test::DataFile(file));
        GameState::Create(0);
        // A new game, whatever the user folder holds.
        GameState& state = GameState::Instance();
        // Entries share one index range: puzzle n stands at 2(n - 1) and board n right after it,
        // so index 6 is puzzle 4 and index 1 is board 1, the button "11".
        for (uint32_t index = 0; index < 20; ++index) state.SetBonusState(index, 0);
        // Follows the loop because setting a bonus state can itself move the last bonus; -1 stands
        // for nothing newly unlocked.
        state.SetLastBonus(-1);
        state.SetGameCompleted(false);
        // The lambda holds this fixture, so the earlier listener is kept here and put back in
        // TearDown before the fixture goes.
        previousSounds =
            SetSoundRequestListener([this](const KS50::str& name) { sounds.push_back(name.c_str()); });
        content.reset(new PremiumContent());
        content->Initialize();
        Subscribe(content->GetCloseEvent(),
                  new SimpleHandler<PremiumContentTest>(this, &PremiumContentTest::Closed));
    }
    void TearDown() override {
        // The content goes first, while the window manager and the game state it was built on
        // still exist.
        content.reset();
        windowManager->DestroyAll();
        SetSoundRequestListener(previousSounds);
        GameState::Destroy();
        DialogTest::TearDown();
    }
    void Closed() { ++closes; }
    // A point on the puzzles' frame.
    TPoint OnFrames() {
        // Taken from the laid-out picture rather than fixed numbers, so the point follows the
        // layout; it lies 60 right of and 100 below the frames' top left corner.
        const KS50::TRect frames =
            content->GetItemManager().GetSet("premium_content_pr_frames", false)->GetItem(0)->GetImageRect();
        return TPoint(frames.left + 60, frames.top + 100);
    }
    bool Enabled(const char* button) { return FindButton(content->GetButtons(), button, true)->IsEnabled(); }
    // True means the lock picture still covers the entry, which is separate from whether the
    // entry's button is enabled.
    bool Lock(const char* set) { return content->GetItemManager().GetSet(set, false)->IsEnabled(); }
    // Fires the button's own click event, so no mouse position or hit test is involved.
    void Click(const char* name) {
        const ItemButton::Ptr button = FindButton(content->GetButtons(), name, true);
        FireEvent<const ItemButton::Ptr&>(button->GetClickEvent(), button);
    }
    // An animation that was not found counts as not playing, so a false result does not prove that
    // it exists.
    bool Playing(const char* animation) {
        KeyedAnimation::Ptr found = AnimationRegistry::GetInstance().FindAnimation(animation, true);
        return found && found->GetSequencer()->IsRunning();
    }

    boost::shared_ptr<PremiumContent> content;
    std::vector<std::string> sounds;
    SoundRequestListener previousSounds;
    int closes = 0;
};

TEST_F(PremiumContentTest, EveryEntryIsLockedWhileTheGameIsNotComplete) {
    std::vector<std::string> names;
    for (const ItemButton::Ptr& button : content->GetButtons()) names.push_back(button->GetName().c_str());
    ASSERT_EQ(names.size(), 22u);
    // Puzzles and boards alternate after the first two buttons, in the order of their bonus
    // indexes; 2 + 20 entries give the 22 names.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 6),
              (std::vector<std::string>{"close", "strategy_guide", "1", "11", "2", "12"}));
    EXPECT_FALSE(content->WantsBackground());
    EXPECT_FALSE(content->GetItemManager().GetSet("premium_content_rg_puzzletext1", false)->IsEnabled());
    EXPECT_EQ(
        content->GetItemManager().GetSet("premium_content_txt_boardtext3", false)->GetItem(0)->GetText(),
        Localize("premium_content@btn@jb_bonus3"));
    content->Activate();
    for (const char* entry : {"1", "10", "11", "20"}) EXPECT_FALSE(Enabled(entry)) << entry;
    EXPECT_TRUE(Lock("premium_content_pr_puzzlelock1"));
    EXPECT_TRUE(Lock("premium_content_pr_boardlock10"));
    EXPECT_TRUE(Enabled("strategy_guide"));
    EXPECT_TRUE(Enabled("close"));
    // Drops whatever Activate requested, so the comparison below sees the sounds of the click
    // alone.
    sounds.clear();
    Click("close");
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(sounds, (std::vector<std::string>{"button_click2", "dialog_out"}));

    // A press on the frames while the game is not complete.
    content->OnMouseDown(OnFrames());
    ASSERT_TRUE(windowManager->GetTopModalWindow());
    EXPECT_EQ(windowManager->GetTopModalWindow()->GetName(), "premium_blocked");
}

TEST_F(PremiumContentTest, CompletingTheGameOpensTheFirstPuzzleAndBoard) {
    GameState& state = GameState::Instance();
    state.SetGameCompleted(true);
    state.SetBonusState(0, 1);
    state.SetBonusState(1, 1);
    // Unlocking the two entries would otherwise leave one of them as the last bonus, and Activate
    // would animate its lock instead of hiding it.
    state.SetLastBonus(-1);
    content->Activate();
    EXPECT_TRUE(Enabled("1"));
    EXPECT_TRUE(Enabled("11"));
    EXPECT_FALSE(Enabled("2"));
    EXPECT_FALSE(Lock("premium_content_pr_puzzlelock1"));
    EXPECT_TRUE(Lock("premium_content_pr_puzzlelock2"));
    EXPECT_FALSE(Playing("bonuslock0")) << "nothing newly unlocked";
    content->OnMouseDown(OnFrames());
    EXPECT_FALSE(windowManager->GetTopModalWindow()) << "the frames open nothing once the game is complete";
}

TEST_F(PremiumContentTest, ANewlyUnlockedEntryAnimatesItsLockOnce) {
    GameState& state = GameState::Instance();
    state.SetGameCompleted(true);
    // Puzzles 1 to 3 are opened first, so that index 6, set last, is the one that counts as new.
    for (uint32_t index : {0u, 2u, 4u}) state.SetBonusState(index, 1);
    state.SetBonusState(6, 1);  // puzzle 4, just unlocked
    sounds.clear();
    content->Activate();
    EXPECT_TRUE(Enabled("4"));
    EXPECT_TRUE(Lock("premium_content_pr_puzzlelock4")) << "the lock stays until its animation";
    EXPECT_TRUE(Playing("bonuslock6"));
    EXPECT_EQ(sounds, (std::vector<std::string>{"jb_lastgold"}));
    // Deactivate forgets the last bonus, so the second Activate finds puzzle 4 unlocked but no
    // longer new and hides its lock at once.
    content->Deactivate();
    EXPECT_EQ(state.GetLastBonus(), -1);
    content->Activate();
    EXPECT_FALSE(Lock("premium_content_pr_puzzlelock4"));
}

TEST_F(PremiumContentTest, APuzzleOrABoardSetsTheReturnFlagTheGuideDoesNot) {
    // Screen numbers run from 1: 1 to 10 are puzzles, 11 to 20 are boards. The checks take values
    // at or near both ends of each range, and 21, just past them, gives null.
    EXPECT_EQ(std::string(GetBonusScreen(1)), "bp_pipes2");
    EXPECT_EQ(std::string(GetBonusScreen(10)), "bp_jigsaw9");
    EXPECT_EQ(std::string(GetBonusScreen(11)), "jb_bonus1");
    EXPECT_EQ(std::string(GetBonusScreen(20)), "jb_bonus10");
    EXPECT_EQ(GetBonusScreen(21), nullptr);
    GameState& state = GameState::Instance();
    // Both clicks close the content, hence two closes at the end, but the return flag changes with
    // the board alone.
    Click("strategy_guide");
    EXPECT_FALSE(state.IsBonusMenuPending());
    Click("12");
    EXPECT_TRUE(state.IsBonusMenuPending());
    EXPECT_EQ(closes, 2);
}

}  // namespace
