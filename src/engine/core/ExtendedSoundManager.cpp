/*
 * Plays the game's sounds and music from tables that a Lua script returns. The platform calls Run
 * as a task; a refresh first moves the ducking factor, then starts or retires music, then applies
 * volumes to the playing instances and drops the finished ones. GetVolume joins group volume and
 * ducking factor. Setting a package replaces mMusicList: a playing track is cross-faded at once,
 * while silence is filled later by UpdateMusic.
 */
#include "engine/core/ExtendedSoundManager.h"

#include <algorithm>
#include <lua.hpp>
#include <memory>

#include "core/foundation/TPlatform.h"
#include "core/lua/LuaBind.h"
#include "core/lua/TLuaTable.h"
#include "core/lua/TScript.h"
#include "core/sound/TSoundManager.h"
#include "engine/core/Common.h"
#include "engine/core/GameScript.h"
#include "engine/core/LuaReaders.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/visualitem/ClockStack.h"

namespace lantern_works {

using KS50::str;

namespace {

constexpr float kDefaultGroupVolume = 0.85f;
// At the default group volume ducked music plays at 0.85 * 0.25 = 0.2125; the way from 1 down to
// 0.25 takes three seconds.
constexpr float kDuckedMusicFactor = 0.25f;
// The ducking factor moves a quarter per second.
constexpr float kDuckingPerMs = 0.25f / 1000.0f;
constexpr uint32_t kCrossFadeMs = 2000;

// "play_from_database" (name, loop, volume, tag, fade-in): missing numbers
// read as 0, so a call without a volume plays silently.
void PlayFromDatabase(const str& name, bool loop, double volume, double tag, double fadeIn) {
    // Lua numbers arrive as doubles, and a plain cast of a negative or too large one to an
    // unsigned type is undefined in C++.
    PlaySoundFromDatabase(name, loop, static_cast<float>(volume), SaturateToUnsigned(tag), SaturateToUnsigned(fadeIn));
}

}  // namespace

ExtendedSoundManager* ExtendedSoundManager::sInstance = nullptr;

void ExtendedSoundManager::Create() {
    ClockStackGuard musicClock(ClockStack::ctMusicClock);
    Destroy();
    // The pointer is not kept here because the constructor stores it in sInstance itself.
    new ExtendedSoundManager();
}

void ExtendedSoundManager::Destroy() { delete sInstance; }

uint32_t ExtendedSoundManager::Now() { return GetClockStack()->GetCurrentClock()->GetTime(); }

ExtendedSoundManager::ExtendedSoundManager() {
    for (float& volume : mGroupVolumes) volume = kDefaultGroupVolume;
    // sInstance is still null here, so code reached from the configuration cannot get at the
    // half-built manager.
    if (KS50::TScript* script = GetGameScript()) ReadConfiguration(*script);
    sInstance = this;
    if (KS50::TSoundManager* engine = KS50::TSoundManager::GetInstance()) {
        engine->SetMasterVolume(1.0f);
        for (int group = 0; group < svtGroupCount; ++group) engine->SetGroupVolume(group, kDefaultGroupVolume);
    }
    if (KS50::TPlatform* platform = KS50::TPlatform::GetInstance()) {
        mRandom.Seed(NextSeed());
        platform->AddTask(this);
    }
    if (KS50::TScript* script = GetGameScript()) {
        KS50::BindFunction(script->GetRootState(), "play_from_database", &PlayFromDatabase);
    }
    if (Settings* settings = Settings::Instance()) {
        Subscribe(settings->GetPausedEvent(),
                  new SimpleHandler<ExtendedSoundManager>(this, &ExtendedSoundManager::OnGamePaused));
        Subscribe(settings->GetResumedEvent(),
                  new SimpleHandler<ExtendedSoundManager>(this, &ExtendedSoundManager::OnGameResumed));
    }
}

ExtendedSoundManager::~ExtendedSoundManager() {
    if (sInstance == this) sInstance = nullptr;
    if (KS50::TScript* script = GetGameScript()) {
        lua_State* L = script->GetRootState();
        lua_pushnil(L);
        lua_setglobal(L, "play_from_database");
    }
    // Off the task list before the members go, or Run could be called on a dead object.
    if (KS50::TPlatform* platform = KS50::TPlatform::GetInstance()) platform->RemoveTask(this);
    // The instances are shared, so clearing the list alone would not silence one that is held
    // elsewhere.
    for (const ExtendedSoundInstance::Ptr& instance : mInstances) instance->Stop();
    mInstances.clear();
    if (mMusicInstance) mMusicInstance->Stop();
    if (Settings* settings = Settings::Instance()) {
        // The constructor kept no pointer to its handlers; an equal one, with the same object and
        // method, names the subscription to end.
        Unsubscribe(settings->GetPausedEvent(),
                    new SimpleHandler<ExtendedSoundManager>(this, &ExtendedSoundManager::OnGamePaused));
        Unsubscribe(settings->GetResumedEvent(),
                    new SimpleHandler<ExtendedSoundManager>(this, &ExtendedSoundManager::OnGameResumed));
    }
}

void ExtendedSoundManager::ReadConfiguration(KS50::TScript& script) {
    // The script's return value goes through a global because the table is fetched by name;
    // without a table the manager runs with no sounds or packages.
    script.DoLuaString("configuration_script_result = dofile( \"scripts/common_sounds.lua\" )");
    std::unique_ptr<KS50::TLuaTable> result(script.GetGlobalTable("configuration_script_result"));
    if (!result) return;
    if (std::unique_ptr<KS50::TLuaTable> actions{GetSubtable(*result, "action_sounds")}) {
        mDatabase.Load(*actions, svtActionSounds);
    }
    if (std::unique_ptr<KS50::TLuaTable> packages{GetSubtable(*result, "music_lists")}) {
        ForEachSubtable(*packages, *this, &ExtendedSoundManager::ReadMusicPackage);
    }
    if (std::unique_ptr<KS50::TLuaTable> rewards{GetSubtable(*result, "reward_sounds")}) {
        mDatabase.Load(*rewards, svtRewards);
    }
    if (std::unique_ptr<KS50::TLuaTable> voiceOvers{GetSubtable(*result, "voiceovers")}) {
        mDatabase.Load(*voiceOvers, svtVoiceOvers);
    }
}

void ExtendedSoundManager::ReadMusicPackage(KS50::TLuaTable& table) {
    music_package package;
    package.name = ReadString(table, "name", str());
    package.musicPeriode = SaturateToUnsigned(ReadNumber(table, "music_periode", 0));
    std::list<str> files;
    if (std::unique_ptr<KS50::TLuaTable> music{GetSubtable(table, "music")}) AppendStrings(files, *music);
    for (const str& file : files) package.music.push_back(MakeExtendedSound(file, true, svtMusic));
    // Of two packages with one name the first stays.
    mPackages.insert(std::make_pair(package.name, package));
}

float ExtendedSoundManager::GetVolume(int group) const {
    if (group < 0 || group >= svtGroupCount) return 0.0f;
    return group == svtMusic ? mGroupVolumes[group] * mMusicFactor : mGroupVolumes[group];
}

void ExtendedSoundManager::SetGroupVolume(int group, float volume) {
    if (group < 0 || group >= svtGroupCount || mGroupVolumes[group] == volume) return;
    mGroupVolumes[group] = volume;
    // Called directly, not through Run, so a new volume reaches the playing sounds even while the
    // manager is suspended.
    RefreshInstances();
    if (KS50::TSoundManager* engine = KS50::TSoundManager::GetInstance()) engine->SetGroupVolume(group, volume);
}

void ExtendedSoundManager::SetMuted(bool muted) {
    mMuted = muted;
    RefreshInstances();
    if (KS50::TSoundManager* engine = KS50::TSoundManager::GetInstance()) engine->SetMasterVolume(muted ? 0.0f : 1.0f);
}

void ExtendedSoundManager::SetMusicPackage(const str& name) {
    const auto found = mPackages.find(name);
    if (found == mPackages.end()) {
        DebugTrace(str::sprintf("Music package %s not found. thus not playing", name.c_str()),
                   "src/engine/core/extended_sound_manager", 4);
        return;
    }
    mMusicPeriode = found->second.musicPeriode;
    PlayMusicList(std::vector<ExtendedSound::Ptr>(found->second.music.begin(), found->second.music.end()));
    mPreviousPackage = mCurrentPackage;
    mCurrentPackage = name;
}

void ExtendedSoundManager::StopMusic(uint32_t fadeOutMs) {
    if (mMusicInstance) {
        // Letting go of the instance starts the pause now, not at the end of the fade: with a
        // period of 5000 and a fade of 2000 the next track may start 3000 ms after the fade.
        mMusicInstance->FadeOut(fadeOutMs);
        mMusicInstance.reset();
    }
    mLastMusicEnd = Now();
}

void ExtendedSoundManager::SuspendMusic(bool suspend) {
    if (suspend) {
        // An empty list gives PickMusicTrack nothing to choose, so the track fades and UpdateMusic
        // starts no other.
        PlayMusicList(std::vector<ExtendedSound::Ptr>());
    } else if (mMusicList.empty()) {
        SetMusicPackage(mCurrentPackage);
    }
}

void ExtendedSoundManager::PlayMusicList(const std::vector<ExtendedSound::Ptr>& tracks) {
    mMusicList = tracks;
    // With no music playing only the list changes; UpdateMusic picks from it once the pause is
    // over.
    if (!mMusicInstance) return;
    const ExtendedSound::Ptr track = PickMusicTrack();
    if (track && track->IsPlayedBy(*mMusicInstance)) return;
    // Without a new track the fading one stays the music until it has faded.
    mMusicInstance->FadeOut(kCrossFadeMs);
    if (track) {
        mMusicInstance = track->Play(false, 1.0f, 0, kCrossFadeMs, 0);
        mCurrentTrack = track;
    }
}

bool ExtendedSoundManager::Run() {
    if (!mSuspended) RefreshInstances();
    return true;
}

void ExtendedSoundManager::RefreshInstances() {
    UpdateDucking();
    UpdateMusic();
    for (auto it = mInstances.begin(); it != mInstances.end();) {
        // A false answer retires the instance; erase returns the next iterator, so the loop
        // neither skips one nor touches a freed node.
        if ((*it)->ApplyVolume()) {
            ++it;
        } else {
            (*it)->Stop();
            it = mInstances.erase(it);
        }
    }
}

void ExtendedSoundManager::UpdateDucking() {
    const uint32_t now = Now();
    // Unsigned subtraction stays right when the clock wraps: from 4294967290 to 5 it gives 11.
    const uint32_t elapsed = now - mLastDuckingTime;
    mLastDuckingTime = now;
    // A count and not a flag: with two overlapping voice-overs the music stays low until both have
    // ended.
    const float target = mDuckingCount != 0 ? kDuckedMusicFactor : 1.0f;
    const float step = static_cast<float>(elapsed) * kDuckingPerMs;
    if (mMusicFactor > target) {
        // The clamp stops at the target: after 100 ms the step is 0.025, and 0.26 becomes 0.25
        // instead of 0.235.
        mMusicFactor = std::max(target, mMusicFactor - step);
    } else if (mMusicFactor < target) {
        mMusicFactor = std::min(target, mMusicFactor + step);
    }
}

void ExtendedSoundManager::UpdateMusic() {
    const uint32_t now = Now();
    if (mMusicInstance) {
        if (!mMusicInstance->HasEnded()) return;
        mLastMusicEnd = now;
        mMusicInstance.reset();
    }
    // The pause counts from the refresh that noticed the end; an empty list answers null below and
    // is asked again on the next refresh.
    if (now - mLastMusicEnd < mMusicPeriode) return;
    if (const ExtendedSound::Ptr track = PickMusicTrack()) {
        mMusicInstance = track->Play(false, 1.0f, 0, 0, 0);
        mCurrentTrack = track;
    }
}

ExtendedSound::Ptr ExtendedSoundManager::PickMusicTrack() {
    const size_t count = mMusicList.size();
    if (count == 0) return ExtendedSound::Ptr();
    if (count == 1) return mMusicList[0];
    // Two tracks alternate; without a current track, or with one from another list, the first is
    // taken.
    if (count == 2) return mCurrentTrack && mMusicList[0]->IsSameSound(*mCurrentTrack) ? mMusicList[1] : mMusicList[0];
    // A list that holds nothing but the current track would draw for ever.
    if (mCurrentTrack && std::all_of(mMusicList.begin(), mMusicList.end(), [this](const ExtendedSound::Ptr& track) {
            return track->IsSameSound(*mCurrentTrack);
        })) {
        return mMusicList[0];
    }
    for (;;) {
        // A draw of 0.7 from three tracks gives index 2. A hit on the current track is drawn
        // again, which ends because the check above found another one; a file listed twice has
        // twice the chance.
        const ExtendedSound::Ptr& track =
            mMusicList[static_cast<size_t>(mRandom.NextReal53() * static_cast<double>(count))];
        if (!mCurrentTrack || !track->IsSameSound(*mCurrentTrack)) return track;
    }
}

}  // namespace lantern_works
