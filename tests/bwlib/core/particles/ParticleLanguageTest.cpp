// The description language: the particles chunk and the compiler of value trees.
#include <string>
#include <vector>

#include "tests/bwlib/core/particles/ParticleTestKit.h"

using namespace KS50;

using ParticleLanguageTest = ParticleTest;

namespace {

// "ClassName/operands" for each instruction.
std::vector<std::string> Describe(const TLuaParticleSystem::TInstructionList& list) {
    std::vector<std::string> out;
    for (const TLuaParticleSystem::PInstruction& instruction : list)
        out.push_back(std::string(instruction.function->GetClassName()) + "/" +
                      std::to_string(instruction.operandCount));
    return out;
}

// What the value at argument 1 of CompileParam compiles to, and its width.
std::string Compiled(TLuaParticleSystem& system, const std::string& value) {
    // CompileParam appends its instructions to the scratch list. The size noted here lets the copy
    // below pick out just the steps that this value added.
    const size_t before = system.GetScratchList().size();
    // The inner parentheses cut the call down to exactly one value. Without them, a CompileParam
    // that returns nothing would make tostring raise an error for its absent argument; with them
    // the width reads "nil".
    const std::string width = ParticleTest::Eval(system, "result = tostring((CompileParam(" + value + ")))");
    TLuaParticleSystem::TInstructionList added(system.GetScratchList().begin() + long(before),
                                               system.GetScratchList().end());
    std::string text = width + ":";
    for (const std::string& step : Describe(added)) text += " " + step;
    // Hands the steps on to the init stream, so nothing stays pending for the next value and a
    // caller can inspect them through GetInitStream.
    system.AccumulateInitStream();
    return text;
}

}  // namespace

TEST_F(ParticleLanguageTest, ValuesCompileToInstructionsAndWidths) {
    TLuaParticleSystem system;
    struct Case {
        const char* value;
        const char* expected;
    };
    // Operands come before the instruction that uses them: pPosition * 2 gives two pushes, then
    // FMul with 2 operands and width 2. A number, a numeric string or a vector of constants folds
    // into a single push. A list of five constants or of none gives nil and no steps, while a
    // boolean or a foreign userdata gives width 0 and no steps.
    const Case cases[] = {
        {"3", "1: TParticleFunction/0"},
        {"'2.5'", "1: TParticleFunction/0"},
        {"Value(3)", "1: TParticleFunction/0"},
        {"Vec3(1, 2, 3)", "3: TParticleFunction/0"},
        {"Color(1, 2, 3, 4)", "4: TParticleFunction/0"},
        {"{1, 2, 3, 4, 5}", "nil:"},
        {"{}", "nil:"},
        {"pColor", "4: TParticleFunction/0"},
        {"{1, 2, pScale}", "1: TParticleFunction/0 TParticleFunction/0 TParticleFunction/0 FVec/3"},
        {"pPosition * 2", "2: TParticleFunction/0 TParticleFunction/0 FMul/2"},
        {"-pVelocity", "2: TParticleFunction/0 FUnm/1"},
        {"fAge()", "1: FAge/0"},
        {"fFade(fAge(), 0, 100, 1, 100, 2)",
         "1: FAge/0 TParticleFunction/0 TParticleFunction/0 "
         "TParticleFunction/0 TParticleFunction/0 TParticleFunction/0 FFade/6"},
        {"true", "0:"},
        {"newproxy()", "0:"},
    };
    // The case -pVelocity needs this global to exist first, and its expected width of 2 comes from
    // the size allocated here.
    Eval(system, "pVelocity = Allocate(2)");
    for (const Case& c : cases) EXPECT_EQ(Compiled(system, c.value), c.expected) << c.value;
    // Widths of operands beyond three are kept in the system's pool.
    Compiled(system, "fFade(fAge(), 0, 100, 1, 100, 2)");
    // Compiled ends by moving its steps to the init stream, and the fade follows its six operands
    // there, so it is the last entry.
    const TLuaParticleSystem::PInstruction& fade = system.GetInitStream().back();
    EXPECT_EQ(std::vector<uint8_t>(fade.operandWidths, fade.operandWidths + 6),
              (std::vector<uint8_t>{1, 1, 1, 1, 1, 1}));
    // This compares addresses, not contents: six widths do not fit the inline array, so the
    // pointer has to lead elsewhere.
    EXPECT_NE(fade.operandWidths, fade.inlineWidths);
}

