/*
 * Draws vertex sets and filled rectangles through fixed-function OpenGL, into the window or a
 * texture. State setters either call OpenGL at once or store a value that the next draw applies,
 * and mApplied remembers what OpenGL was last told so that repeated settings cost nothing.
 * DrawVertices checks its input, then settles context, texture, boxes, matrices and arrays in that
 * order before it draws. The engine counts rows downward while the window counts them upward, so
 * screen draws convert their boxes and render targets use a flipped projection. Code that changes
 * OpenGL directly has to put the state back or mark it unknown in mApplied, or later calls are
 * skipped wrongly.
 */
#include "core/render/TGLRendererImpl.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include "core/assets/TAsset.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/THostServices.h"
#include "core/foundation/TPlatform.h"
#include "core/render/TFrameBuffer.h"
#include "core/render/TRenderer.h"
#include "core/render/TToonShading.h"
#include "core/texture/TGLTextureData.h"
#include "core/texture/TSurfaceTexture.h"

namespace KS50 {

namespace {

// Holds the back end constructed last. The destructor clears it only when it still points to the
// object being destroyed.
std::atomic<TGLRendererImpl*> gInstance{nullptr};

// Vertex colours 0xAARRGGBB turned, in place, into the bytes red, green,
// blue, alpha that OpenGL reads without the vertex-array BGRA order.
void ConvertColors(uint8_t* vertices, int count, int stride, size_t offset) {
    for (int i = 0; i < count; ++i) {
        uint8_t* color = vertices + size_t(i) * size_t(stride) + offset;
        uint32_t argb = 0;
        // The whole colour is read before the first byte is written, since source and result share
        // the same four bytes. For example 0x80FF4020 becomes the bytes FF, 40, 20, 80. The copy
        // also works when the colour is not aligned for a 32-bit read.
        std::memcpy(&argb, color, sizeof(argb));
        color[0] = uint8_t(argb >> 16);
        color[1] = uint8_t(argb >> 8);
        color[2] = uint8_t(argb);
        color[3] = uint8_t(argb >> 24);
    }
}

// Quads arrive as two triangles each, (0, 1, 2) and (0, 2, 3): six vertices
// of which two repeat. A list made of nothing else is drawn from the four
// distinct vertices and a shared index list, which spares the driver a third
// of the vertices. The quad count, or 0 for any other list.
constexpr int kMaxIndexedQuads = 16384;  // four vertices each still fit 16-bit indices

// Compares vertex 3 with vertex 0 and vertex 4 with vertex 2 in each group of six. The comparison
// is by bytes, so corners that differ only in colour or texture coordinates do not count as
// repeats. The count has to be a multiple of six, which CountQuads checks first, or the last group
// would be read past the end.
template <class TSize>
bool AllQuads(const uint8_t* vertices, int count, TSize size) {
    for (const uint8_t* quad = vertices; quad < vertices + size_t(count) * size; quad += 6 * size) {
        if (std::memcmp(quad + 3 * size, quad, size) != 0 ||
            std::memcmp(quad + 4 * size, quad + 2 * size, size) != 0)
            return false;
    }
    return true;
}

// The quads' four corners, in order, out of their six vertices.
template <class TSize>
void CopyCorners(const uint8_t* vertices, int count, TSize size, uint8_t* out) {
    // Six vertices A B C A C D become A B C D: the first three in one copy, then the sixth. The
    // index pattern 0, 1, 2, 0, 2, 3 rebuilds both triangles from them, so this order and the
    // pattern in UseCurrentContext must change together.
    for (const uint8_t* quad = vertices; quad < vertices + size_t(count) * size; quad += 6 * size) {
        std::memcpy(out, quad, 3 * size);
        std::memcpy(out + 3 * size, quad + 5 * size, size);
        out += 4 * size;
    }
}

// Sprites' vertices are compared and copied with their size known when
// compiled, inline instead of a library call per vertex.
using TLitVertSize = std::integral_constant<size_t, sizeof(TLitVert)>;

int CountQuads(const uint8_t* vertices, int count, int stride) {
    // The limit allows 98304 vertices. They shrink to 65536 corners, whose highest index, 65535,
    // is the last that 16 bits can hold. Longer lists are drawn unindexed.
    if (count <= 0 || count % 6 != 0 || count / 6 > kMaxIndexedQuads) return 0;
    const bool quads = size_t(stride) == sizeof(TLitVert) ? AllQuads(vertices, count, TLitVertSize())
                                                          : AllQuads(vertices, count, size_t(stride));
    return quads ? count / 6 : 0;
}

// Colour arrays in BGRA order came with OpenGL 3.2 and an extension before.
bool SupportsBgraArrays() {
    // A version such as 2.1 or 3.1 is not enough by itself and falls through to the extension
    // names. Both strings are tested for null because glGetString returns null when it fails.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    int minor = 0;
    if (version && std::sscanf(version, "%d.%d", &major, &minor) == 2 &&
        (major > 3 || (major == 3 && minor >= 2))) {
        return true;
    }
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions && (std::strstr(extensions, "GL_ARB_vertex_array_bgra") ||
                          std::strstr(extensions, "GL_EXT_vertex_array_bgra"));
}

// Client arrays a vertex type reads.
enum : uint32_t {
    // These four bits fill the mask 0xF that PrepareArrays uses when it has to set every array
    // afresh.
    kArrayVertex = 1u << 0,
    kArrayTexCoord = 1u << 1,
    kArrayColor = 1u << 2,
    kArrayNormal = 1u << 3,
};

// Lit 3D vertices carry a normal where the other types carry a packed colour, so no type reads
// both.
uint32_t ArraysOf(int type) {
    return type == kVertexLit3d ? (kArrayVertex | kArrayTexCoord | kArrayNormal)
                                : (kArrayVertex | kArrayTexCoord | kArrayColor);
}

// Byte offset of the packed colour of a vertex type that has one.
size_t ColorOffset(int type) {
    return type == kVertexScreen ? offsetof(TScreenVert, color) : offsetof(TLitVert, color);
}

GLenum PrimitiveMode(int kind) {
    switch (kind) {
        case kPrimPointList:
            return GL_POINTS;
        case kPrimLineList:
            return GL_LINES;
        case kPrimLineStrip:
            return GL_LINE_STRIP;
        case kPrimTriangleList:
            return GL_TRIANGLES;
        case kPrimTriangleStrip:
            return GL_TRIANGLE_STRIP;
        case kPrimTriangleFan:
            return GL_TRIANGLE_FAN;
        default:
            // A marker for an unknown kind. Zero would not do, because GL_POINTS is 0.
            return GL_INVALID_ENUM;
    }
}

GLint WrapMode(int wrap) {
    switch (wrap) {
        case 0:
            return GL_CLAMP_TO_EDGE;
        case 1:
            return GL_REPEAT;
        case 2:
            return GL_MIRRORED_REPEAT;
        default:
            // Zero means leave the wrap alone. None of the three wrap constants is 0, so
            // PrepareTexture can test the result as a flag.
            return 0;
    }
}

// The OpenGL storage behind a texture (an atlas member's page), if any.
TGLTextureData* FindStorage(const boost::shared_ptr<TTexture>& texture) {
    // Null covers two cases: the texture has no surface behind it, or its storage is of another
    // kind than OpenGL's. Callers have to handle both.
    TSurfaceTexture* surface = TSurfaceTexture::FindSurfaceTexture(texture.get());
    return surface ? dynamic_cast<TGLTextureData*>(surface->GetStorage()) : nullptr;
}

bool FlipRenderTargets() {
    // The setting is read at the first call and kept for the life of the process, so changing it
    // later has no effect.
    static const bool flip = GetBoolSetting("macfliprendertarget");
    return flip;
}

}  // namespace

TGLRendererImpl::TGLRendererImpl() { gInstance.store(this); }

TGLRendererImpl::~TGLRendererImpl() {
    // A buffer of a context that is no longer current goes with that context.
    if (mStreamBuffer != 0 && mBufferContext == HostCurrentGLContext()) {
        // The two buffers are generated together in UseCurrentContext, so a nonzero stream buffer
        // means the index buffer exists too.
        const GLuint names[2] = {mStreamBuffer, mQuadIndexBuffer};
        glDeleteBuffers(2, names);
    }
    ReleaseThreadState();
    // The exchange needs a variable it may overwrite on failure, hence the copy of this. If a
    // newer back end has registered itself meanwhile, the pointer stays with that one.
    TGLRendererImpl* self = this;
    gInstance.compare_exchange_strong(self, nullptr);
}

TRendererImpl* TGLRendererImpl::Create() { return new TGLRendererImpl(); }

TGLRendererImpl* TGLRendererImpl::GetInstance() { return gInstance.load(); }

TFrameBuffer& TGLRendererImpl::GetThreadState() { return TFrameBuffer::GetThreadState(); }

void TGLRendererImpl::ReleaseThreadState() { TFrameBuffer::ReleaseThreadState(); }

// While a texture is the target its size counts, otherwise the window's. Clamping, flipping and
// the orthographic projection all build on this size, so mRenderTarget has to be right before any
// of them runs.
void TGLRendererImpl::GetTargetSize(int& width, int& height) const {
    if (mRenderTarget) {
        width = mRenderTarget->GetWidth();
        height = mRenderTarget->GetHeight();
        return;
    }
    // A side reported as -1 falls back on its own, the width to 1024 and the height to 768.
    HostDisplaySize(width, height);
    if (width == -1) width = 1024;
    if (height == -1) height = 768;
}

// Gives the height of the window even while a texture is the render target, unlike GetTargetSize.
int TGLRendererImpl::GetScreenHeight() const {
    int width = -1;
    int height = -1;
    HostDisplaySize(width, height);
    return height == -1 ? 768 : height;
}

// Mirrors a top-down rectangle into OpenGL's bottom-up window rows and cuts it to the screen. On a
// 768-row screen, top 20 and bottom 70 become 698 and 748, so the height of 50 is kept. The
// smaller edge is still called top in the result, which is why callers can use it directly as the
// box's y.
TRect TGLRendererImpl::ToWindow(const TRect& r, int screenWidth, int screenHeight) const {
    TRect out = TRect::Intersection(TRect(r.left, screenHeight - r.bottom, r.right, screenHeight - r.top),
                                    TRect(0, 0, screenWidth, screenHeight));
    // No overlap leaves an empty box, never a negative size.
    out.right = std::max(out.right, out.left);
    out.bottom = std::max(out.bottom, out.top);
    return out;
}

// ---------------------------------------------------------------------------
// What OpenGL holds

void TGLRendererImpl::ForgetAppliedState() {
    // Clearing mContext as well makes UseCurrentContext run past its early return, so the context
    // is looked up again and texture unit 0 is selected again.
    mApplied = TApplied();
    mContext = nullptr;
    UseCurrentContext();
}

void TGLRendererImpl::UseCurrentContext() {
    // The lookup is done once and then trusted until ForgetAppliedState clears mContext. A context
    // change in between goes unnoticed, so whoever switches contexts has to go through that method
    // first.
    if (mContext) return;
    void* context = HostCurrentGLContext();
    // The buffers are made for the first context seen and made again whenever another one turns
    // up. BGRA support is asked at the same point because it too depends on the context.
    if (context != mBufferContext || mStreamBuffer == 0) {
        // A context of another share group has none of the old one's buffers.
        mBufferContext = context;
        GLuint names[2] = {0, 0};
        glGenBuffers(2, names);
        mStreamBuffer = names[0];
        mQuadIndexBuffer = names[1];
        // Quad n uses vertices 4n to 4n + 3: quad 1 gets 4, 5, 6, 4, 6, 7 and the last quad ends
        // at 65535. The list never changes, so one upload serves each later draw, which simply
        // uses its first six indices per quad.
        std::vector<uint16_t> indices(size_t(kMaxIndexedQuads) * 6);
        for (int quad = 0; quad < kMaxIndexedQuads; ++quad) {
            static const uint16_t kOrder[6] = {0, 1, 2, 0, 2, 3};
            for (int i = 0; i < 6; ++i) indices[size_t(quad) * 6 + i] = uint16_t(quad * 4 + kOrder[i]);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mQuadIndexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
                     GL_STATIC_DRAW);
        // Unbound again so that index pointers into the caller's memory are not taken as offsets
        // into this buffer. It also agrees with mApplied, which was told nothing of this binding.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        mBgraColors = SupportsBgraArrays();
    }
    // When the host reports no context, this object's own address stands in for it, since a null
    // would make each draw repeat the lookup.
    mContext = context ? context : this;
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
}

// The applied argument is the capability's slot in mApplied and holds 0, 1 or kUnknown. The last
// matches neither wanted value, so the first call after the state was forgotten reaches OpenGL.
void TGLRendererImpl::ApplyEnabled(uint32_t cap, int32_t& applied, bool on) {
    if (applied == int32_t(on)) return;
    applied = int32_t(on);
    if (on) {
        glEnable(cap);
    } else {
        glDisable(cap);
    }
}

void TGLRendererImpl::ApplyColorMask(bool red, bool green, bool blue, bool alpha) {
    bool* mask = mApplied.colorMask;
    // The four flags mean nothing until colorMaskKnown is set, so the flag is tested before they
    // are compared.
    if (mApplied.colorMaskKnown && mask[0] == red && mask[1] == green && mask[2] == blue && mask[3] == alpha)
        return;
    mApplied.colorMaskKnown = true;
    mask[0] = red;
    mask[1] = green;
    mask[2] = blue;
    mask[3] = alpha;
    glColorMask(red, green, blue, alpha);
}

void TGLRendererImpl::ApplyDepthWrite(bool on) {
    if (mApplied.depthWrite == int32_t(on)) return;
    mApplied.depthWrite = int32_t(on);
    glDepthMask(on ? GL_TRUE : GL_FALSE);
}

void TGLRendererImpl::ApplyScissorBox(const TBox& box) {
    // A box has no value that could stand for unknown, so a separate flag says whether the
    // remembered one can be relied on. The viewport below works the same way.
    if (mApplied.scissorKnown && !(mApplied.scissor != box)) return;
    mApplied.scissorKnown = true;
    mApplied.scissor = box;
    glScissor(box.x, box.y, box.width, box.height);
}

void TGLRendererImpl::ApplyViewportBox(const TBox& box) {
    if (mApplied.viewportKnown && !(mApplied.viewport != box)) return;
    mApplied.viewportKnown = true;
    mApplied.viewport = box;
    glViewport(box.x, box.y, box.width, box.height);
}

// Brings both matrices to the wanted state and reloads only what differs. After a screen-space
// draw or a fill they are kMatrixOther, which matches no request and so forces a reload. The
// model-view side can only load the stored matrices, so kMatrixStored is the one value to pass for
// it.
void TGLRendererImpl::ApplyMatrices(int32_t projection, int32_t modelView) {
    if (mApplied.projection != projection) {
        if (projection == kMatrixFlipped) {
            // Row 0 of a texture is the top of its picture.
            const TMat4 flip(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
            // The flip negates y, so what would land in the highest row of the target lands in row
            // 0 instead. The flipped matrix is built on the fly and mProjection stays as the
            // caller set it.
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glMultMatrixf((mProjection * flip).Data());
            glMatrixMode(GL_MODELVIEW);
            mApplied.projection = kMatrixFlipped;
        } else {
            LoadProjection();
        }
    }
    if (mApplied.modelView != modelView) LoadModelView();
}

TGLRendererImpl::TBox TGLRendererImpl::ScissorBox(const TRect& r) const {
    // Swapped edges still give a valid box: left 100 and right 40 become x 40 and width 60.
    // glScissor refuses a negative width or height.
    return TBox{std::min(r.left, r.right), std::min(r.top, r.bottom), std::abs(r.right - r.left),
                std::abs(r.bottom - r.top)};
}

TGLRendererImpl::TBox TGLRendererImpl::ViewportBox(const TRect& r) const {
    int w = 0;
    int h = 0;
    GetTargetSize(w, h);
    // Each edge is clamped into the target by itself. On a 640 by 480 target, left -10 and right
    // 700 become x 0 and width 640, and a rectangle wholly beyond one side ends up with size 0.
    const int x0 = std::max(std::min(r.left, w), 0);
    const int y0 = std::max(std::min(r.top, h), 0);
    const int x1 = std::max(std::min(r.right, w), 0);
    const int y1 = std::max(std::min(r.bottom, h), 0);
    return TBox{x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

void TGLRendererImpl::RestoreBetweenDraws() {
    // Puts back the state that code between draws may see: boxes in the engine's own coordinates,
    // the stored matrices, no lighting, no texturing, and no arrays or buffers bound. Everything
    // goes through the Apply methods, so what is already in place costs no OpenGL call.
    ApplyScissorBox(ScissorBox(mScissor));
    ApplyViewportBox(ViewportBox(mViewport));
    ApplyMatrices(kMatrixStored, kMatrixStored);
    ApplyEnabled(GL_LIGHTING, mApplied.lighting, false);
    ApplyEnabled(GL_TEXTURE_2D, mApplied.texturing, false);
    PrepareArrays(kVertexNone, 0, nullptr, 0, 0);
}

// ---------------------------------------------------------------------------
// Frame

bool TGLRendererImpl::BeginFrame() {
    // Other code may have changed OpenGL since the last frame, so nothing remembered is carried
    // into this one.
    ForgetAppliedState();
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    // glClear leaves depth untouched while depth writes are off, so they are turned on for the
    // clear and then put back. The old mask is read from OpenGL because the remembered one was
    // just dropped.
    ApplyDepthWrite(true);
    glClear(GL_DEPTH_BUFFER_BIT);
    ApplyDepthWrite(depthMask == GL_TRUE);
    const TRenderer* renderer = TRenderer::PeekInstance();
    // A frame whose screen is captured is always drawn.
    GetThreadState().SetWindowDiscarded(renderer && !renderer->AreFramesRasterized() &&
                                        !renderer->GetScreenCaptureTexture());
    return true;
}

void TGLRendererImpl::Flush(bool flush) {
    // mContext is null until the state has been set up once, and then there is nothing to restore.
    if (mContext) RestoreBetweenDraws();
    if (flush) glFlush();
}

void TGLRendererImpl::EndFrame(bool flush) {
    // What comes after the frame (a read-back, a texture upload) sees the window as drawn.
    GetThreadState().SetWindowDiscarded(false);
    // Without flush a requested capture is not taken here and stays pending until a later EndFrame
    // that flushes.
    if (flush) CaptureScreen();
}

void TGLRendererImpl::CaptureScreen() {
    TRenderer* renderer = TRenderer::PeekInstance();
    if (!renderer) return;
    const boost::shared_ptr<TTexture> capture = renderer->GetScreenCaptureTexture();
    if (!capture) return;
    TGLTextureData* storage = FindStorage(capture);
    if (storage && !storage->IsSlow() && storage->GetTextureName() != 0) {
        // For a capture 480 rows high, texture row 0 is copied from window row 479 and texture row
        // 479 from window row 0.
        const int width = capture->GetWidth();
        const int height = capture->GetHeight();
        // The binding is changed behind the back of mApplied, so the old one is read first and put
        // back afterwards. PrepareTexture would otherwise skip a bind that is needed.
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, storage->GetTextureName());
        // The window's rows count upward, a texture's downward: one row at a time.
        for (int row = 0; row < height; ++row)
            glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, row, 0, height - 1 - row, width, 1);
        glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    }
    // The request is dropped even when the texture had no usable storage, so one request is tried
    // once. With it gone, BeginFrame is free to discard undisplayed frames again.
    renderer->SetScreenCaptureTexture(boost::shared_ptr<TTexture>());
}

bool TGLRendererImpl::Begin2dState() {
    ApplyEnabled(GL_LIGHTING, mApplied.lighting, false);
    // Culling off, as SetCullMode(1) leaves it.
    if (mApplied.cullMode != 1) {
        mApplied.cullMode = 1;
        glDisable(GL_CULL_FACE);
    }
    return true;
}

// ---------------------------------------------------------------------------
// State

void TGLRendererImpl::SetBlendMode(int mode) {
    // The requested mode is stored even when it is out of range, while mApplied takes only modes
    // that really reach OpenGL.
    mBlendMode = mode;
    // Other values change nothing, so what OpenGL holds stays known.
    if (mode < 0 || mode > 6 || mApplied.blendMode == mode) return;
    mApplied.blendMode = mode;
    if (mode == 1) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    // Modes 3 and 4 use the source colour as a factor on what is already there: over a destination
    // of 0.8, a source of 0.25 leaves 0.6 in mode 3 and 0.2 in mode 4. Mode 6 blends colour as
    // mode 0 does but adds the alphas, so 0.5 over 0.25 gives 0.75.
    switch (mode) {
        case 0:
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case 2:
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            break;
        case 3:
            glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
            break;
        case 4:
            glBlendFunc(GL_ZERO, GL_SRC_COLOR);
            break;
        case 5:
            glBlendFunc(GL_ONE, GL_ZERO);
            break;
        case 6:
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
            break;
        default:
            break;
    }
}

const bool* TGLRendererImpl::KnownColorMask() {
    // Read once after the back end forgot it, never again while it draws.
    if (!mApplied.colorMaskKnown) {
        // Starts as all true, which is what remains if the query writes nothing.
        GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        for (int i = 0; i < 4; ++i) mApplied.colorMask[i] = mask[i] == GL_TRUE;
        mApplied.colorMaskKnown = true;
    }
    return mApplied.colorMask;
}

void TGLRendererImpl::SetColorWrite(bool on) {
    // The alpha mask stays as it is.
    ApplyColorMask(on, on, on, KnownColorMask()[3]);
}

void TGLRendererImpl::SetAlphaWrite(bool on) {
    // Red, green and blue keep their own masks.
    const bool* mask = KnownColorMask();
    // The pointer leads straight into mApplied, but the flags are passed by value, so
    // ApplyColorMask can compare and overwrite the remembered mask without disturbing its
    // arguments.
    ApplyColorMask(mask[0], mask[1], mask[2], on);
}

void TGLRendererImpl::SetAlphaRef(uint8_t reference) {
    if (mApplied.alphaRef == int32_t(reference)) return;
    mApplied.alphaRef = reference;
    if (reference == 0) {
        glDisable(GL_ALPHA_TEST);
        return;
    }
    glEnable(GL_ALPHA_TEST);
    // Fragments at or above the reference pass: 128 keeps alpha from about 0.502 upward. A
    // reference of 0 would let everything through, so the test is switched off for it above.
    glAlphaFunc(GL_GEQUAL, reference / 255.0f);
}

void TGLRendererImpl::SetCullMode(int mode) {
    // Any value besides 1 and 2 is treated as 3, and the folded value is what gets remembered.
    // Modes 2 and 3 both cull and differ only in which winding counts as the front.
    const int32_t cull = (mode == 1 || mode == 2) ? mode : 3;
    if (mApplied.cullMode == cull) return;
    mApplied.cullMode = cull;
    if (cull == 1) {
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_CULL_FACE);
    glFrontFace(cull == 2 ? GL_CCW : GL_CW);
}

void TGLRendererImpl::SetDepthTest(bool on) { ApplyEnabled(GL_DEPTH_TEST, mApplied.depthTest, on); }

void TGLRendererImpl::SetDepthWrite(bool on) { ApplyDepthWrite(on); }

void TGLRendererImpl::SetShadeModel(int model) {
    const int32_t shade = model == 1 ? 1 : 2;
    if (mApplied.shadeModel == shade) return;
    mApplied.shadeModel = shade;
    glShadeModel(shade == 1 ? GL_FLAT : GL_SMOOTH);
}

void TGLRendererImpl::SetWrap(int wrapS, int wrapT, int unit) {
    if (unit < 0 || unit >= kTextureUnits) {
        LogLine(str::sprintf("ERROR: SetWrap given texture unit %d; units are 0 to %d.", unit,
                             kTextureUnits - 1));
        return;
    }
    // Only stored here; PrepareTexture turns the value into a texture parameter at the next
    // textured draw. A value outside 0 to 2 leaves the texture's own wrap in place.
    mWrapS[unit] = wrapS;
    mWrapT[unit] = wrapT;
}

void TGLRendererImpl::SetMaterial(const TMaterial& material) {
    // Each call reads four floats starting at x, so the vector's components must lie next to each
    // other in memory. Materials are not remembered in mApplied and are sent on every call.
    glMaterialfv(GL_FRONT, GL_DIFFUSE, &material.diffuse.x);
    glMaterialfv(GL_FRONT, GL_AMBIENT, &material.ambient.x);
    glMaterialfv(GL_FRONT, GL_SPECULAR, &material.specular.x);
    glMaterialfv(GL_FRONT, GL_EMISSION, &material.emissive.x);
    // OpenGL refuses a shininess outside 0..128 and would keep the old one.
    glMaterialf(GL_FRONT, GL_SHININESS, std::min(std::max(material.shininess, 0.0f), 128.0f));
}

void TGLRendererImpl::SetAmbient(const TVec4& color) { glLightModelfv(GL_LIGHT_MODEL_AMBIENT, &color.x); }

void TGLRendererImpl::SetLight(int index, const TLight* light) {
    // An index outside 0 to 3 is ignored without a message. A null light is the way to switch one
    // off.
    if (index < 0 || index > 3) return;
    const GLenum id = GL_LIGHT0 + GLenum(index);
    if (!light || !light->enabled) {
        glDisable(id);
        return;
    }
    glEnable(id);
    glLightfv(id, GL_AMBIENT, &light->ambient.x);
    glLightfv(id, GL_DIFFUSE, &light->diffuse.x);
    glLightfv(id, GL_SPECULAR, &light->specular.x);
    const TVec3& d = light->direction;
    switch (light->type) {
        case 0: {
            // A fourth component of 0 tells OpenGL that this is a direction, with the light
            // infinitely far away; the position below uses 1 for a real point. OpenGL transforms
            // either by the model-view matrix loaded at this moment, so the world and view
            // matrices have to be set before the light, and the light set again when they change.
            const GLfloat direction[4] = {d.x, -d.y, d.z, 0.0f};
            glLightfv(id, GL_POSITION, direction);
            break;
        }
        case 2:
        case 1: {
            if (light->type == 2) {
                const GLfloat direction[4] = {d.x, -d.y, d.z, 0.0f};
                glLightfv(id, GL_SPOT_DIRECTION, direction);
            }
            const TVec3& p = light->position;
            const GLfloat position[4] = {p.x, p.y, p.z, 1.0f};
            glLightfv(id, GL_POSITION, position);
            glLightf(id, GL_CONSTANT_ATTENUATION, light->attenuation0);
            glLightf(id, GL_LINEAR_ATTENUATION, light->attenuation1);
            glLightf(id, GL_QUADRATIC_ATTENUATION, light->attenuation2);
            break;
        }
        default:
            LogLine(str::sprintf("ERROR: Illegal light type (%d) given to SetLight.", light->type));
            break;
    }
}

// ---------------------------------------------------------------------------
// Matrices, viewport and scissor

void TGLRendererImpl::LoadModelView() {
    // The matrix mode is left at GL_MODELVIEW here and in each other method that switches it, so
    // the two loaders can be called in either order.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // World and view are kept apart and multiplied anew at each load, so either can change alone.
    glMultMatrixf((mWorld * mView).Data());
    mApplied.modelView = kMatrixStored;
}

void TGLRendererImpl::LoadProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMultMatrixf(mProjection.Data());
    glMatrixMode(GL_MODELVIEW);
    mApplied.projection = kMatrixStored;
}

void TGLRendererImpl::SetWorld(const TMat4& m) {
    mWorld = m;
    LoadModelView();
}

void TGLRendererImpl::SetView(const TMat4& m) {
    mView = m;
    LoadModelView();
}

void TGLRendererImpl::SetProjection(const TMat4& m) {
    mProjection = m;
    LoadProjection();
}

void TGLRendererImpl::SetOrtho(float nearZ, float farZ) {
    int w = 0;
    int h = 0;
    GetTargetSize(w, h);
    const TRect& v = mViewport;
    // One unit per pixel from the top-left corner of the logical viewport,
    // also where the viewport reaches past the target and was cut.
    const float left = v.left < 0 ? float(-v.left) : 0.0f;
    const float top = v.top < 0 ? float(-v.top) : 0.0f;
    // On a 640-pixel-wide target, a viewport from -20 to 700 gives left 20 and right 720 - 60 =
    // 660. That spans 640 units, exactly the width ViewportBox leaves after clamping, so one unit
    // stays one pixel. The result depends on mViewport as it is now: the viewport has to be set
    // first, and this called again after it changes.
    float right = float(v.right - v.left);
    float bottom = float(v.bottom - v.top);
    if (v.right > w) right -= float(v.right - w);
    if (v.bottom > h) bottom -= float(v.bottom - h);
    mProjection.SetOrtho(left, right, bottom, top, nearZ, farZ);
    LoadProjection();
}

void TGLRendererImpl::SetScissor(const TRect& r) {
    mScissor = r;
    int w = 0;
    int h = 0;
    GetTargetSize(w, h);
    // A rectangle that covers the target cuts nothing, so the test itself is switched off for it.
    // The box is still applied below, which keeps the remembered box and OpenGL's in step.
    const bool wholeTarget = r.left <= 0 && r.top <= 0 && r.right >= w && r.bottom >= h;
    ApplyEnabled(GL_SCISSOR_TEST, mApplied.scissorTest, !wholeTarget);
    // In the engine's own coordinates; a draw on the screen converts it.
    ApplyScissorBox(ScissorBox(r));
}

void TGLRendererImpl::SetViewport(const TRect& r) {
    mViewport = r;
    // Clamped against the current target but not flipped; DrawVertices converts it for each draw
    // on the screen.
    ApplyViewportBox(ViewportBox(r));
}

void TGLRendererImpl::ClearDepth() {
    // The mask is put back at the end, so it has to be known. OpenGL is asked only when mApplied
    // has no value.
    if (mApplied.depthWrite == kUnknown) {
        GLboolean depthMask = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        mApplied.depthWrite = depthMask == GL_TRUE;
    }
    const bool depthWrite = mApplied.depthWrite == 1;
    // A copy is needed because the SetScissor call below overwrites mScissor.
    const TRect scissor = mScissor;
    int w = 0;
    int h = 0;
    GetTargetSize(w, h);
    ApplyDepthWrite(true);
    // glClear respects the scissor. A rectangle of the whole target turns the test off, so depth
    // is cleared everywhere and not only inside the caller's clip.
    SetScissor(TRect(0, 0, w, h));
    glClear(GL_DEPTH_BUFFER_BIT);
    ApplyDepthWrite(depthWrite);
    SetScissor(scissor);
}

// ---------------------------------------------------------------------------
// Render targets

bool TGLRendererImpl::BeginRenderTarget(const boost::shared_ptr<TTexture>& texture) {
    // Set before anything else because GetTargetSize reads it. An empty texture therefore also
    // ends the use of the old target and reports false.
    mRenderTarget = texture;
    if (!texture) return false;
    TGLTextureData* storage = FindStorage(texture);
    if (!storage) {
        LogLine(
            str::sprintf("ERROR: Attempt to set texture (%s) without OpenGL storage as render target.  "
                         "Ignoring request.",
                         texture->GetName().c_str()));
        // Drawing goes on to the window after a refused request, as if no target had been asked
        // for.
        mRenderTarget.reset();
        return false;
    }
    // Dropping mApplied here makes the first draw into the texture send its boxes and matrices
    // again instead of relying on those of the window.
    ForgetAppliedState();
    GetThreadState().Push(storage);
    if (TRenderer* renderer = TRenderer::PeekInstance()) {
        const TRect whole(0, 0, texture->GetWidth(), texture->GetHeight());
        // mRenderTarget is already set, so whatever viewport or scissor these pushes lead to is
        // measured against the texture. EndRenderTarget pops both, and the two methods have to
        // stay paired.
        renderer->PushViewport(whole);
        renderer->PushClipRect(whole);
    }
    return true;
}

void TGLRendererImpl::EndRenderTarget() {
    GetThreadState().Pop();
    // The screen's viewport and scissor come back measured against the
    // screen, not the target just left.
    const boost::shared_ptr<TTexture> target = mRenderTarget;
    mRenderTarget.reset();
    if (TRenderer* renderer = TRenderer::PeekInstance()) {
        renderer->PopViewport();
        renderer->PopClipRect();
    }
    // A colour mask set while drawing into the texture must not carry over to the window, so all
    // four channels are opened again.
    ApplyColorMask(true, true, true, true);
    if (mContext) RestoreBetweenDraws();

    if (!target || !FlipRenderTargets()) return;
    TGLTextureData* storage = FindStorage(target);
    uint32_t* pixels = nullptr;
    int pitch = 0;
    // The rest runs only when the flip setting is on. If the storage is missing or cannot be
    // locked, the picture is left as it was drawn.
    if (!storage || !storage->Lock(&pixels, &pitch, 1)) return;
    const int width = target->GetWidth();
    const int height = target->GetHeight();
    std::vector<uint32_t> row(size_t(std::max(width, 0)));
    // Swaps rows from the outside in. With five rows, 0 trades with 4 and 1 with 3, while row 2
    // stays. The pitch is added to a 32-bit pointer and so counts pixels, whereas memcpy takes
    // bytes, hence the factor 4.
    for (int y = 0; y < height / 2; ++y) {
        uint32_t* upper = pixels + size_t(y) * pitch;
        uint32_t* lower = pixels + size_t(height - 1 - y) * pitch;
        std::memcpy(row.data(), upper, row.size() * 4);
        std::memcpy(upper, lower, row.size() * 4);
        std::memcpy(lower, row.data(), row.size() * 4);
    }
    storage->Unlock();
}

// ---------------------------------------------------------------------------
// Drawing

void TGLRendererImpl::PrepareTexture() {
    TGLTextureData* storage = nullptr;
    if (mTexture) {
        // Loading is put off until a draw first needs the texture, so that draw pays for it.
        if (mTexture->GetLoadState() == TAsset::kNotLoaded) mTexture->Load();
        storage = FindStorage(mTexture);
        // Storage that is slow or has no OpenGL name cannot be sampled, so the draw goes ahead
        // untextured.
        if (storage && (storage->IsSlow() || storage->GetTextureName() == 0)) storage = nullptr;
    }
    if (!storage) {
        ApplyEnabled(GL_TEXTURE_2D, mApplied.texturing, false);
        return;
    }
    ApplyEnabled(GL_TEXTURE_2D, mApplied.texturing, true);
    const GLuint name = storage->GetTextureName();
    // OpenGL may hand a deleted texture's name to a new one, and deleting a bound texture drops
    // its binding. An equal name is therefore proof only as long as no texture has been deleted
    // since the bind, and a changed count forces a new one.
    const uint32_t deletions = TGLTextureData::GetDeletionCount();
    if (!mApplied.textureKnown || mApplied.texture != name || mApplied.textureDeletions != deletions) {
        glBindTexture(GL_TEXTURE_2D, name);
        mApplied.textureKnown = true;
        mApplied.texture = name;
        mApplied.textureDeletions = deletions;
    }

    // The parameters belong to the texture, so they are remembered with it.
    TGLTextureData::TSampling& sampling = storage->GetSampling();
    const bool mipmapped = (storage->mFlags & kTexFlagMipmap) != 0;
    GLint minFilter = 0;
    GLint magFilter = 0;
    // A filter mode besides 0 and 1 leaves both values at 0, and the tests below then keep the
    // texture's present filters.
    if (mFilter == 0) {
        minFilter = mipmapped ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
        magFilter = GL_NEAREST;
    } else if (mFilter == 1) {
        minFilter = mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
        magFilter = GL_LINEAR;
    }
    if (minFilter != 0 && sampling.minFilter != minFilter) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        sampling.minFilter = minFilter;
    }
    if (magFilter != 0 && sampling.magFilter != magFilter) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
        sampling.magFilter = magFilter;
    }
    if (const GLint s = WrapMode(mWrapS[0])) {
        if (sampling.wrapS != s) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, s);
            sampling.wrapS = s;
        }
    }
    if (const GLint t = WrapMode(mWrapT[0])) {
        if (sampling.wrapT != t) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, t);
            sampling.wrapT = t;
        }
    }
    // The other units' wraps go to whatever is bound there.
    bool switched = false;
    for (int unit = 1; unit < kTextureUnits; ++unit) {
        const GLint s = WrapMode(mWrapS[unit]);
        const GLint t = WrapMode(mWrapT[unit]);
        // A unit is skipped when each of its wraps is either undefined or already sent. These are
        // remembered per unit in mApplied, not with a texture as for unit 0.
        if ((!s || mApplied.wrapS[unit] == s) && (!t || mApplied.wrapT[unit] == t)) continue;
        glActiveTexture(GL_TEXTURE0 + GLenum(unit));
        switched = true;
        if (s) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, s);
        if (t) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, t);
        mApplied.wrapS[unit] = s;
        mApplied.wrapT[unit] = t;
    }
    // The rest of the code binds and sets parameters without naming a unit, so unit 0 has to be
    // active again on return.
    if (switched) glActiveTexture(GL_TEXTURE0);
}

