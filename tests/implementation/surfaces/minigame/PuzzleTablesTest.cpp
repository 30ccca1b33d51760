// The puzzles' broken tables and item sets, each from the sample with one
// thing changed: every one is fatal with a message naming what is wrong.
#include <gtest/gtest.h>

#include <string>

#include "implementation/surfaces/minigame/AtomSlidingSurface.h"
#include "implementation/surfaces/minigame/CodeSurface.h"
#include "implementation/surfaces/minigame/PuzzleTestKit.h"
#include "implementation/surfaces/minigame/SimilaritySurface.h"
#include "implementation/surfaces/minigame/TokenPlacingSurface.h"

using namespace lantern_works;

namespace {

// One broken variant of a sample table. The row's first text only labels a failure in the test
// output; the table is edited by swapping the second text for the third.
struct BrokenSample {
    const char* what;
    const char* from;
    const char* to;
    // A fragment, not the whole text: the tests look for it anywhere inside the fatal message.
    const char* message;
};

// Each test opens a surface once per row, with that row's change as the only difference from the
// working sample.
class PuzzleTablesTest : public puzzle_test::PuzzleTest {
protected:
    // The sample's own table with the change (everywhere) served in its place; the
    // original is served back afterwards.
    template <class S>
    std::string FatalOf(const char* screen, bool closeUp, const BrokenSample& broken) {
        const std::string file = std::string("surfaces/") + screen + "/surface.lua";
        const std::string original = surface_test::DataFile(file);
        std::string changed = original;
        const std::string from = broken.from;
        // A row whose search text no longer occurs in the sample would test an unbroken table, so
        // this fails it by name. It is an EXPECT because ASSERT macros can't be used in a function
        // that returns a value.
        EXPECT_NE(changed.find(from), std::string::npos) << broken.what;
        // The search resumes one character after the last hit, so a replacement may begin with the
        // text it replaces: "token_start_y = 120, top_margin = 0," still starts with
        // "token_start_y = 120,", and resuming at the hit itself would never end. A replacement
        // holding the search text further in would loop forever.
        for (size_t at = changed.find(from); at != std::string::npos; at = changed.find(from, at + 1))
            changed.replace(at, from.size(), broken.to);
        game_test::ServeFile(file, changed);
        const std::string message = game_test::FatalMessageOf([&] {
            if (closeUp)
                OpenCloseUp<S>(screen);
            else
                OpenPuzzle<S>(screen);
        });
        // Put back before returning, so that the next row and later tests don't open the changed
        // table.
        game_test::ServeFile(file, original);
        return message;
    }
};

}  // namespace

TEST_F(PuzzleTablesTest, BrokenTokenTablesAreFatal) {
    // Rows that add a setting repeat "token_start_y = 120," and append to it, leaving the existing
    // entry intact. The margins use the first refused value, 1024, 614 and 0 themselves. The short
    // row's search text includes the table's closing brace, which ties it to the last row, and so
    // to "Row 3".
    const BrokenSample kCases[] = {
        {"no template", "_pr_token", "_pr_coin", "No token template ('_pr_token') in 'tokens_sample'"},
        {"more kinds than templates", "token_start_y = 120,", "token_start_y = 120, tokens_preselected = 4,",
         "'tokens_preselected' is 4 but 'tokens_sample' has 3 token templates"},
        {"a cell without its set", "\"tokens_sample_pr_blr3s4\"", "\"tokens_sample_pr_blr3s9\"",
         "Cell set 'tokens_sample_pr_blr3s4' of a board cell not found"},
        {"empty board", "board_definition = { { 1, 1, 0, 1 }, { 1, 1, 1, 1 }, { 1, 0, 1, 1 } }",
         "board_definition = { }", "Board definition 'board_definition' is empty"},
        {"short row", "{ 1, 0, 1, 1 } }", "{ 1, 0, 1 } }", "Row 3 of 'board_definition' has 3 cells"},
        {"a row that is no table", "{ 1, 0, 1, 1 } }", "7 }", "Empty entry within table found"},
        {"right margin", "token_start_y = 120,", "token_start_y = 120, right_margin = 1024,",
         "'right_margin' must be below 1024"},
        {"bottom margin", "token_start_y = 120,", "token_start_y = 120, bottom_margin = 614,",
         "'bottom_margin' must be below 614"},
        {"top margin", "token_start_y = 120,", "token_start_y = 120, top_margin = 0,",
         "'top_margin' must be above 0"},
    };
    for (const BrokenSample& row : kCases) {
        const std::string message = FatalOf<TokenPlacingSurface>("tokens_sample", false, row);
        // EXPECT rather than ASSERT, so one wrong message doesn't keep the remaining rows from
        // running.
        EXPECT_NE(message.find(row.message), std::string::npos) << row.what << ": " << message;
    }
}

