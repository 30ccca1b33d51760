/*
 * Checks the stack of render targets and the toon shading pass on a live OpenGL context. The stack
 * tests compare what GL reports as bound or attached with the storage that was pushed, once
 * directly on the frame buffer object and once through the renderer. The shading test draws one
 * lit quad per brightness and reads its pixel back, so shader, ramp texture and filtering are
 * judged by their result.
 */
#include "GLTestKit.h"
#include "core/render/TFrameBuffer.h"
#include "core/render/TToonShading.h"

using namespace KS50;
using namespace gl_test;

namespace {

class FrameBuffers : public GLFixture {};

}  // namespace

TEST_F(FrameBuffers, AfterTheInnerPopTheOuterTargetIsAttachedAgain) {
    boost::shared_ptr<TSurfaceTexture> outer = MakeTarget(16, 16);
    boost::shared_ptr<TSurfaceTexture> inner = MakeTarget(8, 8);
    ASSERT_TRUE(outer && inner);
    TFrameBuffer& frameBuffer = mImpl->GetThreadState();
    // Both ways to the object must give the same one, or a push through one would be unknown to
    // the other.
    EXPECT_EQ(&frameBuffer, &TFrameBuffer::GetThreadState());

    frameBuffer.Push(Storage(outer));
    EXPECT_EQ(AttachedTexture(), GLint(Storage(outer)->GetTextureName()));
    frameBuffer.Push(Storage(inner));
    EXPECT_EQ(AttachedTexture(), GLint(Storage(inner)->GetTextureName()));
    frameBuffer.Pop();
    EXPECT_EQ(AttachedTexture(), GLint(Storage(outer)->GetTextureName()));
    frameBuffer.Pop();
    EXPECT_TRUE(frameBuffer.IsEmpty());
    GLint binding = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    // Emptying the stack binds frame buffer 0, not the fixture's mScreen, so a test that goes on
    // drawing to the screen has to call BindScreen first.
    EXPECT_EQ(binding, 0);
    EXPECT_EQ(LogCapture::CountStarting("Framebuffer creation incomplete"), 0);
}

TEST_F(FrameBuffers, ACpuOnlyTextureIsRefusedAsATargetAndTheScreenStaysBound) {
    boost::shared_ptr<TSurfaceTexture> slow =
        TSurfaceTexture::CreateBlank(16, 16, true, TSurfaceTexture::kBlankSlow, true, true);
    ASSERT_TRUE(slow);
    ASSERT_TRUE(Storage(slow)->IsSlow());

    // The push stays on the stack, so the renderer's end pops it evenly.
    ASSERT_TRUE(mRenderer->BeginRenderTarget(slow));
    const std::string expected =
        "ERROR: Attempt to set slow texture (" + std::string(Storage(slow)->mName.c_str()) +
        ") as render target.  Only HW textures can be render targets.  Ignoring request.";
    EXPECT_EQ(LogCapture::Count(expected), 1);
    GLint binding = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    // The refused push leaves the binding alone: mScreen is still bound here and also after the
    // matching pop.
    EXPECT_EQ(binding, GLint(mScreen));
    EXPECT_FALSE(mImpl->GetThreadState().IsEmpty());
    mRenderer->EndRenderTarget();
    EXPECT_TRUE(mImpl->GetThreadState().IsEmpty());
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    EXPECT_EQ(binding, GLint(mScreen));
}

TEST_F(FrameBuffers, ToonShadingReadsTheRampWithNearestFiltering) {
    EXPECT_EQ(TToonShading::RampValue(0), 0.0f);
    EXPECT_EQ(TToonShading::RampValue(5), 0.2f);
    EXPECT_EQ(TToonShading::RampValue(20), 0.9f);
    EXPECT_EQ(TToonShading::RampValue(31), 1.0f);

    // A white base texture, lit head-on by light 0 with the material's diffuse
    // as the only colour: the output is the ramp at that diffuse value.
    boost::shared_ptr<TSurfaceTexture> white =
        TSurfaceTexture::CreateBlank(4, 4, true, TSurfaceTexture::kBlankPlain, true, false);
    ASSERT_TRUE(white);
    uint32_t* pixels = nullptr;
    int pitch = 0;
    ASSERT_TRUE(Storage(white)->Lock(&pixels, &pitch, 2));
    // The pitch counts pixels, not bytes, so pitch * 4 covers the four rows with their padding.
    std::fill(pixels, pixels + size_t(pitch) * 4, 0xFFFFFFFFu);
    Storage(white)->Unlock();

    PrepareScreen();
    mImpl->SetToonShading(true);
    mImpl->SetToonTexture(white);
    mImpl->SetTexture(white);
    mImpl->SetAmbient(TVec4(0, 0, 0, 1));
    TLight light;
    light.direction = TVec3(0, 0, 1);
    light.specular = TVec4(0, 0, 0, 1);
    mImpl->SetLight(0, &light);

    const struct {
        float lit;
        float ramp;
    } cases[] = {{0.65f, 0.9f}, {0.15f, 0.2f}, {0.3f, 0.5f}, {0.4f, 0.7f}, {1.0f, 1.0f}};
    // Each quad is 8 pixels wide and the next starts 10 further on, so a reading at x + 4 meets
    // only its own case.
    int x = 0;
    for (const auto& c : cases) {
        TMaterial material;
        material.diffuse = TVec4(c.lit, c.lit, c.lit, 1);
        mImpl->SetMaterial(material);
        TVert quad[4];
        const float xs[4] = {float(x), float(x + 8), float(x + 8), float(x)};
        const float ys[4] = {0, 0, 8, 8};
        for (int i = 0; i < 4; ++i) {
            quad[i].position = TVec3(xs[i], ys[i], 0);
            quad[i].normal = TVec3(0, 0, 1);
            quad[i].uv = TVec2(0.5f, 0.5f);
        }
        mImpl->DrawVertices(kPrimTriangleFan, TVertexSet(quad, 4));
        // The ramp value as a rounded byte: 0.2 becomes 51. Blended ramp entries would give values
        // between the steps and miss the tolerance.
        const int value = int(c.ramp * 255.0f + 0.5f);
        EXPECT_TRUE(Near(ScreenPixel(x + 4, 4), {value, value, value, 255})) << "lit " << c.lit;
        x += 10;
    }
    EXPECT_NE(TToonShading::GetProgram(), 0u);
    EXPECT_NE(TToonShading::GetRampTexture(), 0u);
    // The toon pass must leave no program bound and lighting off, or a later plain draw would go
    // through its shader.
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
}
