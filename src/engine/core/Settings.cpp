#include "engine/core/Settings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <lua.hpp>
#include <string>
#include <vector>

#include "core/files/TFile.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/TGameState.h"
#include "core/foundation/TPlatform.h"
#include "core/lua/LuaBind.h"
#include "core/lua/TLuaTable.h"
#include "core/lua/TScript.h"
#include "core/persist/TBwHiscores.h"
#include "core/persist/TPrefsDB.h"
#include "core/sound/TSoundManager.h"
#include "core/window/TModalWindow.h"
#include "core/window/TWindowManager.h"
#include "engine/core/Common.h"
#include "engine/core/ExtendedSoundManager.h"
#include "engine/core/GameFunctions.h"
#include "engine/core/GameHooks.h"
#include "engine/core/GameScript.h"
#include "engine/core/GameState.h"
#include "engine/core/GameStateFile.h"
#include "engine/core/SaveNotices.h"
#include "engine/core/ScoreTable.h"

namespace lantern_works {

using KS50::str;

namespace {

constexpr int kGlobal = -1;
constexpr int kCurrent = -2;
// The engine's groups in the order the profile copies and applies them; 6 has no sounds.
constexpr int kStoredGroups[] = {0, 1, 4, 3, 2, 5};
constexpr int kUserNameSlots = 10;
// The rows of the players dialog.
constexpr int kShownProfiles = 10;

str VolumeKey(int group) { return str::sprintf("volume_%u", static_cast<unsigned>(group)); }

// The stored default of a group's volume where it is applied or copied;
// GetVolume reads another on purpose.
int StoredVolumeDefault(int group) { return group == svtVoiceOvers ? 1000 : 900; }

// The names scripts call, each bound to a member.
const char* const kScriptFunctions[] = {
    "ToggleFullScreen", "ToggleLetterbox",   "ToggleSoundMute",   "SetCurrentGameMode", "GetNumUsers",
    "CreateNewUser",    "SetCurrentUser",    "ChangeCurrentUserName", "DeleteUser",     "IsNameInUse",
    "QuitToMainMenu",   "LogHighScore",      "NumMedalsToSubmit", "NumEarnedMedals",    "GetMedalName",
    "GetMedalType",     "GetMedalGameMode",  "GetMedalGameData",  "GetBWGameModeName",  "GetBWMedalName"};

// A profile's saves in the player's folder: its identifier and when it was last written.
struct ProfileSave {
    std::string id;
    time_t written;
};

// The game-state files, named by their profiles' identifiers.
std::vector<ProfileSave> FindProfileSaves() {
    static const char kPrefix[] = "user:gamestate_";
    std::vector<ProfileSave> found;
    str name;
    while (KS50::LookupResource(kPrefix, name, false)) {
        const std::string key = name.c_str();
        const size_t idLength = key.size() - (sizeof(kPrefix) - 1);
        if (key.size() < sizeof(kPrefix) - 1 + 5 || key.compare(key.size() - 4, 4, ".dat") != 0) continue;
        const std::string id = key.substr(sizeof(kPrefix) - 1, idLength - 4);
        if (id.empty() || id.size() > 18 || id.find_first_not_of("0123456789") != std::string::npos) continue;
        struct stat info;
        const str path = KS50::ResolvePath(name, true);
        if (path.byteLength() == 0 || lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        found.push_back({id, info.st_mtime});
    }
    return found;
}

// Lists again the profiles whose game-state files survive a lost preferences
// list; answers their names, joined by commas. Nothing is committed.
str ListProfilesAgain(KS50::TPrefsDB& prefs) {
    // The save files keep their profile's identifier in their name, and nothing
    // else of the profile: each comes back under a numbered name.
    std::vector<ProfileSave> found = FindProfileSaves();
    // The profile played last comes first and is the one to go on with; no
    // more come back than the players dialog shows, so the current one is
    // always on it. Identifiers are creation times: the newer of two profiles
    // saved in one second first.
    std::sort(found.begin(), found.end(), [](const ProfileSave& a, const ProfileSave& b) {
        if (a.written != b.written) return a.written > b.written;
        return a.id.size() != b.id.size() ? a.id.size() > b.id.size() : a.id > b.id;
    });
    const size_t left = found.size() > static_cast<size_t>(kShownProfiles)
                            ? found.size() - static_cast<size_t>(kShownProfiles)
                            : 0;
    found.resize(found.size() - left);
    const int first = prefs.GetNumUsers();
    str names;
    for (const ProfileSave& profile : found) {
        const int index = prefs.GetNumUsers();
        const str profileName = Localize("saves@nll@recovered_name", str::sprintf("%d", index + 1));
        prefs.SetStrPreference("useridentificator", profile.id.c_str(), index, false);
        prefs.SetStrPreference("name", profileName, index, false);
        prefs.SetStrPreference("user_name", profileName, index, false);
        if (names.byteLength() > 0) names += ", ";
        names += profileName;
    }
    if (!found.empty()) {
        prefs.SetCurrentUser(first);
        KS50::LogLine(str::sprintf("%u profiles were listed again from their game-state files; %u older ones "
                                   "were left out",
                                   static_cast<unsigned>(found.size()), static_cast<unsigned>(left))
                          .c_str());
    }
    return names;
}

}  // namespace

namespace {

// A byte of a text that is no well-formed character: kept as it is.
constexpr uint32_t kRawByte = 0x80000000u;

uint32_t LowerCodePoint(uint32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
    if (c == 0x130) return 'i';
    if (c == 0x178) return 0xFF;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c % 2 == 0 ? c + 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 == 1 ? c + 1 : c;
    // Greek.
    if (c == 0x370 || c == 0x372 || c == 0x376) return c + 1;
    if (c == 0x37F) return 0x3F3;
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 63;
    if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB)) return c + 32;
    if (c == 0x3CF) return 0x3D7;
    if (c >= 0x3D8 && c <= 0x3EF) return c % 2 == 0 ? c + 1 : c;
    if (c == 0x3F4) return 0x3B8;
    if (c == 0x3F7 || c == 0x3FA) return c + 1;
    if (c == 0x3F9) return 0x3F2;
    if (c >= 0x3FD && c <= 0x3FF) return c - 130;
    // Cyrillic.
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
        return c % 2 == 0 ? c + 1 : c;
    if (c == 0x4C0) return 0x4CF;
    if (c >= 0x4C1 && c <= 0x4CE) return c % 2 == 1 ? c + 1 : c;
    return c;
}

// A letter of the scripts lowered above, of either case.
bool IsCasedLetter(uint32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    if (c >= 0xC0 && c <= 0x24F) return c != 0xD7 && c != 0xF7;
    if (c >= 0x370 && c <= 0x3FF) return c != 0x374 && c != 0x375 && c != 0x37E && !(c >= 0x380 && c <= 0x385) &&
                                          c != 0x387 && c != 0x38B && c != 0x38D && c != 0x3A2 && c != 0x3F6;
    return (c >= 0x400 && c <= 0x481) || (c >= 0x48A && c <= 0x52F);
}

// The characters of UTF-8 bytes; a byte of no well-formed character stands alone.
std::vector<uint32_t> DecodeName(const std::string& bytes) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        int count = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        uint32_t c = count == 1 ? b & 0x1Fu : count == 2 ? b & 0x0Fu : b & 0x07u;
        bool ok = count >= 0 && i + size_t(count) < bytes.size();
        for (int k = 1; ok && k <= count; ++k) {
            const unsigned char next = static_cast<unsigned char>(bytes[i + size_t(k)]);
            ok = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3Fu);
        }
        // Overlong forms are no characters either.
        static const uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || (count > 0 && c < kLeast[count])) {
            out.push_back(kRawByte | b);
            ++i;
            continue;
        }
        out.push_back(count == 0 ? b : c);
        i += size_t(count) + 1;
    }
    return out;
}

