#include "platform/TSdlApplication.h"

#include <GL/gl.h>
#include <SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>

#include "core/assets/TLoader.h"
#include "core/foundation/ConsoleOutput.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/TBundleInfo.h"
#include "core/foundation/TEvent.h"
#include "core/foundation/TFrameActivity.h"
#include "core/foundation/THostServices.h"
#include "core/foundation/TPlatform.h"
#include "core/net/TSimpleHttp.h"
#include "core/render/TRenderer.h"
#include "core/window/TWindowManager.h"
#include "core/winscript/TWindowScript.h"
#include "platform/TDisplay.h"
#include "platform/TGLView.h"
#include "platform/TPlatformData.h"
#include "platform/TUserFolderLock.h"

namespace KS50 {

namespace {

TSdlApplication* gInstance = nullptr;
std::thread::id gMainThread;

constexpr uint32_t kClockMax = 0xFFFFFFFFu;

bool gFixedStep = false;
std::atomic<uint64_t> gFixedSteps{0};

// The platform clock of a fixed-step run, in microseconds.
uint64_t FixedStepMicros() { return gFixedSteps.load() * 1000000u / 60u; }

// A fixed-step run advances its clock only once the asset loader has done
// what the updates so far asked of it: a load then takes the same number of
// updates, none, on a quiet machine and on a busy one. The limit is wall time
// and only guards against a loader that never empties.
constexpr uint32_t kLoaderSettleLimitMs = 60000;

// The wait before an update is counted for the frame tables: real play would
// have spent that time in frames. One from inside a tick (or a draw) is
// already part of that frame's time.
void NextFixedStep(bool beforeUpdate) {
    if (TLoader* loader = TLoader::GetInstance()) {
        uint64_t loads = 0;
        bool idle = false;
        {
            TFrameActivity::TScope timed(beforeUpdate ? TFrameActivity::kStepWait : TFrameActivity::kKindCount);
            idle = loader->WaitUntilIdle(kLoaderSettleLimitMs, &loads);
        }
        if (beforeUpdate) TFrameActivity::Count(TFrameActivity::kStepWait, loads, 0);
        if (!idle) {
            LogLine("Fixed step: the asset loader was still busy after 60 s; the step goes on without it");
        }
    }
    ++gFixedSteps;
}

// The host's record behind the facade, while both exist.
TPlatformData* CurrentRecord() {
    TPlatform* platform = TPlatform::GetInstance();
    return platform ? dynamic_cast<TPlatformData*>(platform->GetPlatformData()) : nullptr;
}

// Marks a handler as running for as long as the scope lasts, so a nested
// run of the event loop does not enter it again.
class TBusyScope {
public:
    explicit TBusyScope(bool& flag) : mFlag(flag) { mFlag = true; }
    ~TBusyScope() { mFlag = false; }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

private:
    bool& mFlag;
};

// While the loop runs, the view's context stays current between callbacks.
class TContextHold {
public:
    TContextHold() { HoldGLContext(); }
    ~TContextHold() { LetGoOfGLContext(); }
    TContextHold(const TContextHold&) = delete;
    TContextHold& operator=(const TContextHold&) = delete;
};

// The timer's clock: the platform clock, continued on the steady clock once
// the platform clock has saturated, so ticks keep coming (with elapsed 0).
double TimerClockMs() {
    static bool saturated = false;
    static std::chrono::steady_clock::time_point saturatedAt;
    const uint32_t now = TPlatformData::GetTimeMs();
    if (now < kClockMax) return now;
    if (!saturated) {
        saturated = true;
        saturatedAt = std::chrono::steady_clock::now();
    }
    return kClockMax +
           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - saturatedAt).count();
}

// Before anything opens a file there: a second copy on the same user folder
// would truncate the first one's log and fight it over the preferences. The
// second copy says so and ends without touching the folder.
bool TakeUserFolder(TUserFolderLock& lock) {
    const std::string folder = TPlatformData::MakeUserFolder();
    if (folder.empty()) return true;
    switch (lock.Acquire(folder)) {
        case TUserFolderLock::TResult::kHeld:
            return true;
        case TUserFolderLock::TResult::kUnavailable:
            LogLine(
                str::getFormatted("The user folder cannot be locked (%s); a second copy of the game would "
                                  "not be noticed.",
                                  lock.GetError().c_str()));
            return true;
        case TUserFolderLock::TResult::kHeldElsewhere:
            break;
    }
    const str name = TPlatform::GetConfig("windowtitle", GetBundleName());
    const str message = str::getFormatted(
        "%s is already running on the user folder %s. This copy ends; the running one goes on.", name,
        folder.c_str());
    LogLine(message);
    HostShowAlert(name.c_str(), message.c_str());
    return false;
}

}  // namespace

