#pragma once

#include <cstdint>
#include <list>

#include "core/foundation/str.h"

namespace lantern_works {

struct ScoreEntry {
    KS50::str name;
    uint32_t score = 0;
    uint32_t chapter = 0;
};

// The local high-score list "user:score.dat": one line per profile, best
// first, at most ten lines.
class ScoreTable {
public:
    static constexpr size_t kMaxEntries = 10;

    // Made empty and loaded on first use.
    static ScoreTable& Instance();
    static void Destroy();

    // Appends the file's entries in file order; a damaged file keeps its whole
    // entries and logs one line.
    void Load();
    // False when the file was not replaced.
    bool Save();
    // Updates the first line of the current profile's name (IsSameUserName),
    // which keeps its spelling.
    void LogScore(uint32_t score, uint32_t chapter);
    void RemoveCurrentUser();
    // Whether a line of that name (IsSameUserName) holds points.
    bool HasPointsOf(const KS50::str& name) const;
    // Removes every line of that name (IsSameUserName), then saves.
    void RemoveUser(const KS50::str& name);

    const std::list<ScoreEntry>& GetEntries() const { return mEntries; }

private:
    ScoreTable() = default;
    void Sort();

    static ScoreTable* sInstance;
    std::list<ScoreEntry> mEntries;
};

}  // namespace lantern_works
