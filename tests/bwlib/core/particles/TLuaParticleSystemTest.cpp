// Particle systems: loading, emission, the anim pass, drawing and the shared
// script, driven by small descriptions.
#include <boost/make_shared.hpp>
#include <cmath>
#include <memory>
#include <string>

#include "core/particles/T2dParticleRenderer.h"
#include "support/StubTexture.h"
#include "tests/bwlib/core/particles/ParticleTestKit.h"

using namespace KS50;

using ParticleSystemTest = ParticleTest;

namespace {

// The cast is unchecked, so use this only on systems whose renderer is the 2D one, as it is for
// the systems made here.
T2dParticleRenderer& Renderer2d(TLuaParticleSystem& system) {
    return *static_cast<T2dParticleRenderer*>(system.GetRenderer());
}

}  // namespace

TEST_F(ParticleSystemTest, ConstructionDeclaresTheRendererMembersFirst) {
    TLuaParticleSystem system;
    EXPECT_EQ(system.GetFloatsPerParticle(), 10);
    // The widths add up to the 10 floats above. Offsets are running sums, so pColor starts at 2 +
    // 2 + 1 = 5, and the scale that later tests write directly is at offset 4.
    EXPECT_EQ(system.GetMemberWidths(), (std::vector<uint8_t>{2, 2, 1, 4, 1}));
    EXPECT_EQ(Eval(system, "local o, w = GetParticleMemberParts(pColor) result = o .. ',' .. w"), "5,4");
    // The math library is there, besides the host's.
    EXPECT_EQ(Eval(system, "result = math.floor(2.5) .. type(string.rep)"), "2function");
    EXPECT_FALSE(system.IsDone());
    EXPECT_EQ(system.GetAlpha(), 1.0f);
    EXPECT_TRUE(LogCapture::Get().empty());
}

TEST_F(ParticleSystemTest, LoadRunsTextOrAFileAndFailsForAMissingFile) {
    Files({{"assets/fx/burst.lua", "gLoaded = 'file' function Update() Done() end"}});
    TLuaParticleSystem system;
    EXPECT_TRUE(system.Load("gLoaded = 'text'"));
    EXPECT_EQ(system.GetScript()->GetGlobalString("gLoaded"), "text");

    EXPECT_TRUE(system.Load("SetNumParticles(10) CreateParticles(2.5)"));
    // Three particles are made for 2.5 asked, and the half made too many is carried as -0.5.
    EXPECT_EQ(system.GetEmissionAccumulator(), -0.5f);
    EXPECT_FALSE(system.Load("fx/missing.lua"));
    // Even a failed Load clears the carried fraction, but the particles already alive stay.
    EXPECT_EQ(system.GetEmissionAccumulator(), 0.0f);
    EXPECT_EQ(system.GetParticleCount(), 3u);

    EXPECT_TRUE(system.Load("fx/burst.lua"));
    EXPECT_EQ(system.GetScript()->GetGlobalString("gLoaded"), "file");
    EXPECT_EQ(system.GetFolder(), "fx/");
    // "Done" holds until the next Load.
    EXPECT_FALSE(system.IsDone());
    // Loading only defines Update; Done() runs when the system calls it.
    system.Update(16);
    EXPECT_TRUE(system.IsDone());
    EXPECT_TRUE(system.Load("x = 1"));
    EXPECT_FALSE(system.IsDone());

    // A description that does not compile; errors while one runs are only logged.
    Files({{"assets/fx/broken.lua", "function ("}, {"assets/fx/failing.lua", "error('on purpose')"}});
    // Only a description that cannot be read or compiled makes Load fail. One that stops with an
    // error while running still counts as loaded, and it alone adds a "Lua error: " line here.
    EXPECT_FALSE(system.Load("fx/broken.lua"));
    EXPECT_TRUE(system.Load("fx/failing.lua"));
    EXPECT_EQ(LogCapture::CountStarting("Lua error: "), 1);

    // Text that leaves a coroutine waiting: later loads and compiles still run.
    EXPECT_TRUE(system.Load("return function() coroutine.yield() end"));
    ASSERT_TRUE(system.GetScript()->IsSuspended());
    EXPECT_TRUE(system.Load("fx/burst.lua"));
    EXPECT_TRUE(system.Load("SetNumParticles(2) pScale:Anim(CreateValue('fNothing', {})) pScale:Anim(pScale * 2)"));
    // The unknown type costs one log line, but the text runs on: had it stopped there, neither
    // Anim call would have been reached and the stream would be empty.
    EXPECT_EQ(system.GetAnimStream().size(), 6u);
    EXPECT_EQ(LogCapture::Count("Lua error: Type not found: fNothing"), 1);
}

