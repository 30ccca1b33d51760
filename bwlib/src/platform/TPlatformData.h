#pragma once

#include <cstdint>
#include <string>

#include "core/foundation/TMersenneTwister.h"
#include "core/foundation/TPlatformRecord.h"
#include "core/foundation/str.h"

namespace KS50 {

struct TEvent;
class TFontCache;

// Puts the host's clock, folders, display and OpenGL context behind the
// engine core's host services. Runs when the host library is loaded; again
// whenever a test changes the clock's source.
void InstallHostServices();

// An alert's text in lines of at most `columns` columns (a character takes
// one, an East Asian wide one or an emoji two), broken at spaces (a longer
// word after a slash, or where it must, though not right before its closing
// marks alone); its own line breaks kept.
std::string WrapAlertText(const std::string& text, int columns);
// WrapAlertText's lines, at most `rows` of them where cutting the text (its
// long words, a folder's path, in their middle, else words or lines in its
// middle, with "...") can make them so.
std::string FitAlertText(const std::string& text, int columns, int rows);

// The running application's record behind the facade: its managers, data
// folders, clock, quit and activation flags, task list and generator.
class TPlatformData final : public TPlatformRecord {
public:
    static constexpr int kPathSize = 4096;

    TPlatformData(TWindowManager* windowManager, TAssetManager* assetManager, TStringTable* stringTable);
    ~TPlatformData() override;
    TPlatformData(const TPlatformData&) = delete;
    TPlatformData& operator=(const TPlatformData&) = delete;

    // The working folder becomes the resources folder; returns it + "/assets".
    static str GetAssetsPath();
    static void EnterAssetsFolder();
    // "<resources folder>/assets" as last sought, also when that folder could
    // not be found or entered; empty when none was (the working folder's).
    static std::string GetDataFolder();
    void CreateUserDirectories();
    // The user data folder CreateUserDirectories would store, made already;
    // empty when there is none. The settings that name it must be in place.
    static std::string MakeUserFolder();

    // Milliseconds since the first call, saturating at 2^32 - 1. Any thread.
    static uint32_t GetTimeMs();
    static uint32_t GetTime() { return GetTimeMs(); }
    static void Sleep(uint32_t milliseconds);

    // Tests drive the clock through this: microseconds on any monotonic
    // scale; null restores the system's monotonic clock. Resets the origin.
    using TTimeSource = uint64_t (*)();
    static void SetTimeSource(TTimeSource source);

    // Hands the text, unchanged and as one argument, to the desktop's opener
    // without a shell; does not wait for it.
    void OpenURL(const str& text) override;
    // Tests put a stand-in in place of the opener; null restores xdg-open.
    static void SetUrlOpener(const char* program);

    void OnSettingChanged(const str& key, const str& value) override;
    str GetWindowTitle() const { return mWindowTitle; }

    // Display rows, forwarded to the display. The depth is the multisample
    // sample count; the letterbox and depth outputs may be null.
    bool CanRunWindowed() override;
    void GetDisplayMode(int& width, int& height, bool& fullScreen, bool* letterbox = nullptr,
                        int* depth = nullptr) override;
    bool IsFullScreen() override;
    bool IsLetterbox() override;
    // A windowed request becomes full screen when the display cannot run windowed.
    void SetDisplayMode(int width, int height, bool fullScreen, bool letterbox, int depth) override;
    bool SetFullScreen(bool fullScreen) override;
    bool SetLetterbox(bool letterbox) override;
    void ShowCursor(bool show) override;

    void RequestQuit() override { mQuit = true; }
    bool IsQuitRequested() const { return mQuit; }

    str GetVersion() const override { return str(mVersion); }
    static str GetBundleName();

    bool StringToClipboard(const str&) override { return false; }
    // The clipboard is empty on this platform: only a text a test set is seen.
    str GetClipboardString() const override { return mTestClipboard; }
    void SetTestClipboard(const str& text) { mTestClipboard = text; }

    TWindowManager* GetWindowManager() const override { return mWindowManager; }
    void ClearWindowManager() override { mWindowManager = nullptr; }
    TAssetManager* GetAssetManager() const override { return mAssetManager; }
    TStringTable* GetStringTable() const override { return mStringTable; }
    TTaskList* GetTaskList() const override { return mTaskList; }
    void AddTask(TTask* task) override;
    bool RemoveTask(TTask* task) override;
    TMersenneTwister& GetRandom() override { return mRandom; }
    // A run that must repeat itself: the platform's generator and the C
    // library's take these seeds in place of the machine's and the time's.
    void SeedGenerators(uint32_t platformSeed, unsigned cSeed);
    TFontCache* GetFontCache() const override { return mFontCache; }
    const str* GetCommandLine() const override { return mCommandLine; }
    void SetCommandLine(const str* commandLine) { mCommandLine = commandLine; }
    bool IsActive() const { return mActive; }
    void SetActiveFlag(bool active) { mActive = active; }
    bool IsRelativeMouseMode() const override { return mRelativeMouse; }

    // The host's per-frame entry points, main thread only. Each one makes the
    // engine's OpenGL context current around the game's callback and clears
    // it on the way out, also when the callback throws. Init answers false
    // when the run is to end (the quit flag is then set).
    bool Init();
    void Update(float elapsedSeconds);
    void Draw();
    void DispatchEvent(TEvent& event);
    // Reports an activation change to the game; repeats are dropped.
    void SetActive(bool active);
    void Shutdown();

    // The asset loader's OpenGL context, sharing objects with the engine's.
    // SDL makes contexts only where the engine's context can be current, so
    // the main thread prepares it (with a hidden window of its own, single
    // sampled) before the loader starts; the loader thread then takes it
    // (CreateWorkerGLContext) and ends it (ReleaseWorkerGLContext). The state
    // is process-wide, so these are the loader's hooks as they are.
    static bool PrepareWorkerGLContext();
    static bool CreateWorkerGLContext();
    static void ReleaseWorkerGLContext();
    // Main thread, once the loader has ended: drops the context and its window.
    static void DestroyWorkerGLContext();
    // How long the loader waits before taking its context: 1000 ms unless set.
    static void SetWorkerContextDelay(uint32_t milliseconds);

    const char* GetUserDataDir() const override { return mUserDir; }
    const char* GetCommonDataDir() const override { return mCommonDir; }
    const char* GetDesktopDir() const override { return mDesktopDir; }

private:
    bool mActive = false;
    TWindowManager* mWindowManager;
    TAssetManager* mAssetManager;
    TStringTable* mStringTable;
    TFontCache* mFontCache = nullptr;
    TMersenneTwister mRandom;
    const str* mCommandLine = nullptr;
    char mUserDir[kPathSize] = {};
    char mCommonDir[kPathSize] = {};
    char mDesktopDir[kPathSize] = {};
    TTaskList* mTaskList = nullptr;
    bool mRelativeMouse = false;
    bool mQuit = false;
    char mVersion[kPathSize] = {};
    str mWindowTitle;
    str mTestClipboard;
};

}  // namespace KS50
