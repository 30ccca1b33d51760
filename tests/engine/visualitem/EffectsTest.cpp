/*
 * Runs visual effects through an EffectList on simulated time and checks their life cycle,
 * drawing, sounds and delayed script statements. Adding an effect starts it; each list update then
 * advances it, drops it once it has ended and starts its follow-ups. Probe effects write their
 * calls into one shared event log, which shows the order of the passes. The drawing tests read
 * back recorded vertices and render states, while the script tests add a window script, a sound
 * manager and the game state.
 */
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bwlib/core/render/RenderTestKit.h"
#include "core/lua/TScript.h"
#include "core/render/TEffect.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/GameState.h"
#include "engine/core/ProgressKit.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/Effects.h"
#include "support/GameTestKit.h"

using namespace lantern_works;

namespace {

// Below the 30 ms at which the clock stack caps an elapsed reading. The durations run in these
// tests are multiples of it, so an effect ends exactly on a step.
constexpr uint32_t kStepMs = 25;

// One log for all probes, so entries from different effects keep their relative order. It outlives
// a test, which is why SetUp clears it.
std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

// Writes what the list asks of it into Events().
class Probe : public LwEffect {
public:
    Probe(const std::string& name, uint32_t ms, bool counted = true) : LwEffect(ms, counted, "", 99), name(name) {}
    static boost::shared_ptr<Probe> Make(const std::string& name, uint32_t ms, bool counted = true) {
        return boost::make_shared<Probe>(name, ms, counted);
    }
    // Logs before calling the base class, so whatever the base update sets off is recorded after
    // it. The base result must be passed on, since it tells the list whether the effect still
    // runs.
    bool Update() override {
        Events().push_back(name + " update");
        return LwEffect::Update();
    }
    void OnFinish() override {
        Events().push_back(name + " finish");
        // Runs after the entry is logged, so effects added by the callback appear later in the
        // log.
        if (onFinish) onFinish();
    }
    void PreDraw() override { Events().push_back(name + " predraw"); }
    void Render() override { Events().push_back(name + " draw"); }
    // An effect that was never started is paused and unfinished; the second test keeps an ended
    // one counted as started.
    bool Started() const { return !GetSequencer()->IsPaused() || GetSequencer()->IsFinished(); }

    std::string name;
    std::function<void()> onFinish;
};

// Game time that moves only when the test says so, on a fresh clock stack.
class EffectListTest : public ::testing::Test {
protected:
    void SetUp() override {
        Events().clear();
        // Creates the clocks before any effect needs them.
        GetClockStack();
    }
    void TearDown() override {
        GameState::Destroy();
        ClockStack::Destroy();
    }
    // Game time in steps the clocks take whole, one list update per step;
    // answers the last update's count.
    uint32_t Run(uint32_t ms) {
        // A time that is no multiple of the step is rounded up: Run(30) would take two steps, 50
        // ms. Run(0) updates nothing and answers 0.
        uint32_t count = 0;
        for (uint32_t done = 0; done < ms; done += kStepMs) {
            time.Advance(kStepMs);
            count = list.Update();
        }
        return count;
    }

    game_test::DrivenTime time;
    EffectList list;
};

TEST_F(EffectListTest, CountsRunningCountedEffectsAndDropsEndedOnes) {
    boost::shared_ptr<Probe> shortOne = Probe::Make("short", 100);
    list.AddEffect(shortOne);
    list.AddEffect(Probe::Make("long", 1000));
    list.AddEffect(Probe::Make("uncounted", 1000, false));
    EXPECT_EQ(list.Update(), 2u);
    EXPECT_EQ(Run(75), 2u);
    EXPECT_EQ(Run(25), 1u);
    // The size includes the uncounted effect, which the answer of Update leaves out: 2 held, 1
    // counted.
    EXPECT_EQ(list.size(), 2u);
    // Only the test's own pointer is left, so the list has released the ended effect.
    EXPECT_EQ(shortOne.use_count(), 1);
    EXPECT_EQ(std::count(Events().begin(), Events().end(), "short finish"), 1);
}

TEST_F(EffectListTest, FollowUpsStartInOrderAfterThePassAndCountFromTheNext) {
    boost::shared_ptr<Probe> first = Probe::Make("first", 1000);
    boost::shared_ptr<Probe> a = Probe::Make("a", 1000);
    boost::shared_ptr<Probe> b = Probe::Make("b", 1000);
    first->GetFollowUps().push_back(a);
    first->GetFollowUps().push_back(b);
    list.AddEffect(first);
    Run(100);
    EXPECT_FALSE(a->Started());

    // Finish makes the next update report the end.
    first->Finish();
    Events().clear();
    // The ended effect no longer counts, and its follow-ups count only from the next update, so
    // this pass answers 0 although the list holds two running effects.
    EXPECT_EQ(list.Update(), 0u);
    // No update of a or b is logged: they are started after the pass, not visited by it.
    EXPECT_EQ(Events(), (std::vector<std::string>{"first update", "first finish"}));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.front(), a);
    EXPECT_EQ(list.back(), b);
    EXPECT_TRUE(a->Started());
    EXPECT_TRUE(b->Started());
    EXPECT_EQ(list.Update(), 2u);
}