void TGLRendererImpl::PrepareArrays(int type, int stride, const uint8_t* vertices, int count, int quads) {
    // Uploads the vertices and points the client arrays at them. When quads is above zero the
    // buffer holds four corners per quad, so the caller must draw with the shared index list;
    // otherwise it holds the vertices as they were given. kVertexNone switches everything off.
    const uint32_t wanted = type == kVertexNone ? 0u : ArraysOf(type);
    // The exclusive or leaves only the arrays that have to change: from a coloured type, 0111, to
    // the lit 3D type, 1011, it gives 1100, so colour goes off and normals come on. When nothing
    // is known, all four are set.
    const uint32_t changed = mApplied.arraysKnown ? (wanted ^ mApplied.arrays) : 0xFu;
    const struct {
        uint32_t bit;
        GLenum array;
    } kArrays[] = {{kArrayVertex, GL_VERTEX_ARRAY},
                   {kArrayTexCoord, GL_TEXTURE_COORD_ARRAY},
                   {kArrayColor, GL_COLOR_ARRAY},
                   {kArrayNormal, GL_NORMAL_ARRAY}};
    for (const auto& a : kArrays) {
        if (!(changed & a.bit)) continue;
        if (wanted & a.bit) {
            glEnableClientState(a.array);
        } else {
            glDisableClientState(a.array);
        }
    }
    mApplied.arraysKnown = true;
    mApplied.arrays = wanted;
    // The shared quad indices, or none for indices of the caller's memory.
    const GLuint elements = quads > 0 ? mQuadIndexBuffer : 0;
    if (!mApplied.elementsKnown || mApplied.elements != elements) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elements);
        mApplied.elementsKnown = true;
        mApplied.elements = elements;
    }
    if (type == kVertexNone) {
        // Between frames: no arrays, and no buffer for others' client arrays
        // to be read from by mistake.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        // Forces the pointers to be set again at the next draw, because code running in between
        // may have moved them.
        mApplied.arrayLayout = kUnknown;
        return;
    }

    // Quads keep their four distinct vertices. Colours OpenGL cannot read as
    // they are are turned in that copy, or in one made for them.
    const bool convert = (wanted & kArrayColor) && !mBgraColors;
    const uint8_t* data = vertices;
    int uploaded = count;
    // With neither quads nor colours to convert, the caller's memory is uploaded directly.
    // Otherwise mStaging takes the copy, since the caller's vertices must not be changed: 600
    // vertices in 100 quads become 400 there. Compacting first also means that fewer colours need
    // converting.
    if (quads > 0 || convert) {
        const size_t size = size_t(stride);
        if (quads > 0) {
            uploaded = quads * 4;
            mStaging.resize(size_t(uploaded) * size);
            if (size == sizeof(TLitVert)) {
                CopyCorners(vertices, count, TLitVertSize(), mStaging.data());
            } else {
                CopyCorners(vertices, count, size, mStaging.data());
            }
        } else {
            mStaging.assign(vertices, vertices + size_t(count) * size);
        }
        if (convert) ConvertColors(mStaging.data(), uploaded, stride, ColorOffset(type));
        data = mStaging.data();
    }
    // Each batch replaces the buffer's contents whole, so a driver still
    // reading the last batch gives it fresh storage instead of waiting.
    glBindBuffer(GL_ARRAY_BUFFER, mStreamBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(uploaded) * stride, data, GL_STREAM_DRAW);
    // The same type means the same stride and offsets, and glBufferData keeps the buffer's name,
    // so pointers set by an earlier batch still hold.
    if (mApplied.arrayLayout == type) return;
    mApplied.arrayLayout = type;
    // Offsets into the buffer, which stays bound for the pointers.
    const auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
    glVertexPointer(3, GL_FLOAT, stride, at(0));
    switch (type) {
        case kVertexLit3d:
            glNormalPointer(GL_FLOAT, stride, at(offsetof(TVert, normal)));
            glTexCoordPointer(2, GL_FLOAT, stride, at(offsetof(TVert, uv)));
            break;
        case kVertexScreen:
            // On a little-endian machine 0xAARRGGBB lies in memory as blue, green, red, alpha,
            // which is what GL_BGRA reads. Without that support ConvertColors has already put red
            // first, and 4 reads the bytes in plain order.
            glColorPointer(mBgraColors ? GL_BGRA : 4, GL_UNSIGNED_BYTE, stride, at(ColorOffset(type)));
            glTexCoordPointer(2, GL_FLOAT, stride, at(offsetof(TScreenVert, u)));
            break;
        default:
            glColorPointer(mBgraColors ? GL_BGRA : 4, GL_UNSIGNED_BYTE, stride, at(ColorOffset(type)));
            glTexCoordPointer(2, GL_FLOAT, stride, at(offsetof(TLitVert, uv)));
            break;
    }
}

