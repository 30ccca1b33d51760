/*
 * Keeps a row of item slots in which one item is current, and turns fades and keyed animations
 * into that item's frame, alpha, offset, rotation, texture offset, colour and scale. Update is the
 * hub: it picks the frame first, then applies the rest to whichever item is current by then. Slots
 * are raw pointers and may be null, so bulk setters go through a helper that skips the gaps. Fades
 * are counted in Update calls, not in time. Update reads the animations' values without advancing
 * them; UpdateWithAnimations does both.
 */
#include "engine/visualitem/VisualItemSet.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Common.h"
#include "engine/visualitem/Image.h"

using KS50::str;
using KS50::TPoint;
using KS50::TRect;
using KS50::kPi;
using KS50::TVec2;
using KS50::TVec3;

namespace lantern_works {

namespace {

constexpr int kLongestFade = 100;

// Built on first use, so a clone made during static initialisation still finds the list ready. The
// list holds plain pointers: a registered set must not be deleted elsewhere, or
// DeleteRegisteredSets would delete it again.
std::vector<VisualItemSet*>& RegisteredSets() {
    static std::vector<VisualItemSet*> sets;
    return sets;
}

// The result is never 0, which the divisions by fadeSteps in UpdateFades rely on.
int FadeLength(int steps) { return steps >= 1 && steps < kLongestFade ? steps : kLongestFade; }

// The polar angle of v, with the quadrant rules the rotation pivots rely on.
float PolarAngle(const TVec2& v) {
    // atan only covers the right half-plane, so a vector pointing left needs half a turn more:
    // (-1, 0) gives 0 + pi.
    if (v.x < 0) return std::atan(v.y / v.x) + kPi;
    if (v.x > 0) {
        if (v.y > 0) return std::atan(v.y / v.x);
        if (v.y < 0) return std::atan(v.y / v.x) + 2 * kPi;
        return 0;
    }
    // Handled apart because y / x would divide by zero. The zero vector also gets pi / 2; as a
    // pivot it has radius 0, so the angle then has no effect.
    return v.y >= 0 ? kPi / 2 : -kPi / 2;
}

bool Shows(const VisualItem& item) { return item.enabled && item.visible; }

}  // namespace

VisualItemSet::VisualItemSet(const str& name_) : name(name_) {}

VisualItemSet::~VisualItemSet() = default;

VisualItemSet* VisualItemSet::Clone(const VisualItemSet& source, bool registerIt) {
    VisualItemSet* set = new VisualItemSet(source.name);
    set->enabled = source.enabled;
    set->currentIndex = source.currentIndex;
    set->highestIndex = source.highestIndex;
    set->items.reserve(source.items.size());
    // Empty slots are copied as null so that every item keeps its place and currentIndex still
    // selects the matching copy. Fade counters are not carried over: the copy starts with no fade
    // running.
    for (const VisualItem* item : source.items) set->items.push_back(item ? new VisualItem(*item) : nullptr);
    if (registerIt) RegisteredSets().push_back(set);
    return set;
}

// The method is const but hands out mutable items, since the set stores only pointers to them. f
// must not add or remove slots, because the loop is walking the vector.
template <class F>
void VisualItemSet::ForEachItem(F&& f) const {
    for (VisualItem* item : items)
        if (item) f(*item);
}

// The slots grow to reach the index, with null in the gaps: an item with index 3 put in an empty
// set makes four slots, 0 to 2 empty. An item that gets replaced is not deleted, so its owner must
// still have hold of it.
void VisualItemSet::PutItem(VisualItem* item) {
    if (!item) return;
    const int index = std::max(item->index, 0);
    if (size_t(index) >= items.size()) items.resize(size_t(index) + 1, nullptr);
    items[size_t(index)] = item;
    item->enabled = index == currentIndex;
    highestIndex = std::max(highestIndex, index);
}

// The bounds check is what lets GetCurrentItem answer null for a set without slots, where
// currentIndex is still 0.
VisualItem* VisualItemSet::GetItem(uint32_t index) const { return index < items.size() ? items[index] : nullptr; }

Image* VisualItemSet::GetCurrentImage() const {
    const VisualItem* item = GetCurrentItem();
    return item ? item->image.get() : nullptr;
}

Image* VisualItemSet::GetImage() const {
    Image* image = GetCurrentImage();
    if (!image) RaiseFatalError("Unable to find image for item set");
    return image;
}

void VisualItemSet::SetIndex(uint32_t index) {
    // The old item has to be switched off before currentIndex moves, or two items of the set would
    // stay enabled.
    if (VisualItem* current = GetCurrentItem()) current->enabled = false;
    // A set without slots stays at 0.
    if (index >= items.size()) index = items.empty() ? 0 : uint32_t(items.size() - 1);
    currentIndex = int(index);
    // Takes the set's own flag rather than true, so changing the frame of a disabled set does not
    // make it appear.
    if (VisualItem* item = GetCurrentItem()) item->enabled = enabled;
}

void VisualItemSet::SetIndexAndUpdate(uint32_t index) {
    // Compares the index as given, before SetIndex limits it: asking for 9 in a set of four that
    // already stands at 3 still runs Update.
    if (int64_t(index) == currentIndex) return;
    SetIndex(index);
    Update();
}

bool VisualItemSet::Contains(const VisualItem* item) const {
    return item && std::find(items.begin(), items.end(), item) != items.end();
}

// The number of slots and the indexes stay as they were. GetCurrentItem then returns null, so a
// later Update returns false without touching freed memory.
void VisualItemSet::DeleteItems() {
    for (std::vector<VisualItem*>::reverse_iterator it = items.rbegin(); it != items.rend(); ++it) {
        delete *it;
        *it = nullptr;
    }
}

// A manager's SetMap has its own copy of the name as key, which this call does not change.
void VisualItemSet::SetName(const str& value) {
    name = value;
    ForEachItem([&](VisualItem& item) { item.name = value; });
}

void VisualItemSet::SetEnabled(bool value) {
    enabled = value;
    // Touching the current item is enough, because PutItem and SetIndex leave the others disabled.
    if (VisualItem* item = GetCurrentItem()) item->enabled = value;
}

void VisualItemSet::FadeIn(int steps, bool enable) {
    fadeOutCounter = 0;
    fadeSteps = FadeLength(steps);
    if (enable)
        SetEnabled(true);
    else if (!enabled)
        return;
    fadeInCounter = fadeSteps;
    // Takes the first step at once, so the set does not show a frame at its old alpha. With 4
    // steps the counter drops to 3 here and alpha becomes 0.25; three more updates bring it to 1.
    Update();
}

void VisualItemSet::FadeOut(int steps) {
    fadeInCounter = 0;
    fadeSteps = FadeLength(steps);
    // Unlike FadeIn this waits for the next Update: with 4 steps that one sets alpha to 0.75 and
    // the fourth hides the set.
    if (enabled) fadeOutCounter = fadeSteps;
}

bool VisualItemSet::HitTest(const TPoint& point, uint32_t flags) const {
    VisualItem* item = GetCurrentItem();
    return item && item->HitTest(point, flags);
}

bool VisualItemSet::IsSelectable() const {
    return std::any_of(items.begin(), items.end(), [](const VisualItem* item) { return item && item->selectable; });
}

void VisualItemSet::SetSelectable(bool value) {
    ForEachItem([&](VisualItem& item) { item.selectable = value; });
}

bool VisualItemSet::Overlaps(const VisualItemSet& other, int mode) const {
    if (!enabled || !other.enabled) return false;
    const VisualItem* mine = GetCurrentItem();
    const VisualItem* theirs = other.GetCurrentItem();
    return mine && theirs && mine->Overlaps(theirs, mode);
}

void VisualItemSet::Draw(uint32_t layerMask) {
    ForEachItem([&](VisualItem& item) { item.Draw(layerMask, true, 0); });
}

void VisualItemSet::SetPosition(const TVec2& value) {
    ForEachItem([&](VisualItem& item) { item.SetPosition(value); });
}

void VisualItemSet::SetOffset(const TVec2& value) {
    ForEachItem([&](VisualItem& item) { item.SetOffset(value); });
}

void VisualItemSet::Move(const TVec2& by) {
    ForEachItem([&](VisualItem& item) { item.Move(by); });
}

void VisualItemSet::SetScale(const TVec2& value) {
    ForEachItem([&](VisualItem& item) { item.SetScale(value, true); });
}

void VisualItemSet::SetRotation(float angle) {
    ForEachItem([&](VisualItem& item) { item.SetRotation(angle); });
}

void VisualItemSet::SetAlpha(float alpha) {
    ForEachItem([&](VisualItem& item) { item.SetAlpha(alpha); });
}

void VisualItemSet::SetColor(float r, float g, float b, float a) {
    ForEachItem([&](VisualItem& item) { item.SetColor(r, g, b, a); });
}

void VisualItemSet::SetVisibilityLayers(uint32_t layers) {
    ForEachItem([&](VisualItem& item) { item.SetVisibilityLayers(layers); });
}

TVec2 VisualItemSet::GetCenter() const {
    TVec2 c(0, 0);
    ForEachItem([&](VisualItem& item) {
        const TVec2 m = item.GetCenter();
        // Later items weigh more than in a true average: centres at x = 10, 20 and 40 give 15,
        // then 27.5.
        c = c == TVec2(0, 0) ? m : (c + m) / 2.0f;
    });
    return c;
}

TRect VisualItemSet::GetBoundingRect() const {
    TRect result;
    const auto add = [&](const TRect& rect) {
        if (rect.IsEmpty()) return;
        // The first non-empty rectangle replaces the starting one instead of being united with it,
        // so the default rectangle cannot stretch the result.
        result = result.IsEmpty() ? rect : TRect::Union(result, rect);
    };
    ForEachItem([&](VisualItem& item) {
        add(item.GetBoundingRect());
        add(item.GetTextBounds());
    });
    return result;
}

void VisualItemSet::AddAnimation(AnimationType::Type type, const boost::shared_ptr<KeyedAnimation>& animation) {
    animations.insert(std::make_pair(type, animation));
    // Fired after the insertion, so a subscriber that looks at the set already finds the animation
    // there.
    FireEvent<boost::shared_ptr<KeyedAnimation>>(animationAddedEvent, animation);
}

// Drops this set's references only; an animation that is also held elsewhere lives on.
void VisualItemSet::RemoveAnimations(AnimationType::Type type) { animations.erase(type); }

boost::shared_ptr<KeyedAnimation> VisualItemSet::GetAnimation(AnimationType::Type type) const {
    const AnimationMap::const_iterator found = animations.find(type);
    return found == animations.end() ? boost::shared_ptr<KeyedAnimation>() : found->second;
}

std::list<boost::shared_ptr<KeyedAnimation>> VisualItemSet::GetAnimations(AnimationType::Type type) const {
    std::list<boost::shared_ptr<KeyedAnimation>> result;
    const auto range = animations.equal_range(type);
    for (AnimationMap::const_iterator it = range.first; it != range.second; ++it) result.push_back(it->second);
    return result;
}

boost::shared_ptr<Sequencer> VisualItemSet::GetAnimationSequencer(AnimationType::Type type) const {
    const boost::shared_ptr<KeyedAnimation> animation = GetAnimation(type);
    return animation ? animation->GetSequencer() : boost::shared_ptr<Sequencer>();
}

void VisualItemSet::StopAnimations() {
    for (const AnimationMap::value_type& entry : animations) entry.second->SetStop(true);
}

TVec2 VisualItemSet::GetPositionAnimationOffset() const {
    TVec2 offset(0, 0);
    if (!GetCurrentItem()) return offset;
    const auto range = animations.equal_range(AnimationType::atPosition);
    for (AnimationMap::const_iterator it = range.first; it != range.second; ++it) {
        if (!it->second->IsUsed()) continue;
        const TVec3 value = it->second->GetValue();
        offset += TVec2(value.x, value.y);
    }
    return offset;
}

KeyedAnimation* VisualItemSet::FirstUsed(AnimationType::Type type) const {
    const boost::shared_ptr<KeyedAnimation> animation = GetAnimation(type);
    return animation && animation->IsUsed() ? animation.get() : nullptr;
}

bool VisualItemSet::UpdateFrameFromProgress(const KeyedAnimation* extended) {
    const uint32_t slots = GetSize();
    if (!extended || slots < 2) return false;
    const float progress = std::max(extended->GetSequencer()->GetProgress(), 0.0f);
    // With 4 slots, progress 0.5 gives frame 2. Progress 1 gives 4, one past the end, hence the
    // limit below.
    uint32_t frame = SaturateToUnsigned(double(float(slots) * progress));
    if (frame >= slots) frame = slots - 1;
    if (int64_t(frame) == currentIndex) return false;
    SetIndex(frame);
    return true;
}

bool VisualItemSet::UpdateFrameFromValue(const KeyedAnimation* extended) {
    if (!extended || GetSize() < 2) return false;
    const TVec3 value = extended->GetValue();
    uint32_t frame;
    if (extended->GetSequencer()->GetProgress() >= 1) {
        // Once the sequence has finished, x is the frame itself. Before that, x is a position
        // counted from z in spans of y: x = 7, y = 2, z = 3 gives 2 spans, so frame 3 + 2 = 5.
        frame = SaturateToUnsigned(std::max(value.x, 0.0f));
    } else {
        // A one-frame entry has no span to divide: it shows its own frame.
        const bool divisible = std::isfinite(value.y) && value.y > 0;
        const uint32_t within = divisible ? SaturateToUnsigned(std::max((value.x - value.z) / value.y, 0.0f)) : 0;
        frame = within + SaturateToUnsigned(std::max(value.z, 0.0f));
    }
    // A frame above highestIndex is ignored rather than limited, so the set keeps the frame it
    // has.
    if (int64_t(frame) == currentIndex || int64_t(frame) > highestIndex) return false;
    SetIndex(frame);
    return true;
}

bool VisualItemSet::UpdateFades(VisualItem& item, bool frameChanged) {
    if (fadeInCounter > 0 || fadeOutCounter > 0) {
        if (fadeInCounter > 0) {
            --fadeInCounter;
            item.SetAlpha(1.0f - float(fadeInCounter) / float(fadeSteps));
            // The frame may have changed during the fade, leaving other items at partial alpha, so
            // the end value goes to all of them.
            if (fadeInCounter == 0) SetAlpha(1.0f);
        }
        if (fadeOutCounter > 0) {
            --fadeOutCounter;
            item.SetAlpha(float(fadeOutCounter) / float(fadeSteps));
            if (fadeOutCounter == 0) {
                SetEnabled(false);
                // Every item is left at alpha 0, and SetEnabled alone does not raise it again;
                // FadeIn does.
                SetAlpha(0.0f);
            }
        }
        return true;
    }
    // Transparency animations apply only while no fade runs.
    const auto range = animations.equal_range(AnimationType::atTransparency);
    if (range.first == range.second) return frameChanged;
    // The used animations multiply: 0.5 and 0.5 give 0.25. If none is in use the item becomes
    // fully opaque, replacing whatever alpha was set by hand.
    float alpha = 1.0f;
    for (AnimationMap::const_iterator it = range.first; it != range.second; ++it)
        if (it->second->IsUsed()) alpha *= it->second->GetValueX();
    item.SetAlpha(alpha);
    return Shows(item) || frameChanged;
}

bool VisualItemSet::UpdatePositionAndRotation(VisualItem& item) {
    // Without such animations the item's offset and rotation are left alone, so values set through
    // SetOffset and SetRotation last. With one attached, even unused, both are overwritten on each
    // update.
    if (animations.count(AnimationType::atPosition) == 0 && animations.count(AnimationType::atRotation) == 0)
        return false;
    TVec2 offset = GetPositionAnimationOffset();
    float rotation = 0;
    const auto range = animations.equal_range(AnimationType::atRotation);
    for (AnimationMap::const_iterator it = range.first; it != range.second; ++it) {
        const KeyedAnimation& animation = *it->second;
        if (!animation.IsUsed()) continue;
        // The item swings about the pivot (a vector from the item to it), and
        // its picture turns with it.
        const float turn = animation.GetValueX() * kPi / 180.0f;
        const TVec2 pivot = animation.GetPivot();
        const float radius = pivot.Length();
        const float angle = PolarAngle(-pivot) - turn;
        // A turn of 0 cancels out. For pivot (10, 0) and 90 degrees, the angle is pi - pi / 2, so
        // the offset is (10, 0) + (0, 10) = (10, 10).
        offset += pivot + TVec2(std::cos(angle), std::sin(angle)) * radius;
        rotation += 2 * kPi - turn;
    }
    item.SetOffset(offset);
    item.SetRotation(rotation);
    return Shows(item);
}

bool VisualItemSet::Update() {
    KeyedAnimation* extended = FirstUsed(AnimationType::atAnimationExtended);
    const bool fromProgress = UpdateFrameFromProgress(extended);
    // Runs second, so where both choose a frame this one wins.
    const bool fromValue = UpdateFrameFromValue(extended);
    VisualItem* item = GetCurrentItem();
    // This also holds up a running fade: its counters do not move while the current slot is empty.
    if (!item) return false;

    bool changed = UpdateFades(*item, fromProgress || fromValue);
    // |= evaluates its right side even when changed is already true; a short-circuiting || would
    // skip the movement.
    changed |= UpdatePositionAndRotation(*item);
    // Texture and tint take a single animation of their type, while position, rotation,
    // transparency and scale combine all the used ones.
    if (KeyedAnimation* texture = FirstUsed(AnimationType::atTexture)) {
        const TVec3 value = texture->GetValue();
        item->SetTextureOffset(TVec2(value.x, value.y));
        changed |= Shows(*item);
    }
    if (KeyedAnimation* tint = FirstUsed(AnimationType::atTint)) {
        const TVec3 value = tint->GetValue();
        item->SetColor(value.x, value.y, value.z, 1.0f);
        changed |= Shows(*item);
    }
    const auto scales = animations.equal_range(AnimationType::atScale);
    if (scales.first != scales.second) {
        TVec2 scale(1, 1);
        for (AnimationMap::const_iterator it = scales.first; it != scales.second; ++it) {
            if (!it->second->IsUsed()) continue;
            const TVec3 value = it->second->GetValue();
            // Factors multiply per axis: (2, 1) and (0.5, 3) give (1, 3).
            scale = TVec2(scale.x * value.x, scale.y * value.y);
        }
        item->SetScale(scale, true);
        changed |= Shows(*item);
    }
    return changed;
}

bool VisualItemSet::UpdateWithAnimations() {
    // Advancing comes first so that Update applies the new values. Update's own result is dropped,
    // and the caller always gets true.
    for (const AnimationMap::value_type& entry : animations) entry.second->Update(false);
    Update();
    return true;
}

void SetSetsEnabled(const VisualItemSetList& sets, bool enabled) {
    for (VisualItemSet* set : sets) set->SetEnabled(enabled);
}

void SetVisibilityLayersOfItems(VisualItemSet& set, uint32_t layers) { set.SetVisibilityLayers(layers); }

void DeleteRegisteredSets() {
    std::vector<VisualItemSet*>& sets = RegisteredSets();
    for (std::vector<VisualItemSet*>::reverse_iterator it = sets.rbegin(); it != sets.rend(); ++it) {
        VisualItemSet* set = *it;
        // Must come before the set is deleted, since the set's destructor does not free its items.
        set->DeleteItems();
        delete set;
    }
    sets.clear();
}

}  // namespace lantern_works