TEST_F(ParticleSystemTest, EmissionCarriesFractionsAndStopsWhenTheStoreIsFull) {
    TLuaParticleSystem system;
    // Before SetNumParticles there is no store, and the request is dropped instead of being saved
    // up for later.
    system.CreateParticles(3);
    EXPECT_EQ(system.GetParticleCount(), 0u);
    EXPECT_EQ(system.GetEmissionAccumulator(), 0.0f);

    system.SetNumParticles(5);
    system.CreateParticles(2.5f);
    EXPECT_EQ(system.GetParticleCount(), 3u);
    EXPECT_EQ(system.GetEmissionAccumulator(), -0.5f);
    // -0.5 + 1 leaves 0.5, which is above zero and so makes one more particle, bringing the
    // accumulator back to -0.5.
    system.CreateParticles(1);
    EXPECT_EQ(system.GetParticleCount(), 4u);
    EXPECT_EQ(system.GetEmissionAccumulator(), -0.5f);
    // -0.5 + 3 = 2.5 would make three particles, but only one slot is free. The unmet rest is
    // thrown away, so no burst follows once slots become free.
    system.CreateParticles(3);
    EXPECT_EQ(system.GetParticleCount(), 5u);
    EXPECT_EQ(system.GetEmissionAccumulator(), 0.0f);
    // Half a particle on an empty accumulator is one particle.
    ASSERT_TRUE(system.Load("SetNumParticles(5)"));
    system.CreateParticles(0.5f);
    EXPECT_EQ(system.GetParticleCount(), 1u);

    // New particles start from the renderer's defaults.
    const float* newest = Live(system).front();
    // In record order: position (0, 0), up (0, -1), scale 1, colour (1, 1, 1, 1), and 0 in the
    // last member.
    EXPECT_EQ(std::vector<float>(newest, newest + 10), (std::vector<float>{0, 0, 0, -1, 1, 1, 1, 1, 1, 0}));

    // Amounts that are no number change nothing.
    system.SetNumParticles(5);
    system.CreateParticles(std::nanf(""));
    system.CreateParticles(INFINITY);
    EXPECT_EQ(system.GetParticleCount(), 0u);
    // SetNumParticles emptied the store but kept the -0.5 left by the half particle above. A NaN
    // or an infinity let into the sum would stay there for good, so neither may touch it.
    EXPECT_EQ(system.GetEmissionAccumulator(), -0.5f);
    Eval(system, "CreateParticles(0/0)");
    EXPECT_EQ(system.GetEmissionAccumulator(), -0.5f);
    // -0.5 + 0.5 is exactly 0, which makes nothing: a particle needs an accumulator above zero.
    // The next whole one then makes exactly one.
    system.CreateParticles(0.5f);
    EXPECT_EQ(system.GetParticleCount(), 0u);
    system.CreateParticles(1);
    EXPECT_EQ(system.GetParticleCount(), 1u);
}

TEST_F(ParticleSystemTest, AnExpiredParticleIsGoneAfterThePassAndItsSlotIsNext) {
    TLuaParticleSystem system;
    // The pass expires particles by their scale. Init(0) keeps new ones alive, and the test marks
    // one by writing 1 into its scale.
    ASSERT_TRUE(system.Load("SetNumParticles(3) pScale:Init(0) Anim(fExpire(pScale))"));
    system.CreateParticles(3);
    ASSERT_EQ(system.GetParticleCount(), 3u);
    // The middle of the three, so the removal has a neighbour on both sides in the live list.
    float* doomed = Live(system)[1];
    doomed[4] = 1;
    system.Update(16);
    EXPECT_EQ(system.GetParticleCount(), 2u);
    EXPECT_EQ(Eval(system, "result = GetParticleCount()"), "2");
    system.CreateParticles(1);
    // The freed slot is handed out first, and the member's Init value overwrites the 1 that
    // expired its previous owner.
    EXPECT_EQ(Live(system).front(), doomed);
    EXPECT_EQ(doomed[4], 0);
}

