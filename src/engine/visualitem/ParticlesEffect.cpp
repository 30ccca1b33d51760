/*
 * Feeds a Lua particle system three values through function objects and runs it through a travel
 * and a stay. The constructor binds the functions and loads the script; Start sets the script's
 * variables, Update steps the system by clock time, and Render draws it until it is done. The path
 * runs on the effect's own sequencer, so evaluating the position also advances the travel.
 */
#include "engine/visualitem/ParticlesEffect.h"

#include "core/lua/TLuaTable.h"
#include "core/lua/TScript.h"
#include "core/particles/TLuaParticleSystem.h"
#include "engine/core/Common.h"
#include "engine/visualitem/BasicSequencer.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/VisualItemSet.h"

using KS50::str;
using KS50::TClassIdFn;
using KS50::TVec2;
using KS50::TVec3;

namespace lantern_works {

namespace {

// Far off the screen: where an emitter without a given point stands.
constexpr float kNoPosition = -6987546.0f;

// Each game function is identified by its creator, and is a particle function.
bool IsFunctionKind(TClassIdFn id, KS50::TParticleFunction* (*creator)()) {
    return id == KS50::AsClassId(creator) || id == KS50::ClassIdOf<KS50::TParticleFunction>();
}

// Takes ownership of the table and deletes it on return. The fallback replaces a missing point as
// a whole; a point that lacks one coordinate gets the off-screen value for it, so {x = 100} reads
// as (100, kNoPosition, 0).
TVec3 ReadPoint(KS50::TLuaTable* point, const TVec3& fallback) {
    const std::unique_ptr<KS50::TLuaTable> owned(point);
    if (!point) return fallback;
    return TVec3(static_cast<float>(point->GetNumber("x", kNoPosition)),
                 static_cast<float>(point->GetNumber("y", kNoPosition)), 0.0f);
}

}  // namespace

KS50::TParticleFunction* ParticlesPosition::Create() { return new ParticlesPosition(); }

bool ParticlesPosition::IsKindOf(TClassIdFn id) const { return IsFunctionKind(id, &ParticlesPosition::Create); }

bool ParticlesPosition::Evaluate(KS50::TParticleLayout&, KS50::TParticleValueStack& stack) {
    // An attached emitter follows its set's picture wherever the set moves.
    if (mSet) mPosition = mSet->GetImage()->GetPosition(false);
    // The path comes second, so it wins while both a path and a set are present. Attach drops the
    // path, but SetPath keeps the set.
    if (mPath) {
        mPath->Update();
        mPosition = TVec2(mPath->GetValue().x, mPath->GetValue().y);
    }
    // Pushes two floats from x on, so y must directly follow x in TVec2; the count matches
    // GetValueCount.
    return stack.Push(&mPosition.x, 2);
}

void ParticlesPosition::SetPath(const TVec3& start, const TVec3& end, const Sequencer::Ptr& sequencer) {
    mPath = MakeLinearAnimation(start, end, sequencer);
}

void ParticlesPosition::Attach(VisualItemSet* set) {
    mSet = set;
    mPath.reset();
}

KS50::TParticleFunction* ParticlesColor::Create() { return new ParticlesColor(); }

bool ParticlesColor::IsKindOf(TClassIdFn id) const { return IsFunctionKind(id, &ParticlesColor::Create); }

bool ParticlesColor::Evaluate(KS50::TParticleLayout&, KS50::TParticleValueStack& stack) {
    return stack.Push(&mColor.x, 4);
}

KS50::TParticleFunction* ParticlesScale::Create() { return new ParticlesScale(); }

bool ParticlesScale::IsKindOf(TClassIdFn id) const { return IsFunctionKind(id, &ParticlesScale::Create); }

bool ParticlesScale::Evaluate(KS50::TParticleLayout&, KS50::TParticleValueStack& stack) {
    return stack.Push(&mScale, 1);
}

ParticlesEffect::ParticlesEffect(const str& script, const TVec3& start, const TVec3& end, uint32_t durationMs,
                                 uint32_t stayMs, bool counted, const str& soundName, float r, float g, float b,
                                 float a, float scale, uint32_t particleCount)
    : LwEffect(durationMs, counted, soundName, kParticlesEffect),
      mClock(GetClockStack()->GetCurrentClock()),
      mLastReading(mClock->GetTime()),
      mParticleCount(particleCount),
      mStaySequencer(MakeBasicSequencer(stayMs, 0, true, true)),
      mStart(start),
      mEnd(end) {
    mPosition.SetPath(start, end, GetSequencer());
    mSystem.reset(new KS50::TLuaParticleSystem(nullptr));
    // The functions are registered before Load and given their values before the first step, so
    // neither the script nor that step meets an unbound name or a default colour.
    mSystem->AddFunction("dPos", &mPosition);
    mSystem->AddFunction("dColor", &mColor);
    mSystem->AddFunction("dScale", &mScale);
    mColor.SetColor(r, g, b, a);
    mScale.SetScale(scale);
    mSystem->Load(script);
    mSystem->SetAlpha(1.0f);
    mSystem->Update(10);
}

ParticlesEffect::~ParticlesEffect() = default;

void ParticlesEffect::RunStatement(const str& statement) { mSystem->GetScript()->DoLuaString(statement); }

void ParticlesEffect::Start() {
    // An effect entered again (a key of a looping animation) travels again
    // rather than emitting where it stopped.
    mStaying = false;
    // An attached set keeps the emitter; without one, a fresh path replaces the one dropped at the
    // end of the last travel.
    if (!mPosition.GetAttachedSet()) mPosition.SetPath(mStart, mEnd, GetSequencer());
    // A system that is done gets no more statements, but the base effect is still started.
    if (!mSystem->IsDone()) {
        RunStatement("gActive = true;");
        const str particles = str::getFormatted("particles = %u;", mParticleCount);
        mStaySequencer->Start();
        RunStatement(particles);
    }
    LwEffect::Start();
}

bool ParticlesEffect::Update() {
    const uint32_t delta = TakeClockDelta(mClock.get(), mLastReading);
    // Stepped in both phases, since particles already out must go on moving and dying while the
    // emitter stays.
    mSystem->Update(static_cast<int32_t>(delta));
    if (mStaying) {
        mStaySequencer->Update();
        return !mStaySequencer->IsFinished();
    }
    // False from the base ends only the travel, not the effect: with a travel of 1000 ms and a
    // stay of 500 ms the effect lives for about 1500 ms.
    if (LwEffect::Update()) return true;
    // The travel is over: the emitter stays where it is and stops emitting.
    mPosition.Attach(nullptr);
    RunStatement("gActive = false;");
    mStaying = true;
    // Started again so that the stay counts from the arrival; the run begun in Start dates from
    // the beginning of the travel.
    mStaySequencer->Start();
    return true;
}

void ParticlesEffect::Render() {
    if (!mSystem->IsDone()) mSystem->Draw(TVec3(0, 0, 0));
}

void ParticlesEffect::OnFinish() {
    mPosition.Attach(nullptr);
    RunStatement("gActive = false;");
}

void ParticlesEffect::Finish() {
    LwEffect::Finish();
    mSystem->Done();
}

boost::shared_ptr<LwEffect> MakeParticlesEffect(const str& script, const TVec3& start, const TVec3& end,
                                                uint32_t durationMs, uint32_t stayMs, bool counted,
                                                const str& soundName, float r, float g, float b, float a, float scale,
                                                uint32_t particleCount) {
    return boost::shared_ptr<LwEffect>(new ParticlesEffect(script, start, end, durationMs, stayMs, counted, soundName,
                                                           r, g, b, a, scale, particleCount));
}

boost::shared_ptr<LwEffect> MakeParticlesEffectFromTable(KS50::TLuaTable& table) {
    const TVec3 start = ReadPoint(table.GetTable("start_pos"), TVec3(kNoPosition, kNoPosition, 0));
    // Without an end point the end is the start, so the emitter stands still for the whole
    // duration.
    const TVec3 end = ReadPoint(table.GetTable("end_pos"), start);
    boost::shared_ptr<LwEffect> effect = MakeParticlesEffect(
        table.GetString("script", str()), start, end, SaturateToUnsigned(table.GetNumber("duration", -1)),
        SaturateToUnsigned(table.GetNumber("stayDuration", -1)), false, str(), 1, 1, 1, 1, 1.0f, 25);
    // Kept by its key and added again each time the key is entered.
    effect->SetPersistent(true);
    return effect;
}

}  // namespace lantern_works
