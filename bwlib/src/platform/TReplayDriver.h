#pragma once
// Plays a script of input into the running host and records the player's
// input as such a script. Input goes through SDL's event queue, so the host
// translates it as it does the window system's. The driver follows the game
// through a probe, runs on the host's clock (game time) and keeps each
// frame's update-plus-draw time per screen. A step whose limit passes, or an
// error line in the engine's log, ends the run as failed, naming the step's
// line. The program that carries the game calls the On... members from its
// callbacks; main thread only, but for the log's watch.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/TFrameTimes.h"
#include "platform/TReplayScript.h"

union SDL_Event;

namespace KS50 {

class TReplayProbe;

class TReplayDriver {
public:
    struct TOptions {
        // Empty: no script, no recording.
        std::string replayFile;
        std::string recordFile;
        // Where shots and the frame-time table go; empty: the shots go to the
        // current folder and the table only to standard output.
        std::string shotsFolder;
        bool fixedStep = false;
        // Frames over this (ms) are listed in the table; 0: none.
        double slowFrameMs = 0.0;
    };

    // How long the game may take to quit itself after a script whose last
    // step was input (host time).
    static constexpr uint32_t kQuitGraceMs = 5000;

    explicit TReplayDriver(TReplayProbe& probe);
    ~TReplayDriver();
    TReplayDriver(const TReplayDriver&) = delete;
    TReplayDriver& operator=(const TReplayDriver&) = delete;

    // Before the host starts: reads the script, opens the recording and the
    // shots folder, sets the host's clock. False with the reason.
    bool Start(const TOptions& options, std::string& error);
    // After the game's update and draw, with their wall time.
    void OnUpdate(double wallMs);
    void OnDraw(double wallMs);
    // When the game shuts down: the recording's end and the frame-time table.
    void Finish();
    bool HasFailed() const { return mFailed; }
    // Whether the next draw is a shot's, read back after it.
    bool IsShotDue() const { return mShotDue && !mFailed; }

    // The host's input, as the window system would queue it (window points).
    static void PostMove(int x, int y);
    static void PostButton(int x, int y, bool down);
    static void PostKey(int32_t keyCode);
    // Each character typed as a keyboard does: its key's press, its text, its key's release.
    static void PostText(const std::string& text);
    // One update's part of a drag from (x1, y1) to (x2, y2), phase 0 first: a move and the press, a
    // few moves between, then a move and the release; answers true once it has released.
    static bool PostDragPhase(int x1, int y1, int x2, int y2, int phase);

private:
    // A key's press, the text it typed (if any) and its release; SDLK_UNKNOWN: the text alone.
    static void PostKeyEvents(int32_t keyCode, uint16_t modifiers, const std::string& typed);
    bool RunStep(const TReplayStep& step);
    bool WaitFor(const TReplayStep& step, const std::string& seen);
    void Fail(int line, const std::string& message);
    void EndScript();
    bool WriteShot(const std::string& name);
    static int RecordEvent(void* driver, SDL_Event* event);
    void Record(const SDL_Event& event);
    void RecordLine(TReplayStep step);
    void FlushPending();
    void WriteLine(TReplayStep step, uint32_t at);
    static void WatchLog(const char* text);

    TReplayProbe& mProbe;
    TOptions mOptions;
    std::string mShotsPath;
    std::vector<TReplayStep> mSteps;
    size_t mNext = 0;
    bool mReplaying = false;
    uint32_t mStepStartMs = 0;
    // The step's own count of updates (a drag's phase or a shot's); -1 before it has begun.
    int mStepPhase = -1;
    bool mShotDue = false;
    bool mScriptDone = false;
    uint32_t mScriptDoneMs = 0;
    bool mQuitAsked = false;
    bool mFailed = false;
    bool mFinished = false;

    double mUpdateMs = 0.0;
    std::string mFrameScreen;
    bool mFrameExchanging = false;
    // The engine's work counted up to the end of the last frame (from the
    // first update on: the start-up is no frame's).
    TFrameActivity::TSnapshot mActivityAt;
    bool mActivityStarted = false;
    TFrameTimes mFrameTimes;

    FILE* mRecord = nullptr;
    bool mWatching = false;
    // The recording's state: the last line's time, screen and dialog; a move
    // not written yet; a press and its point; text typed since the last line;
    // a key held back.
    uint32_t mLastRecordMs = 0;
    uint32_t mStateChangeMs = 0;
    std::string mRecordedScreen;
    std::string mRecordedDialog;
    std::string mSeenScreen;
    std::string mSeenDialog;
    bool mMovePending = false;
    int32_t mMoveX = 0;
    int32_t mMoveY = 0;
    uint32_t mMoveMs = 0;
    bool mPressed = false;
    int32_t mPressX = 0;
    int32_t mPressY = 0;
    std::string mTyped;
    uint32_t mTypedMs = 0;
    // A key that may type text, until the text comes or something else does.
    std::string mPendingKey;
    uint32_t mPendingKeyMs = 0;
};

}  // namespace KS50
