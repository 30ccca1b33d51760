#include "engine/core/SaveNotices.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/files/SafeSave.h"
#include "core/files/TFile.h"
#include "core/files/WholeFile.h"
#include "core/foundation/LogLine.h"
#include "engine/core/Common.h"
#include "engine/core/GameFunctions.h"
#include "engine/core/GameHooks.h"
#include "engine/core/GameStateFile.h"

namespace lantern_works {

using KS50::str;

namespace {

const char* const kCaption = "saves@ttl@damaged";
// Nothing was damaged: the file cannot be written, or another took its place.
const char* const kNotKeptCaption = "saves@ttl@not_kept";
const char* const kReplacedCaption = "saves@ttl@replaced";
// Not damaged: something that is no list of players was at its name.
const char* const kSetAsideCaption = "saves@ttl@set_aside";
const char* const kMissingCaption = "saves@ttl@missing";

// The player's names for the game-state file's 25 items, by the first item of each part.
struct SavePart {
    size_t firstItem;
    const char* label;
};
const SavePart kSaveParts[] = {
    {0, "saves@dlc@part_scene"},    {4, "saves@dlc@part_score"},     {10, "saves@dlc@part_chapter"},
    {11, "saves@dlc@part_hints"},   {12, "saves@dlc@part_notebook"}, {15, "saves@dlc@part_places"},
    {16, "saves@dlc@part_bonuses"}, {18, "saves@dlc@part_stats"},    {20, "saves@dlc@part_extras"},
};
constexpr size_t kSaveItems = 25;

std::set<std::string>& Told() {
    static std::set<std::string> told;
    return told;
}

}  // namespace

str LostSaveParts(size_t wholeItems) {
    constexpr size_t kParts = sizeof(kSaveParts) / sizeof(kSaveParts[0]);
    str lost;
    for (size_t i = 0; i < kParts; ++i) {
        const size_t end = i + 1 < kParts ? kSaveParts[i + 1].firstItem : kSaveItems;
        if (end <= wholeItems) continue;
        if (lost.byteLength() > 0) lost += ", ";
        lost += Localize(kSaveParts[i].label);
    }
    return lost;
}

void TellSaveDamage(const str& path, size_t wholeItems) {
    if (!Told().insert(path.c_str()).second) return;
    GetGameHooks().TellPlayer(Localize(kCaption),
                              Localize("saves@dlc@game_damaged", LostSaveParts(wholeItems)));
}

void ForgetSaveDamage(const str& path) { Told().erase(path.c_str()); }

str TellProfilesLost(KS50::TPrefsLoss loss, const str& asidePath, const str& recovered) {
    const bool found = recovered.byteLength() > 0;
    const char* caption = kCaption;
    str text;
    switch (loss) {
        case KS50::TPrefsLoss::kMissing:
            caption = kMissingCaption;
            text = found ? Localize("saves@dlc@profiles_missing_found", recovered)
                         : Localize("saves@dlc@profiles_missing");
            break;
        case KS50::TPrefsLoss::kInTheWay:
            caption = kSetAsideCaption;
            text = found ? Localize("saves@dlc@profiles_in_the_way_found", asidePath, recovered)
                         : Localize("saves@dlc@profiles_in_the_way", asidePath);
            break;
        case KS50::TPrefsLoss::kNone:
        case KS50::TPrefsLoss::kDamaged:
            text = found ? Localize("saves@dlc@profiles_found", asidePath, recovered)
                         : Localize("saves@dlc@profiles_lost", asidePath);
            break;
    }
    GetGameHooks().TellPlayer(Localize(caption), text);
    return text;
}

void TellProfilesNotKept(const str& path, bool lost, const str& recovered) {
    const char* caption = lost ? kCaption : kNotKeptCaption;
    str text;
    if (!lost) {
        text = Localize("saves@dlc@profiles_not_kept", path);
    } else if (recovered.byteLength() > 0) {
        text = Localize("saves@dlc@profiles_not_kept_found", path, recovered);
    } else {
        text = Localize("saves@dlc@profiles_not_kept_lost", path);
    }
    GetGameHooks().TellPlayer(Localize(caption), text);
}

void TellProfileChangeNotKept(const str& path, int error) {
    GetGameHooks().TellPlayer(Localize(kNotKeptCaption),
                              Localize("saves@dlc@profiles_change_not_kept", path, SaveFailureReason(error)));
}

str TellProfilesReplaced(const str& path, const str& asidePath) {
    const str text = Localize("saves@dlc@profiles_replaced", path, asidePath);
    GetGameHooks().TellPlayer(Localize(kReplacedCaption), text);
    return text;
}

namespace {

// The progress files of one user folder whose last save failed, with the
// progress each was saved for, and the parts the player was told of; the names
// of another folder are other files.
struct FailedSaves {
    struct File {
        ProgressPart part;
        std::string progress;
    };
    str folder;
    std::map<std::string, File> files;
    // Each part told, with its notice's text and the failure's errno value.
    std::map<ProgressPart, std::pair<std::string, int>> told;

