// The particle functions over a hand-built record and value stack.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/particles/ParticleFunctions.h"
#include "core/particles/ParticleRandom.h"
#include "core/particles/TLuaParticleSystem.h"
#include "support/LogCapture.h"

using namespace KS50;

namespace {

using Floats = std::vector<float>;

// A record of the 2D renderer's members (pPosition, pUp, pScale, pColor,
// pFrame) and an empty value stack, each in storage of exactly its size so
// that the address checker sees any step outside.
class FunctionRig {
public:
    // The default widths add up to 10 floats. The layouts and the stack hold pointers into this
    // object's own members, so a rig has to stay where it was built; the unique_ptr already rules
    // out copying it.
    explicit FunctionRig(std::vector<uint8_t> members = {2, 2, 1, 4, 1})
        : mMembers(std::move(members)),
          mValueFloats(TParticleValueStack::kMaxFloats),
          mValueWidths(TParticleLayout::kMaxEntries + 1) {
        int total = 0;
        for (uint8_t width : mMembers) total += width;
        recordFloats.reset(new float[size_t(total)]);
        // Each float holds its own offset plus one, so a value tells where it was read: 10 comes
        // from offset 9, which is pFrame.
        for (int i = 0; i < total; ++i) recordFloats[i] = float(i + 1);
        record.data = recordFloats.get();
        record.widths = mMembers.data();
        record.SetWidths(0, record.widths, int(mMembers.size()));
        values.data = mValueFloats.data();
        values.widths = mValueWidths.data();
        values.SetWidths(0, values.widths, TParticleLayout::kMaxEntries);
        stack.values = &values;
    }

    // A failed assertion here returns from Push but not from the test, which goes on with one
    // operand too few.
    void Push(const Floats& v) { ASSERT_TRUE(stack.Push(v.data(), uint8_t(v.size()))); }

    // Runs f on the last count values as the system runs an instruction.
    bool Run(TParticleFunction& f, int count) {
        // Turns the top values into operands by lowering height beneath them. With resultHeight 3
        // and a count of 2, height becomes 1 and operandCount 2. If there are fewer values than
        // count, both fields are left as they were.
        if (stack.resultHeight >= count) {
            stack.height = uint8_t(stack.resultHeight - count);
            stack.operandCount = uint8_t(count);
        }
        if (!stack.AreOperandsInside() || !f.Evaluate(record, stack)) return false;
        // After a success the operands are gone and whatever f pushed stands in their place. After
        // a failure this line is not reached, so resultHeight still includes the operands, which
        // Result checks.
        stack.resultHeight = stack.height;
        return true;
    }

    // The value on top.
    Floats Top() const {
        // Needs at least one value on the stack; with none, entry would be -1.
        const int entry = stack.resultHeight - 1;
        const float* first = values.data + values.offsets[entry];
        return Floats(first, first + values.widths[entry]);
    }

    // Operands pushed, f run on all of them: its result, or "failed".
    std::string Result(TParticleFunction& f, const std::vector<Floats>& operands) {
        // Earlier results stay on the stack below the new operands, so one rig can run several
        // functions in a row.
        for (const Floats& v : operands) Push(v);
        const int before = stack.resultHeight;
        if (!Run(f, int(operands.size()))) {
            EXPECT_EQ(stack.resultHeight, before) << "a failed function pushed";
            EXPECT_EQ(stack.height, before - int(operands.size())) << "a failed function pushed";
            return "failed";
        }
        // The height has dropped by exactly the operands, so the function succeeded without
        // pushing a value, as an assignment does.
        if (stack.resultHeight == before - int(operands.size())) return "nothing";
        std::string text;
        for (float x : Top()) text += (text.empty() ? "" : " ") + Format(x);
        return text;
    }

    static std::string Format(float x) {
        char buffer[32];
        // %g prints six significant digits, which hides float rounding: 100 * 0.016 reads "1.6".
        std::snprintf(buffer, sizeof(buffer), "%g", double(x));
        return buffer;
    }

    std::unique_ptr<float[]> recordFloats;
    TParticleLayout record;
    TParticleLayout values;
    TParticleValueStack stack;

private:
    std::vector<uint8_t> mMembers;
    std::vector<float> mValueFloats;
    std::vector<uint8_t> mValueWidths;
};

class TwoFloats : public TParticleFunction {
public:
    // Matches the two floats that Evaluate pushes; the tests read the function as a member of
    // width 2.
    uint8_t GetValueCount(uint8_t, const uint8_t*) override { return 2; }
    bool Evaluate(TParticleLayout&, TParticleValueStack& stack) override {
        const float v[2] = {7, 8};
        return stack.Push(v, 2);
    }
};

}  // namespace

