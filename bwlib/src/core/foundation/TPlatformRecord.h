#pragma once

#include "core/foundation/str.h"

namespace KS50 {

class TWindowManager;
class TAssetManager;
class TStringTable;
class TTaskList;
class TTask;
class TMersenneTwister;
class TFontCache;

// The running application's record as the facade sees it. The host's
// record implements it; the facade owns the record it is given.
class TPlatformRecord {
public:
    virtual ~TPlatformRecord() = default;

    virtual TWindowManager* GetWindowManager() const = 0;
    virtual void ClearWindowManager() = 0;
    virtual TAssetManager* GetAssetManager() const = 0;
    virtual TStringTable* GetStringTable() const = 0;
    virtual TTaskList* GetTaskList() const = 0;
    virtual void AddTask(TTask* task) = 0;
    virtual bool RemoveTask(TTask* task) = 0;
    virtual TMersenneTwister& GetRandom() = 0;
    // The fonts loaded by name; lives as long as the record.
    virtual TFontCache* GetFontCache() const = 0;
    virtual const str* GetCommandLine() const = 0;

    virtual const char* GetUserDataDir() const = 0;
    virtual const char* GetCommonDataDir() const = 0;
    virtual const char* GetDesktopDir() const = 0;
    // The application's version, set at build time.
    virtual str GetVersion() const = 0;

    virtual void OnSettingChanged(const str& key, const str& value) = 0;
    virtual void OpenURL(const str& text) = 0;
    virtual void RequestQuit() = 0;

    // The depth is the multisample sample count; letterbox and depth may be null.
    virtual bool CanRunWindowed() = 0;
    virtual void GetDisplayMode(int& width, int& height, bool& fullScreen, bool* letterbox = nullptr,
                                int* depth = nullptr) = 0;
    virtual bool IsFullScreen() = 0;
    virtual bool IsLetterbox() = 0;
    virtual void SetDisplayMode(int width, int height, bool fullScreen, bool letterbox, int depth) = 0;
    virtual bool SetFullScreen(bool fullScreen) = 0;
    virtual bool SetLetterbox(bool letterbox) = 0;
    virtual void ShowCursor(bool show) = 0;
    virtual bool IsRelativeMouseMode() const = 0;

    virtual bool StringToClipboard(const str& text) = 0;
    virtual str GetClipboardString() const = 0;
};

}  // namespace KS50
