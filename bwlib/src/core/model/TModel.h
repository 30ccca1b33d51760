#pragma once

#include <boost/shared_ptr.hpp>

#include "core/assets/TAsset.h"
#include "core/foundation/TBwLinkList.h"
#include "core/foundation/TMatrix.h"
#include "core/model/TSkeleton.h"

namespace KsProtoBuf {
class Model;
}

namespace KS50 {

class TEffect;
class TMesh;

// The unit a program draws: named mesh entries in draw order and a transform.
class TModel : public TAsset {
public:
    KS50_CLASS_ID

    // One mesh of a model, drawn with its effect, optionally riding on a bone.
    struct TModelMeshData {
        boost::shared_ptr<TMesh> mesh;
        str attachNode;
        boost::shared_ptr<TEffect> effect;
        bool visible = true;

        TModelMeshData() = default;
        explicit TModelMeshData(const boost::shared_ptr<TMesh>& mesh_) : mesh(mesh_) {}
        // Ordered by the address of the mesh.
        bool operator<(const TModelMeshData& other) const { return mesh.get() < other.mesh.get(); }
        bool operator==(const TModelMeshData& other) const {
            return mesh == other.mesh && attachNode == other.attachNode && effect == other.effect &&
                   visible == other.visible;
        }
    };
    using TMeshList = TBwLinkList<TModelMeshData>;

    explicit TModel(const str& name);
    ~TModel() override;

    const char* GetClassName() const override { return "TModel"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override;

    // The model this one stands for; empty for every model of the engine.
    virtual boost::shared_ptr<TModel> GetDelegate() const;
    virtual TMat4& GetTransform() = 0;
    // Draws the given entries (not necessarily the model's own) under the world
    // matrix, then restores the renderer's world matrix.
    virtual void Draw(const TMeshList& entries, const TAnimationInstanceList& instances,
                      const TMat4& world) = 0;
    virtual TMat4 GetExtraTransform();
    virtual TMeshList& GetMeshes() = 0;
    // The first entry whose mesh carries the name; null when none does.
    virtual TModelMeshData* FindMeshData(const str& name) = 0;
    virtual void WriteMessage(KsProtoBuf::Model& message) = 0;

    const str& GetName() const { return mName; }

private:
    str mName;
};

}  // namespace KS50
