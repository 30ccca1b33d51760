// Each instruction run over many particles at a time gives what every
// particle running its lists on its own gives: the same records, the same
// deaths, the same reports, with added functions, failures and functions that
// push other widths than they declare.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/bwlib/core/particles/ParticleTestKit.h"

using namespace KS50;

namespace {

// Pushes the particle's x position doubled: a function that reads the record.
class FTwiceX : public TParticleFunction {
public:
    // The width declared to the compiler. It matches what Evaluate pushes, unlike in the next
    // class.
    uint8_t GetValueCount(uint8_t, const uint8_t*) override { return 1; }
    bool Evaluate(TParticleLayout& record, TParticleValueStack& stack) override {
        const float value = record.data[0] * 2.0f;
        return stack.Push(&value, 1);
    }
};

// Declares one float but pushes two for particles right of x = 40.
class FSometimesWide : public TParticleFunction {
public:
    uint8_t GetValueCount(uint8_t, const uint8_t*) override { return 1; }
    bool Evaluate(TParticleLayout& record, TParticleValueStack& stack) override {
        const float values[2] = {record.data[0] + 1.0f, 7.0f};
        // At x = 50 this pushes 51 and 7, at x = 30 just 31. Since the cases place particles
        // between 0 and 80, one pass mixes both widths, and a run over many particles cannot rely
        // on the declared width for a whole column.
        return stack.Push(values, record.data[0] > 40.0f ? 2 : 1);
    }
};

// Fails for large particles, and counts its calls.
class FSmallOnly : public TParticleFunction {
public:
    uint8_t GetValueCount(uint8_t, const uint8_t*) override { return 1; }
    bool Evaluate(TParticleLayout& record, TParticleValueStack& stack) override {
        // Counted before the scale is tested, so failing calls count too. The count is also the
        // value pushed, which makes the records depend on the order in which particles reach this
        // function.
        ++calls;
        const float value = float(calls);
        // A scale above 1.2 returns false before anything is pushed, so a failure leaves no value
        // on the stack.
        return record.data[4] <= 1.2f && stack.Push(&value, 1);
    }
    int calls = 0;
};

// What one run leaves behind, copied out so that two runs can be compared after their systems are
// gone. Records are in live list order, so a different order of particles shows up as a difference
// too.
struct TOutcome {
    std::vector<std::vector<float>> records;
    std::vector<std::string> log;
    int smallOnlyCalls = 0;
};

// Emission makes one particle per call, so that the init stream draws its
// random numbers in the same order either way.
const char kEmitOneByOne[] = "function Update(dt) for i = 1, 5 do CreateParticles(1) end end\n";

// Runs one description through a fixed series of updates in the chosen mode. All else is kept
// equal between two calls, so a difference in the outcome comes from the mode.
TOutcome RunDescription(const std::string& description, bool overParticles) {
    ParticleTest::SeedRandom(99);
    // Declared outside the inner block so that they outlive the system, which is given their
    // addresses. The count in small is also read after the system is gone.
    FTwiceX twice;
    FSometimesWide wide;
    FSmallOnly small;
    TOutcome outcome;
    {
        TLuaParticleSystem system;
        system.SetRunsOverParticles(overParticles);
        system.AddFunction("dTwiceX", &twice);
        system.AddFunction("dWide", &wide);
        system.AddFunction("dSmall", &small);
        // Seeded again after the setup, so that any number drawn while the system was being built
        // cannot shift those the description gets.
        ParticleTest::SeedRandom(99);
        // Drops the reports of earlier runs, since the whole log is compared.
        LogCapture::Clear();
        system.Load((description + kEmitOneByOne).c_str());
        // The steps include an empty one and a long one. Up to and including the 250 they add up
        // to 332 ms, past the 0.3 seconds the fountain allows, so its first particles expire while
        // later ones live on. Eight updates ask for 40 particles, more than the cases with 20
        // records can hold, so a full store is met as well.
        const int32_t steps[] = {16, 17, 33, 0, 16, 250, 16, 16};
        for (int32_t step : steps) system.Update(step);
        for (float* record : ParticleTest::Live(system)) {
            // Copies the full record, allocated members included, because the storage goes away
            // with the system.
            outcome.records.emplace_back(record, record + system.GetFloatsPerParticle());
        }
    }
    outcome.log = LogCapture::Get();
    outcome.smallOnlyCalls = small.calls;
    return outcome;
}

// A name for failure messages and the script to run. The script must leave Update undefined,
// because the emitting Update is appended to it.
struct TCase {
    const char* name;
    const char* description;
};

// The cases aim at places where working by column could differ from working by particle. In the
// fades case the scale is never animated, so a particle above 1.2 fails at dSmall in every pass:
// its pLife still advances, but the fades after it must leave that particle alone while its
// neighbours go on. In the comparisons case fLess(pScale, 1) is false and fLess(pScale, 1 + 2^-23)
// is true, so a comparison that is inclusive by mistake, or rounds, is noticed.
const TCase kCases[] = {
    {"fountain",
     "pVelocity = Allocate(2) pLife = Allocate(1) SetNumParticles(300)\n"
     "pPosition:Init(Vec2(fRange(10, 60), 100))\n"
     "pVelocity:Init(Vec2(fRange(-150, 150), fRange(-600, -450)))\n"
     "pScale:Init(fRange(0.5, 1.5))\n"
     "SetUpGravity(500)\n"
     "pPosition:Anim(pPosition + fTimeScale(pVelocity))\n"
     "pLife:Anim(pLife + fAge() / 1000)\n"
     "pColor:Anim(fFade(pLife, Color(1, 0.8, 0.3, 1), 0.1, Color(1, 0.3, 0.1, 0.8), 0.2, Color(0.5, 0, 0, "
     "0)))\n"
     "pFrame:Anim(fFade(pLife, 0, 0.3, 3.99))\n"
     "Anim(fExpire(fGreater(pLife, 0.3)))\n"},
    {"arithmetic and the stack left by a statement",
     "pA = Allocate(4) SetNumParticles(100)\n"
     "pPosition:Init(Vec2(fRange(0, 80), fRange(0, 80)))\n"
     "pScale:Init(fRange(0.5, 2))\n"
     "Anim(fExpire(fLess(pScale, 0.6)))\n"
     "pA:Anim(Vec3(pPosition[1] * 2 - pScale, -pPosition[2] / 3, fDistance(pPosition, Vec2(5, 5))))\n"
     "pUp:Anim(f2dRotation(pA[1] / 100) * pScale)\n"
     "pColor:Anim(fAlpha(fHsl(Color(0.3, 1, 0.5, 1)), fSelect(1, 0.25, pScale, 0.75)))\n"
     "pFrame:Anim(fVec(fLessEqual(pScale, 1)) + fClosedCycle(0, 10, 3) + fOpenCycle(pScale, 9, 4))\n"
     "Anim(CreateValue('newindex', {5, 2, pA[2]}))\n"
     "pPosition:Anim(fFade(fAge() * pScale, pPosition, 20, Vec2(1, 2), 1000, pPosition * 2))\n"},
    {"added functions, failures and unforeseen widths",
     "SetNumParticles(100)\n"
     "pPosition:Init(Vec2(fRange(0, 80), fRange(0, 80)))\n"
     "pScale:Init(fRange(0.5, 2))\n"
     "pUp:Anim(Vec2(dTwiceX, dSmall))\n"
     "pColor:Anim(Color(dWide, 1, 1, 1))\n"
     "pFrame:Anim(dWide + 1)\n"
     "pPosition:Anim(pPosition + Vec2(1, 0))\n"
     "pColor:Anim(fHsl(Vec3(1, 1, 1)))\n"
     "pScale:Anim(pScale * 2)\n"},
    {"a value that compiles to nothing",
     "SetNumParticles(50)\n"
     "pPosition:Init(Vec2(fRange(0, 80), 3))\n"
     "pScale:Anim(pScale + Value(2))\n"
     "pFrame:Anim(pFrame + 1)\n"},
    {"fades of constants after a failure",
     "pLife = Allocate(1) SetNumParticles(100)\n"
     "pPosition:Init(Vec2(fRange(0, 80), 3))\n"
     "pScale:Init(fRange(0.5, 2))\n"
     "pLife:Anim(pLife + fAge() / 1000)\n"
     "pFrame:Anim(dSmall)\n"
     "pColor:Anim(fFade(pLife, Color(1, 0.8, 0.3, 1), 0.05, Color(1, 0.3, 0.1, 0.8), 0.2, Color(0, 0, 0, 0)))\n"
     "pUp:Anim(fFade(pLife, Vec2(0, 1), 0.3, Vec2(1, 0)))\n"
     "pFrame:Anim(fFade(pLife, 0, 0.1, 2, 0.1, 3.5))\n"},
    // Equal operands and operands a float step apart, read straight from the
    // record on either side, and once from a computed column.
    {"comparisons at equality and a float step from it",
     "pA = Allocate(4) pB = Allocate(4) pC = Allocate(2) SetNumParticles(20)\n"
     "pScale:Init(1)\n"
     "pA:Anim(Color(fLess(pScale, 1), fLess(pScale, 1 + 2^-23), fLess(1, pScale),"
     " fLess(1 - 2^-24, pScale)))\n"
     "pB:Anim(Color(fLessEqual(pScale, 1), fLessEqual(pScale, 1 - 2^-24), fLessEqual(1, pScale),"
     " fLessEqual(1 + 2^-23, pScale)))\n"
     "pC:Anim(Vec2(fLess(pScale * 1, 1), fLessEqual(pScale * 1, 1)))\n"},
    // Only the particles at 0 stay: anything else expires, below 0 too.
    {"expiry of values below, at and above 0",
     "pLife = Allocate(1) SetNumParticles(30)\n"
     "pLife:Init(fClosedCycle(-1, 1, 3))\n"
     "Anim(fExpire(pLife))\n"},
    {"debug lines and index reports",
     "SetNumParticles(20)\n"
     "pPosition:Init(Vec2(fRange(0, 80), 3))\n"
     "Anim(fDebug(pPosition, pScale))\n"
     "pFrame:Anim(pFrame[2])\n"},
};

}  // namespace

