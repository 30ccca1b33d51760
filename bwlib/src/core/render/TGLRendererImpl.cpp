#include "core/render/TGLRendererImpl.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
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

std::atomic<TGLRendererImpl*> gInstance{nullptr};

// Vertex colours 0xAARRGGBB become the bytes red, green, blue, alpha that
// OpenGL reads. One buffer for the process, reused by every draw; only the
// thread holding the renderer mutex draws.
std::vector<uint8_t>& ColorBuffer() {
    static std::vector<uint8_t> buffer;
    return buffer;
}

const uint8_t* ConvertColors(const uint8_t* vertices, int count, int stride, int offset) {
    std::vector<uint8_t>& buffer = ColorBuffer();
    if (buffer.size() < size_t(count) * 4) buffer.resize(size_t(count) * 4);
    uint8_t* out = buffer.data();
    for (int i = 0; i < count; ++i) {
        uint32_t argb = 0;
        std::memcpy(&argb, vertices + size_t(i) * stride + offset, sizeof(argb));
        out[0] = uint8_t(argb >> 16);
        out[1] = uint8_t(argb >> 8);
        out[2] = uint8_t(argb);
        out[3] = uint8_t(argb >> 24);
        out += 4;
    }
    return buffer.data();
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
            return 0;
    }
}

// The OpenGL storage behind a texture (an atlas member's page), if any.
TGLTextureData* FindStorage(const boost::shared_ptr<TTexture>& texture) {
    TSurfaceTexture* surface = TSurfaceTexture::FindSurfaceTexture(texture.get());
    return surface ? dynamic_cast<TGLTextureData*>(surface->GetStorage()) : nullptr;
}

void SetEnabled(GLenum cap, bool on) {
    if (on) {
        glEnable(cap);
    } else {
        glDisable(cap);
    }
}

bool FlipRenderTargets() {
    static const bool flip = GetBoolSetting("macfliprendertarget");
    return flip;
}

void ApplyScissorBox(const TRect& r) { glScissor(r.left, r.top, r.Width(), r.Height()); }
void ApplyViewportBox(const TRect& r) { glViewport(r.left, r.top, r.Width(), r.Height()); }

}  // namespace

TGLRendererImpl::TGLRendererImpl() { gInstance.store(this); }

TGLRendererImpl::~TGLRendererImpl() {
    ReleaseThreadState();
    TGLRendererImpl* self = this;
    gInstance.compare_exchange_strong(self, nullptr);
}

TRendererImpl* TGLRendererImpl::Create() { return new TGLRendererImpl(); }

TGLRendererImpl* TGLRendererImpl::GetInstance() { return gInstance.load(); }

TFrameBuffer& TGLRendererImpl::GetThreadState() { return TFrameBuffer::GetThreadState(); }

void TGLRendererImpl::ReleaseThreadState() { TFrameBuffer::ReleaseThreadState(); }

void TGLRendererImpl::GetTargetSize(int& width, int& height) const {
    if (mRenderTarget) {
        width = mRenderTarget->GetWidth();
        height = mRenderTarget->GetHeight();
        return;
    }
    HostDisplaySize(width, height);
    if (width == -1) width = 1024;
    if (height == -1) height = 768;
}

int TGLRendererImpl::GetScreenHeight() const {
    int width = -1;
    int height = -1;
    HostDisplaySize(width, height);
    return height == -1 ? 768 : height;
}

TRect TGLRendererImpl::ToWindow(const TRect& r, int screenWidth, int screenHeight) const {
    TRect out = TRect::Intersection(TRect(r.left, screenHeight - r.bottom, r.right, screenHeight - r.top),
                                    TRect(0, 0, screenWidth, screenHeight));
    // No overlap leaves an empty box, never a negative size.
    out.right = std::max(out.right, out.left);
    out.bottom = std::max(out.bottom, out.top);
    return out;
}

// ---------------------------------------------------------------------------
// Frame

bool TGLRendererImpl::BeginFrame() {
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthMask(depthMask);
    return true;
}

void TGLRendererImpl::Flush(bool flush) {
    if (flush) glFlush();
}

