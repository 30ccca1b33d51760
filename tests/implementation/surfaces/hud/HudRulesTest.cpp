// The HUD's pure rules, as tables of cases.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "implementation/surfaces/hud/HudRules.h"

using namespace lantern_works::HudRules;
using KS50::str;

// Each row feeds ChooseMode the HUD's present mode, the parallax flag and the place's name, and
// checks both halves of the answer. The mode may come back unchanged with apply still true: a
// scene and a bonus puzzle are applied again even when current, while a board, a scrolling puzzle,
// the map and the notebook are not. A board that is current also outranks a "bp_" name, so
// "bp_pipes" over it leaves the board's mode alone.
TEST(HudRulesTest, ModeChoice) {
    struct Case {
        uint32_t current;
        bool parallax;
        const char* name;
        uint32_t mode;
        // False tells the HUD to leave its parts as they stand; the mode in the row above is still
        // the one expected back.
        bool apply;
    } cases[] = {
        {kJewelBoardMode, false, "bp_pipes", kJewelBoardMode, false},
        {kBonusPuzzleMode, false, "bp_pipes", kBonusPuzzleMode, true},
        {kSceneMode, false, "bp_pipes", kBonusPuzzleMode, true},
        {kSceneMode, false, "sample_room", kSceneMode, true},
        {kSceneMode, false, "sample_room", kSceneMode, true},
        {kMapMode, false, "anything_else", kSceneMode, true},
        {kSceneMode, true, "sp_scroll", kScrollingPuzzleMode, true},
        {kScrollingPuzzleMode, true, "sp_scroll", kScrollingPuzzleMode, false},
        {kSceneMode, false, "jb_sample", kJewelBoardMode, true},
        {kJewelBoardMode, false, "jb_sample", kJewelBoardMode, false},
        {kSceneMode, false, "map", kMapMode, true},
        {kMapMode, false, "map", kMapMode, false},
        {kSceneMode, false, "notebook", kNotebookMode, true},
        {kNotebookMode, false, "notebook", kNotebookMode, false},
        // Case-sensitive, and whole names only for the map and the notebook.
        {kSceneMode, false, "JB_sample", kSceneMode, true},
        {kSceneMode, false, "map_0", kSceneMode, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModeChoice choice = ChooseMode(c.current, c.parallax, c.name);
        EXPECT_EQ(choice.mode, c.mode);
        EXPECT_EQ(choice.apply, c.apply);
    }
}

// The box's answer hangs on the mode and on whether a countdown kind is active. Kind 0 means none:
// then a bonus puzzle hides the box, the notebook leaves it as it was and the other rows show it.
// The row with the plain number 6 expects the same answers as the scene's row.
TEST(HudRulesTest, TheTimeBoxFollowsTheModeAndTheKind) {
    const TimerBox show = TimerBox::kShow, hide = TimerBox::kHide, keep = TimerBox::kKeep;
    struct Case {
        uint32_t mode;
        TimerBox none, counting;
    } cases[] = {
        {kNotebookMode, keep, show},
        {kSceneMode, show, show},
        {kJewelBoardMode, show, show},
        {kScrollingPuzzleMode, show, show},
        {kBonusPuzzleMode, hide, show},
        {kMapMode, show, show},
        {6, show, show},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(ChooseTimerBox(c.mode, 0), c.none);
        // The kinds 1, 2 and 3 share one answer per mode, so the rule may depend on a kind being
        // there but not on which one it is.
        for (const uint32_t kind : {1u, 2u, 3u}) EXPECT_EQ(ChooseTimerBox(c.mode, kind), c.counting) << kind;
    }
}

// The separator goes in after each group of three digits counted from the right, and not in front
// of the first digit: 999 has none, 100000 becomes 100'000. It may be longer than one character,
// as ". " shows with 1. 234. 567.
TEST(HudRulesTest, FormatScore) {
    struct Case {
        int32_t score;
        const char* separator;
        const char* text;
    } cases[] = {
        {0, ",", "0"},
        {999, ",", "999"},
        {1000, ",", "1,000"},
        {1234567, ",", "1,234,567"},
        {1234567890, ",", "1,234,567,890"},
        {1234567, ". ", "1. 234. 567"},
        {100000, "'", "100'000"},
    };
    // The result is turned into a std::string so that the characters are compared and not two
    // pointers.
    for (const Case& c : cases) EXPECT_EQ(std::string(FormatScore(c.score, c.separator).c_str()), c.text);
}

// A conversion takes three coins and leaves the rest: 3 leaves 0, 4 leaves 1 and 5 leaves 2. The
// flags tell which leftover coins there are, so gold1 is set from one left and gold2 with two
// left. With 0 coins nothing is taken and the count must not wrap below zero.
TEST(HudRulesTest, CoinsConvertAndFly) {
    struct Case {
        uint32_t coins, left;
        bool gold1, gold2;
    } cases[] = {{3, 0, false, false}, {4, 1, true, false}, {5, 2, true, true}, {0, 0, false, false}};
    for (const Case& c : cases) {
        const CoinConversion result = ConvertCoins(c.coins);
        EXPECT_EQ(result.coins, c.left) << c.coins;
        EXPECT_EQ(result.gold1, c.gold1) << c.coins;
        EXPECT_EQ(result.gold2, c.gold2) << c.coins;
    }
    // The slots are filled from the highest number down: with no coin yet the next one goes to
    // hud_pr_coins3, with two already there to hud_pr_coins1. A count outside 0 to 2, here 7,
    // falls back to the first target.
    EXPECT_STREQ(CoinTargetSet(0), "hud_pr_coins3");
    EXPECT_STREQ(CoinTargetSet(1), "hud_pr_coins2");
    EXPECT_STREQ(CoinTargetSet(2), "hud_pr_coins1");
    EXPECT_STREQ(CoinTargetSet(7), "hud_pr_coins3");
}

// StepCountdown changes the countdown it is given and returns what to show. Its further arguments
// are the present clock time, the chapter's freeze, the time kept in the game state and whether a
// gameplay scene is there to take the time-up. The countdown's reference is the clock time of the
// frame before, so the time taken is the present clock less the reference. Each block starts from
// a copy of the same running countdown.
TEST(HudRulesTest, CountdownSteps) {
    Countdown running;
    running.kind = 1;
    running.paused = false;
    running.remaining = 60000;
    running.reference = 1000;

    // A five-second frame takes one second at most.
    Countdown c = running;
    // From 1000 to 6000 five seconds went by, yet 60000 drops just to 59000. The reference still
    // moves to 6000, so the four seconds left out are not made up for by later frames.
    CountdownStep step = StepCountdown(c, 6000, false, 0, true);
    EXPECT_EQ(c.remaining, 59000u);
    EXPECT_TRUE(step.showText);
    EXPECT_EQ(c.reference, 6000u);

    // The first frame after a resume (no reference) takes nothing.
    c = running;
    // A reference of 0 stands for no earlier frame. Taken as a real time it would make 6000 ms
    // elapsed and cost a second; instead the step just notes 6000 as the start for the next one.
    c.reference = 0;
    StepCountdown(c, 6000, false, 0, true);
    EXPECT_EQ(c.remaining, 60000u);
    EXPECT_EQ(c.reference, 6000u);

    // A clock that went back takes nothing.
    c = running;
    // The clock says 500 while the reference is 1000. In unsigned arithmetic the difference would
    // wrap to a huge number, which the limit of one second would still turn into a loss, giving
    // 59000.
    StepCountdown(c, 500, false, 0, true);
    EXPECT_EQ(c.remaining, 60000u);

    // Zero on a gameplay scene: one time-up, then paused.
    c = running;
    c.remaining = 300;
    // 500 ms went by with 300 left, so the time must stop at 0 and not wrap.
    step = StepCountdown(c, 1500, false, 0, true);
    EXPECT_TRUE(step.timeUp);
    EXPECT_TRUE(c.paused);
    EXPECT_EQ(c.remaining, 0u);
    // The pause set by the step before is what keeps a countdown standing at 0 from raising a
    // time-up on each later frame.
    step = StepCountdown(c, 2500, false, 0, true);
    EXPECT_FALSE(step.timeUp);

    // Elsewhere it holds.
    c = running;
    c.remaining = 300;
    // The same 500 ms with no gameplay scene: the 300 stay whole, not cut to 0, and the countdown
    // is left running.
    step = StepCountdown(c, 1500, false, 0, false);
    EXPECT_FALSE(step.timeUp);
    EXPECT_FALSE(c.paused);
    EXPECT_EQ(c.remaining, 300u);

    // Frozen: kind 1 keeps the game state's time, even paused, and shows the
    // idle text, no time standing still.
    c = running;
    c.paused = true;
    // The 12345 passed in replaces the 60000 outright; no elapsed time is taken from it.
    step = StepCountdown(c, 6000, true, 12345, true);
    EXPECT_EQ(c.remaining, 12345u);
    EXPECT_FALSE(step.showText);
    EXPECT_TRUE(step.showIdle);
    // Other kinds ignore the chapter's freeze.
    c = running;
    c.kind = 2;
    // With kind 2 the freeze flag and the 12345 are passed over and the frame counts as usual:
    // 60000 less 500 is 59500.
    StepCountdown(c, 1500, true, 12345, true);
    EXPECT_EQ(c.remaining, 59500u);

    // Kind 0 shows the idle text, whatever time was shown before.
    c = running;
    c.kind = 0;
    step = StepCountdown(c, 6000, false, 0, true);
    EXPECT_TRUE(step.showIdle);
    EXPECT_FALSE(step.showText);
    // A paused countdown does not count and shows the idle text; one that ran
    // out (1 ms left is not out) shows its 0:00.
    c = running;
    c.paused = true;
    step = StepCountdown(c, 6000, false, 0, true);
    EXPECT_FALSE(step.showText);
    EXPECT_TRUE(step.showIdle);
    EXPECT_EQ(c.remaining, 60000u);
    c.remaining = 1;
    // Paused with 1 ms left is still a countdown that stands, so it gets the idle text; the line
    // between the two texts is drawn at exactly 0.
    EXPECT_TRUE(StepCountdown(c, 7000, false, 0, true).showIdle);
    EXPECT_EQ(c.remaining, 1u);
    c.remaining = 0;
    // At 0 the pause no longer matters for the text, so the player goes on seeing that the time
    // ran out.
    step = StepCountdown(c, 8000, false, 0, true);
    EXPECT_TRUE(step.showText);
    EXPECT_FALSE(step.showIdle);
    // A running one shows its time, not the idle text.
    c = running;
    EXPECT_FALSE(StepCountdown(c, 6000, false, 0, true).showIdle);
}

// FormatTimer drops the part of a second that is left, so 245999 ms is 245 seconds and reads 4:05.
// Minutes are not padded, seconds are padded to two digits.
TEST(HudRulesTest, TimerTextAndTicks) {
    const struct {
        uint32_t ms;
        const char* text;
    } texts[] = {{65000, "1:05"},  {600000, "10:00"}, {0, "0:00"},
                 {245999, "4:05"}, {69999, "1:09"},   {70000, "1:10"}};
    for (const auto& t : texts) EXPECT_EQ(std::string(FormatTimer(t.ms).c_str()), t.text) << t.ms;

    // A tick falls where a step crosses a boundary downwards: 16000 to 15999 leaves second 16,
    // while 16999 to 16000 stays within it. Higher up a crossed second is silent, as from 20000 to
    // 19000. Near the end half seconds count too, so 4999 to 4499 ticks and 4499 to 4400 does not.
    struct Step {
        uint32_t from, to;
        bool tick;
    } steps[] = {
        {16000, 15999, true}, {16999, 16000, false}, {5500, 5499, true},    {5499, 4999, true},
        {4999, 4499, true},   {4499, 4400, false},   {20000, 19000, false},
    };
    for (const Step& s : steps) {
        // A tick depends on the value seen before, so each row needs a new ticker. The first
        // Update just gives it that value, and its own result is not checked.
        TimerTicker ticker;
        ticker.Update(s.from);
        EXPECT_EQ(ticker.Update(s.to).tick, s.tick) << s.from << " -> " << s.to;
    }
    // From 5.5 seconds every half second ticks.
    TimerTicker ticker;
    ticker.Update(5600);
    int ticks = 0;
    // The values fed in are 5499, 4999 and so on down to 499, each just past a half-second
    // boundary, which makes 11. The loop ends at 500 because ms is unsigned and must not be taken
    // below 0.
    for (uint32_t ms = 5500; ms >= 500; ms -= 500) ticks += ticker.Update(ms - 1).tick ? 1 : 0;
    EXPECT_EQ(ticks, 11);
}

TEST(HudRulesTest, VisibilityDecisions) {
    // Showing from 0.3 while hiding acts (and jumps to the middle); at rest
    // and shown nothing happens.
    EXPECT_TRUE(ShowHudActs(true, 0.3f));
    // The flag says whether the visibility animation is running and the number where it stands: 0
    // and 1 are the shown ends and 0.5 is hidden. The first half hides and the second half shows,
    // so running at 0.7 means it is already on its way in and a further show does nothing.
    EXPECT_TRUE(ShowHudActs(false, 0.5f));
    EXPECT_FALSE(ShowHudActs(false, 0.0f));
    EXPECT_FALSE(ShowHudActs(false, 1.0f));
    EXPECT_FALSE(ShowHudActs(true, 0.7f));
    // Hiding: not when hidden or already hiding.
    EXPECT_FALSE(HideHudActs(false, 0.5f));
    EXPECT_FALSE(HideHudActs(true, 0.3f));
    // Hiding acts from the shown end at rest, and it may also turn round a show that is under way,
    // as at 0.8.
    EXPECT_TRUE(HideHudActs(false, 1.0f));
    EXPECT_TRUE(HideHudActs(true, 0.8f));
}

TEST(HudRulesTest, HintRechargeAndHover) {
    // The first argument is the number of hints and the second tells whether a recharge already
    // exists. With hints left no recharge is wanted; with none, an existing one goes on from where
    // it stood and is not started afresh.
    EXPECT_EQ(ChooseRechargeOnShow(2, false), RechargeChoice::kNone);
    EXPECT_EQ(ChooseRechargeOnShow(0, false), RechargeChoice::kStart);
    EXPECT_EQ(ChooseRechargeOnShow(0, true), RechargeChoice::kResume);
    EXPECT_EQ(MaskClipRight(100, 200, 0.0f), 100);
    // The clip edge moves from the left side to the right side with the progress and is cut to a
    // whole pixel: 100 + 100 * 0.255 is 125.5, which gives 125.
    EXPECT_EQ(MaskClipRight(100, 200, 0.255f), 125);
    EXPECT_EQ(MaskClipRight(100, 200, 1.0f), 200);

    // A change is wanted when an unarmed HUD is over another bonus button than the remembered one,
    // or over none while one is remembered. A grayed twin and other buttons leave the memory
    // alone. While a bonus is armed leaving changes nothing, which keeps its message up.
    struct Case {
        const char* name;
        bool armed;
        const char* remembered;
        bool changes;
    } cases[] = {
        {"jbbonus3", false, "", true},          {"jbbonus3", false, "jbbonus3", false},
        {"jbbonus3disabled", false, "", false}, {"pause", false, "", false},
        {"", false, "jbbonus2", true},          {"", false, "", false},
        {"jbbonus1", true, "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BonusHoverChanges(c.name, c.armed, c.remembered), c.changes)
            << c.name << "/" << c.remembered;
}

// Each kind of transfer has its target set, the Lua statement run on arrival with its delay, and
// the flight's duration. Kinds without a statement have a delay of 0, and kind 3 has no target at
// all.
TEST(HudRulesTest, TransferTable) {
    struct Case {
        uint32_t kind;
        const char* target;
        const char* statement;
        uint32_t delay, duration;
        bool start;
    } cases[] = {
        {1, "hud_pr_coins3", "CoinAdded()", 2450, 1200, true},
        {2, "txt_hud_jewels", "JewelAdded()", 1750, 1200, true},
        {4, "txt_hud_specials", nullptr, 0, 1000, false},
        {5, "hud_pr_diarymo", "OpenHudBook()", 1900, 1200, true},
        {6, "txt_hud_jewels", nullptr, 0, 1200, true},
        {3, nullptr, nullptr, 0, 250, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const TransferRule rule = GetTransferRule(c.kind, 0);
        // A std::string must not be built from a null pointer, so a missing target or statement is
        // compared as empty text on both sides.
        EXPECT_EQ(rule.targetSet ? std::string(rule.targetSet) : "", c.target ? c.target : "");
        EXPECT_EQ(rule.statement ? std::string(rule.statement) : "", c.statement ? c.statement : "");
        EXPECT_EQ(rule.delayMs, c.delay);
        EXPECT_EQ(rule.durationMs, c.duration);
        EXPECT_EQ(rule.startOption, c.start);
    }
    EXPECT_STREQ(GetTransferRule(4, 0).sound, "jb_gold_transfer");
    // The second argument is the number of coins and matters for kind 1, whose target is the next
    // free slot: 2 coins give the same set as CoinTargetSet(2).
    EXPECT_STREQ(GetTransferRule(1, 2).targetSet, "hud_pr_coins1");
}

// The time is in milliseconds and the penalty in seconds: 100000 less 30 * 1000 is 70000. What is
// left is raised to 100 when it would be smaller, so a penalty by itself does not end the
// countdown.
TEST(HudRulesTest, PenaltyNeverWrapsNorLeavesLessThan100) {
    EXPECT_EQ(ApplyPenalty(100000, 30), 70000u);
    // Less than the penalty left: the subtraction must not wrap round.
    EXPECT_EQ(ApplyPenalty(20000, 30), 100u);
    // 30050 less 30000 would leave 50, which is below the floor; 30200 leaves 200 and stays as it
    // is.
    EXPECT_EQ(ApplyPenalty(30050, 30), 100u);
    EXPECT_EQ(ApplyPenalty(30200, 30), 200u);
    EXPECT_EQ(ApplyPenalty(0, 30), 100u);
    // 4000000 seconds are 4000000000 ms, more than a signed 32-bit number holds but within an
    // unsigned one. Nothing is left after the subtraction, so the floor applies.
    EXPECT_EQ(ApplyPenalty(4000000000u, 4000000u), 100u);
}

// The same facts are reused and changed one field at a time, so the order of the steps matters:
// each expectation rests on the fields set before it. Facts with nothing present lead nowhere.
TEST(HudRulesTest, HintLeadsElsewhere) {
    HintFacts none;
    EXPECT_FALSE(HintLeadsElsewhere(none));

    HintFacts door;
    door.present = true;
    door.door = true;
    door.doorTarget = "sample_zoomin_desk";
    EXPECT_TRUE(HintLeadsElsewhere(door));
    door.doorTarget = "sample_room";
    EXPECT_FALSE(HintLeadsElsewhere(door));
    // A door into a plain room counts as leading elsewhere once it has its required item; the
    // target alone did not make it so.
    door.doorHasRequiredItem = true;
    EXPECT_TRUE(HintLeadsElsewhere(door));
    door.doorHasRequiredItem = false;
    // The map and a scrolling puzzle depend on the chapter: while it is unfinished such a door
    // leads elsewhere, and once it is done it does not.
    for (const char* target : {"map", "sp_scroll"}) {
        door.doorTarget = target;
        door.chapterDone = false;
        EXPECT_TRUE(HintLeadsElsewhere(door)) << target;
        door.chapterDone = true;
        EXPECT_FALSE(HintLeadsElsewhere(door)) << target;
    }

    HintFacts placement;
    placement.present = true;
    placement.placement = true;
    placement.hasArea = true;
    EXPECT_FALSE(HintLeadsElsewhere(placement));
    // All pieces pending in the area keep the hint here. One that is not, as in the pair of true
    // and false, sends the player elsewhere, but just as long as the placement has an area.
    placement.pendingInArea = {true, true};
    EXPECT_FALSE(HintLeadsElsewhere(placement));
    placement.pendingInArea = {true, false};
    EXPECT_TRUE(HintLeadsElsewhere(placement));
    placement.hasArea = false;
    EXPECT_FALSE(HintLeadsElsewhere(placement));

    HintFacts plain;
    plain.present = true;
    // The same false entry that mattered for a placement is ignored for an item that is no
    // placement.
    plain.pendingInArea = {false};
    EXPECT_FALSE(HintLeadsElsewhere(plain));
}

// The low indexes swap between two pictures, and from 25 on the checked ones show the moods. 480
// lies far past them and must fall back to the plain portrait instead of reading outside a table.
TEST(HudRulesTest, PortraitFollowsTheLocationIndex) {
    EXPECT_STREQ(PortraitForLocation(0), "emma_orig.png");
    EXPECT_STREQ(PortraitForLocation(1), "notebook.png");
    EXPECT_STREQ(PortraitForLocation(11), "emma_orig.png");
    EXPECT_STREQ(PortraitForLocation(23), "notebook.png");
    EXPECT_STREQ(PortraitForLocation(25), "emma_happy.png");
    EXPECT_STREQ(PortraitForLocation(26), "emma_sad.png");
    EXPECT_STREQ(PortraitForLocation(33), "emma_thinking.png");
    EXPECT_STREQ(PortraitForLocation(46), "emma_angry.png");
    EXPECT_STREQ(PortraitForLocation(47), "emma_worried.png");
    EXPECT_STREQ(PortraitForLocation(480), "emma_orig.png");
}