TEST_F(EffectListTest, FrontEffectsUpdateAndDrawFirstAndBothPassesPrecedeDrawing) {
    list.AddEffect(Probe::Make("back", 1000));
    list.AddEffectFront(Probe::Make("front", 1000));
    list.Update();
    list.PreDraw();
    list.Draw();
    // Every PreDraw comes before the first draw, so an effect can prepare something there that
    // another one draws over.
    EXPECT_EQ(Events(), (std::vector<std::string>{"front update", "back update", "front predraw", "back predraw",
                                                  "front draw", "back draw"}));
}

TEST_F(EffectListTest, AnEffectAddedDuringThePassIsUpdatedInIt) {
    // With a duration of 0 it ends in its first update, so its callback adds to the list while the
    // list is being walked. The new effect must be reached by the same walk, which is why the
    // count is 1.
    boost::shared_ptr<Probe> ending = Probe::Make("ending", 0);
    ending->onFinish = [this] { list.AddEffect(Probe::Make("late", 1000)); };
    list.AddEffect(ending);
    EXPECT_EQ(list.Update(), 1u);
    EXPECT_EQ(Events(), (std::vector<std::string>{"ending update", "ending finish", "late update"}));
}

TEST_F(EffectListTest, AddingAnEffectTheListHoldsStartsItAgainWhereItStands) {
    boost::shared_ptr<Probe> a = Probe::Make("a", 1000);
    list.AddEffect(Probe::Make("b", 1000));
    list.AddEffect(a);
    Run(500);
    EXPECT_FLOAT_EQ(a->GetSequencer()->GetProgress(), 0.5f);
    list.AddEffect(a);
    // Neither call adds a second entry or moves the effect to the front; both only set it back to
    // progress 0.
    list.AddEffectFront(a);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list.back(), a);
    EXPECT_FLOAT_EQ(a->GetSequencer()->GetProgress(), 0.0f);
    EXPECT_EQ(list.Update(), 2u);
}

TEST_F(EffectListTest, DestroyingTheListReleasesWithoutFinishOrFollowUps) {
    // Held by pointer so that the test decides when the list is destroyed.
    auto owned = std::make_unique<EffectList>();
    boost::shared_ptr<Probe> running = Probe::Make("running", 1000);
    boost::shared_ptr<Probe> next = Probe::Make("next", 1000);
    running->GetFollowUps().push_back(next);
    owned->AddEffect(running);
    const boost::weak_ptr<Probe> watch = running;
    // Leaves the list as the only owner, so the weak pointer expires exactly when the list lets
    // go.
    running.reset();
    owned.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(next->Started());
    for (const std::string& event : Events()) EXPECT_EQ(event.find("finish"), std::string::npos) << event;
}

// The alpha expected at progress 0 and 0.5. Both directions meet at 0.5 halfway, so the starting
// value tells them apart.
struct BlackOutCase {
    bool reverse;
    float atStart;
    float atHalf;
};

