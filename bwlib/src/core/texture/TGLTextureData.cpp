/*
 * Keeps a texture's pixels either in an OpenGL texture or, when IsSlow() is true, in plain memory,
 * and creates, fills, locks, clears and copies them in both forms. Create sets the picture size
 * and the possibly larger storage size and has to come first, since the other methods work from
 * them. GL drawing into a storage pushes it as the render target, then sets up plain pixel drawing
 * with TPixelState, and both undo themselves at the end of the scope. CopyTo finds the
 * destination's storage, then picks a path by where the source and destination pixels live.
 */
#include "core/texture/TGLTextureData.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "core/foundation/LogLine.h"
#include "core/foundation/THostServices.h"
#include "core/foundation/TFrameActivity.h"
#include "core/render/TFrameBuffer.h"
#include "core/texture/TSurfaceTexture.h"

namespace KS50 {

namespace {

// Larger sides are refused before anything is allocated.
constexpr int kMaxSide = 16384;

std::atomic<uint32_t> gDeletions{0};

// Its left is not below its right, so the left >= right test in FillRect treats it as empty.
const TRect kNoOverlap(-1, -1, -1, -1);

// Doubles from 2 until value is reached, so 1 gives 2, 300 gives 512 and 512 stays 512. Above 2^31
// the shift would wrap to 0 and the loop would not end; the size limit in Create keeps inputs far
// below that.
uint32_t RoundUpToPowerOfTwo(uint32_t value) {
    uint32_t p = 2;
    while (p < value) p <<= 1;
    return p;
}

// Bits of the 0xAARRGGBB word that the current colour write mask lets through.
uint32_t ColorWriteMask() {
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    uint32_t bits = 0;
    if (mask[0]) bits |= 0x00FF0000u;
    if (mask[1]) bits |= 0x0000FF00u;
    if (mask[2]) bits |= 0x000000FFu;
    if (mask[3]) bits |= 0xFF000000u;
    // With blue alone switched off the result is 0xFFFFFF00.
    return bits;
}

// Pixels of one side of a CPU copy: bounds are the picture, pitch the row length.
struct TPixelPlane {
    uint32_t* pixels;
    int width;
    int height;
    int pitch;
};

// Copies source (a rectangle of from) so that its top-left corner lands at
// (x, y) of to. Only pixels whose source lies inside from's bounds are written,
// so nothing undefined ever reaches the destination.
void CpuCopy(int x, int y, const TRect& source, const TPixelPlane& from, const TPixelPlane& to,
             bool useMask) {
    const uint32_t mask = useMask ? ColorWriteMask() : 0xFFFFFFFFu;
    const TRect clipped = TRect::Intersection(source, TRect(0, 0, from.width, from.height));
    if (clipped.IsEmpty()) return;

    // dx and dy turn a source position into a destination position, in 64 bits so that extreme
    // placements do not overflow. With x = -3 and source.left = 2, dx is -5: source column 2 would
    // land at -3, so left becomes 0 and reading starts at column left - dx = 5.
    const int64_t dx = int64_t(x) - source.left;
    const int64_t dy = int64_t(y) - source.top;
    const int64_t left = std::max<int64_t>(clipped.left + dx, 0);
    const int64_t top = std::max<int64_t>(clipped.top + dy, 0);
    const int64_t right = std::min<int64_t>(clipped.right + dx, to.width);
    const int64_t bottom = std::min<int64_t>(clipped.bottom + dy, to.height);
    if (left >= right || top >= bottom) return;

    const int width = int(right - left);
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int64_t r = top; r < bottom; ++r) {
        // Through a row buffer, so a copy within one storage may overlap itself.
        const uint32_t* src = from.pixels + (r - dy) * from.pitch + (left - dx);
        std::memcpy(row.data(), src, row.size() * sizeof(uint32_t));
        uint32_t* dst = to.pixels + r * to.pitch + left;
        if (mask == 0xFFFFFFFFu) {
            std::memcpy(dst, row.data(), row.size() * sizeof(uint32_t));
        } else {
            // Channels outside the mask keep the destination's bits: with mask 0x00FFFFFF,
            // 0x80112233 over 0xFF000000 stores 0xFF112233.
            for (int c = 0; c < width; ++c) dst[c] = (dst[c] & ~mask) | (row[c] & mask);
        }
    }
}

// Clips source to (0, 0, sourceWidth, sourceHeight) and its placement at (x, y)
// to (0, 0, targetWidth, targetHeight), keeping each pixel's destination.
// False when nothing is left.
bool ClipCopy(TRect& source, int& x, int& y, int sourceWidth, int sourceHeight, int targetWidth,
              int targetHeight) {
    TRect r = TRect::Intersection(source, TRect(0, 0, sourceWidth, sourceHeight));
    if (r.IsEmpty()) return false;
    int64_t px = int64_t(x) + (r.left - source.left);
    int64_t py = int64_t(y) + (r.top - source.top);
    // A negative destination eats into the source: columns 10 to 50 placed at -4 become 14 to 50
    // placed at 0. If the target is 30 wide, the step below then shortens them to 14 to 44.
    if (px < 0) {
        r.left = int(r.left - px);
        px = 0;
    }
    if (py < 0) {
        r.top = int(r.top - py);
        py = 0;
    }
    if (px >= targetWidth || py >= targetHeight || r.IsEmpty()) return false;
    r.right = int(std::min<int64_t>(r.right, r.left + (targetWidth - px)));
    r.bottom = int(std::min<int64_t>(r.bottom, r.top + (targetHeight - py)));
    if (r.IsEmpty()) return false;
    // The arguments change only from here on, so a false return leaves them as they were.
    source = r;
    x = int(px);
    y = int(py);
    return true;
}

// Each side falls back separately when the host gives no positive size: 0 x 900 becomes 1024 x
// 900.
void ScreenSize(int& width, int& height) {
    HostDisplaySize(width, height);
    if (width <= 0) width = 1024;
    if (height <= 0) height = 768;
}

// Rebinds the texture bound before, so a back end that remembers its binding
// stays right.
class TTextureBinding {
public:
    explicit TTextureBinding(GLuint name) {
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &mPrevious);
        glBindTexture(GL_TEXTURE_2D, name);
    }
    ~TTextureBinding() { glBindTexture(GL_TEXTURE_2D, GLuint(mPrevious)); }
    TTextureBinding(const TTextureBinding&) = delete;
    TTextureBinding& operator=(const TTextureBinding&) = delete;

private:
    GLint mPrevious = 0;
};

