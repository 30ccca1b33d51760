#include "platform/TBootstrapper.h"

#include "core/assets/TAssetManager.h"
#include "core/assets/TLoader.h"
#include "core/files/TStringTable.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/TGameState.h"
#include "core/foundation/TPlatform.h"
#include "core/lua/TScriptCode.h"
#include "core/p3dfile/TContainerFile.h"
#include "core/render/TGLRendererImpl.h"
#include "core/render/TRenderer.h"
#include "core/sound/TSound.h"
#include "core/sound/TSoundManager.h"
#include "core/text/TOverlayText.h"
#include "core/texture/TAnimatedTexture.h"
#include "core/texture/TTexture.h"
#include "core/window/TWindowManager.h"
#include "platform/MacMain.h"
#include "platform/TDisplay.h"
#include "platform/TPlatformData.h"

namespace KS50 {

namespace {

// What was set before the engine's start-up, put back at its teardown.
TRenderer::TBackendFactory gPreviousFactory = nullptr;
bool gFactorySet = false;
bool gLoaderHooksSet = false;

// The renderer draws through OpenGL whenever the engine has a context (the
// game view's, else a windowless one); the loader then gets one sharing its
// objects. Without any, the renderer keeps its back end that draws nothing.
// Both must be in place before the facade starts the loader.
void ConnectGraphics() {
    if (!GetCurrentGLContext()) return;
    gPreviousFactory = TRenderer::SetBackendFactory(&TGLRendererImpl::Create);
    gFactorySet = true;
    if (TPlatformData::PrepareWorkerGLContext()) {
        TLoader::SetContextHooks(&TPlatformData::CreateWorkerGLContext,
                                 &TPlatformData::ReleaseWorkerGLContext);
        gLoaderHooksSet = true;
    }
}

// After the loader has ended and the renderer is gone.
void DisconnectGraphics() {
    if (gLoaderHooksSet) {
        TLoader::SetContextHooks(nullptr, nullptr);
        TPlatformData::DestroyWorkerGLContext();
        gLoaderHooksSet = false;
    }
    if (gFactorySet) {
        TRenderer::SetBackendFactory(gPreviousFactory);
        gPreviousFactory = nullptr;
        gFactorySet = false;
    }
}

}  // namespace

void CreateEngineSystems(TBootstrapper& bootstrapper) {
    if (bootstrapper.mPlatform || bootstrapper.mPlatformData) {
        LogLine("CreateEngineSystems: the engine systems exist already.");
        return;
    }

    ConnectGraphics();

    bootstrapper.mWindowManager = new TWindowManager();
    bootstrapper.mAssetManager = new TAssetManager();
    RegisterTextureCreators();
    RegisterModelFileCreators();
    RegisterAnimatedTextureCreators();
    TFrameStatistics::SetTextGraphicFactory(&CreateOverlayText);
    RegisterScriptCodeCreator();
    RegisterSoundCreators();
    bootstrapper.mStringTable = new TStringTable();
    bootstrapper.mPlatformData =
        new TPlatformData(bootstrapper.mWindowManager, bootstrapper.mAssetManager, bootstrapper.mStringTable);
    // The facade looks at the command line while it is being built.
    bootstrapper.mPlatformData->SetCommandLine(&GetStartupRecord().commandLine);
    bootstrapper.mPlatform = new TPlatform(bootstrapper.mPlatformData);

    if (TGameState* state = TGameState::GetInstance()) {
        state->SetState("commondatadir", bootstrapper.mPlatformData->GetCommonDataDir());
        state->SetState("userdatadir", bootstrapper.mPlatformData->GetUserDataDir());
    }

    // Starts the sound thread; without a sound device the game plays silently.
    bootstrapper.mSoundManager = new TSoundManager();
    TRenderer::GetInstance();
}

void DestroyEngineSystems(TBootstrapper& bootstrapper) {
    if (bootstrapper.mWindowManager) bootstrapper.mWindowManager->DestroyAll();
    // Handlers are finished while the facade still exists, so their last
    // records are written before the facade posts them.
    TGameState::DestroyInstance();

    if (bootstrapper.mPlatform) {
        // Deletes the window manager, the record, the asset manager and the string table.
        delete bootstrapper.mPlatform;
    } else {
        // The facade was never built: nothing else owns these.
        delete bootstrapper.mWindowManager;
        delete bootstrapper.mPlatformData;
        delete bootstrapper.mStringTable;
        delete bootstrapper.mAssetManager;
    }

    DisconnectGraphics();
    bootstrapper = TBootstrapper();
}

}  // namespace KS50
