/*
 * Builds ambient sounds from Lua tables and plays their variants at random. The manager adds
 * itself to the platform's tasks; its Run calls Update on each sound unless suspended. Update
 * looks at the running instances or the elapsed clock time and calls Trigger, which draws a
 * period, a variant and a volume from the sound manager's generator. Started instances stay
 * listed, so that disabling or destroying a sound can stop them.
 */
#include "engine/core/AmbientSound.h"

#include "core/foundation/TPlatform.h"
#include "core/lua/TLuaTable.h"
#include "engine/core/Common.h"
#include "engine/core/ExtendedSoundManager.h"
#include "engine/core/LuaReaders.h"
#include "engine/core/Settings.h"
#include "engine/visualitem/ClockStack.h"

namespace lantern_works {

using KS50::str;

namespace {

// A 32-bit draw as a value in [0, 1).
constexpr double kDrawScale = 2.3283063671497593e-10;

}  // namespace

AmbientSound::AmbientSound(KS50::TLuaTable& table) {
    ForEachSubtable(table, "variants", *this, &AmbientSound::ReadVariant, true);
    float sum = 0.0f;
    for (const Variant& variant : mVariants) sum += variant.probability;
    // Scales the shares to add up to 1, the range Trigger draws from: 1 and 3 become 0.25 and
    // 0.75. A sum of 0 is left alone, as it cannot be divided by.
    if (sum > 0.0f) {
        for (Variant& variant : mVariants) variant.probability /= sum;
    }
    mName = ReadString(table, "name", str());
    mMinimalVolume = GetNumber<float>(table, "minimal_volume", 0.2f, 0.0f, 1.0f);
    mMaximalVolume = GetNumber<float>(table, "maximal_volume", 0.7f, 0.0f, 1.0f);
    RaiseFatalErrorIf(mMinimalVolume > mMaximalVolume,
                      "Ambient sound's minimal_volume must be smaller than or equal to maximal_volume");
    mEnabled = table.GetBool("enabled", true);
    mLooped = table.GetBool("looped", false);
    if (!mLooped) {
        mMinimalPeriod = GetBoundedUnsigned(table, "minimal_period", 1000);
        mMaximalPeriod = GetBoundedUnsigned(table, "maximal_period", 2000);
        RaiseFatalErrorIf(mMaximalPeriod < mMinimalPeriod,
                          "Ambient sound's minimal_period must be smaller than or equal to maximal_period");
    }
}

AmbientSound::~AmbientSound() { StopAll(); }

void AmbientSound::ReadVariant(KS50::TLuaTable& table) {
    Variant variant;
    variant.probability = GetNumber<float>(table, "probability", 1.0f, 0.0f, 100000.0f);
    const str file = ReadString(table, "sound_file", str());
    if (file.byteLength() > 0) variant.sound = MakeExtendedSound(file, true, svtAmbientSounds);
    mVariants.push_back(variant);
}

void AmbientSound::SetEnabled(bool enabled) {
    if (enabled == mEnabled) return;
    mEnabled = enabled;
    if (!enabled) StopAll();
}

void AmbientSound::StopAll() {
    for (Instance& playing : mInstances) playing.instance->Stop();
    mInstances.clear();
}

void AmbientSound::Update() {
    // Ended instances go first, because a looped sound starts again only once the list is empty.
    mInstances.remove_if([](const Instance& playing) { return playing.instance->HasEnded(); });
    if (mLooped) {
        if (mInstances.empty()) Trigger();
        return;
    }
    const uint32_t now = GetClockStack()->GetCurrentClock()->GetTime();
    // Unsigned subtraction stays right when the clock wraps: from 4294967290 to 10 is 16.
    // mNextPeriod starts at 0, so the first Update triggers without waiting.
    if (now - mLastTrigger < mNextPeriod) return;
    mLastTrigger = now;
    Trigger();
}

void AmbientSound::Trigger() {
    if (!mEnabled) return;
    ExtendedSoundManager* manager = ExtendedSoundManager::Instance();
    if (!manager) return;
    KS50::TMersenneTwister& random = manager->GetRandom();
    // Adding 1.0 lets the maximum itself be drawn, and as a double it cannot wrap. With 1000 and
    // 2000, a draw of 0.5 gives 500.5, cut to 500, so 1500. Set before the pick, so a silent
    // variant is followed by a new period too.
    mNextPeriod = mMinimalPeriod + static_cast<uint32_t>(static_cast<double>(mMaximalPeriod - mMinimalPeriod + 1.0) *
                                                         random.NextReal53());
    const double x = random.NextUInt32() * kDrawScale;
    const Variant* chosen = nullptr;
    double sum = 0.0;
    // Takes the first variant whose running sum reaches x: with shares 0.25 and 0.75, an x of 0.6
    // takes the second. Float rounding can leave the total just under 1, so a high x may choose
    // none.
    for (const Variant& variant : mVariants) {
        sum += variant.probability;
        if (x <= sum) {
            chosen = &variant;
            break;
        }
    }
    if (!chosen || !chosen->sound) return;
    const double y = random.NextUInt32() * kDrawScale;
    const float volume = static_cast<float>(mMinimalVolume + (mMaximalVolume - mMinimalVolume) * y);
    mInstances.push_back(Instance{chosen->sound->Play(mLooped, volume, 0, 0, 0)});
}

AmbientSoundManager::AmbientSoundManager() {
    if (KS50::TPlatform* platform = KS50::TPlatform::GetInstance()) platform->AddTask(this);
    if (Settings* settings = Settings::Instance()) {
        Subscribe(settings->GetPausedEvent(),
                  new SimpleHandler<AmbientSoundManager>(this, &AmbientSoundManager::OnGamePaused));
        Subscribe(settings->GetResumedEvent(),
                  new SimpleHandler<AmbientSoundManager>(this, &AmbientSoundManager::OnGameResumed));
    }
}

AmbientSoundManager::~AmbientSoundManager() {
    // Leaves the task list before the sounds are deleted, as Run walks mSounds.
    if (KS50::TPlatform* platform = KS50::TPlatform::GetInstance()) platform->RemoveTask(this);
    for (AmbientSound* sound : mSounds) delete sound;
    mSounds.clear();
    if (Settings* settings = Settings::Instance()) {
        Unsubscribe(settings->GetPausedEvent(),
                    new SimpleHandler<AmbientSoundManager>(this, &AmbientSoundManager::OnGamePaused));
        Unsubscribe(settings->GetResumedEvent(),
                    new SimpleHandler<AmbientSoundManager>(this, &AmbientSoundManager::OnGameResumed));
    }
}

void AmbientSoundManager::Load(KS50::TLuaTable& list) { ForEachSubtable(list, *this, &AmbientSoundManager::AddSound); }

void AmbientSoundManager::AddSound(KS50::TLuaTable& table) { mSounds.push_back(new AmbientSound(table)); }

// Disabling also stops what is playing, while SetSuspended only halts the updates.
void AmbientSoundManager::SetEnabled(bool enabled) {
    mSuspended = !enabled;
    for (AmbientSound* sound : mSounds) sound->SetEnabled(enabled);
}

bool AmbientSoundManager::Run() {
    if (!mSuspended) {
        for (AmbientSound* sound : mSounds) sound->Update();
    }
    return true;
}

void AmbientSoundManager::OnGamePaused() {
    // Keeps a suspension from before the pause, so that OnGameResumed leaves it in place. Pauses
    // and resumes must alternate: a second pause in a row would store the first one's suspension.
    mSuspendedBeforePause = mSuspended;
    mSuspended = true;
}

void AmbientSoundManager::OnGameResumed() {
    if (!mSuspendedBeforePause) mSuspended = false;
}

}  // namespace lantern_works