TEST_F(EffectListTest, BlackOutAlphaAndDoneFlagFollowItsProgress) {
    for (const BlackOutCase& c : {BlackOutCase{false, 0.0f, 0.5f}, BlackOutCase{true, 1.0f, 0.5f}}) {
        SCOPED_TRACE(c.reverse);
        // Starts as true so that the reset made by adding the effect can be seen.
        bool done = true;
        const boost::shared_ptr<LwEffect> effect = MakeBlackOut(1000, c.reverse, true, &done, "", 0, 0, 0, 1, 0);
        // The reference stays valid after the list drops the effect, because the local pointer
        // still owns it.
        const BlackOut& fade = static_cast<const BlackOut&>(*effect);
        EXPECT_EQ(effect->GetKind(), LwEffect::kBlackOut);
        list.AddEffect(effect);
        EXPECT_FALSE(done);
        EXPECT_FLOAT_EQ(fade.GetAlpha(), c.atStart);
        Run(500);
        EXPECT_FLOAT_EQ(fade.GetAlpha(), c.atHalf);
        // 500 + 475 = 975 of 1000 ms: still running, flag not yet set. The next 25 ms end it.
        EXPECT_EQ(Run(475), 1u);
        EXPECT_FALSE(done);
        EXPECT_EQ(Run(25), 0u);
        EXPECT_TRUE(done);
        EXPECT_TRUE(list.empty());
    }
}

TEST_F(EffectListTest, ZeroDurationEndsInTheFirstUpdateAfterTheStart) {
    // A null done flag is allowed.
    list.AddEffect(MakeBlackOut(0, false, true, nullptr, "", 0, 0, 0, 1, 0));
    list.AddEffect(boost::make_shared<FlashEffect>(0, true, ""));
    EXPECT_EQ(list.Update(), 0u);
    EXPECT_TRUE(list.empty());
}

TEST_F(EffectListTest, DelayWithoutWindowScriptLogsRunsNothingAndStillErasesItsCall) {
    // The saved call this effect stands for; it must go even though the statement cannot be run.
    GameState::Instance().GetDelayedCalls()[3].statement = "x = 1";
    render_test::LogLines log;
    const boost::shared_ptr<LwEffect> effect = MakeDelayEffect(50, true, "");
    static_cast<DelayEffect&>(*effect).SetStatement("x = 1");
    static_cast<DelayEffect&>(*effect).SetCallId(3);
    list.AddEffect(effect);
    EXPECT_EQ(Run(50), 0u);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(GameState::Instance().GetDelayedCalls().count(3), 0u);
    // The statement is emptied although nothing ran it, so a later update has nothing left to run.
    EXPECT_EQ(static_cast<DelayEffect&>(*effect).GetStatement(), "");
    EXPECT_EQ(log.Get(), (std::vector<std::string>{"DelayEffect: no window script to run \"x = 1\""}));
}

// Effects drawn through the recording back end, on the driven clock.
class EffectDrawTest : public render_test::RendererTest {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last, so the clock stack lives inside the
        // renderer's lifetime.
        render_test::RendererTest::SetUp();
        GetClockStack();
    }
    void TearDown() override {
        ClockStack::Destroy();
        render_test::RendererTest::TearDown();
    }
    void Run(uint32_t ms) {
        for (uint32_t done = 0; done < ms; done += kStepMs) {
            time.Advance(kStepMs);
            list.Update();
        }
    }
    // The list drawn in a frame of its own; answers the vertices of the one
    // quad it drew.
    std::vector<KS50::TLitVert> DrawOneQuad(const KS50::TRect& clip = KS50::TRect(0, 0, 1024, 768)) {
        // Drops what earlier frames recorded, so the count below is that of this frame alone.
        backend->Clear();
        Open2d();
        renderer->PushClipRect(clip);
        list.PreDraw();
        list.Draw();
        renderer->PopClipRect();
        Close2d();
        EXPECT_EQ(backend->draws.size(), 1u);
        // The expectation above does not stop the helper, so this return keeps draws[0] from being
        // read when there is none.
        if (backend->draws.size() != 1) return {};
        EXPECT_FALSE(backend->draws[0].texture);
        return backend->draws[0].As<KS50::TLitVert>();
    }
    // Checks every vertex, with a tolerance of 1 for rounding when a channel is turned from 0..1
    // into 0..255.
    static void ExpectColor(const std::vector<KS50::TLitVert>& quad, int r, int g, int b, int a) {
        ASSERT_FALSE(quad.empty());
        for (const KS50::TLitVert& v : quad) {
            EXPECT_NEAR(v.color.GetRed(), r, 1);
            EXPECT_NEAR(v.color.GetGreen(), g, 1);
            EXPECT_NEAR(v.color.GetBlue(), b, 1);
            EXPECT_NEAR(v.color.GetAlpha(), a, 1);
        }
    }

    game_test::DrivenTime time;
    EffectList list;
};