void TGLRendererImpl::EndFrame(bool flush) {
    if (flush) CaptureScreen();
}

void TGLRendererImpl::CaptureScreen() {
    TRenderer* renderer = TRenderer::PeekInstance();
    if (!renderer) return;
    const boost::shared_ptr<TTexture> capture = renderer->GetScreenCaptureTexture();
    if (!capture) return;
    TGLTextureData* storage = FindStorage(capture);
    if (storage && !storage->IsSlow() && storage->GetTextureName() != 0) {
        const int width = capture->GetWidth();
        const int height = capture->GetHeight();
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, storage->GetTextureName());
        // The window's rows count upward, a texture's downward: one row at a time.
        for (int row = 0; row < height; ++row)
            glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, row, 0, height - 1 - row, width, 1);
        glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    }
    renderer->SetScreenCaptureTexture(boost::shared_ptr<TTexture>());
}

bool TGLRendererImpl::Begin2dState() {
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    return true;
}

// ---------------------------------------------------------------------------
// State

void TGLRendererImpl::SetBlendMode(int mode) {
    mBlendMode = mode;
    switch (mode) {
        case 0:
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case 1:
            glDisable(GL_BLEND);
            break;
        case 2:
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            break;
        case 3:
            glEnable(GL_BLEND);
            glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
            break;
        case 4:
            glEnable(GL_BLEND);
            glBlendFunc(GL_ZERO, GL_SRC_COLOR);
            break;
        case 5:
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ZERO);
            break;
        case 6:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
            break;
        default:
            break;
    }
}

void TGLRendererImpl::SetColorWrite(bool on) {
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    const GLboolean value = on ? GL_TRUE : GL_FALSE;
    glColorMask(value, value, value, mask[3]);
}

void TGLRendererImpl::SetAlphaWrite(bool on) {
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    glColorMask(mask[0], mask[0], mask[0], on ? GL_TRUE : GL_FALSE);
}

void TGLRendererImpl::SetAlphaRef(uint8_t reference) {
    if (reference == 0) {
        glDisable(GL_ALPHA_TEST);
        return;
    }
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GEQUAL, reference / 255.0f);
}

void TGLRendererImpl::SetCullMode(int mode) {
    if (mode == 1) {
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_CULL_FACE);
    glFrontFace(mode == 2 ? GL_CCW : GL_CW);
}

void TGLRendererImpl::SetDepthTest(bool on) { SetEnabled(GL_DEPTH_TEST, on); }

void TGLRendererImpl::SetDepthWrite(bool on) { glDepthMask(on ? GL_TRUE : GL_FALSE); }

void TGLRendererImpl::SetShadeModel(int model) { glShadeModel(model == 1 ? GL_FLAT : GL_SMOOTH); }

void TGLRendererImpl::SetWrap(int wrapS, int wrapT, int unit) {
    if (unit < 0 || unit >= kTextureUnits) {
        LogLine(str::sprintf("ERROR: SetWrap given texture unit %d; units are 0 to %d.", unit,
                             kTextureUnits - 1));
        return;
    }
    mWrapS[unit] = wrapS;
    mWrapT[unit] = wrapT;
}

void TGLRendererImpl::SetMaterial(const TMaterial& material) {
    glMaterialfv(GL_FRONT, GL_DIFFUSE, &material.diffuse.x);
    glMaterialfv(GL_FRONT, GL_AMBIENT, &material.ambient.x);
    glMaterialfv(GL_FRONT, GL_SPECULAR, &material.specular.x);
    glMaterialfv(GL_FRONT, GL_EMISSION, &material.emissive.x);
    // OpenGL refuses a shininess outside 0..128 and would keep the old one.
    glMaterialf(GL_FRONT, GL_SHININESS, std::min(std::max(material.shininess, 0.0f), 128.0f));
}

void TGLRendererImpl::SetAmbient(const TVec4& color) { glLightModelfv(GL_LIGHT_MODEL_AMBIENT, &color.x); }

void TGLRendererImpl::SetLight(int index, const TLight* light) {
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
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMultMatrixf((mWorld * mView).Data());
}

