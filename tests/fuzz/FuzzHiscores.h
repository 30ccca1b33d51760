#pragma once
// Shared by the hi-score targets: the file in a user folder of the target's
// own, and the checks that what loads saves and loads back the same.

#include <sstream>
#include <string>

#include "FuzzInput.h"
#include "core/foundation/TPlatform.h"
#include "core/persist/TBwHiscores.h"
#include "core/persist/TCipher.h"

namespace fuzz {

inline const char* HiscoreKey() { return "lanternsWXYZ"; }

// Makes the user folder and the key; the path of "user:hiscore.dat".
inline std::string HiscorePath() {
    static const std::string path = [] {
        const TFuzzFolder& folder = TFuzzFolder::Get();
        KS50::TPlatform::SetConfig("encryptionkey", HiscoreKey());
        return folder.Path("user/hiscore.dat");
    }();
    return path;
}

// Everything the store holds, one line per record.
inline std::string Dump(KS50::TBwHiscores& store) {
    std::ostringstream out;
    for (const auto& entry : store.Users()) {
        const KS50::TBwHiscoreUserInfo& user = entry.second;
        out << "user " << entry.first.c_str() << "|" << user.player.c_str() << "|" << user.name.c_str() << "|"
            << user.pass.c_str() << "\n";
    }
    for (const auto& entry : store.Tables()) {
        out << "table " << entry.first.c_str() << "|" << entry.second.name.c_str() << "\n";
        for (const KS50::TBwHiscoreRow& row : entry.second.rows) {
            out << "  " << row.rank << "|" << row.score << "|" << row.name.c_str() << "|"
                << row.gameData.c_str() << "|" << row.version.c_str() << "|" << row.submitted << "|"
                << row.guid.c_str() << "\n";
        }
    }
    for (const auto& entry : store.Medals()) {
        out << "medals " << entry.first.c_str() << "\n";
        for (const KS50::TBwMedal& medal : entry.second.medals) {
            out << "  " << medal.medalName.c_str() << "|" << medal.type.c_str() << "|" << medal.mode.c_str()
                << "|" << medal.gameData.c_str() << "|" << medal.submitted << "\n";
        }
    }
    return out.str();
}

// Saves the store and loads the file again into a new one.
inline std::string SavedAndLoaded(KS50::TBwHiscores& store) {
    if (!store.Save()) Fail("a hi-score store does not save");
    KS50::TBwHiscores again(true);
    return Dump(again);
}

// The file lies at HiscorePath(). What loads saves and loads back the same;
// a text the game stores (a player's name typed in: any bytes, here the
// input's last ones) loses no record after it; deleting by a row's own name
// is safe.
inline void CheckHiscores(const uint8_t* data, size_t size) {
    KS50::TBwHiscores store(true);
    const std::string loaded = Dump(store);
    if (SavedAndLoaded(store) != loaded) Fail("a loaded hi-score store saves and loads back different rows");

    for (auto& entry : store.Tables()) {
        if (entry.second.rows.empty()) continue;
        store.DeleteUser(entry.second.rows.front().name);
        break;
    }

    const size_t tail = size < 12 ? size : 12;
    const std::string bytes(reinterpret_cast<const char*>(data) + size - tail, tail);
    const KS50::str text(bytes.c_str());
    const KS50::str next("next");
    store.Users().clear();
    store.Tables().clear();
    store.Medals().clear();
    KS50::TBwHiscoreTable& table = store.Tables()["fuzz"];
    table.name = "fuzz";
    KS50::TBwMedalsTable& medals = store.Medals()["fuzz"];
    for (const KS50::str& name : {text, next}) {
        store.Users()[name] = KS50::TBwHiscoreUserInfo{name, name, name};
        KS50::TBwHiscoreRow row;
        row.name = row.gameData = row.version = row.guid = name;
        table.rows.push_back(row);
        KS50::TBwMedal medal;
        medal.medalName = medal.type = medal.mode = medal.gameData = name;
        medals.medals.push_back(medal);
    }
    const size_t users = store.Users().size();
    if (!store.Save()) Fail("a hi-score store does not save");
    KS50::TBwHiscores stored(true);
    if (stored.Users().size() != users || stored.Tables().size() != 1 ||
        stored.Tables().begin()->second.rows.size() != 2 || stored.Medals().size() != 1 ||
        stored.Medals().begin()->second.medals.size() != 2) {
        Fail("a stored text loses the hi-score records after it");
    }
    const std::string once = Dump(stored);
    if (SavedAndLoaded(stored) != once) Fail("a saved hi-score store loads back different rows");
}

}  // namespace fuzz
