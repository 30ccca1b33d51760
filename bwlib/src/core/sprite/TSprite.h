#pragma once

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "core/foundation/TBwLinkList.h"
#include "core/foundation/TClassId.h"
#include "core/foundation/TRect.h"
#include "core/render/TDrawParams.h"

namespace KS50 {

class TSprite;
class TTexture;

// Children sort by depth, not by address. Declared before TSprite so that the
// child list's sort never sees the general ordering.
template <>
struct TBwListLess<boost::shared_ptr<TSprite>> {
    bool operator()(const boost::shared_ptr<TSprite>& a, const boost::shared_ptr<TSprite>& b) const;
};

// A positioned, scaled and turned drawable in a tree. Drawing, bounds and hit
// tests walk the tree, composing each node's params with its parent's. Held by
// shared pointers only; main thread only.
//
// levels: how many generations of children an operation includes; 0 is the
// sprite alone, a negative value every generation.
class TSprite : public boost::enable_shared_from_this<TSprite> {
public:
    KS50_CLASS_ID

    using TChildList = TBwList<boost::shared_ptr<TSprite>>;

    // What GetBounds gives for nothing to bound: a union with any rectangle
    // yields that rectangle.
    static constexpr int32_t kEmptyBoundsExtent = 10000000;

    static boost::shared_ptr<TSprite> Create(
        int32_t depth, const boost::shared_ptr<TTexture>& texture = boost::shared_ptr<TTexture>());

    TSprite(const TSprite&) = delete;
    TSprite& operator=(const TSprite&) = delete;

    virtual const char* GetClassName() const { return "TSprite"; }
    virtual bool IsKindOf(TClassIdFn id) const;
    virtual bool IsKindOf(TClassIdInt id) const;
    virtual ~TSprite();
    // Children of negative depth first, then the sprite itself, then the rest;
    // the children must be sorted for that to hold.
    virtual void Draw(const TDrawParams& parent, int levels);
    // False when child is not one of this sprite's children.
    virtual bool RemoveChild(boost::shared_ptr<TSprite> child);
    // Ignores the visible flag. Right and bottom are exclusive.
    virtual TRect GetBounds(const TDrawParams& parent, int levels);
    // A negative alphaThreshold tests the bounds only; otherwise the pixel under
    // point is rendered offscreen and its alpha compared. Only outside a frame:
    // render targets are refused between BeginDraw and EndDraw.
    virtual bool HitTest(const TPoint& point, const TDrawParams& parent, int alphaThreshold, int levels);
    // An empty pointer removes the texture.
    virtual void SetTexture(const boost::shared_ptr<TTexture>& texture);
    // Stable: children of equal depth keep their order. Always true.
    virtual bool SortChildren();
    virtual void DrawSelf(const TDrawParams& params);

    // Appends child, links it to this sprite and sorts the children. A child of
    // another sprite moves here. Refuses null, this sprite and its ancestors.
    // Children added in a row are sorted in once, when the order is next read;
    // the order is the one a sort after every addition gives.
    bool AddChild(const boost::shared_ptr<TSprite>& child);

    // This sprite's params under parent's: transforms multiply (own first),
    // alphas multiply, mirror flags are XOR-ed in, a blend mode of -1 inherits.
    TDrawParams Compose(const TDrawParams& parent) const;

    TSprite* GetParent() const { return mParent; }
    bool IsVisible() const { return mVisible; }
    void SetVisible(bool visible) { mVisible = visible; }
    int32_t GetDepth() const { return mDepth; }
    // Takes effect in the parent's drawing order after its SortChildren (or
    // the sort of its next AddChild).
    void SetDepth(int32_t depth);
    const boost::shared_ptr<TTexture>& GetTexture() const { return mTexture; }
    // In drawing order. Changes made through the list count as unsorted.
    TChildList& GetChildren();
    const TChildList& GetChildren() const;

    // Sprites alive now, as published in "current_sprite_count".
    static int32_t GetLiveCount();
    // The texture pixel hit tests render into; empty until the first one.
    static boost::shared_ptr<TTexture> PeekHitTestTexture();
    // Drops the hit-test texture; the renderer calls it before it goes, while
    // the graphics context still exists.
    static void ReleaseHitTestTexture();

    // Local transform, tint, alpha, source rectangle, flags and blend mode.
    TDrawParams params;

protected:
    explicit TSprite(int32_t depth);

private:
    // Sorts in the children appended since the last sort.
    void PlaceAddedChildren();

    TSprite* mParent = nullptr;
    bool mVisible = true;
    int32_t mDepth = 0;
    boost::shared_ptr<TTexture> mTexture;
    TBwLinkList<boost::shared_ptr<TSprite>> mChildren;
    // Children were appended after the sorted ones and wait for the sort.
    bool mChildrenAdded = false;
    // A child's depth changed, or the list was handed out to be changed,
    // since the last sort: the next addition sorts the whole list at once,
    // as every addition did.
    bool mChildOrderStale = false;
};

}  // namespace KS50