// Pushes a storage on the calling thread's render-target stack for a scope.
class TTargetScope {
public:
    // Callers declare this before TPixelState. Destruction runs in reverse, so the GL state is
    // restored while the target is still pushed, and the target is popped last.
    explicit TTargetScope(TGLTextureData* storage) { TFrameBuffer::GetThreadState().Push(storage); }
    ~TTargetScope() { TFrameBuffer::GetThreadState().Pop(); }
    TTargetScope(const TTargetScope&) = delete;
    TTargetScope& operator=(const TTargetScope&) = delete;
};

// Saves what the pixel operations below change and restores it at the end of
// the scope: enables, colour mask and clear colour, current colour, viewport,
// scissor, texture environment and binding, matrix mode and both matrices.
// Whatever the back end left enabled (blending, alpha test, lighting...) is
// switched off, so pixels are stored as given. Copies keep the colour write
// mask, as the copy between CPU textures does; clears and fills write every
// channel.
class TPixelState {
public:
    explicit TPixelState(bool allChannels) {
        // Pushed first and popped last, so the saved matrix mode wins over the mode changes made
        // in between. The matrix stacks are not part of these attributes and are pushed one by
        // one; pixel-store settings are client state and are not covered either.
        glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_VIEWPORT_BIT | GL_SCISSOR_BIT |
                     GL_TEXTURE_BIT | GL_TRANSFORM_BIT | GL_PIXEL_MODE_BIT);
        glMatrixMode(GL_TEXTURE);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        for (GLenum cap : {GL_BLEND, GL_ALPHA_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_CULL_FACE, GL_LIGHTING,
                           GL_FOG, GL_TEXTURE_1D, GL_TEXTURE_2D, GL_COLOR_LOGIC_OP, GL_DITHER}) {
            glDisable(cap);
        }
        if (allChannels) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    ~TPixelState() {
        glMatrixMode(GL_TEXTURE);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
    }
    TPixelState(const TPixelState&) = delete;
    TPixelState& operator=(const TPixelState&) = delete;

    // Viewport and scissor over a target of width x height, and the pixel
    // projection whose y grows toward higher rows of the target (image rows
    // in a frame buffer, upward on the screen).
    static void CoverTarget(int width, int height) {
        glViewport(0, 0, width, height);
        // The constructor does not disable GL_SCISSOR_TEST, so the box is set to the whole target;
        // with the test on, a leftover box would cut off clears and draws.
        glScissor(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, width, 0, height, -1, 1);
        glMatrixMode(GL_MODELVIEW);
    }
};