void THostInputServices::Dispatch(const TEvent& event) {
    // Input that arrives before the engine exists, or after it is gone, has no game to go to.
    TPlatformData* record = CurrentRecord();
    if (!record) return;
    TEvent copy = event;
    record->DispatchEvent(copy);
}

bool THostInputServices::IsFullScreen() {
    TPlatform* platform = TPlatform::GetInstance();
    return platform && platform->IsFullScreen();
}

bool THostInputServices::SetFullScreen(bool fullScreen) {
    TPlatform* platform = TPlatform::GetInstance();
    return platform && platform->SetFullScreen(fullScreen);
}

void THostInputServices::ToggleDebugOverlay() {
    if (TRenderer* renderer = TRenderer::PeekInstance()) renderer->ToggleDebugInfo();
}

void THostInputServices::MinimizeWindow() {
    if (TGLView* view = TGLView::GetInstance()) view->Minimize();
}

TSdlApplication* TSdlApplication::GetInstance() { return gInstance; }

void TSdlApplication::SetFixedStep(bool fixedStep) { gFixedStep = fixedStep; }

int TSdlApplication::Main() {
    if (gInstance) {
        LogLine("The application is running already.");
        return 1;
    }
#ifdef __GLIBC__
    // A software OpenGL driver frees megabytes of drawing memory once a frame
    // is drawn and takes as much again for the next one. With frames no longer
    // overlapping, the allocator would hand it back to the system every frame
    // and every page of it would cost a page fault again: freed memory is kept
    // for reuse, and blocks up to 32 MB come from that pool.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
    // SDL would turn a quit signal into a quit request that the game is free
    // to refuse; the application handles them itself, from here on: one that
    // comes while the host starts, or while a second copy's alert is up,
    // ends it the same way.
    TQuitSignals quitSignals;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The close button is the game's to answer; SDL must not add a quit of its own.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        LogLine(str::getFormatted("SDL could not start its video: %s", SDL_GetError()));
        return 1;
    }
    // Held past the application's teardown, whose last writes go to the folder.
    TUserFolderLock userFolder;
    if (!TakeUserFolder(userFolder)) {
        // Without SDL_Quit: the X server may have gone while the message was up, and Xlib ends a
        // process whose display connection it finds broken, as SDL closes it, with status 1. The
        // process's end closes the connection.
        return kAnotherCopyExitCode;
    }

    if (gFixedStep) TPlatformData::SetTimeSource(&FixedStepMicros);
    TSdlApplication application(quitSignals);
    gInstance = &application;
    gMainThread = std::this_thread::get_id();
    if (!application.LoadViews()) return 1;
    application.ApplicationDidFinishLaunching();
    application.RunUntilTerminated();
    // What the run wrote is forwarded or left out, and counted; said once, at the end, where the
    // log file has it.
    FlushConsole();
    const std::string leftOut = ConsoleLeftOutReport();
    if (!leftOut.empty()) LogLine(leftOut.c_str());
    return 0;
}

TSdlApplication::~TSdlApplication() {
    // Only an exception leaves the engine up to here: it is torn down without
    // the game's shutdown, so its threads are joined before the process ends.
    if (mBootstrapper.mPlatform || mBootstrapper.mPlatformData) {
        try {
            DestroyEngineSystems(mBootstrapper);
        } catch (...) {
            LogLine("The engine could not be torn down after an error.");
        }
    }
    StopFrameTimer();
    SDL_DelEventWatch(&TSdlApplication::WakeOnEvent, this);
    mInputView.reset();
    if (mPushedRenderView) GetDisplay()->PopRenderView();
    TGLView::Destroy();
    mGLView = nullptr;
    gInstance = nullptr;
    SDL_Quit();
}

