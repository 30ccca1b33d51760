#pragma once

#include "core/foundation/str.h"

namespace lantern_works {

// The current profile's game-state (logical-state) file of a save type, 0 for
// the current progress and 1 for the chapter's snapshot, in the folder ("user:"
// when empty). Any other save type is fatal.
KS50::str GetGameStateFileName(int saveType, const KS50::str& folder);
KS50::str GetLogicalStateFileName(int saveType, const KS50::str& folder);

// The logical sequence's state (unless it is replaying one), then the game state.
// False when the game state exists and could not be written (the failure is logged).
bool SaveProgress(int saveType);
// The chapter snapshot first, then the current progress; false when either failed.
bool SaveAllProgress();
bool SaveCurrentProgress();

// A new game state for the save type, then the logical sequence replays its state.
void LoadProgress(int saveType);
void LoadChapterProgress();
void LoadCurrentProgress();

}  // namespace lantern_works
