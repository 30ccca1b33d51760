#include "core/sound/TSoundManager.h"

#include "core/foundation/LogLine.h"

namespace KS50 {

namespace {
TSoundManager* gInstance = nullptr;
}

TSoundManager::TSoundManager() {
    if (gInstance) LogLine("TSoundManager: a second sound manager replaces the first as the instance");
    gInstance = this;
}

TSoundManager::~TSoundManager() {
    if (gInstance == this) gInstance = nullptr;
}

TSoundManager* TSoundManager::GetInstance() { return gInstance; }

float TSoundManager::GetVolumeUnlocked(int group) {
    (void)group;  // no groups here: every group plays at full volume
    return mMasterVolume;
}

void TSoundManager::SetMasterVolume(float volume) { mMasterVolume = volume; }

void TSoundManager::SetPaused(bool paused) { (void)paused; }

void TSoundManager::Tick() {}

}  // namespace KS50