void TGLRendererImpl::DrawVertices(int kind, const TVertexSet& set, const uint16_t* indices, int indexCount) {
    const GLenum mode = PrimitiveMode(kind);
    if (mode == GL_INVALID_ENUM) {
        LogLine(str::sprintf(
            "Warning: Illegal type(%d) provided for DrawType in DrawVertices. Aborting DrawVertices.\n",
            kind));
        return;
    }
    // An empty unindexed set is normal and returns quietly, ahead of the checks that log an error.
    if (!indices && set.count == 0) return;
    const int stride = VertexSize(set.type);
    if (stride == 0 || !set.vertices || set.count < 0 || (indices && indexCount < 0)) {
        LogLine(str::sprintf("ERROR: DrawVertices given %d vertices of type %d at %p; nothing drawn.",
                             set.count, set.type, set.vertices));
        return;
    }
    if (indices) {
        // An index past the vertices would make OpenGL read beyond them.
        const uint16_t highest = indexCount > 0 ? *std::max_element(indices, indices + indexCount) : 0;
        // With four vertices the highest index allowed is 3, and with none any index is refused.
        // An empty index list passes and simply draws nothing.
        if (indexCount > 0 && int(highest) >= set.count) {
            LogLine(str::sprintf("ERROR: DrawVertices given index %d for %d vertices; nothing drawn.",
                                 int(highest), set.count));
            return;
        }
    }
    UseCurrentContext();
    // Comes after UseCurrentContext, which settles mBufferContext, and before PrepareTexture,
    // because the warm-up changes bindings and forgets the remembered ones.
    if (!mRenderTarget && mWarmContext != mBufferContext) WarmUpDrawStates();
    PrepareTexture();
    const bool toScreen = !mRenderTarget;
    const bool screenSpace = set.type == kVertexScreen;
    int w = 0;
    int h = 0;
    GetTargetSize(w, h);
    const TBox wholeTarget{0, 0, w, h};
    // On the screen the boxes are mirrored into window rows. In a texture they stay as they are,
    // because there the projection is flipped and row 0 is the top already.
    if (toScreen) {
        const TRect scissor = ToWindow(mScissor, w, h);
        ApplyScissorBox(TBox{scissor.left, scissor.top, scissor.Width(), scissor.Height()});
        const TRect viewport = ToWindow(mViewport, w, h);
        ApplyViewportBox(screenSpace
                             ? wholeTarget
                             : TBox{viewport.left, viewport.top, viewport.Width(), viewport.Height()});
    } else {
        ApplyScissorBox(ScissorBox(mScissor));
        ApplyViewportBox(screenSpace ? wholeTarget : ViewportBox(mViewport));
    }
    if (screenSpace) {
        // Pixels of the whole target, y down; in a render target row 0 is the top.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The vertical bounds swap places with the target: on the screen y 0 maps to the highest
        // window row, in a texture to row 0. Both put it at the top of the picture.
        glOrtho(0, w, toScreen ? h : 0, toScreen ? 0 : h, mDepthNear, mDepthFar);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // These matrices are in no stored form, so the next draw of another vertex type has to
        // load its own again.
        mApplied.projection = kMatrixOther;
        mApplied.modelView = kMatrixOther;
    } else {
        ApplyMatrices(toScreen ? kMatrixStored : kMatrixFlipped, kMatrixStored);
    }
    // Lit geometry is lit for its own draw only.
    const bool lit = set.type == kVertexLit3d;
    ApplyEnabled(GL_LIGHTING, mApplied.lighting, lit);
    const uint8_t* vertices = static_cast<const uint8_t*>(set.vertices);
    // The ink pass reads the arrays as the caller gave them.
    const int quads =
        (mode == GL_TRIANGLES && !indices && !mInking) ? CountQuads(vertices, set.count, stride) : 0;
    PrepareArrays(set.type, stride, vertices, set.count, quads);

    // Both a request for toon shading and a ramp texture are needed. The arrays are in place by
    // now, and what is switched on here is switched off right after the draw.
    const bool toon = mToonShading && mToonTexture;
    if (toon) {
        TToonShading::RampOn();
        TToonShading::ProgramOn();
    }
    if (quads > 0) {
        // The null pointer is offset 0 in the shared index buffer that PrepareArrays bound. A list
        // of 600 vertices is drawn as 100 quads, with 600 indices into 400 corners.
        glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT, nullptr);
    } else if (indices) {
        // This pointer leads to the caller's memory, which works only because PrepareArrays binds
        // no element buffer when quads is 0.
        glDrawElements(mode, indexCount, GL_UNSIGNED_SHORT, indices);
    } else {
        glDrawArrays(mode, 0, set.count);
    }
    if (toon) {
        TToonShading::RampOff();
        TToonShading::ProgramOff();
    }
    // Positions are read with the set's own stride, so other vertex types
    // outline correctly too.
    if (mInking) {
        // Runs off the arrays still bound for the draw above and uses the full vertex count, which
        // would not fit a buffer reduced to corners.
        TToonShading::DrawInk(mode, set.count, indices, indexCount, mInkColor, mInkLineWidth);
        // The ink pass leaves depth writes on.
        mApplied.depthWrite = kUnknown;
    }
    if (lit) ApplyEnabled(GL_LIGHTING, mApplied.lighting, false);
}

