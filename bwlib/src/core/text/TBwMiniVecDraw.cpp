/*
 * Turns a shape's command stream into runs of pixels with one tint and one coverage level. On a
 * cache miss the stream is read into an edge table bucketed by quarter-pixel row; the table is
 * then walked downwards, coverage is summed in a row of cells, and every four rows the cells are
 * read out as spans. Spans hold a tint and a level instead of a colour, so cached ones can be
 * replayed in new colours and at other whole-pixel positions. Begin has to precede drawing,
 * because it sets origin, phase and destination. Vertices wait in a shared buffer, and a target
 * stays locked, until Flush or a change of target.
 */
#include "core/text/TBwMiniVecDraw.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "core/foundation/SaturatedCast.h"
#include "core/render/TEffect.h"
#include "core/render/TRenderer.h"
#include "core/texture/TTexture.h"

namespace KS50 {

namespace {

TBwMiniVecDraw* gInstance = nullptr;
std::atomic<TBwMiniVecDraw::TRedrawRequest> gRedrawRequest{nullptr};
std::atomic<bool> gGlyphPagesAllowed{true};

// Registered with the renderer as a release hook. The test matters because the drawer may already
// have been deleted by the time the hook runs.
void ReleaseInstanceGlyphPages() {
    if (gInstance) gInstance->ReleaseGlyphPages();
}

// Cell 1600 is x = 0 of the shape; in quarter pixels.
constexpr int kCellOrigin = TBwMiniVecDraw::kCells / 2;
// 1600 * 4 = 6400: added to a quarter-pixel x so that shapes reaching left of their origin still
// get a cell index of zero or more.
constexpr int kQuarterOrigin = kCellOrigin * 4;
// These number the rows of mTints, mCoverage and mDirty. EmitRow goes through them in ascending
// order, so where tints share a partly covered pixel the strokes are blended first and the main
// colour last.
constexpr uint8_t kTintOfStroke0 = 0, kTintOfStroke1 = 1, kTintShape = 2, kTintMain = 3;

// Points are pairs (along the piece, across it) in units of the stroke width. Joined in order and
// closed, they form the outline of one stroked piece.
struct TCap {
    int count;
    float points[14][2];
};

// kS is the sine of 45 degrees and kH the sine of 60, which puts the cap points on a unit circle.
constexpr float kS = 0.70710677f;
constexpr float kH = 0.8660254f;
// Stroke ends: half the points around the start of a piece, half around its end.
constexpr TCap kCap6 = {6, {{0, 1}, {-1, 0}, {0, -1}, {0, -1}, {1, 0}, {0, 1}}};
constexpr TCap kCap10 = {10, {{0, 1}, {-kS, kS}, {-1, 0}, {-kS, -kS}, {0, -1}, {0, -1}, {kS, -kS}, {1, 0}, {kS, kS}, {0, 1}}};
constexpr TCap kCap14 = {14,
                         {{0, 1},
                          {-0.5f, kH},
                          {-kH, 0.5f},
                          {-1, 0},
                          {-kH, -0.5f},
                          {-0.5f, -kH},
                          {0, -1},
                          {0, -1},
                          {0.5f, -kH},
                          {kH, -0.5f},
                          {1, 0},
                          {kH, 0.5f},
                          {0.5f, kH},
                          {0, 1}}};

// A quarter-pixel position as an int, kept far inside the int range.
int Quarter(float v) {
    constexpr float kLimit = 1 << 28;
    // Written as a negated comparison so that a NaN, which fails every comparison, also ends here
    // and never reaches lround.
    if (!(v > -kLimit)) return -(1 << 28);
    if (v > kLimit) return 1 << 28;
    return static_cast<int>(std::lround(v));
}

// A pixel origin as an int, as far inside the range as the quarter positions.
int Origin(float v) { return std::max(-(1 << 28), std::min(1 << 28, SaturatedInt32(v))); }

// The cast to 16 bits restores the sign: bytes 80 01 (hex) give 384 / 128 = 3.0, and 80 FF give
// -128 / 128 = -1.0.
float Operand(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8) / 128.0f; }

}  // namespace

bool TBwMiniVecDraw::TKey::operator==(const TKey& other) const {
    // Word by word, inline: a library call per probe costs more than the compare.
    const uint8_t* a = reinterpret_cast<const uint8_t*>(this);
    // Padding and the unused byte take part in the comparison, so both keys must have been zeroed
    // before they were filled. Comparing bits also means 0.0 and -0.0 are different keys, while a
    // NaN scale still finds its own entry.
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&other);
    uint64_t differ = 0;
    for (size_t i = 0; i < sizeof(TKey); i += sizeof(uint64_t)) {
        uint64_t x, y;
        std::memcpy(&x, a + i, sizeof(x));
        std::memcpy(&y, b + i, sizeof(y));
        differ |= x ^ y;
    }
    return differ == 0;
}

