/*
 * Keeps a timeline as an ordered list of key frames and works out how long it lasts. KeyFrameTime
 * gives the milliseconds of one entry, and RecomputeDuration adds them up in seconds. Editing the
 * list through GetKeyFrames does not update the stored duration, so ResolveJumps or
 * RecomputeDuration has to run afterwards.
 */
#include "core/anim/T2dAnimation.h"

#include "core/foundation/LogLine.h"

namespace KS50 {

T2dAnimation::T2dAnimation(const str& name) : TAnimation(name) {}

bool T2dAnimation::IsKindOf(TClassIdFn id) const {
    return id == ClassIdOf<T2dAnimation>() || TAnimation::IsKindOf(id);
}

bool T2dAnimation::IsKindOf(TClassIdInt id) const {
    return id == AsClassIdInt(ClassIdOf<T2dAnimation>()) || TAnimation::IsKindOf(id);
}

TKeyFramedAnimation::TKeyFramedAnimation(const str& name, int32_t frameTime)
    : T2dAnimation(name), mFrameTime(frameTime) {}

TKeyFramedAnimation::~TKeyFramedAnimation() = default;

bool TKeyFramedAnimation::IsKindOf(TClassIdFn id) const {
    return id == ClassIdOf<TKeyFramedAnimation>() || T2dAnimation::IsKindOf(id);
}

bool TKeyFramedAnimation::IsKindOf(TClassIdInt id) const {
    return id == AsClassIdInt(ClassIdOf<TKeyFramedAnimation>()) || T2dAnimation::IsKindOf(id);
}

int TKeyFramedAnimation::FindFrame(const str& name) const {
    int index = 0;
    for (auto it = mKeyFrames.begin(); it != mKeyFrames.end(); ++it, ++index) {
        if (it->name == name) return index;
    }
    return -1;
}

// Only key frames marked kUseFrameTime change length; those with their own time keep it.
void TKeyFramedAnimation::SetFrameTime(int milliseconds) {
    mFrameTime = milliseconds;
    RecomputeDuration();
}

uint32_t TKeyFramedAnimation::KeyFrameTime(const T2dKeyFrame& keyFrame, int32_t defaultTime) const {
    switch (keyFrame.kind) {
        case T2dKeyFrame::kJump:
        case T2dKeyFrame::kSwitchTimeline:
        case T2dKeyFrame::kLua:
            return 0;
        default:
            break;
    }
    int32_t time = keyFrame.time;
    if (time == T2dKeyFrame::kPause) return 0;
    if (time == T2dKeyFrame::kUseFrameTime)
        time = defaultTime == T2dKeyFrame::kUseFrameTime ? mFrameTime : defaultTime;
    // Any other negative time (a bad file, a negative frame time) would wrap to
    // weeks of animation; it takes no time instead.
    return time < 0 ? 0u : static_cast<uint32_t>(time);
}

void TKeyFramedAnimation::RecomputeDuration() {
    float duration = 0.0f;
    for (auto it = mKeyFrames.begin(); it != mKeyFrames.end(); ++it) {
        // Comments are skipped here because KeyFrameTime would count their time. With a frame time
        // of 50, two default frames and one of 200 ms make 0.3 seconds.
        if (it->kind != T2dKeyFrame::kShowFrame && it->kind != T2dKeyFrame::kWait) continue;
        duration += static_cast<float>(KeyFrameTime(*it, T2dKeyFrame::kUseFrameTime)) / 1000.0f;
    }
    mDuration = duration;
}

void TKeyFramedAnimation::ResolveJumps() {
    for (auto it = mKeyFrames.begin(); it != mKeyFrames.end(); ++it) {
        // A leading digit marks a target that is already an index, which also makes a second run
        // leave resolved jumps alone.
        if (it->kind != T2dKeyFrame::kJump || IsDigit(it->argument.charAt(0))) continue;
        int index = FindFrame(it->argument);
        if (index == -1) {
            LogLine(str::sprintf("Frame name not found: %s", it->argument.c_str()));
            index = 0;
        }
        // A jump to "loop" at position 4 becomes "4;loop"; an unknown name goes to position 0.
        it->argument = str::sprintf("%d;%s", index, it->argument.c_str());
    }
    RecomputeDuration();
}

}  // namespace KS50
