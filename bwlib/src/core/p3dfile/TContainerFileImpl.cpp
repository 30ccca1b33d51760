/*
 * Holds the four object lists of a container and loads them on first use. The public getters pass
 * through LoadIfNeeded before handing out a reference to the member list, so the caller works on
 * the container's own list and not on a copy. GetBaseName reduces the file name to the stem under
 * which RegisterSubAssets registers the objects.
 */
#include "core/p3dfile/TContainerFileImpl.h"

#include <cstring>

#include "core/anim/TAnimation.h"
#include "core/model/SubAssetNames.h"
#include "core/model/TCamera.h"
#include "core/model/TMesh.h"
#include "core/model/TModel.h"

namespace KS50 {

namespace {

template <class T>
void RegisterAll(const str& baseName, TBwLinkList<boost::shared_ptr<T>>& list) {
    // Empty elements are skipped, since their name could not be read.
    for (const boost::shared_ptr<T>& element : list)
        if (element) RegisterSubAsset(baseName, element->GetName(), element);
}

}  // namespace

TContainerFileImpl::TContainerFileImpl() = default;

TContainerFileImpl::~TContainerFileImpl() = default;

bool TContainerFileImpl::IsKindOf(TClassIdFn id) const {
    return id == ClassIdOf<TContainerFileImpl>() || TContainerFile::IsKindOf(id);
}

void TContainerFileImpl::LoadIfNeeded() {
    // Just the not-loaded state starts a load; in another state the getters return the list as it
    // stands.
    if (GetLoadState() == kNotLoaded) Load();
}

TBwLinkList<boost::shared_ptr<TCamera>>& TContainerFileImpl::GetCameras() {
    LoadIfNeeded();
    return mCameras;
}

TBwLinkList<boost::shared_ptr<TMesh>>& TContainerFileImpl::GetMeshes() {
    LoadIfNeeded();
    return mMeshes;
}

TBwLinkList<boost::shared_ptr<TModel>>& TContainerFileImpl::GetModels() {
    LoadIfNeeded();
    return mModels;
}

TBwLinkList<boost::shared_ptr<TAnimation>>& TContainerFileImpl::GetAnimations() {
    LoadIfNeeded();
    return mAnimations;
}

str TContainerFileImpl::GetBaseName() const {
    const str fileName = GetFileName();
    const char* bytes = fileName.c_str();
    int length = fileName.byteLength();
    // Options are cut first, so a '<' after the '?' plays no part: "cars/a.p3d<door>?x" shrinks to
    // "cars/a.p3d<door>", then to "cars/a.p3d".
    if (const char* question = static_cast<const char*>(memchr(bytes, '?', length)))
        length = static_cast<int>(question - bytes);
    if (const char* less = static_cast<const char*>(memchr(bytes, '<', length)))
        length = static_cast<int>(less - bytes);
    // The endings are tried once each in this order: "a.p3d.dae" loses both and gives "a", while
    // "a.dae.p3d" gives "a.dae".
    for (const char* ending : {".dae", ".p3d"})
        if (length >= 4 && memcmp(bytes + length - 4, ending, 4) == 0) length -= 4;
    return str(bytes, length);
}

void TContainerFileImpl::RegisterSubAssets() {
    const str baseName = GetBaseName();
    // Uses the members and not the getters, so registering does not start a load.
    RegisterAll(baseName, mCameras);
    RegisterAll(baseName, mMeshes);
    RegisterAll(baseName, mModels);
    RegisterAll(baseName, mAnimations);
}

}  // namespace KS50
