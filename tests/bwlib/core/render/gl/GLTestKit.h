#pragma once

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <array>
#include <boost/shared_ptr.hpp>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "core/foundation/LogLine.h"
#include "core/foundation/TPlatform.h"
#include "core/render/TGLRendererImpl.h"
#include "core/render/TRenderer.h"
#include "core/render/TToonShading.h"
#include "core/texture/TGLTextureData.h"
#include "core/texture/TSurfaceTexture.h"
#include "platform/TDisplay.h"
#include "platform/TGLView.h"
#include "support/HeadlessGL.h"
#include "support/LogCapture.h"

namespace gl_test {

using ::LogCapture;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// Blending may round either way.
constexpr int kTolerance = 2;

using Pixel = std::array<int, 4>;  // red, green, blue, alpha

inline ::testing::AssertionResult Near(const Pixel& actual, const Pixel& expected) {
    for (int i = 0; i < 4; ++i) {
        if (std::abs(actual[i] - expected[i]) > kTolerance) {
            return ::testing::AssertionFailure()
                   << "got (" << actual[0] << "," << actual[1] << "," << actual[2] << "," << actual[3]
                   << "), want (" << expected[0] << "," << expected[1] << "," << expected[2] << ","
                   << expected[3] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Four screen-space corners of an axis-aligned quad (top-left first,
// clockwise) as 2D vertices of one colour.
struct Quad {
    KS50::TLitVert v[4];
    Quad(float x, float y, float w, float h, KS50::TColor32 color) {
        const float xs[4] = {x, x + w, x + w, x};
        const float ys[4] = {y, y, y + h, y + h};
        const float us[4] = {0, 1, 1, 0};
        const float vs[4] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i) {
            v[i].position = KS50::TVec3(xs[i], ys[i], 0);
            v[i].color = color;
            v[i].uv = KS50::TVec2(us[i], vs[i]);
        }
    }
    KS50::TVertexSet Set() { return KS50::TVertexSet(v, 4); }
};

// The real game view's context, with a renderer over the OpenGL back end. The
// "screen" is a frame buffer of the window's size that the back end cannot
// tell from the window: its rows count upward as a window's do, and reading
// it back is exact.
class GLFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { KeepGLDriverLoaded(); }

    void SetUp() override {
        KS50::TPlatform::ClearConfig();
        mView = KS50::TGLView::Create();
        ASSERT_NE(mView, nullptr);
        ASSERT_TRUE(mView->MakeCurrent());
        // The back end measures the screen by the display's mode: 1024 x 768.
        KS50::GetDisplay();

        glGenTextures(1, &mScreenTexture);
        glBindTexture(GL_TEXTURE_2D, mScreenTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &mScreen);
        BindScreen();
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mScreenTexture, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        ClearScreen(0, 0, 0, 0);

        mPreviousFactory = KS50::TRenderer::SetBackendFactory(&KS50::TGLRendererImpl::Create);
        mRenderer = KS50::TRenderer::GetInstance();
        mImpl = KS50::TGLRendererImpl::GetInstance();
        ASSERT_NE(mImpl, nullptr);
        ASSERT_EQ(mRenderer->GetImpl(), mImpl);
        mRenderer->ApplySetting("initcache", "");
        mRenderer->ApplySetting("width", "1024");
        mRenderer->ApplySetting("height", "768");
        mRenderer->PushClipRect(KS50::TRect(0, 0, kWidth, kHeight));
        mRenderer->SetViewport(KS50::TRect(0, 0, kWidth, kHeight));
    }

    void TearDown() override {
        KS50::TRenderer::Destroy();
        KS50::TRenderer::SetBackendFactory(mPreviousFactory);
        if (mView) {
            mView->MakeCurrent();
            // The toon pass keeps its objects for the process; this context goes unshared.
            KS50::TToonShading::Release();
            glDeleteFramebuffers(1, &mScreen);
            glDeleteTextures(1, &mScreenTexture);
        }
        KS50::TGLView::Destroy();
        KS50::DestroyDisplay();
        KS50::TPlatform::ClearConfig();
    }

    void BindScreen() { glBindFramebuffer(GL_FRAMEBUFFER, mScreen); }

    void ClearScreen(float r, float g, float b, float a) {
        BindScreen();
        glDisable(GL_SCISSOR_TEST);
        glClearColor(r, g, b, a);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // x, y from the top-left corner of the screen.
    Pixel ScreenPixel(int x, int y) {
        BindScreen();
        uint8_t p[4] = {};
        glReadPixels(x, kHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2], p[3]};
    }

    // Back-end state for drawing on the whole screen with the pixel projection.
    void PrepareScreen() {
        mImpl->SetViewport(KS50::TRect(0, 0, kWidth, kHeight));
        mImpl->SetScissor(KS50::TRect(0, 0, kWidth, kHeight));
        mImpl->SetOrtho(0.0f, 1.0f);
        mImpl->SetAlphaRef(0);
        mImpl->SetBlendMode(1);
    }

    void DrawQuad(float x, float y, float w, float h, KS50::TColor32 color) {
        Quad quad(x, y, w, h, color);
        mImpl->DrawVertices(KS50::kPrimTriangleFan, quad.Set());
    }

    static KS50::TGLTextureData* Storage(const boost::shared_ptr<KS50::TSurfaceTexture>& texture) {
        return texture ? dynamic_cast<KS50::TGLTextureData*>(texture->GetStorage()) : nullptr;
    }

    static boost::shared_ptr<KS50::TSurfaceTexture> MakeTarget(int width, int height) {
        return KS50::TSurfaceTexture::CreateBlank(width, height, true,
                                                  KS50::TSurfaceTexture::kBlankRenderTarget, true, true);
    }

    // A texture's pixel, x, y from the top-left corner of its picture.
    static Pixel TexturePixel(KS50::TGLTextureData* storage, int x, int y) {
        uint32_t* pixels = nullptr;
        int pitch = 0;
        if (!storage->Lock(&pixels, &pitch, 1)) return {-1, -1, -1, -1};
        const uint32_t argb = pixels[size_t(y) * pitch + x];
        storage->Unlock();
        return {int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF), int(argb >> 24)};
    }

    // The texture attached to the bound frame buffer; 0 for the window.
    static GLint AttachedTexture() {
        GLint binding = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
        if (binding == 0) return 0;
        GLint name = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        return name;
    }

    LogCapture mLog;
    KS50::TGLView* mView = nullptr;
    KS50::TRenderer* mRenderer = nullptr;
    KS50::TGLRendererImpl* mImpl = nullptr;
    KS50::TRenderer::TBackendFactory mPreviousFactory = nullptr;
    GLuint mScreen = 0;
    GLuint mScreenTexture = 0;
};

}  // namespace gl_test
