/*
 * Streams queued 16-bit sound data through one OpenAL source by keeping two buffers topped up.
 * Play makes the OpenAL objects, fills both buffers and starts the source. After that, repeated
 * Update calls recycle played buffers through Fill and ReadData, while repeated SetVolume calls
 * drive the gain and carry out the stop or pause a fade ends in. Operations call one another with
 * the mutexes already held, so the code relies on these being re-entrant. Playback state, buffer
 * flags and read position are shared by both threads under the spooler's mutex.
 */
#include "core/sound/TSoundSpooler.h"

#include <AL/al.h>

#include <algorithm>
#include <cstring>

#include "core/foundation/TClock.h"
#include "core/sound/SoundDevice.h"
#include "core/sound/TSoundDataSource.h"
#include "core/sound/TSoundInstance.h"
#include "core/sound/TSoundManager.h"

namespace KS50 {

namespace {

// Every buffer is assembled here before OpenAL copies it, so streaming
// allocates nothing; its mutex also serialises every read of sound data.
uint8_t gScratch[TSoundSpooler::kBufferBytes];

// Made on first use and never destroyed, so it stays valid while statics are torn down.
TMutex& ScratchMutex() {
    static TMutex* const mutex = new TMutex();
    return *mutex;
}

// Names are kept in 64 bits so that every unsigned 32-bit name stays distinct from the -1 that
// means none.
ALuint Name(int64_t name) { return static_cast<ALuint>(name); }

}  // namespace

TSoundFade::TSoundFade(float duration, float startValue, float endValue, bool stopAtEnd, bool pauseAtEnd)
    : mClock(TClock::Create()),
      mDuration(duration),
      mStartValue(startValue),
      mEndValue(endValue),
      mStopAtEnd(stopAtEnd),
      mPauseAtEnd(pauseAtEnd) {
    mClock->Resume();
}

// Interpolates linearly: a fade from 1 to 0 over 2 seconds, read at 500 ms, has part 0.25 and
// gives 0.75. The spooler only makes fades longer than 0, which keeps the division defined.
float TSoundFade::GetValue(bool& running) {
    const float t = static_cast<float>(mClock->GetTime()) / 1000.0f;
    if (mDuration < t) {
        running = false;
        return mEndValue;
    }
    running = true;
    const float part = t / mDuration;
    return part * mEndValue + (1.0f - part) * mStartValue;
}

TSoundSpooler::TSoundSpooler(const boost::shared_ptr<TSoundDataSource>& source,
                             const boost::shared_ptr<TSound>& sound, bool loop)
    : mLoop(loop) {
    mQueue.push_back(TSDSQueueEntry{sound, source});
}

TSoundSpooler::~TSoundSpooler() {
    TMutexLocker lock(mMutex);
    Stop(0.0f);
    mFade.reset();
}

// Held weakly, so the spooler does not keep its instance alive; ReadData locks it each time a
// queue entry ends.
void TSoundSpooler::SetInstance(const boost::weak_ptr<TSoundInstance>& instance) {
    TMutexLocker lock(mMutex);
    mInstance = instance;
}

void TSoundSpooler::Play(bool rewind, float fadeIn) {
    TMutexLocker lock(mMutex);
    // A paused spooler still counts as playing, so this returns without resuming it;
    // SetPaused(false, ...) does that.
    if (mPlaying) return;
    if (rewind) SetPosition(0.0f);

    bool made = false;
    {
        TMutexLocker al(OpenALMutex());
        // Clears any earlier error, so the tests below see only the failures of their own calls.
        alGetError();
        ALuint buffers[2] = {0, 0};
        alGenBuffers(2, buffers);
        if (alGetError() == AL_NO_ERROR) {
            mBuffers[0] = buffers[0];
            mBuffers[1] = buffers[1];
            ALuint source = 0;
            alGenSources(1, &source);
            if (alGetError() == AL_NO_ERROR) {
                mSource = source;
                // No distance attenuation: every sound plays at its own gain.
                alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
                alGetError();
                alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
                alGetError();
                made = true;
            } else {
                // Without a source the buffers are given back, so either all three objects exist
                // or none does.
                alDeleteBuffers(2, buffers);
                alGetError();
                mBuffers[0] = mBuffers[1] = -1;
            }
        }
    }
    if (!made) {
        // Without a device nothing will ever be queued: the spooler is done,
        // so its instance leaves the manager and a callback still hears the
        // end once the sound's duration has passed.
        mFinished = true;
        if (!mLoop) mDataExhausted = true;
        return;
    }

    // The fade must exist before SetVolume sets the new source's first gain; otherwise a fade-in
    // would open at full volume.
    mFade.reset(fadeIn > 0.0f ? new TSoundFade(fadeIn, 0.0f, 1.0f, false, false) : nullptr);
    SetVolume(mMixVolume);
    // Data has to be queued before the source starts, as a source with an empty queue stops at
    // once.
    Fill(true);
    {
        TMutexLocker al(OpenALMutex());
        alSourcePlay(Name(mSource));
        alGetError();
    }
    mPlaying = true;
}

// Takes played buffers off the source and marks them free by matching their names. OpenAL refuses
// new data for a buffer that is still queued, so Fill does this first.
void TSoundSpooler::UnqueueProcessed() {
    if (mSource < 0) return;
    TMutexLocker al(OpenALMutex());
    ALint processed = 0;
    alGetSourcei(Name(mSource), AL_BUFFERS_PROCESSED, &processed);
    alGetError();
    for (; processed > 0; --processed) {
        ALuint name = 0;
        alSourceUnqueueBuffers(Name(mSource), 1, &name);
        if (alGetError() != AL_NO_ERROR) break;
        for (int i = 0; i < 2; ++i) {
            if (mBuffers[i] == int64_t(name)) mBufferFree[i] = 1;
        }
    }
}

void TSoundSpooler::Fill(bool initial) {
    UnqueueProcessed();
    for (int i = 0; i < 2; ++i) {
        if (!mBufferFree[i]) continue;
        uint32_t channels = 0;
        uint32_t rate = 0;
        // Read before ReadData, which may pop this entry; the whole buffer is labelled with the
        // format of the entry it begins with.
        if (!mQueue.empty() && mQueue.front().source) {
            channels = mQueue.front().source->GetChannels();
            rate = mQueue.front().source->GetSampleRate();
        }

        TMutexLocker al(OpenALMutex());
        TMutexLocker scratch(ScratchMutex());
        uint32_t leadIn = 0;
        if (initial && i == 0) {
            // 0.1 second of silence first, in whole frames.
            const uint32_t frameBytes = channels * 2;
            // 0.1 second at 2 bytes a sample is rate x channels x 0.2. Mono at 11025 Hz gives 2205
            // bytes, cut to 2204 so that no sample is split.
            leadIn = static_cast<uint32_t>(double(rate) * channels * 0.2);
            if (frameBytes) leadIn -= leadIn % frameBytes;
            leadIn = std::min(leadIn, kBufferBytes);
            std::memset(gScratch, 0, leadIn);
        }
        const uint32_t got = ReadData(gScratch + leadIn, kBufferBytes - leadIn);
        // No data at all: the buffer stays free and unqueued, and a lead-in made for it is
        // dropped.
        if (got == 0) {
            mDataExhausted = true;
            break;
        }
        alBufferData(Name(mBuffers[i]), channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, gScratch,
                     ALsizei(leadIn + got), ALsizei(rate));
        alGetError();
        // OpenAL has copied the bytes by now, so another spooler may use the scratch buffer.
        scratch.Unlock();
        const ALuint name = Name(mBuffers[i]);
        alSourceQueueBuffers(Name(mSource), 1, &name);
        alGetError();
        al.Unlock();
        mBufferFree[i] = 0;
    }
    // Running out of data is not the end: a buffer still queued keeps this false until it has been
    // played and unqueued.
    mFinished = mBufferFree[0] && mBufferFree[1];
}

// Fills one buffer across entry ends. Looping a 100000-byte entry from position 65536 with count
// 65536, the first pass reads the last 34464 bytes, the second 31072 from the start, leaving the
// position at 31072.
uint32_t TSoundSpooler::ReadData(uint8_t* destination, uint32_t count) {
    std::memset(destination, 0, count);
    uint32_t obtained = 0;
    bool atEnd = mQueue.empty();
    while (count > 0 && !atEnd) {
        TSoundDataSource* source = mQueue.front().source.get();
        const uint64_t size = source ? source->GetSize() : 0;
        uint32_t wanted = count;
        // The sum is made in 64 bits so it cannot wrap. An exact fit counts as the end too, so the
        // entry is finished with this buffer. A size above UINT32_MAX never gets here; such a
        // source ends only by a short read.
        if (size <= UINT32_MAX && size <= uint64_t(mPosition) + count) {
            // This read takes the rest of the entry.
            wanted = size > mPosition ? uint32_t(size - mPosition) : 0;
            atEnd = true;
        }
        const uint32_t got = source && wanted ? source->Read(destination + obtained, mPosition, wanted) : 0;
        // A source that delivers less than asked is treated as ended, whatever size it reported.
        if (got < wanted) {
            atEnd = true;
            wanted = got;
        }
        mPosition += wanted;
        obtained += wanted;
        count -= wanted;
        if (!atEnd) continue;

        if (mLoop) {
            // The same entry goes on from its start in the same buffer; one
            // that yields nothing ends the read instead of spinning.
            if (wanted == 0) break;
            mPosition = 0;
            atEnd = false;
            continue;
        }
        // This may destroy the source, so the raw pointer taken above must not be used from here
        // on; the next pass fetches a new one.
        mQueue.pop_front();
        mPosition = 0;
        atEnd = mQueue.empty();
        boost::shared_ptr<TSoundInstance> instance = mInstance.lock();
        TSoundManager* manager = TSoundManager::GetInstance();
        // With nobody to notify, reading still goes on into the next entry if there is one.
        if (!instance || !manager) continue;
        if (!atEnd) manager->SetInstanceOwner(instance, mQueue.front().sound);
        // Filled on the sound thread, which holds the manager's mutex already;
        // the first fill on the main thread comes before any callback is set.
        if (mCallBack) manager->PostCallBack({instance, mCallBack, atEnd ? instance->GetEndTime() : 0u});
    }
    return obtained;
}

// While paused, played buffers are collected but none is refilled, so the read position stands
// still. A spooler that has never been played returns true, as nothing has marked it finished.
bool TSoundSpooler::Update() {
    TMutexLocker lock(mMutex);
    if (mPaused || !mPlaying) {
        UnqueueProcessed();
    } else {
        Fill(false);
    }
    if (mPlaying && !mPaused && !mFinished) {
        // A source that ran dry before new buffers came has stopped.
        TMutexLocker al(OpenALMutex());
        ALint state = 0;
        alGetSourcei(Name(mSource), AL_SOURCE_STATE, &state);
        alGetError();
        if (state != AL_PLAYING) {
            alSourcePlay(Name(mSource));
            alGetError();
        }
    }
    return !mFinished;
}

// The source goes first, because OpenAL does not delete buffers still attached to one. Both
// buffers are marked free so that a later Play fills them again. Calling this with nothing made
// does nothing.
void TSoundSpooler::DeleteALObjects() {
    TMutexLocker al(OpenALMutex());
    if (mSource >= 0) {
        mBufferFree[0] = mBufferFree[1] = 1;
        const ALuint source = Name(mSource);
        alSourceStop(source);
        alGetError();
        alDeleteSources(1, &source);
        alGetError();
        mSource = -1;
    }
    if (mBuffers[0] >= 0) {
        const ALuint buffers[2] = {Name(mBuffers[0]), Name(mBuffers[1])};
        alDeleteBuffers(2, buffers);
        alGetError();
        mBuffers[0] = mBuffers[1] = -1;
    }
}

void TSoundSpooler::Stop(float fadeOut) {
    TMutexLocker lock(mMutex);
    mFade.reset();
    // Only installs the fade; the SetVolume call that finds it run down calls Stop again with 0.
    // Until then the stream must still be refilled.
    if (fadeOut > 0.0f) {
        mFade.reset(new TSoundFade(fadeOut, 1.0f, 0.0f, true, false));
        return;
    }
    DeleteALObjects();
    mPlaying = false;
    mPaused = false;
    // Makes Update return false from now on. mDataExhausted stays as it was, so a sound cut short
    // is not reported as out of data.
    mFinished = true;
}

void TSoundSpooler::SetPaused(bool paused, float fade) {
    TMutexLocker lock(mMutex);
    mFade.reset();
    if (fade > 0.0f) {
        mFade.reset(paused ? new TSoundFade(fade, 1.0f, 0.0f, false, true)
                           : new TSoundFade(fade, 0.0f, 1.0f, false, false));
    }
    TMutexLocker al(OpenALMutex());
    if (paused) {
        // With a fade the pause comes when the fade has run down.
        if (!mPaused && !(fade > 0.0f)) {
            if (mSource >= 0) {
                alSourcePause(Name(mSource));
                alGetError();
            }
            mPaused = true;
        }
    } else if (mPaused) {
        if (mSource >= 0) {
            alSourcePlay(Name(mSource));
            alGetError();
        }
        mPaused = false;
    }
}

// Gain is own volume x mix volume x fade: 0.5 x 0.8 x 0.75 gives 0.3. A fade moves only when this
// is called, so it must be called regularly while one runs.
void TSoundSpooler::SetVolume(float mixVolume) {
    TMutexLocker lock(mMutex);
    TMutexLocker al(OpenALMutex());
    mMixVolume = mixVolume;
    float factor = 1.0f;
    if (mFade) {
        bool running = true;
        factor = mFade->GetValue(running);
        if (!running) {
            const bool stop = mFade->StopsAtEnd();
            const bool pause = mFade->PausesAtEnd();
            mFade.reset();
            if (stop) {
                Stop(0.0f);
            } else if (pause) {
                SetPaused(true, 0.0f);
            }
        }
    }
    // Tested after the fade, since a stop just carried out has deleted the source.
    if (mSource >= 0) {
        const float gain = mOwnVolume * mMixVolume * factor;
        ALfloat current = 0.0f;
        alGetSourcef(Name(mSource), AL_GAIN, &current);
        alGetError();
        if (current != gain) {
            alSourcef(Name(mSource), AL_GAIN, gain);
            alGetError();
        }
    }
}

void TSoundSpooler::SetOwnVolume(float volume) {
    TMutexLocker lock(mMutex);
    // NaN ends up as 0, because std::max keeps its first argument when the comparison fails.
    mOwnVolume = std::min(1.0f, std::max(0.0f, volume));
    SetVolume(mMixVolume);
}

// Moves the read position within the front entry only; buffers already queued are still heard
// first. At 44100 Hz stereo, 1.5 seconds is 66150 frames of 4 bytes, so position 264600. Rounding
// down to whole frames keeps the channels from swapping.
void TSoundSpooler::SetPosition(float seconds) {
    TMutexLocker lock(mMutex);
    if (mQueue.empty() || !mQueue.front().source) return;
    TSoundDataSource& source = *mQueue.front().source;
    const uint32_t frameBytes = source.GetChannels() * 2;
    // Whole frames, kept inside what a 32-bit byte offset can address.
    double frames = std::max(0.0, double(source.GetSampleRate()) * double(seconds));
    if (frameBytes) frames = std::min(frames, double(UINT32_MAX / frameBytes));
    mPosition = static_cast<uint32_t>(frames) * frameBytes;
    mDataExhausted = seconds >= GetTotalDuration();
}

// Counts the entries still queued: those ReadData has popped no longer add to it, and an empty
// queue gives 0.
float TSoundSpooler::GetTotalDuration() {
    TMutexLocker lock(mMutex);
    double total = 0.0;
    for (const TSDSQueueEntry& entry : mQueue) {
        if (entry.source) total += entry.source->GetDuration();
    }
    return static_cast<float>(total);
}

bool TSoundSpooler::IsFinished() {
    TMutexLocker lock(mMutex);
    return mFinished;
}

bool TSoundSpooler::IsDataExhausted() {
    TMutexLocker lock(mMutex);
    return mDataExhausted;
}

TSoundCallBack* TSoundSpooler::GetCallBack() {
    TMutexLocker lock(mMutex);
    return mCallBack;
}

// Applies to entries that end later; notifications already posted carry their own copy of the
// pointer.
void TSoundSpooler::SetCallBack(TSoundCallBack* callBack) {
    TMutexLocker lock(mMutex);
    mCallBack = callBack;
}

}  // namespace KS50
