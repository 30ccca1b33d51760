/*
 * Builds ambient sounds from definitions written as Lua text and checks what they start, when, and
 * how loud. The fixture runs the text in the script, fetches the resulting table and hands it to a
 * sound or to a manager; Trigger, Update or Run then leave playing instances that the cases
 * inspect. Time moves only when a case moves the driven clock. Pausing reaches the manager through
 * the events of the Settings singleton.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "core/lua/TLuaTable.h"
#include "engine/core/GameSoundKit.h"

using namespace lantern_works;
using game_test::FatalMessageOf;

namespace {

class AmbientSounds : public game_test::GameSoundTest {
protected:
    void SetUp() override {
        GameSoundTest::SetUp();
        MakeManager();
    }
    // The text is run as an assignment, because the table can be fetched only by a global name. It
    // must therefore be a single Lua expression, and each call overwrites the global of the one
    // before.
    std::unique_ptr<KS50::TLuaTable> Table(const std::string& lua) {
        script->DoLuaString(("definition = " + lua).c_str());
        return std::unique_ptr<KS50::TLuaTable>(script->GetGlobalTable("definition"));
    }
    // The table is a temporary that dies when this statement ends, so a sound has to take all it
    // needs from it in its constructor.
    std::unique_ptr<AmbientSound> Sound(const std::string& lua) { return std::make_unique<AmbientSound>(*Table(lua)); }
    uint32_t ClockTime() { return GetClockStack()->GetCurrentClock()->GetTime(); }
    // Moves the driven time until the current clock reads ms.
    void ClockTo(uint32_t ms) { NowUs() += uint64_t{ms - ClockTime()} * 1000u; }
};

}  // namespace

TEST_F(AmbientSounds, VariantsAreChosenByTheirShareAndVolumesLieInTheirRange) {
    std::unique_ptr<AmbientSound> sound = Sound(
        "{ name = 'birds', minimal_volume = 0.25, maximal_volume = 0.5, variants = {"
        " { probability = 3, sound_file = 'amb/wind.ogg' }, { sound_file = 'amb/rain.ogg' } } }");
    EXPECT_EQ(std::string(sound->GetName().c_str()), "birds");
    // A variant without a probability weighs 1, so 3 of a total of 4 gives 0.75.
    EXPECT_FLOAT_EQ(sound->GetVariants()[0].probability, 0.75f);
    std::map<std::string, int> picks;
    for (int i = 0; i < 800; ++i) sound->Trigger();
    for (const AmbientSound::Instance& playing : sound->GetInstances()) {
        ++picks[playing.instance->GetSound()->GetName().c_str()];
        EXPECT_GE(playing.instance->GetVolume(), 0.25f);
        EXPECT_LT(playing.instance->GetVolume(), 0.5f);
        EXPECT_EQ(playing.instance->GetSound()->GetGroup(), svtAmbientSounds);
    }
    // 800 triggers at shares of 3/4 and 1/4 give 600 and 200. The standard deviation is about 12,
    // so a margin of 50 lets chance alone fail this very rarely. The group is part of the sound's
    // name, hence the suffix in the keys.
    EXPECT_NEAR(picks["amb/wind.ogg?group=3"], 600, 50);
    EXPECT_NEAR(picks["amb/rain.ogg?group=3"], 200, 50);
    sound->StopAll();
    EXPECT_TRUE(sound->GetInstances().empty());
}

TEST_F(AmbientSounds, SilentVariantsStillDrawTheirPeriod) {
    // Two ways to be silent: the sole variant weighs nothing, or the chosen one names no file.
    // Either way a trigger must still draw the next period, with both bounds included.
    for (const char* lua : {"{ minimal_period = 100, maximal_period = 300, variants = {"
                            " { probability = 0, sound_file = 'amb/wind.ogg' } } }",
                            "{ minimal_period = 100, maximal_period = 300, variants = { { probability = 2 } } }"}) {
        std::unique_ptr<AmbientSound> sound = Sound(lua);
        for (int i = 0; i < 50; ++i) {
            sound->Trigger();
            EXPECT_GE(sound->GetNextPeriod(), 100u);
            EXPECT_LE(sound->GetNextPeriod(), 300u);
        }
        EXPECT_TRUE(sound->GetInstances().empty()) << lua;
    }
}

TEST_F(AmbientSounds, ARandomSoundWaitsItsPeriodBetweenTriggers) {
    std::unique_ptr<AmbientSound> sound = Sound("{ variants = { { sound_file = 'amb/wind.ogg' } } }");
    // ClockTo can only go forward: its difference is unsigned, so a time before the current
    // reading would wrap to a huge step.
    ClockTo(5000);
    sound->Update();
    ASSERT_EQ(sound->GetInstances().size(), 1u);
    // Read after the trigger, which draws the wait that follows it. With no periods in the
    // definition the range is 1000 to 2000 ms.
    const uint32_t period = sound->GetNextPeriod();
    EXPECT_GE(period, 1000u);
    EXPECT_LE(period, 2000u);
    // One millisecond short of the period must start nothing; the exact millisecond does.
    ClockTo(5000 + period - 1);
    sound->Update();
    EXPECT_EQ(sound->GetInstances().size(), 1u);
    ClockTo(5000 + period);
    sound->Update();
    EXPECT_EQ(sound->GetInstances().size(), 2u);
}

TEST_F(AmbientSounds, TheScreenSwitchesItsSoundsAndThePauseSuspendsThem) {
    Settings::Create();
    AmbientSoundManager manager;
    manager.Load(*Table("{ { name = 'hum', looped = true, enabled = false, variants = { { sound_file = 'sfx/hum.ogg' } } },"
                        "  { name = 'wind', variants = { { sound_file = 'amb/wind.ogg' } } } }"));
    ASSERT_EQ(manager.GetSounds().size(), 2u);
    // The manager keeps the order of the definitions, so the hum is at the front and the wind at
    // the back.
    AmbientSound& hum = *manager.GetSounds().front();
    AmbientSound& wind = *manager.GetSounds().back();
    manager.SetSuspended(true);
    manager.Run();
    EXPECT_TRUE(hum.GetInstances().empty() && wind.GetInstances().empty());

    // Activation enables even a sound defined disabled.
    manager.SetEnabled(true);
    // Nothing here calls SetSuspended(false), yet this pass starts both sounds: enabling also
    // lifts the suspension set above.
    manager.Run();
    ASSERT_EQ(hum.GetInstances().size(), 1u);
    EXPECT_EQ(wind.GetInstances().size(), 1u);
    // A loop stopped from outside comes back on the next pass.
    hum.GetInstances().front().instance->Stop();
    manager.Run();
    ASSERT_EQ(hum.GetInstances().size(), 1u);
    // Copied out of the list, since disabling empties it and the instance is still asked
    // afterwards whether it has ended.
    const ExtendedSoundInstance::Ptr looping = hum.GetInstances().front().instance;
    EXPECT_FALSE(looping->HasEnded());

    manager.SetEnabled(false);
    // No Run in between: disabling stops the instances at once, not on the next pass.
    EXPECT_TRUE(looping->HasEnded());
    EXPECT_TRUE(hum.GetInstances().empty() && wind.GetInstances().empty());
    manager.SetEnabled(true);
    manager.Run();
    EXPECT_EQ(hum.GetInstances().size(), 1u);

    // The pause suspends; the resume returns to the state before it.
    FireSimpleEvent(Settings::Instance()->GetPausedEvent());
    EXPECT_TRUE(manager.IsSuspended());
    FireSimpleEvent(Settings::Instance()->GetResumedEvent());
    EXPECT_FALSE(manager.IsSuspended());
    // Already suspended when the pause arrives, so the resume must leave it suspended rather than
    // simply clear the flag.
    manager.SetSuspended(true);
    FireSimpleEvent(Settings::Instance()->GetPausedEvent());
    FireSimpleEvent(Settings::Instance()->GetResumedEvent());
    EXPECT_TRUE(manager.IsSuspended());
}

TEST_F(AmbientSounds, DefinitionErrorsAreFatal) {
    const std::pair<const char*, const char*> cases[] = {
        {"{ minimal_volume = 0.8, maximal_volume = 0.5 }",
         "Ambient sound's minimal_volume must be smaller than or equal to maximal_volume"},
        {"{ minimal_period = 300, maximal_period = 200 }",
         "Ambient sound's minimal_period must be smaller than or equal to maximal_period"},
        {"{ maximal_volume = 2 }", "Table element 'maximal_volume' can not be bigger than 1.000000."},
        {"{ variants = { 5 } }", "Empty entry within subtable 'variants' found"},
        {"{ variants = { { probability = -1 } } }", "Table element 'probability' can not be smaller than 0.000000."},
        {"{ variants = { { sound_file = 'amb/none.ogg' } } }", "Unable to open sound file 'amb/none.ogg?group=3'"},
    };
    // The sound file is opened while the sound is built, so even a missing file is reported here
    // without a trigger.
    for (const auto& c : cases) EXPECT_EQ(FatalMessageOf([&] { Sound(c.first); }), c.second) << c.first;
    // A looping sound reads no periods.
    EXPECT_EQ(FatalMessageOf([&] { Sound("{ looped = true, minimal_period = 300, maximal_period = 200 }"); }),
              "(none)");
    AmbientSoundManager manager;
    // An empty table is a valid definition; it is the 5 that is refused, since an entry that is
    // not a table counts as empty.
    EXPECT_EQ(FatalMessageOf([&] { manager.Load(*Table("{ {}, 5 }")); }), "Empty entry within table found");
}
