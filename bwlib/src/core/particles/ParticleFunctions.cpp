/*
 * Implements the functions that particle statements run: they take operands from a
 * TParticleValueStack, check their number and widths, and push a result or return false.
 * GetValueCount serves the compiler, which needs a width before anything runs, while Evaluate
 * works on the actual values. Some functions also act on the record: FAssign and FNewIndex write
 * its floats and FExpire clears its alive flag. The tables at the end tie command names to
 * creators.
 */
#include "core/particles/ParticleFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/foundation/TColor32.h"
#include "core/particles/ParticleRandom.h"
#include "core/particles/TFailure.h"
#include "core/particles/TLuaParticleSystem.h"

namespace KS50 {

namespace {

// Results are built in four floats: wider operands fail the functions that
// use them.
constexpr int kScratch = 4;

// Width rule for functions whose result is as wide as their first operand. Without operands or
// widths it is 0.
uint8_t FirstWidth(uint8_t operandCount, const uint8_t* widths) {
    return operandCount > 0 && widths ? widths[0] : 0;
}

// Operands may have different widths, so an operand's number must first be turned into a float
// offset.
const float* Operand(const TParticleValueStack& stack, int i) {
    return stack.GetOperand(stack.GetOperandOffset(i));
}

// Two operands of one width that fits the scratch.
bool IsPairOfWidth(const TParticleValueStack& stack, int* width) {
    // Width is written only when the count is right, so callers must not use it after false.
    if (stack.operandCount != 2) return false;
    *width = stack.GetOperandWidth(0);
    // The scratch limit is tested here, so callers can fill a result of kScratch floats without
    // another check: two operands of width 5 match but are refused.
    return *width <= kScratch && stack.GetOperandWidth(1) == *width;
}

// Demands exactly count operands, each one float wide; a surplus operand fails as well.
bool AreScalars(const TParticleValueStack& stack, int count) {
    if (stack.operandCount != count) return false;
    for (int i = 0; i < count; ++i) {
        if (stack.GetOperandWidth(i) != 1) return false;
    }
    return true;
}

bool PushFloat(TParticleValueStack& stack, float value) { return stack.Push(&value, 1); }

// One operand, each component through op.
template <class Op>
bool EachComponent(TParticleValueStack& stack, Op op) {
    // A single operand of up to kScratch floats, and the result keeps its width: negating (1, -2,
    // 3) pushes (-1, 2, -3).
    if (stack.operandCount != 1) return false;
    const int width = stack.GetOperandWidth(0);
    if (width > kScratch) return false;
    const float* a = Operand(stack, 0);
    float result[kScratch];
    for (int i = 0; i < width; ++i) result[i] = op(a[i]);
    return stack.Push(result, uint8_t(width));
}

// Two operands of one width, component by component.
template <class Op>
bool Componentwise(TParticleValueStack& stack, Op op) {
    int width = 0;
    // Widths must be equal, as a scalar is not spread over a vector: (1, 2) and (3, 4) can be
    // added, (1, 2) and 3 cannot.
    if (!IsPairOfWidth(stack, &width)) return false;
    const float* a = Operand(stack, 0);
    const float* b = Operand(stack, 1);
    float result[kScratch];
    for (int i = 0; i < width; ++i) result[i] = op(a[i], b[i]);
    return stack.Push(result, uint8_t(width));
}

// A value and a scalar on its right.
template <class Op>
bool WithScalar(TParticleValueStack& stack, Op op) {
    // The order matters: a vector times a scalar works, but a scalar times a vector fails because
    // operand 1 is then wider than one float.
    if (stack.operandCount != 2 || stack.GetOperandWidth(1) != 1) return false;
    const int width = stack.GetOperandWidth(0);
    if (width > kScratch) return false;
    const float* a = Operand(stack, 0);
    const float b = stack.GetFirst(1);
    float result[kScratch];
    for (int i = 0; i < width; ++i) result[i] = op(a[i], b);
    return stack.Push(result, uint8_t(width));
}

// Negative component numbers count as 0.
uint32_t ComponentNumber(float value) { return uint32_t(std::max(ParticleInt(value), 0)); }

template <class F>
TParticleFunction* Create() {
    return new F();
}

}  // namespace

// The sign of mOffset chooses the source. From 0 up it is a position in the record's floats; below
// 0 it names a function of the system, -1 being function 0 and -3 function 2, whose result then
// stands for the member.
bool FGetParticleParam::Evaluate(TParticleLayout& record, TParticleValueStack& stack) {
    if (mOffset >= 0) {
        // The whole member must lie in the record: offset 6 with width 3 needs a total of at least
        // 9.
        if (mOffset + mWidth > record.GetTotal()) return false;
        return stack.Push(record.data + mOffset, mWidth);
    }
    // Without a system, or without a function at that place, evaluation fails.
    TParticleFunction* function = stack.system ? stack.system->GetFunction(-mOffset - 1) : nullptr;
    return function && function->Evaluate(record, stack);
}

uint8_t FAssign::GetValueCount(uint8_t, const uint8_t*) { return 0; }

// Operand 0 is the value, operand 1 the offset in the record and operand 2 the size of the target.
// The floats go straight into the record and nothing is pushed, which matches the declared count
// of 0.
bool FAssign::Evaluate(TParticleLayout& record, TParticleValueStack& stack) {
    if (stack.operandCount != 3 || stack.GetOperandWidth(1) < 1 || stack.GetOperandWidth(2) < 1) return false;
    // Held in 64 bits so that offset + size cannot overflow before it is compared with the total.
    const int64_t offset = ParticleInt(stack.GetFirst(1));
    const int64_t size = ParticleInt(stack.GetFirst(2));
    if (offset < 0 || size < 0 || offset + size > record.GetTotal()) return false;
    // The narrower side decides: three floats into a target of size 2 write two, and into a target
    // of size 4 write three and leave the fourth as it was.
    const int64_t count = std::min<int64_t>(stack.GetOperandWidth(0), size);
    std::memcpy(record.data + offset, Operand(stack, 0), size_t(count) * sizeof(float));
    return true;
}

uint8_t FTimeScale::GetValueCount(uint8_t count, const uint8_t* widths) { return FirstWidth(count, widths); }

// Turns an amount per 1000 units of timeStep into the amount for this step: 50 with a timeStep of
// 20 gives 50 * 20 / 1000 = 1.
bool FTimeScale::Evaluate(TParticleLayout& record, TParticleValueStack& stack) {
    const float perFrame = float(record.timeStep);
    return EachComponent(stack, [perFrame](float a) { return a * perFrame / 1000.0f; });
}

uint8_t FExpire::GetValueCount(uint8_t, const uint8_t*) { return 1; }

// Only clears the alive flag; the record's floats stay as they are. The pushed 1 or 0 lets the
// outcome serve as an operand of another function.
bool FExpire::Evaluate(TParticleLayout& record, TParticleValueStack& stack) {
    if (!AreScalars(stack, 1)) return false;
    // NaN is not 0 either.
    if (stack.GetFirst(0) != 0.0f) {
        record.alive = false;
        return PushFloat(stack, 1.0f);
    }
    return PushFloat(stack, 0.0f);
}

uint8_t FAge::GetValueCount(uint8_t, const uint8_t*) { return 1; }

// Reads the timeStep from the record, so an operand would have no meaning and is refused.
bool FAge::Evaluate(TParticleLayout& record, TParticleValueStack& stack) {
    if (stack.operandCount != 0) return false;
    return PushFloat(stack, float(record.timeStep));
}

uint8_t FVec::GetValueCount(uint8_t, const uint8_t*) { return 1; }

// Takes one float per operand, so three operands join the first 3 floats of the operand area into
// one value of width 3.
bool FVec::Evaluate(TParticleLayout&, TParticleValueStack& stack) {
    const int count = stack.operandCount;
    if (count < 1 || count > kScratch || !stack.AreFloatsInside(count)) return false;
    float result[kScratch];
    // Gathered in a local array first, so the source of the push is separate from the operands.
    std::memcpy(result, stack.GetOperand(0), size_t(count) * sizeof(float));
    return stack.Push(result, uint8_t(count));
}

uint8_t FAdd::GetValueCount(uint8_t count, const uint8_t* widths) { return FirstWidth(count, widths); }

bool FAdd::Evaluate(TParticleLayout&, TParticleValueStack& stack) {
    return Componentwise(stack, [](float a, float b) { return a + b; });
}

uint8_t FSub::GetValueCount(uint8_t count, const uint8_t* widths) { return FirstWidth(count, widths); }

bool FSub::Evaluate(TParticleLayout&, TParticleValueStack& stack) {
    return Componentwise(stack, [](float a, float b) { return a - b; });
}

uint8_t FMul::GetValueCount(uint8_t count, const uint8_t* widths) { return FirstWidth(count, widths); }

bool FMul::Evaluate(TParticleLayout&, TParticleValueStack& stack) {
    return WithScalar(stack, [](float a, float b) { return a * b; });
}

uint8_t FDiv::GetValueCount(uint8_t count, const uint8_t* widths) { return FirstWidth(count, widths); }

bool FDiv::Evaluate(TParticleLayout&, TParticleValueStack& stack) {
    return WithScalar(stack, [](float a, float b) { return a / b; });
}

uint8_t FUnm::GetValueCount(uint8_t count, const uint8_t* widths) { return FirstWidth(count, widths); }

bool FUnm::Evaluate(TParticleLayout&, TParticleValueStack& stack) {
    return EachComponent(stack, [](float a) { return -a; });
}

uint8_t FHSL::GetValueCount(uint8_t count, const uint8_t* widths) { return FirstWidth(count, widths); }

// Needs one operand of exactly four floats. HSLToRGB receives all four, and its x, y, z and w are
// pushed in that order. Unlike most failures here, a wrong operand is also reported as text.
bool FHSL::Evaluate(TParticleLayout&, TParticleValueStack& stack) {
    if (stack.operandCount != 1) {
        KS50_PARTICLE_FAILURE(
            str::sprintf("fHsl: Wrong number of parameters. Expecting 1, found %d", stack.operandCount)
                .c_str());
        return false;
    }
    if (stack.GetOperandWidth(0) != 4) {
        KS50_PARTICLE_FAILURE("fHsl: Parameter not a Color() value");
        return false;
    }
    const float* hsla = Operand(stack, 0);
    const TVec4 rgba = HSLToRGB(hsla[0], hsla[1], hsla[2], hsla[3]);
    const float result[4] = {rgba.x, rgba.y, rgba.z, rgba.w};
    return stack.Push(result, 4);
}

uint8_t FDistance::GetValueCount(uint8_t, const uint8_t*) { return 1; }

// The squares are summed directly without the scratch array, so kScratch does not limit the width.
// For (1, 2) and (4, 6) the sum is 9 + 16 = 25 and the result 5.
bool FDistance::Evaluate(TParticleLayout&, TParticleValueStack& stack) {
    if (stack.operandCount != 2 || stack.GetOperandWidth(1) != stack.GetOperandWidth(0)) return false;
    const int width = stack.GetOperandWidth(0);
    const float* a = Operand(stack, 0);
    const float* b = Operand(stack, 1);
    float sum = 0.0f;
    for (int i = 0; i < width; ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
    return PushFloat(stack, std::sqrt(sum));
}

// Steps from operand 0 towards operand 1 over n calls, n being operand 2, and then starts again.
// With 0, 10 and n = 5 the open form gives 0, 2, 4, 6, 8 and the closed one 0, 2.5, 5, 7.5, 10,
// since it divides by n - 1 and so reaches the end value.
template <class Self, bool kClosed>
bool FCycle<Self, kClosed>::Evaluate(TParticleLayout&, TParticleValueStack& stack) {
    if (stack.operandCount != 3) return false;
    const int width = stack.GetOperandWidth(0);
    if (width < 1 || width > kScratch || stack.GetOperandWidth(1) != width) return false;
    const float n = stack.GetFirst(2);
    const float t = float(mCounter) / (kClosed ? n - 1.0f : n);
    const float a = Operand(stack, 0)[0];
    const float b = Operand(stack, 1)[0];
    // The counter belongs to the function object, so evaluations that share the object advance one
    // common cycle.
    ++mCounter;
    if (float(mCounter) >= n) mCounter = 0;
    return PushFloat(stack, a + t * (b - a));
}

// The template's body is visible only here, so both forms are instantiated for the code elsewhere
// that links to them.
template class FCycle<FOpenCycle, false>;
template class FCycle<FClosedCycle, true>;

uint8_t FDebug::GetValueCount(uint8_t, const uint8_t*) { return 0; }

// Operands of whatever count and width are accepted, and no value is pushed. Operands (1, 2) and 3
// are reported as "Particle Values: (1.000000,2.000000) (3.000000) ".
bool FDebug::Evaluate(TParticleLayout&, TParticleValueStack& stack) {
    str text("Particle Values: ");
    for (int i = 0; i < stack.operandCount; ++i) {
        const float* value = Operand(stack, i);
        text += "(";
        for (int k = 0; k < stack.GetOperandWidth(i); ++k) {
            if (k > 0) text += ",";
            text += str::sprintf("%f", double(value[k]));
        }
        text += ") ";
    }
    TFailure::Get().ReportText(text.c_str());
    return true;
}

uint8_t FAlpha::GetValueCount(uint8_t, const uint8_t*) { return 4; }

// Keeps the first three floats of operand 0 and takes the fourth from operand 1, so a color of
// width 3 gains an alpha and one of width 4 has its alpha replaced. Operands after the second are
// ignored.
bool FAlpha::Evaluate(TParticleLayout&, TParticleValueStack& stack) {
    if (stack.operandCount < 2 || stack.GetOperandWidth(0) < 3 || stack.GetOperandWidth(1) < 1) return false;
    const float* color = Operand(stack, 0);
    const float result[4] = {color[0], color[1], color[2], stack.GetFirst(1)};
    return stack.Push(result, 4);
}

uint8_t FVIndex::GetValueCount(uint8_t, const uint8_t*) { return 1; }

// Picks one component out of a value on the stack, counting from 1: component 2 of (5, 7, 9) is 7.
// Component 0, which negative numbers also become, is refused, as is one beyond the width.
bool FVIndex::Evaluate(TParticleLayout&, TParticleValueStack& stack) {
    if (stack.operandCount != 2) return false;
    const uint32_t k = ComponentNumber(stack.GetFirst(1));
    if (k < 1 || k > stack.GetOperandWidth(0)) return false;
    return PushFloat(stack, Operand(stack, 0)[k - 1]);
}

uint8_t FIndex::GetValueCount(uint8_t, const uint8_t*) { return 1; }

// Reads one component of a member, given its base and a component number counted from 1. A base
// from 0 up points into the record, so base 4 and component 2 read float 5; a negative base stands
// for a function of the system, which must be evaluated first.
bool FIndex::Evaluate(TParticleLayout& record, TParticleValueStack& stack) {
    if (!AreScalars(stack, 2)) return false;
    const int32_t base = ParticleInt(stack.GetFirst(0));
    const uint32_t k = ComponentNumber(stack.GetFirst(1));
    if (base >= 0) {
        // Unsigned, so component 0 is out of range too.
        const uint32_t index = uint32_t(base) + k - 1;
        if (index >= uint32_t(record.GetTotal())) {
            KS50_PARTICLE_FAILURE(str::sprintf("Out of range parameter index [%d]", int(k)).c_str());
            return false;
        }
        return PushFloat(stack, record.data[index]);
    }

    // Maps -1 to function 0 and -3 to function 2, the same coding that FGetParticleParam uses for
    // its offset.
    TParticleFunction* function =
        stack.system ? stack.system->GetFunction(int(-(int64_t(base) + 1))) : nullptr;
    if (!function) {
        KS50_PARTICLE_FAILURE(str::sprintf("Out of range parameter index [%d]", int(k)).c_str());
        return false;
    }
    // The subtraction is unsigned, so component 0 wraps to the largest number and is refused with
    // those above the declared count.
    if (k - 1 >= function->GetValueCount(0, nullptr)) {
        KS50_PARTICLE_FAILURE(str::sprintf("Out of range parameter index [%d] when indexing %s", int(k),
                                           function->GetName().c_str())
                                  .c_str());
        return false;
    }
    // Sets the result mark to the present height before the nested function runs on the same
    // stack.
    stack.resultHeight = stack.height;
    float value = 0.0f;
    // On success the nested result is viewed as a single operand, so that its width can be asked
    // and one component taken. If the function fails, value stays 0 and the index still yields a
    // result.
    if (function->Evaluate(record, stack) && stack.resultHeight != 0) {
        stack.height = uint8_t(stack.resultHeight - 1);
        stack.operandCount = 1;
        // A function may push fewer floats than it declares.
        if (k - 1 < stack.GetOperandWidth(0)) value = stack.GetOperand(0)[k - 1];
    }
    // Puts the mark back to the current height before the picked component is pushed.
    stack.resultHeight = stack.height;
    return PushFloat(stack, value);
}

uint8_t FNewIndex::GetValueCount(uint8_t, const uint8_t*) { return 1; }

// Stores one component in the record and pushes the stored value, so the assignment can itself be
// an operand. A member computed by a function has a negative base and cannot be written.
bool FNewIndex::Evaluate(TParticleLayout& record, TParticleValueStack& stack) {
    if (!AreScalars(stack, 3)) return false;
    const int64_t base = ParticleInt(stack.GetFirst(0));
    if (base < 0) return false;
    // The sum is formed in 64 bits, so a large base and component cannot wrap round into the valid
    // range. Base 4 and component 3 address float 6.
    const int64_t index = base + ComponentNumber(stack.GetFirst(1)) - 1;
    if (index < 0 || index >= record.GetTotal()) return false;
    const float value = stack.GetFirst(2);
    record.data[index] = value;
    return PushFloat(stack, value);
}

uint8_t FLt::GetValueCount(uint8_t, const uint8_t*) { return 1; }

// Truth is a float here, 1 or 0. A comparison with NaN is false and gives 0.
bool FLt::Evaluate(TParticleLayout&, TParticleValueStack& stack) {
    if (!AreScalars(stack, 2)) return false;
    return PushFloat(stack, stack.GetFirst(0) < stack.GetFirst(1) ? 1.0f : 0.0f);
}

uint8_t FLe::GetValueCount(uint8_t, const uint8_t*) { return 1; }

bool FLe::Evaluate(TParticleLayout&, TParticleValueStack& stack) {
    if (!AreScalars(stack, 2)) return false;
    return PushFloat(stack, stack.GetFirst(0) <= stack.GetFirst(1) ? 1.0f : 0.0f);
}

uint8_t FRange::GetValueCount(uint8_t count, const uint8_t* widths) { return FirstWidth(count, widths); }

// A new random number is drawn for each component, so a vector result need not lie on the line
// between the two ends. From 2 to 6, a draw of 0.25 gives 2 + 0.25 * 4 = 3.
bool FRange::Evaluate(TParticleLayout&, TParticleValueStack& stack) {
    return Componentwise(stack, [](float a, float b) { return a + ParticleRandomFloat() * (b - a); });
}

// Declares the width of the first choice, so the compiler counts on the choices being equally
// wide.
uint8_t FPick::GetValueCount(uint8_t count, const uint8_t* widths) { return FirstWidth(count, widths); }

bool FPick::Evaluate(TParticleLayout&, TParticleValueStack& stack) {
    const int count = stack.operandCount;
    if (count < 1) return false;
    // With 3 operands a draw of 0.5 gives floor(1.5) = 1, the second one. The min keeps the index
    // valid even if the product reaches count.
    const int pick = std::min(int(std::floor(count * ParticleRandomReal53())), count - 1);
    return stack.Push(Operand(stack, pick), stack.GetOperandWidth(pick));
}

uint8_t FSelect::GetValueCount(uint8_t count, const uint8_t* widths) { return FirstWidth(count, widths); }

bool FSelect::Evaluate(TParticleLayout&, TParticleValueStack& stack) {
    if (stack.operandCount < 2) return false;
    // Operand 0 is the selector and the choices follow it, hence the added 1: selector 0 takes
    // operand 1. The sum is made in 64 bits so that the largest int cannot overflow.
    const int64_t pick = int64_t(ParticleInt(stack.GetFirst(0))) + 1;
    if (pick < 1 || pick >= stack.operandCount) return false;
    return stack.Push(Operand(stack, int(pick)), stack.GetOperandWidth(int(pick)));
}

// Operand 0 is the time, so the width comes from the first value at operand 1.
uint8_t FFade::GetValueCount(uint8_t count, const uint8_t* widths) {
    return count > 1 && widths ? widths[1] : 0;
}

// Interpolates along a list of time, value, duration, value, duration, value. With time 150 and
// the list 0, 100, 10, 200, 20, the first duration is used up and leaves x = 50; then f = 50 / 200
// = 0.25 and the result is 10 + 0.25 * 10 = 12.5.
bool FFade::Evaluate(TParticleLayout&, TParticleValueStack& stack) {
    const int count = stack.operandCount;
    if (count < 2) return false;
    const int width = stack.GetOperandWidth(1);
    if (width > kScratch) return false;
    const float t = stack.GetFirst(0);
    // A time before the start counts as 0 and gives the first value.
    float x = t < 0.0f ? 0.0f : t;
    float duration = 0.0f;
    int i = 1;
    while (i + 1 < count) {
        duration = stack.GetFirst(i + 1);
        // Strictly greater, so on leaving here duration is above x and x is at least 0: the
        // division further down cannot be by 0. A duration of 0 is stepped over.
        if (duration > x) break;
        x -= duration;
        i += 2;
    }
    const int start = stack.GetOperandOffset(i);
    // No value follows operand i, so this one is held unchanged once the durations have run out.
    if (i >= count - 2) {
        if (!stack.AreFloatsInside(start + width)) return false;
        return stack.Push(stack.GetOperand(start), uint8_t(width));
    }
    // The next value follows the scalar duration.
    if (!stack.AreFloatsInside(start + 2 * width + 1)) return false;
    const float* a = stack.GetOperand(start);
    const float* b = stack.GetOperand(start + width + 1);
    const float f = x / duration;
    float result[kScratch];
    for (int c = 0; c < width; ++c) result[c] = a[c] + f * (b[c] - a[c]);
    return stack.Push(result, uint8_t(width));
}

uint8_t F2dRadius::GetValueCount(uint8_t, const uint8_t*) { return 2; }

// Picks a random direction and returns the point at that distance from the origin, so the results
// lie on the circle and not inside it. Radius 2 at a quarter turn gives about (0, 2).
bool F2dRadius::Evaluate(TParticleLayout&, TParticleValueStack& stack) {
    const int count = stack.operandCount;
    if (count < 1 || count > 2 || stack.GetOperandWidth(0) != 1) return false;
    if (count == 2 && stack.GetOperandWidth(1) != 2) return false;
    const float radius = stack.GetFirst(0);
    const float theta = ParticleRandomFloat() * 2.0f * 3.1415927f;
    const float result[2] = {std::cos(theta) * radius, std::sin(theta) * radius};
    return stack.Push(result, 2);
}

uint8_t F2dRotation::GetValueCount(uint8_t, const uint8_t*) { return 2; }

// The angle is in radians: 0 gives (1, 0) and half of pi gives about (0, 1).
bool F2dRotation::Evaluate(TParticleLayout&, TParticleValueStack& stack) {
    if (!AreScalars(stack, 1)) return false;
    const float angle = stack.GetFirst(0);
    const float result[2] = {std::cos(angle), std::sin(angle)};
    return stack.Push(result, 2);
}

// The explicit size must match the list: a surplus entry does not compile, while a dropped one
// would leave an empty entry at the end.
const TParticleCommand kParticleMetamethodCommands[11] = {
    {"assign", &Create<FAssign>},
    {"lt", &Create<FLt>},
    {"le", &Create<FLe>},
    {"add", &Create<FAdd>},
    {"unm", &Create<FUnm>},
    {"mul", &Create<FMul>},
    {"div", &Create<FDiv>},
    {"sub", &Create<FSub>},
    {"index", &Create<FIndex>},
    {"vindex", &Create<FVIndex>},
    {"newindex", &Create<FNewIndex>},
};

// The two comparisons appear here again under names that scripts can call, with the same classes
// as "lt" and "le". The creators return a new object per call, so two uses of fOpenCycle count
// separately.
const TParticleCommand kParticleFunctionCommands[18] = {
    {"fTimeScale", &Create<FTimeScale>},
    {"fAge", &Create<FAge>},
    {"fPick", &Create<FPick>},
    {"fSelect", &Create<FSelect>},
    {"fFade", &Create<FFade>},
    {"fHsl", &Create<FHSL>},
    {"fOpenCycle", &Create<FOpenCycle>},
    {"fClosedCycle", &Create<FClosedCycle>},
    {"fAlpha", &Create<FAlpha>},
    {"fDebug", &Create<FDebug>},
    {"fDistance", &Create<FDistance>},
    {"f2dRadius", &Create<F2dRadius>},
    {"f2dRotation", &Create<F2dRotation>},
    {"fVec", &Create<FVec>},
    {"fRange", &Create<FRange>},
    {"fExpire", &Create<FExpire>},
    {"fLess", &Create<FLt>},
    {"fLessEqual", &Create<FLe>},
};

}  // namespace KS50