// A software rasterizer builds the code for a mix of draw states (blending,
// texture shape and filter, vertex layout, target) the first time a draw uses
// it, taking tens of milliseconds each; met during play, that is a hitch. The
// 2D path's usual mixes are drawn here once per context, at its first draw
// into the window, as one transparent pixel that the alpha test or the blend
// leaves out. Every state is put back as it was.
void TGLRendererImpl::WarmUpDrawStates() {
    // Noted before any drawing, so DrawVertices calls this once for each new context.
    mWarmContext = mBufferContext;
    // A frame nobody reads builds nothing either: these draws are rasterized all the same.
    const bool discarding = glIsEnabled(GL_RASTERIZER_DISCARD) == GL_TRUE;
    // Changed directly and switched on again at the end, since TFrameBuffer keeps its own record
    // of this switch and would otherwise be out of step.
    if (discarding) glDisable(GL_RASTERIZER_DISCARD);
    GLint frameBuffer = 0, arrayBuffer = 0;
    // The attribute stack does not cover the frame buffer binding, so it is read here and bound
    // again by hand.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frameBuffer);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    // The attribute stack keeps the matrix mode but not the matrices, so each is pushed by itself.
    // Identity in both lets the vertices below be given directly in clip space.
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    // Power-of-two and other sides take different code; the last texture is the render target.
    static const int kSides[5][2] = {{4, 4}, {4, 3}, {3, 4}, {3, 3}, {4, 4}};
    // Sixteen transparent texels are enough for the largest texture, 4 by 4; the smaller ones read
    // only the first part.
    const uint32_t clear[16] = {};
    GLuint textures[5] = {};
    glGenTextures(5, textures);
    for (int i = 0; i < 5; ++i) {
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSides[i][0], kSides[i][1], 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     clear);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    GLuint target = 0;
    glGenFramebuffers(1, &target);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[4], 0);
    // If this small target is incomplete, only the pass into the window is drawn.
    const bool targetUsable = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    // A pixel's worth at the bottom-left corner, fully transparent.
    const float x0 = -1.0f, y0 = -1.0f, x1 = -0.999f, y1 = -0.999f;
    const float corners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
    TLitVert lit[6];
    TScreenVert screen[6];
    for (int i = 0; i < 6; ++i) {
        lit[i].position = TVec3(corners[i][0], corners[i][1], 0.0f);
        // With alpha 0 both blends below add nothing and keep the whole destination, so the
        // window's picture is unchanged.
        lit[i].color = TColor32(0);
        lit[i].uv = TVec2(corners[i][0] + 1.0f, corners[i][1] + 1.0f);
        screen[i].x = corners[i][0];
        screen[i].y = corners[i][1];
        screen[i].w = 1.0f;
        screen[i].color = TColor32(0);
        screen[i].u = lit[i].uv.x;
        screen[i].v = lit[i].uv.y;
    }
    // Each pass makes 36 draws: two vertex types, two blends, and for each of these one untextured
    // draw plus four textures with two filters. Both passes together make 72.
    for (int pass = 0; pass < (targetUsable ? 2 : 1); ++pass) {
        glBindFramebuffer(GL_FRAMEBUFFER, pass == 0 ? GLuint(frameBuffer) : target);
        if (pass == 1) glViewport(0, 0, 4, 4);
        for (int type : {int(kVertexLit2d), int(kVertexScreen)}) {
            const uint8_t* vertices = type == kVertexLit2d ? reinterpret_cast<const uint8_t*>(lit)
                                                             : reinterpret_cast<const uint8_t*>(screen);
            // Zero quads keeps all six vertices in the buffer, as the glDrawArrays calls below
            // expect.
            PrepareArrays(type, VertexSize(type), vertices, 6, 0);
            for (GLenum destination : {GLenum(GL_ONE_MINUS_SRC_ALPHA), GLenum(GL_ONE)}) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, destination);
                glDisable(GL_TEXTURE_2D);
                glDrawArrays(GL_TRIANGLES, 0, 6);
                glEnable(GL_TEXTURE_2D);
                for (int i = 0; i < 4; ++i) {
                    glBindTexture(GL_TEXTURE_2D, textures[i]);
                    for (GLint filter : {GLint(GL_LINEAR), GLint(GL_NEAREST)}) {
                        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
                        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
                        glDrawArrays(GL_TRIANGLES, 0, 6);
                    }
                }
            }
        }
    }
    // The old frame buffer is bound before the temporary one is deleted, and the matrices are
    // popped before glPopAttrib brings back the matrix mode.
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(frameBuffer));
    glDeleteFramebuffers(1, &target);
    glDeleteTextures(5, textures);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
    if (discarding) glEnable(GL_RASTERIZER_DISCARD);
    // What the back end remembers of arrays and bindings no longer holds.
    mApplied.arraysKnown = false;
    mApplied.elementsKnown = false;
    mApplied.arrayLayout = kUnknown;
    mApplied.textureKnown = false;
}