TEST(ParticleFunctions, FadeGoesThroughItsValuesAndStaysAtTheLast) {
    struct Case {
        float t;
        std::vector<Floats> rest;
        const char* expected;
    };
    // The time comes first, then values with the durations between them. In the case with t = 150
    // the first 100 are used up and the zero duration is passed over, so 50 of the next 100
    // remain: halfway from {4, 40} to {6, 60} is "5 50". Times before the start give the first
    // value.
    const Case cases[] = {
        {500, {{0}, {1000}, {1}}, "0.5"},
        {1000, {{0}, {1000}, {1}}, "1"},
        {5000, {{0}, {1000}, {1}}, "1"},
        {-20, {{0}, {1000}, {1}}, "0"},
        // A zero duration is skipped; vectors fade per component.
        {150, {{0, 10}, {100}, {2, 20}, {0}, {4, 40}, {100}, {6, 60}}, "5 50"},
        // A trailing duration with nothing after it holds the value.
        {50, {{3}, {100}}, "3"},
    };
    for (const Case& c : cases) {
        FunctionRig rig;
        FFade fade;
        std::vector<Floats> operands{{c.t}};
        operands.insert(operands.end(), c.rest.begin(), c.rest.end());
        EXPECT_EQ(rig.Result(fade, operands), c.expected) << "t = " << c.t;
    }
}

TEST(ParticleFunctions, CyclesStepThroughEvenlySpacedPointsOverEveryEvaluation) {
    // The operands are start, end and number of points. A closed cycle includes the end, so 0 to
    // 10 in 3 points steps by 10 / 2 = 5; an open one leaves it out, so 0 to 9 steps by 9 / 3 = 3.
    FunctionRig rig;
    FClosedCycle closed;
    FOpenCycle open;
    std::vector<std::string> closedValues, openValues;
    // The function objects live outside the loop because each keeps its position between
    // evaluations. Five rounds show the wrap after the third point.
    for (int i = 0; i < 5; ++i) {
        closedValues.push_back(rig.Result(closed, {{0}, {10}, {3}}));
        openValues.push_back(rig.Result(open, {{0}, {9}, {3}}));
    }
    EXPECT_EQ(closedValues, (std::vector<std::string>{"0", "5", "10", "0", "5"}));
    EXPECT_EQ(openValues, (std::vector<std::string>{"0", "3", "6", "0", "3"}));
    // Vector end points give their first component.
    FOpenCycle vectors;
    // A new object starts at the first point again, whatever the others have counted.
    EXPECT_EQ(rig.Result(vectors, {{0, 100}, {9, 200}, {3}}), "0");
    EXPECT_EQ(rig.Result(vectors, {{0, 100}, {9, 200}, {3}}), "3");
}

TEST(ParticleFunctions, TimeScaleTurnsPerSecondIntoPerFrame) {
    FunctionRig rig;
    FTimeScale scale;
    // The time step is in milliseconds: 100 per second over 16 ms is 100 * 16 / 1000 = 1.6.
    rig.record.timeStep = 16;
    EXPECT_EQ(rig.Result(scale, {{100, 0}}), "1.6 0");
    rig.record.timeStep = 0;
    EXPECT_EQ(rig.Result(scale, {{100, 0}}), "0 0");
    FAge age;
    rig.record.timeStep = 20;
    EXPECT_EQ(rig.Result(age, {}), "20");
}

TEST(ParticleFunctions, ExpireClearsTheAliveFlagForAnythingButZero) {
    struct Case {
        float value;
        const char* pushed;
        bool alive;
    };
    // The pushed value is 1 whatever the nonzero operand was, so -0.5 does not come back as
    // itself. NaN compares unequal to zero and therefore expires the particle too.
    for (const Case& c : {Case{0, "0", true}, Case{1, "1", false}, Case{-0.5f, "1", false},
                          Case{std::nanf(""), "1", false}}) {
        FunctionRig rig;
        FExpire expire;
        // Set beforehand, so the case with 0 shows that the flag is left alone rather than set.
        rig.record.alive = true;
        EXPECT_EQ(rig.Result(expire, {{c.value}}), c.pushed) << c.value;
        EXPECT_EQ(rig.record.alive, c.alive) << c.value;
    }
}

