#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/foundation/str.h"
#include "engine/core/Events.h"

namespace KS50 {
class TBwHiscores;
class TPrefsDB;
}  // namespace KS50

namespace lantern_works {

// A profile name in lower case: the letters of Latin (ASCII, Latin-1 and
// Latin Extended-A), Greek (a capital sigma that ends a word becomes the final
// one) and Cyrillic, which the default font draws; anything else, and bytes of
// no well-formed character, stay as they are.
KS50::str LowerCaseName(const KS50::str& name);

// Whether two profile names name one player: equal once lowered
// (LowerCaseName). Typed names are kept in lower case while a default or
// found-again profile's name is not, and the score table keys its lines by name.
bool IsSameUserName(const KS50::str& a, const KS50::str& b);

// The keeper of player profiles and preferences: the preferences database
// and the hi-score store with the game's keys and defaults on them, the
// volumes, mute and display mode, four application events and the chapters'
// game locations. Profiles are numbered from 0; a profile argument of -1 is
// the global table, -2 the current profile. Main thread only.
class Settings {
public:
    static constexpr unsigned kChapterCount = 9;
    // The name of a profile that has none, and of the default profile.
    static constexpr const char* kDefaultUserName = "Emma";

    static void Create();
    static Settings* Instance() { return sInstance; }
    static void Destroy();
    ~Settings();

    SubscriberList& GetFullScreenActivationEvent() { return mFullScreenActivationEvent; }
    SubscriberList& GetPausedEvent() { return mPausedEvent; }
    SubscriberList& GetResumedEvent() { return mResumedEvent; }
    SubscriberList& GetProfileChangedEvent() { return mProfileChangedEvent; }

    KS50::str GetUserString(const KS50::str& key, const KS50::str& defaultValue, int profile);
    void SetUserString(const KS50::str& key, const KS50::str& value, int profile, bool commit);
    int GetUserInt(const KS50::str& key, int defaultValue, int profile);
    void SetUserInt(const KS50::str& key, int value, int profile, bool commit);
    bool GetUserBool(const KS50::str& key, bool defaultValue, int profile);
    void SetUserBool(const KS50::str& key, bool value, int profile, bool commit);
    void Commit();

    int GetNumUsers() const;
    int GetCurrentUser();
    KS50::str GetUserName(int index);
    KS50::str GetCurrentUserName();
    KS50::str GetUserIdentifier(int index);
    // Both by IsSameUserName.
    bool IsNameInUse(const KS50::str& name);
    bool IsUserNameTaken(const KS50::str& name);
    // False when the profile could not be stored: it is not listed then, and
    // the profile current before is current again.
    bool CreateNewUser(const KS50::str& name);
    void SetCurrentUser(int index);
    void ChangeCurrentUserName(const KS50::str& name);
    // An index outside the profiles does nothing.
    void DeleteUser(int index);
    // Whether the profile is the default one (named "Emma", as made when no
    // name was given) and holds nothing a player would lose: no play in its
    // saves, no points, no hi-scores or medals, and no option that a profile
    // made while it is current does not take over from it. Only such a one
    // gives way to the first player named.
    bool IsReplaceableDefault(int index);
    void ResetCurrentUserProgress();

    float GetVolume(int group);
    // v is the options slider's value, 0..1.
    void SetVolume(int group, float v);
    bool IsSoundMuted();
    void SetSoundMuted(bool muted);
    void ToggleSoundMute();
    void ApplySoundSettings();
    void ApplyVolumes();

    bool IsFullScreen() const;
    // False when the switch failed.
    bool ToggleFullScreen();
    void SetFullScreen(bool fullScreen);
    void StoreFullScreenState();
    bool ToggleLetterbox();
    void ApplyDisplaySettings();

    uint32_t SetCurrentGameMode(uint32_t mode);
    uint32_t GetCurrentGameMode() const { return mGameMode; }

    // From "scripts/game_locations.lua"; a damaged table is fatal.
    void LoadGameLocations();
    // 0 and false for a chapter outside 0-8.
    unsigned GetLocationCount(uint32_t chapter) const;
    bool IsLocationInChapter(const KS50::str& name, uint32_t chapter) const;

    KS50::TBwHiscores& GetHiscores() { return *mHiscores; }

private:
    Settings();
    void RegisterScriptFunctions();
    // The script functions that are not plain members.
    void QuitToMainMenu();
    void LogHighScore() {}
    int NumMedalsToSubmit();
    int NumEarnedMedals();
    KS50::str GetMedalName(int index);
    int GetMedalType(int index);
    KS50::str GetMedalGameMode(int index);
    KS50::str GetMedalGameData(int index);
    KS50::str GetEmptyName() { return KS50::str(); }
    // Answers the number the script passed.
    double SetCurrentGameModeFromScript(double mode);
    void CreateNewUserFromScript(const KS50::str& name) { CreateNewUser(name); }
    // At the first of each run of failed writes: the profiles and options were not kept.
    void TellChangeNotKept();
    // A free identifier for a new profile from the time in seconds.
    KS50::str MakeUserIdentifier(int newIndex);
    // Lists again, after a damaged preferences database that cannot be kept,
    // the profiles whose game-state files survive; answers their names, joined by commas.
    KS50::str RecoverProfiles();

    static Settings* sInstance;

    SubscriberList mFullScreenActivationEvent;
    SubscriberList mPausedEvent;
    SubscriberList mResumedEvent;
    SubscriberList mProfileChangedEvent;
    std::unique_ptr<KS50::TPrefsDB> mPrefs;
    // Gone with this object: what waits for a notice to be seen then does nothing.
    std::shared_ptr<char> mAlive = std::make_shared<char>();
    std::unique_ptr<KS50::TBwHiscores> mHiscores;
    uint32_t mGameMode = 0;
    std::vector<KS50::str> mGameLocations[kChapterCount];
    // Of the profiles deleted in this session: their files are gone, but a
    // profile started over still gets an identifier of its own.
    std::vector<KS50::str> mDeletedIdentifiers;
    // The game is ending: nobody sees a notice any more.
    bool mEnding = false;
};

}  // namespace lantern_works
