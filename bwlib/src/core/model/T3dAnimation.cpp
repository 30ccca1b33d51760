/*
 * Answers kind queries for 3D animations: each overload compares its own id first, then asks the
 * base class.
 */
#include "core/model/T3dAnimation.h"

namespace KS50 {

T3dAnimation::T3dAnimation(const str& name) : TAnimation(name) {}

T3dAnimation::~T3dAnimation() = default;

bool T3dAnimation::IsKindOf(TClassIdFn id) const {
    return id == ClassIdOf<T3dAnimation>() || TAnimation::IsKindOf(id);
}

bool T3dAnimation::IsKindOf(TClassIdInt id) const {
    return id == AsClassIdInt(ClassIdOf<T3dAnimation>()) || TAnimation::IsKindOf(id);
}

}  // namespace KS50