TEST(ParticleFunctions, IndexReadsTheRecordAndReportsWhatLiesOutside) {
    // The first operand is an offset into the record and k counts from 1, so the float read is
    // base + k - 1. With base 9, k = 1 reads offset 9, which holds 10, and k = 2 would read offset
    // 10, one past the end.
    struct Case {
        float base, k;
        const char* expected;
        const char* report;
    };
    // Record floats are 1..10: pPosition at 0, pUp at 2, pFrame at 9.
    const Case cases[] = {
        {0, 1, "1", nullptr},
        {0, 3, "3", nullptr},  // past pPosition into pUp: the bound is the record
        {9, 1, "10", nullptr},
        {9, 2, "failed", "Out of range parameter index [2]"},
        {0, 0, "failed", "Out of range parameter index [0]"},  // float -1, unsigned
        {0, -4, "failed", "Out of range parameter index [0]"},
        {0, 1e9f, "failed", "Out of range parameter index [1000000000]"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        FunctionRig rig;
        FIndex index;
        EXPECT_EQ(rig.Result(index, {{c.base}, {c.k}}), c.expected) << c.base << "[" << c.k << "]";
        const std::vector<std::string> lines = LogCapture::Get();
        if (!c.report) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        // Compares just the end of the line, because it begins with a source position that changes
        // whenever that source is edited.
        const std::string tail = std::string("): ") + c.report;
        EXPECT_EQ(lines[0].substr(lines[0].size() - tail.size()), tail);
        EXPECT_NE(lines[0].find("ParticleFunctions.cpp("), std::string::npos) << lines[0];
    }
    // A further member puts pFrame[2] inside the record.
    FunctionRig wider({2, 2, 1, 4, 1, 3});
    FIndex index;
    // The record now has 13 floats, so offset 9 + 2 - 1 = 10 lies inside and holds 11.
    EXPECT_EQ(wider.Result(index, {{9}, {2}}), "11");
}

TEST(ParticleFunctions, AddedFunctionsAreReadAndIndexedByTheirNumber) {
    TLuaParticleSystem system;
    TwoFloats twoFloats;
    // Added functions get negative numbers, starting at -1, which keeps them apart from record
    // offsets, since those start at 0.
    EXPECT_EQ(system.AddFunction("dPos", &twoFloats), -1);
    EXPECT_EQ(twoFloats.GetName(), "dPos");

    FunctionRig rig;
    // The functions look up negative numbers through the stack's system, so a rig without one
    // cannot resolve them, as the last check shows.
    rig.stack.system = &system;
    FGetParticleParam read(ParticleMember(-1, 2));
    EXPECT_EQ(rig.Result(read, {}), "7 8");
    FIndex index;
    // Takes the second component of what the function pushed, {7, 8}, instead of reading the
    // record.
    EXPECT_EQ(rig.Result(index, {{-1}, {2}}), "8");

    LogCapture log;
    EXPECT_EQ(rig.Result(index, {{-1}, {3}}), "failed");
    ASSERT_EQ(LogCapture::Get().size(), 1u);
    const std::string line = LogCapture::Get()[0];
    const std::string tail = "): Out of range parameter index [3] when indexing dPos";
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail);

    // Numbers outside the list fail, and the index reports them.
    FGetParticleParam missing(ParticleMember(-2, 2));
    EXPECT_EQ(rig.Result(missing, {}), "failed");
    // Empties the capture so that the count below covers just the report of the next call.
    LogCapture::Clear();
    EXPECT_EQ(rig.Result(index, {{-2}, {1}}), "failed");
    EXPECT_EQ(LogCapture::CountStarting(""), 1);
    FunctionRig alone;
    EXPECT_EQ(alone.Result(read, {}), "failed");
}

