#include "core/sprite/TSprite.h"

#include <algorithm>
#include <atomic>
#include <boost/make_shared.hpp>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

#include "core/foundation/LogLine.h"
#include "core/foundation/TPlatform.h"
#include "core/foundation/str.h"
#include "core/render/TEffect.h"
#include "core/render/TRenderer.h"
#include "core/texture/TTexture.h"

namespace KS50 {

namespace {

constexpr int kHitTestSize = 4;
constexpr int kHitTestTextureKindRenderTarget = 1;

// Read by settings readers on any thread.
std::atomic<int32_t> gLiveCount{0};
bool gReleaseHookAdded = false;

// Kept on the heap and never destroyed at exit: its storage must go while the
// graphics context still exists (the renderer's teardown releases it), not
// from a static destructor after that.
boost::shared_ptr<TTexture>& HitTestTexture() {
    static boost::shared_ptr<TTexture>* const texture = new boost::shared_ptr<TTexture>();
    return *texture;
}

str LiveCountText() { return str::sprintf("%d", gLiveCount.load()); }

// Published on every change without a settings write per sprite. Never
// destroyed: sprites may still come and go while statics are torn down.
void PublishLiveCount() {
    static TPublishedSetting* const setting = new TPublishedSetting("current_sprite_count", &LiveCountText);
    setting->MarkChanged();
}

// Children get one generation less; a negative count stays negative without
// ever running down to an overflow.
int ChildLevels(int levels) { return levels < 0 ? levels : levels - 1; }

// Toward zero, clamped to what a rectangle holds; NaN (a broken transform)
// lands on 0.
int32_t Truncate(float value) {
    if (std::isnan(value)) return 0;
    if (value <= -2147483648.0f) return INT32_MIN;
    if (value >= 2147483648.0f) return INT32_MAX;
    return static_cast<int32_t>(value);
}

// Sorts positions stably by their depths in linear time: a radix sort on the
// depths' bytes that skips every byte all of them share (most trees use a
// handful of small depths: one pass, or none).
void SortPositionsByDepth(const std::vector<uint32_t>& depths, std::vector<uint32_t>& positions,
                          std::vector<uint32_t>& scratch) {
    const size_t count = positions.size();
    if (count < 2) return;
    scratch.resize(count);
    size_t histogram[4][256] = {};
    for (const uint32_t position : positions) {
        const uint32_t depth = depths[position];
        for (int pass = 0; pass < 4; ++pass) ++histogram[pass][depth >> (8 * pass) & 0xFFu];
    }
    const uint32_t first = depths[positions[0]];
    for (int pass = 0; pass < 4; ++pass) {
        size_t* buckets = histogram[pass];
        const int shift = 8 * pass;
        if (buckets[first >> shift & 0xFFu] == count) continue;
        size_t next = 0;
        for (int digit = 0; digit < 256; ++digit) {
            const size_t n = buckets[digit];
            buckets[digit] = next;
            next += n;
        }
        for (const uint32_t position : positions)
            scratch[buckets[depths[position] >> shift & 0xFFu]++] = position;
        positions.swap(scratch);
    }
}

}  // namespace

bool TBwListLess<boost::shared_ptr<TSprite>>::operator()(const boost::shared_ptr<TSprite>& a,
                                                         const boost::shared_ptr<TSprite>& b) const {
    if (!a || !b) return !a && b;
    return a->GetDepth() < b->GetDepth();
}

TSprite::TSprite(int32_t depth) : mDepth(depth) {
    ++gLiveCount;
    PublishLiveCount();
}

TSprite::~TSprite() {
    // Children other owners still hold live on without a parent. One pass,
    // each child let go of as soon as it is unlinked: a second walk over a
    // large tree would miss the cache for every child again.
    while (!mChildren.empty()) {
        if (const boost::shared_ptr<TSprite>& child = mChildren.front()) child->mParent = nullptr;
        mChildren.pop_front();
    }
    if (--gLiveCount == 0) ReleaseHitTestTexture();
    PublishLiveCount();
}

boost::shared_ptr<TSprite> TSprite::Create(int32_t depth, const boost::shared_ptr<TTexture>& texture) {
    // The sprite and its reference counts in one allocation: trees of many
    // sprites are made and walked with half the allocations and cache misses.
    struct TMade : TSprite {
        explicit TMade(int32_t d) : TSprite(d) {}
    };
    boost::shared_ptr<TSprite> sprite = boost::make_shared<TMade>(depth);
    if (texture) sprite->SetTexture(texture);
    return sprite;
}

bool TSprite::IsKindOf(TClassIdFn id) const { return id == ClassIdOf<TSprite>(); }

bool TSprite::IsKindOf(TClassIdInt id) const { return IsKindOf(reinterpret_cast<TClassIdFn>(id)); }

TDrawParams TSprite::Compose(const TDrawParams& parent) const {
    TDrawParams composed = params;
    composed.transform = params.transform * parent.transform;
    composed.alpha = params.alpha * parent.alpha;
    composed.flags ^= parent.flags & (TDrawParams::kFlipX | TDrawParams::kFlipY);
    if (composed.blendMode == TEffect::kBlendNone) composed.blendMode = parent.blendMode;
    return composed;
}

void TSprite::Draw(const TDrawParams& parent, int levels) {
    if (!mVisible) return;
    const TDrawParams composed = Compose(parent);
    // A leaf draws without a walk of its (empty) list.
    if (levels == 0 || mChildren.empty()) {
        DrawSelf(composed);
        return;
    }
    const int childLevels = ChildLevels(levels);
    PlaceAddedChildren();
    // Counted: comparing with the end position costs a virtual call and a
    // cast per child. Children added while the tree draws wait a frame.
    int left = mChildren.size();
    TChildList::TIterator it = mChildren.begin();
    for (; left > 0 && (!*it || (*it)->mDepth < 0); --left, ++it) {
        if (*it) (*it)->Draw(composed, childLevels);
    }
    DrawSelf(composed);
    for (; left > 0; --left, ++it) {
        if (*it) (*it)->Draw(composed, childLevels);
    }
}

void TSprite::DrawSelf(const TDrawParams& drawParams) {
    if (mTexture) mTexture->DrawWithParams(drawParams);
}

bool TSprite::RemoveChild(boost::shared_ptr<TSprite> child) {
    if (!child) return false;
    for (TChildList::TIterator it = mChildren.begin(), end = mChildren.end(); it != end; ++it) {
        if (*it != child) continue;
        child->mParent = nullptr;
        mChildren.erase(it);
        return true;
    }
    return false;
}

bool TSprite::AddChild(const boost::shared_ptr<TSprite>& child) {
    if (!child) {
        LogLine("TSprite::AddChild: no sprite given");
        return false;
    }
    if (child->mParent == this) return true;
    // A sprite under itself would draw, bound and hit-test forever.
    for (const TSprite* node = this; node; node = node->mParent) {
        if (node == child.get()) {
            LogLine("TSprite::AddChild: a sprite cannot become a child of itself or of its own subtree");
            return false;
        }
    }
    if (child->mParent) child->mParent->RemoveChild(child);
    // Appending to a sorted list and sorting it again only moves the new
    // child in front of the children deeper than it: with none of them (the
    // usual growth of a tree) nothing moves, otherwise the sort waits until
    // the order is read, so a tree is built in linear time.
    bool inPlace = mChildren.empty();
    if (!inPlace && !mChildrenAdded) {
        const boost::shared_ptr<TSprite>& last = mChildren.back();
        inPlace = last && last->mDepth <= child->mDepth;
    }
    mChildren.push_back(child);
    child->mParent = this;
    if (mChildOrderStale) {
        SortChildren();
    } else if (!inPlace) {
        mChildrenAdded = true;
    }
    return true;
}

void TSprite::SetDepth(int32_t depth) {
    if (depth == mDepth) return;
    // Children added before the change are placed by the depth they had then.
    if (mParent) {
        mParent->PlaceAddedChildren();
        mParent->mChildOrderStale = true;
    }
    mDepth = depth;
}

void TSprite::PlaceAddedChildren() {
    if (mChildrenAdded) SortChildren();
}

TSprite::TChildList& TSprite::GetChildren() {
    PlaceAddedChildren();
    mChildOrderStale = true;
    return mChildren;
}

const TSprite::TChildList& TSprite::GetChildren() const {
    // Sorting in the added children leaves the order readers see as it is.
    const_cast<TSprite*>(this)->PlaceAddedChildren();
    return mChildren;
}

TRect TSprite::GetBounds(const TDrawParams& parent, int levels) {
    const TDrawParams composed = Compose(parent);
    TRect bounds(kEmptyBoundsExtent, kEmptyBoundsExtent, -kEmptyBoundsExtent, -kEmptyBoundsExtent);
    if (mTexture) {
        TVec2 corners[4];
        mTexture->GetQuad(composed, corners, nullptr);
        float left = corners[0].x, top = corners[0].y, right = corners[0].x, bottom = corners[0].y;
        for (int i = 1; i < 4; ++i) {
            left = std::min(left, corners[i].x);
            top = std::min(top, corners[i].y);
            right = std::max(right, corners[i].x);
            bottom = std::max(bottom, corners[i].y);
        }
        bounds = TRect(Truncate(left), Truncate(top), Truncate(right), Truncate(bottom));
    }
    if (levels != 0) {
        const int childLevels = ChildLevels(levels);
        for (TChildList::TIterator it = mChildren.begin(), end = mChildren.end(); it != end; ++it) {
            if (*it) bounds = TRect::Union(bounds, (*it)->GetBounds(composed, childLevels));
        }
    }
    return bounds;
}

bool TSprite::HitTest(const TPoint& point, const TDrawParams& parent, int alphaThreshold, int levels) {
    if (!mVisible) return false;
    if (!GetBounds(parent, levels).Contains(point)) return false;
    if (alphaThreshold < 0) return true;

    TRenderer* renderer = TRenderer::PeekInstance();
    if (!renderer) return false;
    boost::shared_ptr<TTexture>& shared = HitTestTexture();
    if (!shared) {
        shared = TTexture::Create(kHitTestSize, kHitTestSize, true, kHitTestTextureKindRenderTarget);
        if (!shared) return false;
        if (!gReleaseHookAdded) {
            TRenderer::AddReleaseHook(&TSprite::ReleaseHitTestTexture);
            gReleaseHookAdded = true;
        }
    }
    // Held here: drawing may destroy the last sprite and with it the shared one.
    const boost::shared_ptr<TTexture> target = shared;

    if (!renderer->BeginRenderTarget(target)) return false;
    renderer->FillRect(TRect(1, 1, 2, 2), TVec4(0, 0, 0, 0));
    {
        T2dScope scope;
        T2dScope::Begin(scope);
        // The tested point lands on pixel (1, 1).
        TDrawParams shifted = parent;
        shifted.blendMode = TEffect::kBlendNormalSeparateAlpha;
        shifted.transform(2, 0) -= float(point.x) - 1.0f;
        shifted.transform(2, 1) -= float(point.y) - 1.0f;
        Draw(shifted, levels);
        T2dScope::End(scope);
    }
    renderer->EndRenderTarget();

    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (!target->Lock(&pixels, &pitch, 1)) return false;
    const bool readable = pixels && pitch >= 2;
    const int alpha = readable ? int(pixels[pitch + 1] >> 24) : 0;
    target->Unlock();
    if (!readable) return false;

    // A 16-bit target keeps only four bits of alpha.
    if (alphaThreshold > 240 && renderer->LookupResource("16bitmode").toInt() != 0) {
        alphaThreshold = alphaThreshold / 16 * 16;
    }
    return alpha >= alphaThreshold;
}

void TSprite::SetTexture(const boost::shared_ptr<TTexture>& texture) { mTexture = texture; }

bool TSprite::SortChildren() {
    // The order is worked out on one array of depths, each read once:
    // comparing through the children's pointers would wander all over memory.
    // An empty pointer sorts first, as the list's own ordering has it. The
    // arrays are kept from sort to sort, as fresh memory of their size costs a
    // page fault a page; the walks count the children rather than compare
    // list positions.
    static thread_local std::vector<uint32_t> depths;
    static thread_local std::vector<uint32_t> positions;
    static thread_local std::vector<uint32_t> scratch;
    static thread_local std::vector<boost::shared_ptr<TSprite>> moved;
    const size_t count = size_t(mChildren.size());
    depths.resize(count);
    moved.resize(count);
    positions.clear();
    TChildList::TIterator it = mChildren.begin();
    for (size_t i = 0; i < count; ++i, ++it) {
        if (*it) {
            depths[i] = uint32_t(int64_t((*it)->mDepth) - int64_t(INT32_MIN));
            positions.push_back(uint32_t(i));
        }
        moved[i] = std::move(*it);
    }
    SortPositionsByDepth(depths, positions, scratch);
    // The empty ones (left empty by the move) first, then the sorted rest.
    const size_t empty = count - positions.size();
    it = mChildren.begin();
    for (size_t i = 0; i < empty; ++i, ++it) it->reset();
    for (const uint32_t position : positions) {
        *it = std::move(moved[position]);
        ++it;
    }
    mChildrenAdded = false;
    mChildOrderStale = false;
    return true;
}

int32_t TSprite::GetLiveCount() { return gLiveCount.load(); }

boost::shared_ptr<TTexture> TSprite::PeekHitTestTexture() { return HitTestTexture(); }

void TSprite::ReleaseHitTestTexture() {
    // Moved out first: the texture's destructor must not find itself still shared.
    boost::shared_ptr<TTexture> released;
    released.swap(HitTestTexture());
}

}  // namespace KS50
