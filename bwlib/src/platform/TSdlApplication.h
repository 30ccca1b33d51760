#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/TBootstrapper.h"
#include "platform/TKeyInputView.h"
#include "platform/TQuitSignals.h"

union SDL_Event;

namespace KS50 {

class TGLView;
class TPlatformData;

// Input translation's way back into the host.
class THostInputServices : public TInputServices {
public:
    void Dispatch(const TEvent& event) override;
    bool IsFullScreen() override;
    bool SetFullScreen(bool fullScreen) override;
    void ToggleDebugOverlay() override;
    void MinimizeWindow() override;
};

// The SDL application that carries the engine: it makes the game view and
// the input view, runs the main loop with its 60 Hz frame timer on the main
// thread, turns window-system notifications into the engine's start-up,
// activation, close and termination steps, and tears everything down.
class TSdlApplication {
public:
    static constexpr double kFramePeriodMs = 16.666;
    // Main's answer when another copy runs on the same user folder.
    static constexpr int kAnotherCopyExitCode = 3;

    // Runs the application until it terminates; returns the exit code.
    static int Main();
    // Null outside Main.
    static TSdlApplication* GetInstance();

    // Asks for termination; it proceeds only when the quit flag is set, and
    // then happens as soon as the current callback has returned.
    static void Terminate();
    // Runs events, ticks and draws for that long; only sleeps when no
    // application is running or it is terminating.
    static void RunFor(uint32_t milliseconds);
    // Runs the event loop, ticks and draws included, for 0.2 s, or until a
    // running network transfer ends (for waits that keep the application alive).
    static void PumpRunLoop();
    // Before Main: the platform clock moves by exactly 1/60 s a tick and by
    // nothing else, and ticks follow each other without waiting, so a run's
    // game time is the same however fast the machine draws.
    static void SetFixedStep(bool fixedStep);

    TSdlApplication(const TSdlApplication&) = delete;
    TSdlApplication& operator=(const TSdlApplication&) = delete;

private:
    explicit TSdlApplication(TQuitSignals& quitSignals) : mQuitSignals(quitSignals) {}
    ~TSdlApplication();

    bool LoadViews();
    void RunUntilTerminated();
    // One pass: pending events, a due tick, a requested draw; then waits
    // for an event, but not past waitLimitMs nor the next tick.
    void Iterate(double waitLimitMs);
    // Sleeps until an event comes or the timer clock reaches limitMs, in one
    // wait: the window system's own where the video driver has one, else a
    // timed wait that an event put into the queue cuts short.
    void WaitForEvent(double limitMs);
    static int WakeOnEvent(void* application, SDL_Event* event);
    void HandleEvent(const SDL_Event& event);
    bool IsTerminating() const { return mTerminatePending || mTerminated; }

    // Application notifications.
    void ApplicationDidFinishLaunching();
    void ApplicationDidBecomeActive();
    void ApplicationDidResignActive();
    void ApplicationDidChangeScreenParameters();
    bool ApplicationShouldTerminate() const;
    void ApplicationWillTerminate();

    // The game window's close button and the system's quit request.
    void WindowCloseRequested();
    bool WindowShouldClose();
    // A quit signal's exit, and its deadline.
    void ServiceQuitSignals();
    // Tells the game of a close request of that kind (kCloseAsked, ...).
    void DispatchCloseRequest(uint32_t kind);

    // The game view's drawing.
    void DrawView();

    // The frame timer.
    void StartFrameTimer();
    void StopFrameTimer();
    void FrameTimerFired();

    TBootstrapper mBootstrapper;
    TQuitSignals& mQuitSignals;
    bool mApplicationActive = false;
    bool mDidApplicationFinishLaunching = false;
    bool mTerminatePending = false;
    bool mTerminated = false;
    bool mPushedRenderView = false;

    THostInputServices mInputServices;
    std::unique_ptr<TKeyInputView> mInputView;
    TGLView* mGLView = nullptr;

    bool mFrameTimerRunning = false;
    uint32_t mTimeOfLastEventInMs = 0xFFFFFFFFu;
    double mNextTickMs = 0.0;
    bool mInFrameTick = false;
    bool mInDraw = false;

    // The driver waits for the window system's events itself.
    bool mDriverWaits = false;
    std::mutex mWakeMutex;
    std::condition_variable mWake;
    bool mEventQueued = false;
};

}  // namespace KS50
