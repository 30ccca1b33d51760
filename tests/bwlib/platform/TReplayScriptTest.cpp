/*
 * Feeds short scripts to the replay parser and compares the steps or the error message that come
 * back. Accepted scripts go through ParseOk and rejected ones through ParseError, which also check
 * the parser's verdict themselves, so the tests only look at the details. The last test sends
 * steps through Format and parses the result again, which ties the writer's quoting to the
 * reader's.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/TReplayScript.h"

using namespace KS50;

namespace {

// A failed parse is recorded but does not stop the test, so callers must assert the number of
// steps before they index the result.
std::vector<TReplayStep> ParseOk(const std::string& text) {
    std::vector<TReplayStep> steps;
    std::string error;
    EXPECT_TRUE(TReplayScript::Parse(text, steps, error)) << error;
    return steps;
}

// A script that is accepted by mistake is recorded as a failure together with its text.
std::string ParseError(const std::string& text) {
    std::vector<TReplayStep> steps;
    std::string error;
    EXPECT_FALSE(TReplayScript::Parse(text, steps, error)) << text;
    return error;
}

}  // namespace

TEST(TReplayScriptTest, ReadsEveryKindOfLineWithItsLineNumber) {
    // The comment line and the blank line give no step, so twelve lines become ten steps. The
    // indented move and the Windows line end after 300 must read like ordinary lines.
    const std::vector<TReplayStep> steps = ParseOk(
        "# a play\n"
        "\n"
        "wait screen menu\n"
        "wait dialog new_profile_dialog 2500   # Play's question\n"
        "wait ms 300\r\n"
        "  move 10 20\n"
        "click 512 324  # Play\n"
        "drag 1 2 300 400\n"
        "key Escape\n"
        "key Left Shift\n"
        "type Ada Lovelace\n"
        "shot first-menu\n");
    ASSERT_EQ(steps.size(), 10u);
    EXPECT_EQ(steps[0].kind, TReplayStep::kWaitScreen);
    EXPECT_EQ(steps[0].text, "menu");
    // A wait without a limit is stored as 0.
    EXPECT_EQ(steps[0].ms, 0u);
    // Lines count from 1 and skipped ones count too: the first step stands on the third line.
    EXPECT_EQ(steps[0].line, 3);
    EXPECT_EQ(steps[1].kind, TReplayStep::kWaitDialog);
    EXPECT_EQ(steps[1].text, "new_profile_dialog");
    EXPECT_EQ(steps[1].ms, 2500u);
    // The hash and the blanks around the comment are not part of it.
    EXPECT_EQ(steps[1].comment, "Play's question");
    EXPECT_EQ(steps[2].kind, TReplayStep::kWaitMs);
    EXPECT_EQ(steps[2].ms, 300u);
    EXPECT_EQ(steps[3].kind, TReplayStep::kMove);
    EXPECT_EQ(steps[3].x1, 10);
    EXPECT_EQ(steps[3].y1, 20);
    EXPECT_EQ(steps[4].kind, TReplayStep::kClick);
    EXPECT_EQ(steps[4].line, 7);
    EXPECT_EQ(steps[5].kind, TReplayStep::kDrag);
    EXPECT_EQ(steps[5].x2, 300);
    EXPECT_EQ(steps[5].y2, 400);
    EXPECT_EQ(steps[6].text, "Escape");
    // A key name may hold a blank, so the rest of the line is one name.
    EXPECT_EQ(steps[7].text, "Left Shift");
    EXPECT_EQ(steps[8].kind, TReplayStep::kType);
    EXPECT_EQ(steps[8].text, "Ada Lovelace");
    EXPECT_EQ(steps[9].kind, TReplayStep::kShot);
    EXPECT_EQ(steps[9].text, "first-menu");
    // A click counts as input, while taking a shot does not.
    EXPECT_TRUE(steps[4].IsInput());
    EXPECT_FALSE(steps[9].IsInput());
}

TEST(TReplayScriptTest, QuotedTextKeepsBlanksHashesAndQuotes) {
    const std::vector<TReplayStep> steps =
        ParseOk("type \" a # \\\"b\\\\ \"  # spaces kept\ntype no#comment here\n");
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].text, " a # \"b\\ ");
    EXPECT_EQ(steps[0].comment, "spaces kept");
    // A "#" inside a word does not start a comment.
    EXPECT_EQ(steps[1].text, "no#comment here");
}

TEST(TReplayScriptTest, ABadLineNamesItsNumber) {
    // The whole message is compared, so a change of wording in the parser needs a change here.
    // Surplus numbers are rejected like missing ones, as are a negative coordinate and one too
    // large for 32 bits. An explicit limit of 0 is refused, since a step uses 0 for having no
    // limit.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"wait screen menu\nfly 1 2\n", "line 2: unknown line \"fly 1 2\""},
        {"click 1\n", "line 1: click needs X and Y"},
        {"click 1 2 3\n", "line 1: click needs X and Y"},
        {"move -1 2\n", "line 1: move needs X and Y"},
        {"drag 1 2 3\n", "line 1: drag needs X1 Y1 X2 Y2"},
        {"\n\nwait\n", "line 3: wait needs screen, dialog or ms"},
        {"wait ms\n", "line 1: wait ms needs one number of milliseconds"},
        {"wait ms 1.5\n", "line 1: wait ms needs one number of milliseconds"},
        {"wait screen\n", "line 1: wait screen needs a name and may have a limit in milliseconds above 0"},
        {"wait dialog info 0\n",
         "line 1: wait dialog needs a name and may have a limit in milliseconds above 0"},
        {"wait screen map soon\n",
         "line 1: wait screen needs a name and may have a limit in milliseconds above 0"},
        {"key\n", "line 1: key needs a key name"},
        {"type\n", "line 1: type needs a text"},
        {"type \"open\n", "line 1: type has a badly quoted text"},
        {"type \"a\" b\n", "line 1: type has a badly quoted text"},
        {"shot ../escape\n", "line 1: shot needs a file name (letters, digits, _ - .)"},
        {"shot .hidden\n", "line 1: shot needs a file name (letters, digits, _ - .)"},
        {"shot a b\n", "line 1: shot needs a file name (letters, digits, _ - .)"},
        {"click 99999999999 1\n", "line 1: click needs X and Y"},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseError(c.text), c.error) << c.text;
}

TEST(TReplayScriptTest, FormattedStepsReadBackAsTheSame) {
    // The two type lines differ on purpose: one can be written back plainly, the other loses its
    // blanks or its hash unless it is quoted again.
    const std::vector<TReplayStep> steps = ParseOk(
        "wait screen sample_room 4000\n"
        "wait dialog options  # the menu's\n"
        "wait ms 16\n"
        "move 3 4\n"
        "click 5 6\n"
        "drag 7 8 9 10\n"
        "key F1\n"
        "key Left Shift\n"
        "type plain words\n"
        "type \"  #quoted\\\\ \"\n"
        "shot tally_1\n");
    std::string written;
    // Format returns a line without its end, so the line break is added here.
    for (const TReplayStep& step : steps) written += TReplayScript::Format(step) + "\n";
    const std::vector<TReplayStep> again = ParseOk(written);
    // Stops before the loop, which indexes both lists with the same number.
    ASSERT_EQ(again.size(), steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(again[i].kind, steps[i].kind) << i;
        EXPECT_EQ(again[i].text, steps[i].text) << i;
        EXPECT_EQ(again[i].ms, steps[i].ms) << i;
        EXPECT_EQ(again[i].comment, steps[i].comment) << i;
        EXPECT_EQ(again[i].x1, steps[i].x1) << i;
        EXPECT_EQ(again[i].y2, steps[i].y2) << i;
    }
    // Two steps are also compared as text, since a round trip alone would not notice a change in
    // the written form. The comment follows after two blanks and a hash.
    EXPECT_EQ(TReplayScript::Format(steps[1]), "wait dialog options  # the menu's");
    // The text has blanks at both ends, a hash after a blank and a backslash, so it must be
    // written in quotes with the backslash doubled.
    EXPECT_EQ(TReplayScript::Format(steps[9]), "type \"  #quoted\\\\ \"");
}
