#pragma once

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <cstdint>

#include "core/anim/TAnimation.h"
#include "core/foundation/TBwVectorList.h"
#include "core/foundation/str.h"

namespace KS50 {

// One entry of a timeline.
struct T2dKeyFrame {
    enum Kind : int32_t {
        kShowFrame = 0,       // shows frame for the key frame's time
        kJump = 1,            // argument names the key frame to continue at
        kSwitchTimeline = 2,  // argument names a timeline
        kLua = 3,             // argument is a Lua chunk
        kWait = 4,            // only takes its time
        kComment = 5,         // argument is a comment
    };
    // Special times: the key frame holds without using time, or it takes the
    // animation's frame time.
    static constexpr int32_t kPause = -1;
    static constexpr int32_t kUseFrameTime = -2;

    int32_t time = kPause;  // milliseconds
    int32_t frame = 0;      // 0-based frame of the animated texture
    int32_t kind = kWait;
    str name;      // label that jumps refer to
    str argument;  // jump target, timeline name, Lua text or comment
};

// A timeline over the frames of an animated texture.
class T2dAnimation : public TAnimation {
public:
    KS50_CLASS_ID

    explicit T2dAnimation(const str& name);

    const char* GetClassName() const override { return "T2dAnimation"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override;

    virtual TBwVectorList<T2dKeyFrame>& GetKeyFrames() = 0;
    // Position of the first key frame with exactly this name, or -1.
    virtual int FindFrame(const str& name) const = 0;
    // Milliseconds of a key frame whose time is kUseFrameTime.
    virtual int GetFrameTime() const = 0;
    virtual void SetFrameTime(int milliseconds) = 0;
    // The asset that owns the timeline; empty when unset or gone.
    virtual boost::shared_ptr<TAsset> GetOwner() const = 0;
};

// A named list of key frames with a default frame time. Timelines are built,
// stored and measured; nothing here plays them.
class TKeyFramedAnimation : public T2dAnimation {
public:
    KS50_CLASS_ID

    TKeyFramedAnimation(const str& name, int32_t frameTime);
    ~TKeyFramedAnimation() override;

    const char* GetClassName() const override { return "TKeyFramedAnimation"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override;

    float GetDuration() const override { return mDuration; }

    TBwVectorList<T2dKeyFrame>& GetKeyFrames() override { return mKeyFrames; }
    const TBwVectorList<T2dKeyFrame>& GetKeyFrames() const { return mKeyFrames; }
    int FindFrame(const str& name) const override;
    int GetFrameTime() const override { return mFrameTime; }
    // Stores the time and recomputes the duration.
    void SetFrameTime(int milliseconds) override;
    boost::shared_ptr<TAsset> GetOwner() const override { return mOwner.lock(); }
    void SetOwner(const boost::weak_ptr<TAsset>& owner) { mOwner = owner; }

    // Milliseconds the key frame takes: 0 for jumps, timeline switches, Lua
    // and pauses; kUseFrameTime takes defaultTime, or the frame time when
    // defaultTime is kUseFrameTime too.
    uint32_t KeyFrameTime(const T2dKeyFrame& keyFrame, int32_t defaultTime) const;
    // Duration = the seconds of the show-frame and wait key frames.
    void RecomputeDuration();
    // Run once after the key frames are appended: named jump targets become
    // "index;name" arguments (a target that starts with a digit is kept as it
    // is), then the duration is computed.
    void ResolveJumps();

private:
    TBwVectorList<T2dKeyFrame> mKeyFrames;
    float mDuration = 0.0f;  // seconds
    int32_t mFrameTime;      // milliseconds
    boost::weak_ptr<TAsset> mOwner;
};

}  // namespace KS50