void EncodeNameChar(uint32_t c, std::string& out) {
    if (c & kRawByte) {
        out += static_cast<char>(c & 0xFF);
    } else if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

str LowerCaseName(const str& name) {
    const std::vector<uint32_t> chars = DecodeName(std::string(name.c_str(), size_t(name.byteLength())));
    std::string out;
    for (size_t i = 0; i < chars.size(); ++i) {
        uint32_t c = LowerCodePoint(chars[i]);
        // A capital sigma that ends a word is the final one.
        if (chars[i] == 0x3A3 && i > 0 && IsCasedLetter(chars[i - 1]) &&
            (i + 1 == chars.size() || !IsCasedLetter(chars[i + 1])))
            c = 0x3C2;
        EncodeNameChar(c, out);
    }
    return str(out.c_str());
}

bool IsSameUserName(const str& a, const str& b) { return LowerCaseName(a) == LowerCaseName(b); }

Settings* Settings::sInstance = nullptr;

void Settings::Create() {
    Destroy();
    sInstance = new Settings();
}

void Settings::Destroy() {
    delete sInstance;
    sInstance = nullptr;
}

Settings::Settings() {
    RegisterScriptFunctions();
    // An empty database beside players' saves was a list of players emptied,
    // not a first start: it is damage, and they come back from their saves,
    // in the start's one write of the new list.
    mPrefs.reset(new KS50::TPrefsDB(
        true, [] { return !FindProfileSaves().empty(); },
        [](KS50::TPrefsDB& prefs) { return ListProfilesAgain(prefs); }));
    mHiscores.reset(new KS50::TBwHiscores(true));
    // So do they, in memory, for a database that cannot be kept and holds
    // none, as when a full disk took the fresh file that was to replace a damaged one.
    const bool unreadable = mPrefs->LostStoredValues();
    const str recovered = mPrefs->CannotKeep() && GetNumUsers() == 0 ? RecoverProfiles() : mPrefs->GetRecovered();
    // The list carries what the start tells until the player has seen it.
    const auto onceSeen = [this](const str& text) {
        GetGameHooks().WhenSeen(text, [this, alive = std::weak_ptr<char>(mAlive)] {
            if (alive.lock() && mPrefs) mPrefs->NoticesTold();
        });
    };
    if (mPrefs->CannotKeep()) {
        TellProfilesNotKept(mPrefs->GetPath(), unreadable || recovered.byteLength() > 0, recovered);
    } else if (unreadable) {
        onceSeen(TellProfilesLost(mPrefs->GetLoss(), mPrefs->GetSetAsidePath(), recovered));
    }
    // Another file took the list's place as the last session ended.
    if (mPrefs->GetReplacedAsidePath().byteLength() > 0)
        onceSeen(TellProfilesReplaced(mPrefs->GetPath(), mPrefs->GetReplacedAsidePath()));
    // The start's own write failed: told now, as later ones are when they come.
    if (!mPrefs->CannotKeep() && mPrefs->GetChangesNotKept() > 0) TellChangeNotKept();
    mPrefs->SetChangeNotKeptHandler([this] { TellChangeNotKept(); });
    // Once the game is ending no screen shows a notice: the next start tells.
    mPrefs->SetReplacedHandler([this](const str& aside) {
        if (mEnding || EarlyQuit()) return false;
        TellProfilesReplaced(mPrefs->GetPath(), aside);
        return true;
    });
    SetCurrentUser(mPrefs->GetCurrentUser());
    LoadGameLocations();
}

Settings::~Settings() {
    if (sInstance == this) sInstance = nullptr;
    // The closures point at this object.
    ClearGameScriptGlobals(kScriptFunctions);
    mHiscores.reset();
    // What the last write could not keep is told at the next start.
    mEnding = true;
    const int error = mPrefs->CommitLast();
    if (error != 0) KeepProfilesForNextStart(error);
    mPrefs.reset();
}

void Settings::RegisterScriptFunctions() {
    KS50::TScript* script = GetGameScript();
    if (!script) return;
    lua_State* L = script->GetRootState();
    KS50::BindFunction(L, "ToggleFullScreen", this, &Settings::ToggleFullScreen);
    KS50::BindFunction(L, "ToggleLetterbox", this, &Settings::ToggleLetterbox);
    KS50::BindFunction(L, "ToggleSoundMute", this, &Settings::ToggleSoundMute);
    KS50::BindFunction(L, "SetCurrentGameMode", this, &Settings::SetCurrentGameModeFromScript);
    KS50::BindFunction(L, "GetNumUsers", static_cast<const Settings*>(this), &Settings::GetNumUsers);
    KS50::BindFunction(L, "CreateNewUser", this, &Settings::CreateNewUserFromScript);
    KS50::BindFunction(L, "SetCurrentUser", this, &Settings::SetCurrentUser);
    KS50::BindFunction(L, "ChangeCurrentUserName", this, &Settings::ChangeCurrentUserName);
    KS50::BindFunction(L, "DeleteUser", this, &Settings::DeleteUser);
    KS50::BindFunction(L, "IsNameInUse", this, &Settings::IsNameInUse);
    KS50::BindFunction(L, "QuitToMainMenu", this, &Settings::QuitToMainMenu);
    KS50::BindFunction(L, "LogHighScore", this, &Settings::LogHighScore);
    KS50::BindFunction(L, "NumMedalsToSubmit", this, &Settings::NumMedalsToSubmit);
    KS50::BindFunction(L, "NumEarnedMedals", this, &Settings::NumEarnedMedals);
    KS50::BindFunction(L, "GetMedalName", this, &Settings::GetMedalName);
    KS50::BindFunction(L, "GetMedalType", this, &Settings::GetMedalType);
    KS50::BindFunction(L, "GetMedalGameMode", this, &Settings::GetMedalGameMode);
    KS50::BindFunction(L, "GetMedalGameData", this, &Settings::GetMedalGameData);
    KS50::BindFunction(L, "GetBWGameModeName", this, &Settings::GetEmptyName);
    KS50::BindFunction(L, "GetBWMedalName", this, &Settings::GetEmptyName);
}

str Settings::GetUserString(const str& key, const str& defaultValue, int profile) {
    return mPrefs->GetStrPreference(key, defaultValue, profile);
}

void Settings::SetUserString(const str& key, const str& value, int profile, bool commit) {
    mPrefs->SetStrPreference(key, value, profile, commit);
}

int Settings::GetUserInt(const str& key, int defaultValue, int profile) {
    return mPrefs->GetIntPreference(key, defaultValue, profile);
}

void Settings::SetUserInt(const str& key, int value, int profile, bool commit) {
    mPrefs->SetIntPreference(key, value, profile, commit);
}

bool Settings::GetUserBool(const str& key, bool defaultValue, int profile) {
    return GetUserInt(key, defaultValue ? 1 : 0, profile) != 0;
}

void Settings::SetUserBool(const str& key, bool value, int profile, bool commit) {
    SetUserInt(key, value ? 1 : 0, profile, commit);
}

void Settings::Commit() { mPrefs->Commit(); }

int Settings::GetNumUsers() const { return mPrefs->GetNumUsers(); }

int Settings::GetCurrentUser() { return mPrefs->GetCurrentUser(); }

str Settings::GetUserName(int index) { return GetUserString("name", kDefaultUserName, index); }

str Settings::GetCurrentUserName() { return GetUserName(kCurrent); }

str Settings::GetUserIdentifier(int index) { return GetUserString("useridentificator", "default", index); }

bool Settings::IsNameInUse(const str& name) {
    const int count = GetNumUsers();
    for (int i = 0; i < count; ++i) {
        if (IsSameUserName(GetUserString("name", str(), i), name)) return true;
    }
    return false;
}

bool Settings::IsUserNameTaken(const str& name) {
    for (int i = 0; i < kUserNameSlots; ++i) {
        if (IsSameUserName(GetUserString("user_name", str(), i), name)) return true;
    }
    return false;
}

str Settings::MakeUserIdentifier(int newIndex) {
    // The identifier names the profile's save files: two profiles made in one
    // second must not share them, nor may a profile started over get its old ones back.
    int64_t id = static_cast<int64_t>(std::time(nullptr));
    for (;;) {
        const str text = str::sprintf("%lld", static_cast<long long>(id));
        bool taken = KS50::FileExists(str("user:gamestate_") + text + ".dat");
        for (int i = 0; i < newIndex && !taken; ++i) taken = GetUserIdentifier(i) == text;
        taken = taken || std::find(mDeletedIdentifiers.begin(), mDeletedIdentifiers.end(), text) !=
                             mDeletedIdentifiers.end();
        if (!taken) return text;
        ++id;
    }
}

str Settings::RecoverProfiles() {
    const str names = ListProfilesAgain(*mPrefs);
    Commit();
    return names;
}

void Settings::TellChangeNotKept() {
    // The last write tells the next start instead.
    if (mEnding || EarlyQuit()) return;
    TellProfileChangeNotKept(mPrefs->GetPath(), mPrefs->GetLastWriteError());
}

bool Settings::CreateNewUser(const str& name) {
    const int index = GetNumUsers();
    const int current = GetCurrentUser();
    const int notKept = mPrefs->GetChangesNotKept();
    int previous = current;
    if (previous < 0) previous = kGlobal;
    // One commit: a profile is kept whole or not at all.
    SetUserString("useridentificator", MakeUserIdentifier(index), index, false);
    SetUserString("name", name, index, false);
    for (int group : kStoredGroups) {
        SetUserInt(VolumeKey(group), GetUserInt(VolumeKey(group), StoredVolumeDefault(group), previous), index,
                   false);
    }
    SetUserInt("fullscreen", GetUserInt("fullscreen", 1, previous), index, false);
    SetUserInt("soundoff", GetUserInt("soundoff", 0, previous), index, false);
    SetCurrentUser(index);
    SetUserString("user_name", name, index, true);
    if (mPrefs->GetChangesNotKept() == notKept) return true;
    // Listed now, it would be gone at the next start with whatever was played on it.
    if (GetNumUsers() > index) mPrefs->DeleteUser(index);
    SetCurrentUser(current < GetNumUsers() ? current : -1);
    return false;
}

void Settings::SetCurrentUser(int index) {
    if (index >= GetNumUsers()) return;
    mPrefs->SetCurrentUser(index);
    if (index < 0) return;
    mHiscores->SetUserField(KS50::TBwHiscores::kUserFieldCurrentPlayer, GetCurrentUserName());
    ApplyVolumes();
    // The game's own sound follows the player too, as at the start: her mute
    // and volumes, not those of the player before her.
    ApplySoundSettings();
}

void Settings::ChangeCurrentUserName(const str& name) { SetUserString("name", name, kCurrent, true); }

void Settings::DeleteUser(int index) {
    // Scripts may pass any number: a missing profile's name is the default
    // one, and deleting in its name would hit a real profile called that.
    if (index < 0 || index >= GetNumUsers()) return;
    // By the deleted profile's name: the game also deletes a profile that is not the current one.
    const str name = GetUserName(index);
    // Lines of a name that another profile answers to as well are that one's
    // too: a list kept from before names differing in case alone were refused.
    bool nameShared = false;
    for (int i = 0; i < GetNumUsers() && !nameShared; ++i)
        nameShared = i != index && IsSameUserName(GetUserName(i), name);
    if (!nameShared) ScoreTable::Instance().RemoveUser(name);
    mHiscores->DeleteUser(name);
    SetUserString("user_name", str(), index, true);
    // Its saves go with it: left behind, they would bring it back after a
    // damaged database. Unless another profile names the same files.
    const str identifier = GetUserIdentifier(index);
    bool shared = false;
    for (int i = 0; i < GetNumUsers() && !shared; ++i)
        shared = i != index && GetUserIdentifier(i) == identifier;
    if (!shared) RemoveProfileStateFiles(identifier);
    mDeletedIdentifiers.push_back(identifier);
    mPrefs->DeleteUser(index);
    int current = index - 1;
    if (current < 0) current = GetNumUsers() - 1;
    SetCurrentUser(current);
}

bool Settings::IsReplaceableDefault(int index) {
    if (index < 0 || index >= GetNumUsers()) return false;
    const str name = GetUserName(index);
    if (name != kDefaultUserName) return false;
    // The volumes, "soundoff" and "fullscreen" go over to the new profile; the mute does not.
    if (GetUserInt("sound_enabled", 1, index) != 1) return false;
    if (ScoreTable::Instance().HasPointsOf(name)) return false;
    for (const auto& table : mHiscores->Tables())
        for (const KS50::TBwHiscoreRow& row : table.second.rows)
            if (row.name == name) return false;
    const auto medals = mHiscores->Medals().find(name);
    if (medals != mHiscores->Medals().end() && !medals->second.medals.empty()) return false;
    return !ProfileStateFilesHoldPlay(GetUserIdentifier(index));
}

void Settings::ResetCurrentUserProgress() {
    const str name = GetCurrentUserName();
    DeleteUser(GetCurrentUser());
    CreateNewUser(name);
    // The new identifier has no files yet, so this is a new game.
    GameState::Create(0);
    GameState::Instance().Save(0);
    GameState::Instance().Save(1);
    GameHooks& hooks = GetGameHooks();
    if (hooks.HasLogicalSequence()) {
        hooks.RestoreLogicalBlock(0);
        hooks.SetRestoringState(false);
    }
}

float Settings::GetVolume(int group) {
    const int stored = GetUserInt(VolumeKey(group), group == svtVoiceOvers ? 950 : 850, kCurrent);
    return remap<int, float>(stored, 0, 1000, 0.0f, 1.0f);
}

void Settings::SetVolume(int group, float v) {
    const int stored = remap<float, int>(std::sqrt(v), 0.0f, 1.0f, 0, 1000);
    if (remap<int, float>(stored, 0, 1000, 0.0f, 1.0f) == GetVolume(group)) return;
    SetUserInt(VolumeKey(group), stored, kCurrent, false);
    ApplySoundSettings();
}

bool Settings::IsSoundMuted() { return GetUserInt("sound_enabled", 1, kCurrent) == 0; }

void Settings::SetSoundMuted(bool muted) {
    if (muted == IsSoundMuted()) return;
    SetUserInt("sound_enabled", muted ? 0 : 1, kCurrent, true);
    ApplySoundSettings();
}

void Settings::ToggleSoundMute() {
    const int value = (GetUserInt("soundoff", 0, kCurrent) + 1) % 2;
    KS50::TGameState* state = KS50::TGameState::GetInstance();
    if (state) state->SetStateInt("mute", value);
    SetUserInt("soundoff", value, kCurrent, true);
    if (KS50::TSoundManager* engine = KS50::TSoundManager::GetInstance()) {
        engine->SetMasterVolume(state && state->QueryMuteGame() ? 0.0f : 1.0f);
    }
}

void Settings::ApplySoundSettings() {
    ExtendedSoundManager* manager = ExtendedSoundManager::Instance();
    if (!manager) return;
    manager->SetMuted(IsSoundMuted());
    for (int group = 0; group < svtGroupCount; ++group) manager->SetGroupVolume(group, GetVolume(group));
}

void Settings::ApplyVolumes() {
    KS50::TSoundManager* engine = KS50::TSoundManager::GetInstance();
    if (!engine) return;
    for (int group : kStoredGroups) {
        engine->SetGroupVolume(group, GetUserInt(VolumeKey(group), StoredVolumeDefault(group), kCurrent) / 1000.0f);
    }
    engine->SetMasterVolume(GetUserInt("soundoff", 0, kCurrent) != 0 ? 0.0f : 1.0f);
}

bool Settings::IsFullScreen() const {
    const KS50::TPlatform* platform = KS50::TPlatform::GetInstance();
    return platform && platform->IsFullScreen();
}

bool Settings::ToggleFullScreen() {
    KS50::TPlatform* platform = KS50::TPlatform::GetInstance();
    if (!platform) return false;
    const bool wanted = !platform->IsFullScreen();
    if (!platform->SetFullScreen(wanted)) {
        // The preference follows the display, which stayed as it was; full
        // screen asked for and not given is told, the reason being logged.
        StoreFullScreenState();
        if (wanted)
            GetGameHooks().TellPlayer(Localize("options@ttl@no_full_screen"),
                                      Localize("options@dlc@no_full_screen"));
        return false;
    }
    SetUserInt("fullscreen", wanted ? 1 : 0, kGlobal, true);
    return true;
}

void Settings::SetFullScreen(bool fullScreen) {
    if (fullScreen != IsFullScreen()) ToggleFullScreen();
}

void Settings::StoreFullScreenState() { SetUserInt("fullscreen", IsFullScreen() ? 1 : 0, kGlobal, true); }

bool Settings::ToggleLetterbox() {
    KS50::TPlatform* platform = KS50::TPlatform::GetInstance();
    if (!platform) return false;
    const bool wanted = !platform->IsLetterbox();
    if (!platform->SetLetterbox(wanted)) return false;
    SetUserInt("letterbox", wanted ? 1 : 0, kGlobal, true);
    return true;
}

void Settings::ApplyDisplaySettings() {
    if (KS50::TPlatform* platform = KS50::TPlatform::GetInstance()) {
        int width = 0;
        int height = 0;
        bool fullScreen = false;
        int depth = 0;
        platform->GetDisplayMode(width, height, fullScreen, nullptr, &depth);
        platform->SetDisplayMode(kScreenRect.right, kScreenRect.bottom, GetUserInt("fullscreen", 1, kGlobal) == 1,
                                 false, depth);
    }
    ApplyVolumes();
}

uint32_t Settings::SetCurrentGameMode(uint32_t mode) {
    if (mode < 2) mGameMode = mode;
    return mode;
}

double Settings::SetCurrentGameModeFromScript(double mode) {
    SetCurrentGameMode(static_cast<uint32_t>(KS50::LuaBinding::ToInteger(mode)));
    return mode;
}

void Settings::QuitToMainMenu() {
    KS50::TPlatform* platform = KS50::TPlatform::GetInstance();
    KS50::TWindowManager* manager = platform ? platform->GetWindowManager() : nullptr;
    if (!manager) return;
    while (KS50::TModalWindow* top = manager->GetTopModalWindow()) {
        if (!top->GetParent()) break;
        manager->DoPopModal(top->GetUniqueName());
        // A window the stack would not let go of ends the loop.
        if (manager->GetTopModalWindow() == top) break;
    }
}

int Settings::NumMedalsToSubmit() { return mHiscores->NumMedalsToSubmit(); }

int Settings::NumEarnedMedals() { return mHiscores->NumEarnedMedals(); }

str Settings::GetMedalName(int index) {
    str name;
    mHiscores->GetMedal(index, &name);
    return name;
}

int Settings::GetMedalType(int index) {
    int type = 0;
    mHiscores->GetMedal(index, nullptr, &type);
    return type;
}

str Settings::GetMedalGameMode(int index) {
    str mode;
    mHiscores->GetMedal(index, nullptr, nullptr, &mode);
    return mode;
}

str Settings::GetMedalGameData(int index) {
    str data;
    mHiscores->GetMedal(index, nullptr, nullptr, nullptr, &data);
    return data;
}

void Settings::LoadGameLocations() {
    for (std::vector<str>& chapter : mGameLocations) chapter.clear();
    KS50::TScript* script = GetGameScript();
    static const char kLocations[] = "scripts/game_locations.lua";
    if (!script || !script->RunScript(kLocations)) {
        // Missing data is the usual cause: the message says where they were sought.
        RaiseFatalError(
            str::sprintf("Can not read game locations: %s in %s", kLocations, KS50::GetDataFolder().c_str()));
    }
    std::unique_ptr<KS50::TLuaTable> table(script->GetGlobalTable("game_locations"));
    if (!table) RaiseFatalError("Can not read game locations table");
    unsigned count = table->GetLength();
    if (count > kChapterCount) {
        KS50::LogLine(str::sprintf("game_locations has %u chapters; those after the ninth are ignored", count).c_str());
        count = kChapterCount;
    }
    for (unsigned k = 1; k <= count; ++k) {
        std::unique_ptr<KS50::TLuaTable> chapter(table->GetTable(static_cast<double>(k)));
        if (!chapter) continue;
        const unsigned names = chapter->GetLength();
        for (unsigned j = 1; j <= names; ++j) {
            const str name = chapter->GetString(static_cast<double>(j), str());
            if (name.byteLength() == 0) RaiseFatalError("Empty name in location table");
            mGameLocations[k - 1].push_back(name);
        }
    }
}

unsigned Settings::GetLocationCount(uint32_t chapter) const {
    return chapter < kChapterCount ? static_cast<unsigned>(mGameLocations[chapter].size()) : 0;
}

bool Settings::IsLocationInChapter(const str& name, uint32_t chapter) const {
    if (chapter >= kChapterCount) return false;
    for (const str& location : mGameLocations[chapter]) {
        if (location == name) return true;
    }
    return false;
}

}  // namespace lantern_works
