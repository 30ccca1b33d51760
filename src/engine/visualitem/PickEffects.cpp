/*
 * Plays a short animation on a clone of an item set. Both effects own a PickClone and hang spline
 * animations on it; updating the clone steps the animations and with them the sequencer they
 * share, which tells the effect when a run is over. LogicalItemPick has one run; SimplePick swaps
 * in a second pair of animations on another sequencer when the first run ends. OnFinish strips the
 * animations and restores scale and alpha.
 */
#include "engine/visualitem/PickEffects.h"

#include <vector>

#include "engine/visualitem/BasicSequencer.h"
#include "engine/visualitem/Image.h"

using KS50::str;
using KS50::TVec2;
using KS50::TVec3;

namespace lantern_works {

namespace {

const TVec2 kScreenCentre(512, 384);
// Samples per segment of the paths and scales.
constexpr uint32_t kPulseSamples = 4;
constexpr uint32_t kFlightSamples = 3;

TVec3 Point(const TVec2& at, float z) { return TVec3(at.x, at.y, z); }

TVec3 Uniform(float value) { return TVec3(value, value, value); }

// Larger pictures shrink, smaller ones grow on the way.
float SizeFactor(const Image& image) {
    // The longer side decides: 300 x 100 gives 0.8, while 256 x 256 still gives 1.3.
    const KS50::TPoint size = image.GetSize();
    const int32_t larger = size.x > size.y ? size.x : size.y;
    return larger > 256 ? 0.8f : 1.3f;
}

}  // namespace

PickClone::PickClone(const VisualItemSet& source) : mSet(VisualItemSet::Clone(source, false)) {
    // Only the main picture flies.
    if (VisualItem* first = mSet->GetItem(0)) {
        if (first->underImage) first->underImage->SetAlpha(0);
        if (first->overImage) first->overImage->SetAlpha(0);
    }
}

PickClone::~PickClone() {
    mSet->DeleteItems();
    delete mSet;
}

void PickClone::Animate(const KeyedAnimation::Ptr& path, const KeyedAnimation::Ptr& scale) {
    // The old animations go first, so a new path replaces the last one instead of running beside
    // it; an empty pointer leaves that kind without an animation.
    mSet->RemoveAnimations(AnimationType::atPosition);
    mSet->RemoveAnimations(AnimationType::atScale);
    if (path) mSet->AddAnimation(AnimationType::atPosition, path);
    if (scale) mSet->AddAnimation(AnimationType::atScale, scale);
}

void PickClone::Reset() {
    // The animations go before the values are set, or the next update would write over them.
    Animate(KeyedAnimation::Ptr(), KeyedAnimation::Ptr());
    mSet->SetScale(TVec2(1, 1));
    mSet->SetAlpha(1);
}

void PickClone::Draw(bool underOver) const {
    // The item's own layers serve as the mask, so the layer test passes for any layers but 0.
    if (VisualItem* item = mSet->GetCurrentItem()) item->Draw(item->visibilityLayers, underOver, 0);
}

LogicalItemPick::LogicalItemPick(const VisualItemSet& source, uint32_t durationMs, uint32_t secondDurationMs,
                                 bool counted, const str& soundName)
    : LwEffect(durationMs, counted, soundName, kLogicalItemPick),
      mClone(source),
      mSecondSequencer(MakeBasicSequencer(secondDurationMs, 0, true, true)) {
    // Still for the first sixth, then a swell, a dip, a swell and down to nothing.
    const std::vector<TVec3> pulse{TVec3(1, 1, 1), TVec3(1.2f, 1.2f, 1.4f), TVec3(0.8f, 0.8f, 1.4f),
                                   TVec3(1.3f, 1.3f, 1.5f), TVec3(0, 0, 1.5f)};
    mClone.Animate(KeyedAnimation::Ptr(), MakeSplineAnimation(pulse, kPulseSamples, GetSequencer()));
}

void LogicalItemPick::Start() {
    mClone->SetEnabled(true);
    mSecondSequencer->Start();
    LwEffect::Start();
}

bool LogicalItemPick::Update() {
    // The scale animation moves the effect's sequencer.
    mClone->UpdateWithAnimations();
    return !GetSequencer()->IsFinished();
}

void LogicalItemPick::Render() { mClone.Draw(false); }

void LogicalItemPick::OnFinish() { mClone.Reset(); }

SimplePick::SimplePick(const VisualItemSet& source, uint32_t firstDurationMs, uint32_t secondDurationMs,
                       bool counted, const str& soundName, int32_t targetX, int32_t targetY, const str& text,
                       bool offsetFlag)
    : LwEffect(firstDurationMs, counted, soundName, kSimplePick),
      mClone(source),
      mSecondSequencer(MakeBasicSequencer(secondDurationMs, 0, true, true)),
      mTargetX(targetX),
      mTargetY(targetY),
      mSourceEnabled(source.IsEnabled()),
      mText(text) {
    mClone->SetEnabled(true);
    const Image& image = *source.GetImage();
    mStart = image.GetPosition(false);
    // With offsetFlag, a picture that shows at (200, 150) with base (180, 150) has the offset (20,
    // 0); without it the offset is (0, 0).
    mStartOffset = mStart - (offsetFlag ? image.GetBasePosition() : mStart);
    mSizeFactor = SizeFactor(image);

    // A step away from the centre first, then a swing past it onto it.
    const TVec2& p = mStart;
    const TVec2& o = mStartOffset;
    // The path points are displacements, not screen positions. For p = (200, 150) and no offset, d
    // is (-100, -100) and the path runs (0, 0), (-100, -100), (412, 334), (312, 234): on screen
    // the third point lies 100 past the centre each way and the last one on it.
    const TVec2 d(p.x + o.x > kScreenCentre.x ? 100.0f : -100.0f, p.y + o.y > kScreenCentre.y ? 100.0f : -100.0f);
    const std::vector<TVec3> path{Point(o, 0), Point(o + d, 0), Point(kScreenCentre - p - d + o, 3),
                                  Point(kScreenCentre - p + o, 3)};
    const float s = mSizeFactor;
    const std::vector<TVec3> scale{Uniform(1), Uniform(s), Uniform(0.9f * s)};
    mClone.Animate(MakeSplineAnimation(path, kFlightSamples, GetSequencer()),
                   MakeSplineAnimation(scale, kFlightSamples, GetSequencer()));
}

void SimplePick::Start() {
    mClone->SetEnabled(true);
    LwEffect::Start();
}

bool SimplePick::Update() {
    mClone->UpdateWithAnimations();
    // The animations updated above step mSecondSequencer, so it is only read here.
    if (mInSecondPhase) return !mSecondSequencer->IsFinished();
    if (LwEffect::Update()) return true;

    // From the centre up a little, then into the target.
    mInSecondPhase = true;
    mSecondSequencer->Start();
    const TVec2 centre = kScreenCentre - mStart + mStartOffset;
    const TVec2 target = TVec2(float(mTargetX), float(mTargetY)) - mStart + mStartOffset;
    // Starts where the first path ended, and the scale below starts at the same 0.9 * s, so the
    // picture does not jump. With s = 0.8 the scales are 0.72, 0.48 and 0.32.
    const std::vector<TVec3> path{Point(centre, 0), Point(centre - TVec2(0, 100), 0), Point(target, 0)};
    const float s = mSizeFactor;
    const std::vector<TVec3> scale{Uniform(0.9f * s), Uniform(0.6f * s), Uniform(0.4f * s)};
    mClone.Animate(MakeSplineAnimation(path, kFlightSamples, mSecondSequencer),
                   MakeSplineAnimation(scale, kFlightSamples, mSecondSequencer));
    return true;
}

void SimplePick::Render() { mClone.Draw(true); }

void SimplePick::OnFinish() {
    mClone.Reset();
    mClone->SetEnabled(mSourceEnabled);
}

}  // namespace lantern_works
