#pragma once

#include <boost/shared_ptr.hpp>

#include "core/anim/TAnimation.h"

namespace KS50 {

// One playing animation as a skeleton blends it: what plays, how much it
// counts and where in it the player is. The caller of a skinned model's Draw
// supplies these.
class TAnimationInstance {
public:
    virtual ~TAnimationInstance() = default;

    // May be empty.
    virtual boost::shared_ptr<TAnimation> GetAnimation() const = 0;
    virtual float GetWeight() const = 0;
    // Advances the instance; called once per pose while it counts.
    virtual void Update() = 0;
    // Seconds into the animation.
    virtual float GetTime() const = 0;
};

}  // namespace KS50
