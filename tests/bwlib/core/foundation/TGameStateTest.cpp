/*
 * Exercises a key and value store whose writes and reads pass through a chain of handlers. A write
 * is offered to the handlers in order until one consumes it, while a read is passed through them
 * so that each can alter the result. The "mute" key also drives the master volume of whatever
 * sound manager exists, and a "++" prefix turns a write into an increment. The store needs a
 * platform facade to be created, and it owns its handlers until DestroyInstance finishes and
 * deletes them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/foundation/TGameState.h"
#include "core/foundation/TPlatform.h"
#include "core/sound/TSoundManager.h"

namespace KS50 {
namespace {

using TNames = std::vector<std::string>;

// The tests never hand this object to the store; constructing it is enough for the store to find
// it. It records the groups asked for and the number of volume changes.
class TFakeSound : public TSoundManager {
public:
    TFakeSound() : TSoundManager(nullptr, false) {}
    float GetVolumeUnlocked(int group) override {
        groups.push_back(group);
        return volume;
    }
    void SetMasterVolume(float value) override {
        volume = value;
        ++sets;
    }
    float volume = 0.75f;
    int sets = 0;
    std::vector<int> groups;
};

// Records what the store asks; optionally consumes one key and appends a suffix to reads.
class TTestHandler : public TGameStateHandler {
public:
    TTestHandler(std::string name, TNames& log) : mName(std::move(name)), mLog(log) {}
    ~TTestHandler() override { mLog.push_back(mName + " deleted"); }
    bool OnSetState(const str& key, const str& value) override {
        mLog.push_back(mName + " set " + key.c_str() + "=" + value.c_str());
        return consumeKey == key.c_str();
    }
    str OnGetState(const str&, const str& value) override {
        return suffix.empty() ? value : value + str(suffix.c_str());
    }
    bool QueryMuteGame() override { return mute; }
    bool QueryRestartMode() override { return restart; }
    bool QueryJumpToMenu() override { return jump; }
    // The log line comes before the callback, so anything the callback triggers appears after
    // "finish" in the log.
    void Finish() override {
        TGameStateHandler::Finish();
        mLog.push_back(mName + " finish");
        if (onFinish) onFinish();
    }

    std::string consumeKey;
    std::string suffix;
    bool mute = false;
    bool restart = false;
    bool jump = false;
    void (*onFinish)() = nullptr;

private:
    std::string mName;
    TNames& mLog;
};

class TGameStateTest : public ::testing::Test {
protected:
    void TearDown() override { TGameState::DestroyInstance(); }
    // The store deletes the handler, so the returned pointer is good only until DestroyInstance.
    TTestHandler* AddHandler(const std::string& name) {
        auto* handler = new TTestHandler(name, log);
        state->AddHandler(handler);
        return handler;
    }

    // Order matters: GetInstance returns null without a facade, so platform must be built before
    // state. TearDown destroys the store while log is still alive, because handler destructors
    // write to it.
    TPlatform platform{nullptr};
    TGameState* state = TGameState::GetInstance();
    TNames log;
};

TEST(TGameStateWithoutFacadeTest, IsNotCreated) {
    ASSERT_EQ(TPlatform::GetInstance(), nullptr);
    EXPECT_EQ(TGameState::GetInstance(), nullptr);
}

TEST_F(TGameStateTest, IncrementCountsFromTheStoredNumber) {
    struct TCase {
        const char* before;  // null: absent
        const char* after;
    };
    // The absent case must come first, since "abc" shares its key "count1". Text without a leading
    // number counts as 0, "7 apples" as 7, and the last case steps past the int range without
    // wrapping.
    for (const TCase& c : {TCase{nullptr, "1"}, TCase{"41", "42"}, TCase{"abc", "1"}, TCase{"-1", "0"},
                           TCase{"7 apples", "8"}, TCase{"2147483647", "2147483648"}}) {
        SCOPED_TRACE(c.after);
        str key = str::getFormatted("count%s", c.after);
        if (c.before) state->SetState(key, c.before);
        state->SetState(str("++") + key, "ignored");
        EXPECT_EQ(state->GetState(key), c.after);
    }
    state->SetState("++score", "x");
    state->SetState("++score", "x");
    EXPECT_EQ(state->GetState("score"), "2");
    state->SetStateInt("level", -12);
    EXPECT_EQ(state->GetState("level"), "-12");
    EXPECT_EQ(state->GetState("never written"), "");
}

TEST_F(TGameStateTest, MuteSilencesAndRestoresTheMasterVolume) {
    TFakeSound sound;
    state->SetState("mute", "1");
    EXPECT_EQ(sound.volume, 0.0f);
    EXPECT_EQ(sound.groups, (std::vector<int>{-1}));
    state->SetState("mute", "1");
    state->SetState("mute", "2");
    // Only the first non-zero value touches the volume. Saving again while muted would store 0 and
    // lose the 0.75 to be restored.
    EXPECT_EQ(sound.sets, 1);
    state->SetState("mute", "0");
    EXPECT_EQ(sound.volume, 0.75f);
    state->SetState("mute", "0");
    EXPECT_EQ(sound.sets, 2);
    EXPECT_FALSE(state->QueryMuteGame());
}

TEST_F(TGameStateTest, ConsumedMuteLeavesTheVolume) {
    TFakeSound sound;
    TTestHandler* first = AddHandler("first");
    first->consumeKey = "mute";
    AddHandler("second");
    state->SetState("mute", "1");
    // A consumed write goes no further: neither the second handler nor the store's own mute step
    // sees it.
    EXPECT_EQ(log, (TNames{"first set mute=1"}));
    EXPECT_EQ(sound.sets, 0);
    // The later unmute reaches the store, which never took the volume away.
    first->consumeKey.clear();
    state->SetState("mute", "0");
    EXPECT_EQ(sound.sets, 0);
    EXPECT_EQ(sound.volume, 0.75f);
}

TEST_F(TGameStateTest, MuteWithoutSoundManagerIsHarmless) {
    state->SetState("mute", "1");
    TFakeSound sound;
    state->SetState("mute", "0");
    // There was no volume to save when muting, so unmuting has nothing to put back on the manager
    // created since.
    EXPECT_EQ(sound.sets, 0);
}

TEST_F(TGameStateTest, HandlersFilterReadsInOrder) {
    AddHandler("first")->suffix = "0";
    AddHandler("second")->suffix = "!";
    state->SetState("level", "4");
    EXPECT_EQ(state->GetState("level"), "40!");
    // "40!" reads as 40.
    state->SetState("++level", "");
    EXPECT_EQ(log, (TNames{"first set level=4", "second set level=4", "first set level=41",
                           "second set level=41"}));
    EXPECT_EQ(state->GetState("level"), "410!");
}

TEST_F(TGameStateTest, QueriesAskHandlersThenTheState) {
    EXPECT_FALSE(state->QueryMuteGame());
    EXPECT_FALSE(state->QueryRestartMode());
    EXPECT_FALSE(state->QueryJumpToMenu());
    state->SetState("mute", "3");
    EXPECT_TRUE(state->QueryMuteGame());
    // Clears the store's own mute, so that the later true answer can only come from a handler. One
    // agreeing handler is enough, even behind one that says no.
    state->SetState("mute", "0");

    AddHandler("quiet");
    TTestHandler* loud = AddHandler("loud");
    loud->mute = loud->restart = loud->jump = true;
    EXPECT_TRUE(state->QueryMuteGame());
    EXPECT_TRUE(state->QueryRestartMode());
    EXPECT_TRUE(state->QueryJumpToMenu());
}

TEST_F(TGameStateTest, DestroyFinishesAndDeletesHandlersInOrder) {
    TTestHandler* first = AddHandler("first");
    // Finish may still write; only the handlers not yet finished hear it.
    first->onFinish = [] { TGameState::GetInstance()->SetState("closing", "1"); };
    AddHandler("second");
    state->SetState("score", "9");
    log.clear();

    TGameState::DestroyInstance();
    // Each handler is finished and deleted before the next one is reached. The write made during
    // the first one's Finish therefore skips that handler and is heard by the second, which is
    // still in the chain.
    EXPECT_EQ(log, (TNames{"first finish", "second set closing=1", "first deleted", "second finish",
                           "second deleted"}));

    log.clear();
    TGameState* fresh = TGameState::GetInstance();
    ASSERT_NE(fresh, nullptr);
    fresh->SetState("score", "1");
    EXPECT_FALSE(fresh->QueryMuteGame());
    // The new store starts without the old handlers, so its writes reach nobody's log.
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace KS50
