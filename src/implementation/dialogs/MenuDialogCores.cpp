/*
 * Turns numbers and score entries into what the menus display. The functions keep no state between
 * calls, so each result depends only on the arguments and on constant tables.
 */
#include "implementation/dialogs/MenuDialogCores.h"

#include "engine/core/ScoreTable.h"
#include "engine/lo/SceneNames.h"

namespace lantern_works {

namespace {

// Rows below the last entry keep the table ten rows high.
constexpr size_t kScoreRowsShown = 10;

}  // namespace

KS50::str FormatThousands(uint32_t n) {
    KS50::str text;
    while (n >= 1000) {
        // Groups are put in front from the right: 1234567 gives ",567", then ",234,567", and the
        // remaining 1 completes the text. The zero padding matters for inner groups, as 1005 has
        // to become "1,005" and not "1,5".
        text = KS50::str::getFormatted(",%03u%s", n % 1000, text.c_str());
        n /= 1000;
    }
    return KS50::str::getFormatted("%u%s", n, text.c_str());
}

std::vector<ScoreRow> MakeScoreRows(const std::list<ScoreEntry>& entries) {
    std::vector<ScoreRow> rows;
    for (const ScoreEntry& entry : entries) {
        ScoreRow row;
        row.filled = true;
        row.name = entry.name;
        row.score = FormatThousands(entry.score);
        row.level = KS50::str::getFormatted("%u", entry.chapter);
        rows.push_back(row);
    }
    while (rows.size() < kScoreRowsShown) rows.push_back(ScoreRow());
    // Numbering runs after the padding so that the empty rows get a rank and a background too. A
    // list longer than ten is kept whole.
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].rank = int(i) + 1;
        rows[i].alternate = i % 2 == 1;
    }
    return rows;
}

RulesPaging GetRulesPaging(size_t index, size_t count) {
    RulesPaging paging;
    if (count == 0) return paging;
    paging.previousShown = index != 0;
    // On the last of three pages, index 2, this tests 3 < 3 and hides the next button, while the
    // counter reads 3 of 3.
    paging.nextShown = index + 1 < count;
    paging.counterShown = true;
    paging.page = int(index) + 1;
    paging.pages = int(count);
    return paging;
}

const char* GetBonusScreen(int n) {
    if (n >= 1 && n <= kBonusPerKind) return scene_names::kBonusPuzzles[n - 1];
    // Boards start again at the front of their own table: 11 maps to index 0 and 20 to index 9.
    if (n > kBonusPerKind && n <= 2 * kBonusPerKind) return scene_names::kBonusBoards[n - kBonusPerKind - 1];
    return nullptr;
}

BonusEntryLook GetBonusEntryLook(uint32_t state, int index, int lastUnlocked, bool gameComplete) {
    BonusEntryLook look;
    look.enabled = state != 0;
    // The last unlocked entry still shows its lock although it is enabled; with -1 no valid index
    // matches, so only locked entries show one.
    look.lockShown = !look.enabled || index == lastUnlocked;
    // Until the game is complete, both enabled and locked entries keep the default 0.5 grey.
    if (gameComplete) {
        if (look.enabled) {
            look.red = 0.0f;
            look.green = 0.35f;
            look.blue = 0.35f;
        } else {
            look.red = look.green = look.blue = 25.0f / 255.0f;
        }
    }
    return look;
}

}  // namespace lantern_works