bool TSdlApplication::LoadViews() {
    mGLView = TGLView::Create();
    if (!mGLView) {
        LogLine(str::getFormatted("The game view could not be created: %s", SDL_GetError()));
        return false;
    }
    ClearCurrentGLContext();
    mInputView.reset(new TKeyInputView(mInputServices));
    // Drivers that wait on the window system's connection; the others (the
    // offscreen one among them) would poll in small sleeps.
    const char* driver = SDL_GetCurrentVideoDriver();
    mDriverWaits = driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
    SDL_AddEventWatch(&TSdlApplication::WakeOnEvent, this);
    StartFrameTimer();
    return true;
}

void TSdlApplication::ApplicationDidFinishLaunching() {
    CreateEngineSystems(mBootstrapper);
    if (!GetBoolSetting("nowindow")) {
        GetDisplay()->PushRenderView(mGLView);
        mPushedRenderView = true;
    }
    if (!mBootstrapper.mPlatformData->Init()) Terminate();
    mDidApplicationFinishLaunching = true;
    // An activation during launching reaches the game now, once; a run that
    // is already ending gets none.
    if (mApplicationActive && !IsTerminating()) ApplicationDidBecomeActive();
}

void TSdlApplication::ApplicationDidBecomeActive() {
    mApplicationActive = true;
    if (!mDidApplicationFinishLaunching || GetBoolSetting("nowindow")) return;
    if (TPlatformData* record = CurrentRecord()) record->SetActive(true);
}

void TSdlApplication::ApplicationDidResignActive() {
    if (!mDidApplicationFinishLaunching) {
        mApplicationActive = false;
        return;
    }
    if (!mApplicationActive) return;
    mApplicationActive = false;
    if (GetBoolSetting("nowindow")) return;
    if (TPlatformData* record = CurrentRecord()) record->SetActive(false);
}

void TSdlApplication::ApplicationDidChangeScreenParameters() {
    TPlatform* platform = TPlatform::GetInstance();
    if (!platform) return;
    if (!platform->IsFullScreen() && !platform->IsWindowedModeAllowed()) platform->SetFullScreen(true);
    if (platform->IsFullScreen() || !mGLView || !mGLView->GetWindow()) return;
    const int display = SDL_GetWindowDisplayIndex(mGLView->GetWindow());
    SDL_SetWindowPosition(mGLView->GetWindow(), SDL_WINDOWPOS_CENTERED_DISPLAY(display < 0 ? 0 : display),
                          SDL_WINDOWPOS_CENTERED_DISPLAY(display < 0 ? 0 : display));
}

bool TSdlApplication::ApplicationShouldTerminate() const {
    TPlatformData* record = CurrentRecord();
    return record && record->IsQuitRequested();
}

void TSdlApplication::ApplicationWillTerminate() {
    if (mBootstrapper.mPlatformData) mBootstrapper.mPlatformData->Shutdown();
    DestroyEngineSystems(mBootstrapper);
    mTerminated = true;
    mTerminatePending = false;
}

void TSdlApplication::Terminate() {
    TSdlApplication* application = gInstance;
    if (!application || application->IsTerminating()) return;
    if (application->ApplicationShouldTerminate()) application->mTerminatePending = true;
}

void TSdlApplication::WindowCloseRequested() {
    // The window only closes when the game has asked to quit, and closing it ends the application.
    if (WindowShouldClose()) Terminate();
}

bool TSdlApplication::WindowShouldClose() {
    TPlatformData* record = CurrentRecord();
    if (!record) return false;
    if (record->IsQuitRequested()) return true;
    DispatchCloseRequest(kCloseAsked);
    return false;
}

void TSdlApplication::DispatchCloseRequest(uint32_t kind) {
    TPlatformData* record = CurrentRecord();
    if (!record) return;
    TWindowManager* manager = record->GetWindowManager();
    if (manager && manager->GetScript()) manager->GetScript()->CloseMovie();
    TEvent event = MakeTEvent(kEventCloseRequest, kind, TPoint(0, 0), 0);
    record->DispatchEvent(event);
}

