#pragma once

#include <vector>

#include "core/model/T3dAnimation.h"
#include "core/model/TAnimationChannel.h"

namespace KS50 {

// Channels of keys spaced evenly over the duration. Sampling clamps the time
// to the animation; a caller that wants a loop wraps the time itself.
class TSkeletalAnimation : public T3dAnimation {
public:
    KS50_CLASS_ID

    TSkeletalAnimation(const str& name, const std::vector<TAnimationChannel>& channels, float duration);
    ~TSkeletalAnimation() override;

    // Registered as baseName<name>. A channel whose translations or scales are
    // fewer than its rotations is left out (logged).
    static boost::shared_ptr<TAnimation> CreateFromMessage(const str& baseName,
                                                           const KsProtoBuf::SkeletalAnimation& message);

    const char* GetClassName() const override { return "TSkeletalAnimation"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override;
    bool DoLoad() override { return GetLoadState() == kLoaded; }
    float GetDuration() const override { return mDuration; }
    void WriteMessage(KsProtoBuf::SkeletalAnimation& message) const override;
    // A channel without keys answers false; a duration that is not a positive
    // finite number samples key 0.
    bool Sample(const str& channel, float time, TQuat& rotation, TVec3& translation,
                TVec3& scale) const override;
    // Keys per second of the first channel with more than one key.
    virtual float GetFrameRate() const;

    const std::vector<TAnimationChannel>& GetChannels() const { return mChannels; }

private:
    std::vector<TAnimationChannel> mChannels;
    float mDuration;
};

}  // namespace KS50
