/*
 * Tests what dialogue contents share: reading the configuration script, loading the layout,
 * choosing the clock for animations, moving, and failing on missing sets. The probe content is run
 * through these steps, and the results are read from its item manager and from the globals its
 * script leaves in Lua. Reading the configuration works on its own, while the tests of animation,
 * position and buttons need Initialize first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/lua/TScript.h"
#include "engine/core/GameScript.h"
#include "engine/visualitem/BasicSequencer.h"
#include "engine/visualitem/KeyedAnimation.h"
#include "implementation/dialogs/DialogTestKit.h"

using namespace lantern_works;
using dialog_test::ProbeContent;
using game_test::FatalMessageOf;
using KS50::TPoint;
using KS50::TRect;

namespace {

class ContentFrameworkTest : public dialog_test::DialogTest {
protected:
    std::string Global(const char* name) {
        // Lua works out the type and leaves its name in a global, which is then read back as text.
        // A name that is not defined therefore gives "nil" rather than an error.
        GetGameScript()->DoLuaString(KS50::str::getFormatted("probe_type = type(%s)", name));
        std::unique_ptr<KS50::TLuaTable> globals(GetGameScript()->GetGlobalTable("_G"));
        return globals->GetString("probe_type", "").c_str();
    }
    std::string GlobalString(const char* name) {
        std::unique_ptr<KS50::TLuaTable> globals(GetGameScript()->GetGlobalTable("_G"));
        // "(none)" is the answer when the global was not set, which shows that a script did not
        // run.
        return globals->GetString(name, "(none)").c_str();
    }
};

TEST_F(ContentFrameworkTest, ContentRootIsAnsweredOnlyWhileTheConfigurationRuns) {
    ProbeContent content("dialog/elsewhere/");
    EXPECT_EQ(content.GetContentRoot(), KS50::str("dialog/elsewhere/"));
    const std::unique_ptr<KS50::TLuaTable> table = content.ReadConfiguration("probe");
    ASSERT_TRUE(table);
    // The root is seen twice: in the table the script returned and in a global it left. Afterwards
    // the function that supplied it must be gone from Lua.
    EXPECT_EQ(std::string(table->GetString("root", "").c_str()), "dialog/elsewhere/");
    EXPECT_EQ(GlobalString("seen_root"), "dialog/elsewhere/");
    EXPECT_EQ(Global("GetContentRoot"), "nil");
}

TEST_F(ContentFrameworkTest, AFailingScriptIsFatalAndAnEmptyRootRunsNothing) {
    ProbeContent content;
    EXPECT_EQ(FatalMessageOf([&] { content.ReadConfiguration("broken"); }),
              "Can not read dialogue content configuration scripts/dialogue_contents/broken.lua");
    // The function has to be removed on the failing path too, or a later script would still find
    // the root of this content.
    EXPECT_EQ(Global("GetContentRoot"), "nil");

    ProbeContent rootless("");
    // No table comes back, and the unset global shows that the script was not run. Initialize then
    // finishes without a fatal error and leaves nothing to draw.
    EXPECT_FALSE(rootless.ReadConfiguration("probe"));
    EXPECT_EQ(GlobalString("seen_root"), "(none)");
    rootless.Initialize();
    EXPECT_TRUE(rootless.GetItemManager().GetDrawList().empty());
}

TEST_F(ContentFrameworkTest, InitializeRunsTheSequencersOnTheMusicClock) {
    ProbeContent content;
    Sequencer::Ptr onGameClock;
    {
        // The game clock is made current on purpose. The content must put its own sequencer on the
        // music clock in spite of it, while the one made here stays on the game clock for
        // comparison.
        ClockStackGuard gameClock(ClockStack::ctGameClock);
        content.Initialize();
        onGameClock = MakeBasicSequencer(1000, 0, false, false);
    }
    EXPECT_EQ(content.GetImagesPath(), KS50::str("dialog/probe/images/"));
    ASSERT_EQ(content.GetItemManager().GetAnimations().size(), 1u);
    const Sequencer::Ptr sequencer = content.GetItemManager().GetAnimations().front()->GetSequencer();
    sequencer->Start();
    onGameClock->Start();
    // With the game paused only the music clock moves.
    GetClockStack()->SetRunningState(ClockStack::kMusicOnly);
    // Both sequencers were started and both are updated after the same 250 ms, so the clock is the
    // one thing that can make their elapsed times differ.
    Advance(250);
    sequencer->Update();
    onGameClock->Update();
    EXPECT_GT(sequencer->GetElapsed(), 0u);
    EXPECT_EQ(onGameClock->GetElapsed(), 0u);
}

TEST_F(ContentFrameworkTest, MovesOnceToAPointAndBoundsCoverEveryItem) {
    ProbeContent content;
    content.Initialize();
    // The disabled picture far right counts too.
    EXPECT_EQ(content.GetBounds(), TRect(20, 20, 464, 332));
    content.MoveTo(TPoint(10, 5));
    // The point is a position, not a step. A repeated call changes nothing: left is 20 + 10 = 30,
    // not 40, and right is 464 + 10 = 474.
    content.MoveTo(TPoint(10, 5));
    EXPECT_EQ(content.GetBounds(), TRect(30, 25, 474, 337));
    EXPECT_EQ(content.FirstItem("probe_pr_first").GetImageRect(), TRect(110, 105, 174, 137));
    // Going back to (0, 0) restores the first bounds exactly, so no shift is left over from
    // earlier moves.
    content.MoveTo(TPoint(0, 0));
    EXPECT_EQ(content.GetBounds(), TRect(20, 20, 464, 332));
}

TEST_F(ContentFrameworkTest, MissingLayoutSetsAreFatal) {
    ProbeContent content;
    content.Initialize();
    VisualItemManager& manager = content.GetItemManager();
    ButtonList& buttons = content.GetButtons();
    const KS50::str none;
    // Each call to this names one set that is not in the layout, and the other names are empty or
    // exist, so the message can only come from the set under test.
    const auto add = [&](const char* normal, const char* pressed, const char* over, const char* text) {
        AddItemButton(buttons, "b", true, manager, normal, pressed, over, none, none, nullptr, text);
    };
    const struct {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[&] { add("probe_pr_none", "", "", ""); },
         "Normal set 'probe_pr_none' used by button was not found"},
        {[&] { add("probe_pr_first", "probe_pr_firstxx", "", ""); },
         "Pressed set 'probe_pr_firstxx' used by button was not found"},
        {[&] { add("probe_pr_first", "", "probe_pr_firstyy", ""); },
         "Over set 'probe_pr_firstyy' used by button was not found"},
        {[&] { add("probe_pr_first", "", "", "txtNone"); },
         "Text set 'txtNone' used by button was not found"},
        {[&] { manager.AdjustTextPosition("txtNone", "probe_rg_region"); },
         "Can not locate textual asset with name 'txtNone' in adjust text position"},
        {[&] { manager.AdjustTextPosition("txtProbe", "probe_rg_none"); },
         "Can not locae region asset with name 'probe_rg_none' in adjust text position"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(FatalMessageOf(c.call), c.message);
    }
    // A button whose sets are missing must not reach the list, not even when the failure comes
    // after its normal set was found.
    EXPECT_TRUE(buttons.empty());
}

}  // namespace