TEST_F(ParticleLanguageTest, NodesAreBuiltByTheChunksFunctionsAndMetamethods) {
    TLuaParticleSystem system;
    // Prints a value tree as text. Anything that is not a table is taken for a member handle and
    // shown as its offset, so pUp prints 2, pScale 4 and pColor 5. A node prints its cmd and then
    // its params; a plain vector has no cmd and prints as bare parentheses.
    const char* kShape =
        "local function shape(v)\n"
        "  if type(v) ~= 'table' then return tostring(GetParticleMemberParts(v)) end\n"
        "  local parts = {}\n"
        "  for i, p in ipairs(v.params or v) do parts[i] = type(p) == 'number' and tostring(p) or shape(p) "
        "end\n"
        "  return (v.cmd or '') .. '(' .. table.concat(parts, ',') .. ')'\n"
        "end\n";
    struct Case {
        const char* expression;
        const char* shape;
    };
    // The greater-than forms have no node of their own: fGreater(pScale, 1) swaps its operands and
    // becomes fLess(1,4), where 4 is the offset of pScale. Indexing a member gives index, but
    // indexing a computed value such as a sum gives vindex.
    const Case cases[] = {
        {"fGreater(pScale, 1)", "fLess(1,4)"},
        {"fLess(1, pScale)", "fLess(1,4)"},
        {"fGreaterEqual(pScale, 1)", "fLessEqual(1,4)"},
        {"-pUp", "unm(2)"},
        {"pColor[4]", "index(5,4)"},
        {"(pUp + Vec2(1, 2))[2]", "vindex(add(2,(1,2)),2)"},
        {"pScale + Vec2(1, 2) / 2", "add(4,div((1,2),2))"},
        {"pScale - 1", "sub(4,1)"},
        {"fRange(1, 2)", "fRange(1,2)"},
    };
    // The helper is a local of its chunk, so its source is put in front of every expression.
    for (const Case& c : cases)
        EXPECT_EQ(Eval(system, std::string(kShape) + "result = shape(" + c.expression + ")"), c.shape)
            << c.expression;
    EXPECT_EQ(Eval(system,
                   "result = kBlendNormal .. kBlendOpaque .. kBlendAdditiveAlpha .. kBlendSubtractive .. "
                   "kBlendMultiplicative .. kBlendMode"),
              "01234blendmode");
    // Both GUI functions hand their arguments back: the slider gives 5, and the picker gives r = 1
    // and a = 4, which join to "514".
    EXPECT_EQ(Eval(system, "local r, g, b, a = GUI_ColorPick(1, 2, 3, 4) result = GUI_Slider(5) .. r .. a"),
              "514");
}