void TGLRendererImpl::FillRect(int left, int top, int right, int bottom, const TVec4& color,
                               const boost::shared_ptr<TTexture>& texture) {
    UseCurrentContext();
    // Blending and the alpha test are off for the fill only.
    const int32_t blendMode = mApplied.blendMode;
    const int32_t alphaRef = mApplied.alphaRef;
    // kUnknown also differs from 1, so blending is switched off when its state is not known.
    // mApplied deliberately keeps the old value, which is true again once the end of this method
    // has restored the switch; the alpha test is handled likewise.
    if (blendMode != 1) glDisable(GL_BLEND);
    if (alphaRef != 0) glDisable(GL_ALPHA_TEST);

    if (texture) {
        TSurfaceTexture* surface = TSurfaceTexture::FindSurfaceTexture(texture.get());
        TTextureData* storage = surface ? surface->GetStorage() : nullptr;
        if (storage) {
            // A texture given here is filled by its own storage and need not be the current render
            // target.
            storage->FillRect(left, top, right, bottom, color);
        } else {
            LogLine(str::sprintf("ERROR: FillRect on texture (%s) without storage; nothing filled.",
                                 texture->GetName().c_str()));
        }
    } else {
        int w = 0;
        int h = 0;
        GetTargetSize(w, h);
        const bool toScreen = !mRenderTarget;
        // Right and bottom are inclusive while glRecti stops short of its far edge, hence the
        // added 1. Top 0 and bottom 63 cover 64 rows: 0 to 64 in a texture, 704 to 768 in a window
        // 768 high.
        int y0 = top;
        int y1 = bottom + 1;
        if (toScreen) {
            const TRect scissor = ToWindow(mScissor, w, h);
            ApplyScissorBox(TBox{scissor.left, scissor.top, scissor.Width(), scissor.Height()});
            // Rows top..bottom counted from the top of the window.
            y0 = h - (bottom + 1);
            y1 = h - top;
        }
        // The rectangle is in whole-target pixels, whatever the viewport.
        ApplyViewportBox(TBox{0, 0, w, h});
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Here y grows upward in both cases, unlike the projection in DrawVertices, because y0 and
        // y1 have already been turned for the window.
        glOrtho(0, w, 0, h, mDepthNear, mDepthFar);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        mApplied.projection = kMatrixOther;
        mApplied.modelView = kMatrixOther;
        glColor4f(color.x, color.y, color.z, color.w);
        const int32_t texturing = mApplied.texturing;
        ApplyEnabled(GL_TEXTURE_2D, mApplied.texturing, false);
        glRecti(left, y0, right + 1, y1);
        // Texturing goes back to its earlier state if that was known. Otherwise it stays off and
        // is remembered as off, which is what OpenGL then holds.
        if (texturing != kUnknown) ApplyEnabled(GL_TEXTURE_2D, mApplied.texturing, texturing == 1);
    }

    // Blending and the alpha test come back as the back end left them; when
    // it did not know them, they are set again before the next draw.
    if (blendMode == kUnknown) {
        mApplied.blendMode = kUnknown;
    } else if (blendMode != 1) {
        glEnable(GL_BLEND);
    }
    if (alphaRef == kUnknown) {
        mApplied.alphaRef = kUnknown;
    } else if (alphaRef != 0) {
        glEnable(GL_ALPHA_TEST);
    }
}

}  // namespace KS50