TEST(ParticleFunctions, ArithmeticTakesAScalarOnlyOnTheRight) {
    struct Case {
        TParticleFunction* f;
        std::vector<Floats> operands;
        const char* expected;
    };
    // The cases hold plain pointers to these objects, so they are declared first and outlive the
    // table.
    FMul mul;
    FDiv div;
    FAdd add;
    FSub sub;
    FUnm unm;
    FDistance distance;
    FLt lt;
    FLe le;
    FVIndex vindex;
    FVec vec;
    FAlpha alpha;
    F2dRotation rotation;
    // Multiplying and dividing take a scalar on the right for all components, while adding needs
    // equal widths. fVIndex counts from 1, so of three components 0 and 4 fail. fAlpha replaces
    // the fourth component, and a rotation of 0 gives cosine and sine, "1 0".
    const Case cases[] = {
        {&mul, {{3, 4}, {2}}, "6 8"},     // pPosition * 2
        {&mul, {{2}, {3, 4}}, "failed"},  // 2 * pPosition
        {&div, {{3, 4}, {2}}, "1.5 2"},
        {&add, {{1, 2}, {10, 20}}, "11 22"},
        {&sub, {{1, 2}, {10, 20}}, "-9 -18"},
        {&add, {{1, 2}, {10}}, "failed"},
        {&unm, {{1, -2}}, "-1 2"},
        {&distance, {{0, 0}, {3, 4}}, "5"},
        {&lt, {{1}, {2}}, "1"},
        {&lt, {{2}, {2}}, "0"},
        {&le, {{2}, {2}}, "1"},
        {&vindex, {{5, 6, 7}, {2}}, "6"},
        {&vindex, {{5, 6, 7}, {4}}, "failed"},
        {&vindex, {{5, 6, 7}, {0}}, "failed"},
        {&vec, {{1}, {2}, {3}}, "1 2 3"},
        {&alpha, {{1, 0.5f, 0.25f, 1}, {0.75f}}, "1 0.5 0.25 0.75"},
        {&rotation, {{0}}, "1 0"},
    };
    for (const Case& c : cases) {
        // A new rig for each case, so operands left behind by a failure do not reach the next one.
        FunctionRig rig;
        EXPECT_EQ(rig.Result(*c.f, c.operands), c.expected) << c.f->GetClassName();
    }
}

TEST(ParticleFunctions, HslGivesRgbAndReportsOperandsThatAreNoColour) {
    FunctionRig rig;
    FHSL hsl;
    // Hue 0 at full saturation and half lightness is pure red. The text result is ignored here,
    // because the components are compared with a tolerance.
    rig.Result(hsl, {{0, 1, 0.5f, 1}});
    const Floats red = rig.Top();
    ASSERT_EQ(red.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(red[i], (Floats{1, 0, 0, 1})[i], 1e-6) << i;

    LogCapture log;
    // Three components are no colour with alpha; the next line passes a proper colour but one
    // operand too many. Each has its own message.
    EXPECT_EQ(rig.Result(hsl, {{0, 1, 0.5f}}), "failed");
    EXPECT_EQ(rig.Result(hsl, {{0, 1, 0.5f, 1}, {1}}), "failed");
    const std::vector<std::string> lines = LogCapture::Get();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("): fHsl: Parameter not a Color() value"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("): fHsl: Wrong number of parameters. Expecting 1, found 2"), std::string::npos)
        << lines[1];
}

TEST(ParticleFunctions, AssignAndNewIndexWriteTheRecord) {
    FunctionRig rig;
    FAssign assign;
    // The operands are the value, the offset and the member's width. Offset 2 and width 2 write
    // floats 2 and 3, and the 70 is dropped.
    EXPECT_EQ(rig.Result(assign, {{50, 60, 70}, {2}, {2}}), "nothing");
    EXPECT_EQ(rig.recordFloats[2], 50);
    EXPECT_EQ(rig.recordFloats[3], 60);
    EXPECT_EQ(rig.recordFloats[4], 5);  // the member is two wide

    FNewIndex newIndex;
    // Writes at 5 + 4 - 1 = 8 and, unlike fAssign, leaves the assigned value on the stack.
    EXPECT_EQ(rig.Result(newIndex, {{5}, {4}, {0.5f}}), "0.5");
    EXPECT_EQ(rig.recordFloats[8], 0.5f);

    LogCapture log;
    FDebug debug;
    EXPECT_EQ(rig.Result(debug, {{1, 2}, {3}}), "nothing");
    EXPECT_EQ(LogCapture::Get(),
              (std::vector<std::string>{"Particle Values: (1.000000,2.000000) (3.000000) "}));
}

TEST(ParticleFunctions, ClassNamesAndIdentities) {
    struct Case {
        std::shared_ptr<TParticleFunction> f;
        const char* name;
        // Null for classes without an identity of their own, which report their base class's name.
        TClassIdFn own;
    };
    const Case cases[] = {
        {std::make_shared<FPush<float>>(1.0f), "TParticleFunction", nullptr},
        {std::make_shared<FPush<TVec4>>(TVec4()), "TParticleFunction", nullptr},
        {std::make_shared<FGetParticleParam>(ParticleMember(0, 2)), "TParticleFunction", nullptr},
        {std::make_shared<FAssign>(), "FAssign", ClassIdOf<FAssign>()},
        {std::make_shared<FHSL>(), "FHSL", ClassIdOf<FHSL>()},
        {std::make_shared<FOpenCycle>(), "FOpenCycle", ClassIdOf<FOpenCycle>()},
        {std::make_shared<FClosedCycle>(), "FClosedCycle", ClassIdOf<FClosedCycle>()},
        {std::make_shared<F2dRadius>(), "F2dRadius", ClassIdOf<F2dRadius>()},
        {std::make_shared<FLe>(), "FLe", ClassIdOf<FLe>()},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.f->GetClassName(), c.name);
        EXPECT_TRUE(c.f->IsKindOf(ClassIdOf<TParticleFunction>())) << c.name;
        // The identity can be given as a function pointer or as an integer, and both overloads
        // have to agree.
        EXPECT_TRUE(c.f->IsKindOf(AsClassIdInt(ClassIdOf<TParticleFunction>()))) << c.name;
        if (c.own) {
            EXPECT_TRUE(c.f->IsKindOf(c.own)) << c.name;
            EXPECT_TRUE(c.f->IsKindOf(AsClassIdInt(c.own))) << c.name;
        }
        // None of the cases is an FExpire, so a check that accepted every identity would fail
        // here.
        EXPECT_FALSE(c.f->IsKindOf(ClassIdOf<FExpire>())) << c.name;
    }
    // The creators make the classes their commands name.
    for (const TParticleCommand& command : kParticleFunctionCommands) {
        std::unique_ptr<TParticleFunction> made(command.creator());
        // The base class's name would mean that a command makes a class which does not name
        // itself.
        EXPECT_STRNE(made->GetClassName(), "TParticleFunction") << command.name;
    }
}

