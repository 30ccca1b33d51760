/*
 * Keeps the local high-score list in memory and writes the whole file again after each change. The
 * first Instance() call reads the file; LogScore and RemoveUser then edit the list and save it.
 * Lines belong to profiles by name alone, compared with IsSameUserName, and Settings supplies the
 * current name.
 */
#include "engine/core/ScoreTable.h"

#include <vector>

#include "core/files/WholeFile.h"
#include "core/foundation/LogLine.h"
#include "engine/core/SaveEncoding.h"
#include "engine/core/SaveNotices.h"
#include "engine/core/Settings.h"

namespace lantern_works {

using KS50::str;

namespace {

const char kScoreFile[] = "user:score.dat";

// The current profile's name; false when there is no current profile.
bool CurrentUserName(str& name) {
    Settings* settings = Settings::Instance();
    // Settings reads index -1 as the global values, so a negative index must not reach
    // GetUserName.
    if (!settings || settings->GetCurrentUser() < 0) return false;
    name = settings->GetUserName(settings->GetCurrentUser());
    return true;
}

}  // namespace

ScoreTable* ScoreTable::sInstance = nullptr;

ScoreTable& ScoreTable::Instance() {
    if (!sInstance) {
        sInstance = new ScoreTable();
        sInstance->Load();
    }
    return *sInstance;
}

// Writes nothing; the next Instance() call reads the file again.
void ScoreTable::Destroy() {
    delete sInstance;
    sInstance = nullptr;
}

void ScoreTable::Load() {
    std::vector<uint8_t> bytes;
    // A refused file reads as damaged: no entry is whole.
    if (KS50::ReadWholeFile(kScoreFile, bytes) == KS50::TWholeFile::kMissing) return;
    SaveReader in(bytes.data(), bytes.size());
    uint32_t count = 0;
    // A cut file keeps its whole entries, so the count is not checked up
    // front: the reads stop at the first entry that does not fit.
    bool whole = in.U32(count);
    // A count of 5 with bytes for only two entries keeps those two; an unreadable count keeps
    // none.
    for (uint32_t i = 0; whole && i < count; ++i) {
        ScoreEntry entry;
        whole = ReadString(entry.name, in) && in.U32(entry.chapter) && in.U32(entry.score);
        if (whole) mEntries.push_back(entry);
    }
    if (!whole) {
        KS50::LogLine(str::sprintf("The score file %s is damaged: %u whole entries were read", kScoreFile,
                                   static_cast<unsigned>(mEntries.size()))
                          .c_str());
    }
}

// The field order must match Load: name, chapter, score, though ScoreEntry declares score first.
bool ScoreTable::Save() {
    SaveWriter out;
    out.U32(static_cast<uint32_t>(mEntries.size()));
    for (const ScoreEntry& entry : mEntries) {
        WriteString(entry.name, out);
        out.U32(entry.chapter);
        out.U32(entry.score);
    }
    return SaveProgressFile(kScoreFile, out.Bytes().data(), out.Bytes().size(), ProgressPart::kScores);
}

void ScoreTable::Sort() {
    // std::list::sort is stable: equal scores keep their order.
    mEntries.sort([](const ScoreEntry& a, const ScoreEntry& b) { return a.score > b.score; });
}

void ScoreTable::LogScore(uint32_t score, uint32_t chapter) {
    str name;
    if (!CurrentUserName(name)) return;
    for (ScoreEntry& entry : mEntries) {
        if (!IsSameUserName(entry.name, name)) continue;
        // The new score replaces the old one even when lower, so the line can move down.
        entry.score = score;
        entry.chapter = chapter;
        Sort();
        Save();
        return;
    }
    mEntries.push_back(ScoreEntry{name, score, chapter});
    // Sorting comes before the cut so that the lowest line goes: with ten lines of 100 or more, a
    // new 50 lands eleventh and is dropped. A newcomer that ties with the tenth is dropped too.
    Sort();
    while (mEntries.size() > kMaxEntries) mEntries.pop_back();
    Save();
}

void ScoreTable::RemoveCurrentUser() {
    str name;
    if (CurrentUserName(name)) RemoveUser(name);
}

bool ScoreTable::HasPointsOf(const str& name) const {
    for (const ScoreEntry& entry : mEntries)
        if (entry.score != 0 && IsSameUserName(entry.name, name)) return true;
    return false;
}

// The file is written even when no line matched.
void ScoreTable::RemoveUser(const str& name) {
    mEntries.remove_if([&](const ScoreEntry& entry) { return IsSameUserName(entry.name, name); });
    Save();
}

}  // namespace lantern_works
