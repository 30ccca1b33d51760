#include "core/foundation/TPlatform.h"

#include <cstring>
#include <map>

#include "core/assets/TAssetManager.h"
#include "core/assets/TLoader.h"
#include "core/files/TFile.h"
#include "core/files/TStringTable.h"
#include "core/foundation/KeyCodes.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/TMachineId.h"
#include "core/foundation/TGameState.h"
#include "core/foundation/TMersenneTwister.h"
#include "core/foundation/TTaskList.h"
#include "core/metrics/TMetricsGameStateHandler.h"
#include "core/persist/TCipher.h"
#include "core/render/TRenderer.h"
#include "platform/TPlatformData.h"

namespace KS50 {

namespace {

using TSettingsMap = std::map<str, str>;

// Created on first use so that settings written before main by static
// initialisers find the map ready.
TSettingsMap& Settings() {
    static TSettingsMap settings;
    return settings;
}

str StoredValue(const char* key) {
    const TSettingsMap& settings = Settings();
    auto it = settings.find(str(key));
    return it == settings.end() ? str() : it->second;
}

TPlatform* gInstance = nullptr;

void SeedGenerator(TMersenneTwister& generator) {
    uint32_t words[12];
    for (int i = 0; i < 3; ++i) {
        uint8_t seed[16];
        MakeUniqueSeed(seed);
        static_assert(sizeof(seed) == 4 * sizeof(uint32_t), "a unique seed is four words");
        std::memcpy(&words[4 * i], seed, sizeof(seed));
    }
    generator.SeedByArray(words, 12);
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

namespace {

// Files directly under a root whose name starts with "string" and holds ".xml"
// extend the string table.
void LoadExtraStringTables(TStringTable& strings, const char* root) {
    const str prefix(root);
    str name;
    while (LookupResource(prefix, name, false)) {
        const str rest = name.substr(prefix.length());
        if (rest.find(str("string"), str::kAnchored, 0) == 0 && rest.find(str(".xml")) >= 0)
            strings.Load(name);
    }
}

}  // namespace

TPlatform::TPlatform(TPlatformData* record) {
    UpdateCheatMode();

    if (gInstance) LogLine("A second platform facade replaces the first.");
    gInstance = this;

    SetConfig("memorymax", str::sprintf("%d", 0x20000000));
    SetConfig("virtualvram", str::sprintf("%d", 0x3400000));
    if (record && record->GetCommandLine() && record->GetCommandLine()->find(str("--stringtest")) >= 0) {
        SetConfig("stringtest", "1");
    }

    mData = record;
    if (mData) SeedGenerator(mData->GetRandom());

    SetConfig("computerid", GetComputerId());

    if (mData) {
        SetRootDirectories(mData->GetUserDataDir(), mData->GetCommonDataDir(), mData->GetDesktopDir());
    }
    if (GetBoolSetting("earlylook")) SetEarlyLookFileList(true);
    // Only the stored switch is read now; the network is touched at exit alone.
    if (GetBoolSetting("earlylook") || CheckPostSettings(false)) {
        if (TGameState* state = TGameState::GetInstance()) state->AddHandler(new TEarlyLookHandler());
    }
    InitFileSystem();

    if (TStringTable* strings = GetStringTable()) {
        strings->Reload("strings.xml");
        LoadExtraStringTables(*strings, "user:");
        LoadExtraStringTables(*strings, "common:");
    }

    const str bundleName = TPlatformData::GetBundleName();
    const str version = mData ? mData->GetVersion() : str();
    LogLine(str::getFormatted("%s, version %s.", bundleName, version));
    SetConfig("gamename", bundleName);
    SetConfig("version", version);

    if (TAssetManager* assets = GetAssetManager()) assets->ServiceLoader();
}

TPlatform::~TPlatform() {
    if (mData && mData->GetTaskList()) mData->GetTaskList()->Clear();

    if (TLoader* loader = TLoader::GetInstance()) {
        loader->Join();
        loader->RequestStop();
        loader->ReleaseFinished();
    }

    TRenderer::Destroy();

    if (gInstance == this) gInstance = nullptr;

    if (mData) {
        if (TStringTable* strings = mData->GetStringTable()) {
            strings->Clear();
            delete strings;
        }
        delete mData->GetAssetManager();
    }
    delete mData;
    mData = nullptr;

    // The game state is gone by now, so the recorder has written its last lines.
    if (CheckPostSettings(true)) PostMetrics();

    ClearConfig();
    ShutdownFileSystem();
}

TPlatform* TPlatform::GetInstance() { return gInstance; }

str TPlatform::GetConfig(const str& key, const str& defaultValue) {
    const TSettingsMap& settings = Settings();
    auto it = settings.find(key);
    return it == settings.end() ? defaultValue : it->second;
}

void TPlatform::SetConfig(const str& key, const str& value) {
    Settings()[key] = value;
    // The cipher settings change what the stored code deciphers to.
    if (key == "encryptionkey" || key == "cheatcode" || key == "computerid" || key == "encryption" ||
        key == "encryptionfallbackkey") {
        UpdateCheatMode();
    }
    if (gInstance && gInstance->mData) gInstance->mData->OnSettingChanged(key, value);
}

void TPlatform::ClearConfig() { Settings().clear(); }

void TPlatform::UpdateCheatMode() {
    const str code = StoredValue("cheatcode");
    const str key = StoredValue("encryptionkey");
    bool on = false;
    if (code.byteLength() > 0 && key.byteLength() > 0) {
        // A code enciphered under another key deciphers to garbage, often
        // empty, which must not match a machine identifier not stored yet.
        const str deciphered = TCipher(key).DecryptString(code);
        on = deciphered.byteLength() > 0 && deciphered == StoredValue("computerid");
    }
    Settings()[str("cheatmode")] = str(on ? "1" : "0");
}

TWindowManager* TPlatform::GetWindowManager() const { return mData ? mData->GetWindowManager() : nullptr; }

TAssetManager* TPlatform::GetAssetManager() const { return mData ? mData->GetAssetManager() : nullptr; }

TStringTable* TPlatform::GetStringTable() const { return mData ? mData->GetStringTable() : nullptr; }

TTaskList* TPlatform::GetTaskList() const { return mData ? mData->GetTaskList() : nullptr; }

void TPlatform::AddTask(TTask* task) {
    if (mData) mData->AddTask(task);
}

bool TPlatform::RemoveTask(TTask* task) { return mData && mData->RemoveTask(task); }

uint32_t TPlatform::GetTimer() const { return TPlatformData::GetTimeMs(); }

void TPlatform::Sleep(uint32_t milliseconds) { TPlatformData::Sleep(milliseconds); }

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
    width = height = -1;
    fullScreen = false;
    if (letterbox) *letterbox = false;
    if (depth) *depth = 0;
}

void TPlatform::SetDisplayMode(int width, int height, bool fullScreen, bool letterbox, int depth) {
    TRenderer* renderer = TRenderer::GetInstance();
    if (TLoader* loader = TLoader::GetInstance()) loader->SetPaused(true);
    // The screen window is made and sized here once the window manager exists.
    if (mData) mData->SetDisplayMode(width, height, fullScreen, letterbox, depth);

    renderer->ApplySetting("initcache", "1");
    renderer->ApplySetting("width", str::sprintf("%d", width));
    renderer->ApplySetting("height", str::sprintf("%d", height));

    // The bottom clip entry is never popped; the new size goes on top of it.
    while (renderer->GetClipDepth() > 1) renderer->PopClipRect();
    renderer->PushClipRect(TRect(0, 0, width, height));
    // The vector drawer is made sure of here once it exists.
}

bool TPlatform::IsWindowedModeAllowed() const {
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
    return mData ? MtRandRange(mData->GetRandom(), low, high) : low;
}

float TPlatform::RandFloat() { return mData ? MtRandFloat(mData->GetRandom()) : 0.0f; }

void TPlatform::GetUniqueSeed(uint8_t seed[16]) { MakeUniqueSeed(seed); }

str TPlatform::GetKeyName(int keyCode) {
    for (const TKeyName& entry : kKeyNames) {
        if (entry.code == keyCode) return str(entry.name);
    }
    if (keyCode >= kKeyF1 && keyCode < kKeyF1 + 12) return str::sprintf("F%d", keyCode - kKeyF1 + 1);
    return str(keyCode);
}

bool GetBoolSetting(const str& key) { return TPlatform::GetConfig(key, str()).toInt() != 0; }

int GetMemoryUsed() { return 0; }

int GetPeakMemoryUsed() { return 0; }

}  // namespace KS50