size_t TBwMiniVecDraw::TKeyHash::operator()(const TKey& key) const {
    // A word at a time: every glyph of every frame looks its key up.
    static_assert(sizeof(TKey) % sizeof(uint64_t) == 0, "the key is whole words");
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i < sizeof(TKey); i += sizeof(uint64_t)) {
        uint64_t word;
        std::memcpy(&word, reinterpret_cast<const uint8_t*>(&key) + i, sizeof(word));
        hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
        // Multiplication carries changes upwards only; the shift brings the high bits back down,
        // where the cast to a narrower size_t and the choice of bucket can see them.
        hash ^= hash >> 29;
    }
    return static_cast<size_t>(hash);
}

// At least 16 edges, because Interpret makes room by doubling the size: starting from zero it
// would never grow and Draw would retry for ever.
TBwMiniVecDraw::TBwMiniVecDraw(int initialEdges)
    : mEdges(static_cast<size_t>(std::max(initialEdges, 16))), mRowHeads(kInitialRows, -1) {
    std::memset(mCoverage, 0, sizeof(mCoverage));
    // Every palette index begins as the shape tint and three are then singled out, so all the
    // colours a shape defines beyond index 1 share one tint entry until they reach the stroke
    // indices.
    std::memset(mTintOf, kTintShape, sizeof(mTintOf));
    mTintOf[kPaletteStroke0] = kTintOfStroke0;
    mTintOf[kPaletteStroke1] = kTintOfStroke1;
    mTintOf[kPaletteMain] = kTintMain;
    // Depth and w are the same for every span vertex, so they are set once here; PutSpan writes
    // only x, y and colour.
    for (int i = 0; i < kVertexCapacity; ++i) {
        mVertices[i].z = 0.1f;
        mVertices[i].w = 1.0f;
    }
}

TBwMiniVecDraw::~TBwMiniVecDraw() {
    // mPixels is non-null only while a lock is held. Vertices still waiting are dropped here, so
    // call Flush first if they matter.
    if (mTarget && mPixels) mTarget->Unlock();
}

TBwMiniVecDraw* TBwMiniVecDraw::GetInstance() {
    if (!gInstance) gInstance = new TBwMiniVecDraw();
    return gInstance;
}

TBwMiniVecDraw* TBwMiniVecDraw::PeekInstance() { return gInstance; }

void ReleaseMiniVecDraw() {
    delete gInstance;
    // Cleared so that the release hook finds nothing to do and a later GetInstance builds a new
    // drawer.
    gInstance = nullptr;
}

TBwMiniVecDraw::TRedrawRequest TBwMiniVecDraw::SetRedrawRequest(TRedrawRequest request) {
    return gRedrawRequest.exchange(request);
}

void TBwMiniVecDraw::SetColor(int index, const TVec4& color, float alphaFactor) {
    const TColor32 bytes(color);
    // A negative or NaN product fails the test below and becomes alpha 0.
    const float scaled = bytes.GetAlpha() * alphaFactor;
    const int alpha = scaled > 0 ? std::min(255, static_cast<int>(scaled)) : 0;
    TColor32* table = mTints[mTintOf[index & 255]];
    for (int level = 0; level < 32; ++level) {
        // A level is the number of covered samples less one. With alpha 255, level 0 (one sample
        // of 16) gives 255 * 16 / 256 = 15, level 7 gives 127 and level 15 the full 255. Levels
        // from 16 up get almost the full alpha, 254 here.
        const int a = level < 16 ? alpha * 16 * (level + 1) / 256 : alpha * 255 / 256;
        table[level] = TColor32(static_cast<uint8_t>(bytes.GetRed()), static_cast<uint8_t>(bytes.GetGreen()),
                                static_cast<uint8_t>(bytes.GetBlue()), static_cast<uint8_t>(a));
    }
}