// Draws rows of pixels with (x, y) as the top-left corner, in target
// coordinates. In a frame buffer the first row lands on row y; on the screen,
// whose rows count upward, the image is drawn downward from the top.
void DrawImage(const uint32_t* pixels, int pitch, const TRect& source, int x, int y, bool toScreen,
               int screenHeight) {
    // Rows in memory are pitch words apart even when source is narrower; with 0 here GL would take
    // them as packed to source.Width().
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const uint32_t* first = pixels + int64_t(source.top) * pitch + source.left;
    if (toScreen) {
        GLint viewport[4] = {0, 0, 0, screenHeight};
        // glWindowPos takes window coordinates and ignores viewport and matrices, so the
        // viewport's origin and height are applied by hand. In a 768-row viewport at origin 0, y =
        // 10 starts at row 758, and the zoom of -1 draws the following rows below it.
        glGetIntegerv(GL_VIEWPORT, viewport);
        glPixelZoom(1.0f, -1.0f);
        glWindowPos2i(viewport[0] + x, viewport[1] + viewport[3] - y);
    } else {
        glPixelZoom(1.0f, 1.0f);
        glWindowPos2i(x, y);
    }
    glDrawPixels(source.Width(), source.Height(), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, first);
    // TPixelState does not restore pixel-store settings, so the default is put back here for later
    // uploads.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

}  // namespace

TGLTextureData::TGLTextureData() = default;

TGLTextureData::~TGLTextureData() {
    // A CPU-only storage lends its pixels as the lock buffer while locked.
    if (mLockBuffer != mCpuPixels) delete[] mLockBuffer;
    delete[] mCpuPixels;
    mLockBuffer = nullptr;
    mCpuPixels = nullptr;
    if (mTextureName != 0) {
        GLuint name = mTextureName;
        glDeleteTextures(1, &name);
        gDeletions.fetch_add(1, std::memory_order_relaxed);
    }
}

uint32_t TGLTextureData::GetDeletionCount() { return gDeletions.load(std::memory_order_relaxed); }

TRect TGLTextureData::Intersect(const TRect& a, const TRect& b) {
    if (b.right < a.left || b.bottom < a.top || a.right < b.left || a.bottom < b.top) return kNoOverlap;
    return TRect::Intersection(a, b);
}

// Sets up storage of the asked size, reusing the texture name when called again. A refused size
// returns before any member changes, so the old picture survives it.
bool TGLTextureData::Create(int width, int height, bool clear) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        LogLine(str::sprintf("ERROR: Cannot create a %d x %d texture (%s).", width, height, mName.c_str()));
        return false;
    }
    // Created again: the old pixels are of the old size.
    if (mLockBuffer != mCpuPixels) delete[] mLockBuffer;
    delete[] mCpuPixels;
    mLockBuffer = nullptr;
    mCpuPixels = nullptr;

    mWidth = width;
    mHeight = height;
    // The storage starts equal to the picture and may grow below. mWidth and mHeight stay the
    // picture's size, while row pitch and texture coordinates go by the storage size.
    mStorageWidth = uint32_t(width);
    mStorageHeight = uint32_t(height);

    if (IsSlow()) {
        // The trailing () zeroes the memory, so a slow texture starts as transparent black even
        // without clear.
        mCpuPixels = new uint32_t[size_t(width) * size_t(height)]();
        if (clear) Clear();
        return true;
    }

    if (mTextureName == 0) {
        GLuint name = 0;
        glGenTextures(1, &name);
        mTextureName = name;
    }
    const bool mipmapped = (mFlags & kTexFlagMipmap) != 0;
    const uint32_t quirks = HostGpuQuirks();
    // 300 x 200 becomes 512 x 256 here. gluBuild2DMipmaps rescales a picture whose sides are not
    // powers of two, and pixels would then no longer sit where the storage size says.
    if ((quirks & kGpuQuirkX1600) || mipmapped) {
        mStorageWidth = RoundUpToPowerOfTwo(mStorageWidth);
        mStorageHeight = RoundUpToPowerOfTwo(mStorageHeight);
    }
    // Comes after the rounding; 16 is itself a power of two, so rounded sides stay powers of two.
    // An unrounded 5 x 40 texture gets 16 x 40.
    if (quirks & kGpuQuirkGeForce7300) {
        mStorageWidth = std::max<uint32_t>(mStorageWidth, 16);
        mStorageHeight = std::max<uint32_t>(mStorageHeight, 16);
    }

    if (mTextureName != 0) {
        TTextureBinding binding(mTextureName);
        // A texture without mipmaps would sample as black with the default
        // mipmapped minification.
        mSampling.minFilter = mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
        mSampling.magFilter = GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mSampling.minFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mSampling.magFilter);
        // The null pointer reserves level 0 with undefined contents until something is written to
        // it. A mipmapped texture gets its levels from Upload instead.
        if (!mipmapped) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(mStorageWidth), GLsizei(mStorageHeight), 0,
                         GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        }
    }
    if (clear) Clear();
    return true;
}