void TGLRendererImpl::LoadProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMultMatrixf(mProjection.Data());
    glMatrixMode(GL_MODELVIEW);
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
    const bool wholeTarget = r.left <= 0 && r.top <= 0 && r.right >= w && r.bottom >= h;
    SetEnabled(GL_SCISSOR_TEST, !wholeTarget);
    glScissor(std::min(r.left, r.right), std::min(r.top, r.bottom), std::abs(r.right - r.left),
              std::abs(r.bottom - r.top));
}

void TGLRendererImpl::SetViewport(const TRect& r) {
    mViewport = r;
    int w = 0;
    int h = 0;
    GetTargetSize(w, h);
    const int x0 = std::max(std::min(r.left, w), 0);
    const int y0 = std::max(std::min(r.top, h), 0);
    const int x1 = std::max(std::min(r.right, w), 0);
    const int y1 = std::max(std::min(r.bottom, h), 0);
    glViewport(x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
}

void TGLRendererImpl::ClearDepth() {
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    const TRect scissor = mScissor;
    int w = 0;
    int h = 0;
    GetTargetSize(w, h);
    glDepthMask(GL_TRUE);
    SetScissor(TRect(0, 0, w, h));
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthMask(depthMask);
    SetScissor(scissor);
}

// ---------------------------------------------------------------------------
// Render targets

bool TGLRendererImpl::BeginRenderTarget(const boost::shared_ptr<TTexture>& texture) {
    mRenderTarget = texture;
    if (!texture) return false;
    TGLTextureData* storage = FindStorage(texture);
    if (!storage) {
        LogLine(
            str::sprintf("ERROR: Attempt to set texture (%s) without OpenGL storage as render target.  "
                         "Ignoring request.",
                         texture->GetName().c_str()));
        mRenderTarget.reset();
        return false;
    }
    GetThreadState().Push(storage);
    if (TRenderer* renderer = TRenderer::PeekInstance()) {
        const TRect whole(0, 0, texture->GetWidth(), texture->GetHeight());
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
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    if (!target || !FlipRenderTargets()) return;
    TGLTextureData* storage = FindStorage(target);
    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (!storage || !storage->Lock(&pixels, &pitch, 1)) return;
    const int width = target->GetWidth();
    const int height = target->GetHeight();
    std::vector<uint32_t> row(size_t(std::max(width, 0)));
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

bool TGLRendererImpl::BindCurrentTexture() {
    if (!mTexture) return false;
    if (mTexture->GetLoadState() == TAsset::kNotLoaded) mTexture->Load();
    glActiveTexture(GL_TEXTURE0);
    TGLTextureData* storage = FindStorage(mTexture);
    if (!storage || storage->IsSlow() || storage->GetTextureName() == 0) return false;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, storage->GetTextureName());

    const bool mipmapped = (storage->mFlags & kTexFlagMipmap) != 0;
    if (mFilter == 0) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        mipmapped ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    } else if (mFilter == 1) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    for (int unit = 0; unit < kTextureUnits; ++unit) {
        glActiveTexture(GL_TEXTURE0 + GLenum(unit));
        if (const GLint s = WrapMode(mWrapS[unit])) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, s);
        if (const GLint t = WrapMode(mWrapT[unit])) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, t);
    }
    glActiveTexture(GL_TEXTURE0);
    return true;
}

