/*
 * Loads small Lua entries into a puzzle sequence and checks what the resulting item does: how its
 * state moves, which callbacks run, how it links to sub-items and when a state is committed. The
 * tests set states directly and compare the item's getters with the state log, the Lua globals or
 * the platform log. Those last three are shared outside the item, so a test loads a new sequence
 * or clears the log before it counts on their contents.
 */
#include <gtest/gtest.h>

#include "tests/engine/lo/LoTestKit.h"

using namespace lantern_works;
using game_test::FatalMessageOf;
using lo_test::RecordingItem;

namespace {

class LogicalItemTest : public lo_test::LoTest {
protected:
    // A clickable stand-in read from the entry, in a sequence of its own.
    RecordingItem& Item(const std::string& entry) {
        PuzzleLogicalSequence& sequence = Location("{ { LogicalItems = { " + entry + " } } }");
        // The entry is the sole item of the sequence, so the front of the list is the one just
        // read. The cast result is dereferenced unchecked, so the kit has to build RecordingItem
        // objects.
        return *dynamic_cast<RecordingItem*>(sequence.GetCurrentBlock()->GetItems().front());
    }
};

TEST_F(LogicalItemTest, StateMachinery) {
    // A separate marker is needed because 0 is itself one of the actions tested.
    const unsigned kAdvance = ~0u;
    const struct {
        const char* what;
        unsigned from;
        unsigned action;  // a state to set, or kAdvance
        unsigned state;
        unsigned previous;
        bool logged;
    } cases[] = {
        {"the next defined state", 2001, kAdvance, 2005, 2001, true},
        {"none after the last below 800000", 2005, kAdvance, 2005, 2000, false},
        {"a state without a component", 2000, 7, 7, 2000, true},
        {"0 resets state and previous state", 2001, 0, 0, 0, false},
    };
    // Each case loads its own item, since the log check expects a single entry and would fail on
    // one left by the case before.
    for (const auto& c : cases) {
        RecordingItem& item = Item(
            "{ item = 'lamp', states = { { state = 2000 }, { state = 2001 }, { state = 2005 }, { state = "
            "800000 } } }");
        // A loaded item starts in 2000, so moving it to 2005 makes 2000 the previous state; the
        // second case expects that to survive an advance that finds nowhere to go.
        item.SetState(c.from, false);
        PuzzleLogicalSequence::GetInstance()->SetRestoringState(false);
        if (c.action == kAdvance)
            item.AdvanceToNextState();
        else
            EXPECT_EQ(c.action != 0, item.SetState(c.action, true)) << c.what;
        EXPECT_EQ(c.state, item.GetState()) << c.what;
        EXPECT_EQ(c.previous, item.GetPreviousState()) << c.what;
        const StateLog& log = PuzzleLogicalSequence::GetInstance()->GetStateLog();
        // The set-up change above must not be in the log: one entry means that just the advance or
        // the set under test was recorded, with the state it ended in.
        EXPECT_EQ(c.logged, log.size() == 1) << c.what;
        if (c.logged) {
            EXPECT_EQ(c.state, log.back().state) << c.what;
        }
    }
}

TEST_F(LogicalItemTest, SettingZeroUnbindsEverySetAndAnswersFalse) {
    RecordingItem& item = Item(
        "{ item = 'lamp', states = { { state = 2000, sets = { { asset = 'hall_pr_lamp', screen = 'hall' } } "
        "} } }");
    boost::shared_ptr<VisualItemSurface> hall = lo_test::MakeSurface("hall", {"hall_pr_lamp"});
    item.AttachComponents("hall", true, hall.get());
    // Proves that the set was bound first; without this the null check at the end would pass for
    // an item that never had a visual.
    ASSERT_NE(nullptr, item.GetComponent(2000)->FindVisualSet(true));
    item.SetState(2000, true);
    EXPECT_FALSE(item.SetState(0, true));
    EXPECT_EQ(0u, item.GetState());
    EXPECT_EQ(0u, item.GetPreviousState());
    EXPECT_EQ(nullptr, item.GetComponent(2000)->FindVisualSet(true));
}

TEST_F(LogicalItemTest, SubItemsReferrersAndFinishing) {
    // The parent comes before the items it names, so names have to resolve to items listed later.
    // The entries of a and b differ in their state, 2000 against 4002, and b is the one that
    // counts as a chapter item below.
    PuzzleLogicalSequence& sequence = Location(
        "{ { LogicalItems = { { item = 'parent', items = { 'a', 'b' }, states = { { state = 2000 }, { state "
        "= 6 } } },"
        "  { item = 'a', states = { { state = 2000 } } }, { item = 'b', states = { { state = 4002 } } } } } "
        "}");
    RecordingItem& parent = *Recording("parent");
    RecordingItem& a = *Recording("a");
    ASSERT_EQ(2u, parent.GetSubItems().size());
    EXPECT_TRUE(parent.AllSubItemsHaveState());
    // State 0 counts as having no state, and one such sub-item is enough to turn the answer to
    // false.
    a.SetState(0, false);
    EXPECT_FALSE(parent.AllSubItemsHaveState());
    EXPECT_TRUE(a.AllSubItemsHaveState()) << "no sub-items";
    // An equal name is ignored, even for another object.
    RecordingItem twin(sequence.GetCurrentBlock(), 2000);
    twin.Load(*Table("{ item = 'a', states = { { state = 2000 } } }"));
    // The parent already has a sub-item called a, so the count stays at 2. It has no referrer of
    // that name yet, so the first AddReferrer is accepted and the second ignored, which leaves 1.
    parent.AddSubItem(&twin);
    parent.AddReferrer(&twin);
    parent.AddReferrer(&twin);
    EXPECT_EQ(2u, parent.GetSubItems().size());
    EXPECT_EQ(1u, parent.GetReferrers().size());
    EXPECT_EQ(&parent, a.GetReferrers().front());
    // Finished only in 6, and not while a chapter sub-item is solved.
    for (unsigned state : {2000u, 7u, 6u}) {
        // State 6 comes last on purpose: the checks after the loop need the parent left in its
        // finished state.
        parent.SetState(state, false);
        EXPECT_EQ(state == 6, parent.IsFinished()) << state;
    }
    a.solved = true;
    EXPECT_TRUE(parent.IsFinished()) << "a is no chapter item";
    Recording("b")->solved = true;
    EXPECT_FALSE(parent.IsFinished());
}

TEST_F(LogicalItemTest, ReadsItsEntryAndTheFirstDefinitionOfAStateWins) {
    RecordingItem& item = Item(
        "{ item = 'lamp', items = { 'x', 'y' }, smooth_changes = false, states = {"
        "  { state = 2000, callback = 'first()', on_set_state_callback = 'lit = 1', mouse_enter_callback = "
        "'in()',"
        "    mouse_leave_callback = 'out()', looped_sound = 'hum', sound_volume = 0.5, want_mouse_over = "
        "'look',"
        "    hint_icon = 'eye', primary_mouse_over = 'hand' },"
        "  { state = 2000, callback = 'second()', looped_sound = 'other' },"
        "  { state = 2001, callback = '' } } }");
    EXPECT_EQ("lamp", lo_test::Name(&item));
    ASSERT_EQ(2u, item.GetSubItemNames().size());
    EXPECT_EQ("y", std::string(item.GetSubItemNames()[1].c_str()));
    EXPECT_FALSE(item.GetSmoothChanges());
    // Three entries make two components, because the second entry for 2000 is dropped whole:
    // neither its callback nor its looped sound replaces the first.
    EXPECT_EQ(2u, item.GetComponents().size());
    const LogicalItemComponent& component = *item.GetComponent(2000);
    EXPECT_EQ("hum", std::string(component.loopedSound.c_str()));
    EXPECT_FLOAT_EQ(0.5f, component.soundVolume);
    EXPECT_EQ("look", std::string(component.mouseOverCursor.c_str()));
    EXPECT_EQ("eye", std::string(component.hintIcon.c_str()));
    EXPECT_EQ("hand", std::string(component.primaryMouseOver.c_str()));
    EXPECT_EQ("first()", std::string(item.GetClickCallbacks().at(2000).c_str()));
    EXPECT_EQ(0u, item.GetClickCallbacks().count(2001)) << "an empty text is no callback";
    EXPECT_EQ(1u, item.GetSetStateCallbacks().count(2000));
    EXPECT_EQ(1u, item.GetMouseEnterCallbacks().count(2000));
    EXPECT_EQ(1u, item.GetMouseLeaveCallbacks().count(2000));
    EXPECT_EQ(nullptr, item.GetComponent(7));

    // With no name and no smooth_changes in the table, the defaults show: a placeholder name and
    // smooth changes on.
    RecordingItem unnamed(nullptr, 2000);
    unnamed.Load(*Table("{ states = {} }"));
    EXPECT_EQ("__UNDEFINED", lo_test::Name(&unnamed));
    EXPECT_TRUE(unnamed.GetSmoothChanges());
    EXPECT_EQ("Empty entry within table found",
              FatalMessageOf([&] { unnamed.Load(*Table("{ item = 'x', states = { 'no table' } }")); }));
}

TEST_F(LogicalItemTest, ACallbackIsTracedThenRunAsLua) {
    RecordingItem& item =
        Item("{ item = 'lamp', states = { { state = 2000, on_set_state_callback = 'lit = 7' } } }");
    item.SetState(2000, false);
    TPlatformTestEnv::Log().clear();
    item.RunSetStateCallback(2001);
    // GlobalNumber answers -1 while lit has no value, so neither this call nor the SetState above
    // has run the callback.
    EXPECT_EQ(-1, GlobalNumber("lit")) << "no callback for 2001";
    item.RunSetStateCallback(2000);
    EXPECT_EQ(7, GlobalNumber("lit"));
    EXPECT_TRUE(Logged("Callback[lamp, 2000]: lit = 7"));
    // The trace comes before the Lua runs: a failing chunk is logged after it.
    TPlatformTestEnv::Log().clear();
    item.Callback("lit = 9; error('late')");
    // The assignment before the error keeps its effect; a failing chunk is not rolled back.
    EXPECT_EQ(9, GlobalNumber("lit"));
    const std::vector<std::string>& log = TPlatformTestEnv::Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_NE(std::string::npos, log.front().find("Callback[lamp, 2000]: lit = 9; error('late')"));
    EXPECT_NE(std::string::npos, log.back().find("late"));
    // The committed state is restored with its callback.
    item.ApplyState();
    // ApplyState has just committed 2000. Moving to 2001 and setting lit to 8 makes both values
    // differ, so the 2000 and 7 found at the end must come from the restore.
    item.SetState(2001, false);
    item.Callback("lit = 8");
    EXPECT_EQ(8, GlobalNumber("lit"));
    item.RestoreCommittedState();
    EXPECT_EQ(2000u, item.GetState());
    EXPECT_EQ(7, GlobalNumber("lit"));
}

TEST_F(LogicalItemTest, ApplyingAppliesTheSubItemsFirstAndCommits) {
    Location(
        "{ { LogicalItems = { { item = 'parent', items = { 'child' }, states = { { state = 2000 } } },"
        "  { item = 'child', states = { { state = 2000 } } } } } }");
    RecordingItem& parent = *Recording("parent");
    RecordingItem& child = *Recording("child");
    child.SetState(2001, false);
    // A state change leaves the item unapplied until the next ApplyState, which here is called on
    // the parent alone and has to reach the child.
    EXPECT_FALSE(child.IsApplied());
    parent.ApplyState();
    EXPECT_TRUE(parent.IsApplied());
    EXPECT_TRUE(child.IsApplied());
    // The child commits the state it was in, 2001, not the 2000 it was loaded with.
    EXPECT_EQ(2001u, child.GetCommittedState());
}

}  // namespace
