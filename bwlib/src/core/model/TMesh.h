#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "core/assets/TAsset.h"
#include "core/foundation/str.h"
#include "core/render/TRenderTypes.h"

namespace KsProtoBuf {
class Mesh;
}

namespace KS50 {

// Drawable 3D geometry: vertices, 16-bit indices and a primitive kind. A mesh
// draws with whatever effect and world matrix the caller made current.
class TMesh : public TAsset {
public:
    KS50_CLASS_ID

    explicit TMesh(const str& name);
    ~TMesh() override;

    const char* GetClassName() const override { return "TMesh"; }
    // Also answers for the kinds of the mesh this one stands for.
    bool IsKindOf(TClassIdFn id) const override;
    // Only this mesh's own kinds.
    bool IsKindOf(TClassIdInt id) const override;

    // The mesh this one stands for; empty for every mesh of the engine.
    virtual boost::shared_ptr<TMesh> GetDelegate() const;
    virtual void Draw() = 0;
    virtual const uint16_t* GetIndices() = 0;
    virtual int GetIndexCount() = 0;
    // The 32-byte vertices, or null for a coloured mesh.
    virtual TVert* GetVertices() = 0;
    // The 24-byte coloured vertices, or null for a 32-byte mesh.
    virtual TLitVert* GetColoredVertices() = 0;
    virtual int GetVertexCount() = 0;
    virtual void WriteMessage(KsProtoBuf::Mesh& message);

    const str& GetName() const { return mName; }

private:
    str mName;
};

}  // namespace KS50