void TGLRendererImpl::DrawVertices(int kind, const TVertexSet& set, const uint16_t* indices, int indexCount) {
    const GLenum mode = PrimitiveMode(kind);
    if (mode == GL_INVALID_ENUM) {
        LogLine(str::sprintf(
            "Warning: Illegal type(%d) provided for DrawType in DrawVertices. Aborting DrawVertices.\n",
            kind));
        return;
    }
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
        if (indexCount > 0 && int(highest) >= set.count) {
            LogLine(str::sprintf("ERROR: DrawVertices given index %d for %d vertices; nothing drawn.",
                                 int(highest), set.count));
            return;
        }
    }

    BindCurrentTexture();
    const TRect savedViewport = mViewport;
    const TRect savedScissor = mScissor;
    const bool toScreen = !mRenderTarget;
    const bool screenSpace = set.type == kVertexScreen;
    int w = 0;
    int h = 0;
    GetTargetSize(w, h);

    if (!toScreen) {
        // Row 0 of a texture is the top of its picture.
        const TMat4 flip(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMultMatrixf((mProjection * flip).Data());
        glMatrixMode(GL_MODELVIEW);
    } else {
        ApplyScissorBox(ToWindow(mScissor, w, h));
        if (!screenSpace) ApplyViewportBox(ToWindow(mViewport, w, h));
    }

    const uint8_t* base = static_cast<const uint8_t*>(set.vertices);
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    switch (set.type) {
        case kVertexLit3d:
            glVertexPointer(3, GL_FLOAT, stride, base);
            glEnableClientState(GL_NORMAL_ARRAY);
            glNormalPointer(GL_FLOAT, stride, base + offsetof(TVert, normal));
            glTexCoordPointer(2, GL_FLOAT, stride, base + offsetof(TVert, uv));
            glEnable(GL_LIGHTING);
            break;
        case kVertexColored3d:
        case kVertexLit2d:
            glVertexPointer(3, GL_FLOAT, stride, base);
            glEnableClientState(GL_COLOR_ARRAY);
            glColorPointer(4, GL_UNSIGNED_BYTE, 0,
                           ConvertColors(base, set.count, stride, offsetof(TLitVert, color)));
            glTexCoordPointer(2, GL_FLOAT, stride, base + offsetof(TLitVert, uv));
            break;
        case kVertexScreen:
            glViewport(0, 0, w, h);
            glVertexPointer(3, GL_FLOAT, stride, base);
            glEnableClientState(GL_COLOR_ARRAY);
            glColorPointer(4, GL_UNSIGNED_BYTE, 0,
                           ConvertColors(base, set.count, stride, offsetof(TScreenVert, color)));
            glTexCoordPointer(2, GL_FLOAT, stride, base + offsetof(TScreenVert, u));
            // Pixels of the whole target, y down; in a render target row 0 is the top.
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glOrtho(0, w, toScreen ? h : 0, toScreen ? 0 : h, mDepthNear, mDepthFar);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            break;
        default:
            break;
    }

    const bool toon = mToonShading && mToonTexture;
    if (toon) {
        TToonShading::RampOn();
        TToonShading::ProgramOn();
    }
    if (indices) {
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
    if (mInking) TToonShading::DrawInk(mode, set.count, indices, indexCount, mInkColor, mInkLineWidth);

    if (screenSpace) {
        LoadProjection();
        LoadModelView();
    } else if (!toScreen) {
        LoadProjection();
    }
    if (toScreen) SetScissor(savedScissor);
    if (toScreen || screenSpace) SetViewport(savedViewport);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisable(GL_LIGHTING);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_TEXTURE_2D);
}

void TGLRendererImpl::FillRect(int left, int top, int right, int bottom, const TVec4& color,
                               const boost::shared_ptr<TTexture>& texture) {
    const bool blending = glIsEnabled(GL_BLEND);
    const bool alphaTest = glIsEnabled(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);

    if (texture) {
        TSurfaceTexture* surface = TSurfaceTexture::FindSurfaceTexture(texture.get());
        TTextureData* storage = surface ? surface->GetStorage() : nullptr;
        if (storage) {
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
        int y0 = top;
        int y1 = bottom + 1;
        if (toScreen) {
            ApplyScissorBox(ToWindow(mScissor, w, h));
            // Rows top..bottom counted from the top of the window.
            y0 = h - (bottom + 1);
            y1 = h - top;
        }
        // The rectangle is in whole-target pixels, whatever the viewport.
        glViewport(0, 0, w, h);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, w, 0, h, mDepthNear, mDepthFar);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor4f(color.x, color.y, color.z, color.w);
        const bool texturing = glIsEnabled(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_2D);
        glRecti(left, y0, right + 1, y1);
        if (texturing) glEnable(GL_TEXTURE_2D);
        if (toScreen) SetScissor(mScissor);
        SetViewport(mViewport);
        LoadProjection();
        LoadModelView();
    }

    if (blending) glEnable(GL_BLEND);
    if (alphaTest) glEnable(GL_ALPHA_TEST);
}

}  // namespace KS50
