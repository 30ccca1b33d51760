/*
 * Deforms a bind-pose mesh to follow a skeleton and draws the result. Skin makes the private
 * vertex copy if needed, matches joints to bones through a cached map, refreshes the matrices of
 * usable joints and writes blended positions and normals. It has to run again before Draw whenever
 * the bones have moved, because Draw sends the copy as it stands. Indices and counts stay with the
 * base mesh, since deforming moves vertices without changing the triangles. CreateFromMessage and
 * WriteSkinMessage carry the bind data, not the deformed copy.
 */
#include "core/model/TSkinMesh.h"

#include <algorithm>
#include <cstring>

#include "core/model/SubAssetNames.h"
#include "core/model/TMeshImpl.h"
#include "core/model/TSkeleton.h"
#include "core/p3dfile/P3dConverters.h"
#include "core/render/TRenderer.h"
#include "skin.pb.h"

namespace KS50 {

namespace {

// Larger than any real bone count, so the range test against bones.size() in Skin also rejects
// joints that have no bone.
const unsigned kNoBone = ~0u;

}  // namespace

TSkinMesh::TSkinMesh(const str& name, const boost::shared_ptr<TMesh>& baseMesh,
                     const std::vector<TVertexSkinInfo>& skinInfo,
                     const std::vector<TMat4>& inverseBindMatrices, const std::vector<str>& jointNames)
    : TMesh(name),
      mBaseMesh(baseMesh),
      mSkinInfo(skinInfo),
      mJointNames(jointNames),
      mKind(kPrimTriangleList) {
    for (const TMat4& inverseBind : inverseBindMatrices) {
        TSkinMatrices matrices;
        matrices.inverseBind = inverseBind;
        mSkinMatrices.push_back(matrices);
    }
    if (const TMeshImpl* impl = dynamic_cast<const TMeshImpl*>(baseMesh.get())) mKind = impl->GetKind();
    SetLoadState(kLoaded);
}

TSkinMesh::~TSkinMesh() {
    delete[] mSkinnedVertices;
    delete[] mSkinnedColoredVertices;
}

bool TSkinMesh::IsKindOf(TClassIdFn id) const { return id == ClassIdOf<TSkinMesh>() || TMesh::IsKindOf(id); }

bool TSkinMesh::IsKindOf(TClassIdInt id) const {
    return id == AsClassIdInt(ClassIdOf<TSkinMesh>()) || TMesh::IsKindOf(id);
}

const uint16_t* TSkinMesh::GetIndices() { return mBaseMesh ? mBaseMesh->GetIndices() : nullptr; }

int TSkinMesh::GetIndexCount() { return mBaseMesh ? mBaseMesh->GetIndexCount() : 0; }

int TSkinMesh::GetVertexCount() { return mBaseMesh ? mBaseMesh->GetVertexCount() : 0; }

// Before the first Skin this hands out the bind pose; it is null when the base has no vertices of
// this format.
TVert* TSkinMesh::GetVertices() {
    AllocateSkinned();
    return mSkinnedVertices;
}

TLitVert* TSkinMesh::GetColoredVertices() {
    AllocateSkinned();
    return mSkinnedColoredVertices;
}

void TSkinMesh::AllocateSkinned() {
    // The copy is made once, in the first of the two formats the base offers, so at most one
    // pointer is set. Its size is fixed here while Skin and Draw take the count from the base, so
    // the base must keep its vertex count.
    if (mSkinnedVertices || mSkinnedColoredVertices || !mBaseMesh) return;
    const int count = mBaseMesh->GetVertexCount();
    if (const TVert* base = mBaseMesh->GetVertices()) {
        mSkinnedVertices = new TVert[count];
        // Copying whole vertices carries over the fields that Skin does not write.
        std::memcpy(static_cast<void*>(mSkinnedVertices), base, sizeof(TVert) * count);
    } else if (const TLitVert* base = mBaseMesh->GetColoredVertices()) {
        mSkinnedColoredVertices = new TLitVert[count];
        std::memcpy(static_cast<void*>(mSkinnedColoredVertices), base, sizeof(TLitVert) * count);
    }
}

void TSkinMesh::Draw() {
    TRenderer* renderer = TRenderer::GetInstance();
    if (mSkinnedVertices) {
        renderer->DrawIndexedVertices(mKind, TVertexSet(kVertexLit3d, mSkinnedVertices, GetVertexCount()),
                                      GetIndices(), GetIndexCount());
    } else if (mSkinnedColoredVertices) {
        renderer->DrawIndexedVertices(mKind,
                                      TVertexSet(kVertexColored3d, mSkinnedColoredVertices, GetVertexCount()),
                                      GetIndices(), GetIndexCount());
    } else if (mBaseMesh) {
        mBaseMesh->Draw();
    }
}

// Joint i's bone in this skeleton, found by name once per skeleton name.
const std::vector<unsigned>& TSkinMesh::JointMapFor(const TSkeleton& skeleton) {
    auto found = mJointMaps.find(skeleton.GetName());
    if (found != mJointMaps.end()) return found->second;
    // The entry is filled in place, and std::map does not move its nodes, so references handed out
    // earlier stay valid as other skeletons are added.
    std::vector<unsigned>& map = mJointMaps[skeleton.GetName()];
    for (const str& joint : mJointNames) {
        const int bone = skeleton.FindJoint(joint);
        map.push_back(bone < 0 ? kNoBone : static_cast<unsigned>(bone));
    }
    return map;
}

void TSkinMesh::Skin(const TSkeleton& skeleton) {
    if (!mBaseMesh) return;
    AllocateSkinned();
    const std::vector<unsigned>& jointMap = JointMapFor(skeleton);
    const std::vector<TBone>& bones = skeleton.GetBones();
    // A joint is usable when it has a name, a matrix and a bone in this
    // skeleton; another skeleton of the same name may have fewer bones.
    const size_t joints = std::min(std::min(mJointNames.size(), mSkinMatrices.size()), jointMap.size());
    std::vector<bool> usable(joints);
    for (size_t i = 0; i < joints; ++i) {
        usable[i] = jointMap[i] < bones.size();
        if (!usable[i]) continue;
        TSkinMatrices& m = mSkinMatrices[i];
        // Read right to left, for column vectors: out of the bind pose into the joint's space,
        // then to where the bone is now. While world is still the inverse of inverseBind, the two
        // cancel and vertices stay put.
        m.skin = bones[jointMap[i]].world * m.inverseBind;
        // The inverse transpose keeps normals perpendicular to the surface under uneven scaling,
        // which the skin matrix itself would not.
        m.normal = m.skin.Inverse().Transposed();
    }
    const int count = mBaseMesh->GetVertexCount();
    const TVert* base = mBaseMesh->GetVertices();
    const TLitVert* baseColored = mBaseMesh->GetColoredVertices();
    for (int v = 0; v < count; ++v) {
        TVec3 position, normal;
        bool any = false;
        if (static_cast<size_t>(v) < mSkinInfo.size()) {
            const TVertexSkinInfo& info = mSkinInfo[v];
            // Starting from the base and not from the copy keeps poses from piling up over
            // repeated calls.
            const TVec3 p = base ? base[v].position : baseColored[v].position;
            for (int k = 0; k < 4 && info.weights[k] != 0; ++k) {
                const uint16_t j = info.indices[k];
                if (j >= joints || !usable[j]) continue;
                const float w = info.weights[k];
                any = true;
                // Each joint moves the whole point and the results are mixed: weights 0.75 and
                // 0.25 that put x at 0 and 4 give 1.
                position += mSkinMatrices[j].skin.TransformPointColumn(p) * w;
                if (base)
                    normal += mSkinMatrices[j].normal.TransformPointColumn(base[v].normal).Normalize() * w;
            }
        }
        if (mSkinnedVertices) {
            mSkinnedVertices[v].position = any ? position : base[v].position;
            // Unit normals that point different ways add up to less than unit length, so the sum
            // is normalised again.
            mSkinnedVertices[v].normal = any ? normal.Normalize() : base[v].normal;
        } else if (mSkinnedColoredVertices) {
            mSkinnedColoredVertices[v].position = any ? position : baseColored[v].position;
        }
    }
}

void TSkinMesh::WriteSkinMessage(KsProtoBuf::Skin& message) {
    message.set_name(WriteStringToProto(GetName()));
    for (const TVertexSkinInfo& info : mSkinInfo) {
        KsProtoBuf::Skin_VertexSkinData& out = *message.add_vertex_skin_data();
        // Stops where Skin stops, so slots after the first zero weight are not stored.
        for (int k = 0; k < 4 && info.weights[k] != 0; ++k) {
            out.add_joint_indices(info.indices[k]);
            out.add_weights(info.weights[k]);
        }
    }
    if (mBaseMesh) mBaseMesh->WriteMessage(*message.mutable_mesh());
    for (const str& joint : mJointNames) message.add_joint_names(WriteStringToProto(joint));
    for (const TSkinMatrices& m : mSkinMatrices)
        WriteMat4ToProto(m.inverseBind, *message.add_inverse_bind_matrices());
}

boost::shared_ptr<TMesh> TSkinMesh::CreateFromMessage(const str& baseName, const KsProtoBuf::Skin& message) {
    const str name = ReadStringFromProto(message.name());
    std::vector<TVertexSkinInfo> skinInfo(message.vertex_skin_data_size());
    for (int v = 0; v < message.vertex_skin_data_size(); ++v) {
        const KsProtoBuf::Skin_VertexSkinData& in = message.vertex_skin_data(v);
        // Unpaired and surplus entries are ignored: 6 indices with 5 weights give 4 pairs. A
        // record without pairs keeps the default index 0xFFFF at weight 1, which Skin skips with
        // up to 65535 joints, leaving the vertex in its bind pose.
        const int pairs = std::min(4, std::min(in.joint_indices_size(), in.weights_size()));
        for (int k = 0; k < pairs; ++k) {
            skinInfo[v].indices[k] = static_cast<uint16_t>(in.joint_indices(k));
            skinInfo[v].weights[k] = in.weights(k);
        }
    }
    // The inner mesh comes first, so its failure returns before the skin is built or registered.
    boost::shared_ptr<TMesh> baseMesh = TMeshImpl::CreateFromMessage(baseName, message.mesh());
    if (!baseMesh) return boost::shared_ptr<TMesh>();
    std::vector<str> jointNames;
    for (const std::string& joint : message.joint_names()) jointNames.push_back(ReadStringFromProto(joint));
    // Matrices and joint names belong together by position; Skin goes no further than the shorter
    // list.
    std::vector<TMat4> inverseBinds(message.inverse_bind_matrices_size());
    for (int i = 0; i < message.inverse_bind_matrices_size(); ++i)
        ReadMat4FromProto(message.inverse_bind_matrices(i), inverseBinds[i]);
    boost::shared_ptr<TMesh> mesh(new TSkinMesh(name, baseMesh, skinInfo, inverseBinds, jointNames));
    RegisterSubAsset(baseName, name, mesh);
    return mesh;
}

}  // namespace KS50