TEST_F(EffectDrawTest, BlackOutCoversTheClipInItsColourAndBlendMode) {
    // A reversed black-out starts at full alpha, so no time has to pass. 0.2, 0.4 and 0.6 of 255
    // are 51, 102 and 153. The 0.1 after them does not scale the drawn alpha, which is 255.
    list.AddEffect(MakeBlackOut(1000, true, true, nullptr, "", 0.2f, 0.4f, 0.6f, 0.1f, KS50::TEffect::kBlendNormal));
    const std::vector<KS50::TLitVert> quad = DrawOneQuad(KS50::TRect(100, 50, 300, 200));
    ExpectColor(quad, 51, 102, 153, 255);
    // Collects the extremes, so the test does not depend on the order of the vertices.
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (const KS50::TLitVert& v : quad) {
        left = std::min(left, v.position.x);
        top = std::min(top, v.position.y);
        right = std::max(right, v.position.x);
        bottom = std::max(bottom, v.position.y);
    }
    EXPECT_EQ(left, 100);
    EXPECT_EQ(top, 50);
    EXPECT_EQ(right, 300);
    EXPECT_EQ(bottom, 200);
    EXPECT_EQ(backend->Matching("SetBlendMode").back(), "SetBlendMode(0)");
}

TEST_F(EffectDrawTest, SubtractiveBlackOutDrawsItsAlphaInEveryChannel) {
    list.AddEffect(MakeBlackOut(1000, false, true, nullptr, "", 0.9f, 0.1f, 0.3f, 1.0f,
                                KS50::TEffect::kBlendSubtractive));
    // A quarter of 1000 ms gives alpha 0.25, and 0.25 * 255 = 63.75. The colour 0.9, 0.1, 0.3
    // plays no part.
    Run(250);
    ExpectColor(DrawOneQuad(), 63, 63, 63, 63);
    EXPECT_EQ(backend->Matching("SetBlendMode").back(), "SetBlendMode(3)");
}

TEST_F(EffectDrawTest, FlashFadesOutAdditivelyWithRepeatingWraps) {
    list.AddEffect(boost::make_shared<FlashEffect>(400, true, ""));
    ExpectColor(DrawOneQuad(), 255, 255, 255, 255);
    EXPECT_EQ(backend->Matching("SetBlendMode").back(), "SetBlendMode(2)");
    EXPECT_GE(backend->Count("SetWrap(1,1"), 1);
    Run(200);
    // Half of 400 ms has passed, so alpha is halved while the colour stays white.
    ExpectColor(DrawOneQuad(), 255, 255, 255, 127);
}

TEST_F(EffectDrawTest, EveryEffectPutsTheTwoDimensionalEffectBack) {
    const boost::shared_ptr<KS50::TTexture> texture = boost::make_shared<render_test::FakeTexture>("page", 8, 8);
    list.AddEffect(MakeBlackOut(1000, false, true, nullptr, "", 0, 0, 0, 1, KS50::TEffect::kBlendOpaque));
    list.AddEffect(MakeBlackOut(1000, false, true, nullptr, "", 0, 0, 0, 1, KS50::TEffect::kBlendSubtractive));
    list.AddEffect(boost::make_shared<FlashEffect>(1000, true, ""));
    Open2d();
    KS50::T2dEffect& effect = *renderer->Get2dEffect();
    for (const LwEffect::Ptr& drawn : list) {
        // Sets the state anew for each effect, with a blend mode and wraps that differ from those
        // the effects draw with; a value that is not put back would show.
        effect.SetTexture(texture);
        effect.SetBlendMode(KS50::TEffect::kBlendMultiplicative);
        effect.SetWrap(KS50::TBasicEffect::kWrapClamp, KS50::TBasicEffect::kWrapMirroredRepeat);
        drawn->Draw();
        SCOPED_TRACE(drawn->GetKind());
        EXPECT_EQ(effect.GetTexture(), texture);
        EXPECT_EQ(effect.GetBlendMode(), KS50::TEffect::kBlendMultiplicative);
        EXPECT_EQ(effect.GetAlphaRef(), 1);
        EXPECT_EQ(effect.GetWrapS(), KS50::TBasicEffect::kWrapClamp);
        EXPECT_EQ(effect.GetWrapT(), KS50::TBasicEffect::kWrapMirroredRepeat);
    }
    Close2d();
}

