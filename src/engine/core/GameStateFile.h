#pragma once

#include <vector>

#include "core/foundation/str.h"

namespace lantern_works {

// The current profile's game-state (logical-state) file of a save type, 0 for
// the current progress and 1 for the chapter's snapshot, in the folder ("user:"
// when empty). Any other save type is fatal. Game-state files are named kind
// first ("gamestate_<id>.dat"), logical-state files identifier first
// ("<id>_lostate.dat").
KS50::str GetGameStateFileName(int saveType, const KS50::str& folder);
KS50::str GetLogicalStateFileName(int saveType, const KS50::str& folder);
// Every state file of a profile's identifier in "user:", under the current names
// and the old ones; none for an identifier that is not the decimal number new
// profiles get, as another text could name any file.
std::vector<KS50::str> GetProfileStateFileNames(const KS50::str& identifier);
// Deletes them (and what a safe save of them left behind); a file that stays is logged.
void RemoveProfileStateFiles(const KS50::str& identifier);
// Whether any of them holds play: a game state other than a new game's
// (GameState::FileHoldsPlay) or a logical-state log with an entry. True when
// they cannot be named, or one cannot be read whole.
bool ProfileStateFilesHoldPlay(const KS50::str& identifier);
// The logical-state file to read for a save type: a file still under the old
// kind-first name ("lostate_<id>.dat") moves to the current one first, unless the current one exists; when it
// cannot move it is read where it is, so no scene state is lost.
KS50::str TakeOverOldLogicalStateFile(int saveType);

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
