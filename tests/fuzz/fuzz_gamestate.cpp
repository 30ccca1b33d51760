// Arbitrary bytes as a profile's game-state file, loaded as a new game state
// is, and as the score table "user:score.dat". Neither may read past the
// bytes; the loaded record must still take every bonus index, and a location
// restored with it must resume on one of its screens.
#include "FuzzFlow.h"
#include "FuzzInput.h"
#include "engine/core/GameState.h"
#include "engine/core/ScoreTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::TFuzzFolder& folder = fuzz::TFuzzFolder::Get();
    // No profile: the files are those of the identifier "default".
    fuzz::TFuzzFolder::Write(folder.Path("user/gamestate_default.dat"), data, size);
    fuzz::TFuzzFolder::Write(folder.Path("user/score.dat"), data, size);

    lantern_works::GameState::Create(0);
    lantern_works::GameState& state = lantern_works::GameState::Instance();
    if (state.GetNotebookPages().size() < 40 || state.GetBonusCounts().size() < 6) fuzz::Fail("short vector");
    state.SetBonusState(19, 1);
    if (state.GetBonusState(19) != 1) fuzz::Fail("bonus state 19");
    fuzz::RestoreFlow();
    lantern_works::GameState::Destroy();

    lantern_works::ScoreTable& table = lantern_works::ScoreTable::Instance();
    if (table.GetEntries().size() > size / 12) fuzz::Fail("more score entries than bytes");
    lantern_works::ScoreTable::Destroy();
    return 0;
}