TEST_F(ParticleLanguageTest, TheWorkedExampleCompilesToSevenInstructionsAndMovesWithTheFrame) {
    TLuaParticleSystem system;
    ASSERT_TRUE(
        system.Load("SetNumParticles(2) pVelocity = Allocate(2)\n"
                    "pVelocity:Init(Vec2(50, -100))\n"
                    "pPosition:Anim(pPosition + fTimeScale(pVelocity))"));
    // The first four steps compute the sum. The next two push the target's offset and width, so
    // FAssign takes three operands: value, offset, width.
    EXPECT_EQ(
        Describe(system.GetAnimStream()),
        (std::vector<std::string>{"TParticleFunction/0", "TParticleFunction/0", "FTimeScale/1", "FAdd/2",
                                  "TParticleFunction/0", "TParticleFunction/0", "FAssign/3"}));
    const auto* velocity = dynamic_cast<const FGetParticleParam*>(system.GetAnimStream()[1].function.get());
    ASSERT_NE(velocity, nullptr);
    // The built-in members fill the first ten floats: position 2, up 2, scale 1, color 4 and frame
    // 1. The first allocated member therefore starts at 10.
    EXPECT_EQ(velocity->GetOffset(), 10);
    EXPECT_EQ(velocity->GetWidth(), 2);
    const auto* size = dynamic_cast<const FPush<float>*>(system.GetAnimStream()[5].function.get());
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->GetValue(), 2.0f);

    system.CreateParticles(1);
    system.AnimateParticles(20);
    const float* particle = Live(system).front();
    // Velocity is per second and the step is in milliseconds: 50 * 0.020 = 1 and -100 * 0.020 =
    // -2, from a start at 0.
    EXPECT_FLOAT_EQ(particle[0], 1.0f);
    EXPECT_FLOAT_EQ(particle[1], -2.0f);
}

TEST_F(ParticleLanguageTest, StatementsSetMembersOfNewAndLiveParticles) {
    TLuaParticleSystem system;
    // The order of the Anim statements matters. The frame is raised before the expiry tests it, so
    // the third pass sees 3 > 2 and ends the particle; with the expiry first it would take a
    // fourth pass.
    ASSERT_TRUE(
        system.Load("SetNumParticles(4)\n"
                    "pColor:Init(Color(1, 0, 0, 1))\n"
                    "pScale:Init(fSelect(1, 5, 3))\n"
                    "pFrame:Anim(pFrame + 1)\n"
                    "pUp:Anim(-pUp)\n"
                    "Anim(fExpire(fGreater(pFrame, 2)))\n"));
    system.CreateParticles(1);
    float* particle = Live(system).front();
    // Floats 4 to 8 are the scale followed by the four color components.
    EXPECT_EQ(std::vector<float>(particle + 4, particle + 9), (std::vector<float>{3, 1, 0, 0, 1}));
    system.AnimateParticles(16);
    // The pointer taken before the pass still reads the same particle, as a pass changes records
    // in place. It is not read again after the passes that end the particle.
    EXPECT_EQ(particle[9], 1);
    EXPECT_EQ(particle[3], 1);
    system.AnimateParticles(16);
    system.AnimateParticles(16);
    EXPECT_EQ(system.GetParticleCount(), 0u);
}

TEST_F(ParticleLanguageTest, AnUnknownCommandIsReportedAndItsStatementDropped) {
    TLuaParticleSystem system;
    ASSERT_TRUE(
        system.Load("pScale:Anim(CreateValue('fNothing', {pScale, 2}))\n"
                    "pScale:Anim(pScale * 2)\n"));
    EXPECT_EQ(LogCapture::Count("Lua error: Type not found: fNothing"), 1);
    // These six steps all belong to the second statement. The pushes for pScale and 2 that the
    // failed statement needed must not remain, or they would run ahead of it.
    EXPECT_EQ(Describe(system.GetAnimStream()),
              (std::vector<std::string>{"TParticleFunction/0", "TParticleFunction/0", "FMul/2",
                                        "TParticleFunction/0", "TParticleFunction/0", "FAssign/3"}));
    EXPECT_TRUE(system.GetScratchList().empty());
    // A name with quotes reaches the alert as it is.
    Eval(system, "CompileParameters({CreateValue(\"it's\", {})}) AccumulateInitStream()");
    EXPECT_EQ(LogCapture::Count("Lua error: Type not found: it's"), 1);
}