using ParticlePlanTest = ParticleTest;

TEST_F(ParticlePlanTest, RunningOverParticlesGivesWhatEachParticleGivesAlone) {
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const TOutcome alone = RunDescription(c.description, false);
        const TOutcome over = RunDescription(c.description, true);
        // Two empty results would agree without proving anything, so every case has to leave some
        // particles alive.
        ASSERT_FALSE(alone.records.empty());
        // Fatal on a mismatch, because the loop indexes both lists with one counter.
        ASSERT_EQ(over.records.size(), alone.records.size());
        for (size_t i = 0; i < alone.records.size(); ++i) {
            // Bit for bit: NaN and -0 included.
            ASSERT_EQ(over.records[i].size(), alone.records[i].size());
            // Comparing with == would not do: NaN differs from itself, and -0 equals 0.
            EXPECT_EQ(std::memcmp(over.records[i].data(), alone.records[i].data(),
                                  alone.records[i].size() * sizeof(float)),
                      0)
                << "particle " << i;
        }
        // Equal counts show that the function is neither called for particles that had already
        // failed nor skipped for ones still running.
        EXPECT_EQ(over.smallOnlyCalls, alone.smallOnlyCalls);
        std::vector<std::string> overLog = over.log, aloneLog = alone.log;
        // Sorting removes the order but keeps repeats, so a report made twice in one mode and once
        // in the other still fails.
        std::sort(overLog.begin(), overLog.end());
        std::sort(aloneLog.begin(), aloneLog.end());
        // The same reports; debug lines come instruction by instruction.
        EXPECT_EQ(overLog, aloneLog);
    }
}

