#pragma once

#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/foundation/TColor32.h"
#include "core/foundation/TVector.h"
#include "core/render/TRenderTypes.h"
#include "core/text/TGlyphPages.h"

namespace KS50 {

class TTexture;

// Draws small vector shapes given as a command stream (glyph outlines of
// ".mvec" fonts, the boxes of carets and underlines): scan-converts them in
// software with 4 x 4 samples per pixel, optionally stroking their edges
// with up to two widths, and turns the coverage into horizontal spans of one
// colour and alpha. Spans go to the renderer as line lists of screen-space
// vertices, or are blended into the pixels of a target texture. Spans of a
// shape are cached by its address, scale, rotation, strokes and sub-pixel
// phase, so a glyph seen before is replayed without scan conversion. On a
// back end that samples textures, cached shapes reach the screen as quads
// of glyph pages instead of line lists (TGlyphPages).
//
// Shape commands (16-bit values are signed little-endian, divided by 128):
//   1 new layer, 2 n fill A, 3 n fill B, 4 x y move, 5 x y line,
//   6 cx cy x y quadratic curve, 7 r g b define a colour, 8 end.
// Positions are quarter pixels relative to the point given to Begin. Main
// thread only.
class TBwMiniVecDraw {
public:
    static constexpr int kVertexCapacity = 256;
    static constexpr int kInitialEdges = 512;
    static constexpr int kInitialRows = 4096;
    // The row table stops growing here; rows beyond it are clipped.
    static constexpr int kMaxRows = 65536;
    static constexpr int kCells = 3200;
    // Past this many cached span records the span cache starts afresh.
    static constexpr size_t kMaxCachedSpans = 1 << 18;

    // Palette indices: 0 transparent, 1 the caller's main colour, 254 and
    // 255 the colours of strokes 1 and 0.
    enum : int { kPaletteMain = 1, kPaletteStroke1 = 254, kPaletteStroke0 = 255 };

    explicit TBwMiniVecDraw(int initialEdges = kInitialEdges);
    ~TBwMiniVecDraw();
    TBwMiniVecDraw(const TBwMiniVecDraw&) = delete;
    TBwMiniVecDraw& operator=(const TBwMiniVecDraw&) = delete;

    // The process's drawer, created on first use.
    static TBwMiniVecDraw* GetInstance();
    static TBwMiniVecDraw* PeekInstance();

    // What Flush calls after it has finished drawing into a target, so the
    // screen shows the change; the facade sets the window manager's redraw.
    // Process-wide; returns the request set before.
    using TRedrawRequest = void (*)();
    static TRedrawRequest SetRedrawRequest(TRedrawRequest request);

    // The colour of a palette index, its alpha multiplied by alphaFactor.
    // Indices share one of four tints: 255, 254, 1, and all others.
    void SetColor(int index, const TVec4& color, float alphaFactor);

    // Quarter pixels per shape unit.
    void SetScale(float x, float y) {
        mXScale = x;
        mYScale = y;
    }
    void SetRotation(float cosine, float sine) {
        mCos = cosine;
        mSin = sine;
    }
    // Pixels; 0 = no stroke. Stroke 1 is used only together with stroke 0.
    void SetStroke(int index, float width) { mStroke[index & 1] = width; }
    void SetItalic(bool italic) { mItalic = italic; }
    float GetXScale() const { return mXScale; }
    float GetYScale() const { return mYScale; }

    // Sets the origin (pixels) and the destination: an empty target draws to
    // the screen, untextured. A change of target finishes the old one first
    // and locks the new one. Always answers true.
    bool Begin(float x, float y, const boost::shared_ptr<TTexture>& target);
    // Draws a shape whose bytes stay in place (a font's outline) at x, y
    // quarter pixels from the origin, through the span cache.
    void DrawOutline(const uint8_t* shape, int x, int y);
    // Draws the box (x0, y0)-(x1, y1) in shape units filled with the main
    // colour; boxes are not cached.
    void DrawBox(float x0, float y0, float x1, float y1, int x, int y);
    // Sends pending vertices; unlocks and forgets a target.
    void Flush();

