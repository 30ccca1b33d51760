#pragma once

#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/foundation/TColor32.h"
#include "core/render/TRenderTypes.h"

namespace KS50 {

class TSurfaceTexture;
class TTexture;

// The vector drawer's screen path: each rasterised shape's spans are written
// once into a glyph page (a texture shared by many glyphs) and the shape is
// drawn as one textured quad per colour it uses, so a text reaches the screen
// in a few batched draws. A page holds coverage only (white, alpha by
// coverage level); the quad's colour carries the tint's colour and alpha, so
// colour and fades never rasterise again. Pages are made on demand and the
// least recently drawn one is emptied when the byte budget is spent.
// Main thread only, inside a 2D block.
class TGlyphPages {
public:
    // One cached shape's span record: x start, x end (pixels from the glyph's
    // pixel x), row (pixels from its pixel y), coverage level, tint.
    struct TSpan {
        int16_t start, end, row;
        uint8_t level, tint;
    };

    static constexpr int kPageSide = 512;
    static constexpr int kTints = 4;
    // Quads a submission holds at most.
    static constexpr int kQuadCapacity = 2048;
    static constexpr size_t kDefaultBudget = 8u * kPageSide * kPageSide * 4;

    TGlyphPages();
    ~TGlyphPages();
    TGlyphPages(const TGlyphPages&) = delete;
    TGlyphPages& operator=(const TGlyphPages&) = delete;

    // Whether the screen path can draw with pages now: the renderer's back
    // end samples textures, a 2D block is open and the 2D effect blends so
    // that a texel without coverage leaves the screen as it was.
    static bool IsUsable();

    // Queues the quads of the shape cached under id, whose spans are records
    // id .. id + count - 1 of all (the drawer's span records, every shape's),
    // at pixel (x, y), in the tints' colours (level 15 of each tint's table).
    // False when the shape is not on a page now; the caller then draws its
    // spans. A new shape whose page was already drawn from in this frame
    // waits for the next frame: writing the page then would need a texture
    // of its own for every such text in the frame (a zeroed megabyte each on
    // software drivers), so it is placed, with the frame's other late
    // shapes, before the next frame's first draw from the pages.
    bool Draw(const TSpan* all, uint32_t id, uint32_t count, int x, int y, const TColor32 tintColors[kTints]);
    bool HasPending() const { return mQuadCount > 0; }
    // Draws the queued quads; the 2D effect keeps the page and its filter
    // until Finish, so consecutive submissions batch together.
    void Submit();
    // Submits and gives the 2D effect back its filter and no texture.
    void Finish();
    // Forgets every shape (the span records they came from are gone).
    void Forget();

    size_t GetBudget() const { return mBudget; }
    void SetBudget(size_t bytes) { mBudget = bytes; }
    size_t GetPageBytes() const;
    int GetPageCount() const { return static_cast<int>(mPages.size()); }
    size_t GetShapeCount() const { return mShapes.size() - mFreeShapes.size(); }
    // Pages uploaded since the pages were made.
    int GetUploads() const { return mUploads; }
    // The texture the page's next quads sample.
    boost::shared_ptr<TTexture> GetPageTexture(int index) const;

private:
    struct TShelf {
        int top, height, x;
    };
    struct TPage {
        boost::shared_ptr<TSurfaceTexture> texture;
        std::vector<uint32_t> pixels;
        std::vector<TShelf> shelves;
        int used = 0;
        bool dirty = false;
        // Drawn from since its last upload.
        bool drawn = false;
        // The renderer's frame count at its last draw.
        uint64_t drawnFrame = 0;
        uint64_t lastUse = 0;
        std::vector<uint32_t> shapes;
    };
    struct TLayer {
        int16_t x, y, width, height;
        int16_t pageX, pageY;
        uint8_t tint;
    };
    struct TShape {
        int page;
        uint8_t layerCount;
        TLayer layers[kTints];
    };

    // The shape's place, made when it has none; null when it cannot be placed.
    const TShape* Place(uint32_t id, const TSpan* spans, uint32_t count);
    const TShape* Remember(uint32_t id, const TShape& shape);
    // A block's place on the page; only looked for, not taken, unless take.
    bool Allocate(TPage& page, int width, int height, int& x, int& y, bool take = true);
    bool DrawnThisFrame(const TPage& page) const;
    // Places the shapes that waited for this frame.
    void PlaceLateShapes(const TSpan* all);
    int MakePage();
    void Empty(int index);
    void Upload(TPage& page);
    void Queue(const TPage& page, const TLayer& layer, int x, int y, TColor32 color);

    std::vector<TPage> mPages;
    // Shapes by id (ids are span indices, so a table beats a hash).
    std::vector<int32_t> mShapeOf;
    std::vector<TShape> mShapes;
    std::vector<int32_t> mFreeShapes;
    // mShapeOf's mark for a shape waiting for the next frame.
    static constexpr int32_t kLate = -2;
    struct TLate {
        uint32_t id, count;
    };
    std::vector<TLate> mLate;
    // The renderer's frame count at the last Draw.
    uint64_t mFrame = 0;
    size_t mBudget = kDefaultBudget;
    uint64_t mClock = 0;
    int mUploads = 0;

    TScreenVert mQuads[kQuadCapacity * 6];
    int mQuadCount = 0;
    int mQueuedPage = -1;
    // The 2D effect's filter before the first submission since Finish.
    bool mApplied = false;
    int32_t mSavedFilter = 0;
};

}  // namespace KS50
