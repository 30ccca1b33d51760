#pragma once

#include <boost/enable_shared_from_this.hpp>

#include "core/foundation/TMatrix.h"
#include "core/foundation/TVector.h"
#include "core/foundation/str.h"

namespace KsProtoBuf {
class Skeleton_Bone;
}

namespace KS50 {

// One bone of a skeleton. Its matrices use column vectors: world =
// parent.world * local, translation in elements 3, 7 and 11.
class TBone : public boost::enable_shared_from_this<TBone> {
public:
    TBone(const str& jointName, const str& nodeId, int parent, const TMat4& bind);
    TBone(const TBone& other);
    TBone& operator=(const TBone& other);
    virtual ~TBone();

    // Reads the bind pose; a missing part reads as its defaults.
    static TBone FromMessage(const KsProtoBuf::Skeleton_Bone& message);
    // The bind pose as rotation and translation; a scale in it is not kept.
    void WriteMessage(KsProtoBuf::Skeleton_Bone& message) const;

    // Back to no animated pose: the bone then follows its bind matrix.
    void ResetPose();
    bool HasPose() const;
    void SetPose(const TQuat& rotation, const TVec3& translation, const TVec3& scale);
    // From the pose (or the bind matrix without one) and the parent's world.
    void UpdateWorldMatrix(const TBone* parent);

    TMat4 world;
    TQuat rotation;
    TVec3 translation;
    TVec3 scale;
    TMat4 bind;
    str jointName;
    str nodeId;
    int parent;
};

}  // namespace KS50
