/*
 * Turns a board check into an ending by walking a table. CheckAndFinish picks the puzzle's row,
 * runs the host's base check and board test, and either reports the failure to the host or hands
 * the row's steps in order to RunStep. RunStep does the shared work itself and calls back into the
 * host for what differs between puzzles. Nothing here remembers that a board has ended, so a
 * second passing call runs the steps again, rewards included.
 */
#include "implementation/surfaces/minigame/MiniGameCompletion.h"

#include "core/foundation/LogLine.h"
#include "core/lua/TScript.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/GameScript.h"
#include "engine/core/GameState.h"
#include "engine/lo/ScriptHelper.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "implementation/surfaces/hud/HudLink.h"

namespace lantern_works {

using KS50::str;

namespace {

typedef MiniGameCompletion M;

// By puzzle, in the order of the enumeration.
const M::Column kColumns[M::kPuzzleCount] = {
    // Pipes.
    {"LEAVING BACK FROM PP: %s",
     {M::kPrepare, M::kLog, M::kWinSound, M::kParticles, M::kLeave, M::kToggle, M::kLuaOnEnd, M::kRewards,
      M::kHideButtons, M::kMiniGameItem, M::kFinish},
     false},
    // Jigsaw: a failed check changes nothing yet answers true.
    {"LEAVING BACK FROM JP: %s",
     {M::kPrepare, M::kLog, M::kLeave, M::kWinSound, M::kParticles, M::kLuaOnEnd, M::kRewards,
      M::kHideButtons, M::kFinish},
     true},
    // Tokens: every token on its cell, the win sound and particles, input
    // blocked, then the rest; only a skip sets the finished flag (before).
    {"LEAVING BACK FROM TP: %s",
     {M::kPrepare, M::kWinSound, M::kParticles, M::kBlockInput, M::kLog, M::kLeave, M::kToggle, M::kRewards,
      M::kHideButtons, M::kMiniGameItem},
     false},
};

const char* const kCompletedParticles = "particles/message_puzzlecompleted.lua";

}  // namespace

// The puzzle indexes the table unchecked, so the rows must keep the order of the enumeration and
// kPuzzleCount is not a valid argument.
const MiniGameCompletion::Column& MiniGameCompletion::GetColumn(Puzzle puzzle) { return kColumns[puzzle]; }

bool MiniGameCompletion::CheckAndFinish(Puzzle puzzle, Host& host, bool skipped) {
    const Column& column = GetColumn(puzzle);
    host.RunBaseCheck(skipped);
    // TestBoard stands left of the && so that it runs on a skip too; swapping the operands would
    // drop that call.
    if (!host.TestBoard() && !skipped) {
        host.OnBoardFailed();
        // The jigsaw's row answers true here, so its caller cannot tell a failed board from a
        // finished one by the result alone.
        return column.resultOnFailure;
    }
    for (Step step : column.steps) RunStep(step, column, host, skipped);
    return true;
}

// The helper may be null: the steps that need it then do nothing, and the rest of the column still
// runs.
void MiniGameCompletion::RunStep(Step step, const Column& column, Host& host, bool skipped) {
    const str name = host.GetCompletionName();
    ScriptHelper* helper = ScriptHelper::Current();
    switch (step) {
        case kPrepare:
            host.PrepareCompletion();
            break;
        case kLog:
            KS50::LogLine(str::sprintf(column.logFormat, name.c_str()).c_str());
            break;
        case kWinSound:
            PlaySoundFromDatabase("bp_win", false, 1.0f, 0, 0);
            break;
        case kParticles:
            if (helper)
                helper->DelaySpawnParticles(512, 307, 1, kCompletedParticles, 4500, 4500, 1000, str());
            break;
        case kLeave:
            if (helper)
                helper->ScheduleLuaCall("LeaveBackFrom(" + QuoteLuaString(name) + ");", 5000, str(), true);
            break;
        case kToggle:
            if (helper) helper->SetLOState(name + "_toggle", 5000);
            break;
        case kLuaOnEnd: {
            const str chunk = host.GetLuaOnEnd();
            // An empty chunk means there is no end script to run.
            if (chunk.length() != 0)
                if (KS50::TScript* script = GetGameScript()) script->DoLuaString(chunk);
            break;
        }
        case kRewards:
            if (!skipped) GiveRewards();
            break;
        case kHideButtons:
            FindHud().SetSkipButtonVisible(false);
            FindHud().SetResetButtonVisible(false);
            break;
        case kMiniGameItem:
            if (helper && helper->FindLogicalItem(name + "_minigame"))
                helper->SetLOState(name + "_minigame", 5000);
            break;
        case kBlockInput:
            host.BlockCompletedInput();
            break;
        case kFinish:
            host.SetFinished();
            break;
    }
}

void MiniGameCompletion::GiveRewards() {
    GameState& state = GameState::Instance();
    state.GetChapterStats(state.GetChapter())[2] += 500;
    const uint32_t jewels = state.GetJewels() + 30;
    // Capped after the addition: 969 + 30 gives 999 and stays, 980 + 30 gives 1010 and is stored
    // as 999.
    state.SetJewels(jewels >= 1000 ? kMaxJewels : jewels);
    HudLink& hud = FindHud();
    hud.ShowJewelsCounter(true);
    hud.UpdateJewelsCounter();
    AnimationRegistry::GetInstance().StartAnimation("AddJewels");
}

}  // namespace lantern_works
