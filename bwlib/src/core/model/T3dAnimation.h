#pragma once

#include "core/anim/TAnimation.h"
#include "core/foundation/TVector.h"

namespace KS50 {

// A 3D animation sampled per named channel (the node id of a bone).
class T3dAnimation : public TAnimation {
public:
    KS50_CLASS_ID

    explicit T3dAnimation(const str& name);
    ~T3dAnimation() override;

    const char* GetClassName() const override { return "T3dAnimation"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override;

    // The pose of a channel at a time; false, outputs untouched, when the
    // channel does not exist.
    virtual bool Sample(const str& channel, float time, TQuat& rotation, TVec3& translation,
                        TVec3& scale) const = 0;
};

}  // namespace KS50
