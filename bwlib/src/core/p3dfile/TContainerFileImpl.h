#pragma once

#include "core/p3dfile/TContainerFile.h"

namespace KS50 {

// A container holding its four lists; the readers fill them.
class TContainerFileImpl : public TContainerFile {
public:
    KS50_CLASS_ID

    TContainerFileImpl();
    ~TContainerFileImpl() override;

    const char* GetClassName() const override { return "TContainerFileImpl"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override { return IsKindOf(reinterpret_cast<TClassIdFn>(id)); }

    TBwLinkList<boost::shared_ptr<TCamera>>& GetCameras() override;
    TBwLinkList<boost::shared_ptr<TMesh>>& GetMeshes() override;
    TBwLinkList<boost::shared_ptr<TModel>>& GetModels() override;
    TBwLinkList<boost::shared_ptr<TAnimation>>& GetAnimations() override;

    // The file name without options, sub-asset part and a ".dae" or ".p3d"
    // ending (case-sensitive): what the objects' names are composed on.
    str GetBaseName() const;
    // Registers every object as base<name>.
    void RegisterSubAssets();

protected:
    void LoadIfNeeded();

    TBwLinkList<boost::shared_ptr<TCamera>> mCameras;
    TBwLinkList<boost::shared_ptr<TMesh>> mMeshes;
    TBwLinkList<boost::shared_ptr<TModel>> mModels;
    TBwLinkList<boost::shared_ptr<TAnimation>> mAnimations;
};

}  // namespace KS50
