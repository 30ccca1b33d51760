#pragma once
// The menu dialogs' decisions, free of items and drawing: the score rows,
// the rules book's paging and a bonus entry's look.

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "core/foundation/str.h"

namespace lantern_works {

struct ScoreEntry;

// The digits of n with "," between groups of three: 1234567 is "1,234,567".
KS50::str FormatThousands(uint32_t n);

// One row of the score table as shown.
struct ScoreRow {
    // Counts every row added, from 1, empty rows included.
    int rank = 0;
    // False for a row that only shows its background.
    bool filled = false;
    KS50::str name;
    KS50::str score;
    KS50::str level;
    // Odd rows (counted from 0) take the other background.
    bool alternate = false;
};

// The table's entries in order, then empty rows up to ten.
std::vector<ScoreRow> MakeScoreRows(const std::list<ScoreEntry>& entries);

// What the rules book shows for a page index of a book with count pages.
struct RulesPaging {
    bool previousShown = false;
    bool nextShown = false;
    // The counter's two numbers, from 1; none for a book without pages.
    bool counterShown = false;
    int page = 0;
    int pages = 0;
};

RulesPaging GetRulesPaging(size_t index, size_t count);

// The bonus menu's entries: ten puzzles on the even bonus indices and ten
// jewel boards on the odd ones.
constexpr int kBonusPerKind = 10;

// The screen of button number n (1 to 10 puzzles, 11 to 20 boards); null
// for any other number.
const char* GetBonusScreen(int n);

// How an entry looks for its bonus state (0 locked), its index, the last
// unlocked index (-1 for none) and whether the game is complete.
struct BonusEntryLook {
    bool enabled = false;
    bool lockShown = true;
    float red = 0.5f;
    float green = 0.5f;
    float blue = 0.5f;
    float alpha = 1.0f;
};

BonusEntryLook GetBonusEntryLook(uint32_t state, int index, int lastUnlocked, bool gameComplete);

}  // namespace lantern_works