// Puts the picture in the top-left corner of the storage and drops what reaches beyond it. A
// smaller picture leaves the rest of a slow texture unchanged, but on GL the rest becomes
// transparent.
bool TGLTextureData::Upload(int width, int height, const uint32_t* pixels) {
    if (!pixels || width <= 0 || height <= 0) {
        LogLine(
            str::sprintf("ERROR: Cannot upload a %d x %d picture into %s.", width, height, mName.c_str()));
        return false;
    }
    if (IsSlow()) {
        if (!mCpuPixels) return false;
        const TPixelPlane from{const_cast<uint32_t*>(pixels), width, height, width};
        const TPixelPlane to{mCpuPixels, int(mStorageWidth), int(mStorageHeight), int(mStorageWidth)};
        CpuCopy(0, 0, TRect(0, 0, width, height), from, to, false);
        return true;
    }

    const int storageWidth = int(mStorageWidth);
    const int storageHeight = int(mStorageHeight);
    const uint32_t* image = pixels;
    std::vector<uint32_t> padded;
    if (width != storageWidth || height != storageHeight) {
        // Transparent black around the picture, so filtering at its edges
        // does not pick up stale memory.
        padded.assign(size_t(storageWidth) * size_t(storageHeight), 0u);
        const int rows = std::min(height, storageHeight);
        const int columns = std::min(width, storageWidth);
        // A 300 x 200 picture in a 512 x 256 storage gets 300 words copied into each of 200 rows;
        // the 212 words after each, and the last 56 rows, stay zero.
        for (int r = 0; r < rows; ++r) {
            std::memcpy(&padded[size_t(r) * storageWidth], pixels + size_t(r) * width,
                        size_t(columns) * sizeof(uint32_t));
        }
        image = padded.data();
    }

    if (mTextureName == 0) return true;
    TFrameActivity::Count(TFrameActivity::kUpload, 1, uint64_t(storageWidth) * uint64_t(storageHeight) * 4);
    TFrameActivity::TScope timed(TFrameActivity::kUpload);
    TTextureBinding binding(mTextureName);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (mFlags & kTexFlagMipmap) {
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, storageWidth, storageHeight, GL_BGRA,
                          GL_UNSIGNED_INT_8_8_8_8_REV, image);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, storageWidth, storageHeight, 0, GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, image);
    }
    return true;
}

bool TGLTextureData::Lock(uint32_t** pixels, int* pitch, int mode) {
    if (!pixels || !pitch) {
        LogLine("ERROR: Called Lock() with NULL data or pitch.");
        return false;
    }
    mLockMode = mode;
    *pitch = int(mStorageWidth);

    if (IsSlow()) {
        if (!mCpuPixels) return false;
        // No copy is made: the caller writes straight into the texture's memory, and Unlock merely
        // drops this alias.
        mLockBuffer = mCpuPixels;
        *pixels = mCpuPixels;
        return true;
    }

    // Kept between locks and zeroed when first made. It must have the storage size, not the
    // picture size, because glGetTexImage fills the whole level; Create frees it before changing
    // that size.
    if (!mLockBuffer) mLockBuffer = new uint32_t[size_t(mStorageWidth) * size_t(mStorageHeight)]();
    // Mode 2 skips the read-back, so the buffer holds zeros or what an earlier lock left there.
    // Unlock sends the whole buffer, so such a caller has to write each pixel that matters.
    if (mode != 2 && mTextureName != 0) {
        TTextureBinding binding(mTextureName);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, mLockBuffer);
    }
    *pixels = mLockBuffer;
    return true;
}

