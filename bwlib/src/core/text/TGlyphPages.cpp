#include "core/text/TGlyphPages.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/render/TDrawCache.h"
#include "core/render/TEffect.h"
#include "core/render/TRenderer.h"
#include "core/render/TRendererImpl.h"
#include "core/render/TTextureTracker.h"
#include "core/texture/TSurfaceTexture.h"

namespace KS50 {

namespace {

// Shelves are made in steps of this many rows, so glyphs of one size share them.
constexpr int kShelfStep = 4;

// A texel of coverage level (white, alpha as the drawer's table gives it for
// an opaque colour): quad colour x texel is then exactly the span's colour.
uint32_t Texel(int level) {
    const uint32_t alpha = level < 16 ? 255u * 16u * uint32_t(level + 1) / 256u : 255u * 255u / 256u;
    return alpha << 24 | 0x00FFFFFFu;
}

}  // namespace

TGlyphPages::TGlyphPages() = default;

TGlyphPages::~TGlyphPages() = default;

bool TGlyphPages::IsUsable() {
    TRenderer* renderer = TRenderer::PeekInstance();
    if (!renderer || !renderer->IsIn2d() || !renderer->GetImpl() || !renderer->GetImpl()->SamplesTextures())
        return false;
    const boost::shared_ptr<T2dEffect>& effect = renderer->Get2dEffect();
    if (!effect) return false;
    // Other modes would change the screen under the quads' empty texels.
    const int32_t blend = effect->GetBlendMode();
    return blend == TEffect::kBlendNormal || blend == TEffect::kBlendAdditive ||
           blend == TEffect::kBlendNormalSeparateAlpha;
}

size_t TGlyphPages::GetPageBytes() const {
    size_t bytes = 0;
    for (const TPage& page : mPages) {
        boost::shared_ptr<TTexture> texture = page.texture;
        bytes += static_cast<size_t>(std::max<int32_t>(0, TTextureTracker::ImageBytes(texture)));
    }
    return bytes;
}

bool TGlyphPages::Draw(const TSpan* all, uint32_t id, uint32_t count, int x, int y,
                       const TColor32 tintColors[kTints]) {
    if (const TRenderer* renderer = TRenderer::PeekInstance()) {
        if (renderer->GetFramesBegun() != mFrame) {
            mFrame = renderer->GetFramesBegun();
            PlaceLateShapes(all);
        }
    }
    const TShape* shape = Place(id, all + id, count);
    if (!shape) return false;
    if (shape->page < 0) return true;
    TPage& page = mPages[shape->page];
    page.lastUse = ++mClock;
    for (int i = 0; i < shape->layerCount; ++i) {
        const TLayer& layer = shape->layers[i];
        const TColor32 color = tintColors[layer.tint];
        // A colour without alpha leaves the screen as it is.
        if (color.GetAlpha() == 0) continue;
        Queue(page, layer, x, y, color);
    }
    return true;
}

const TGlyphPages::TShape* TGlyphPages::Place(uint32_t id, const TSpan* spans, uint32_t count) {
    if (id < mShapeOf.size() && mShapeOf[id] >= 0) return &mShapes[mShapeOf[id]];
    if (id < mShapeOf.size() && mShapeOf[id] == kLate) return nullptr;

    // The box of each tint's spans; each tint is a layer of its own, drawn in
    // tint order as the spans were.
    int left[kTints], right[kTints], top[kTints], bottom[kTints];
    for (int t = 0; t < kTints; ++t) {
        left[t] = top[t] = std::numeric_limits<int>::max();
        right[t] = bottom[t] = std::numeric_limits<int>::min();
    }
    for (uint32_t i = 0; i < count; ++i) {
        const TSpan& s = spans[i];
        if (s.end <= s.start || s.tint >= kTints) continue;
        left[s.tint] = std::min<int>(left[s.tint], s.start);
        right[s.tint] = std::max<int>(right[s.tint], s.end);
        top[s.tint] = std::min<int>(top[s.tint], s.row);
        bottom[s.tint] = std::max<int>(bottom[s.tint], s.row + 1);
    }
    TShape shape{};
    int blockWidth = 0, blockHeight = 0;
    for (int t = 0; t < kTints; ++t) {
        if (right[t] <= left[t]) continue;
        TLayer& layer = shape.layers[shape.layerCount++];
        layer.x = static_cast<int16_t>(left[t]);
        layer.y = static_cast<int16_t>(top[t]);
        layer.width = static_cast<int16_t>(std::min(right[t] - left[t], kPageSide + 1));
        layer.height = static_cast<int16_t>(std::min(bottom[t] - top[t], kPageSide + 1));
        layer.tint = static_cast<uint8_t>(t);
        blockWidth = std::max<int>(blockWidth, layer.width);
        blockHeight += layer.height + (blockHeight ? 1 : 0);
    }
    if (blockWidth > kPageSide || blockHeight > kPageSide) return nullptr;

    if (shape.layerCount == 0) {
        // Nothing to draw (a space): remembered without a place.
        shape.page = -1;
        return Remember(id, shape);
    }
    const auto late = [&] {
        if (id >= mShapeOf.size()) mShapeOf.resize(id + 1, -1);
        mShapeOf[id] = kLate;
        mLate.push_back(TLate{id, count});
        return nullptr;
    };
    int pageIndex = -1, blockX = 0, blockY = 0;
    bool roomOnADrawnPage = false;
    for (size_t i = 0; i < mPages.size() && pageIndex < 0; ++i) {
        if (DrawnThisFrame(mPages[i])) {
            roomOnADrawnPage =
                roomOnADrawnPage || Allocate(mPages[i], blockWidth, blockHeight, blockX, blockY, false);
        } else if (Allocate(mPages[i], blockWidth, blockHeight, blockX, blockY)) {
            pageIndex = static_cast<int>(i);
        }
    }
    if (pageIndex < 0 && roomOnADrawnPage) return late();
    if (pageIndex < 0) {
        const size_t pageBytes = static_cast<size_t>(kPageSide) * kPageSide * 4;
        if (mPages.empty() || GetPageBytes() + pageBytes <= mBudget) pageIndex = MakePage();
        if (pageIndex < 0 && !mPages.empty()) {
            // The least recently drawn page starts afresh; one drawn from in
            // this frame only in the next.
            for (size_t i = 0; i < mPages.size(); ++i) {
                if (DrawnThisFrame(mPages[i])) continue;
                if (pageIndex < 0 || mPages[i].lastUse < mPages[pageIndex].lastUse)
                    pageIndex = static_cast<int>(i);
            }
            if (pageIndex < 0) return late();
            Empty(pageIndex);
        }
        if (pageIndex < 0 || !Allocate(mPages[pageIndex], blockWidth, blockHeight, blockX, blockY))
            return nullptr;
    }

    TPage& page = mPages[pageIndex];
    shape.page = pageIndex;
    int layerY = blockY;
    for (int i = 0; i < shape.layerCount; ++i) {
        TLayer& layer = shape.layers[i];
        layer.pageX = static_cast<int16_t>(blockX);
        layer.pageY = static_cast<int16_t>(layerY);
        layerY += layer.height + 1;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const TSpan& s = spans[i];
        if (s.end <= s.start || s.tint >= kTints) continue;
        for (int l = 0; l < shape.layerCount; ++l) {
            const TLayer& layer = shape.layers[l];
            if (layer.tint != s.tint) continue;
            uint32_t* row = page.pixels.data() +
                            static_cast<size_t>(layer.pageY + s.row - layer.y) * kPageSide + layer.pageX -
                            layer.x;
            std::fill(row + s.start, row + s.end, Texel(s.level));
        }
    }
    page.dirty = true;
    page.shapes.push_back(id);
    return Remember(id, shape);
}

const TGlyphPages::TShape* TGlyphPages::Remember(uint32_t id, const TShape& shape) {
    int32_t slot;
    if (mFreeShapes.empty()) {
        slot = static_cast<int32_t>(mShapes.size());
        mShapes.push_back(shape);
    } else {
        slot = mFreeShapes.back();
        mFreeShapes.pop_back();
        mShapes[slot] = shape;
    }
    if (id >= mShapeOf.size()) mShapeOf.resize(id + 1, -1);
    mShapeOf[id] = slot;
    return &mShapes[slot];
}

bool TGlyphPages::Allocate(TPage& page, int width, int height, int& x, int& y, bool take) {
    // One free texel after each block keeps neighbours apart.
    const int w = width + 1;
    const int h = (height + kShelfStep) / kShelfStep * kShelfStep;
    for (TShelf& shelf : page.shelves) {
        if (shelf.height == h && shelf.x + w <= kPageSide) {
            x = shelf.x;
            y = shelf.top;
            if (take) shelf.x += w;
            return true;
        }
    }
    if (page.used + h > kPageSide || w > kPageSide) return false;
    if (!take) return true;
    page.shelves.push_back(TShelf{page.used, h, w});
    x = 0;
    y = page.used;
    page.used += h;
    return true;
}

bool TGlyphPages::DrawnThisFrame(const TPage& page) const {
    const TRenderer* renderer = TRenderer::PeekInstance();
    return page.drawn && renderer && page.drawnFrame == renderer->GetFramesBegun();
}

void TGlyphPages::PlaceLateShapes(const TSpan* all) {
    if (mLate.empty()) return;
    std::vector<TLate> late;
    late.swap(mLate);
    for (const TLate& shape : late) {
        if (mShapeOf[shape.id] != kLate) continue;
        mShapeOf[shape.id] = -1;
        Place(shape.id, all + shape.id, shape.count);
    }
}

int TGlyphPages::MakePage() {
    TPage page;
    page.texture =
        TSurfaceTexture::CreateBlank(kPageSide, kPageSide, true, TSurfaceTexture::kBlankPlain, true, false);
    if (!page.texture) return -1;
    page.pixels.assign(static_cast<size_t>(kPageSide) * kPageSide, 0u);
    page.dirty = true;
    mPages.push_back(std::move(page));
    return static_cast<int>(mPages.size()) - 1;
}

void TGlyphPages::Empty(int index) {
    TPage& page = mPages[index];
    // Quads drawn from the page so far must reach the device before it changes.
    if (mQueuedPage == index) Submit();
    if (TRenderer* renderer = TRenderer::PeekInstance()) {
        if (TDrawCache* cache = renderer->GetDrawCache()) cache->Flush();
    }
    for (uint32_t id : page.shapes) {
        mFreeShapes.push_back(mShapeOf[id]);
        mShapeOf[id] = -1;
    }
    page.shapes.clear();
    page.shelves.clear();
    page.used = 0;
    std::fill(page.pixels.begin(), page.pixels.end(), 0u);
    page.dirty = true;
}

void TGlyphPages::Forget() {
    Submit();
    for (size_t i = 0; i < mPages.size(); ++i) Empty(static_cast<int>(i));
    mLate.clear();
    mShapeOf.clear();
    mShapes.clear();
    mFreeShapes.clear();
}

boost::shared_ptr<TTexture> TGlyphPages::GetPageTexture(int index) const {
    if (index < 0 || index >= static_cast<int>(mPages.size())) return boost::shared_ptr<TTexture>();
    return mPages[index].texture;
}

void TGlyphPages::Upload(TPage& page) {
    page.dirty = false;
    // Draws the device has not finished may still read the page: writing over
    // its texture would wait for all of them (a whole frame's rasterising on
    // a busy software driver). A fresh texture takes the pixels instead; the
    // old one goes once those draws are done with it. A texture given up
    // earlier is no cheaper: a software driver may still count it as read by
    // a queued frame and waits for that frame as well.
    if (page.drawn) {
        boost::shared_ptr<TSurfaceTexture> fresh =
            TSurfaceTexture::CreateBlank(kPageSide, kPageSide, true, TSurfaceTexture::kBlankPlain, true, false);
        if (fresh) page.texture = std::move(fresh);
        page.drawn = false;
    }
    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (!page.texture->Lock(&pixels, &pitch, 2)) return;
    for (int row = 0; row < kPageSide; ++row)
        std::memcpy(pixels + static_cast<size_t>(row) * pitch,
                    page.pixels.data() + static_cast<size_t>(row) * kPageSide, kPageSide * sizeof(uint32_t));
    page.texture->Unlock();
    ++mUploads;
}

void TGlyphPages::Queue(const TPage& page, const TLayer& layer, int x, int y, TColor32 color) {
    const int index = static_cast<int>(&page - mPages.data());
    if (mQuadCount > 0 && (mQueuedPage != index || mQuadCount == kQuadCapacity)) Submit();
    mQueuedPage = index;
    const float x0 = static_cast<float>(x + layer.x), y0 = static_cast<float>(y + layer.y);
    const float x1 = x0 + layer.width, y1 = y0 + layer.height;
    constexpr float kTexel = 1.0f / kPageSide;
    const float u0 = layer.pageX * kTexel, v0 = layer.pageY * kTexel;
    const float u1 = (layer.pageX + layer.width) * kTexel, v1 = (layer.pageY + layer.height) * kTexel;
    // Two triangles in the order the batch turns a quad into, so the back
    // end can send its four corners.
    const float corners[4][4] = {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}};
    static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
    TScreenVert* v = mQuads + mQuadCount * 6;
    for (int i = 0; i < 6; ++i) {
        const float* c = corners[kOrder[i]];
        v[i].x = c[0];
        v[i].y = c[1];
        v[i].z = 0.1f;
        v[i].w = 1.0f;
        v[i].color = color;
        v[i].u = c[2];
        v[i].v = c[3];
    }
    ++mQuadCount;
}

