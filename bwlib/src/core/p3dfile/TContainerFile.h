#pragma once

#include <boost/shared_ptr.hpp>

#include "core/assets/TAsset.h"
#include "core/foundation/TBwLinkList.h"

namespace KS50 {

class TAnimation;
class TCamera;
class TMesh;
class TModel;

// The asset of one model file: it owns the file's cameras, meshes, models and
// animations and finds them by name. Each object is also registered in the
// asset manager as base<name>.
class TContainerFile : public TAsset {
public:
    KS50_CLASS_ID

    TContainerFile();
    ~TContainerFile() override;

    // The container for a file name, by the model-file extension it contains:
    // the cached one, or a new one registered under the name and loaded (at
    // once with wait, else on the loader thread). Empty for a name naming no
    // model file.
    static boost::shared_ptr<TAsset> CreateByExtension(const str& name, bool wait);

    const char* GetClassName() const override { return "TContainerFile"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override { return IsKindOf(reinterpret_cast<TClassIdFn>(id)); }
    // "<name>" asked of the asset manager: the object of that name.
    boost::shared_ptr<TAsset> FindSubAsset(const str& subName) override;

    virtual str GetFileName() const = 0;
    // An unloaded container loads first, waiting for it.
    virtual TBwLinkList<boost::shared_ptr<TCamera>>& GetCameras() = 0;
    virtual TBwLinkList<boost::shared_ptr<TMesh>>& GetMeshes() = 0;
    virtual TBwLinkList<boost::shared_ptr<TModel>>& GetModels() = 0;
    virtual TBwLinkList<boost::shared_ptr<TAnimation>>& GetAnimations() = 0;
    virtual boost::shared_ptr<TCamera> FindCamera(const str& name);
    virtual boost::shared_ptr<TMesh> FindMesh(const str& name);
    virtual boost::shared_ptr<TModel> FindModel(const str& name);
    virtual boost::shared_ptr<TAnimation> FindAnimation(const str& name);
    // A camera, else a mesh, else a model, else an animation of that name.
    virtual boost::shared_ptr<TAsset> FindAsset(const str& name);
};

// The first element of the list whose name equals name (case-sensitive).
template <class T>
boost::shared_ptr<T> SearchListForAsset(TBwLinkList<boost::shared_ptr<T>>& list, const str& name) {
    for (const boost::shared_ptr<T>& element : list)
        if (element && element->GetName() == name) return element;
    return boost::shared_ptr<T>();
}

// Joins ".p3d" and ".dae" names to the asset manager.
void RegisterModelFileCreators();

}  // namespace KS50