void TGLTextureData::Unlock() {
    if (!mLockBuffer) return;
    // A texture without the alpha flag is forced opaque, padding included: 0x00112233 becomes
    // 0xFF112233. This stands before the slow exit so that both kinds of storage get it.
    if (!(mFlags & kTexFlagAlpha)) {
        const size_t count = size_t(mStorageWidth) * size_t(mStorageHeight);
        for (size_t i = 0; i < count; ++i) mLockBuffer[i] |= 0xFF000000u;
    }
    if (IsSlow()) {
        mLockBuffer = nullptr;
        return;
    }
    if (mTextureName == 0) return;
    TFrameActivity::Count(TFrameActivity::kUpload, 1, uint64_t(mStorageWidth) * uint64_t(mStorageHeight) * 4);
    TFrameActivity::TScope timed(TFrameActivity::kUpload);
    TTextureBinding binding(mTextureName);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // glTexSubImage2D overwrites the image in place and needs level 0 to have been specified at
    // this size before; glTexImage2D specifies it afresh.
    if (HostGpuQuirks() & kGpuQuirkGMA950) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(mStorageWidth), GLsizei(mStorageHeight), GL_BGRA,
                        GL_UNSIGNED_INT_8_8_8_8_REV, mLockBuffer);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(mStorageWidth), GLsizei(mStorageHeight), 0, GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, mLockBuffer);
    }
}

