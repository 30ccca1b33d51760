#pragma once

#include <map>
#include <vector>

#include "core/foundation/TMatrix.h"
#include "core/model/TMesh.h"

namespace KsProtoBuf {
class Skin;
}

namespace KS50 {

class TSkeleton;

// A mesh deformed on the CPU by up to four weighted joints a vertex, from a
// bind-pose base mesh into a private copy of its vertices.
class TSkinMesh : public TMesh {
public:
    KS50_CLASS_ID

    // Influences run in slot order up to the first zero weight.
    struct TVertexSkinInfo {
        uint16_t indices[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
        float weights[4] = {1, 0, 0, 0};
    };
    // Per joint: inverse bind, current skin and normal matrices.
    struct TSkinMatrices {
        TMat4 inverseBind;
        TMat4 skin;
        TMat4 normal;
    };

    TSkinMesh(const str& name, const boost::shared_ptr<TMesh>& baseMesh,
              const std::vector<TVertexSkinInfo>& skinInfo, const std::vector<TMat4>& inverseBindMatrices,
              const std::vector<str>& jointNames);
    ~TSkinMesh() override;
    TSkinMesh(const TSkinMesh&) = delete;
    TSkinMesh& operator=(const TSkinMesh&) = delete;

    // Registered as baseName<name>, its inner mesh under its own name. Empty
    // when the inner mesh is not made.
    static boost::shared_ptr<TMesh> CreateFromMessage(const str& baseName, const KsProtoBuf::Skin& message);

    const char* GetClassName() const override { return "TSkinMesh"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override;
    bool DoLoad() override { return GetLoadState() == kLoaded; }
    // The skinned copy once skinned, the base mesh before.
    void Draw() override;
    const uint16_t* GetIndices() override;
    int GetIndexCount() override;
    TVert* GetVertices() override;
    TLitVert* GetColoredVertices() override;
    int GetVertexCount() override;
    virtual void WriteSkinMessage(KsProtoBuf::Skin& message);

    // Deforms the copy from the bind pose by the skeleton's current bones.
    // Influences naming no joint, no bone or no bone of this skeleton are
    // skipped; a vertex left without any keeps its bind pose.
    void Skin(const TSkeleton& skeleton);

    const boost::shared_ptr<TMesh>& GetBaseMesh() const { return mBaseMesh; }
    const std::vector<TSkinMatrices>& GetSkinMatrices() const { return mSkinMatrices; }

private:
    void AllocateSkinned();
    const std::vector<unsigned>& JointMapFor(const TSkeleton& skeleton);

    boost::shared_ptr<TMesh> mBaseMesh;
    std::vector<TVertexSkinInfo> mSkinInfo;
    TVert* mSkinnedVertices = nullptr;
    TLitVert* mSkinnedColoredVertices = nullptr;
    std::vector<TSkinMatrices> mSkinMatrices;
    std::map<str, std::vector<unsigned>> mJointMaps;
    std::vector<str> mJointNames;
    int mKind;
};

}  // namespace KS50
