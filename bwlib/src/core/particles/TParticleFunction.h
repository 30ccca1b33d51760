#pragma once

#include <cstdint>

#include "core/foundation/TClassId.h"
#include "core/foundation/str.h"

namespace KS50 {

class TLuaParticleSystem;

// A particle member as scripts hold it: the low 16 bits are the member's
// offset read as a signed number (a float index into the particle record, or
// -(i + 1) for the added function i), the high 16 bits its width.
struct ParticleMember {
    uint32_t handle = 0;

    ParticleMember() = default;
    explicit ParticleMember(uint32_t value) : handle(value) {}
    ParticleMember(int offset, int width)
        : handle(uint32_t(uint16_t(int16_t(offset))) | uint32_t(uint16_t(width)) << 16) {}

    int16_t GetOffset() const { return int16_t(uint16_t(handle & 0xFFFFu)); }
    uint16_t GetWidth() const { return uint16_t(handle >> 16); }
};

// A run of floats split into entries of given widths: one describes the value
// storage of the stack, another one particle record.
struct TParticleLayout {
    static constexpr int kMaxEntries = 255;

    float* data = nullptr;
    uint8_t* widths = nullptr;
    // offsets[i]: where entry i starts, the sum of the widths before it.
    int32_t offsets[kMaxEntries + 1] = {};
    int32_t count = 0;
    int32_t capacity = 0;
    // Milliseconds of the current pass: 0 while particles are made.
    uint32_t timeStep = 0;
    // Set before each list runs on a particle; fExpire clears it.
    bool alive = false;

    // Entries start.. get the n widths (copied unless they are the layout's
    // own) and their offsets; count becomes start + n. The caller keeps
    // start + n within kMaxEntries.
    void SetWidths(int start, const uint8_t* newWidths, int n);
    // Floats the entries take together.
    int32_t GetTotal() const { return offsets[count]; }
};

// What an instruction sees while it runs: the running system, the value
// storage and the stack positions. The operands of the instruction are the
// entries from the height up; a result is pushed at the height, over the
// first operand.
struct TParticleValueStack {
    static constexpr int kMaxValues = TParticleLayout::kMaxEntries;
    static constexpr int kMaxFloats = 1020;

    TLuaParticleSystem* system = nullptr;
    TParticleLayout* values = nullptr;
    uint8_t height = 0;
    uint8_t resultHeight = 0;
    int32_t capacity = kMaxValues;
    uint8_t operandCount = 0;

    // False, pushing nothing, when the value would pass 255 values or the
    // storage's floats. The floats may overlap the operands.
    bool Push(const float* floats, uint8_t width);
    // Where operand i starts, in floats from the start of operand 0.
    int GetOperandOffset(int i) const {
        return values->offsets[uint8_t(height + i)] - values->offsets[height];
    }
    // The float k floats after the start of operand 0.
    float* GetOperand(int k) const { return values->data + values->offsets[height] + k; }
    uint8_t GetOperandWidth(int i) const { return values->widths[uint8_t(height + i)]; }
    // The first float of operand i, 0 when the operand is empty.
    float GetFirst(int i) const { return GetOperandWidth(i) > 0 ? *GetOperand(GetOperandOffset(i)) : 0.0f; }
    // True when the current operands lie inside the value storage.
    bool AreOperandsInside() const;
    // True when the k floats from the start of operand 0 do.
    bool AreFloatsInside(int k) const;
};

// Saturating float to integer: NaN gives 0.
inline int32_t ParticleInt(float value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.0f) return 2147483647;
    if (value <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int32_t>(value);
}

// One step of a particle instruction list: takes its operands from the value
// stack, computes, and pushes its result for the next instruction; some write
// into the particle record or clear its alive flag.
class TParticleFunction {
public:
    KS50_CLASS_ID

    TParticleFunction() = default;
    TParticleFunction(const TParticleFunction&) = delete;
    TParticleFunction& operator=(const TParticleFunction&) = delete;

    virtual const char* GetClassName() const { return "TParticleFunction"; }
    virtual bool IsKindOf(TClassIdFn id) const { return id == ClassIdOf<TParticleFunction>(); }
    virtual bool IsKindOf(TClassIdInt id) const { return IsKindOf(reinterpret_cast<TClassIdFn>(id)); }
    virtual ~TParticleFunction() = default;
    // Nothing calls it; kept for subclasses that hook it.
    virtual void Hook() {}
    // Floats of the result, for operands of the given compile-time widths.
    virtual uint8_t GetValueCount(uint8_t operandCount, const uint8_t* operandWidths) = 0;
    // Runs once for one particle; false stops the rest of its list.
    virtual bool Evaluate(TParticleLayout& record, TParticleValueStack& stack) = 0;

    const str& GetName() const { return mName; }
    void SetName(const str& name) { mName = name; }

private:
    str mName;
};

}  // namespace KS50
