#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/foundation/str.h"

namespace KS50 {

struct TBwHiscoreUserInfo {
    str player;
    str name;
    str pass;
};

struct TBwHiscoreRow {
    int rank = 0;
    int score = 0;
    str name;  // the player
    str gameData;
    str version;
    bool submitted = false;
    str guid;
};

struct TBwHiscoreTable {
    str name;
    std::vector<TBwHiscoreRow> rows;  // in rank order

    int GetRowCount() const { return static_cast<int>(rows.size()); }
};

struct TBwMedal {
    str medalName;
    str type;  // "game" marks a game medal
    str mode;
    str gameData;
    bool submitted = false;
};

struct TBwMedalsTable {
    std::vector<TBwMedal> medals;  // in file order
};

// The local hi-score store: known players, named score tables with ranked rows
// and per-player medal lists, kept in "user:hiscore.dat" as enciphered XML
// followed by an enciphered checksum of the enciphered text. Main thread only.
class TBwHiscores {
public:
    using TUserMap = std::map<str, TBwHiscoreUserInfo>;
    using TTableMap = std::map<str, TBwHiscoreTable>;
    using TMedalMap = std::map<str, TBwMedalsTable>;

    enum { kUserFieldCurrentPlayer = 1 };

    // Keyed from the setting "encryptionkey"; loads the file.
    explicit TBwHiscores(bool savingEnabled);
    // Does not save.
    ~TBwHiscores();
    TBwHiscores(const TBwHiscores&) = delete;
    TBwHiscores& operator=(const TBwHiscores&) = delete;

    void SetUserField(int kind, const str& value);
    const str& GetCurrentPlayer() const;

    // Drops the player's rows from every table, re-ranking the rest, and the
    // player's medals, then saves. The player's user entry stays.
    void DeleteUser(const str& player);

    // Queries on the current player's medals; 0 or false without one.
    int NumEarnedMedals() const;
    int NumMedalsToSubmit() const;
    // typeFlag is 0 for a medal of the type "game", 1 for any other; the outputs
    // given are filled only when the medal exists.
    bool GetMedal(int index, str* medalName = nullptr, int* typeFlag = nullptr, str* mode = nullptr,
                  str* gameData = nullptr) const;

    // Replaces the store with the file's contents; a missing, tiny or damaged
    // file leaves it empty.
    void Load();
    // True when the file was replaced; a failed save keeps the previous file.
    bool Save();

    // Byte i of the data XORed into byte i mod 4, the four bytes in memory order.
    static uint32_t XorChecksum(const uint8_t* bytes, size_t length);

    TUserMap& Users();
    TTableMap& Tables();
    TMedalMap& Medals();

private:
    struct TData;
    const TBwMedalsTable* CurrentMedals() const;

    std::unique_ptr<TData> mData;
};

}  // namespace KS50