void TSdlApplication::ServiceQuitSignals() {
    // In a fixed-step run the host clock is the steps' clock, so the deadline
    // is counted in updates there as the rest of the run is.
    const TQuitSignals::TStep step = mQuitSignals.Next(TimerClockMs());
    switch (step) {
        case TQuitSignals::TStep::kNone:
            return;
        case TQuitSignals::TStep::kBeginExit: {
            LogLine("A quit signal came: the game ends the way its own exit does.");
            TPlatformData* record = CurrentRecord();
            if (record && record->IsQuitRequested()) {
                Terminate();
            } else {
                DispatchCloseRequest(kCloseSessionEnds);
            }
            return;
        }
        case TQuitSignals::TStep::kEndNow:
        case TQuitSignals::TStep::kEndOnSignal: {
            if (step == TQuitSignals::TStep::kEndNow) {
                const int seconds = static_cast<int>(TQuitSignals::kExitDeadlineMs / 1000);
                LogLine(str::getFormatted(
                    "The game had not ended %d s after the quit signal: it saves and ends now.", seconds));
            } else {
                LogLine("Another quit signal came while the game was ending: it saves and ends now.");
            }
            TPlatformData* record = CurrentRecord();
            if (record && !record->IsQuitRequested()) DispatchCloseRequest(kCloseNow);
            if (TPlatform* platform = TPlatform::GetInstance()) platform->Quit();
            Terminate();
            return;
        }
    }
}

void TSdlApplication::DrawView() {
    if (!mGLView) return;
    TBusyScope busy(mInDraw);
    // The frame before last must be finished before this one is drawn.
    if (mGLView->MakeCurrent()) mGLView->WaitForFrameSlot();
    if (TPlatformData* record = CurrentRecord()) {
        record->Draw();
    } else {
        mGLView->MakeCurrent();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        mGLView->FlushBuffer();
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Outside the loop the record's draw leaves no context current, and a
    // swap needs the view's; inside, it is still current.
    mGLView->MakeCurrent();
    mGLView->FlushBuffer();
    ReleaseGLContextUnlessHeld();
}

void TSdlApplication::StartFrameTimer() {
    if (mFrameTimerRunning) return;
    mFrameTimerRunning = true;
    mTimeOfLastEventInMs = TPlatformData::GetTimeMs();
    mNextTickMs = TimerClockMs() + kFramePeriodMs;
}

void TSdlApplication::StopFrameTimer() {
    if (!mFrameTimerRunning) return;
    mFrameTimerRunning = false;
    mTimeOfLastEventInMs = 0;
}

void TSdlApplication::FrameTimerFired() {
    TBusyScope busy(mInFrameTick);
    // A tick from a loop run inside a draw waits within that draw's time.
    if (gFixedStep) NextFixedStep(!mInDraw);
    const uint32_t now = TPlatformData::GetTimeMs();
    if (TPlatformData* record = CurrentRecord()) {
        if (record->IsQuitRequested()) {
            Terminate();
        } else {
            // Unsigned arithmetic, no clamp: a stall shows up as one long frame.
            const uint32_t elapsedMs = now - mTimeOfLastEventInMs;
            record->Update(static_cast<float>(elapsedMs) / 1000.0f);
        }
    }
    mTimeOfLastEventInMs = now;
}

void TSdlApplication::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            WindowCloseRequested();
            return;
        case SDL_DISPLAYEVENT:
            ApplicationDidChangeScreenParameters();
            return;
        case SDL_WINDOWEVENT:
            if (!mGLView || event.window.windowID != mGLView->GetWindowId()) return;
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    ApplicationDidBecomeActive();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    ApplicationDidResignActive();
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    WindowCloseRequested();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    mGLView->NeedsDisplay();
                    break;
                case SDL_WINDOWEVENT_LEAVE:
                    // The pointer went off the window (its edge, or another
                    // window over it): what it pointed at is left.
                    if (mInputView) mInputView->HandleSdlEvent(event);
                    break;
                default:
                    break;
            }
            return;
        default:
            if (mInputView) mInputView->HandleSdlEvent(event);
            return;
    }
}