// The window script, the game state and a game sound manager without a device.
class EffectScriptTest : public game_test::ProgressTest {
protected:
    void SetUp() override {
        game_test::ProgressTest::SetUp();
        MakeManager();
        GameState::Create(0);
    }
    // Steps like Run in the other fixtures, but lets the fixture's Frame move the time before the
    // list is updated.
    uint32_t Step(uint32_t ms) {
        uint32_t count = 0;
        for (uint32_t done = 0; done < ms; done += kStepMs) {
            Frame(kStepMs);
            count = list.Update();
        }
        return count;
    }

    EffectList list;
};

TEST_F(EffectScriptTest, DelayRunsItsStatementOnceWhenDueAndErasesItsCall) {
    std::map<uint32_t, DelayCallState>& calls = GameState::Instance().GetDelayedCalls();
    // The statement counts its own runs, so a second run would leave 2. Call 6 belongs to no
    // effect and must survive.
    calls[5].statement = "delayed = (delayed or 0) + 1";
    calls[6].statement = "other()";
    const boost::shared_ptr<LwEffect> effect = MakeDelayEffect(2000, true, "");
    DelayEffect& delay = static_cast<DelayEffect&>(*effect);
    EXPECT_EQ(effect->GetKind(), LwEffect::kDelayEffect);
    delay.SetStatement("delayed = (delayed or 0) + 1");
    delay.SetCallId(5);
    list.AddEffect(effect);
    // 1975 ms is one step short of the 2000 ms delay, so the effect still counts and the script
    // has not run.
    EXPECT_EQ(Step(1975), 1u);
    EXPECT_EQ(script->GetGlobalNumber("delayed"), 0);
    EXPECT_EQ(Step(25), 0u);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(script->GetGlobalNumber("delayed"), 1);
    EXPECT_EQ(calls.count(5), 0u);
    EXPECT_EQ(calls.count(6), 1u);
    // At most once, and an empty statement erases nothing.
    EXPECT_FALSE(effect->Update());
    EXPECT_EQ(script->GetGlobalNumber("delayed"), 1);
    delay.SetCallId(6);
    EXPECT_FALSE(effect->Update());
    EXPECT_EQ(calls.count(6), 1u);
}

TEST_F(EffectScriptTest, StartSoundPlaysWithItsNumberAndStopsWithTheEffect) {
    boost::shared_ptr<LwEffect> effect = boost::make_shared<FlashEffect>(100, true, "medal");
    // The sound is created when the effect is added, not when it is constructed.
    EXPECT_FALSE(effect->GetStartSound());
    list.AddEffect(effect);
    const ExtendedSoundInstance::Ptr sound = effect->GetStartSound();
    ASSERT_TRUE(sound);
    EXPECT_EQ(std::string(sound->GetSound()->GetName().c_str()), "sfx/click2.ogg?group=5");
    EXPECT_FLOAT_EQ(sound->GetVolume(), 1.0f);
    EXPECT_EQ(sound->GetTag(), LwEffect::kStartSoundTag);
    EXPECT_EQ(LwEffect::kStartSoundTag, 988u);
    EXPECT_FALSE(sound->HasEnded());
    EXPECT_EQ(Step(100), 0u);
    // The list has dropped the effect, but the test still owns it, so the sound goes on. Releasing
    // that last pointer ends the sound; the separate sound pointer only lets the test ask about
    // it.
    EXPECT_FALSE(sound->HasEnded());
    effect.reset();
    EXPECT_TRUE(sound->HasEnded());
}

}  // namespace
