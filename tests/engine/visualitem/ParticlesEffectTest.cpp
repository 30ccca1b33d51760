/*
 * Checks an effect that carries a particle emitter along a path and then stays in place, with its
 * emission switched off, until the particles have gone. A recording Lua script stands in for a
 * particle description: it notes what the effect writes to its globals and the length of the steps
 * it is given. Adding the effect to the list starts it, and from then on moving the clock and
 * updating the list drive both phases. The tests read the results back from the script's tables,
 * the live particle records and the emitter position.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AnimationTestKit.h"
#include "core/particles/TLuaParticleSystem.h"
#include "core/particles/TParticleCollection.h"
#include "engine/visualitem/Effects.h"
#include "engine/visualitem/ParticlesEffect.h"
#include "support/LogCapture.h"

using namespace lantern_works;
using KS50::TVec3;

namespace {

// Stays below the 30 ms that an update counts at most, so a frame counts in full. It also divides
// the durations used here, which puts each change of phase on an exact frame: a travel of 2000 ms
// ends with frame 80.
constexpr uint32_t kParticleFrameMs = 25;

// Emits one particle at "dPos", in "dColor", at "dScale" per update while
// "gActive" holds, and notes in "log" every value the effect gives "gActive"
// and "particles", and in "steps" each update's milliseconds.
const char kRecorder[] = R"(
log = {}
steps = {}
local shadow = {}
setmetatable(_G, {
  __index = shadow,
  __newindex = function(t, k, v)
    if k == 'gActive' or k == 'particles' then
      shadow[k] = v
      log[#log + 1] = k .. '=' .. tostring(v)
    else
      rawset(t, k, v)
    end
  end })
SetNumParticles(500)
pPosition:Init(dPos)
pColor:Init(dColor)
pScale:Init(dScale)
function Update(dt)
  steps[#steps + 1] = math.floor(dt * 1000 + 0.5)
  if gActive then CreateParticles(1) end
end
)";

// The base supplies the clock, the Lua tables and the running sequencers; this class adds the list
// that updates the effects under test.
class ParticlesEffectTest : public game_test::AnimationTest {
protected:
    // By default the emitter moves 800 units along x, from 100 to 900, so half the travel reads as
    // x = 500. After the sound name come the four colour values, the scale and the particle count,
    // all different from one another except where a test does not look.
    boost::shared_ptr<ParticlesEffect> Make(uint32_t travel, uint32_t stay, const TVec3& from = TVec3(100, 100, 0),
                                            const TVec3& to = TVec3(900, 100, 0)) {
        // The factory hands back the base type. The cast is unchecked and holds because this
        // factory makes this one kind, which a test confirms through GetKind.
        return boost::static_pointer_cast<ParticlesEffect>(
            MakeParticlesEffect(kRecorder, from, to, travel, stay, false, "", 0.5f, 0.25f, 1, 0.75f, 2, 25));
    }
    // Frames of kParticleFrameMs over ms; the list's update follows the clock.
    void Run(uint32_t ms) {
        // A length that is no multiple of 25 is rounded up to whole frames: Run(30) would take two
        // frames and move the clock by 50 ms.
        for (uint32_t done = 0; done < ms; done += kParticleFrameMs) Frame(kParticleFrameMs);
    }
    // The clock has to move before the update, or the effect would be updated with the time of the
    // frame before.
    void Frame(uint32_t ms) {
        time.Advance(ms);
        list.Update();
    }
    // Returns one of the script's arrays as text, or nothing when the global is missing. The
    // script keeps "gActive" and "particles" in a shadow table and not in _G itself, so a repeated
    // write still reaches __newindex and is noted even if the value is unchanged.
    static std::vector<std::string> Log(ParticlesEffect& effect, const char* name = "log") {
        std::vector<std::string> lines;
        std::unique_ptr<KS50::TLuaTable> table(effect.GetParticleSystem()->GetScript()->GetGlobalTable(name));
        if (!table) return lines;
        // Lua arrays count from 1, and the length itself is a valid index.
        for (unsigned i = 1; i <= table->GetLength(); ++i) {
            lines.push_back(table->GetString(static_cast<double>(i), "").c_str());
        }
        return lines;
    }
    // The newest particle's record.
    static const float* Newest(ParticlesEffect& effect) {
        // The front of the live list is taken as the newest particle. The result points into the
        // collection and is no copy, so read it before the next frame.
        KS50::TParticleCollection::TList& live = effect.GetParticleSystem()->GetCollection()->GetLiveList();
        return live.empty() ? nullptr : *live.begin();
    }
    static KS50::TVec2 Emitter(ParticlesEffect& effect) { return effect.GetPositionFunction().GetPosition(); }

    EffectList list;
};

}  // namespace

// The address of a creator function serves as the class id here, so a function must answer to its
// own creator and to the base class, and to neither of the other two creators.
TEST_F(ParticlesEffectTest, TheFunctionsNameThemselvesAndPushTheirValues) {
    const struct {
        std::unique_ptr<KS50::TParticleFunction> function;
        KS50::TParticleFunction* (*creator)();
        const char* name;
        uint8_t count;
    } cases[] = {
        {std::unique_ptr<KS50::TParticleFunction>(ParticlesPosition::Create()), &ParticlesPosition::Create,
         "ParticlesPosition", 2},
        {std::unique_ptr<KS50::TParticleFunction>(ParticlesColor::Create()), &ParticlesColor::Create,
         "ParticlesColor", 4},
        {std::unique_ptr<KS50::TParticleFunction>(ParticlesScale::Create()), &ParticlesScale::Create,
         "ParticlesScale", 1},
    };
    for (const auto& c : cases) {
        KS50::TParticleFunction& f = *c.function;
        EXPECT_STREQ(f.GetClassName(), c.name);
        EXPECT_EQ(f.GetValueCount(0, nullptr), c.count);
        EXPECT_TRUE(f.IsKindOf(KS50::AsClassId(c.creator)));
        // The same id taken through its integer form must still match.
        EXPECT_TRUE(f.IsKindOf(KS50::AsClassIdInt(KS50::AsClassId(c.creator))));
        EXPECT_TRUE(f.IsKindOf(KS50::ClassIdOf<KS50::TParticleFunction>()));
        for (const auto& other : cases) {
            if (other.creator != c.creator) {
                EXPECT_FALSE(f.IsKindOf(KS50::AsClassId(other.creator))) << c.name;
            }
        }
    }
    // The description sees them as "dPos", "dColor" and "dScale".
    boost::shared_ptr<ParticlesEffect> effect = Make(1000, 0);
    // Adding sets "gActive"; without it the script would emit nothing and there would be no record
    // to read.
    list.AddEffect(effect);
    Frame(kParticleFrameMs);
    const float* record = Newest(*effect);
    ASSERT_NE(record, nullptr);
    // In a record the position comes first, the scale is at index 4 and the colour starts at 5.
    // The fourth colour value is therefore at 5 + 3 = 8.
    EXPECT_FLOAT_EQ(record[4], 2.0f);    // scale
    EXPECT_FLOAT_EQ(record[5], 0.5f);    // colour
    EXPECT_FLOAT_EQ(record[8], 0.75f);
    // The path counts whole tenths of the travel: 25 ms in, still the start.
    EXPECT_FLOAT_EQ(record[0], 100.0f);
    // Had the path moved smoothly, x would already be 100 + 800 * 0.025 = 120. The y value is 100
    // at both ends.
    EXPECT_FLOAT_EQ(record[1], 100.0f);
}

// Follows one whole life: travel from 0 to 2000 ms, stay from 2000 to 5000 ms, then removal from
// the list.
TEST_F(ParticlesEffectTest, TheEmitterTravelsThenStaysWhileTheParticlesDieOut) {
    boost::shared_ptr<ParticlesEffect> effect = Make(2000, 3000);
    EXPECT_EQ(effect->GetKind(), LwEffect::kParticlesEffect);
    // The description ran one 10 ms step at construction, before any start.
    EXPECT_EQ(Log(*effect, "steps"), (std::vector<std::string>{"10"}));
    EXPECT_TRUE(Log(*effect).empty());
    list.AddEffect(effect);
    // The count is the last argument given in Make. The recorder emits one particle per update
    // whatever this value is.
    EXPECT_EQ(Log(*effect), (std::vector<std::string>{"gActive=true", "particles=25"}));

    Run(1000);
    EXPECT_NEAR(Emitter(*effect).x, 500, 1e-3);
    EXPECT_EQ(Emitter(*effect).y, 100.0f);
    // 1000 + 975 = 1975 ms, one frame short of the end of the travel.
    Run(975);
    EXPECT_FALSE(effect->IsStaying());
    Run(25);
    EXPECT_TRUE(effect->IsStaying());
    EXPECT_EQ(Log(*effect).back(), "gActive=false");
    EXPECT_EQ(Emitter(*effect).x, 900.0f);
    // With "gActive" false nothing is added any more, so from here the count can fall or stand
    // still but not grow.
    const uint32_t emitted = effect->GetParticleSystem()->GetParticleCount();
    // 2000 + 2975 = 4975 ms, the last frame at which the effect is still listed.
    Run(2975);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_LE(effect->GetParticleSystem()->GetParticleCount(), emitted);
    Run(25);
    // The local pointer keeps the effect alive after the list has dropped it, which is what lets
    // the log be read below.
    EXPECT_TRUE(list.empty());
    // Its end told the description once more.
    EXPECT_EQ(Log(*effect), (std::vector<std::string>{"gActive=true", "particles=25", "gActive=false",
                                                      "gActive=false"}));
}

TEST_F(ParticlesEffectTest, WithoutAStayTheEffectEndsInTheUpdateAfterTheTravel) {
    boost::shared_ptr<ParticlesEffect> effect = Make(100, 0);
    list.AddEffect(effect);
    // Four frames end the travel. Even with a stay of 0 the effect goes through the staying state
    // and remains listed until the next update.
    Run(100);
    EXPECT_TRUE(effect->IsStaying());
    EXPECT_EQ(list.size(), 1u);
    Frame(kParticleFrameMs);
    EXPECT_TRUE(list.empty());
}

TEST_F(ParticlesEffectTest, ALongFrameStepsTheParticlesByThirtyMilliseconds) {
    boost::shared_ptr<ParticlesEffect> effect = Make(1000, 0);
    list.AddEffect(effect);
    Frame(100);
    // The script gets its step in seconds and rounds it to whole milliseconds. The last entry is
    // the one that counts, since the first is the 10 ms step from construction.
    EXPECT_EQ(Log(*effect, "steps").back(), "30");
}

// Finish acts in two steps: the particle system is done at once, while the change to staying waits
// for the next update. Here that is at 225 ms, and the 500 ms stay follows in full instead of the
// 800 ms of travel left.
TEST_F(ParticlesEffectTest, FinishingDuringTheTravelStopsTheDrawingAndStays) {
    boost::shared_ptr<ParticlesEffect> effect = Make(1000, 500);
    list.AddEffect(effect);
    Run(200);
    effect->Finish();
    EXPECT_TRUE(effect->GetParticleSystem()->IsDone());
    EXPECT_FALSE(effect->IsStaying());
    Frame(kParticleFrameMs);
    EXPECT_TRUE(effect->IsStaying());
    Run(500);
    EXPECT_TRUE(list.empty());
}

TEST_F(ParticlesEffectTest, KeyTablesGiveTheirPointsAndDefaults) {
    // The script goes into a Lua long string of level two, which ends at its own closing bracket
    // and not at a plain bracket inside the script.
    tables.DoLuaString((std::string("recorder = [==[") + kRecorder + "]==]").c_str());
    // An absent coordinate reads as -6987546. Without any "end_pos" the end copies the start, but
    // an "end_pos" with a single coordinate does not borrow the other from the start. Durations
    // are cut to whole milliseconds and held to the 32-bit range: -1 gives 0, 300.7 gives 300 and
    // 1e12 gives 4294967295.
    const struct {
        const char* chunk;
        KS50::TVec2 start;
        KS50::TVec2 end;
        uint32_t travel;
        uint32_t stay;
    } cases[] = {
        {"{ script = recorder, start_pos = {x = 10, y = 20} }", {10, 20}, {10, 20}, 0, 0},
        {"{ script = recorder }", {-6987546, -6987546}, {-6987546, -6987546}, 0, 0},
        {"{ script = recorder, duration = -1, stayDuration = -1, start_pos = {x = 5}, end_pos = {y = 7} }",
         {5, -6987546}, {-6987546, 7}, 0, 0},
        {"{ script = recorder, duration = 300.7, stayDuration = 1e12, start_pos = {x = 1, y = 2},"
         "  end_pos = {x = 3, y = 4} }",
         {1, 2}, {3, 4}, 300, 4294967295u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chunk);
        // The table is gone at the end of this statement, so the checks below see what the effect
        // has taken from it.
        boost::shared_ptr<LwEffect> made = MakeParticlesEffectFromTable(*Table(c.chunk));
        ParticlesEffect& effect = static_cast<ParticlesEffect&>(*made);
        EXPECT_TRUE(effect.IsPersistent());
        EXPECT_FALSE(effect.IsCounted());
        EXPECT_EQ(effect.GetSoundName(), "");
        EXPECT_EQ(effect.GetSequencer()->GetDuration(), c.travel);
        EXPECT_EQ(effect.GetStaySequencer()->GetDuration(), c.stay);
        // None of the tables names a colour or a scale, so these are the defaults.
        EXPECT_EQ(effect.GetColorFunction().GetColor().w, 1.0f);
        EXPECT_EQ(effect.GetScaleFunction().GetScale(), 1.0f);
        const KeyedAnimation::Ptr& path = effect.GetPositionFunction().GetPath();
        // Stops the test here, since the key checks below would go through a null pointer.
        ASSERT_TRUE(path);
        EXPECT_EQ(path->GetKeys()[0].x, c.start.x);
        EXPECT_EQ(path->GetKeys()[0].y, c.start.y);
        EXPECT_EQ(path->GetKeys()[1].x, c.end.x);
        EXPECT_EQ(path->GetKeys()[1].y, c.end.y);
    }
    // The emitter of a table without "end_pos" keeps its start point.
    boost::shared_ptr<LwEffect> made = MakeParticlesEffectFromTable(
        *Table("{ script = recorder, duration = 500, start_pos = {x = 10, y = 20} }"));
    ParticlesEffect& effect = static_cast<ParticlesEffect&>(*made);
    list.AddEffect(made);
    Run(250);
    EXPECT_EQ(Emitter(effect).x, 10.0f);
    EXPECT_EQ(Emitter(effect).y, 20.0f);
    // The count of 25 is a default too, as the table gives none. At 250 of 500 ms the travel is
    // still on, so no "gActive=false" has been written.
    EXPECT_EQ(Log(effect), (std::vector<std::string>{"gActive=true", "particles=25"}));
}

// A key's effect is one object, added again each time the key is entered:
// it travels again every loop, and the list never holds it twice.
TEST_F(ParticlesEffectTest, AKeyEffectTravelsAgainOnEveryLoop) {
    tables.DoLuaString((std::string("recorder = [==[") + kRecorder + "]==]").c_str());
    // Travel and stay together last 1200 ms, longer than the 1000 ms loop. Added at 500 ms, the
    // effect stays from 1100 to 1700 ms, and the key is entered again at 1500 ms.
    KeyedAnimation::Ptr animation = MakeKeyedAnimationFromTable(
        *Table("{ duration_override = 1000, {time = 0},"
               "  {time = 500, particle_effect = { script = recorder, duration = 600, stayDuration = 600,"
               "                                   start_pos = {x = 0, y = 0}, end_pos = {x = 600, y = 0} } } }"),
        Running(1000, 0, false), &list);
    const boost::shared_ptr<LwEffect> keyEffect = animation->GetKeys()[1].effect;
    ASSERT_TRUE(keyEffect);
    ParticlesEffect& effect = static_cast<ParticlesEffect&>(*keyEffect);
    std::vector<float> xs;
    size_t most = 0;
    // "done" is the time before the frame, so the sample at 775 is taken with the loop at 800 ms.
    // That is 300 ms after the key at 500 ms, half of the 600 ms travel, hence x = 300.
    for (uint32_t done = 0; done < 3000; done += kParticleFrameMs) {
        time.Advance(kParticleFrameMs);
        // The animation goes first because entering the key puts the effect on the list, which
        // then updates it in the same frame.
        animation->Update();
        list.Update();
        most = std::max(most, list.size());
        // Half way through each travel.
        if (done % 1000 == 775) xs.push_back(Emitter(effect).x);
    }
    EXPECT_EQ(most, 1u);
    ASSERT_EQ(xs.size(), 3u);
    // Loops one and two enter the key while the effect still stays from the
    // loop before.
    for (float x : xs) EXPECT_EQ(x, 300.0f);
    std::vector<std::string> log = Log(effect);
    // One start for each of the three loops, at 500, 1500 and 2500 ms; the restart during a stay
    // is noted like the first.
    EXPECT_EQ(std::count(log.begin(), log.end(), "gActive=true"), 3);
}

// The sample trail: each update emits "particles" particles at the emitter
// while "gActive" holds.
TEST_F(ParticlesEffectTest, TheSampleTrailEmitsAtTheEmitter) {
    const std::string trail =
        game_test::ReadFixture(std::string(KS50_TEST_DIR) + "/../../../data/assets/particles/trail.lua");
    // Has to exist before the effect is made, so that messages from the construction are caught as
    // well.
    LogCapture log;
    boost::shared_ptr<LwEffect> made = MakeParticlesEffect(trail.c_str(), TVec3(200, 300, 0), TVec3(600, 300, 0),
                                                           1000, 500, false, "", 1, 0.8f, 0.2f, 1, 1, 25);
    ParticlesEffect& effect = static_cast<ParticlesEffect&>(*made);
    // The script has already run its construction step, but with no start yet it has emitted
    // nothing.
    EXPECT_EQ(effect.GetParticleSystem()->GetParticleCount(), 0u);
    list.AddEffect(made);
    Frame(kParticleFrameMs);
    EXPECT_EQ(effect.GetParticleSystem()->GetParticleCount(), 25u);
    const float* record = Newest(effect);
    ASSERT_NE(record, nullptr);
    // The path is still at its start after 25 ms; the tolerance of 4 leaves room for particles
    // that do not sit exactly on the emitter.
    EXPECT_NEAR(record[0], 200, 4);
    EXPECT_NEAR(record[1], 300, 4);
    Run(975);
    // This frame lies past the 1000 ms travel, so the count is taken after emission has stopped.
    Frame(kParticleFrameMs);
    const uint32_t emitted = effect.GetParticleSystem()->GetParticleCount();
    // The 500 ms stay ends within this run and the list lets the effect go, while "made" keeps the
    // reference below valid.
    Run(500);
    EXPECT_LT(effect.GetParticleSystem()->GetParticleCount(), emitted);
    EXPECT_EQ(log.CountStarting("TLuaParticleSystem"), 0);
}
