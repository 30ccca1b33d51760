/*
 * Drives a TPlatformData through its entry points and checks in which order the game, sound, tasks
 * and display are reached, and whether a GL context is current during and after each callback.
 * Callbacks and doubles all append to one trace, so a test compares a single list of strings. The
 * fixture installs the callbacks in the shared startup record before each test and empties it
 * afterwards.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/foundation/TEvent.h"
#include "core/foundation/TPlatform.h"
#include "core/foundation/TTask.h"
#include "core/foundation/TTaskList.h"
#include "core/sound/TSoundManager.h"
#include "platform/MacMain.h"
#include "platform/TDisplay.h"
#include "platform/TPlatformData.h"
#include "support/DisplayDouble.h"
#include "support/HeadlessGL.h"
#include "support/PlatformTestEnv.h"

using namespace KS50;

namespace {

// What happened, in order, across the callbacks and doubles.
std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
}
// The startup callbacks are plain functions without a fixture, so their switches and findings are
// globals, which SetUp resets.
bool gContextSeen = false;
bool gThrow = false;
bool gInitAnswer = true;

// Overwritten by each callback, so it tells about the last one only; cleared before a call, it
// also stays false if no callback ran.
void NoteContext() { gContextSeen = SDL_GL_GetCurrentContext() != nullptr; }
// Called after the trace entry is made, so a callback that throws still shows up in the trace.
void MaybeThrow() {
    if (gThrow) throw std::runtime_error("callback failed");
}

bool OnInit(const char* commandLine) {
    NoteContext();
    Trace().push_back(std::string("init ") + commandLine);
    MaybeThrow();
    return gInitAnswer;
}
// Written as type, param, x, y, flags: a Shift press of key 65 at (3, 4) reads "event 7 65 3 4 1".
int OnEvent(TEvent* event) {
    NoteContext();
    Trace().push_back("event " + std::to_string(event->type) + " " + std::to_string(event->param) + " " +
                      std::to_string(event->point.x) + " " + std::to_string(event->point.y) + " " +
                      std::to_string(event->flags));
    MaybeThrow();
    return 0;
}
void OnDraw() {
    NoteContext();
    Trace().push_back("draw");
    MaybeThrow();
}
void OnUpdate(float elapsed) {
    NoteContext();
    // Four characters are kept and the rest cut, not rounded: 0.25 gives "0.25", 0.016 gives
    // "0.01".
    Trace().push_back("update " + std::to_string(elapsed).substr(0, 4));
    MaybeThrow();
}
void OnShutdown() {
    NoteContext();
    Trace().push_back("shutdown");
    MaybeThrow();
}

// No test hands this to the record: constructing it is enough for the calls to arrive, so it has
// to live as long as they are expected.
class TSoundDouble : public TSoundManager {
public:
    TSoundDouble() : TSoundManager(nullptr, false) {}
    void SetPaused(bool paused) override { Trace().push_back(paused ? "paused" : "resumed"); }
    void Tick() override { Trace().push_back("sound tick"); }
};

class TDisplayDouble : public DisplayDouble {
public:
    void RequestRedraw() override { Trace().push_back("redraw"); }
};

// Only the question whether it is ready leaves a trace entry, with the phase it was asked for; the
// answer is always no.
class TTraceTask : public TTask {
public:
    bool Ready(int phase) override {
        Trace().push_back("task phase " + std::to_string(phase));
        return false;
    }
    bool Run() override { return true; }
};

class FrameEntryPoints : public ::testing::Test {
protected:
    FrameEntryPoints() : mRecord(nullptr, nullptr, nullptr) {}

    void SetUp() override {
        Trace().clear();
        gThrow = false;
        gInitAnswer = true;
        gContextSeen = false;
        TStartupRecord& startup = GetStartupRecord();
        startup = TStartupRecord();
        startup.init = &OnInit;
        startup.event = &OnEvent;
        startup.draw = &OnDraw;
        startup.update = &OnUpdate;
        startup.shutdown = &OnShutdown;
        startup.commandLine = "game --flag";
        SetDisplayForTesting(&mDisplay);
    }
    void TearDown() override {
        // The display was set by pointer to a fixture member, so it is taken back before that
        // member is destroyed.
        SetDisplayForTesting(nullptr);
        GetStartupRecord() = TStartupRecord();
    }

    // First member, so it is set up before the record and the display and outlives both.
    TPlatformTestEnv mEnv;
    TPlatformData mRecord;
    TDisplayDouble mDisplay;
};

// Five calls hold three changes, the first because a new record is not active. On each change the
// game gets its event (type 12, param 1 or 0) before the sound is paused or resumed.
TEST_F(FrameEntryPoints, ActivationChangesReachTheGameOnceAndPauseTheSound) {
    TSoundDouble sound;
    for (bool active : {true, true, false, false, true}) mRecord.SetActive(active);
    const std::vector<std::string> expected = {"event 12 1 0 0 0", "resumed",          "event 12 0 0 0 0",
                                               "paused",           "event 12 1 0 0 0", "resumed"};
    EXPECT_EQ(Trace(), expected);
    EXPECT_TRUE(mRecord.IsActive());
}

TEST_F(FrameEntryPoints, UpdateTicksSoundRunsTheTasksThenTheGameThenAsksForARedraw) {
    TSoundDouble sound;
    mRecord.AddTask(new TTraceTask());
    mRecord.Update(0.25f);
    const std::vector<std::string> expected = {"sound tick", "task phase 0", "update 0.25", "redraw"};
    EXPECT_EQ(Trace(), expected);
    EXPECT_TRUE(IsFrameReady());
}

TEST_F(FrameEntryPoints, DrawShowsTheGameOnlyFromTheFirstUpdateOn) {
    // The flag belongs to the process and SetUp can't reset it: once any test has called Update,
    // the state before the first frame is gone.
    if (IsFrameReady()) GTEST_SKIP() << "a frame was completed earlier in this process";
    mRecord.Draw();
    EXPECT_TRUE(Trace().empty());
    mRecord.Update(0.0f);
    Trace().clear();
    mRecord.Draw();
    EXPECT_EQ(Trace(), std::vector<std::string>{"draw"});
}

// The init callback runs in each case, even when nowindow is 1; only the exact value "1" ends the
// run, not "2". Each case takes a new record, so a quit request can't carry over to the next.
TEST_F(FrameEntryPoints, InitEndsTheRunWhenTheGameSaysNoOrNowindowIsOne) {
    struct TCase {
        bool answer;
        const char* nowindow;
        bool quit;
    };
    const TCase cases[] = {{true, "", false}, {false, "", true}, {true, "1", true}, {true, "2", false}};
    for (const TCase& c : cases) {
        TPlatformData record(nullptr, nullptr, nullptr);
        gInitAnswer = c.answer;
        TPlatform::SetConfig("nowindow", c.nowindow);
        Trace().clear();
        record.Init();
        EXPECT_EQ(Trace(), std::vector<std::string>{"init game --flag"});
        EXPECT_EQ(record.IsQuitRequested(), c.quit) << c.answer << " " << c.nowindow;
    }
}

// Every entry point is called twice, first normally and then with a throwing callback. The
// exception must reach the caller, and the context must be let go of on the way out.
TEST_F(FrameEntryPoints, CallbacksRunWithTheContextCurrentAndAThrowLeavesNoneCurrent) {
    mRecord.Update(0.0f);  // the draw callback runs only once a frame is ready
    TEvent event = MakeTEvent(kEventKeyDown, 65, TPoint(3, 4), kModifierShift);
    const std::vector<std::pair<const char*, std::function<void()>>> entries = {
        {"Init", [&] { mRecord.Init(); }},         {"Update", [&] { mRecord.Update(0.016f); }},
        {"Draw", [&] { mRecord.Draw(); }},         {"DispatchEvent", [&] { mRecord.DispatchEvent(event); }},
        {"Shutdown", [&] { mRecord.Shutdown(); }},
    };
    for (const auto& [name, call] : entries) {
        gThrow = false;
        gContextSeen = false;
        call();
        EXPECT_TRUE(gContextSeen) << name << ": the callback ran without the engine's context";
        EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr) << name;

        gThrow = true;
        EXPECT_THROW(call(), std::runtime_error) << name;
        EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr) << name << ": a throw left the context current";
    }
    // The trace holds the entries of all the calls by now, so the event is searched for instead of
    // comparing the whole list.
    EXPECT_NE(std::find(Trace().begin(), Trace().end(), "event 7 65 3 4 1"), Trace().end());
}

TEST_F(FrameEntryPoints, WhileTheLoopHoldsTheContextItStaysCurrentBetweenCallbacksButNotPastAThrow) {
    mRecord.Update(0.0f);
    gThrow = false;
    // Two holds need two releases: the first below leaves the context current, the second clears
    // it.
    HoldGLContext();
    HoldGLContext();
    mRecord.Update(0.016f);
    void* const held = SDL_GL_GetCurrentContext();
    EXPECT_NE(held, nullptr);
    mRecord.Draw();
    EXPECT_EQ(SDL_GL_GetCurrentContext(), held);
    // Holds nest: the inner one let go of, the context stays.
    LetGoOfGLContext();
    EXPECT_TRUE(IsGLContextHeld());
    EXPECT_EQ(SDL_GL_GetCurrentContext(), held);
    gThrow = true;
    EXPECT_THROW(mRecord.Draw(), std::runtime_error);
    // The throw clears the current context but not the hold, so the next Update makes the same
    // context current again and leaves it so.
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr) << "a throw left the context current";
    gThrow = false;
    mRecord.Update(0.016f);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), held);
    LetGoOfGLContext();
    EXPECT_FALSE(IsGLContextHeld());
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    // Without a hold, callbacks leave none current again.
    mRecord.Update(0.016f);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
}

}  // namespace
