/*
 * Runs timed screen effects: fades, flashes and delayed script calls. Each effect owns a one-shot
 * sequencer, and its Update answers true while that is still running. An EffectList starts the
 * effects it is given, updates and draws them in list order, and drops each one that has finished.
 * Follow-ups of finished effects are gathered during the walk and started after it. Effects are
 * built paused, so nothing plays until Start is called, normally by adding the effect to a list.
 */
#include "engine/visualitem/Effects.h"

#include <algorithm>
#include <boost/make_shared.hpp>

#include "core/foundation/LogLine.h"
#include "core/lua/TScript.h"
#include "core/render/TEffect.h"
#include "core/render/TRenderer.h"
#include "engine/core/Common.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/GameScript.h"
#include "engine/core/GameState.h"
#include "engine/visualitem/BasicSequencer.h"

using KS50::str;

namespace lantern_works {

namespace {

// One quad over the current clip rectangle, untextured, in that blend mode.
// The 2D effect's texture, blend mode and wraps are put back afterwards, so
// whatever draws next in the same 2D block (the HUD over a fading screen)
// draws as it would without the effect.
void DrawClipQuad(int32_t blendMode, const KS50::TVec4& color, int32_t wrap = KS50::TBasicEffect::kWrapNone) {
    KS50::TRenderer* renderer = KS50::TRenderer::GetInstance();
    KS50::T2dEffect& effect = *renderer->Get2dEffect();
    const boost::shared_ptr<KS50::TTexture> texture = effect.GetTexture();
    const int32_t previousBlend = effect.GetBlendMode();
    const int32_t wrapS = effect.GetWrapS();
    const int32_t wrapT = effect.GetWrapT();

    // kWrapNone here means that the wraps in force are left alone, not that they are set to none.
    if (wrap != KS50::TBasicEffect::kWrapNone) effect.SetWrap(wrap, wrap);
    effect.SetTexture(boost::shared_ptr<KS50::TTexture>());
    // Also sets the alpha test: off for opaque and copy, on otherwise.
    effect.SetBlendMode(blendMode);
    DrawQuad(renderer, renderer->GetClipRect(), color);

    effect.SetBlendMode(previousBlend);
    effect.SetWrap(wrapS, wrapT);
    effect.SetTexture(texture);
}

}  // namespace

// The sequencer takes the clock that is current now, so an effect runs on the clock of the place
// where it was made, not where it is started.
LwEffect::LwEffect(uint32_t durationMs, bool counted, const str& soundName, int32_t kind)
    : mSequencer(MakeBasicSequencer(durationMs, 0, true, true)),
      mSoundName(soundName),
      mCounted(counted),
      mKind(kind) {
    // Cannot reach a derived Update from a constructor. The sequencer is still paused, so no time
    // passes.
    LwEffect::Update();
}

LwEffect::~LwEffect() {
    // The sound lasts no longer than the effect: dropping the last reference cuts it off.
    if (mStartSound) mStartSound->Stop();
}

bool LwEffect::Update() {
    mSequencer->Update();
    return !mSequencer->IsFinished();
}

void LwEffect::Start() {
    mSequencer->Start();
    if (mSoundName.length() != 0) mStartSound = PlaySoundFromDatabase(mSoundName, false, 1.0f, kStartSoundTag, 0);
}

// Only moves the sequencer to its end. The list drops the effect at its next update, which also
// brings on its follow-ups.
void LwEffect::Finish() { mSequencer->SkipToEnd(); }

EffectList::~EffectList() {
    Clear();
    mFollowUpQueue.clear();
}

bool EffectList::Restart(const LwEffect::Ptr& effect) {
    // An effect is in the list at most once, since a second entry would be updated and drawn twice
    // per pass. Adding it again restarts it where it stands.
    if (std::find(begin(), end(), effect) == end()) return false;
    effect->Start();
    return true;
}

void EffectList::AddEffect(const LwEffect::Ptr& effect) {
    if (Restart(effect)) return;
    push_back(effect);
    effect->Start();
}

// The front is drawn first, so the effect lies beneath the others. Added during an update, it sits
// behind the walk and waits for the next pass.
void EffectList::AddEffectFront(const LwEffect::Ptr& effect) {
    if (Restart(effect)) return;
    push_front(effect);
    effect->Start();
}

uint32_t EffectList::Update() {
    uint32_t count = 0;
    bool queued = false;
    // Iterators stay valid while effects are appended during the walk, and
    // those are updated in this same pass.
    for (iterator it = begin(); it != end();) {
        // A copy, not a reference: it keeps the effect alive until its list entry has been erased.
        const LwEffect::Ptr effect = *it;
        if (effect->Update()) {
            if (effect->IsCounted()) ++count;
            ++it;
            continue;
        }
        std::list<LwEffect::Ptr>& followUps = effect->GetFollowUps();
        if (!followUps.empty()) {
            // Copied, not moved, so an effect that is played again brings on its follow-ups again.
            mFollowUpQueue.insert(mFollowUpQueue.end(), followUps.begin(), followUps.end());
            queued = true;
        }
        OnEffectEnded(effect);
        it = erase(it);
    }
    if (queued) {
        // Taken out first: a follow-up's start may add effects of its own.
        std::list<LwEffect::Ptr> queue;
        queue.swap(mFollowUpQueue);
        // These start after the walk, so they get their first list update in the next pass and are
        // not in the count returned now.
        for (const LwEffect::Ptr& effect : queue) AddEffect(effect);
    }
    return count;
}

void EffectList::PreDraw() {
    for (const LwEffect::Ptr& effect : *this) effect->PreDraw();
}

void EffectList::Draw() {
    for (const LwEffect::Ptr& effect : *this) effect->Draw();
}

// Effects go without OnEffectEnded and without their follow-ups. Not for use during the walk in
// Update, whose iterator it would invalidate.
void EffectList::Clear() { clear(); }

BlackOut::BlackOut(uint32_t durationMs, bool reverse, bool counted, bool* doneFlag, const str& soundName, float r,
                   float g, float b, float a, int32_t blendMode)
    : LwEffect(durationMs, counted, soundName, kBlackOut),
      mDoneFlag(doneFlag),
      mReverse(reverse),
      mColor(r, g, b, a),
      mBlendMode(blendMode) {}

bool BlackOut::Update() {
    const bool running = LwEffect::Update();
    const float progress = GetSequencer()->GetProgress();
    // At progress 0.25 the alpha is 0.25, or 0.75 in reverse.
    mAlpha = mReverse ? 1.0f - progress : progress;
    // Written at each update, so the flag must outlive the effect.
    if (mDoneFlag) *mDoneFlag = !running;
    return running;
}

void BlackOut::Start() {
    // On a first start with a duration above 0 this sets the alpha to 0, or 1 in reverse, and the
    // flag to false before the list's next pass.
    BlackOut::Update();
    LwEffect::Start();
}

void BlackOut::Render() {
    // Subtractive takes destination times one minus the source: a grey of
    // the alpha darkens by the alpha. The colour's own alpha never counts.
    const KS50::TVec4 color = mBlendMode == KS50::TEffect::kBlendSubtractive
                                  ? KS50::TVec4(mAlpha, mAlpha, mAlpha, mAlpha)
                                  : KS50::TVec4(mColor.x, mColor.y, mColor.z, mAlpha);
    // Subtractive at alpha 0.25 leaves three quarters of the picture's brightness.
    DrawClipQuad(mBlendMode, color);
}

DelayEffect::DelayEffect(uint32_t durationMs, bool counted, const str& soundName)
    : LwEffect(durationMs, counted, soundName, kDelayEffect) {}

// The statement runs in the first update that finds the delay over. Without a window script it is
// logged and dropped, not kept for later.
bool DelayEffect::Update() {
    if (LwEffect::Update()) return true;
    if (mStatement.length() == 0) return false;
    if (KS50::TScript* script = GetGameScript()) {
        script->DoLuaString(mStatement);
    } else {
        KS50::LogLine(str::sprintf("DelayEffect: no window script to run \"%s\"", mStatement.c_str()).c_str());
    }
    // Emptied so that further updates, even after a restart, do not run it again.
    mStatement = str();
    // The game state's entry for this call is removed only after the statement has been dealt
    // with.
    if (GameState::Exists()) GameState::Instance().GetDelayedCalls().erase(mCallId);
    return false;
}

FlashEffect::FlashEffect(uint32_t durationMs, bool counted, const str& soundName)
    : LwEffect(durationMs, counted, soundName, kFlashEffect) {}

void FlashEffect::Render() {
    // Full white at the start, fading out: at progress 0.25 the alpha is 0.75. It is read from the
    // sequencer when drawing, so no Update of its own is needed.
    DrawClipQuad(KS50::TEffect::kBlendAdditive, KS50::TVec4(1, 1, 1, 1.0f - GetSequencer()->GetProgress()),
                 KS50::TBasicEffect::kWrapRepeat);
}

boost::shared_ptr<LwEffect> MakeBlackOut(uint32_t durationMs, bool reverse, bool counted, bool* doneFlag,
                                         const str& soundName, float r, float g, float b, float a,
                                         int32_t blendMode) {
    return boost::make_shared<BlackOut>(durationMs, reverse, counted, doneFlag, soundName, r, g, b, a, blendMode);
}

// No statement is set here; until one is, the effect merely waits, which is enough to hold back
// its follow-ups.
boost::shared_ptr<LwEffect> MakeDelayEffect(uint32_t durationMs, bool counted, const str& soundName) {
    return boost::make_shared<DelayEffect>(durationMs, counted, soundName);
}

}  // namespace lantern_works
