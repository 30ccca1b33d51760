/*
 * Turns plain values into decisions and texts and leaves it to the caller to act on them. The
 * functions keep no state of their own: the countdown lives in a struct that the caller passes to
 * each step, and the ticker remembers the second and half second of its last update. The transfer
 * table takes its coin target from the coin-slot choice, and the ticker takes its text from the
 * timer format.
 */
#include "implementation/surfaces/hud/HudRules.h"

#include <algorithm>
#include <string>

namespace lantern_works {
namespace HudRules {

using KS50::str;

// The tests run in order of precedence: the parallax flag beats the name, and "jb_" beats "bp_".
// Both prefixes match anywhere in the name, while "map" and "notebook" must be the whole name.
ModeChoice ChooseMode(uint32_t current, bool parallaxArea, const str& itemName) {
    if (parallaxArea) return ModeChoice{kScrollingPuzzleMode, current != kScrollingPuzzleMode};
    const std::string name = itemName.c_str();
    if (name.find("jb_") != std::string::npos) return ModeChoice{kJewelBoardMode, current != kJewelBoardMode};
    // A bonus puzzle leaves the jewel-board mode alone.
    if (name.find("bp_") != std::string::npos) {
        if (current == kJewelBoardMode) return ModeChoice{current, false};
        return ModeChoice{kBonusPuzzleMode, true};
    }
    if (name == "map") return ModeChoice{kMapMode, current != kMapMode};
    if (name == "notebook") return ModeChoice{kNotebookMode, current != kNotebookMode};
    // Applied even when the scene mode is already current, unlike most modes above.
    return ModeChoice{kSceneMode, true};
}

TimerBox ChooseTimerBox(uint32_t mode, uint32_t kind) {
    if (kind != 0) return TimerBox::kShow;
    switch (mode) {
        case kNotebookMode:
            return TimerBox::kKeep;
        case kBonusPuzzleMode:
            return TimerBox::kHide;
        default:
            return TimerBox::kShow;
    }
}

str FormatScore(int32_t score, const str& separator) {
    const std::string digits = str::getFormatted("%i", score).c_str();
    const std::string sep = separator.c_str();
    const size_t n = digits.size();
    std::string out = digits;
    // Further left first, so the positions of the original text still hold.
    for (const size_t group : {size_t(3), size_t(6), size_t(9)}) {
        // For "1234567" and a comma, group 3 inserts at 4 to give "1234,567", then group 6 inserts
        // at 1 to give "1,234,567". The strict comparison keeps a separator from leading a text of
        // exactly three characters.
        if (n > group) out.insert(n - group, sep);
    }
    return str(out.c_str());
}

CoinConversion ConvertCoins(uint32_t coins) {
    // Five coins leave 2, so both gold coins show; three leave 0 and neither shows.
    const uint32_t left = coins % 3;
    return CoinConversion{left, left == 1 || left == 2, left == 2};
}

const char* CoinTargetSet(uint32_t coins) {
    switch (coins) {
        case 1:
            return "hud_pr_coins2";
        case 2:
            return "hud_pr_coins1";
        default:
            return "hud_pr_coins3";
    }
}

CountdownStep StepCountdown(Countdown& countdown, uint32_t now, bool chapterFrozen, uint32_t frozenChapterMs,
                            bool gameplayScene) {
    CountdownStep step;
    if (countdown.kind == 0) {
        step.showIdle = true;
        return step;
    }
    // A clock that stands (the chapter's once its searches are done, or one
    // paused before play starts or after a search ends) shows no time that
    // would look stopped; one that ran out shows its 0:00.
    if (countdown.kind == 1 && chapterFrozen) {
        // Overwrites the countdown's own value, so counting goes on from the game state's time
        // once the freeze ends.
        countdown.remaining = frozenChapterMs;
        step.showIdle = true;
        return step;
    }
    if (countdown.paused && countdown.remaining != 0) {
        step.showIdle = true;
        return step;
    }
    step.showText = true;
    if (countdown.paused || countdown.remaining == 0) return step;
    uint32_t delta = 0;
    // The first step has no reference and takes nothing off, as does a clock reading that went
    // backwards. The cap limits a long gap: 5000 ms between steps costs 1000. It also bounds the
    // first step after a pause, because paused steps return before they move the reference.
    if (countdown.reference != 0 && now >= countdown.reference)
        delta = std::min(now - countdown.reference, 1000u);
    countdown.reference = now;
    // Strictly less, so a step that uses up the exact remainder counts as running out: 16 ms left
    // and a delta of 16 raise the time-up.
    if (delta < countdown.remaining) {
        // Without a gameplay scene neither branch runs: the last few milliseconds stay, and the
        // time-up waits for a later step on such a scene.
        countdown.remaining -= delta;
    } else if (gameplayScene) {
        countdown.remaining = 0;
        // With the remainder at 0 and the countdown paused, later steps return early, so the
        // time-up is raised once.
        countdown.paused = true;
        step.timeUp = true;
    }
    return step;
}

str FormatTimer(uint32_t ms) {
    // Fractions of a second are dropped: 65999 ms gives "1:05" and 999 ms gives "0:00".
    const uint32_t seconds = (ms / 1000) % 60;
    return str::getFormatted("%i:%s%i", int(ms / 60000), seconds <= 9 ? "0" : "", int(seconds));
}

TimerTicker::Result TimerTicker::Update(uint32_t ms) {
    const uint32_t second = ms / 1000;
    const uint32_t half = ms / 500;
    bool tick = false;
    // Ticks on a drop of exactly one second, so a repeated value, a rise or a jump from 12 to 10
    // stays silent. The first update is silent too, as the remembered values start at 0.
    if (second + 1 == lastSecond) {
        // Catches the ticks in the middle of a second: from 5500 to 5499 ms the second stays 5
        // while the half second drops from 11 to 10.
        tick = second <= 15;
    } else if (half + 1 == lastHalfSecond && half <= 10) {
        tick = true;
    }
    lastSecond = second;
    lastHalfSecond = half;
    return Result{FormatTimer(ms), tick};
}

bool ShowHudActs(bool running, float progress) {
    // Acts while the HUD is on its way out (running, up to 0.5) or rests hidden. When running past
    // 0.5 it is already coming in, and at rest near 0 or 1 it is already shown.
    return (running && progress <= 0.5f) || (!running && progress >= 0.1f && progress <= 0.9f);
}

bool HideHudActs(bool running, float progress) {
    // The range around 0.5 allows for a resting progress that is not exactly the middle.
    const bool hidden = !running && progress > 0.4f && progress < 0.6f;
    const bool hiding = running && progress < 0.5f;
    return !hidden && !hiding;
}

RechargeChoice ChooseRechargeOnShow(uint32_t hints, bool running) {
    if (hints != 0) return RechargeChoice::kNone;
    return running ? RechargeChoice::kResume : RechargeChoice::kStart;
}

int32_t MaskClipRight(int32_t left, int32_t right, float progress) {
    return left + int32_t(float(right - left) * progress);
}

bool BonusHoverChanges(const str& name, bool bonusArmed, const str& remembered) {
    const std::string text = name.c_str();
    // An empty name skips this test, so moving off a button can still change the message. Any
    // other name must contain "jbbonus" and not "disabled".
    if (!text.empty() &&
        (text.find("jbbonus") == std::string::npos || text.find("disabled") != std::string::npos))
        return false;
    if (bonusArmed) return false;
    return !(name == remembered);
}

TransferRule GetTransferRule(uint32_t kind, uint32_t coins) {
    switch (kind) {
        case 1:
            return TransferRule{CoinTargetSet(coins), "CoinAdded()", 2450, 1200, true, nullptr};
        case 2:
            return TransferRule{"txt_hud_jewels", "JewelAdded()", 1750, 1200, true, nullptr};
        case 4:
            return TransferRule{"txt_hud_specials", nullptr, 0, 1000, false, "jb_gold_transfer"};
        case 5:
            return TransferRule{"hud_pr_diarymo", "OpenHudBook()", 1900, 1200, true, nullptr};
        case 6:
            return TransferRule{"txt_hud_jewels", nullptr, 0, 1200, true, nullptr};
        default:
            // Any other kind has no target, statement or sound, just a short flight time.
            return TransferRule{nullptr, nullptr, 0, 250, true, nullptr};
    }
}

uint32_t ApplyPenalty(uint32_t chapterMs, uint32_t penaltySeconds) {
    // In 64 bits: with less time left than the penalty the difference must
    // not wrap round into weeks of extra time.
    const int64_t left = int64_t(chapterMs) - int64_t(penaltySeconds) * 1000;
    // With 25000 ms left, a penalty of 30 s gives -5000, which is raised to 100. The floor also
    // keeps the result above 0, a value at which StepCountdown raises no time-up.
    return uint32_t(std::max<int64_t>(left, 100));
}

bool HintLeadsElsewhere(const HintFacts& facts) {
    if (!facts.present) return false;
    if (facts.door) {
        const std::string target = facts.doorTarget.c_str();
        if (target.find("zoomin") != std::string::npos) return true;
        if (facts.doorHasRequiredItem) return true;
        // These targets count just while the chapter is unfinished; a "zoomin" target or a held
        // required item counts regardless. A door that passes none of the tests goes on to the
        // placement rule.
        if ((target == "map" || target.find("sp_") != std::string::npos) && !facts.chapterDone) return true;
    }
    if (!facts.placement) return false;
    for (const bool inArea : facts.pendingInArea) {
        if (!facts.hasArea) return false;
        // One item outside the area is enough: true, false answers true. With nothing pending the
        // loop does not run and the answer is false.
        if (!inArea) return true;
    }
    return false;
}

const char* PortraitForLocation(uint32_t index) {
    static const char* const kPortraits[48] = {
        "emma_orig.png",    "notebook.png",     "notebook.png",     "notebook.png",      "emma_orig.png",
        "emma_orig.png",    "emma_orig.png",    "emma_orig.png",    "emma_orig.png",     "emma_orig.png",
        "emma_orig.png",    "emma_orig.png",    "notebook.png",     "notebook.png",      "notebook.png",
        "notebook.png",     "notebook.png",     "notebook.png",     "notebook.png",      "notebook.png",
        "notebook.png",     "notebook.png",     "notebook.png",     "notebook.png",      "emma_happy.png",
        "emma_happy.png",   "emma_sad.png",     "emma_normal.png",  "emma_worried.png",  "emma_normal.png",
        "emma_worried.png", "emma_worried.png", "emma_happy.png",   "emma_thinking.png", "emma_worried.png",
        "emma_normal.png",  "emma_normal.png",  "emma_worried.png", "emma_normal.png",   "emma_normal.png",
        "emma_normal.png",  "emma_happy.png",   "emma_worried.png", "emma_angry.png",    "emma_worried.png",
        "emma_worried.png", "emma_angry.png",   "emma_worried.png"};
    // An index past the table falls back to the first portrait.
    return kPortraits[index < 48 ? index : 0];
}

}  // namespace HudRules
}  // namespace lantern_works