TEST_F(PuzzleTablesTest, BrokenAtomTablesAreFatal) {
    // Rows are counted from 1 in the messages: the pattern's added second row, one cell against
    // three, is reported as row 2. Quotes around the set names make the swap match whole names
    // only.
    const BrokenSample kCases[] = {
        {"empty pattern", "finishing_state = { { 2, 3, 4 } }", "finishing_state = { }",
         "Board definition 'finishing_state' is empty"},
        {"short board row", "{ 1, 1, 0, 1, 1, 4 },", "{ 1, 1, 0, 1, 1 },", "Row 5 of 'board_definition'"},
        {"short pattern row", "finishing_state = { { 2, 3, 4 } }", "finishing_state = { { 2, 3, 4 }, { 1 } }",
         "Row 2 of 'finishing_state'"},
        {"a row that is no table", "{ 1, 1, 0, 1, 1, 4 },", "5,", "Empty entry within table found"},
        {"a cell without its set", "\"atoms_sample_pr_blr5s6\"", "\"atoms_sample_pr_blr5s7\"",
         "Cell set 'atoms_sample_pr_blr5s6' of a board cell not found"},
        {"no floor tile", "\"atoms_sample_pr_policko\"", "\"atoms_sample_pr_tile\"",
         "Cell template 'atoms_sample_pr_policko' not found"},
        {"no arrow", "\"atoms_sample_ef_arrow2\"", "\"atoms_sample_ef_arrowx\"",
         "Arrow set 'arrow2' not found"},
        // "assemble1" does not stand for type 1 in "assemble12".
        {"no atom set of a type", "\"atoms_sample_pr_assemble1\"", "\"atoms_sample_pr_assemble12\"",
         "No atom set ('pr_assemble1') for atom type 1"},
    };
    for (const BrokenSample& row : kCases) {
        const std::string message = FatalOf<AtomSlidingSurface>("atoms_sample", false, row);
        EXPECT_NE(message.find(row.message), std::string::npos) << row.what << ": " << message;
    }
}

TEST_F(PuzzleTablesTest, BrokenSimilarityItemsAreFatal) {
    // Renaming item2b leaves item2a without its partner, and the message has to name both. The
    // play area is required under its exact name; the sample's own prefix doesn't stand in for it.
    const BrokenSample kCases[] = {
        {"no partner", "\"similarity_sample_pr_item2b\"", "\"similarity_sample_pr_item2c\"",
         "Can not locate game item called 'similarity_sample_pr_item2b', this item is required due to "
         "existence of 'similarity_sample_pr_item2a'"},
        {"no play area", "\"e1similarity_minigame_rg_area\"", "\"similarity_sample_rg_area\"",
         "Set with name 'e1similarity_minigame_rg_area' not found"},
        {"no render layer", "_pr_renderlayer\"", "_pr_layer\"", "pr_renderlayer"},
    };
    for (const BrokenSample& row : kCases) {
        // True opens the surface as a close-up; the token and atom tables pass false and open as
        // puzzles.
        const std::string message = FatalOf<SimilaritySurface>("similarity_sample", true, row);
        EXPECT_NE(message.find(row.message), std::string::npos) << row.what << ": " << message;
    }
}

TEST_F(PuzzleTablesTest, AKeypadWithoutAButtonOrStarIsFatal) {
    // Only the missing set's name is expected in the message. The replacement names don't contain
    // it, so it can't be matched by the renamed set being mentioned.
    const BrokenSample kCases[] = {
        {"no button", "_pr_button7na\"", "_pr_button7xx\"", "button7na"},
        {"no star", "_pr_starletter4\"", "_pr_star4\"", "starletter4"},
    };
    for (const BrokenSample& row : kCases) {
        const std::string message = FatalOf<CodeSurface>("codelock_sample", true, row);
        EXPECT_NE(message.find(row.message), std::string::npos) << row.what << ": " << message;
    }
}