    // Whether screen drawing may use glyph pages (on by default). Process-wide;
    // returns the setting before.
    static bool SetGlyphPagesAllowed(bool allowed);
    // Null until the screen path first used glyph pages.
    TGlyphPages* GetGlyphPages() const { return mGlyphs.get(); }
    // Drops the glyph pages (their textures go with the graphics context).
    void ReleaseGlyphPages();

    int GetEdgeCapacity() const { return static_cast<int>(mEdges.size()); }
    // Edges the last scan-converted shape had.
    int GetEdgeCount() const { return mEdgeCount; }
    int GetRowCapacity() const { return static_cast<int>(mRowHeads.size()); }
    size_t GetCacheEntries() const { return mCache.size(); }
    // Memory the span cache holds: records and entries.
    size_t GetCacheBytes() const;

private:
    struct TEdge {
        float x0, y0, x1, y1;
        int nextInRow;
        float x;
        float slope;
        uint8_t index;
        uint8_t layer;
    };
    using TSpan = TGlyphPages::TSpan;
    // Compared bytewise: built zeroed.
    struct TKey {
        const uint8_t* shape;
        float xScale, yScale, stroke0, stroke1, cosine, sine;
        uint8_t xFraction, yFraction, italic, unused;
        bool operator==(const TKey& other) const;
    };
    struct TKeyHash {
        size_t operator()(const TKey& key) const;
    };
    struct TRange {
        uint32_t first, count;
    };

    void Draw(const uint8_t* shape, int x, int y, bool cache);
    void SizeRows();
    void ClipRows();
    // False when the edge array overflowed and the shape must start again.
    bool Interpret(const uint8_t* shape);
    void AddPiece(float ax, float ay, float bx, float by);
    void AddStroke(float ax, float ay, float bx, float by, float width, int stroke);
    void AddEdge(float ax, float ay, float bx, float by, int layer, uint8_t index);
    void ScanConvert();
    void AddSpan(int tint, int start, int end);
    void EmitRow(int relativeRow);
    void EmitSpan(int start, int end, int relativeRow, int level, int tint);
    void PutSpan(const TSpan& span);
    // Draws a cached shape from the glyph pages; false when it must go as spans.
    bool DrawGlyph(const TRange& range);
    void Submit();
    void BlendIntoTarget();

    TScreenVert mVertices[kVertexCapacity];
    int mVertexCount = 0;

    int mOriginX = 0, mOriginY = 0;
    int mXPhase = 0, mYPhase = 0;
    // The shape's pixel position and sub-pixel fraction for the current draw.
    int mGlyphX = 0, mGlyphY = 0;
    int mXFraction = 0, mYFraction = 0;

    float mXScale = 1, mYScale = 1;
    float mCos = 1, mSin = 0;
    float mStroke[2] = {0, 0};
    bool mItalic = false;

    std::vector<TEdge> mEdges;
    int mEdgeCount = 0;
    // The layer and palette index of the shape's edges being added.
    int mLayer = 2;
    uint8_t mFill = 0;
    bool mOverflow = false;
    std::vector<int> mRowHeads;
    int mRows = 0;
    int mRowOffset = 0;
    int mLowestRow = 0, mHighestRow = 0;
    // The rows of the table that land on the target; set for each draw. A
    // draw that lost rows to them is not cached.
    int mFirstVisibleRow = 0, mLastVisibleRow = 0;
    bool mClipped = false;
    std::vector<int> mActive;

    int8_t mCoverage[4][kCells + 1];
    bool mDirty[4] = {};
    int mLowCell = kCells, mHighCell = -1;

    TColor32 mTints[4][32];
    uint8_t mTintOf[256];

    std::unordered_map<TKey, TRange, TKeyHash> mCache;
    std::vector<TSpan> mSpans;
    bool mRecording = false;

    std::unique_ptr<TGlyphPages> mGlyphs;
    // Cached shapes go to the glyph pages (screen drawing, see Begin).
    bool mGlyphMode = false;

    boost::shared_ptr<TTexture> mTarget;
    uint32_t* mPixels = nullptr;
    int mPitch = 0, mTargetWidth = 0, mTargetHeight = 0;
};

// Deletes the process's drawer (engine teardown).
void ReleaseMiniVecDraw();

}  // namespace KS50
