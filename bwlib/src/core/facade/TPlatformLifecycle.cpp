// The facade's start-up and teardown, and the display-mode change that
// reaches the loader and the renderer. It sits above every subsystem it
// wires, so the layers below it never include them.
#include <cstring>

#include "core/assets/TAssetManager.h"
#include "core/assets/TLoader.h"
#include "core/files/TFile.h"
#include "core/files/TStringTable.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/TBundleInfo.h"
#include "core/foundation/TGameState.h"
#include "core/foundation/TMachineId.h"
#include "core/foundation/TMersenneTwister.h"
#include "core/foundation/TPlatform.h"
#include "core/foundation/TPlatformRecord.h"
#include "core/foundation/TTaskList.h"
#include "core/metrics/TMetricsGameStateHandler.h"
#include "core/render/TRenderer.h"
#include "core/sound/TOggDataSource.h"
#include "core/sound/TSoundManager.h"
#include "core/text/TBwMiniVecDraw.h"
#include "core/texture/TTexture.h"
#include "core/window/TScreen.h"
#include "core/window/TWindowManager.h"
#include "core/winscript/TWindowScript.h"

namespace KS50 {

namespace {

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

// The vector drawer asks for this once it has drawn into a texture, so the
// screen shows the change.
void RedrawWindows() {
    if (TWindowManager* manager = TWindowManager::GetInstance()) manager->Invalidate();
}

}  // namespace

TPlatform* TPlatform::GetInstance() { return gInstance; }

TPlatform::TPlatform(TPlatformRecord* record) {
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

    // The window script; the task list owns it from here on.
    if (TWindowManager* manager = GetWindowManager()) manager->BindScript(new TWindowScript());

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
        if (strings->Reload("strings.xml")) {
            if (TWindowManager* manager = GetWindowManager()) manager->SetStringLookup(true);
        }
        LoadExtraStringTables(*strings, "user:");
        LoadExtraStringTables(*strings, "common:");
    }

    const str bundleName = GetBundleName();
    const str version = mData ? mData->GetVersion() : str();
    LogLine(str::getFormatted("%s, version %s.", bundleName, version));
    SetConfig("gamename", bundleName);
    SetConfig("version", version);

    // Before the loader starts: sounds may load on it.
    RegisterOggDataSource();
    if (TAssetManager* assets = GetAssetManager()) assets->ServiceLoader();

    if (GetBoolSetting("noflipcenter")) TTexture::SetGlobalQuadMode(true);
    TBwMiniVecDraw::SetRedrawRequest(&RedrawWindows);
}

TPlatform::~TPlatform() {
    // Windows go while the platform's tasks, which may still point at them, exist.
    if (mData && mData->GetWindowManager()) {
        delete mData->GetWindowManager();
        mData->ClearWindowManager();
    }
    if (mData && mData->GetTaskList()) mData->GetTaskList()->Clear();
    ReleaseMiniVecDraw();
    TBwMiniVecDraw::SetRedrawRequest(nullptr);

    if (TLoader* loader = TLoader::GetInstance()) {
        loader->Join();
        loader->RequestStop();
        loader->ReleaseFinished();
    }

    TRenderer::Destroy();
    // Joins the sound thread and closes the sound device.
    delete TSoundManager::GetInstance();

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

void TPlatform::SetDisplayMode(int width, int height, bool fullScreen, bool letterbox, int depth) {
    TRenderer* renderer = TRenderer::GetInstance();
    if (TLoader* loader = TLoader::GetInstance()) loader->SetPaused(true);
    TWindowManager* manager = GetWindowManager();
    if (manager && !manager->GetScreen()) {
        TScreen* screen = new TScreen();
        manager->SetScreen(screen);
        screen->SetSize(width, height);
    }
    if (mData) mData->SetDisplayMode(width, height, fullScreen, letterbox, depth);

    renderer->ApplySetting("initcache", "1");
    renderer->ApplySetting("width", str::sprintf("%d", width));
    renderer->ApplySetting("height", str::sprintf("%d", height));

    // The bottom clip entry is never popped; the new size goes on top of it.
    while (renderer->GetClipDepth() > 1) renderer->PopClipRect();
    renderer->PushClipRect(TRect(0, 0, width, height));
    TBwMiniVecDraw::GetInstance();
}

}  // namespace KS50