TEST_F(ParticleSystemTest, UpdateCallsTheDescriptionWithSecondsThenAnimates) {
    TLuaParticleSystem system;
    ASSERT_TRUE(
        system.Load("SetNumParticles(4) pVelocity = Allocate(2) pVelocity:Init(Vec2(100, -50))\n"
                    "pPosition:Anim(pPosition + fTimeScale(pVelocity))\n"
                    "function Update(dt) gSeconds = dt CreateParticles(1) end"));
    // Update takes milliseconds and the script gets seconds: 20 becomes 0.02. The script runs
    // before the anim pass, so the particle it makes moves in the same call, by 100 * 0.02 = 2 and
    // -50 * 0.02 = -1.
    system.Update(20);
    EXPECT_DOUBLE_EQ(Number(system, "gSeconds"), 0.02);
    ASSERT_EQ(system.GetParticleCount(), 1u);
    const float* particle = Live(system).front();
    EXPECT_FLOAT_EQ(particle[0], 2.0f);
    EXPECT_FLOAT_EQ(particle[1], -1.0f);

    // A failing update is logged; the particles still move.
    ASSERT_TRUE(system.Load("function Update() error('late') end"));
    system.Update(10);
    EXPECT_FLOAT_EQ(particle[0], 3.0f);
    EXPECT_GE(LogCapture::CountStarting("Lua error: "), 1);
}

TEST_F(ParticleSystemTest, AlphaIsClampedAndScalesEveryParticle) {
    TLuaParticleSystem system;
    // The case inside the range comes last because its 0.25 is the alpha used by the draws below.
    for (const std::pair<float, float>& c : {std::make_pair(-1.0f, 0.0f), {2.0f, 1.0f}, {0.25f, 0.25f}}) {
        system.SetAlpha(c.first);
        EXPECT_EQ(system.GetAlpha(), c.second) << c.first;
    }
    // With no live particles the renderer leaves the back end alone and does not even set its
    // blend mode.
    DrawFrame(system);
    EXPECT_TRUE(backend->draws.empty());
    EXPECT_EQ(backend->Count("SetBlendMode"), 0);

    ASSERT_TRUE(
        system.Load("SetNumParticles(2) SetBlendMode(kBlendAdditiveAlpha) pPosition:Init(Vec2(10, 20))"));
    system.CreateParticles(1);
    DrawFrame(system, TVec3(100, 0, 0));
    ASSERT_EQ(backend->draws.size(), 1u);
    const std::vector<TLitVert> drawn = DrawnVertices();
    ASSERT_EQ(drawn.size(), 4u);
    // 0.25 * 255 = 63.75 is cut to 63.
    EXPECT_EQ(drawn[0].color.GetAlpha(), 63);
    // The particle's 10 plus the draw offset of 100, less half of the one-pixel quad and the
    // half-pixel shift, gives 109.
    EXPECT_FLOAT_EQ(drawn[0].position.x, 109.0f);
    EXPECT_EQ(backend->Matching("SetBlendMode"), (std::vector<std::string>{"SetBlendMode(2)"}));
}

TEST_F(ParticleSystemTest, TexturesAreFoundByNameOrBesideTheDescription) {
    const boost::shared_ptr<TTexture> spark = boost::make_shared<StubTexture>(8, 4);
    const boost::shared_ptr<TTexture> smoke = boost::make_shared<StubTexture>(16, 16);
    mAssets.RegisterAsset("fx/spark.png", spark, false);
    mAssets.RegisterAsset("smoke.png", smoke, false);
    Files({{"assets/fx/desc.lua", "SetTexture('spark.png')"}});
    TLuaParticleSystem system;
    ASSERT_TRUE(system.Load("fx/desc.lua"));
    // The script names only spark.png, while the asset is registered as fx/spark.png: the folder
    // of the loaded description completes the name.
    EXPECT_EQ(Renderer2d(system).GetTexture(), spark);
    EXPECT_EQ(Renderer2d(system).GetTextureSize(), TVec2(8, 4));

    ASSERT_TRUE(system.Load("SetTexture('smoke.png')"));
    EXPECT_EQ(Renderer2d(system).GetTexture(), smoke);
    // A missing texture is logged but does not fail the Load, and the renderer keeps the one it
    // had.
    ASSERT_TRUE(system.Load("SetTexture('nothing/here.png')"));
    EXPECT_EQ(Renderer2d(system).GetTexture(), smoke);
    EXPECT_EQ(LogCapture::Count("TLuaParticleSystem: no texture nothing/here.png"), 1);
}

