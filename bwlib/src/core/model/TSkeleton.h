#pragma once

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <map>
#include <vector>

#include "core/model/TAnimationInstance.h"
#include "core/model/TBone.h"

namespace KsProtoBuf {
class Skeleton;
}

namespace KS50 {

class TMesh;

using TAnimationInstanceList = std::vector<boost::shared_ptr<TAnimationInstance>>;

// Named bones, every parent before its children. Posed from weighted
// animations, then every bone's matrix is computed in model space.
class TSkeleton : public boost::enable_shared_from_this<TSkeleton> {
public:
    // Computes the bind pose at once.
    TSkeleton(const str& name, const std::vector<TBone>& bones);
    TSkeleton(const TSkeleton& other);
    TSkeleton& operator=(const TSkeleton&) = delete;
    virtual ~TSkeleton();

    // Not an asset and not registered. Empty when a bone's parent is neither
    // -1 nor an earlier bone (logged).
    static boost::shared_ptr<TSkeleton> CreateFromMessage(const str& baseName,
                                                          const KsProtoBuf::Skeleton& message);
    void WriteMessage(KsProtoBuf::Skeleton& message) const;

    // Blends the instances' samples into every bone's pose; a bone that none
    // of them drives falls back to its bind matrix.
    void ApplyAnimations(const TAnimationInstanceList& instances);
    void UpdateWorldMatrices();
    // Draws a mesh, skinned by this skeleton when it is a skin, and riding on
    // the bone of the node id when it names one.
    void DrawMesh(const boost::shared_ptr<TMesh>& mesh, const str& nodeId);
    boost::shared_ptr<TSkeleton> GetShared() { return shared_from_this(); }

    const str& GetName() const { return mName; }
    std::vector<TBone>& GetBones() { return mBones; }
    const std::vector<TBone>& GetBones() const { return mBones; }
    // -1 when no bone carries the name.
    int FindJoint(const str& jointName) const;
    int FindNode(const str& nodeId) const;

private:
    str mName;
    std::vector<TBone> mBones;
    std::map<str, int> mJointIndex;
    std::map<str, int> mNodeIndex;
};

}  // namespace KS50
