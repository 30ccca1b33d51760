#pragma once
// What a picked object leaves behind for a moment: a private copy of its item
// set that plays over the screen while the object itself is already gone.
// LogicalItemPick pulses the copy and shrinks it to nothing where it lay;
// SimplePick flies it to the middle of the screen along a bulging curve and
// from there up and into a target point, shrinking on the way.
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <memory>

#include "core/foundation/TVector.h"
#include "core/foundation/str.h"
#include "engine/visualitem/Effects.h"
#include "engine/visualitem/KeyedAnimation.h"
#include "engine/visualitem/VisualItemSet.h"

namespace lantern_works {

// The copy of a picked set an effect draws: its under and over pictures are
// hidden, and it goes with its items.
class PickClone {
public:
    explicit PickClone(const VisualItemSet& source);
    ~PickClone();
    PickClone(const PickClone&) = delete;
    PickClone& operator=(const PickClone&) = delete;

    VisualItemSet& operator*() const { return *mSet; }
    VisualItemSet* operator->() const { return mSet; }
    // Replaces the position and scale animations.
    void Animate(const KeyedAnimation::Ptr& path, const KeyedAnimation::Ptr& scale);
    // Drops the animations and shows the copy at scale 1, fully opaque.
    void Reset();
    void Draw(bool underOver) const;

private:
    VisualItemSet* mSet;
};

class LogicalItemPick : public LwEffect {
public:
    // The copy pulses over the effect's duration and shrinks to nothing.
    LogicalItemPick(const VisualItemSet& source, uint32_t durationMs, uint32_t secondDurationMs, bool counted,
                    const KS50::str& soundName);

    void Start() override;
    bool Update() override;
    void Render() override;
    void OnFinish() override;

    const VisualItemSet& GetClone() const { return *mClone; }

private:
    PickClone mClone;
    Sequencer::Ptr mSecondSequencer;
};

class SimplePick : public LwEffect {
public:
    // Phase 1 flies the copy to the screen's centre, phase 2 on to the
    // target. With offsetFlag the copy starts from where the source's
    // picture shows, offset included.
    SimplePick(const VisualItemSet& source, uint32_t firstDurationMs, uint32_t secondDurationMs, bool counted,
               const KS50::str& soundName, int32_t targetX, int32_t targetY, const KS50::str& text,
               bool offsetFlag);

    void Start() override;
    bool Update() override;
    void Render() override;
    void OnFinish() override;

    const VisualItemSet& GetClone() const { return *mClone; }
    bool IsInSecondPhase() const { return mInSecondPhase; }
    float GetSizeFactor() const { return mSizeFactor; }
    const KS50::str& GetText() const { return mText; }
    KS50::TPoint GetTarget() const { return KS50::TPoint(mTargetX, mTargetY); }

private:
    PickClone mClone;
    Sequencer::Ptr mSecondSequencer;
    bool mInSecondPhase = false;
    // Where the source's picture shows, and how far that is from where it
    // stands.
    KS50::TVec2 mStart;
    KS50::TVec2 mStartOffset;
    int32_t mTargetX;
    int32_t mTargetY;
    bool mSourceEnabled;
    KS50::str mText;
    float mSizeFactor;
};

}  // namespace lantern_works