bool TBwMiniVecDraw::Begin(float x, float y, const boost::shared_ptr<TTexture>& target) {
    mOriginX = Origin(x);
    mOriginY = Origin(y);
    // The remainder keeps the sign of x, so the phase runs from -3 to 3. Draw adds it before
    // splitting pixels from fraction, which turns a negative phase into a step one pixel back.
    mXPhase = SaturatedInt32(4.0 * x) % 4;
    mYPhase = SaturatedInt32(4.0 * y) % 4;
    if (!target) {
        if (TRenderer* renderer = TRenderer::PeekInstance()) {
            if (boost::shared_ptr<T2dEffect> effect = renderer->Get2dEffect())
                effect->SetTexture(boost::shared_ptr<TTexture>());
        }
    }
    // Vertices hold absolute positions, so those already queued are unaffected by the new origin
    // and Flush can still deliver them to the old destination. When the target is the same as
    // before, its lock is simply kept.
    if (target != mTarget) {
        Flush();
        if (target) {
            mTarget = target;
            mPixels = nullptr;
            // After a failed lock the target is still remembered but mPixels stays null: spans for
            // it are discarded in BlendIntoTarget, and Flush neither unlocks it nor asks for a
            // redraw.
            if (!target->Lock(&mPixels, &mPitch, 0)) mPixels = nullptr;
            mTargetWidth = target->GetWidth();
            mTargetHeight = target->GetHeight();
        }
    }
    // Decided anew at every Begin, so a changed setting takes effect with the next one and not in
    // the middle of a run of draws.
    mGlyphMode = !target && gGlyphPagesAllowed.load() && TGlyphPages::IsUsable();
    if (mGlyphMode && !mGlyphs) {
        mGlyphs.reset(new TGlyphPages());
        // The hook is added whenever pages are created, including after a release, so that they
        // can be dropped when the renderer lets go of its resources.
        TRenderer::AddReleaseHook(&ReleaseInstanceGlyphPages);
    }
    return true;
}

bool TBwMiniVecDraw::SetGlyphPagesAllowed(bool allowed) { return gGlyphPagesAllowed.exchange(allowed); }

void TBwMiniVecDraw::ReleaseGlyphPages() {
    mGlyphs.reset();
    // DrawGlyph uses mGlyphs without a test, so the mode must go off together with the pages; the
    // next Begin may turn it on again.
    mGlyphMode = false;
}

void TBwMiniVecDraw::Flush() {
    // Must come before Unlock, as blending writes through mPixels. The redraw request comes last,
    // when the target is already unlocked and forgotten, so whatever it calls finds no drawing in
    // progress.
    Submit();
    if (!mTarget) return;
    const bool drawn = mPixels != nullptr;
    if (drawn) mTarget->Unlock();
    mPixels = nullptr;
    mTarget.reset();
    if (drawn) {
        if (TRedrawRequest request = gRedrawRequest.load()) request();
    }
}

void TBwMiniVecDraw::DrawOutline(const uint8_t* shape, int x, int y) { Draw(shape, x, y, true); }