TEST(ParticleFunctions, OperandsThatDoNotFitFailWithoutTouchingAnythingOutside) {
    struct Case {
        std::shared_ptr<TParticleFunction> f;
        std::vector<Floats> operands;
    };
    // Most cases lie just past a limit: four floats from offset 8 or 9 cross the record's end at
    // 10, selector 2 exceeds two choices, and five components are more than these functions take.
    // The others use negative or zero positions or lack an operand.
    const Case cases[] = {
        {std::make_shared<FAssign>(), {{1, 2, 3, 4}, {1000}, {4}}},
        {std::make_shared<FAssign>(), {{1, 2, 3, 4}, {8}, {4}}},
        {std::make_shared<FAssign>(), {{1}, {-1}, {1}}},
        {std::make_shared<FIndex>(), {{0}, {0}}},
        {std::make_shared<FGetParticleParam>(ParticleMember(9, 4)), {}},
        {std::make_shared<FSelect>(), {{2}, {1}, {2}}},
        {std::make_shared<FSelect>(), {{-1}, {1}, {2}}},
        {std::make_shared<FPick>(), {}},
        {std::make_shared<FAlpha>(), {{1, 1, 1, 1}}},
        {std::make_shared<FNewIndex>(), {{9}, {2}, {1}}},
        {std::make_shared<FNewIndex>(), {{0}, {0}, {1}}},
        {std::make_shared<FAdd>(), {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}}},
        {std::make_shared<FTimeScale>(), {{1, 2, 3, 4, 5}}},
        {std::make_shared<FFade>(), {{0}, {1, 2, 3, 4, 5}, {10}, {1, 2, 3, 4, 5}}},
        {std::make_shared<FOpenCycle>(), {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {3}}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        FunctionRig rig;
        EXPECT_EQ(rig.Result(*c.f, c.operands), "failed") << c.f->GetClassName();
        // The record must be untouched even where a part of the value would have fitted, so an
        // assignment has to check its whole range before it writes.
        for (int i = 0; i < 10; ++i) EXPECT_EQ(rig.recordFloats[i], float(i + 1)) << c.f->GetClassName();
    }
    // fSelect(0, x, y) is x, fSelect(1, x, y) is y.
    FunctionRig rig;
    FSelect select;
    // The selector counts from 0 and drops its fraction, so 1.9 selects the second choice. The two
    // choices may differ in width.
    EXPECT_EQ(rig.Result(select, {{0}, {5, 6}, {7}}), "5 6");
    EXPECT_EQ(rig.Result(select, {{1.9f}, {5, 6}, {7}}), "7");
}