TEST_F(ParticleSystemTest, ADescriptionInAPackIsCompiledOnceForEverySystemWhileHeld) {
    Files({{"assets/fx.bwp",
            packtool::MakePack(
                {{"fx/fountain.lua", "SetNumParticles(8) function Update() CreateParticles(2) end"}})}});
    auto first = std::make_unique<TLuaParticleSystem>();
    TLuaParticleSystem second;
    ASSERT_TRUE(first->Load("fx/fountain.lua"));
    ASSERT_TRUE(second.Load("fx/fountain.lua"));
    ASSERT_TRUE(first->GetDescriptionCode());
    // Both systems hold the same compiled code object, but running it gives each its own state:
    // updating the second emits two particles there and none in the first.
    EXPECT_EQ(first->GetDescriptionCode(), second.GetDescriptionCode());
    second.Update(16);
    EXPECT_EQ(second.GetParticleCount(), 2u);
    EXPECT_EQ(first->GetParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, AllocateAfterSetNumParticlesMakesTheStoreAgainAtTheNewSize) {
    TLuaParticleSystem system;
    ASSERT_TRUE(system.Load("SetNumParticles(4) CreateParticles(4)"));
    ASSERT_EQ(system.GetParticleCount(), 4u);
    // Allocate widens the record from 10 to 13 floats, so the old records no longer fit. The store
    // is made again for the same 4 particles and the live ones are dropped.
    ASSERT_TRUE(system.Load("pExtra = Allocate(3) pExtra:Init(Vec3(7, 8, 9)) pExtra:Anim(pExtra * 2)"));
    EXPECT_EQ(system.GetParticleCount(), 0u);
    EXPECT_EQ(system.GetCollection()->GetCapacity(), 4);
    EXPECT_EQ(system.GetCollection()->GetRecordSize(), 13 * 4);
    system.CreateParticles(4);
    system.Update(16);
    for (const float* particle : Live(system)) {
        // Init wrote 7, 8, 9 at offset 10, just after the renderer's members, and one pass doubled
        // them.
        EXPECT_EQ(std::vector<float>(particle + 10, particle + 13), (std::vector<float>{14, 16, 18}));
    }

    // The record holds at most 255 floats.
    EXPECT_EQ(Eval(system, "local ok = pcall(Allocate, 243) result = tostring(ok)"), "false");
    // The record is 13 floats wide here, so 243 more would make 256 and raises a Lua error, while
    // 242 makes exactly 255. The refused call must leave the width alone for this one to fit.
    EXPECT_EQ(Eval(system, "local ok = pcall(Allocate, 242) result = tostring(ok)"), "true");
    EXPECT_EQ(system.GetFloatsPerParticle(), 255);
}

TEST_F(ParticleSystemTest, ANegativeCountLeavesNoStore) {
    TLuaParticleSystem system;
    // The refused count also takes away the store for 3 made just before, so the last
    // CreateParticles finds nowhere to put its particles.
    ASSERT_TRUE(system.Load("SetNumParticles(3) CreateParticles(2) SetNumParticles(-1) CreateParticles(2)"));
    EXPECT_EQ(system.GetParticleCount(), 0u);
    EXPECT_FALSE(system.GetCollection()->HasStorage());
    EXPECT_EQ(LogCapture::Count("SetNumParticles: -1 particles cannot be held"), 1);
    // The count itself fits a 32-bit int, but at 10 floats each the store would need 20 billion
    // floats. It is refused in the same way as a negative count.
    ASSERT_TRUE(system.Load("SetNumParticles(3) SetNumParticles(2000000000) CreateParticles(2)"));
    EXPECT_EQ(system.GetParticleCount(), 0u);
    EXPECT_EQ(LogCapture::Count("SetNumParticles: 2000000000 particles cannot be held"), 1);
    // Updating and drawing must also work while there is no store.
    system.Update(16);
    DrawFrame(system);
    EXPECT_TRUE(backend->draws.empty());
}

TEST_F(ParticleSystemTest, SharedScriptSystemsKeepTheirOwnUpdates) {
    // The setting is made before either system is constructed, so both join the one script.
    TPlatform::SetConfig("lpsonescript", "1");
    auto first = std::make_unique<TLuaParticleSystem>();
    auto second = std::make_unique<TLuaParticleSystem>();
    ASSERT_TRUE(first->IsSharingScript());
    EXPECT_EQ(first->GetScript(), second->GetScript());
    EXPECT_EQ(second->GetSystemNumber(), first->GetSystemNumber() + 1);
    ASSERT_TRUE(first->Load(
        "SetNumParticles(10) function Update() CreateParticles(1) gFirst = GetParticleCount() end"));
    ASSERT_TRUE(second->Load(
        "SetNumParticles(10) function Update() CreateParticles(2) gSecond = GetParticleCount() end"));
    // Both texts define a global Update in the same Lua state, so the second would replace the
    // first if each were not kept under its own system's number. The bound functions act on the
    // system being updated.
    first->Update(16);
    second->Update(16);
    EXPECT_EQ(first->GetParticleCount(), 1u);
    EXPECT_EQ(second->GetParticleCount(), 2u);
    EXPECT_EQ(Number(*first, "gFirst"), 1);
    // Read through the first system although the second set it, because the globals are common to
    // both.
    EXPECT_EQ(Number(*first, "gSecond"), 2);

    // The system made last goes: the other one's update still acts on its own
    // system, and outside updates the bound functions act on none.
    const std::string secondUpdate = "Update" + std::to_string(second->GetSystemNumber());
    // The name was built beforehand, as the number cannot be read once the system is gone. Its
    // destruction must also clear its numbered function from the shared state.
    second.reset();
    EXPECT_EQ(Eval(*first, "result = type(" + secondUpdate + ")"), "nil");
    first->Update(16);
    EXPECT_EQ(first->GetParticleCount(), 2u);
    EXPECT_EQ(Number(*first, "gFirst"), 2);
    // No update is running, so the count reads 0 and the five particles are made nowhere; the
    // first system keeps its 2.
    EXPECT_EQ(Eval(*first, "result = GetParticleCount() CreateParticles(5)"), "0");
    EXPECT_EQ(first->GetParticleCount(), 2u);

    // With the last user the shared script goes too.
    first->GetScript()->DoLuaString("gLeftOver = 1");
    // The sharing setting is still on, so the new system would see gLeftOver if the script had
    // outlived its last user.
    first.reset();
    TLuaParticleSystem fresh;
    EXPECT_EQ(Eval(fresh, "result = tostring(gLeftOver)"), "nil");
}

TEST_F(ParticleSystemTest, RandomNumbersComeFromTheSeededGenerator) {
    TLuaParticleSystem system;
    // The generator must be seeded while a system is alive. The fixed seed makes the 200 rounds
    // below the same in each run.
    SeedRandom();
    // RandomRange includes both ends: 3 to 3 gives only 3, and 0 to 1 gives each value.
    // RandomFloat may return 0 but not 1.
    EXPECT_EQ(Eval(system,
                   "local seen = {} local same, below = true, true\n"
                   "for i = 1, 200 do\n"
                   "  same = same and RandomRange(3, 3) == 3\n"
                   "  seen[RandomRange(0, 1)] = true\n"
                   "  local f = RandomFloat() below = below and f >= 0 and f < 1\n"
                   "end\n"
                   "result = tostring(same) .. tostring(seen[0]) .. tostring(seen[1]) .. tostring(below)"),
              "truetruetruetrue");
    // Seeded alike, the draws repeat.
    SeedRandom(7);
    // One integer and one float are drawn in the same order both times, because each draw moves
    // the generator on.
    const std::string first = Eval(system, "result = RandomRange(0, 1000000) .. ',' .. RandomFloat()");
    SeedRandom(7);
    EXPECT_EQ(Eval(system, "result = RandomRange(0, 1000000) .. ',' .. RandomFloat()"), first);
}