void TBwMiniVecDraw::DrawBox(float x0, float y0, float x1, float y1, int x, int y) {
    // Two bytes of fill, five points of five bytes each (one move, then four lines back to the
    // first corner) and the end command: 28 bytes.
    uint8_t shape[2 + 5 * 5 + 1];
    uint8_t* p = shape;
    *p++ = 2;
    *p++ = kPaletteMain;
    const float corners[5][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    for (int i = 0; i < 5; ++i) {
        *p++ = i == 0 ? 4 : 5;
        for (float v : corners[i]) {
            // Held to the 16-bit range the format can store: a coordinate of 300 would be 38400
            // and is stored as 32767, just under 256 units.
            const float stored = std::max(-32768.0f, std::min(32767.0f, v * 128.0f));
            const uint16_t bits = static_cast<uint16_t>(static_cast<int16_t>(stored));
            *p++ = static_cast<uint8_t>(bits & 0xFF);
            *p++ = static_cast<uint8_t>(bits >> 8);
        }
    }
    *p = 8;
    // The box lives on this stack: its address says nothing about its shape.
    Draw(shape, x, y, false);
}

size_t TBwMiniVecDraw::GetCacheBytes() const {
    // An estimate: each map node is charged two pointers of overhead on top of its key and range.
    return mSpans.capacity() * sizeof(TSpan) +
           mCache.size() * (sizeof(TKey) + sizeof(TRange) + 2 * sizeof(void*)) + mCache.bucket_count() * sizeof(void*);
}

void TBwMiniVecDraw::Draw(const uint8_t* shape, int x, int y, bool cache) {
    if (!shape) return;
    // The clamp to 2^30 and the 64-bit sum leave room for the phase, and the pixel position fits
    // an int again after the shift. Shift and mask round downwards for negative values too: -3
    // becomes pixel -1 with fraction 1, as -4 + 1 = -3.
    const int64_t quarterX = static_cast<int64_t>(std::max(-(1 << 30), std::min(1 << 30, x))) + mXPhase;
    const int64_t quarterY = static_cast<int64_t>(std::max(-(1 << 30), std::min(1 << 30, y))) + mYPhase;
    mGlyphX = static_cast<int>(quarterX >> 2);
    mXFraction = static_cast<int>(quarterX & 3);
    mGlyphY = static_cast<int>(quarterY >> 2);
    mYFraction = static_cast<int>(quarterY & 3);

    TKey key;
    // Clears the padding as well, which hashing and comparison both read. Tints, origin and target
    // are left out of the key on purpose: recorded spans are relative to the glyph's pixel and
    // name tints, so they hold for all of these.
    std::memset(&key, 0, sizeof(key));
    key.shape = shape;
    key.xScale = mXScale;
    key.yScale = mYScale;
    key.stroke0 = mStroke[0];
    key.stroke1 = mStroke[1];
    key.cosine = mCos;
    key.sine = mSin;
    key.xFraction = static_cast<uint8_t>(mXFraction);
    key.yFraction = static_cast<uint8_t>(mYFraction);
    key.italic = mItalic;

    if (cache) {
        auto it = mCache.find(key);
        if (it != mCache.end()) {
            const TRange range = it->second;
            // If the pages decline the shape, the same recorded spans are sent as lines instead.
            if (mGlyphMode && DrawGlyph(range)) return;
            for (uint32_t i = 0; i < range.count; ++i) PutSpan(mSpans[range.first + i]);
            return;
        }
        // Rotating text makes new keys every frame: past the limit the cache
        // starts afresh rather than growing without end.
        if (mSpans.size() >= kMaxCachedSpans) {
            // Ranges index into mSpans, so map and records have to be cleared together. The glyph
            // pages were given the same positions, which new shapes will now reuse, so they must
            // forget them too. The limit is tested before conversion, so the last shape recorded
            // may run past it.
            mCache.clear();
            mSpans.clear();
            if (mGlyphs) mGlyphs->Forget();
        }
    }

    // The order is fixed: ClipRows needs the row count and offset from SizeRows, and AddEdge needs
    // the visible rows. Interpret returns false after enlarging the edge array, for example from
    // 512 to 1024, and is repeated until the shape fits.
    SizeRows();
    ClipRows();
    while (!Interpret(shape)) {
    }
    // A shape cut by the target is not cached: its spans lack the cut rows.
    mRecording = cache && !mClipped;
    const size_t first = mSpans.size();
    ScanConvert();
    const bool recorded = mRecording;
    mRecording = false;
    if (!recorded) return;
    const TRange range{static_cast<uint32_t>(first), static_cast<uint32_t>(mSpans.size() - first)};
    // A shape without any spans is stored as well, with a count of 0, so a blank glyph is not
    // converted again.
    mCache[key] = range;
    // In glyph mode the spans were only recorded.
    if (mGlyphMode && !DrawGlyph(range)) {
        for (uint32_t i = 0; i < range.count; ++i) PutSpan(mSpans[range.first + i]);
    }
}

// Submitting waiting spans before a glyph, together with Submit finishing glyphs before spans,
// keeps the drawing order: glyphs queued at any time are older than the spans queued.
bool TBwMiniVecDraw::DrawGlyph(const TRange& range) {
    if (range.count == 0) return true;
    // Spans already queued are drawn first, as they came first.
    if (mVertexCount > 0) Submit();
    // Level 15 stands for all 16 samples covered, so these are the tints with their alpha
    // unreduced.
    const TColor32 colors[4] = {mTints[0][15], mTints[1][15], mTints[2][15], mTints[3][15]};
    return mGlyphs->Draw(mSpans.data(), range.first, range.count, mOriginX + mGlyphX,
                         mOriginY + mGlyphY, colors);
}

void TBwMiniVecDraw::SizeRows() {
    // Stored coordinates lie within 256 units of zero, and the table gives at least 512 rows per
    // unit of scale on either side. A scale of 2.5 gives floor(3.5) * 1024 = 3072 rows, 1536 each
    // way, where 256 * 2.5 needs 640. A negative or NaN scale counts as 0.
    const double wanted = std::floor(1.0 + std::max(0.0, static_cast<double>(mYScale))) * 1024.0;
    mRows = static_cast<int>(std::min(wanted, static_cast<double>(kMaxRows)));
    // The table grows but does not shrink. Between draws every head is -1, since ScanConvert
    // resets each row it passes, so a table that is large enough needs no clearing.
    if (mRows > static_cast<int>(mRowHeads.size())) {
        size_t size = mRowHeads.size();
        while (static_cast<int>(size) < mRows) size *= 2;
        mRowHeads.assign(std::min(size, static_cast<size_t>(kMaxRows)), -1);
    }
    // The table row of y = 0 in the shape; rows above it hold negative y.
    mRowOffset = mRows / 2;
}

void TBwMiniVecDraw::ClipRows() {
    mFirstVisibleRow = 0;
    mLastVisibleRow = mRows - 1;
    if (!mTarget) return;
    // Table row r is quarter row r - offset + fraction of the shape, whose
    // top pixel row lies at origin + glyph on the target.
    const int64_t top = static_cast<int64_t>(mOriginY) + mGlyphY;
    // With a target 100 pixels high, the glyph at pixel row 10, fraction 0 and offset 512, this
    // gives rows 472 to 871: 400 quarter rows for 100 pixel rows. A shape wholly off the target
    // leaves the first row beyond the last, and AddEdge then refuses every edge.
    const int64_t first = -top * 4 - mYFraction + mRowOffset;
    const int64_t last = (mTargetHeight - top) * 4 - 1 - mYFraction + mRowOffset;
    mFirstVisibleRow = static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(mRows, first)));
    mLastVisibleRow = static_cast<int>(std::max<int64_t>(-1, std::min<int64_t>(mRows - 1, last)));
}

