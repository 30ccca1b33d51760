#pragma once

namespace KS50 {

class TWindowManager;
class TAssetManager;
class TStringTable;
class TPlatformData;
class TPlatform;
class TSoundManager;

// The engine systems the host creates once launching has finished. The
// facade owns what it is given; DestroyEngineSystems empties the record.
struct TBootstrapper {
    TWindowManager* mWindowManager = nullptr;
    TAssetManager* mAssetManager = nullptr;
    TStringTable* mStringTable = nullptr;
    TPlatformData* mPlatformData = nullptr;
    TPlatform* mPlatform = nullptr;
    TSoundManager* mSoundManager = nullptr;
};

void CreateEngineSystems(TBootstrapper& bootstrapper);
void DestroyEngineSystems(TBootstrapper& bootstrapper);

}  // namespace KS50