void TGLTextureData::Clear() {
    if (IsSlow()) {
        if (mCpuPixels) std::fill_n(mCpuPixels, size_t(mStorageWidth) * size_t(mStorageHeight), 0u);
        return;
    }
    if (mTextureName == 0) return;
    TTargetScope target(this);
    TPixelState state(true);
    TPixelState::CoverTarget(mWidth, mHeight);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

void TGLTextureData::FillRect(int left, int top, int right, int bottom, const TVec4& color) {
    const TRect r = Intersect(TRect(left, top, right, bottom), TRect(0, 0, mWidth, mHeight));
    // Catches both (-1, -1, -1, -1) and rectangles that merely touch the picture's edge, which
    // Intersect does not treat as apart.
    if (r.left >= r.right || r.top >= r.bottom) return;
    TVec4 c = color;
    // Keeps an opaque texture's alpha at 1, the same rule that Unlock applies.
    if (!(mFlags & kTexFlagAlpha)) c.w = 1.0f;

    if (IsSlow()) {
        if (!mCpuPixels) return;
        const uint32_t value = TColor32(c).value;
        for (int y = r.top; y < r.bottom; ++y) {
            std::fill_n(mCpuPixels + size_t(y) * mStorageWidth + r.left, size_t(r.Width()), value);
        }
        return;
    }
    if (mTextureName == 0) return;
    TTargetScope target(this);
    TPixelState state(true);
    TPixelState::CoverTarget(mWidth, mHeight);
    glColor4f(c.x, c.y, c.z, c.w);
    glRecti(r.left, r.top, r.right, r.bottom);
}

// A null source means the whole picture, a null destination the screen. Memory to memory goes
// through CpuCopy, memory to GL through DrawImage, and GL to memory is read back; a GL texture
// copied onto itself takes a detour through a buffer, and other GL copies draw a quad.
void TGLTextureData::CopyTo(int x, int y, const TRect* source, TTexture* destination) {
    TRect rect = source ? *source : TRect(0, 0, mWidth, mHeight);
    TGLTextureData* to = nullptr;
    if (destination) {
        TSurfaceTexture* surface = TSurfaceTexture::FindSurfaceTexture(destination);
        to = surface ? dynamic_cast<TGLTextureData*>(surface->GetStorage()) : nullptr;
        // A destination that holds no pixels is not the screen.
        if (!to) return;
    }

    if (to && IsSlow() && to->IsSlow()) {
        if (!mCpuPixels || !to->mCpuPixels) return;
        const TPixelPlane from{mCpuPixels, mWidth, mHeight, int(mStorageWidth)};
        const TPixelPlane target{to->mCpuPixels, to->mWidth, to->mHeight, int(to->mStorageWidth)};
        CpuCopy(x, y, rect, from, target, true);
        return;
    }

    int targetWidth = 0, targetHeight = 0;
    if (to) {
        targetWidth = to->mWidth;
        targetHeight = to->mHeight;
    } else {
        ScreenSize(targetWidth, targetHeight);
    }
    // From here rect and (x, y) lie inside both pictures. glReadPixels and glDrawPixels do not
    // check the bounds of client memory, so the paths below depend on this.
    if (!ClipCopy(rect, x, y, mWidth, mHeight, targetWidth, targetHeight)) return;

    if (IsSlow()) {
        if (!mCpuPixels) return;
        if (to) {
            if (to->mTextureName == 0) return;
            TTargetScope target(to);
            TPixelState state(false);
            TPixelState::CoverTarget(targetWidth, targetHeight);
            DrawImage(mCpuPixels, int(mStorageWidth), rect, x, y, false, targetHeight);
        } else {
            TPixelState state(false);
            DrawImage(mCpuPixels, int(mStorageWidth), rect, x, y, true, targetHeight);
        }
        return;
    }

    if (mTextureName == 0) return;
    if (to && to->IsSlow()) {
        if (!to->mCpuPixels) return;
        // glReadPixels reads the current frame buffer, so here the source is pushed rather than
        // the destination.
        TTargetScope target(this);
        glPixelStorei(GL_PACK_ROW_LENGTH, GLint(to->mStorageWidth));
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(rect.left, rect.top, rect.Width(), rect.Height(), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     to->mCpuPixels + size_t(y) * to->mStorageWidth + size_t(x));
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        return;
    }

    if (to == this) {
        // A texture cannot be sampled while it is the target: go through memory.
        std::vector<uint32_t> pixels(size_t(rect.Width()) * size_t(rect.Height()));
        TTargetScope target(this);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(rect.left, rect.top, rect.Width(), rect.Height(), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     pixels.data());
        // The pixels are all in memory by now, so overlapping source and destination areas cannot
        // disturb each other.
        TPixelState state(false);
        TPixelState::CoverTarget(targetWidth, targetHeight);
        DrawImage(pixels.data(), rect.Width(), TRect(0, 0, rect.Width(), rect.Height()), x, y, false,
                  targetHeight);
        return;
    }

    if (to) {
        if (to->mTextureName == 0) return;
        TTargetScope target(to);
        TPixelState state(false);
        TPixelState::CoverTarget(targetWidth, targetHeight);
        DrawQuad(x, y, rect, true);
    } else {
        TPixelState state(false);
        GLint viewport[4] = {0, 0, targetWidth, targetHeight};
        // The projection takes its size from the viewport in force, so one unit stays one pixel
        // even where that differs from ScreenSize, which serves for clipping.
        glGetIntegerv(GL_VIEWPORT, viewport);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The screen's rows count upward: a y-down projection keeps the picture upright.
        glOrtho(0, viewport[2], viewport[3], 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        DrawQuad(x, y, rect, false);
    }
}

// Has to run inside a TPixelState, which puts back the enables, binding, environment, colour and
// scissor box changed here.
void TGLTextureData::DrawQuad(int x, int y, const TRect& source, bool clipToQuad) {
    if (clipToQuad) glScissor(x, y, source.Width(), source.Height());

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, mTextureName);
    // Saved and put back by hand, so that the copy's sampling does not stay on the texture and
    // make mSampling stale.
    GLint saved[4] = {0, 0, 0, 0};
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &saved[0]);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &saved[1]);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &saved[2]);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &saved[3]);
    // Source and quad have the same size, so nearest sampling copies texels one to one. It also
    // reads level 0 alone, so a mipmapped texture is copied from its full-size image.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColor4f(1, 1, 1, 1);

    // Texture coordinates span the padding too, hence the storage size: the right edge of a
    // 300-wide picture in 512 columns is 300 / 512, about 0.586.
    const float sw = float(mStorageWidth);
    const float sh = float(mStorageHeight);
    const float u0 = float(source.left) / sw;
    const float v0 = float(source.top) / sh;
    const float u1 = float(source.right) / sw;
    const float v1 = float(source.bottom) / sh;
    const float x0 = float(x);
    const float y0 = float(y);
    const float x1 = float(x + source.Width());
    const float y1 = float(y + source.Height());
    glBegin(GL_QUADS);
    glTexCoord2f(u0, v0);
    glVertex2f(x0, y0);
    glTexCoord2f(u1, v0);
    glVertex2f(x1, y0);
    glTexCoord2f(u1, v1);
    glVertex2f(x1, y1);
    glTexCoord2f(u0, v1);
    glVertex2f(x0, y1);
    glEnd();

    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, saved[0]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, saved[1]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, saved[2]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, saved[3]);
}

}  // namespace KS50