void TGlyphPages::Submit() {
    if (mQuadCount == 0) return;
    const int count = mQuadCount;
    mQuadCount = 0;
    TRenderer* renderer = TRenderer::PeekInstance();
    if (!renderer || mQueuedPage < 0 || mQueuedPage >= static_cast<int>(mPages.size())) return;
    const boost::shared_ptr<T2dEffect>& effect = renderer->Get2dEffect();
    if (!effect) return;
    TPage& page = mPages[mQueuedPage];
    if (page.dirty) Upload(page);
    page.drawn = true;
    page.drawnFrame = renderer->GetFramesBegun();
    if (!mApplied) {
        mSavedFilter = effect->GetFilter();
        mApplied = true;
    }
    effect->SetTexture(page.texture);
    // Quads lie on whole pixels: each pixel takes exactly its texel.
    effect->SetFilter(TBasicEffect::kFilterNearest);
    renderer->DrawVertices(kPrimTriangleList, TVertexSet(mQuads, count * 6));
}

void TGlyphPages::Finish() {
    Submit();
    if (!mApplied) return;
    mApplied = false;
    TRenderer* renderer = TRenderer::PeekInstance();
    if (!renderer) return;
    if (const boost::shared_ptr<T2dEffect>& effect = renderer->Get2dEffect()) {
        effect->SetFilter(mSavedFilter);
        effect->SetTexture(boost::shared_ptr<TTexture>());
    }
}

}  // namespace KS50
