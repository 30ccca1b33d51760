#pragma once
// The engine's particle functions, one class per command, and their creators.

#include <cstdint>
#include <map>

#include "core/foundation/TVector.h"
#include "core/particles/TParticleFunction.h"

namespace KS50 {

// Makes a new function for one command.
using TParticleFunctionCreator = TParticleFunction* (*)();

// An engine function class: its own identity besides the base's, and its
// class name.
template <class Self>
class TEngineParticleFunction : public TParticleFunction {
public:
    using TParticleFunction::IsKindOf;
    const char* GetClassName() const override { return Self::kClassName; }
    bool IsKindOf(TClassIdFn id) const override {
        return id == ClassIdOf<Self>() || TParticleFunction::IsKindOf(id);
    }
};

// A constant: float, TVec2, TVec3 or TVec4.
template <class T>
class FPush : public TParticleFunction {
public:
    static constexpr uint8_t kWidth = sizeof(T) / sizeof(float);
    explicit FPush(const T& value) : mValue(value) {}
    uint8_t GetValueCount(uint8_t, const uint8_t*) override { return kWidth; }
    bool Evaluate(TParticleLayout&, TParticleValueStack& stack) override {
        return stack.Push(reinterpret_cast<const float*>(&mValue), kWidth);
    }
    const T& GetValue() const { return mValue; }

private:
    T mValue;
};

// A member of the record, or a function added to the running system.
class FGetParticleParam : public TParticleFunction {
public:
    explicit FGetParticleParam(ParticleMember member)
        : mOffset(member.GetOffset()), mWidth(uint8_t(member.GetWidth())) {}
    uint8_t GetValueCount(uint8_t, const uint8_t*) override { return mWidth; }
    bool Evaluate(TParticleLayout& record, TParticleValueStack& stack) override;
    int16_t GetOffset() const { return mOffset; }
    uint8_t GetWidth() const { return mWidth; }

private:
    int16_t mOffset;
    uint8_t mWidth;
};

#define KS50_PARTICLE_FUNCTION(Name)                                                        \
    class Name : public TEngineParticleFunction<Name> {                                     \
    public:                                                                                 \
        KS50_CLASS_ID                                                                       \
        static constexpr const char* kClassName = #Name;                                    \
        uint8_t GetValueCount(uint8_t operandCount, const uint8_t* operandWidths) override; \
        bool Evaluate(TParticleLayout& record, TParticleValueStack& stack) override;        \
    };

KS50_PARTICLE_FUNCTION(FAssign)
KS50_PARTICLE_FUNCTION(FTimeScale)
KS50_PARTICLE_FUNCTION(FExpire)
KS50_PARTICLE_FUNCTION(FAge)
KS50_PARTICLE_FUNCTION(FVec)
KS50_PARTICLE_FUNCTION(FAdd)
KS50_PARTICLE_FUNCTION(FSub)
KS50_PARTICLE_FUNCTION(FMul)
KS50_PARTICLE_FUNCTION(FDiv)
KS50_PARTICLE_FUNCTION(FUnm)
KS50_PARTICLE_FUNCTION(FHSL)
KS50_PARTICLE_FUNCTION(FDistance)
KS50_PARTICLE_FUNCTION(FDebug)
KS50_PARTICLE_FUNCTION(FAlpha)
KS50_PARTICLE_FUNCTION(FVIndex)
KS50_PARTICLE_FUNCTION(FIndex)
KS50_PARTICLE_FUNCTION(FNewIndex)
KS50_PARTICLE_FUNCTION(FLt)
KS50_PARTICLE_FUNCTION(FLe)
KS50_PARTICLE_FUNCTION(FRange)
KS50_PARTICLE_FUNCTION(FPick)
KS50_PARTICLE_FUNCTION(FSelect)
KS50_PARTICLE_FUNCTION(FFade)
KS50_PARTICLE_FUNCTION(F2dRadius)
KS50_PARTICLE_FUNCTION(F2dRotation)

#undef KS50_PARTICLE_FUNCTION

// The cycles step a counter shared by every particle that runs the
// instruction.
template <class Self, bool kClosed>
class FCycle : public TEngineParticleFunction<Self> {
public:
    uint8_t GetValueCount(uint8_t, const uint8_t*) override { return 1; }
    bool Evaluate(TParticleLayout& record, TParticleValueStack& stack) override;
    uint32_t GetCounter() const { return mCounter; }

private:
    uint32_t mCounter = 0;
};

class FOpenCycle : public FCycle<FOpenCycle, false> {
public:
    KS50_CLASS_ID
    static constexpr const char* kClassName = "FOpenCycle";
};

class FClosedCycle : public FCycle<FClosedCycle, true> {
public:
    KS50_CLASS_ID
    static constexpr const char* kClassName = "FClosedCycle";
};

// Commands made by the metamethods of values and members, in registration
// order, with their creators.
struct TParticleCommand {
    const char* name;
    TParticleFunctionCreator creator;
};
extern const TParticleCommand kParticleMetamethodCommands[11];
// Commands that scripts call by name, in registration order.
extern const TParticleCommand kParticleFunctionCommands[18];

}  // namespace KS50
