/*
 * Keeps the process-wide settings and forwards platform services to the object behind mData.
 * Settings live in one locked map; a published setting holds its value elsewhere, and a read
 * copies it into the map when its changed flag is set. A write updates the map first and only
 * then, with the lock released, triggers the cheat mode update and tells the platform. Services
 * that use mData test it first, and without it do nothing or return a fallback.
 */
#include "core/foundation/TPlatform.h"

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "core/foundation/KeyCodes.h"
#include "core/foundation/THostServices.h"
#include "core/foundation/TMachineId.h"
#include "core/foundation/TMersenneTwister.h"
#include "core/foundation/TPlatformRecord.h"

namespace KS50 {

namespace {

using TSettingsMap = std::map<str, str>;

// The loader thread reads settings while the main thread may write them:
// every access holds the lock, and values are copied out under it.
struct TSettings {
    std::mutex lock;
    TSettingsMap map;
    // Bare pointers that are not removed again, so a published setting must outlive every later
    // settings call.
    std::vector<TPublishedSetting*> published;
};

// Created on first use so that settings written before main by static
// initialisers find the map ready.
TSettings& Settings() {
    static TSettings settings;
    return settings;
}

struct TKeyName {
    int code;
    const char* name;
};

constexpr TKeyName kKeyNames[] = {
    {kKeyEnter, "Enter"},
    {kKeyEscape, "Escape"},
    {kKeyTab, "Tab"},
    {kKeyBackspace, "Backspace"},
    {kKeyUp, "Up"},
    {kKeyDown, "Down"},
    {kKeyLeft, "Left"},
    {kKeyRight, "Right"},
    {kKeyPaste, "Paste"},
    {kKeyPageUp, "PageUp"},
    {kKeyPageDown, "PageDown"},
    {kKeyShift, "ShiftKey"},
    {kKeyControl, "ControlKey"},
    {kKeyAlt, "AltKey"},
    {kKeyDelete, "Delete"},
};

}  // namespace

TPublishedSetting::TPublishedSetting(const char* key, TCurrentText current) : mKey(key), mCurrent(current) {
    TSettings& settings = Settings();
    std::lock_guard<std::mutex> lock(settings.lock);
    settings.published.push_back(this);
}

namespace {

// The caller must hold the settings lock. If two published settings share a key, the one
// registered first is found.
TPublishedSetting* FindPublished(const TSettings& settings, const str& key) {
    for (TPublishedSetting* setting : settings.published) {
        if (std::strcmp(setting->GetKey(), key.c_str()) == 0) return setting;
    }
    return nullptr;
}

}  // namespace

str TPlatform::GetConfig(const str& key, const str& defaultValue) {
    TSettings& settings = Settings();
    std::lock_guard<std::mutex> lock(settings.lock);
    if (TPublishedSetting* published = FindPublished(settings, key)) {
        // Cleared before the text is taken: a change meanwhile marks it again.
        if (published->mChanged.exchange(false, std::memory_order_acq_rel))
            settings.map[key] = published->mCurrent();
    }
    auto it = settings.map.find(key);
    // The default is returned without being stored, so a later call may pass a different one.
    return it == settings.map.end() ? defaultValue : it->second;
}

void TPlatform::SetConfig(const str& key, const str& value) {
    {
        TSettings& settings = Settings();
        std::lock_guard<std::mutex> lock(settings.lock);
        // Drops a pending change, which would otherwise overwrite the value set here at the next
        // GetConfig.
        if (TPublishedSetting* published = FindPublished(settings, key)) published->mChanged.store(false);
        settings.map[key] = value;
    }
    // The cipher settings change what the stored code deciphers to.
    if (key == "encryptionkey" || key == "cheatcode" || key == "computerid" || key == "encryption" ||
        key == "encryptionfallbackkey") {
        // Runs after the block above has released the lock, so code reached from here can call
        // GetConfig without deadlocking.
        UpdateCheatMode();
    }
    // Settings may be written before a platform or its data exists; the value is then stored and
    // nobody is notified.
    TPlatform* platform = GetInstance();
    if (platform && platform->mData) platform->mData->OnSettingChanged(key, value);
}

void TPlatform::ClearConfig() {
    TSettings& settings = Settings();
    std::lock_guard<std::mutex> lock(settings.lock);
    settings.map.clear();
    // Without this, a change still marked would put its key back into the emptied map on the next
    // read. Unlike SetConfig, clearing does not notify the platform.
    for (TPublishedSetting* published : settings.published) published->mChanged.store(false);
}

TWindowManager* TPlatform::GetWindowManager() const { return mData ? mData->GetWindowManager() : nullptr; }

TAssetManager* TPlatform::GetAssetManager() const { return mData ? mData->GetAssetManager() : nullptr; }

TStringTable* TPlatform::GetStringTable() const { return mData ? mData->GetStringTable() : nullptr; }

TTaskList* TPlatform::GetTaskList() const { return mData ? mData->GetTaskList() : nullptr; }

void TPlatform::AddTask(TTask* task) {
    if (mData) mData->AddTask(task);
}

bool TPlatform::RemoveTask(TTask* task) { return mData && mData->RemoveTask(task); }

uint32_t TPlatform::GetTimer() const { return HostTimeMs(); }

void TPlatform::Sleep(uint32_t milliseconds) { HostSleep(milliseconds); }

void TPlatform::OpenURL(const str& url) {
    if (mData) mData->OpenURL(url);
}

void TPlatform::Quit() {
    if (mData) mData->RequestQuit();
}

bool TPlatform::SetFullScreen(bool fullScreen) { return mData && mData->SetFullScreen(fullScreen); }

bool TPlatform::IsFullScreen() const { return mData && mData->IsFullScreen(); }

bool TPlatform::SetLetterbox(bool letterbox) { return mData && mData->SetLetterbox(letterbox); }

bool TPlatform::IsLetterbox() const { return mData && mData->IsLetterbox(); }

void TPlatform::GetDisplayMode(int& width, int& height, bool& fullScreen, bool* letterbox, int* depth) const {
    if (mData) {
        mData->GetDisplayMode(width, height, fullScreen, letterbox, depth);
        return;
    }
    // Without platform data the size is reported as -1 by -1, windowed. The letterbox and depth
    // pointers are optional.
    width = height = -1;
    fullScreen = false;
    if (letterbox) *letterbox = false;
    if (depth) *depth = 0;
}

bool TPlatform::IsWindowedModeAllowed() const {
    // The setting can only widen permission: when it is off, the platform data still decides.
    return GetBoolSetting("alwaysallowwindowed") || (mData && mData->CanRunWindowed());
}

void TPlatform::ShowCursor(bool show) {
    if (mData) mData->ShowCursor(show);
}

bool TPlatform::IsRelativeMouseMode() const { return mData && mData->IsRelativeMouseMode(); }

bool TPlatform::StringToClipboard(const str& text) { return mData && mData->StringToClipboard(text); }

str TPlatform::GetClipboardString() const { return mData ? mData->GetClipboardString() : str(); }

uint32_t TPlatform::Random() { return mData ? mData->GetRandom().NextUInt32() : 0; }

int TPlatform::RandRange(int low, int high) {
    // Without platform data there is no generator, so the result is always low; Random and
    // RandFloat give 0 in that case.
    return mData ? MtRandRange(mData->GetRandom(), low, high) : low;
}

float TPlatform::RandFloat() { return mData ? MtRandFloat(mData->GetRandom()) : 0.0f; }

void TPlatform::GetUniqueSeed(uint8_t seed[16]) { MakeUniqueSeed(seed); }

str TPlatform::GetKeyName(int keyCode) {
    for (const TKeyName& entry : kKeyNames) {
        if (entry.code == keyCode) return str(entry.name);
    }
    // Covers twelve consecutive codes: kKeyF1 + 4 becomes "F5" and kKeyF1 + 11 becomes "F12".
    // Codes beyond these and the table fall through to str's own conversion.
    if (keyCode >= kKeyF1 && keyCode < kKeyF1 + 12) return str::sprintf("F%d", keyCode - kKeyF1 + 1);
    return str(keyCode);
}

// Any non-zero number counts as on, so "2" works like "1".
bool GetBoolSetting(const str& key) { return TPlatform::GetConfig(key, str()).toInt() != 0; }

int GetMemoryUsed() { return 0; }

int GetPeakMemoryUsed() { return 0; }

}  // namespace KS50