bool TBwMiniVecDraw::Interpret(const uint8_t* shape) {
    mEdgeCount = 0;
    mOverflow = false;
    mClipped = false;
    // Both start outside any possible row, so the loop in ScanConvert does not run for a shape
    // that adds no edges.
    mLowestRow = 99999;
    mHighestRow = -99999;
    int layer = 2;
    int colors = 0;
    int base = 0;
    uint8_t fillA = 0, fillB = 0;
    float cx = 0, cy = 0;
    mLayer = layer;
    // The stream carries no length. Reading ends at command 8, at an unknown byte, at a third
    // layer or on overflow, so the shape must be complete and terminated.
    const uint8_t* p = shape;
    for (bool running = true; running && !mOverflow;) {
        switch (*p++) {
            case 1:
                // A shape has two fill layers at most; a third one ends it.
                if (layer == 3) {
                    running = false;
                    break;
                }
                mLayer = ++layer;
                // Fill numbers count from the colours defined before the layer began: if two were
                // defined earlier, fill 1 in the new layer means palette index 3. Fill 0 stays
                // transparent and is not shifted.
                base = colors;
                fillA = fillB = 0;
                break;
            case 2:
                fillA = *p ? static_cast<uint8_t>(*p + base) : 0;
                ++p;
                break;
            case 3:
                fillB = *p ? static_cast<uint8_t>(*p + base) : 0;
                ++p;
                break;
            case 4:
                cx = Operand(p);
                cy = Operand(p + 2);
                p += 4;
                break;
            case 5: {
                const float x = Operand(p), y = Operand(p + 2);
                p += 4;
                // An edge carries one index: fill A, or fill B where A is transparent. ScanConvert
                // uses it to switch the layer on, whichever side it belongs to.
                mFill = fillA ? fillA : fillB;
                AddPiece(cx, cy, x, y);
                cx = x;
                cy = y;
                break;
            }
            case 6: {
                const float qx = Operand(p), qy = Operand(p + 2);
                const float x = Operand(p + 4), y = Operand(p + 6);
                p += 8;
                mFill = fillA ? fillA : fillB;
                float px = cx, py = cy;
                // The curve becomes three straight pieces. From 0 through control value 9 back to
                // 0 they end at 4, 4 and 0. At i = 3, t is exactly 1, so the last piece ends on
                // the stored end point and the outline stays closed.
                for (int i = 1; i <= 3; ++i) {
                    const float t = i / 3.0f;
                    const float u = 1 - t;
                    const float nx = u * u * cx + 2 * t * u * qx + t * t * x;
                    const float ny = u * u * cy + 2 * t * u * qy + t * t * y;
                    AddPiece(px, py, nx, ny);
                    px = nx;
                    py = ny;
                }
                cx = x;
                cy = y;
                break;
            }
            case 7:
                ++colors;
                SetColor(colors, TVec4::FromColorBytes(p[0], p[1], p[2], 255), 1.0f);
                p += 3;
                break;
            default:
                // 8 ends the shape; a byte outside the commands stops it there.
                running = false;
                break;
        }
    }
    if (!mOverflow) return true;
    // Twice the room, a clean row table, and the shape from the start.
    mEdges.resize(mEdges.size() * 2);
    // Edges of the abandoned attempt are still linked from these rows; left there, they would mix
    // with the new ones.
    std::fill(mRowHeads.begin(), mRowHeads.begin() + mRows, -1);
    return false;
}

void TBwMiniVecDraw::AddPiece(float ax, float ay, float bx, float by) {
    // One piece can add up to 29 edges: 14 for each of two wide strokes and one for the fill. All
    // go into the same table, so a single restart covers them.
    if (mStroke[0] != 0) {
        AddStroke(ax, ay, bx, by, mStroke[0], 0);
        if (mStroke[1] != 0) AddStroke(ax, ay, bx, by, mStroke[1], 1);
    }
    AddEdge(ax, ay, bx, by, mLayer, mFill);
}

