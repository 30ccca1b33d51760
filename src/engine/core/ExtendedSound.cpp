/*
 * Plays named or file-based sounds through the engine, with a game-side volume, fades and ducking
 * laid over each playback. PlaySoundFromDatabase tells the listeners, picks a random variant and
 * goes through ExtendedSound::Play, which starts an instance and hands it to the sound manager.
 * From then on ApplyVolume must be called repeatedly: it advances the fade, sends a changed volume
 * to the engine and stops the playback once a fade-out is done. An instance counts as ended as
 * soon as it holds no engine instance, whether it was stopped, reported finished by the engine or
 * never started.
 */
#include "engine/core/ExtendedSound.h"

#include <memory>
#include <utility>

#include "core/lua/TLuaTable.h"
#include "core/sound/TSound.h"
#include "engine/core/Common.h"
#include "engine/core/ExtendedSoundManager.h"
#include "engine/core/LuaReaders.h"
#include "engine/visualitem/BasicSequencer.h"

namespace lantern_works {

using KS50::str;

ExtendedSound::Ptr ExtendedSound::Create(const str& file, bool streaming, SoundVolumeTypes group) {
    // Never "inmemory": every game sound streams from its file.
    const str name = file + str::sprintf("?group=%i", static_cast<int>(group));
    // The second argument is the opposite of streaming, so the flag has to be inverted here.
    boost::shared_ptr<KS50::TSound> sound = KS50::TSound::Get(name, !streaming);
    RaiseFatalErrorIf(!sound, str::sprintf("Unable to open sound file '%s'", name.c_str()));
    return Ptr(new ExtendedSound(sound, group, name));
}

ExtendedSound::Ptr MakeExtendedSound(const str& file, int streaming, int group) {
    return ExtendedSound::Create(file, streaming != 0, static_cast<SoundVolumeTypes>(group));
}

// The engine's duration is in seconds: 2.5 becomes 2500, and a fraction of a millisecond is cut
// off.
uint32_t ExtendedSound::GetDurationMs() const {
    return SaturateToUnsigned(static_cast<double>(mSound->GetDuration()) * 1000.0);
}

// The compared name includes the "?group=" suffix, so the same file opened in two groups counts as
// two different sounds.
bool ExtendedSound::IsPlayedBy(const ExtendedSoundInstance& instance) const {
    return instance.GetSound() && instance.GetSound()->mName == mName;
}

boost::shared_ptr<ExtendedSoundInstance> ExtendedSound::Play(bool loop, float volume, uint32_t tag,
                                                             uint32_t fadeInMs, uint32_t startOffsetMs) {
    ExtendedSoundManager* manager = ExtendedSoundManager::Instance();
    ExtendedSoundInstance::Ptr instance = ExtendedSoundInstance::Create(
        shared_from_this(), loop, volume, tag, fadeInMs, startOffsetMs, manager != nullptr);
    // An instance that ended at once, such as a one-shot started past its end, is handed over as
    // well.
    if (manager) manager->AddInstance(instance);
    return instance;
}

ExtendedSoundInstance::ExtendedSoundInstance(const ExtendedSound::Ptr& sound, uint32_t tag)
    : mSound(sound), mTag(tag) {}

ExtendedSoundInstance::Ptr ExtendedSoundInstance::Create(const ExtendedSound::Ptr& sound, bool loop,
                                                         float volume, uint32_t tag, uint32_t fadeInMs,
                                                         uint32_t startOffsetMs, bool start) {
    // The shared pointer must own the instance before Start registers the callback, because
    // OnSoundEvent calls shared_from_this.
    Ptr instance(new ExtendedSoundInstance(sound, tag));
    if (start) {
        instance->Start(loop, volume, fadeInMs, startOffsetMs);
    } else {
        instance->mVolume = volume;
    }
    return instance;
}

void ExtendedSoundInstance::Start(bool loop, float volume, uint32_t fadeInMs, uint32_t startOffsetMs) {
    // Set before ApplyVolume below, so that the first volume the engine gets already includes the
    // fade-in.
    if (fadeInMs > 0) mFade = MakeBasicSequencer(fadeInMs, 0, true, false);
    mVolume = volume;
    // A one-shot start at or past the end makes no engine instance: ended from the start.
    if (!loop && startOffsetMs >= mSound->GetDurationMs()) return;
    mEngineInstance = mSound->GetSound()->Play(loop);
    if (!mEngineInstance) return;
    mEngineInstance->SetCallBack(this);
    // The engine takes seconds, so 1500 ms becomes 1.5. A looping sound ignores the offset and
    // starts at its beginning.
    if (!loop && startOffsetMs > 0) mEngineInstance->SetPosition(static_cast<float>(startOffsetMs) / 1000.0f);
    ApplyVolume();
}

ExtendedSoundInstance::~ExtendedSoundInstance() {
    mFade.reset();
    Stop();
    mCompletionEvent.clear();
}

// On an ended instance this only stores the value. On a running one it also advances the fade, so
// it can stop a playback whose fade-out has just finished.
void ExtendedSoundInstance::SetVolume(float volume) {
    if (volume == mVolume) return;
    mVolume = volume;
    ApplyVolume();
}

void ExtendedSoundInstance::FadeOut(uint32_t ms) {
    if (mFade && mFadingOut) return;
    if (mFade) {
        mFade->Update();
        // Lets the fade-out start at the level the fade-in had reached. At progress 0.3 the offset
        // is 0.7, so the new fade begins at 1 - 0 - 0.7 = 0.3 and reaches silence at progress 0.3.
        // The instance still ends only when the whole fade-out has run.
        mReversalOffset = 1.0f - mFade->GetProgress();
    }
    mFade = MakeBasicSequencer(ms, 0, true, false);
    mFadingOut = true;
}

void ExtendedSoundInstance::Stop() {
    if (!mEngineInstance) return;
    mEngineInstance->Stop(0.0f);
    Release();
}

void ExtendedSoundInstance::Release() {
    // Clearing the flag before counting down makes each MarkDucking count match exactly one
    // release, however the playback ends.
    if (mDucking) {
        mDucking = false;
        if (ExtendedSoundManager* manager = ExtendedSoundManager::Instance())
            manager->CountDuckingSound(false);
    }
    mEngineInstance.reset();
}

void ExtendedSoundInstance::MarkDucking() {
    // An ended instance must not be counted, since no later Release would take the count back.
    if (!mEngineInstance || mDucking) return;
    mDucking = true;
    if (ExtendedSoundManager* manager = ExtendedSoundManager::Instance()) manager->CountDuckingSound(true);
}

float ExtendedSoundInstance::ComputeVolume() const {
    float fade = 1.0f;
    if (mFade) {
        const float progress = mFade->GetProgress();
        fade = (mFadingOut ? 1.0f - progress : progress) - mReversalOffset;
        // After a reversed fade-in the offset pushes the later part of the fade-out below zero; it
        // is held at silence.
        if (fade < 0.0f) fade = 0.0f;
    }
    if (mVolume <= 0.0f) return 0.0f;
    ExtendedSoundManager* manager = ExtendedSoundManager::Instance();
    if (!manager || manager->IsMuted()) return 0.0f;
    const float group = manager->GetVolume(mSound->GetGroup());
    if (group <= 0.0f) return 0.0f;
    // For example, group 0.5, own volume 0.8 and fade 0.25 give 0.1. Muting yields 0 above but
    // leaves the playback running.
    return group * mVolume * fade;
}

// False only for a finished fade-out. A finished fade-in is dropped, after which the fade factor
// is 1.
bool ExtendedSoundInstance::UpdateFade() {
    if (!mFade) return true;
    mFade->Update();
    if (!mFade->IsFinished()) return true;
    if (mFadingOut) return false;
    mFade.reset();
    return true;
}

bool ExtendedSoundInstance::ApplyVolume() {
    if (!mEngineInstance) return false;
    if (!UpdateFade()) {
        Stop();
        return false;
    }
    const float volume = ComputeVolume();
    // The applied volume starts at -1, which ComputeVolume does not produce, so the first volume
    // is sent even when it is 0.
    if (volume != mAppliedVolume) {
        mAppliedVolume = volume;
        mEngineInstance->SetVolume(volume);
    }
    return true;
}

void ExtendedSoundInstance::OnSoundEvent(const boost::shared_ptr<KS50::TSoundInstance>& instance, int) {
    // Once: a later word about an engine instance already let go is stale.
    if (!mEngineInstance || instance != mEngineInstance) return;
    // A subscriber may drop the last other reference to this instance.
    const Ptr self = shared_from_this();
    // Done before firing, so subscribers see HasEnded as true and the ducking already lifted, and
    // a repeated report is ignored.
    Release();
    // The type must match CompletionSubscriber exactly; with plain Ptr the subscribers would be
    // skipped.
    FireEvent<const Ptr&>(mCompletionEvent, self);
}

void SoundDatabase::Load(KS50::TLuaTable& table, SoundVolumeTypes group) {
    // The whole traversal first: an entry's fatal error must not strand its key.
    std::vector<std::pair<str, std::unique_ptr<KS50::TLuaTable>>> entries;
    KS50::TLuaObjectWrapper* key = nullptr;
    while (KS50::TLuaObjectWrapper* value = table.Next(key)) {
        std::unique_ptr<KS50::TLuaObjectWrapper> owned(value);
        entries.emplace_back(GetValueString(*key), std::make_unique<KS50::TLuaTable>(*value));
    }
    for (const auto& entry : entries) AddEntry(entry.first, *entry.second, group);
}

void SoundDatabase::AddEntry(const str& name, KS50::TLuaTable& list, SoundVolumeTypes group) {
    if (mEntries.count(name)) {
        RaiseFatalError(
            str::sprintf("Name '%s' used more than once for single sound database", name.c_str()));
    }
    // Creates the entry even if no file follows, so such a name is known to Contains but plays
    // nothing.
    std::vector<ExtendedSound::Ptr>& variants = mEntries[name];
    const unsigned length = list.GetLength();
    // Lua lists count from 1. Empty file names are skipped, so {"a", "", "b"} gives two variants.
    for (unsigned i = 1; i <= length; ++i) {
        const str file = list.GetString(static_cast<double>(i), str());
        if (file.byteLength() > 0) variants.push_back(ExtendedSound::Create(file, false, group));
    }
}

ExtendedSoundInstance::Ptr SoundDatabase::Play(const str& name, bool loop, float volume, uint32_t tag,
                                               uint32_t fadeInMs) {
    const auto found = mEntries.find(name);
    ExtendedSoundManager* manager = ExtendedSoundManager::Instance();
    if (found == mEntries.end() || found->second.empty() || !manager) return ExtendedSoundInstance::Ptr();
    const std::vector<ExtendedSound::Ptr>& variants = found->second;
    // With 3 variants a draw of 0.7 gives 2.1, hence index 2. The draw must stay below 1, or the
    // index would run past the end.
    const size_t index =
        static_cast<size_t>(static_cast<double>(variants.size()) * manager->GetRandom().NextReal53());
    return variants[index]->Play(loop, volume, tag, fadeInMs, 0);
}

namespace {

SoundRequestListener gSoundRequestListener;

SoundPlayListener& PlayListener() {
    static SoundPlayListener listener;
    return listener;
}

}  // namespace

SoundRequestListener SetSoundRequestListener(SoundRequestListener listener) {
    SoundRequestListener previous = gSoundRequestListener;
    gSoundRequestListener = listener;
    return previous;
}

SoundPlayListener SetSoundPlayListener(SoundPlayListener listener) {
    // After the swap the parameter holds the previous listener, which is returned.
    std::swap(PlayListener(), listener);
    return listener;
}

ExtendedSoundInstance::Ptr PlaySoundFromDatabase(const str& name, bool loop, float volume, uint32_t tag,
                                                 uint32_t fadeInMs) {
    // Both listeners run before the manager and the name are checked, so they also hear requests
    // that play nothing.
    if (gSoundRequestListener) gSoundRequestListener(name);
    if (PlayListener()) PlayListener()(name, loop, volume, fadeInMs);
    ExtendedSoundManager* manager = ExtendedSoundManager::Instance();
    if (!manager) return ExtendedSoundInstance::Ptr();
    ExtendedSoundInstance::Ptr instance = manager->GetDatabase().Play(name, loop, volume, tag, fadeInMs);
    // Voice-overs duck the music while they play.
    if (instance && instance->GetSound()->GetGroup() == svtVoiceOvers) instance->MarkDucking();
    return instance;
}

}  // namespace lantern_works