void TSdlApplication::Iterate(double waitLimitMs) {
    {
        // Events queued from here on cut the next wait short.
        std::lock_guard<std::mutex> lock(mWakeMutex);
        mEventQueued = false;
    }
    SDL_Event event;
    while (!IsTerminating() && SDL_PollEvent(&event)) HandleEvent(event);
    if (IsTerminating()) return;
    // No wait below outlasts the next tick (nor a second), so a signal that
    // came during one is seen at the next pass without a wake-up of its own.
    ServiceQuitSignals();
    if (IsTerminating()) return;

    double now = TimerClockMs();
    if (mFrameTimerRunning && gFixedStep) {
        // A loop run from inside a tick still moves the clock, so its own deadline comes.
        if (mInFrameTick) {
            NextFixedStep(false);
        } else {
            FrameTimerFired();
        }
        if (IsTerminating()) return;
    } else if (mFrameTimerRunning && now >= mNextTickMs) {
        // Late ticks are not made up for: the next one is the next period boundary still ahead.
        do {
            mNextTickMs += kFramePeriodMs;
        } while (mNextTickMs <= now);
        if (!mInFrameTick) FrameTimerFired();
        if (IsTerminating()) return;
    }

    // Like a window system, nothing is drawn into a window that is not shown;
    // the request waits until it is.
    if (mGLView && mGLView->IsShown() && mGLView->IsRedrawRequested() && !mInDraw) {
        mGLView->ClearRedrawRequest();
        DrawView();
        if (IsTerminating()) return;
    }

    if (gFixedStep && mFrameTimerRunning) return;
    double limit = waitLimitMs;
    if (mFrameTimerRunning && mNextTickMs < limit) limit = mNextTickMs;
    WaitForEvent(limit);
}

int TSdlApplication::WakeOnEvent(void* application, SDL_Event* event) {
    // Every poll queues a sentinel of its own: not an event to wake up for.
    if (event->type == SDL_POLLSENTINEL) return 0;
    TSdlApplication* self = static_cast<TSdlApplication*>(application);
    {
        std::lock_guard<std::mutex> lock(self->mWakeMutex);
        self->mEventQueued = true;
    }
    self->mWake.notify_one();
    return 0;
}

void TSdlApplication::WaitForEvent(double limitMs) {
    const double now = TimerClockMs();
    if (limitMs <= now) return;
    // Whole milliseconds, the timer clock's steps: the wait ends on the step
    // that reaches the limit, not just before it.
    const double waitMs = std::min(std::ceil(limitMs - now), 1000.0);
    if (mDriverWaits) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(waitMs))) HandleEvent(event);
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(waitMs);
    std::unique_lock<std::mutex> lock(mWakeMutex);
    mWake.wait_until(lock, deadline, [this] { return mEventQueued; });
}

void TSdlApplication::RunUntilTerminated() {
    {
        TContextHold hold;
        while (!IsTerminating()) Iterate(std::numeric_limits<double>::infinity());
    }
    if (mTerminatePending) ApplicationWillTerminate();
}

void TSdlApplication::RunFor(uint32_t milliseconds) {
    TSdlApplication* application = gInstance;
    const double deadline = TimerClockMs() + milliseconds;
    if (application && std::this_thread::get_id() == gMainThread) {
        TContextHold hold;
        while (!application->IsTerminating()) {
            if (TimerClockMs() >= deadline) return;
            application->Iterate(deadline);
        }
    }
    // Nothing to run: the wait still lasts as long, so callers polling in a
    // loop do not spin.
    const double remaining = deadline - TimerClockMs();
    if (remaining > 0.0) TPlatformData::Sleep(static_cast<uint32_t>(std::ceil(remaining)));
}

void TSdlApplication::PumpRunLoop() {
    constexpr int kSliceMs = 200;
    if (TSimpleHttp::RunningCount() == 0) {
        RunFor(kSliceMs);
        return;
    }
    // Network transfers and window events take turns through the slice; it
    // ends early once a transfer has ended so that its waiter sees it at once.
    // The slice is measured on its own clock: tests may freeze the platform's.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSliceMs);
    const int running = TSimpleHttp::RunningCount();
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) return;
        TSimpleHttp::WaitSlice(static_cast<int>(std::min<long long>(left, 10)));
        if (TSimpleHttp::RunningCount() < running) return;
        RunFor(1);
    }
}

}  // namespace KS50
