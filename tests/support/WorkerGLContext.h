#pragma once

#include "core/assets/TLoader.h"
#include "platform/TPlatformData.h"

// Gives the loader thread a context sharing objects with the current one, at
// once (no start-up delay). Call Start from SetUp after making the main
// context current; Stop after the asset manager (and so the loader) is gone.
struct WorkerGLContext {
    static bool Start() {
        KS50::TPlatformData::SetWorkerContextDelay(0);
        if (!KS50::TPlatformData::PrepareWorkerGLContext()) return false;
        KS50::TLoader::SetContextHooks(&KS50::TPlatformData::CreateWorkerGLContext,
                                       &KS50::TPlatformData::ReleaseWorkerGLContext);
        return true;
    }
    static void Stop() {
        KS50::TLoader::SetContextHooks(nullptr, nullptr);
        KS50::TPlatformData::DestroyWorkerGLContext();
        KS50::TPlatformData::SetWorkerContextDelay(1000);
    }
};
