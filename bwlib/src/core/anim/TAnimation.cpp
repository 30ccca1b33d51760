/*
 * Gives animations their default kind tests: the pointer-keyed one also follows the delegate
 * chain, while the integer-keyed one stops at this animation, which lets GetCast tell which link
 * to cast.
 */
#include "core/anim/TAnimation.h"

namespace KS50 {

TAnimation::TAnimation(const str& name) : mName(name) {}

TAnimation::~TAnimation() = default;

bool TAnimation::IsKindOf(TClassIdFn id) const {
    if (id == ClassIdOf<TAnimation>() || TAsset::IsKindOf(id)) return true;
    boost::shared_ptr<TAnimation> delegate = GetDelegate();
    return delegate && delegate->IsKindOf(id);
}

bool TAnimation::IsKindOf(TClassIdInt id) const {
    return id == AsClassIdInt(ClassIdOf<TAnimation>()) || TAsset::IsKindOf(id);
}

boost::shared_ptr<TAnimation> TAnimation::GetDelegate() const { return boost::shared_ptr<TAnimation>(); }

void TAnimation::WriteMessage(KsProtoBuf::SkeletalAnimation&) const {}

}  // namespace KS50
