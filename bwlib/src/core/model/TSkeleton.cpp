/*
 * Turns weighted animation samples into bone matrices and draws meshes with them. A frame needs a
 * fixed order: ApplyAnimations sets the pose of each bone, UpdateWorldMatrices chains the poses
 * from parent to child, and DrawMesh uses the resulting matrices. Bones are addressed by index,
 * and two maps lead to that index from joint names and from node ids.
 */
#include "core/model/TSkeleton.h"

#include "core/foundation/LogLine.h"
#include "core/model/T3dAnimation.h"
#include "core/model/TSkinMesh.h"
#include "core/p3dfile/P3dConverters.h"
#include "core/render/TRenderer.h"
#include "skeleton.pb.h"

namespace KS50 {

// When two bones share a joint name or a node id, the later one takes the map entry.
TSkeleton::TSkeleton(const str& name, const std::vector<TBone>& bones) : mName(name), mBones(bones) {
    for (size_t i = 0; i < mBones.size(); ++i) {
        mJointIndex[mBones[i].jointName] = static_cast<int>(i);
        mNodeIndex[mBones[i].nodeId] = static_cast<int>(i);
    }
    UpdateWorldMatrices();
}

// The shared-from-this base starts fresh, so the copy belongs to its own shared pointer and not to
// the source's. The bones are taken as they stand, without a new UpdateWorldMatrices.
TSkeleton::TSkeleton(const TSkeleton& other)
    : boost::enable_shared_from_this<TSkeleton>(),
      mName(other.mName),
      mBones(other.mBones),
      mJointIndex(other.mJointIndex),
      mNodeIndex(other.mNodeIndex) {}

TSkeleton::~TSkeleton() = default;

boost::shared_ptr<TSkeleton> TSkeleton::CreateFromMessage(const str&, const KsProtoBuf::Skeleton& message) {
    const str name = ReadStringFromProto(message.name());
    std::vector<TBone> bones;
    bones.reserve(message.bones_size());
    for (const KsProtoBuf::Skeleton_Bone& in : message.bones()) {
        const int index = static_cast<int>(bones.size());
        // Posing walks the list once, so a parent must come before its child.
        if (in.parent() != -1 && (in.parent() < 0 || in.parent() >= index)) {
            LogLine(str::sprintf(
                "TSkeleton : bone %d of skeleton '%s' has parent %d, which is not an earlier bone", index,
                name.c_str(), static_cast<int>(in.parent())));
            // One bad bone refuses the whole skeleton, since leaving it out would shift the
            // indices that later bones use as parents. Bone 3 may name -1, 0, 1 or 2.
            return boost::shared_ptr<TSkeleton>();
        }
        bones.push_back(TBone::FromMessage(in));
    }
    return boost::shared_ptr<TSkeleton>(new TSkeleton(name, bones));
}

void TSkeleton::WriteMessage(KsProtoBuf::Skeleton& message) const {
    message.set_name(WriteStringToProto(mName));
    for (const TBone& bone : mBones) bone.WriteMessage(*message.add_bones());
}

void TSkeleton::ApplyAnimations(const TAnimationInstanceList& instances) {
    // Updating is a pass of its own, so GetTime is read below after the weighted instances have
    // been updated. Instances of weight zero are not updated here.
    for (const boost::shared_ptr<TAnimationInstance>& instance : instances)
        if (instance && instance->GetAnimation() && instance->GetWeight() != 0) instance->Update();
    std::vector<std::pair<boost::shared_ptr<T3dAnimation>, const TAnimationInstance*>> playing;
    for (const boost::shared_ptr<TAnimationInstance>& instance : instances) {
        if (!instance || instance->GetWeight() == 0) continue;
        if (boost::shared_ptr<T3dAnimation> animation =
                TAnimation::GetCast<T3dAnimation>(instance->GetAnimation()))
            playing.emplace_back(animation, instance.get());
    }
    for (TBone& bone : mBones) {
        TVec4 rotationSum;
        TVec3 translationSum, scaleSum;
        float total = 0;
        for (const auto& entry : playing) {
            TQuat rotation;
            TVec3 translation, scale;
            if (!entry.first->Sample(bone.nodeId, entry.second->GetTime(), rotation, translation, scale))
                continue;
            const float w = entry.second->GetWeight();
            total += w;
            rotationSum += rotation * w;
            translationSum += translation * w;
            scaleSum += scale * w;
        }
        // No sample, or weights that cancel out, leaves nothing to divide by.
        if (total == 0) {
            bone.ResetPose();
            continue;
        }
        // Normalising removes the total weight from the rotation, while translation and scale are
        // weighted means: x = 0 at weight 1 and x = 4 at weight 3 give 12 / 4 = 3.
        rotationSum.Normalize();
        bone.SetPose(TQuat(rotationSum), translationSum / total, scaleSum / total);
    }
}

void TSkeleton::UpdateWorldMatrices() {
    for (size_t i = 0; i < mBones.size(); ++i) {
        const int parent = mBones[i].parent;
        // A skeleton built in memory may name a parent that is not an earlier bone: it is posed as a root.
        const bool valid = parent >= 0 && static_cast<size_t>(parent) < i;
        mBones[i].UpdateWorldMatrix(valid ? &mBones[parent] : nullptr);
    }
}

int TSkeleton::FindJoint(const str& jointName) const {
    auto it = mJointIndex.find(jointName);
    return it == mJointIndex.end() ? -1 : it->second;
}

int TSkeleton::FindNode(const str& nodeId) const {
    auto it = mNodeIndex.find(nodeId);
    return it == mNodeIndex.end() ? -1 : it->second;
}

void TSkeleton::DrawMesh(const boost::shared_ptr<TMesh>& mesh, const str& nodeId) {
    if (!mesh) return;
    TRenderer* renderer = TRenderer::GetInstance();
    // An empty or unknown id gives -1, and the renderer's world matrix is then left alone.
    const int bone = nodeId.byteLength() > 0 ? FindNode(nodeId) : -1;
    TMat4 saved;
    if (bone >= 0) {
        saved = renderer->GetWorldMatrix();
        // Bone matrices are column-vector matrices, the renderer's row-vector ones.
        renderer->SetWorldMatrix(mBones[bone].world.Transposed() * saved);
    }
    // Skinning comes right before the draw because the mesh keeps a single deformed copy, which a
    // draw through another skeleton may have overwritten.
    if (mesh->IsKindOf(AsClassIdInt(ClassIdOf<TSkinMesh>())))
        static_cast<TSkinMesh*>(mesh.get())->Skin(*this);
    mesh->Draw();
    if (bone >= 0) renderer->SetWorldMatrix(saved);
}

}  // namespace KS50
