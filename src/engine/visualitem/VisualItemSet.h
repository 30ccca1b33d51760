#pragma once
// A named group of alternative visual items of which one, the current one, is
// enabled and drawn: the frames of a flip-book, the states of a button. Game
// code finds sets by name in their manager, enables, fades, moves and
// hit-tests them, and attaches keyed animations that drive the current item
// every update. The set does not own its items: DeleteItems or the manager
// deletes them.
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "core/foundation/TRect.h"
#include "core/foundation/TVector.h"
#include "core/foundation/str.h"
#include "engine/core/Events.h"
#include "engine/visualitem/KeyedAnimation.h"
#include "engine/visualitem/Sequencer.h"
#include "engine/visualitem/VisualItem.h"

namespace lantern_works {

class VisualItemSet {
public:
    typedef std::multimap<AnimationType::Type, boost::shared_ptr<KeyedAnimation>> AnimationMap;

    explicit VisualItemSet(const KS50::str& name);
    VisualItemSet(const VisualItemSet&) = delete;
    VisualItemSet& operator=(const VisualItemSet&) = delete;
    // Leaves the items alone.
    virtual ~VisualItemSet();

    // A copy of every item, with the source's name, flags and indexes and no
    // animations; a missing slot stays missing. With registerIt the copy is
    // also listed for DeleteRegisteredSets.
    static VisualItemSet* Clone(const VisualItemSet& source, bool registerIt);

    // At the item's index (a negative one at 0), replacing what was there.
    void PutItem(VisualItem* item);
    // Null for a missing slot and for an index past the slots.
    VisualItem* GetItem(uint32_t index) const;
    uint32_t GetSize() const { return uint32_t(items.size()); }
    VisualItem* GetCurrentItem() const { return GetItem(uint32_t(currentIndex)); }
    int GetCurrentIndex() const { return currentIndex; }
    int GetHighestIndex() const { return highestIndex; }
    // The current item's main image, or null.
    Image* GetCurrentImage() const;
    // The same; none is fatal.
    Image* GetImage() const;
    // An index past the slots selects the last one.
    void SetIndex(uint32_t index);
    void SetIndexAndUpdate(uint32_t index);
    bool Contains(const VisualItem* item) const;
    // From the last slot to the first, leaving the slots empty.
    void DeleteItems();
    const KS50::str& GetName() const { return name; }
    void SetName(const KS50::str& value);

    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool value);
    // steps outside 1 .. 99 mean 100. Without enable a disabled set stays
    // as it is.
    void FadeIn(int steps, bool enable);
    void FadeOut(int steps);
    bool IsFading() const { return fadeInCounter > 0 || fadeOutCounter > 0; }
    // A fade under way ends where it stands: a fade-out no longer hides the set.
    void StopFading() { fadeInCounter = fadeOutCounter = 0; }
    bool HitTest(const KS50::TPoint& point, uint32_t flags) const;
    bool IsSelectable() const;
    void SetSelectable(bool value);
    bool Overlaps(const VisualItemSet& other, int mode) const;

    // Each forwards to every item.
    void Draw(uint32_t layerMask);
    void SetPosition(const KS50::TVec2& value);
    void SetOffset(const KS50::TVec2& value);
    void Move(const KS50::TVec2& by);
    void SetScale(const KS50::TVec2& value);
    void SetRotation(float angle);
    void SetAlpha(float alpha);
    void SetColor(float r, float g, float b, float a);
    void SetVisibilityLayers(uint32_t layers);

    // A running midpoint of the items' centres, (0, 0) counting as none.
    KS50::TVec2 GetCenter() const;
    // The items' bounding rectangles and non-empty text bounds together.
    KS50::TRect GetBoundingRect() const;

    void AddAnimation(AnimationType::Type type, const boost::shared_ptr<KeyedAnimation>& animation);
    void RemoveAnimations(AnimationType::Type type);
    boost::shared_ptr<KeyedAnimation> GetAnimation(AnimationType::Type type) const;
    std::list<boost::shared_ptr<KeyedAnimation>> GetAnimations(AnimationType::Type type) const;
    boost::shared_ptr<Sequencer> GetAnimationSequencer(AnimationType::Type type) const;
    const AnimationMap& GetAnimationMap() const { return animations; }
    // Marks every attached animation for its manager to drop.
    void StopAnimations();
    // The summed values of the used position animations.
    KS50::TVec2 GetPositionAnimationOffset() const;

    // Applies the fades and the animations' current values to the current
    // item; true when anything changed.
    bool Update();
    // Advances every attached animation once, then Update.
    bool UpdateWithAnimations();

    // Fired with each animation AddAnimation attaches.
    SubscriberList animationAddedEvent;

private:
    // Frame from the first extended animation; a and b of the update.
    bool UpdateFrameFromProgress(const KeyedAnimation* extended);
    bool UpdateFrameFromValue(const KeyedAnimation* extended);
    bool UpdateFades(VisualItem& item, bool frameChanged);
    bool UpdatePositionAndRotation(VisualItem& item);
    // The first animation of the type when it is used, else null.
    KeyedAnimation* FirstUsed(AnimationType::Type type) const;
    template <class F>
    void ForEachItem(F&& f) const;

    int highestIndex = 0;
    KS50::str name;
    bool enabled = true;
    int currentIndex = 0;
    AnimationMap animations;
    int fadeInCounter = 0;
    int fadeOutCounter = 0;
    int fadeSteps = 100;
    std::vector<VisualItem*> items;
};

typedef std::list<VisualItemSet*> VisualItemSetList;

void SetSetsEnabled(const VisualItemSetList& sets, bool enabled);
void SetVisibilityLayersOfItems(VisualItemSet& set, uint32_t layers);

// Deletes every set cloned with registration, and its items, from the last
// set and slot to the first.
void DeleteRegisteredSets();

}  // namespace lantern_works
