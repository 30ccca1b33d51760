#pragma once
// A Lua-described particle system played as an effect: its emitter travels in
// a straight line from a start point to an end point over the effect's
// duration, then stays where it arrived for the stay duration while the
// particles die out. The description reads the emitter as "dPos", a colour as
// "dColor" and a scale as "dScale"; the effect sets "gActive" while the
// emitter travels and "particles" to its particle count.

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <memory>

#include "core/foundation/TVector.h"
#include "core/foundation/str.h"
#include "core/particles/TParticleFunction.h"
#include "engine/visualitem/Effects.h"
#include "engine/visualitem/KeyedAnimation.h"
#include "engine/visualitem/PausableClock.h"

namespace KS50 {
class TLuaParticleSystem;
class TLuaTable;
}  // namespace KS50

namespace lantern_works {

class VisualItemSet;

// The emitter position: where a path puts it, or where it was left.
class ParticlesPosition : public KS50::TParticleFunction {
public:
    // A new default instance; the class's identity.
    static KS50::TParticleFunction* Create();

    const char* GetClassName() const override { return "ParticlesPosition"; }
    using KS50::TParticleFunction::IsKindOf;
    bool IsKindOf(KS50::TClassIdFn id) const override;
    uint8_t GetValueCount(uint8_t, const uint8_t*) override { return 2; }
    // Steps the path (and with it its sequencer), then pushes x, y.
    bool Evaluate(KS50::TParticleLayout& record, KS50::TParticleValueStack& stack) override;

    // From start to end over the sequencer's run.
    void SetPath(const KS50::TVec3& start, const KS50::TVec3& end, const Sequencer::Ptr& sequencer);
    // Follows the set from now on, or nothing with null; the path goes
    // either way, so the position keeps its last value.
    void Attach(VisualItemSet* set);
    VisualItemSet* GetAttachedSet() const { return mSet; }

    KS50::TVec2 GetPosition() const { return mPosition; }
    const KeyedAnimation::Ptr& GetPath() const { return mPath; }

private:
    VisualItemSet* mSet = nullptr;
    KS50::TVec2 mPosition{0, 0};
    KeyedAnimation::Ptr mPath;
};

class ParticlesColor : public KS50::TParticleFunction {
public:
    static KS50::TParticleFunction* Create();

    const char* GetClassName() const override { return "ParticlesColor"; }
    using KS50::TParticleFunction::IsKindOf;
    bool IsKindOf(KS50::TClassIdFn id) const override;
    uint8_t GetValueCount(uint8_t, const uint8_t*) override { return 4; }
    bool Evaluate(KS50::TParticleLayout& record, KS50::TParticleValueStack& stack) override;

    void SetColor(float r, float g, float b, float a) { mColor = KS50::TVec4(r, g, b, a); }
    KS50::TVec4 GetColor() const { return mColor; }

private:
    KS50::TVec4 mColor{1, 1, 1, 1};
};

class ParticlesScale : public KS50::TParticleFunction {
public:
    static KS50::TParticleFunction* Create();

    const char* GetClassName() const override { return "ParticlesScale"; }
    using KS50::TParticleFunction::IsKindOf;
    bool IsKindOf(KS50::TClassIdFn id) const override;
    uint8_t GetValueCount(uint8_t, const uint8_t*) override { return 1; }
    bool Evaluate(KS50::TParticleLayout& record, KS50::TParticleValueStack& stack) override;

    void SetScale(float scale) { mScale = scale; }
    float GetScale() const { return mScale; }

private:
    float mScale = 1.0f;
};

class ParticlesEffect : public LwEffect {
public:
    // Loads the description and runs it for one 10 ms step, so it has run
    // once before the first frame. Nothing plays before Start.
    ParticlesEffect(const KS50::str& script, const KS50::TVec3& start, const KS50::TVec3& end, uint32_t durationMs,
                    uint32_t stayMs, bool counted, const KS50::str& soundName, float r, float g, float b, float a,
                    float scale, uint32_t particleCount);
    ~ParticlesEffect() override;

    // Tells the description to emit. Started again, the emitter travels
    // again from the start point.
    void Start() override;
    // True while travelling and staying.
    bool Update() override;
    void Render() override;
    void OnFinish() override;
    // Nothing more is drawn; the stay begins with the next update.
    void Finish() override;

    bool IsStaying() const { return mStaying; }
    KS50::TLuaParticleSystem* GetParticleSystem() const { return mSystem.get(); }
    ParticlesPosition& GetPositionFunction() { return mPosition; }
    const ParticlesColor& GetColorFunction() const { return mColor; }
    const ParticlesScale& GetScaleFunction() const { return mScale; }
    const Sequencer::Ptr& GetStaySequencer() const { return mStaySequencer; }

private:
    void RunStatement(const KS50::str& statement);

    boost::shared_ptr<PausableClock> mClock;
    // The functions outlive the system that calls them.
    ParticlesPosition mPosition;
    ParticlesColor mColor;
    ParticlesScale mScale;
    std::unique_ptr<KS50::TLuaParticleSystem> mSystem;
    uint32_t mLastReading = 0;
    uint32_t mParticleCount;
    Sequencer::Ptr mStaySequencer;
    bool mStaying = false;
    KS50::TVec3 mStart;
    KS50::TVec3 mEnd;
};

boost::shared_ptr<LwEffect> MakeParticlesEffect(const KS50::str& script, const KS50::TVec3& start,
                                                const KS50::TVec3& end, uint32_t durationMs, uint32_t stayMs,
                                                bool counted, const KS50::str& soundName, float r, float g, float b,
                                                float a, float scale, uint32_t particleCount);
// From a key's "particle_effect" table: "script", "duration", "stayDuration",
// "start_pos" and "end_pos" (each {x = , y = }); 25 white particles at
// scale 1, uncounted, silent and persistent.
boost::shared_ptr<LwEffect> MakeParticlesEffectFromTable(KS50::TLuaTable& table);

}  // namespace lantern_works