    bool AnyFailing(ProgressPart part) const {
        for (const auto& file : files) {
            if (file.second.part == part) return true;
        }
        return false;
    }
    void FailsNoMore(const str& name) {
        const auto file = files.find(name.c_str());
        if (file == files.end()) return;
        const ProgressPart part = file->second.part;
        files.erase(file);
        if (!AnyFailing(part)) told.erase(part);
    }
    // A file of a progress no longer played, which may never be saved again,
    // keeps no matter open.
    void Saved(const str& name, ProgressPart part, const std::string& progress) {
        files.erase(name.c_str());
        for (auto file = files.begin(); file != files.end();) {
            file = file->second.progress == progress ? std::next(file) : files.erase(file);
        }
        if (!AnyFailing(part)) told.erase(part);
    }
};

FailedSaves& FailedSavesIn(const str& folder) {
    static FailedSaves failed;
    if (failed.folder != folder) failed = FailedSaves{folder, {}, {}};
    return failed;
}

// A failure the player could not see as the game ended, for the next start:
// "<part> <errno>", or an empty file where even that finds no room.
const char* const kUntoldFile = "user:unsaved_session.dat";
constexpr long kUntoldBytes = 64;

// What this session left in the mark: the game's part says the most, then
// the players and options, then the scores; a mark is not replaced by one
// that says less.
enum class Marked { kNothing, kScores, kProfiles, kGame };
Marked gMarked = Marked::kNothing;

// The last session's notice told at this start, and its mark, kept again
// should the game end before the player sees it.
std::string gLastSessionText;
std::string gLastSessionMark;
Marked gLastSessionMarked = Marked::kNothing;

// What lies at the mark's name and is no mark (a folder, a pipe, a file too
// long for one) makes way, so that a mark can be left there: moved aside
// where it can be, else removed. Looked at on the disk: the file layer finds
// no folder or pipe at a name.
void ClearMarkName() {
    const std::string path = std::string(KS50::GetUserDirectory().c_str()) + "/unsaved_session.dat";
    if (KS50::CheckDiskFile(str(path.c_str()), kUntoldBytes) != KS50::TWholeFile::kRefused) return;
    const std::string aside = path + ".aside";
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(aside, error)) &&
        std::rename(path.c_str(), aside.c_str()) == 0) {
        KS50::LogLine(str::sprintf("What lay at %s was no mark of the game's and was moved to %s",
                                   path.c_str(), aside.c_str())
                          .c_str());
    } else if (std::filesystem::remove(path, error)) {
        KS50::LogLine(
            str::sprintf("What lay at %s was no mark of the game's and was removed", path.c_str()).c_str());
    }
}

bool LeaveMark(const std::string& mark) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (KS50::SaveFileSafely(kUntoldFile, mark.data(), mark.size())) return true;
        if (KS50::SaveFileSafely(kUntoldFile, "", 0)) return true;
        if (attempt == 0) ClearMarkName();
    }
    return false;
}

void Mark(Marked what, int error) {
    if (gMarked >= what) return;
    const char* const word = what == Marked::kScores     ? "scores "
                             : what == Marked::kProfiles ? "profiles "
                                                         : "progress ";
    const bool kept = LeaveMark(word + std::to_string(error));
    if (kept) gMarked = what;
    KS50::LogLine(
        str::sprintf("%s could not be saved as the game ended; %s",
                     what == Marked::kScores     ? "The score table"
                     : what == Marked::kProfiles ? "The players and options"
                                                 : "The progress",
                     kept ? "the next start tells the player" : "nor could that be kept for the next start")
            .c_str());
}

void KeepForNextStart(ProgressPart part, int error) {
    Mark(part == ProgressPart::kScores ? Marked::kScores : Marked::kGame, error);
}

}  // namespace