TEST(ParticleFunctions, PushesStopAt255ValuesAnd1020Floats) {
    FunctionRig rig;
    const float one = 1;
    // Values of one float each use up the 255 entries long before the 1020 floats. A refused push
    // leaves the height alone.
    for (int i = 0; i < 255; ++i) ASSERT_TRUE(rig.stack.Push(&one, 1)) << i;
    EXPECT_FALSE(rig.stack.Push(&one, 1));
    EXPECT_EQ(rig.stack.height, 255);

    FunctionRig wide;
    std::vector<float> floats(255, 2.0f);
    // Here the floats run out first: 4 * 255 = 1020 after just four entries.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(wide.stack.Push(floats.data(), 255)) << i;
    EXPECT_FALSE(wide.stack.Push(floats.data(), 1));
    EXPECT_EQ(wide.stack.height, 4);
    EXPECT_EQ(wide.values.offsets[4], 1020);

    // A function that would push past the last value fails.
    FPush<float> push(3.0f);
    // With a count of 0 the stack stays full, so the function's own push is refused and Evaluate
    // passes the failure on.
    EXPECT_FALSE(rig.Run(push, 0));
}

TEST(ParticleFunctions, RandomFunctionsDrawFromTheSharedGenerator) {
    TParticleRandomUse use;
    const uint32_t seed = 42;
    // A fixed seed makes a failure repeatable. The use declared above stays in scope for all draws
    // of this test.
    SeedParticleRandomForTests(&seed, 1);
    FunctionRig rig;
    FRange range;
    F2dRadius radius;
    FPick pick;
    // Each round leaves three results on the rig's stack, so 50 rounds take 150 of its 255
    // entries; many more would run into the limit.
    for (int i = 0; i < 50; ++i) {
        // The comma runs the function first and then copies its result as floats, since the text
        // form would round them.
        const Floats inRange = (rig.Result(range, {{10, -1}, {20, 1}}), rig.Top());
        // Each component is drawn from its own range, with the lower bound included and the upper
        // one left out.
        EXPECT_GE(inRange[0], 10);
        EXPECT_LT(inRange[0], 20);
        EXPECT_GE(inRange[1], -1);
        EXPECT_LT(inRange[1], 1);
        const Floats around = (rig.Result(radius, {{5}, {0, 0}}), rig.Top());
        // The point lies on the circle of radius 5 around {0, 0}, up to float rounding.
        EXPECT_NEAR(std::hypot(around[0], around[1]), 5, 1e-4);
        const std::string picked = rig.Result(pick, {{1}, {2, 3}});
        EXPECT_TRUE(picked == "1" || picked == "2 3") << picked;
    }
    // The centre needs two components.
    EXPECT_EQ(rig.Result(radius, {{5}, {0}}), "failed");
}

TEST(ParticleFunctions, AFixedRunSeedRepeatsTheDrawsOfEachGeneratorMadeAfterIt) {
    // Each call makes a use of its own and gives it up on return, so the next call starts with a
    // newly made generator.
    const auto draws = [] {
        TParticleRandomUse use;
        std::vector<float> values;
        for (int i = 0; i < 5; ++i) values.push_back(ParticleRandomFloat());
        return values;
    };
    const uint32_t seed = 7;
    SetParticleRandomSeed(&seed);
    const std::vector<float> first = draws();
    EXPECT_EQ(draws(), first);
    // The living generator starts over too.
    {
        TParticleRandomUse use;
        // Moves the living generator past its first number, so the check below can pass just if
        // setting the seed starts it over.
        ParticleRandomFloat();
        SetParticleRandomSeed(&seed);
        EXPECT_EQ(ParticleRandomFloat(), first[0]);
    }
    // Null takes the fixed seed away, after which new generators no longer repeat the sequence. It
    // also keeps the seed from reaching later tests.
    SetParticleRandomSeed(nullptr);
    EXPECT_NE(draws(), first);
}
