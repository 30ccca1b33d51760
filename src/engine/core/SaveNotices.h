#pragma once
// What the player is told about damaged save files, through the game hooks'
// message seam.

#include <cstddef>
#include <functional>

#include "core/foundation/str.h"
#include "core/persist/TPrefsDB.h"

namespace lantern_works {

// A game-state file whose first wholeItems items were read: names the parts
// that start over as in a new game. Once per file until it is written again.
void TellSaveDamage(const KS50::str& path, size_t wholeItems);
void ForgetSaveDamage(const KS50::str& path);
// The player's names of the parts from the first lost item on, joined by commas.
KS50::str LostSaveParts(size_t wholeItems);

// The preferences database found at the start was lost (loss), and moved to
// asidePath when there was one; recovered: the names of the profiles listed
// again from their save files, joined by commas, or empty. The text told.
KS50::str TellProfilesLost(KS50::TPrefsLoss loss, const KS50::str& asidePath, const KS50::str& recovered);
// The preferences database at path can be neither written nor replaced: what
// this session changes is not kept. lost: its old contents could not be read
// either; recovered as for TellProfilesLost.
void TellProfilesNotKept(const KS50::str& path, bool lost, const KS50::str& recovered);
// The profiles and options could not be written to the database at path,
// for the errno value error; the game tries again at each change.
void TellProfileChangeNotKept(const KS50::str& path, int error);
// The game ends with profiles or options that could not be written, for the
// errno value error: the next start tells.
void KeepProfilesForNextStart(int error);
// Another file took the place of the database at path while the game ran: it
// was moved to asidePath and the session's profiles and options written at path. The text told.
KS50::str TellProfilesReplaced(const KS50::str& path, const KS50::str& asidePath);

// What a file of the player's progress holds, as the notice of a failed save names it.
enum class ProgressPart { kGame, kScores };
// Saves a file of the player's progress through the engine's safe save. The
// first of a part that fails while none of it is failing tells the player what
// was not saved and why, the scores' only while the game's files are saved. A
// save of the part that succeeds while no other file of it fails ends the
// matter; the files of a progress no longer played (another profile's) fail
// no more once a save of the progress played now succeeds. Once the game is
// ending no screen shows a notice: the next start tells instead.
bool SaveProgressFile(const KS50::str& name, const void* bytes, size_t size, ProgressPart part);
// The game ends: a failure still failing whose notice the player has not seen
// (`unseen` answers by the notice's text) is kept for the next start to tell.
void KeepUnseenSaveFailures(const std::function<bool(const KS50::str& text)>& unseen);
// Tells the player of a failure the last session kept for this start, once.
void TellLastSessionNotSaved();
// A file that will not be saved again, as a deleted profile's, fails no more.
void ForgetProgressFile(const KS50::str& name);
// The player's words for why a save failed, by its errno value.
KS50::str SaveFailureReason(int error);
// There is no user folder: nothing of this session is kept.
void TellUserFolderUnusable();

}  // namespace lantern_works
