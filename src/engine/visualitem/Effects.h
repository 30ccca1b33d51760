#pragma once
// Short timed things that run over a screen (fades, flashes, delayed script
// calls, picks, particle bursts), each on its own one-shot sequencer, and the
// list a screen keeps them in. Main thread only.

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <list>

#include "core/foundation/TVector.h"
#include "core/foundation/str.h"
#include "engine/visualitem/Sequencer.h"

namespace lantern_works {

class ExtendedSoundInstance;

class LwEffect {
public:
    typedef boost::shared_ptr<LwEffect> Ptr;

    // The kind each effect class hands to the base.
    enum Kind : int32_t {
        kBlackOut = 2,
        kDelayEffect = 4,
        kFlashEffect = 8,
        kLogicalItemPick = 11,
        kParticlesEffect = 12,
        kSimplePick = 13,
    };
    // The number the start sound is played with.
    static constexpr uint32_t kStartSoundTag = 988;

    LwEffect(const LwEffect&) = delete;
    LwEffect& operator=(const LwEffect&) = delete;
    // Stops the start sound.
    virtual ~LwEffect();

    // Once, from the list, in the update in which the effect ended.
    virtual void OnFinish() {}
    // Advances the sequencer; true while it has not finished.
    virtual bool Update();
    // Runs the sequencer from 0 and plays the start sound, if any.
    virtual void Start();
    virtual void Render() = 0;
    virtual void Draw() { Render(); }
    // The first drawing pass, before any effect of the list draws.
    virtual void PreDraw() {}
    // The next update reports the end.
    virtual void Finish();
    virtual bool IsPersistent() const { return mPersistent; }
    virtual void SetPersistent(bool persistent) { mPersistent = persistent; }

    const Sequencer::Ptr& GetSequencer() const { return mSequencer; }
    const boost::shared_ptr<ExtendedSoundInstance>& GetStartSound() const { return mStartSound; }
    const KS50::str& GetSoundName() const { return mSoundName; }
    bool IsCounted() const { return mCounted; }
    const KS50::str& GetTag() const { return mTag; }
    void SetTag(const KS50::str& tag) { mTag = tag; }
    int32_t GetKind() const { return mKind; }
    // Added to the list and started when this effect ends.
    std::list<Ptr>& GetFollowUps() { return mFollowUps; }

protected:
    // Idle until started: the sequencer waits, paused, at 0.
    LwEffect(uint32_t durationMs, bool counted, const KS50::str& soundName, int32_t kind);

private:
    Sequencer::Ptr mSequencer;
    boost::shared_ptr<ExtendedSoundInstance> mStartSound;
    KS50::str mSoundName;
    bool mCounted;
    bool mPersistent = false;
    KS50::str mTag;
    int32_t mKind;
    std::list<Ptr> mFollowUps;
};

// The effects of a screen or the game window. Screens draw their own content,
// then PreDraw and Draw, so every effect lies over the screen.
class EffectList : public std::list<boost::shared_ptr<LwEffect>> {
public:
    EffectList() = default;
    EffectList(const EffectList&) = delete;
    EffectList& operator=(const EffectList&) = delete;
    // Releases the effects without OnFinish and without their follow-ups.
    virtual ~EffectList();

    // Appends and starts the effect; one the list already holds only starts
    // again where it stands.
    void AddEffect(const LwEffect::Ptr& effect);
    // The same at the front, so it updates and draws before the others.
    void AddEffectFront(const LwEffect::Ptr& effect);
    // Updates every effect, drops the ended ones (after their OnFinish) and
    // then starts their follow-ups. Effects added during the pass are updated
    // in it. Answers how many counted effects still run.
    uint32_t Update();
    void PreDraw();
    // In list order: later effects draw over earlier ones.
    void Draw();
    void Clear();
    void OnEffectEnded(const LwEffect::Ptr& effect) { effect->OnFinish(); }

private:
    bool Restart(const LwEffect::Ptr& effect);

    std::list<boost::shared_ptr<LwEffect>> mFollowUpQueue;
};

// A fade of the whole clip rectangle to or from a colour.
class BlackOut : public LwEffect {
public:
    // The done flag (not owned, may be null) is false while the fade runs and
    // true once it has ended. Reverse fades from the colour. Blend mode is the
    // renderer's; under subtractive (3) the fade darkens by its alpha whatever
    // the colour.
    BlackOut(uint32_t durationMs, bool reverse, bool counted, bool* doneFlag, const KS50::str& soundName, float r,
             float g, float b, float a, int32_t blendMode);

    bool Update() override;
    void Start() override;
    void Render() override;

    // The alpha drawn now.
    float GetAlpha() const { return mAlpha; }

private:
    bool* mDoneFlag;
    bool mReverse;
    float mAlpha = 0.0f;
    // Red, green, blue and an alpha the drawing does not use.
    KS50::TVec4 mColor;
    int32_t mBlendMode;
};

// Runs a Lua statement in the window script when its time is up, once, and
// drops its pending call from the game state.
class DelayEffect : public LwEffect {
public:
    DelayEffect(uint32_t durationMs, bool counted, const KS50::str& soundName);

    bool Update() override;
    void Render() override {}

    void SetStatement(const KS50::str& statement) { mStatement = statement; }
    const KS50::str& GetStatement() const { return mStatement; }
    // The key of its entry among the game state's delayed calls.
    void SetCallId(uint32_t id) { mCallId = id; }
    uint32_t GetCallId() const { return mCallId; }
    // Kept for the scheduler; the effect does not read it.
    void SetSchedulerFlag(bool flag) { mSchedulerFlag = flag; }
    bool GetSchedulerFlag() const { return mSchedulerFlag; }

private:
    KS50::str mStatement;
    uint32_t mCallId = 0;
    bool mSchedulerFlag = true;
};

// A white flash of the clip rectangle that fades out over its duration.
class FlashEffect : public LwEffect {
public:
    FlashEffect(uint32_t durationMs, bool counted, const KS50::str& soundName);

    void Render() override;
};

boost::shared_ptr<LwEffect> MakeBlackOut(uint32_t durationMs, bool reverse, bool counted, bool* doneFlag,
                                         const KS50::str& soundName, float r, float g, float b, float a,
                                         int32_t blendMode);
// The caller then sets the statement and the call id.
boost::shared_ptr<LwEffect> MakeDelayEffect(uint32_t durationMs, bool counted, const KS50::str& soundName);

}  // namespace lantern_works