TEST_F(ParticleLanguageTest, MemberHandlesAreOnlyFourByteUserdata) {
    TLuaParticleSystem system;
    EXPECT_EQ(Eval(system, "local o, w = GetParticleMemberParts(pUp) result = o .. ',' .. w"), "2,2");
    // newproxy() is the telling case: it is a userdata, but one of size zero, so a check of the
    // type alone would let it through.
    for (const char* other : {"{}", "newproxy()", "3", "nil", "Vec2(1, 2)"}) {
        EXPECT_EQ(Eval(system, std::string("local o, w = GetParticleMemberParts(") + other +
                                   ") result = o .. ',' .. w"),
                  "0,0")
            << other;
    }
    // Members from another system's record fail at run time without writing.
    ASSERT_TRUE(
        system.Load("SetNumParticles(1) CompileParameters({CreateValue('assign', {Vec2(1, 2), 1000, 2})}) "
                    "AccumulateAnimStream() pScale:Anim(7)"));
    system.CreateParticles(1);
    system.AnimateParticles(16);
    // The assignment to offset 1000 lies far outside the record and fails. The scale stays 1
    // rather than 7 because a failed instruction also ends the rest of the stream for that
    // particle, which itself stays alive.
    EXPECT_EQ(Live(system).front()[4], 1);
}

TEST_F(ParticleLanguageTest, GeneratorsAndTimeouts) {
    TLuaParticleSystem system;
    // 50 per second over 10 ms is half a particle, and the fraction carries over, so every second
    // call yields one. The global ParticlesPerSecond refers to the generator just made.
    EXPECT_EQ(Eval(system,
                   "local g = NewParticleGenerator() local t = {}\n"
                   "for i = 1, 5 do t[i] = g(50, 10) end\n"
                   "result = table.concat(t, ',') .. tostring(ParticlesPerSecond == g)"),
              "0,1,0,1,0true");
    // Time spent at rate 0 earns nothing. If those 516 ms were saved up, the first call at rate 50
    // would release a burst of about 25 instead of 50 * 0.020 = 1.
    EXPECT_EQ(Eval(system,
                   "local g = NewParticleGenerator()\n"
                   "result = g(0, 16) .. ',' .. g(0, 500) .. ',' .. g(50, 20) .. ',' .. g(50, 20)"),
              "0,0,1,1");
    // With steps of 0.5 the steps add up to 1 on the second call, yet the first true comes on the
    // fourth.
    EXPECT_EQ(Eval(system,
                   "local timeout = NewTimeout(1) local t = {}\n"
                   "for i = 1, 4 do t[i] = tostring(timeout(0.5)) end result = table.concat(t, ',')"),
              "false,false,false,true");
}

TEST_F(ParticleLanguageTest, GravityMayBeSetUpAfterTheStoreIsMade) {
    TLuaParticleSystem system;
    ASSERT_TRUE(
        system.Load("SetNumParticles(3)\n"
                    "SetUpGravity(100)\n"
                    "pPosition:Anim(pPosition + fTimeScale(pVelocity))\n"
                    "function Update() Spawn(1) end\n"
                    "function Create() gCreated = (gCreated or 0) + 1 end\n"));
    // SetUpGravity supplies pVelocity, adding two floats to the ten built-in ones after
    // SetNumParticles has already made the store. The record size must follow: 12 floats of 4
    // bytes are 48.
    EXPECT_EQ(system.GetFloatsPerParticle(), 12);
    EXPECT_EQ(system.GetCollection()->GetRecordSize(), 48);
    system.Update(100);
    system.Update(100);
    EXPECT_EQ(Number(system, "gCreated"), 2);
    ASSERT_EQ(system.GetParticleCount(), 2u);
    // New particles go to the front of the live list, so the back holds the one from the first
    // update.
    const float* older = Live(system).back();
    // Gravity adds 100 * 0.1 = 10 to the velocity in a pass, and the older particle has had two
    // passes because it was spawned before the first one ran.
    EXPECT_FLOAT_EQ(older[11], 20.0f);
    // Gravity acts before the move, so the first pass moves by 10 * 0.1 = 1 and the second by 20 *
    // 0.1 = 2.
    EXPECT_FLOAT_EQ(older[1], 1.0f + 2.0f);
}
