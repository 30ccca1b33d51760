/*
 * Turns a sound name with its options into a cached asset, loads the data behind it and starts
 * playbacks. Get looks in the asset cache first and, on a miss, finds the file, registers a new
 * sound and loads or queues it. Loading fills mDataSource, which the instances made by Play then
 * share. Play passes the started instance to the sound manager, if there is one, to be kept and
 * refilled.
 */
#include "core/sound/TSound.h"

#include <cstdlib>
#include <cstring>

#include "core/assets/TAssetManager.h"
#include "core/foundation/LogLine.h"
#include "core/sound/TSoundDataSource.h"
#include "core/sound/TSoundInstance.h"
#include "core/sound/TSoundManager.h"

namespace KS50 {

namespace {

// Passes false for loadNow, so a sound requested through the asset manager is queued instead of
// making the caller wait.
boost::shared_ptr<TAsset> CreateSoundAsset(const str& name) { return TSound::Get(name, false); }

}  // namespace

TSound::TSound(const str& file, int group, bool inMemory) : mGroup(group), mFileName(file), mInMemory(inMemory) {}

TSound::~TSound() = default;

bool TSound::IsKindOf(TClassIdFn id) const { return id == ClassIdOf<TSound>() || TAsset::IsKindOf(id); }

bool TSound::IsKindOf(TClassIdInt id) const { return IsKindOf(reinterpret_cast<TClassIdFn>(id)); }

boost::shared_ptr<TSoundDataSource> TSound::GetDataSource() const { return mDataSource; }

bool TSound::DoLoad() {
    mDataSource = CreateSoundDataSource(mFileName, !mInMemory);
    if (mDataSource) {
        SetLoadState(kLoaded);
        return true;
    }
    LogLine(str::sprintf("TSound Loader: No valid sound file found: %s", mFileName.c_str()));
    SetLoadState(kLoadFailed);
    return false;
}

boost::shared_ptr<TSound> TSound::FindSound(const str& name) {
    TAssetManager* assets = TAssetManager::GetInstance();
    if (!assets) return boost::shared_ptr<TSound>();
    return GetCast<TSound>(assets->FindAsset(name));
}

boost::shared_ptr<TSound> TSound::CreateSound(const str& name, const str& file, int group, bool inMemory) {
    boost::shared_ptr<TSound> sound(new TSound(file, group, inMemory));
    // Registered under the requested name, options included, because Get searches by that. Without
    // an asset manager the sound is still returned but not cached.
    if (TAssetManager* assets = TAssetManager::GetInstance()) assets->RegisterAsset(name, sound, false);
    return sound;
}

boost::shared_ptr<TSound> TSound::Get(const str& name, bool loadNow) {
    if (name.byteLength() == 0) return boost::shared_ptr<TSound>();

    const char* bytes = name.c_str();
    const char* question = strchr(bytes, '?');
    int group = 0;
    bool inMemory = false;
    str base = name;
    if (question) {
        // For "boom?group=3&inmemory" the 6 skips "group=", atoi stops at the "&" and gives 3, and
        // base becomes "boom". Text that is no number gives group 0.
        if (const char* groupOption = strstr(question, "group=")) group = atoi(groupOption + 6);
        inMemory = strstr(question, "inmemory") != nullptr;
        base = str(bytes, static_cast<int>(question - bytes));
    }

    // The whole name is the key, so "boom" and "boom?group=3" are two assets, each with its own
    // group.
    if (boost::shared_ptr<TSound> found = FindSound(name)) return found;

    const str file = FindSoundFile(base);
    if (file.byteLength() == 0) return boost::shared_ptr<TSound>();
    boost::shared_ptr<TSound> sound = CreateSound(name, file, group, inMemory);
    if (loadNow) {
        if (sound->GetLoadState() != kLoaded) sound->Load();
    } else {
        sound->QueueLoad(false);
    }
    return sound;
}

boost::shared_ptr<TSoundInstance> TSound::Play(bool loop, float fadeIn) {
    // A load that has already failed is not tried again; the next line then returns an empty
    // pointer.
    if (GetLoadState() == kNotLoaded) Load();
    if (GetLoadState() != kLoaded) return boost::shared_ptr<TSoundInstance>();

    boost::shared_ptr<TSoundInstance> instance =
        TSoundInstance::Create(boost::static_pointer_cast<TSound>(shared_from_this()), loop);
    TSoundManager* manager = TSoundManager::GetInstance();
    // Set before Start, so that the sound begins at its master and group volume.
    instance->SetMixVolume(manager ? manager->GetVolume(mGroup) : 1.0f);
    instance->Start(fadeIn);
    if (manager) manager->AddInstance(instance);
    return instance;
}

float TSound::GetDuration() {
    if (GetLoadState() == kNotLoaded) Load();
    if (GetLoadState() != kLoaded || !mDataSource) return 0.0f;
    return static_cast<float>(mDataSource->GetDuration());
}

void RegisterSoundCreators() {
    for (const char* extension : {"ogg", "spx"}) TAssetManager::RegisterCreator(extension, &CreateSoundAsset);
}

}  // namespace KS50
