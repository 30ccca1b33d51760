#pragma once

#include <atomic>
#include <cstdint>

#include "core/foundation/str.h"

namespace KS50 {

class TPlatformRecord;
class TWindowManager;
class TAssetManager;
class TStringTable;
class TTaskList;
class TTask;

// A setting whose owner changes it too often to write the settings map each
// time (the live sprite count): a change only marks it, and the next read of
// the key takes the owner's current text. Readers see what they would if
// every change were written: a value set with SetConfig is read until the
// owner's next change. Made once and never destroyed.
class TPublishedSetting {
public:
    using TCurrentText = str (*)();

    // Registers itself with the settings map.
    TPublishedSetting(const char* key, TCurrentText current);
    TPublishedSetting(const TPublishedSetting&) = delete;
    TPublishedSetting& operator=(const TPublishedSetting&) = delete;

    // Any thread; costs one atomic store.
    void MarkChanged() { mChanged.store(true, std::memory_order_release); }
    const char* GetKey() const { return mKey; }

private:
    friend class TPlatform;

    const char* mKey;
    TCurrentText mCurrent;
    std::atomic<bool> mChanged{false};
};

// The engine's platform facade: one instance from the middle of start-up to
// the end of teardown. The settings map is process-wide and lives outside
// that span, so its accessors are static; any thread may use them.
// Start-up and teardown live in core/facade, above the subsystems they wire.
class TPlatform {
public:
    explicit TPlatform(TPlatformRecord* record);
    ~TPlatform();
    TPlatform(const TPlatform&) = delete;
    TPlatform& operator=(const TPlatform&) = delete;

    static TPlatform* GetInstance();

    // Gives the calling thread the first thread index, makes the resources
    // folder the working folder and reads "::assets/settings.xml" into the
    // settings map. Run first thing in the process.
    static void LoadSettings();

    // Settings map.
    static str GetConfig(const str& key, const str& defaultValue = str());
    static void SetConfig(const str& key, const str& value);
    static void ClearConfig();
    // "cheatmode" is "1" when the stored "cheatcode", deciphered with the
    // stored "encryptionkey", is the stored "computerid".
    static void UpdateCheatMode();

    TPlatformRecord* GetPlatformData() const { return mData; }
    TWindowManager* GetWindowManager() const;
    TAssetManager* GetAssetManager() const;
    TStringTable* GetStringTable() const;
    TTaskList* GetTaskList() const;
    void AddTask(TTask* task);
    bool RemoveTask(TTask* task);

    uint32_t GetTimer() const;
    static void Sleep(uint32_t milliseconds);
    void OpenURL(const str& url);
    void Quit();

    // Display mode. The depth is the multisample sample count (0, 2, 4 or 6);
    // -1 sizes mean 1024 x 768.
    bool SetFullScreen(bool fullScreen);
    bool IsFullScreen() const;
    bool SetLetterbox(bool letterbox);
    bool IsLetterbox() const;
    void GetDisplayMode(int& width, int& height, bool& fullScreen, bool* letterbox = nullptr,
                        int* depth = nullptr) const;
    void SetDisplayMode(int width, int height, bool fullScreen, bool letterbox, int depth);
    bool IsWindowedModeAllowed() const;
    void ShowCursor(bool show);

    bool IsDrawingEnabled() const { return true; }
    bool IsRelativeMouseMode() const;
    bool StringToClipboard(const str& text);
    str GetClipboardString() const;

    uint32_t Random();
    int RandRange(int low, int high);
    float RandFloat();
    void GetUniqueSeed(uint8_t seed[16]);

    static str GetKeyName(int keyCode);

    // Registers the built-in cursor picture as "__systemcursor__.png" unless a
    // file of that name exists.
    static void RegisterSystemCursorImage();

    // Play metrics. True when the stored switch "user:postsettings.xml" turns posting off today.
    static bool ReadPostSettings();
    // Whether metrics may be posted: the setting "postmetrics" is on and the
    // switch allows it; with fetch, a fresh switch is downloaded first.
    static bool CheckPostSettings(bool fetch);
    // Sends "user:metrics.txt" to the metrics server; blocks until the request ends.
    static void PostMetrics();

private:
    TPlatformRecord* mData = nullptr;
};

// A setting read as a boolean: the decimal number its text starts with is not 0.
bool GetBoolSetting(const str& key);

// Memory figures for the statistics overlay; this platform reports none.
int GetMemoryUsed();
int GetPeakMemoryUsed();

}  // namespace KS50
