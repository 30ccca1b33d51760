#include "platform/TBootstrapper.h"

#include "core/assets/TAssetManager.h"
#include "core/files/TStringTable.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/TGameState.h"
#include "core/foundation/TPlatform.h"
#include "core/render/TRenderer.h"
#include "platform/MacMain.h"
#include "platform/TPlatformData.h"

namespace KS50 {

void CreateEngineSystems(TBootstrapper& bootstrapper) {
    if (bootstrapper.mPlatform || bootstrapper.mPlatformData) {
        LogLine("CreateEngineSystems: the engine systems exist already.");
        return;
    }

    // No window manager yet: the record and the facade take a null one.
    bootstrapper.mAssetManager = new TAssetManager();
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

    // The sound manager joins here once it exists.
    TRenderer::GetInstance();
}

void DestroyEngineSystems(TBootstrapper& bootstrapper) {
    // Handlers are finished while the facade still exists, so their last
    // records are written before the facade posts them.
    TGameState::DestroyInstance();

    if (bootstrapper.mPlatform) {
        delete bootstrapper.mPlatform;  // deletes the record, the asset manager and the string table
    } else {
        // The facade was never built: nothing else owns these.
        delete bootstrapper.mPlatformData;
        delete bootstrapper.mStringTable;
        delete bootstrapper.mAssetManager;
    }

    bootstrapper = TBootstrapper();
}

}  // namespace KS50