bool SaveProgressFile(const str& name, const void* bytes, size_t size, ProgressPart part) {
    int error = 0;
    const bool saved = KS50::SaveFileSafely(name, bytes, size, &error);
    const str folder = KS50::GetUserDirectory();
    FailedSaves& failed = FailedSavesIn(folder);
    // The progress played now, by its profile's game-state file.
    const std::string progress = GetGameStateFileName(0, str()).c_str();
    if (saved) {
        failed.Saved(name, part, progress);
        return true;
    }
    failed.files[name.c_str()] = {part, progress};
    // Once for each part until its files are saved again; the scores wait
    // while the game is not saved, whose notice says the more. Without a user
    // folder the start said that nothing is kept.
    if (failed.told.count(part) ||
        (part == ProgressPart::kScores && failed.AnyFailing(ProgressPart::kGame)) ||
        folder.byteLength() == 0) {
        return false;
    }
    if (EarlyQuit()) {
        failed.told[part] = {std::string(), error};
        KeepForNextStart(part, error);
        return false;
    }
    const str why = SaveFailureReason(error);
    const str text = part == ProgressPart::kScores ? Localize("saves@dlc@scores_not_saved", folder, why)
                                                   : Localize("saves@dlc@progress_not_saved", folder, why);
    failed.told[part] = {text.c_str(), error};
    GetGameHooks().TellPlayer(Localize("saves@ttl@not_saved"), text);
    return false;
}

void KeepUnseenSaveFailures(const std::function<bool(const str& text)>& unseen) {
    const FailedSaves& failed = FailedSavesIn(KS50::GetUserDirectory());
    // The game's part first: its notice says the more.
    for (const ProgressPart part : {ProgressPart::kGame, ProgressPart::kScores}) {
        const auto told = failed.told.find(part);
        if (told == failed.told.end() || told->second.first.empty() || !failed.AnyFailing(part)) continue;
        if (!unseen(str(told->second.first.c_str()))) continue;
        KeepForNextStart(part, told->second.second);
        return;
    }
    // The last session's notice, told at this start, waits still.
    if (gMarked == Marked::kNothing && !gLastSessionText.empty() && unseen(str(gLastSessionText.c_str())) &&
        LeaveMark(gLastSessionMark)) {
        // Kept as this session's own: a later mark that says less does not replace it.
        gMarked = gLastSessionMarked;
        KS50::LogLine("The last session's unsaved progress was not seen; the next start tells it again");
    }
}

void KeepProfilesForNextStart(int error) { Mark(Marked::kProfiles, error); }

void ForgetProgressFile(const str& name) { FailedSavesIn(KS50::GetUserDirectory()).FailsNoMore(name); }

void TellLastSessionNotSaved() {
    gMarked = Marked::kNothing;
    gLastSessionText.clear();
    ClearMarkName();
    std::vector<uint8_t> bytes;
    if (KS50::ReadWholeFile(kUntoldFile, bytes, kUntoldBytes) != KS50::TWholeFile::kRead) return;
    // A mark that stays would tell at every start.
    if (!KS50::RemoveFile(kUntoldFile)) {
        KS50::LogLine(
            "The mark of the last session's unsaved progress cannot be removed; it is told once it can");
        return;
    }
    gLastSessionMark.assign(bytes.begin(), bytes.end());
    std::istringstream mark(gLastSessionMark);
    std::string part;
    long error = 0;
    mark >> part >> error;
    // errno values are small; anything else is no reason the system gave.
    const str why = error > 0 && error < 4096 ? SaveFailureReason(static_cast<int>(error))
                                              : Localize("saves@dlc@why_not_kept");
    const char* const key = part == "scores"     ? "saves@dlc@last_scores_not_saved"
                            : part == "profiles" ? "saves@dlc@last_profiles_not_saved"
                                                 : "saves@dlc@last_progress_not_saved";
    gLastSessionMarked = part == "scores"     ? Marked::kScores
                         : part == "profiles" ? Marked::kProfiles
                                              : Marked::kGame;
    const str text = Localize(key, KS50::GetUserDirectory(), why);
    gLastSessionText = text.c_str();
    GetGameHooks().TellPlayer(Localize("saves@ttl@not_saved"), text);
}

str SaveFailureReason(int error) {
    switch (error) {
        case ENAMETOOLONG:
            return Localize("saves@dlc@why_too_long");
        // A file past a size limit has no room either.
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return Localize("saves@dlc@why_full");
        case EACCES:
        case EPERM:
        case EROFS:
            return Localize("saves@dlc@why_read_only");
        default:
            return Localize("saves@dlc@why_other", std::strerror(error));
    }
}

void TellUserFolderUnusable() {
    GetGameHooks().TellPlayer(Localize("saves@ttl@folder_unusable"), Localize("saves@dlc@folder_unusable"));
}

}  // namespace lantern_works