TEST_F(ParticlePlanTest, ExpiriesFreeTheirSlotsInListOrder) {
    const char description[] =
        "pLife = Allocate(1) SetNumParticles(400)\n"
        "pLife:Init(fRange(0, 1))\n"
        "pLife:Anim(pLife + fAge() / 1000)\n"
        "Anim(fExpire(fGreater(pLife, 1)))\n"
        "function Update() end\n";
    // Index 0 holds the run particle by particle, index 1 the run over many at a time.
    std::vector<ptrdiff_t> freeOrder[2];
    std::vector<ptrdiff_t> liveOrder[2];
    for (int over = 0; over < 2; ++over) {
        SeedRandom(3);
        TLuaParticleSystem system;
        system.SetRunsOverParticles(over == 1);
        SeedRandom(3);
        system.Load(description);
        // Fills the store completely, so the free list read after the pass holds just the slots
        // that the pass released.
        for (int i = 0; i < 400; ++i) system.CreateParticles(1);
        // Adds 0.3 to every pLife, so particles that started above 0.7 expire, roughly 120 of the
        // 400.
        system.AnimateParticles(300);
        // Together with the next check this makes sure that the pass removed some particles and
        // kept others; otherwise the order would say little.
        EXPECT_LT(system.GetParticleCount(), 400u);
        EXPECT_GT(system.GetParticleCount(), 0u);
        TParticleCollection* collection = system.GetCollection();
        TParticleCollection::TList& free = collection->GetFreeList();
        for (auto it = free.begin(); it != free.end(); ++it) {
            // Stored as a distance from the start of the storage, since the addresses themselves
            // differ between the two systems.
            freeOrder[over].push_back(*it - collection->GetStorage());
        }
        // A removal from outside the pass, new particles in front, and more
        // passes: the live list keeps the same order either way.
        TParticleCollection::TList::TIterator second = collection->GetLiveList().begin();
        // Steps past the head so that the removal takes a record from inside the list. This needs
        // at least two live particles.
        ++second;
        collection->RemoveParticle(second);
        // These particles take slots from the free list, so a difference in its order would carry
        // over into the live list. Creating many in one call is fine here: the init stream has a
        // single random instruction, so there are no other draws for it to interleave with.
        system.CreateParticles(40);
        system.AnimateParticles(200);
        system.CreateParticles(30);
        system.AnimateParticles(200);
        TParticleCollection::TList& live = collection->GetLiveList();
        for (auto it = live.begin(); it != live.end(); ++it) {
            liveOrder[over].push_back(*it - collection->GetStorage());
        }
        // The number of records reached by walking the list has to match the separately reported
        // count after all the removals and additions.
        EXPECT_EQ(liveOrder[over].size(), size_t(collection->GetCount()));
    }
    // Compared after the loop, once both modes have filled their entries. The order matters beyond
    // this pass because it decides which slots later particles get.
    EXPECT_EQ(freeOrder[0], freeOrder[1]);
    EXPECT_EQ(liveOrder[0], liveOrder[1]);
}
