/*
 * Keeps one bone's bind matrix and animated pose and turns them into a world matrix. SetPose
 * stores a pose; UpdateWorldMatrix combines it, or the bind matrix when there is none, with the
 * parent's world matrix. The parent has to be updated before its children, because its world
 * matrix is read as it stands.
 */
#include "core/model/TBone.h"

#include <limits>

#include "core/model/QuatMatrix.h"
#include "core/p3dfile/P3dConverters.h"
#include "skeleton.pb.h"

namespace KS50 {

namespace {

// Marks a pose as absent; zero would not do, since it is an ordinary translation.
const float kUnset = std::numeric_limits<float>::lowest();

// Column convention: the translation goes into the last column.
void PutTranslation(TMat4& m, const TVec3& t) {
    m(0, 3) = t.x;
    m(1, 3) = t.y;
    m(2, 3) = t.z;
}

}  // namespace

TBone::TBone(const str& jointName_, const str& nodeId_, int parent_, const TMat4& bind_)
    : bind(bind_), jointName(jointName_), nodeId(nodeId_), parent(parent_) {
    ResetPose();
}

// The shared_from_this base is built afresh, so the copy is not tied to the pointers that own the
// original.
TBone::TBone(const TBone& other)
    : boost::enable_shared_from_this<TBone>(),
      world(other.world),
      rotation(other.rotation),
      translation(other.translation),
      scale(other.scale),
      bind(other.bind),
      jointName(other.jointName),
      nodeId(other.nodeId),
      parent(other.parent) {}

TBone& TBone::operator=(const TBone& other) {
    world = other.world;
    rotation = other.rotation;
    translation = other.translation;
    scale = other.scale;
    bind = other.bind;
    jointName = other.jointName;
    nodeId = other.nodeId;
    parent = other.parent;
    return *this;
}

TBone::~TBone() = default;

void TBone::ResetPose() {
    rotation = TQuat(kUnset, kUnset, kUnset, kUnset);
    translation = TVec3(kUnset, kUnset, kUnset);
    scale = TVec3(kUnset, kUnset, kUnset);
}

// ResetPose fills every component with the marker, but translation.x alone decides.
bool TBone::HasPose() const { return translation.x != kUnset; }

void TBone::SetPose(const TQuat& rotation_, const TVec3& translation_, const TVec3& scale_) {
    rotation = rotation_;
    translation = translation_;
    scale = scale_;
}

void TBone::UpdateWorldMatrix(const TBone* parentBone) {
    if (!HasPose()) {
        world = parentBone ? parentBone->world * bind : bind;
        return;
    }
    TMat4 local = QuatToRotationMatrix(rotation);
    // A root bone is not scaled.
    if (parentBone) {
        // Scaling column by column equals rotation * scale, so the scale acts along the bone's own
        // axes: with scale.x = 2 a first column (0, 1, 0) becomes (0, 2, 0).
        for (int r = 0; r < 3; ++r) {
            local(r, 0) *= scale.x;
            local(r, 1) *= scale.y;
            local(r, 2) *= scale.z;
        }
    }
    PutTranslation(local, translation);
    world = parentBone ? parentBone->world * local : local;
}

TBone TBone::FromMessage(const KsProtoBuf::Skeleton_Bone& message) {
    TVec3 t;
    TQuat q;
    ReadVec3FromProto(message.translation(), t);
    ReadQuatFromProto(message.rotation(), q);
    TMat4 bind = QuatToRotationMatrix(q);
    PutTranslation(bind, t);
    return TBone(ReadStringFromProto(message.joint_name()), ReadStringFromProto(message.node_id()),
                 message.parent(), bind);
}

void TBone::WriteMessage(KsProtoBuf::Skeleton_Bone& message) const {
    message.set_joint_name(WriteStringToProto(jointName));
    message.set_node_id(WriteStringToProto(nodeId));
    if (parent != 0) message.set_parent(parent);
    // RotationMatrixToQuat ignores the translation, so the last column is written separately.
    WriteVec3ToProto(TVec3(bind(0, 3), bind(1, 3), bind(2, 3)), *message.mutable_translation());
    WriteQuatToProto(RotationMatrixToQuat(bind), *message.mutable_rotation());
}

}  // namespace KS50