void TBwMiniVecDraw::AddStroke(float ax, float ay, float bx, float by, float width, int stroke) {
    const float length = std::hypot(bx - ax, by - ay);
    // A zero-length or NaN piece has no direction, and a zero scale would be a division by zero
    // below.
    if (!(length > 0) || mXScale == 0 || mYScale == 0) return;
    // The width is in pixels but the points are in shape units. Width 1 at scale 2 gives 1 * 4 / 2
    // = 2 units, which AddEdge scales back to 4 quarter pixels. The stroke reaches that far to
    // each side of the piece.
    const float ux = (bx - ax) / length * width * 4 / mXScale;
    const float uy = (by - ay) / length * width * 4 / mYScale;
    const float nx = uy, ny = -ux;
    // Wider strokes need rounder ends: width 2 takes 6 points, 3 takes 10 and 5 takes 14.
    const TCap& cap = width > 4 ? kCap14 : width > 2 ? kCap10 : kCap6;
    float points[14][2];
    for (int i = 0; i < cap.count; ++i) {
        const float sx = i < cap.count / 2 ? ax : bx;
        const float sy = i < cap.count / 2 ? ay : by;
        points[i][0] = sx + cap.points[i][0] * ux + cap.points[i][1] * nx;
        points[i][1] = sy + cap.points[i][0] * uy + cap.points[i][1] * ny;
    }
    for (int i = 0; i < cap.count; ++i) {
        const int j = (i + 1) % cap.count;
        AddEdge(points[i][0], points[i][1], points[j][0], points[j][1], stroke, kPaletteMain);
    }
}

void TBwMiniVecDraw::AddEdge(float ax, float ay, float bx, float by, int layer, uint8_t index) {
    if (mOverflow) return;
    // y grows downwards, so a point 3 units above the baseline moves 1 unit to the right. The
    // slant comes before scale and rotation and so turns with the text.
    if (mItalic) {
        ax -= ay / 3;
        bx -= by / 3;
    }
    ax *= mXScale;
    bx *= mXScale;
    ay *= mYScale;
    by *= mYScale;
    if (mSin != 0) {
        const float rax = mCos * ax - mSin * ay, ray = mSin * ax + mCos * ay;
        const float rbx = mCos * bx - mSin * by, rby = mSin * bx + mCos * by;
        ax = rax;
        ay = ray;
        bx = rbx;
        by = rby;
    }
    // Stroke edges count their direction in the winding: downwards is -1.
    if (layer < 2 && by > ay) index = 0;
    if (ay > by) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    // Samples lie on whole rows. An edge from 1.2 to 1.8 crosses none and is dropped; one from 1.8
    // to 2.1 crosses row 2. The self-comparisons discard NaN. What remains has by > ay, so the
    // slope below never divides by zero.
    const float top = std::floor(ay), bottom = std::floor(by);
    if (top == bottom || !(top == top) || !(bottom == bottom)) return;
    // Rows outside the table are clipped: an edge beyond it adds nothing there.
    const float firstRow = top + mRowOffset, lastRow = bottom + mRowOffset;
    if (lastRow < 0 || firstRow >= mRows) return;
    // Nor do rows off the target; what they cut is left out of the cache.
    if ((firstRow < mFirstVisibleRow && mFirstVisibleRow > 0) ||
        (lastRow > mLastVisibleRow && mLastVisibleRow < mRows - 1))
        mClipped = true;
    if (lastRow < mFirstVisibleRow || firstRow > mLastVisibleRow || mFirstVisibleRow > mLastVisibleRow)
        return;
    if (mEdgeCount == static_cast<int>(mEdges.size())) {
        mOverflow = true;
        return;
    }
    // Both inside the table now, so the conversions hold.
    const int row = static_cast<int>(std::max(firstRow, static_cast<float>(mFirstVisibleRow)));
    const int last = static_cast<int>(std::min(lastRow, static_cast<float>(mLastVisibleRow)));
    TEdge& e = mEdges[mEdgeCount];
    // The edge goes to the front of its row's list. Its end points stay unclipped even if it
    // enters at a later row, because ScanConvert works out x from y0. That x is 0 until then.
    e = TEdge{ax, ay, bx, by, mRowHeads[row], 0, (bx - ax) / (by - ay), index, static_cast<uint8_t>(layer)};
    mRowHeads[row] = mEdgeCount++;
    mLowestRow = std::min(mLowestRow, row);
    mHighestRow = std::max(mHighestRow, last);
}

