/*
 * Finds or creates the container asset for a model file name and looks up the objects inside it.
 * CreateByExtension asks the asset manager's cache first, then picks a container by the extension
 * in the name, registers it and starts its load. The lookups walk the lists that the concrete
 * container supplies, and FindSubAsset goes through FindAsset, which tries one kind of object
 * after another. RegisterModelFileCreators ties the asset manager to this path through
 * CreateModelFile.
 */
#include "core/p3dfile/TContainerFile.h"

#include <cstring>

#include "core/anim/TAnimation.h"
#include "core/assets/TAssetManager.h"
#include "core/foundation/LogLine.h"
#include "core/model/TCamera.h"
#include "core/model/TMesh.h"
#include "core/model/TModel.h"
#include "core/p3dfile/TP3dFile.h"

namespace KS50 {

namespace {

// Whether needle occurs in name, searched from the end.
bool Contains(const str& name, const char* needle) {
    const char* bytes = name.c_str();
    const int length = name.byteLength();
    const int n = static_cast<int>(strlen(needle));
    // A name shorter than needle starts i below 0, so the loop is skipped. The match need not be
    // at the end: "car.p3d?x" contains ".p3d" too.
    for (int i = length - n; i >= 0; --i)
        if (memcmp(bytes + i, needle, n) == 0) return true;
    return false;
}

// Passes wait as false, so a container newly made here is queued and does not load on the calling
// thread.
boost::shared_ptr<TAsset> CreateModelFile(const str& name) {
    return TContainerFile::CreateByExtension(name, false);
}

}  // namespace

TContainerFile::TContainerFile() = default;

TContainerFile::~TContainerFile() = default;

bool TContainerFile::IsKindOf(TClassIdFn id) const {
    return id == ClassIdOf<TContainerFile>() || TAsset::IsKindOf(id);
}

boost::shared_ptr<TAsset> TContainerFile::FindSubAsset(const str& subName) {
    const char* bytes = subName.c_str();
    int start = 0;
    int end = subName.byteLength();
    // The brackets are stripped independently: "<wheel>" has 7 bytes, so start is 1, end is 6 and
    // 5 bytes remain. A lone "<" leaves start and end at 1, an empty name.
    if (end > 0 && bytes[0] == '<') ++start;
    if (end > start && bytes[end - 1] == '>') --end;
    return FindAsset(str(bytes + start, end - start));
}

boost::shared_ptr<TCamera> TContainerFile::FindCamera(const str& name) {
    return SearchListForAsset(GetCameras(), name);
}

boost::shared_ptr<TMesh> TContainerFile::FindMesh(const str& name) {
    return SearchListForAsset(GetMeshes(), name);
}

boost::shared_ptr<TModel> TContainerFile::FindModel(const str& name) {
    return SearchListForAsset(GetModels(), name);
}

boost::shared_ptr<TAnimation> TContainerFile::FindAnimation(const str& name) {
    return SearchListForAsset(GetAnimations(), name);
}

boost::shared_ptr<TAsset> TContainerFile::FindAsset(const str& name) {
    // The order decides between kinds that share a name: a camera hides a mesh called the same.
    if (boost::shared_ptr<TAsset> found = FindCamera(name)) return found;
    if (boost::shared_ptr<TAsset> found = FindMesh(name)) return found;
    if (boost::shared_ptr<TAsset> found = FindModel(name)) return found;
    return FindAnimation(name);
}

boost::shared_ptr<TAsset> TContainerFile::CreateByExtension(const str& name, bool wait) {
    TAssetManager* manager = TAssetManager::GetInstance();
    if (manager) {
        if (boost::shared_ptr<TAsset> cached = manager->FindAsset(name)) {
            // Without wait, the cached asset is returned in whatever load state it has.
            if (wait && cached->GetLoadState() == kNotLoaded) cached->Load();
            return cached;
        }
    }
    boost::shared_ptr<TAsset> asset;
    if (Contains(name, ".p3d")) {
        asset.reset(new TP3dFile(name));
    } else if (Contains(name, ".dae")) {
        // The COLLADA reader fills this branch.
        LogLine(str::sprintf("TContainerFile : no reader for the COLLADA file %s", name.c_str()));
        return asset;
    } else if (manager) {
        asset = manager->LoadAsset(name, wait, false);
        // A name with neither extension goes to the manager, and an asset of another kind is
        // dropped for an empty pointer.
        if (!asset || !asset->IsKindOf(ClassIdOf<TContainerFile>())) return boost::shared_ptr<TAsset>();
    } else {
        return asset;
    }
    // Registration comes before loading, so a request for the same name during the load finds this
    // container and makes no second one.
    if (manager) manager->RegisterAsset(name, asset, false);
    if (wait) {
        if (asset->GetLoadState() == kNotLoaded) asset->Load();
    } else {
        asset->QueueLoad(false);
    }
    return asset;
}

void RegisterModelFileCreators() {
    TAssetManager::RegisterCreator("p3d", &CreateModelFile);
    TAssetManager::RegisterCreator("dae", &CreateModelFile);
}

}  // namespace KS50
