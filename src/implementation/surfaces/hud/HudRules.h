#pragma once
// The HUD's decisions that need no surface: which mode an activated item
// selects, the score and timer texts, coin conversion, the countdown step,
// the show and hide tests of the HUD's visibility animation, the hint
// recharge, the bonus hover, the fly-to-HUD table and the bad-click penalty.

#include <cstdint>
#include <vector>

#include "core/foundation/str.h"

namespace lantern_works {
namespace HudRules {

enum HudMode : uint32_t {
    kNotebookMode = 0,
    kSceneMode = 1,
    kJewelBoardMode = 2,
    kScrollingPuzzleMode = 3,
    kBonusPuzzleMode = 4,
    kMapMode = 5,
};

struct ModeChoice {
    uint32_t mode;
    // False when the item leaves the HUD as it is.
    bool apply;
};

// The mode an activated item selects; parallaxArea for an item of the
// parallax-area class.
ModeChoice ChooseMode(uint32_t current, bool parallaxArea, const KS50::str& itemName);

// The score with the separator before each group of three digits from the
// right.
KS50::str FormatScore(int32_t score, const KS50::str& separator);

// Three coins make a hint: what is left and which gold coins show.
struct CoinConversion {
    uint32_t coins;
    bool gold1;
    bool gold2;
};
CoinConversion ConvertCoins(uint32_t coins);

// The coin slot a flying coin aims at for the coins held.
const char* CoinTargetSet(uint32_t coins);

// The countdown's own state.
struct Countdown {
    // 0 none, 1 chapter, 2 jewel board, 3 puzzle.
    uint32_t kind = 0;
    bool paused = true;
    uint32_t remaining = 0;
    // The clock reading of the previous step; 0 for none.
    uint32_t reference = 0;
};

struct CountdownStep {
    // Write the text of the remaining time.
    bool showText = false;
    // No countdown counts here (none is selected, it is paused, or the
    // chapter's is frozen): the box shows its idle text, not a time that
    // stands still or belongs to another countdown.
    bool showIdle = false;
    // The countdown ran out on a gameplay scene: raise its time-up.
    bool timeUp = false;
};

// One frame of the countdown at the clock reading now. frozenChapterMs is
// the game state's chapter time, read while the chapter countdown is frozen;
// gameplayScene tells whether the scene layer holds a gameplay surface.
CountdownStep StepCountdown(Countdown& countdown, uint32_t now, bool chapterFrozen, uint32_t frozenChapterMs,
                            bool gameplayScene);

// The Time box by the screen's mode and the countdown's kind together, in
// whichever order they change: a countdown that counts is always in view; with
// none, the scene, the board, the drift and the map show the box with its idle
// text, a bonus puzzle hides it, and the notebook (the HUD hidden) keeps it.
enum class TimerBox { kKeep, kShow, kHide };
TimerBox ChooseTimerBox(uint32_t mode, uint32_t kind);

// The timer text, and whether it ticks: once a second over the last 15
// seconds, twice a second over the last 5.
class TimerTicker {
public:
    struct Result {
        KS50::str text;
        bool tick;
    };
    Result Update(uint32_t ms);

private:
    uint32_t lastSecond = 0;
    uint32_t lastHalfSecond = 0;
};
KS50::str FormatTimer(uint32_t ms);

// The tests of the "HudVisibility" animation (0 and 1 shown, 0.5 hidden).
bool ShowHudActs(bool running, float progress);
bool HideHudActs(bool running, float progress);

// The hint recharge.
const uint32_t kRechargeOnShowMs = 15000;
const uint32_t kRechargeAfterLastHintMs = 45000;
enum class RechargeChoice { kNone, kResume, kStart };
// What showing the meter does to the recharge.
RechargeChoice ChooseRechargeOnShow(uint32_t hints, bool running);
// The right edge of the mask, growing from left to right with the progress.
int32_t MaskClipRight(int32_t left, int32_t right, float progress);

// Whether hovering the named button (empty for none) changes the message.
bool BonusHoverChanges(const KS50::str& name, bool bonusArmed, const KS50::str& remembered);

// How a picked item flies to the HUD.
struct TransferRule {
    // Where it lands: the centre of this set; null for nowhere (-1, -1).
    const char* targetSet;
    // Queued in the context "hud" after delayMs; null for none.
    const char* statement;
    uint32_t delayMs;
    uint32_t durationMs;
    bool startOption;
    // Played as it starts; null for none.
    const char* sound;
};
TransferRule GetTransferRule(uint32_t kind, uint32_t coins);

// The chapter time left after a bad click: never less than 100 ms, and
// never more than before.
uint32_t ApplyPenalty(uint32_t chapterMs, uint32_t penaltySeconds);

// What the hint rule needs to know of a target item.
struct HintFacts {
    bool present = false;
    // A door (access controller) and what it knows.
    bool door = false;
    KS50::str doorTarget;
    bool doorHasRequiredItem = false;
    // "Whole_chapter_toggle" is in state 5000.
    bool chapterDone = false;
    bool placement = false;
    // The current block has an area item.
    bool hasArea = false;
    // For each item still to collect for the placement: whether the current
    // area holds it.
    std::vector<bool> pendingInArea;
};
// True when the hint cannot be shown in the current area.
bool HintLeadsElsewhere(const HintFacts& facts);

// The portrait of a location index in the info window.
const char* PortraitForLocation(uint32_t index);

}  // namespace HudRules
}  // namespace lantern_works