void TBwMiniVecDraw::ScanConvert() {
    mActive.clear();
    int relativeRow = 0;
    for (int row = mLowestRow; row <= mHighestRow; ++row) {
        const float y = static_cast<float>(row - mRowOffset);
        // Finished edges leave before the others are stepped and sorted. New edges come in after
        // the sort, as upper_bound relies on the list being in order.
        mActive.erase(std::remove_if(mActive.begin(), mActive.end(), [&](int i) { return mEdges[i].y1 < y; }),
                      mActive.end());
        for (int i : mActive) mEdges[i].x += mEdges[i].slope;
        // Bubble passes: the order barely changes from row to row.
        for (bool swapped = true; swapped;) {
            swapped = false;
            for (size_t i = 1; i < mActive.size(); ++i) {
                if (mEdges[mActive[i]].x < mEdges[mActive[i - 1]].x) {
                    std::swap(mActive[i], mActive[i - 1]);
                    swapped = true;
                }
            }
        }
        for (int i = mRowHeads[row]; i >= 0; i = mEdges[i].nextInRow) {
            TEdge& e = mEdges[i];
            // The x fraction is added once on entry and carried along by the slope steps. The y
            // fraction instead is applied below, when quarter rows are grouped into pixels.
            e.x = (y - e.y0) * e.slope + e.x0 + static_cast<float>(mXFraction);
            auto at = std::upper_bound(mActive.begin(), mActive.end(), e.x,
                                       [&](float x, int other) { return x < mEdges[other].x; });
            mActive.insert(at, i);
        }
        // Restores the empty table that the next shape expects.
        mRowHeads[row] = -1;

        uint8_t colors[4] = {0, 0, 0, 0};
        int winding[2] = {0, 0};
        int current = 0;
        int start = 0, end = 0;
        for (int i : mActive) {
            const TEdge& e = mEdges[i];
            // An edge counts for rows above y0 up to and including y1, so where two edges meet
            // exactly on a row, the crossing is counted once and not twice.
            if (!(e.y0 < y)) continue;
            const int x = Quarter(e.x);
            int left = 0;
            // The colour between the previous edge and this one is that of the highest open layer:
            // fill layers 3 and 2 cover strokes 1 and 0.
            for (int layer = 3; layer >= 0 && left == 0; --layer) left = colors[layer];
            if (left != 0) {
                // A span is held back until the colour changes, so neighbouring stretches of one
                // colour merge. Edges at 0 and 8 with fill 1: the first sets start to 0 and opens
                // the layer, the second makes 1 the current colour, and the span 0 to 8 is added
                // after the loop.
                if (left != current) {
                    if (current != 0) AddSpan(mTintOf[current], start, end);
                    start = end;
                    current = left;
                }
            } else {
                if (current != 0) AddSpan(mTintOf[current], start, end);
                current = 0;
                start = x;
            }
            if (e.layer >= 2) {
                // Fill layers are even-odd: each edge switches the layer on or off.
                colors[e.layer] = colors[e.layer] ? 0 : e.index;
            } else {
                // Strokes use non-zero winding, so overlapping outlines of neighbouring pieces
                // count 1, 2, 1, 0 and stay one solid area. 255 - layer yields the palette index
                // of the stroke.
                winding[e.layer] += e.index != 0 ? 1 : -1;
                colors[e.layer] = winding[e.layer] != 0 ? static_cast<uint8_t>(255 - e.layer) : 0;
            }
            end = x;
        }
        if (current != 0) AddSpan(mTintOf[current], start, end);

        relativeRow = static_cast<int>(y) + mYFraction;
        // The fourth quarter row completes a pixel row: relative rows 4 to 7 form pixel row 1, and
        // -4 to -1 form row -1.
        if ((relativeRow & 3) == 3) EmitRow(relativeRow >> 2);
    }
    // Delivers a last pixel row that ended before its fourth quarter row. If it was already
    // emitted, no tint is dirty and nothing happens.
    EmitRow(relativeRow >> 2);
    mActive.clear();
}

void TBwMiniVecDraw::AddSpan(int tint, int start, int end) {
    // Palette index 0 is transparent: nothing to draw.
    if (end <= start) return;
    // The last cell is 3199, and the code below also writes the one after it, which is why
    // mCoverage has kCells + 1 columns.
    constexpr int kLast = (kCells - 1) * 4;
    const int s = std::max(0, std::min(kLast, start + kQuarterOrigin));
    const int e = std::max(0, std::min(kLast, end + kQuarterOrigin));
    if (e <= s) return;
    int8_t* cells = mCoverage[tint];
    // The cells store changes in coverage, not coverage itself. For s = 1 and e = 6 the first
    // three become 3, -1 and -2; their running sums 3, 2 and 0 are the quarters covered in each
    // pixel.
    cells[s >> 2] += static_cast<int8_t>(4 - (s & 3));
    cells[(s >> 2) + 1] += static_cast<int8_t>(s & 3);
    cells[e >> 2] += static_cast<int8_t>((e & 3) - 4);
    cells[(e >> 2) + 1] -= static_cast<int8_t>(e & 3);
    mLowCell = std::min(mLowCell, s >> 2);
    mHighCell = std::max(mHighCell, (e >> 2) + 1);
    mDirty[tint] = true;
}

