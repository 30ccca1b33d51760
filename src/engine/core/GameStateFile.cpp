/*
 * Names, writes, reads, checks and removes the files that hold a profile's progress. A save
 * encodes the whole game state into memory before handing it on to be written; a load decodes the
 * file item by item in the same order, so writer and reader must change together. The progress
 * functions at the end pair each game record with the logical-state file of the same save type.
 * The checks for play answer true whenever a file cannot be judged, so that damage is not taken
 * for an empty game.
 */
#include "engine/core/GameStateFile.h"

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/files/SafeSave.h"
#include "core/files/TFile.h"
#include "core/files/WholeFile.h"
#include "core/foundation/LogLine.h"
#include "engine/core/Common.h"
#include "engine/core/GameHooks.h"
#include "engine/core/GameState.h"
#include "engine/core/SaveEncoding.h"
#include "engine/core/SaveNotices.h"
#include "engine/core/ScoreTable.h"
#include "engine/core/Settings.h"

namespace lantern_works {

using KS50::str;

namespace {

// Game-state files are named kind first, logical-state files identifier first.
str StateFileNameOf(const str& id, const str& folder, const char* name, bool userFirst) {
    // For identifier 3 this gives "3_lostate.dat" with the identifier first and "gamestate_3.dat"
    // otherwise.
    const str file =
        userFirst ? str::sprintf("%s_%s.dat", id.c_str(), name) : str::sprintf("%s_%s.dat", name, id.c_str());
    // An empty folder means the "user:" prefix. A folder that is given must bring its own trailing
    // separator, since nothing is put between it and the name.
    return str::sprintf("%s%s", folder.byteLength() ? folder.c_str() : "user:", file.c_str());
}

str StateFileName(int saveType, const str& folder, const char* kind, const char* chapterKind,
                  bool userFirst) {
    const char* name = nullptr;
    if (saveType == 0) {
        name = kind;
    } else if (saveType == 1) {
        name = chapterKind;
    } else {
        RaiseFatalError("Unknown save type");
    }
    Settings* settings = Settings::Instance();
    // The current user is looked up at each call, so a change of user changes which files later
    // saves and loads reach.
    const str id = settings ? settings->GetUserIdentifier(settings->GetCurrentUser()) : str("default");
    return StateFileNameOf(id, folder, name, userFirst);
}

// The smallest encoded sizes, which bound the counts a file may claim.
constexpr size_t kStringBytes = 4;
constexpr size_t kU32Bytes = 4;

// Reads count-prefixed entries into a fresh container; the container is taken
// only when all of them fit.
template <class Container>
bool ReadEntries(SaveReader& in, size_t entryBytes, Container& target,
                 const std::function<bool(Container&)>& readEntry) {
    uint32_t count;
    // entryBytes is the least one entry can take: with 40 bytes left and 8 per entry, no more than
    // 5 entries can be real. The reader gets it along with the count, before any entry is read.
    if (!in.Count(count, entryBytes)) return false;
    // A failure halfway drops this container, and the target keeps what it had.
    Container read;
    for (uint32_t i = 0; i < count; ++i) {
        if (!readEntry(read)) return false;
    }
    target = std::move(read);
    return true;
}

// Reads four-byte elements only, as the size passed on is fixed. readOne is a pointer to the
// SaveReader method that decodes one element, such as I32 for the bonus counts.
template <class T, class ReadOne>
bool ReadVector(SaveReader& in, std::vector<T>& target, ReadOne readOne) {
    return ReadEntries<std::vector<T>>(in, kU32Bytes, target, [&](std::vector<T>& read) {
        T value;
        if (!(in.*readOne)(value)) return false;
        read.push_back(value);
        return true;
    });
}

template <class T, class ReadOne>
bool ReadValue(SaveReader& in, T& target, ReadOne readOne) {
    // Read into a local first, so that a failed read leaves the member with its earlier value.
    T value;
    if (!(in.*readOne)(value)) return false;
    target = value;
    return true;
}

bool LogicalStateFileHoldsPlay(const str& path) {
    std::vector<uint8_t> bytes;
    const KS50::TWholeFile read = KS50::ReadWholeFile(path, bytes);
    if (read == KS50::TWholeFile::kMissing) return false;
    // The file is there but could not be read, so it counts as played.
    if (read != KS50::TWholeFile::kRead) return true;
    // The log's entry count comes first; a file too short for it tells nothing.
    SaveReader in(bytes.data(), bytes.size());
    uint32_t count = 0;
    return !in.U32(count) || count != 0;
}

}  // namespace

str GetGameStateFileName(int saveType, const str& folder) {
    return StateFileName(saveType, folder, "gamestate", "gamestate_chapter", false);
}

str GetLogicalStateFileName(int saveType, const str& folder) {
    return StateFileName(saveType, folder, "lostate", "lostate_chapter", true);
}

std::vector<str> GetProfileStateFileNames(const str& identifier) {
    const std::string id = identifier.c_str();
    // Only 1 to 18 decimal digits are accepted, so no separator or dot can get from an identifier
    // into a path that is later deleted. Anything else, the fallback "default" included, gives an
    // empty list, on which removal does nothing and the check for play answers true.
    if (id.empty() || id.size() > 18 || id.find_first_not_of("0123456789") != std::string::npos) return {};
    std::vector<str> names;
    for (const char* name : {"gamestate", "gamestate_chapter"})
        names.push_back(StateFileNameOf(identifier, str(), name, false));
    // Logical-state files are listed under both orders, because one with the kind first may still
    // be waiting to be taken over. That makes six names per profile.
    for (const char* name : {"lostate", "lostate_chapter"}) {
        names.push_back(StateFileNameOf(identifier, str(), name, true));
        names.push_back(StateFileNameOf(identifier, str(), name, false));
    }
    return names;
}

void RemoveProfileStateFiles(const str& identifier) {
    for (const str& name : GetProfileStateFileNames(identifier)) {
        // Done before the path is looked at, so it happens even when there is no file on disk.
        ForgetProgressFile(name);
        const str path = KS50::ResolvePath(name, false);
        if (path.byteLength() == 0) continue;
        // A safe save that was cut off leaves its temporary file, named after the profile too.
        const str temp = KS50::SafeSaveTempPath(path);
        struct stat info;
        // lstat sees a link itself, even one whose target is gone, and so does the removal. Only a
        // file that exists and will not go is logged. The temporary file is handled first because
        // it can be there without the finished one.
        if (lstat(temp.c_str(), &info) == 0 && std::remove(temp.c_str()) != 0)
            KS50::LogLine(str::sprintf("The deleted profile's file %s stays", temp.c_str()).c_str());
        if (lstat(path.c_str(), &info) != 0) continue;
        if (!KS50::RemoveFile(name))
            KS50::LogLine(str::sprintf("The deleted profile's file %s stays", path.c_str()).c_str());
    }
}

// Returns the name to read the logical state from. A file under the current name wins, and when
// neither exists the answer is the current name.
str TakeOverOldLogicalStateFile(int saveType) {
    const str current = GetLogicalStateFileName(saveType, str());
    const str old = StateFileName(saveType, str(), "lostate", "lostate_chapter", false);
    if (KS50::FileExists(current) || !KS50::FileExists(old)) return current;
    std::vector<uint8_t> bytes;
    // The old file is removed only after the copy is written. If reading or writing fails, it
    // stays in place and its name is returned, so the progress in it can still be loaded.
    if (KS50::ReadWholeFile(old, bytes) != KS50::TWholeFile::kRead || !KS50::SaveFileSafely(current, bytes.data(), bytes.size())) {
        KS50::LogLine(str::sprintf("The logical state file %s could not move to %s; it is read where it is",
                                   old.c_str(), current.c_str())
                          .c_str());
        return old;
    }
    // The copy is whole: a left-over old file would only be ignored.
    if (!KS50::RemoveFile(old))
        KS50::LogLine(str::sprintf("The logical state file %s moved to %s but stays behind", old.c_str(),
                                   current.c_str())
                          .c_str());
    return current;
}

// The order of these calls is the file format: there are no tags or versions, so Read must take
// the same items in the same order. Each container is a count followed by its entries. Maps are
// walked in key order, so equal states give equal bytes, which FileHoldsPlay depends on. Board and
// puzzle timers, the active timer, cheat mode and the start screen are not saved.
void GameState::Write(SaveWriter& out) const {
    out.U32(static_cast<uint32_t>(mRoundItems.size()));
    for (const auto& [area, items] : mRoundItems) {
        WriteString(area, out);
        out.U32(static_cast<uint32_t>(items.size()));
        for (const str& item : items) WriteString(item, out);
    }
    WriteString(mCurrentLocation, out);
    out.U32(static_cast<uint32_t>(mAnimationStates.size()));
    for (const auto& [name, state] : mAnimationStates) {
        WriteString(name, out);
        out.Byte(state.first);
        out.Float(state.second);
    }
    out.U32(static_cast<uint32_t>(mDelayedCalls.size()));
    for (const auto& [id, call] : mDelayedCalls) {
        out.U32(id);
        out.Bool(call.paused);
        out.Float(call.progress);
        WriteString(call.surface, out);
        // The duration sits between the two strings, unlike in the struct; Read follows the same
        // order.
        out.U32(call.duration);
        WriteString(call.statement, out);
    }
    out.I32(mScore);
    out.U32(mReservedValue);
    out.U32(mJewels);
    out.U32(mShards);
    out.U32(mCoins);
    out.U32(static_cast<uint32_t>(mReservedMap.size()));
    for (const auto& [key, value] : mReservedMap) {
        WriteString(key, out);
        out.U32(value);
    }
    // The chapter comes before the hints here, while the class declares them the other way round.
    out.U32(mChapter);
    out.U32(mHints);
    out.U32(static_cast<uint32_t>(mNotebookPages.size()));
    for (uint32_t page : mNotebookPages) out.U32(page);
    out.Byte(mReservedFlag);
    out.U32(mNotebookPage);
    out.U64(mVisitedLocations);
    out.U32(static_cast<uint32_t>(mBonusCounts.size()));
    for (int32_t count : mBonusCounts) out.I32(count);
    out.U32(mArmedBonus);
    out.U32(static_cast<uint32_t>(mChapterStats.size()));
    for (const auto& [chapter, stats] : mChapterStats) {
        out.U32(chapter);
        for (uint32_t field : stats) out.U32(field);
    }
    out.U32(mChapterTimer);
    out.Bool(mGameComplete);
    out.U32(static_cast<uint32_t>(mBonusStates.size()));
    for (uint32_t state : mBonusStates) out.U32(state);
    out.Bool(mChapterTimerFrozen);
    out.Bool(mNotebookOpened);
    out.I32(mLastBonus);
}

bool GameState::Read(SaveReader& in, size_t* wholeItems) {
    using RoundItems = std::map<str, std::vector<str>>;
    using Animations = std::map<str, AnimationState>;
    using Calls = std::map<uint32_t, DelayCallState>;
    using Reserved = std::map<str, uint32_t>;
    using Stats = std::map<uint32_t, ChapterStats>;
    // One function per saved item, in file order. Each changes its member only when the item was
    // read whole, so a damaged file leaves a usable mix of loaded items and earlier values.
    const std::function<bool()> items[] = {
        [&] {
            // An area takes at least 8 bytes: 4 for its name and 4 for the count of its items.
            return ReadEntries<RoundItems>(in, 2 * kStringBytes, mRoundItems, [&](RoundItems& read) {
                str area;
                std::vector<str> names;
                if (!ReadString(area, in)) return false;
                const bool whole = ReadEntries<std::vector<str>>(in, kStringBytes, names, [&](std::vector<str>& list) {
                    str name;
                    if (!ReadString(name, in)) return false;
                    list.push_back(name);
                    return true;
                });
                if (!whole) return false;
                // If a file repeats a key, the later entry replaces the earlier one; the other
                // maps below behave the same way.
                read[area] = std::move(names);
                return true;
            });
        },
        [&] {
            str location;
            if (!ReadString(location, in)) return false;
            mCurrentLocation = location;
            return true;
        },
        [&] {
            // The 5 is one byte for the flag and four for the progress.
            return ReadEntries<Animations>(in, kStringBytes + 5, mAnimationStates, [&](Animations& read) {
                str name;
                AnimationState state;
                if (!ReadString(name, in) || !in.Byte(state.first) || !in.Float(state.second)) return false;
                read[name] = state;
                return true;
            });
        },
        [&] {
            // The 13 is the id, progress and duration at 4 bytes each and 1 for the paused flag;
            // the two strings come on top.
            return ReadEntries<Calls>(in, 13 + 2 * kStringBytes, mDelayedCalls, [&](Calls& read) {
                uint32_t id;
                DelayCallState call;
                if (!in.U32(id) || !in.Bool(call.paused) || !in.Float(call.progress) ||
                    !ReadString(call.surface, in) || !in.U32(call.duration) || !ReadString(call.statement, in)) {
                    return false;
                }
                read[id] = call;
                return true;
            });
        },
        [&] { return ReadValue(in, mScore, &SaveReader::I32); },
        [&] { return ReadValue(in, mReservedValue, &SaveReader::U32); },
        [&] { return ReadValue(in, mJewels, &SaveReader::U32); },
        [&] { return ReadValue(in, mShards, &SaveReader::U32); },
        [&] { return ReadValue(in, mCoins, &SaveReader::U32); },
        [&] {
            return ReadEntries<Reserved>(in, kStringBytes + 4, mReservedMap, [&](Reserved& read) {
                str key;
                uint32_t value;
                if (!ReadString(key, in) || !in.U32(value)) return false;
                read[key] = value;
                return true;
            });
        },
        [&] { return ReadValue(in, mChapter, &SaveReader::U32); },
        [&] { return ReadValue(in, mHints, &SaveReader::U32); },
        [&] { return ReadVector(in, mNotebookPages, &SaveReader::U32); },
        [&] { return ReadValue(in, mReservedFlag, &SaveReader::Byte); },
        [&] { return ReadValue(in, mNotebookPage, &SaveReader::U32); },
        [&] { return ReadValue(in, mVisitedLocations, &SaveReader::U64); },
        [&] { return ReadVector(in, mBonusCounts, &SaveReader::I32); },
        [&] { return ReadValue(in, mArmedBonus, &SaveReader::U32); },
        [&] {
            // Seven numbers per entry: the chapter and its six stats, 28 bytes.
            return ReadEntries<Stats>(in, 7 * kU32Bytes, mChapterStats, [&](Stats& read) {
                uint32_t chapter;
                ChapterStats stats{};
                if (!in.U32(chapter)) return false;
                for (uint32_t& field : stats) {
                    if (!in.U32(field)) return false;
                }
                read[chapter] = stats;
                return true;
            });
        },
        [&] { return ReadValue(in, mChapterTimer, &SaveReader::U32); },
        [&] { return ReadValue(in, mGameComplete, &SaveReader::Bool); },
        [&] { return ReadVector(in, mBonusStates, &SaveReader::U32); },
        [&] { return ReadValue(in, mChapterTimerFrozen, &SaveReader::Bool); },
        [&] { return ReadValue(in, mNotebookOpened, &SaveReader::Bool); },
        [&] { return ReadValue(in, mLastBonus, &SaveReader::I32); },
    };
    // Set before the first read, so the count also holds after a failure: if the score, the fifth
    // item, does not fit, it is 4.
    if (wholeItems) *wholeItems = 0;
    for (const auto& item : items) {
        if (!item()) return false;
        if (wholeItems) ++*wholeItems;
    }
    // Bytes left over after the last item do not make the read fail.
    return true;
}

bool GameState::Serialize(const str& path, bool write) {
    if (write) {
        SaveWriter out;
        Write(out);
        if (!SaveProgressFile(path, out.Bytes().data(), out.Bytes().size(), ProgressPart::kGame))
            return false;
        // Reached only after a successful write, when the damaged contents have been replaced; a
        // failed write keeps the record of the damage.
        ForgetSaveDamage(path);
        return true;
    }
    std::vector<uint8_t> bytes;
    // Only a missing file is a failure. One that could not be read properly goes on to Read with
    // whatever bytes there are, and is then reported as damaged if they fall short.
    if (KS50::ReadWholeFile(path, bytes) == KS50::TWholeFile::kMissing) return false;
    SaveReader in(bytes.data(), bytes.size());
    size_t wholeItems = 0;
    if (!Read(in, &wholeItems)) {
        KS50::LogLine(str::sprintf("The game state file %s is damaged: the items after the last whole one keep "
                                   "the new game's values",
                                   path.c_str())
                          .c_str());
        TellSaveDamage(path, wholeItems);
    }
    // Read replaces whole vectors, so even an undamaged file can leave them shorter than the
    // index-based code expects.
    PadVectors();
    return true;
}

bool GameState::Save(int saveType) {
    const str path = GetGameStateFileName(saveType, str());
    // The game first: when neither can be written, the player hears of the game.
    const bool saved = WriteFile(path);
    // The score is logged whether or not the file was written, and chapter 0 is logged as chapter
    // 1.
    ScoreTable::Instance().LogScore(static_cast<uint32_t>(mScore), mChapter == 0 ? 1 : mChapter);
    return saved;
}

bool GameState::Load(int saveType) { return ReadFile(GetGameStateFileName(saveType, str())); }

// This wipes fields of the object itself, so call it only on a record that is thrown away
// afterwards, not on the live state.
std::vector<uint8_t> GameState::PlayRecord() {
    // Saved on any screen, the menu too, without a step of play.
    mCurrentLocation = str();
    mAnimationStates.clear();
    ClearLogicalStateStamp();
    SaveWriter out;
    Write(out);
    return out.Bytes();
}

bool GameState::FileHoldsPlay(const str& path) {
    std::vector<uint8_t> bytes;
    const KS50::TWholeFile read = KS50::ReadWholeFile(path, bytes);
    if (read == KS50::TWholeFile::kMissing) return false;
    if (read != KS50::TWholeFile::kRead) return true;
    // Braces are needed: with parentheses the line would declare a function. A record-only state
    // reads no file of its own and leaves the live state's script functions bound.
    GameState saved{RecordOnly()};
    SaveReader in(bytes.data(), bytes.size());
    if (!saved.Read(in)) return true;
    // The new game's record is padded by its constructor, so this one must be too, or short
    // vectors alone would look like play.
    saved.PadVectors();
    GameState fresh{RecordOnly()};
    // The encoded bytes are compared, so a single coin or one visited place is enough for true.
    return saved.PlayRecord() != fresh.PlayRecord();
}

bool ProfileStateFilesHoldPlay(const str& identifier) {
    const std::vector<str> names = GetProfileStateFileNames(identifier);
    // Files that cannot be named cannot be read either.
    if (names.empty()) return true;
    for (const str& name : names) {
        // Game-state files are named kind first, logical-state files identifier first.
        const bool gameState = std::string(name.c_str()).rfind("user:gamestate_", 0) == 0;
        if (gameState ? GameState::FileHoldsPlay(name) : LogicalStateFileHoldsPlay(name)) return true;
    }
    return false;
}

bool SaveProgress(int saveType) {
    GameHooks& hooks = GetGameHooks();
    // The logical state goes first, so that a stamp set in the game state meanwhile is still
    // written with it below. It is skipped during a restore, when the sequence may be only half
    // rebuilt.
    if (hooks.HasLogicalSequence() && !hooks.IsRestoringState()) hooks.SaveLogicalState(saveType);
    // With no game state there is nothing to write, which counts as success. The result tells of
    // the game record only, not of the logical state.
    return !GameState::Exists() || GameState::Instance().Save(saveType);
}

bool SaveAllProgress() {
    // Both saves run before their results are joined; calling them inside the && would skip the
    // current progress when the chapter's snapshot failed.
    const bool chapter = SaveProgress(1);
    const bool current = SaveProgress(0);
    return chapter && current;
}

bool SaveCurrentProgress() { return SaveProgress(0); }

void LoadProgress(int saveType) {
    // This destroys the previous state, so references and pointers into it must not be used after
    // a load. The new state is in place before the logical block is restored.
    GameState::Create(saveType);
    GameHooks& hooks = GetGameHooks();
    // If a restore is already running, only the game state is loaded, so a restore does not start
    // another inside itself.
    if (hooks.HasLogicalSequence() && !hooks.IsRestoringState()) {
        hooks.RestoreLogicalBlock(saveType);
        hooks.SetRestoringState(false);
    }
}

void LoadChapterProgress() { LoadProgress(1); }

void LoadCurrentProgress() { LoadProgress(0); }

}  // namespace lantern_works