void TBwMiniVecDraw::EmitRow(int relativeRow) {
    for (int tint = 0; tint < 4; ++tint) {
        if (!mDirty[tint]) continue;
        mDirty[tint] = false;
        int8_t* cells = mCoverage[tint];
        // Starting at -1 makes the running sum the level directly, with -1 for no coverage. Sums
        // of 3, 2 and 0 become levels 2, 1 and -1, giving two spans of one pixel each. The highest
        // cell brings the sum back to -1, so no run is left open after the loop.
        int level = -1;
        int runStart = mLowCell;
        for (int c = mLowCell; c <= mHighCell; ++c) {
            const int next = level + cells[c];
            cells[c] = 0;
            if (next == level) continue;
            if (level != -1) EmitSpan(runStart - kCellOrigin, c - kCellOrigin, relativeRow, level, tint);
            runStart = c;
            level = next;
        }
    }
    // The range is shared by all four tints, so it is reset only after the last of them has been
    // read.
    mLowCell = kCells;
    mHighCell = -1;
}

void TBwMiniVecDraw::EmitSpan(int start, int end, int relativeRow, int level, int tint) {
    const TSpan span{static_cast<int16_t>(start), static_cast<int16_t>(end), static_cast<int16_t>(relativeRow),
                     static_cast<uint8_t>(std::max(0, std::min(31, level))), static_cast<uint8_t>(tint)};
    if (mRecording) {
        mSpans.push_back(span);
        // Draw hands the whole recorded range to the glyph pages once conversion is done; drawing
        // here too would show the shape twice.
        if (mGlyphMode) return;
    }
    PutSpan(span);
}

void TBwMiniVecDraw::PutSpan(const TSpan& span) {
    // Half a pixel moves the ends to pixel centres; BlendIntoTarget takes it off again.
    const float x = static_cast<float>(mOriginX + mGlyphX) + 0.5f;
    const float y = static_cast<float>(mOriginY + mGlyphY + span.row) + 0.5f;
    const TColor32 color = mTints[span.tint][span.level];
    TScreenVert* v = mVertices + mVertexCount;
    v[0].x = x + span.start;
    v[1].x = x + span.end;
    v[0].y = v[1].y = y;
    v[0].color = v[1].color = color;
    mVertexCount += 2;
    // Vertices come in pairs and the capacity is even, so a line is never split, and a full buffer
    // is sent at once so that the next span has room.
    if (mVertexCount == kVertexCapacity) Submit();
}

void TBwMiniVecDraw::Submit() {
    // Queued glyph quads go first, and the spans draw untextured.
    if (mGlyphs) mGlyphs->Finish();
    if (mVertexCount == 0) return;
    if (mTarget) {
        BlendIntoTarget();
    } else if (TRenderer* renderer = TRenderer::PeekInstance()) {
        renderer->DrawVertices(kPrimLineList, TVertexSet(mVertices, mVertexCount));
    }
    // The buffer is emptied even if there was no renderer or no locked pixels to draw to; those
    // spans are lost.
    mVertexCount = 0;
}

void TBwMiniVecDraw::BlendIntoTarget() {
    if (!mPixels) return;
    for (int i = 0; i + 1 < mVertexCount; i += 2) {
        const TScreenVert& a = mVertices[i];
        const int row = static_cast<int>(std::floor(a.y - 0.5f));
        if (row < 0 || row >= mTargetHeight) continue;
        // The end is exclusive, and a span wholly outside the width leaves from at or above to, so
        // the loop does not run.
        const int from = std::max(0, static_cast<int>(std::floor(a.x - 0.5f)));
        const int to = std::min(mTargetWidth, static_cast<int>(std::floor(mVertices[i + 1].x - 0.5f)));
        const uint32_t alpha = static_cast<uint32_t>(a.color.GetAlpha());
        const uint32_t red = static_cast<uint32_t>(a.color.GetRed()) * alpha;
        const uint32_t green = static_cast<uint32_t>(a.color.GetGreen()) * alpha;
        const uint32_t blue = static_cast<uint32_t>(a.color.GetBlue()) * alpha;
        // mPitch counts pixels, as the pointer steps in 32-bit units.
        uint32_t* pixel = mPixels + static_cast<ptrdiff_t>(row) * mPitch;
        for (int x = from; x < to; ++x) {
            const uint32_t d = pixel[x];
            const uint32_t keep = 255 - alpha;
            // Weights alpha and 255 - alpha add up to 255, so a channel cannot exceed 255: red 255
            // at alpha 127 over 0 gives 127, and over 255 stays 255. The target's own alpha byte
            // is kept.
            const uint32_t r = (red + ((d >> 16) & 0xFF) * keep) / 255;
            const uint32_t g = (green + ((d >> 8) & 0xFF) * keep) / 255;
            const uint32_t b = (blue + (d & 0xFF) * keep) / 255;
            pixel[x] = (d & 0xFF000000u) | r << 16 | g << 8 | b;
        }
    }
}

}  // namespace KS50
