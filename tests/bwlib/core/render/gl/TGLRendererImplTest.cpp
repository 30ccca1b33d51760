/*
 * Drives the OpenGL back end on a live context and checks the pixels, GL state and log lines it
 * leaves. Many tests call PrepareScreen for a known viewport, scissor, projection, alpha reference
 * and blend mode, change one setting through mImpl, draw flat quads and compare pixels within
 * kTolerance. Tests of targets, 2D scopes and screen capture go through mRenderer, whose begin and
 * end calls must pair up. Reading with ScreenPixel binds the fixture's screen by itself, but
 * drawing does not, so BindScreen comes before screen draws once another buffer may be bound.
 */
#include <algorithm>

#include "GLTestKit.h"
#include "core/render/TEffect.h"
#include "core/render/TFrameBuffer.h"

using namespace KS50;
using namespace gl_test;

namespace {

class GLBackend : public GLFixture {};

// Clamps before scaling, as the frame buffer does. Mode 6 needs it: its alpha is 128/255 + 128/255
// = 256/255, which must come out as 255.
int Byte(float v) { return int(std::min(std::max(v, 0.0f), 1.0f) * 255.0f + 0.5f); }

}  // namespace

TEST_F(GLBackend, BlendModesCombineSourceAndDestinationAsTheTableSays) {
    // Destination (0.2, 0.4, 0.6, 0.5), source (1.0, 0.5, 0.25) at alpha 0.5.
    const float d[4] = {51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 128 / 255.0f};
    // Bytes over 255 rather than round decimals, so the expected values start from what an 8-bit
    // colour can hold: alpha 0.5 is really 128/255.
    const float s[4] = {1.0f, 128 / 255.0f, 64 / 255.0f, 128 / 255.0f};
    const float sa = s[3];
    // Ordinary alpha blending of one channel. For red, 128/255 + 51/255 * 127/255 is about
    // 153.4/255, so the pixel should read 153.
    auto over = [&](int i) { return s[i] * sa + d[i] * (1 - sa); };
    const struct {
        int mode;
        float r, g, b, a;
    } cases[] = {
        {0, over(0), over(1), over(2), sa * sa + d[3] * (1 - sa)},
        {1, s[0], s[1], s[2], s[3]},
        {2, s[0] * sa + d[0], s[1] * sa + d[1], s[2] * sa + d[2], sa * sa + d[3]},
        {3, d[0] * (1 - s[0]), d[1] * (1 - s[1]), d[2] * (1 - s[2]), d[3] * (1 - sa)},
        {4, d[0] * s[0], d[1] * s[1], d[2] * s[2], d[3] * sa},
        {5, s[0], s[1], s[2], s[3]},
        // Colours blend normally, alphas add up.
        {6, over(0), over(1), over(2), sa + d[3]},
    };
    PrepareScreen();
    for (const auto& c : cases) {
        // Every mode starts from the same destination; without this clear it would blend with the
        // result of the mode before.
        ClearScreen(d[0], d[1], d[2], d[3]);
        mImpl->SetBlendMode(c.mode);
        EXPECT_EQ(mImpl->GetBlendMode(), c.mode);
        // Modes 1 and 5 give the same pixel in different ways: mode 1 switches blending off, while
        // mode 5 leaves it on with factors that pass the source through.
        EXPECT_EQ(glIsEnabled(GL_BLEND), c.mode != 1) << "mode " << c.mode;
        DrawQuad(0, 0, 16, 16, TColor32(255, 128, 64, 128));
        EXPECT_TRUE(Near(ScreenPixel(8, 8), {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}))
            << "mode " << c.mode;
    }

    // An unknown mode is kept but changes no blending state.
    mImpl->SetBlendMode(5);
    mImpl->SetBlendMode(9);
    EXPECT_EQ(mImpl->GetBlendMode(), 9);
    GLint source = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    // GL_ONE is the source factor that mode 5 set, so finding it here shows that mode 9 did not
    // touch it.
    EXPECT_EQ(source, GL_ONE);
}

// Each write switch changes only its own channels: the alpha switch keeps
// red, green and blue as they are (green off here, from outside the back end),
// and the colour switch keeps alpha.
TEST_F(GLBackend, ColourAndAlphaWritesKeepTheOtherChannelsMasks) {
    const auto mask = [] {
        GLboolean m[4] = {};
        glGetBooleanv(GL_COLOR_WRITEMASK, m);
        return std::vector<bool>{m[0] == GL_TRUE, m[1] == GL_TRUE, m[2] == GL_TRUE, m[3] == GL_TRUE};
    };
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
    mImpl->SetAlphaWrite(false);
    EXPECT_EQ(mask(), (std::vector<bool>{true, false, true, false}));
    // Switching colour on sets red, green and blue together, so the green that was masked from
    // outside returns, while alpha stays off.
    mImpl->SetColorWrite(true);
    EXPECT_EQ(mask(), (std::vector<bool>{true, true, true, false}));
    mImpl->SetAlphaWrite(true);
    EXPECT_EQ(mask(), (std::vector<bool>{true, true, true, true}));
    mImpl->SetColorWrite(false);
    mImpl->SetAlphaWrite(false);
    EXPECT_EQ(mask(), (std::vector<bool>{false, false, false, false}));

    // A quad with colour writes off leaves the colour and takes the alpha.
    PrepareScreen();
    // glClear obeys the write masks too, so colour writes must be on for the blue to reach the
    // screen.
    mImpl->SetColorWrite(true);
    ClearScreen(0, 0, 1, 0);
    mImpl->SetColorWrite(false);
    mImpl->SetAlphaWrite(true);
    DrawQuad(0, 0, 8, 8, TColor32(255, 0, 0, 200));
    EXPECT_TRUE(Near(ScreenPixel(4, 4), {0, 0, 255, 200}));
}

TEST_F(GLBackend, AlphaReferenceOneDiscardsFullyTransparentFragments) {
    PrepareScreen();
    // Mode 5 writes the source as it is, so a quad with alpha 0 shows up red instead of vanishing
    // in the blend.
    mImpl->SetBlendMode(5);
    for (uint8_t reference : {uint8_t(1), uint8_t(0)}) {
        ClearScreen(0, 0, 1, 1);
        mImpl->SetAlphaRef(reference);
        DrawQuad(0, 0, 8, 8, TColor32(255, 0, 0, 0));
        DrawQuad(8, 0, 8, 8, TColor32(0, 255, 0, 1));
        // The two quads sit on either side of the threshold, with alpha 0 and alpha 1. Reference 1
        // drops the first and keeps the blue below it; reference 0 lets both through.
        const Pixel kept = reference ? Pixel{0, 0, 255, 255} : Pixel{255, 0, 0, 0};
        EXPECT_TRUE(Near(ScreenPixel(4, 4), kept)) << "reference " << int(reference);
        EXPECT_TRUE(Near(ScreenPixel(12, 4), {0, 255, 0, 1})) << "reference " << int(reference);
    }
}

TEST_F(GLBackend, AViewportPastTheLeftEdgeShiftsTheProjection) {
    PrepareScreen();
    mImpl->SetViewport(TRect(-100, 0, 924, 768));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // OpenGL gets the rectangle cut at the left edge, 924 wide instead of 1024, while GetViewport
    // goes on returning the uncut one.
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 924, 768}));
    // The projection depends on the viewport, so it is set again after the change; it has to make
    // up for the 100 columns that were cut off.
    mImpl->SetOrtho(0.0f, 1.0f);

    // Logical pixel (100, 0) lands on the target's left edge, one unit per pixel.
    DrawQuad(100, 0, 1, 10, TColor32(255, 0, 0, 255));
    // Shifted by 100, this quad covers columns 10 to 19 and rows 20 to 29; the readings below take
    // its first and last pixel and the ones just past it.
    DrawQuad(110, 20, 10, 10, TColor32(0, 255, 0, 255));
    EXPECT_TRUE(Near(ScreenPixel(0, 5), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(ScreenPixel(1, 5), {0, 0, 0, 0}));
    EXPECT_TRUE(Near(ScreenPixel(10, 20), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(ScreenPixel(19, 29), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(ScreenPixel(20, 29), {0, 0, 0, 0}));
    EXPECT_TRUE(Near(ScreenPixel(19, 30), {0, 0, 0, 0}));
    EXPECT_EQ(mImpl->GetViewport(), TRect(-100, 0, 924, 768));
}

TEST_F(GLBackend, TheScissorIsOffForTheWholeTargetAndCutsDrawsInScreenRows) {
    PrepareScreen();
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    // A box that reaches past the target on all sides cuts nothing, so it counts as the whole
    // target.
    mImpl->SetScissor(TRect(-5, -5, 2000, 2000));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

    // Right and bottom lie outside the box: it keeps columns 10 to 29 and rows 20 to 24.
    mImpl->SetScissor(TRect(10, 20, 30, 25));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    DrawQuad(0, 0, 100, 100, TColor32(255, 255, 255, 255));
    EXPECT_TRUE(Near(ScreenPixel(10, 20), {255, 255, 255, 255}));
    EXPECT_TRUE(Near(ScreenPixel(29, 24), {255, 255, 255, 255}));
    // One pixel beyond each of the four sides.
    for (const auto& outside : {std::pair<int, int>{9, 22}, {30, 22}, {15, 19}, {15, 25}})
        EXPECT_TRUE(Near(ScreenPixel(outside.first, outside.second), {0, 0, 0, 0}))
            << outside.first << "," << outside.second;
    // Draws keep the box converted to window rows; once the frame ends it is
    // in the engine's own coordinates again.
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // Window rows count from the bottom, so the box starts at its lower edge, 768 - 25 = 743, and
    // is 5 rows high.
    EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{10, 768 - 25, 20, 5}));
    mImpl->Flush(false);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{10, 20, 20, 5}));
}

TEST_F(GLBackend, FillsIncludeTheirRightAndBottomEdgesOnTheScreenAndInATarget) {
    PrepareScreen();
    // Mode 0 and reference 1 switch blending and the alpha test on, so the checks after the fill
    // can tell whether it restored them.
    mImpl->SetBlendMode(0);
    mImpl->SetAlphaRef(1);
    // Unlike a TRect, a fill includes its second corner: 10 to 19 is ten pixels each way.
    mImpl->FillRect(10, 10, 19, 19, TVec4(1, 0, 0, 1), boost::shared_ptr<TTexture>());
    // Blending and the alpha test come back on.
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));

    boost::shared_ptr<TSurfaceTexture> target = MakeTarget(32, 32);
    ASSERT_TRUE(target);
    ASSERT_TRUE(mRenderer->BeginRenderTarget(target));
    mImpl->FillRect(10, 10, 19, 19, TVec4(1, 0, 0, 1), boost::shared_ptr<TTexture>());
    mRenderer->EndRenderTarget();

    const Pixel red{255, 0, 0, 255};
    const Pixel none{0, 0, 0, 0};
    // 9 and 20 lie just outside the fill, 10 and 19 are its edges. Rows are read as well as
    // columns because a wrong vertical flip would move only the rows.
    for (int i : {9, 10, 19, 20}) {
        const Pixel expected = (i == 9 || i == 20) ? none : red;
        EXPECT_TRUE(Near(ScreenPixel(i, 15), expected)) << "screen column " << i;
        EXPECT_TRUE(Near(ScreenPixel(15, i), expected)) << "screen row " << i;
        EXPECT_TRUE(Near(TexturePixel(Storage(target), i, 15), expected)) << "target column " << i;
        EXPECT_TRUE(Near(TexturePixel(Storage(target), 15, i), expected)) << "target row " << i;
    }
}

TEST_F(GLBackend, AQuadDrawnIntoATargetIsUprightWhenTheTargetIsDrawn) {
    boost::shared_ptr<TSurfaceTexture> target = MakeTarget(64, 64);
    ASSERT_TRUE(target);
    ASSERT_TRUE(mRenderer->BeginRenderTarget(target));
    EXPECT_EQ(mImpl->GetRenderTarget(), target);
    {
        // The inner braces end the 2D scope before the target is taken off again.
        T2dScope scope;
        ASSERT_TRUE(T2dScope::Begin(scope));
        // Only the top quarter is filled, so a picture turned upside down cannot pass.
        Quad top(0, 0, 64, 16, TColor32(255, 0, 0, 255));
        mRenderer->DrawVertices(kPrimTriangleFan, top.Set());
    }
    mRenderer->EndRenderTarget();
    EXPECT_FALSE(mImpl->GetRenderTarget());
    EXPECT_EQ(mImpl->GetViewport(), TRect(0, 0, kWidth, kHeight));

    // Row 0 of the texture is the top of its picture.
    EXPECT_TRUE(Near(TexturePixel(Storage(target), 32, 2), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(TexturePixel(Storage(target), 32, 40), {0, 0, 0, 0}));

    BindScreen();
    ASSERT_TRUE(mRenderer->BeginDraw());
    {
        T2dScope scope;
        ASSERT_TRUE(T2dScope::Begin(scope));
        boost::shared_ptr<T2dEffect> effect = mRenderer->Get2dEffect();
        effect->SetTexture(target);
        // The picture is drawn at its own size, 64 x 64, and nearest filtering keeps the edge of
        // the red band sharp.
        effect->SetFilter(TBasicEffect::kFilterNearest);
        Quad picture(100, 100, 64, 64, TColor32(0xFFFFFFFFu));
        mRenderer->DrawVertices(kPrimTriangleFan, picture.Set());
        effect->SetTexture(boost::shared_ptr<TTexture>());
    }
    mRenderer->EndDraw(false);
    // These pixels are rows 4 and 50 of the picture, inside and below the 16 red rows.
    EXPECT_TRUE(Near(ScreenPixel(132, 104), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(ScreenPixel(132, 150), {0, 0, 0, 0}));
}

TEST_F(GLBackend, ScreenSpaceLinesIgnoreTheViewportWhichComesBackAfterwards) {
    ASSERT_TRUE(mRenderer->BeginDraw());
    {
        T2dScope scope;
        ASSERT_TRUE(T2dScope::Begin(scope));
        mRenderer->SetViewport(TRect(200, 200, 600, 600));
        TScreenVert line[2];
        line[0].x = 10;
        line[1].x = 100;
        // Half a pixel down is the centre of row 20; a whole number would put the line on the
        // border between two rows.
        line[0].y = line[1].y = 20.5f;
        line[0].w = line[1].w = 1;
        line[0].color = line[1].color = TColor32(0, 255, 0, 255);
        mRenderer->DrawVertices(kPrimLineList, TVertexSet(line, 2));
    }
    mRenderer->EndDraw(false);

    EXPECT_TRUE(Near(ScreenPixel(50, 20), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(ScreenPixel(50, 21), {0, 0, 0, 0}));
    // Where the line would pass if the viewport's corner at (200, 200) had been added to it.
    EXPECT_TRUE(Near(ScreenPixel(250, 220), {0, 0, 0, 0}));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // After EndDraw the y is the rectangle's own top, 200, not the 768 - 600 = 168 that window
    // rows would give.
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{200, 200, 400, 400}));
    GLfloat projection[16] = {};
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // OpenGL's matrix and the back end's own copy must agree again, though the line was drawn
    // without regard to the viewport.
    const TMat4 kept = mImpl->GetProjection();
    EXPECT_EQ(std::vector<float>(projection, projection + 16),
              std::vector<float>(kept.Data(), kept.Data() + 16));
}

TEST_F(GLBackend, AnIllegalPrimitiveKindIsLoggedAndDrawsNothing) {
    PrepareScreen();
    DrawQuad(0, 0, 8, 8, TColor32(255, 255, 255, 255));
    Quad quad(0, 0, 8, 8, TColor32(255, 255, 255, 255));
    mImpl->DrawVertices(7, quad.Set());
    EXPECT_EQ(LogCapture::Count(
                  "Warning: Illegal type(7) provided for DrawType in DrawVertices. Aborting DrawVertices.\n"),
              1);

    // A bad vertex set or an index past the vertices draws nothing either.
    ClearScreen(0, 0, 0, 0);
    // The quad has vertices 0 to 3, so index 4 is the first one past the end.
    const uint16_t indices[] = {0, 1, 4};
    mImpl->DrawVertices(kPrimTriangleList, quad.Set(), indices, 3);
    mImpl->DrawVertices(kPrimTriangleFan, TVertexSet(kVertexNone, quad.v, 4));
    EXPECT_TRUE(Near(ScreenPixel(4, 4), {0, 0, 0, 0}));
    // One error for the index and one for the vertex set; the illegal kind above logs a warning,
    // which this prefix does not count.
    EXPECT_EQ(LogCapture::CountStarting("ERROR: DrawVertices given"), 2);
}

TEST_F(GLBackend, LightsAboveThreeAreIgnoredAndDisabledLightsSwitchedOff) {
    TLight light;
    // OpenGL itself has at least eight lights, so GL_LIGHT4 staying off shows that the back end
    // turned the index down.
    mImpl->SetLight(4, &light);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT4));

    mImpl->SetLight(1, &light);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    light.enabled = false;
    mImpl->SetLight(1, &light);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
    // A null light switches its slot off, like one with enabled set to false.
    mImpl->SetLight(0, nullptr);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));

    // A directional light points along its direction with y flipped.
    light.enabled = true;
    light.direction = TVec3(1, 2, 3);
    mImpl->SetLight(2, &light);
    GLfloat position[4] = {};
    // A fourth component of 0 is how OpenGL marks a directional light.
    glGetLightfv(GL_LIGHT2, GL_POSITION, position);
    EXPECT_EQ(std::vector<GLfloat>(position, position + 4), (std::vector<GLfloat>{1, -2, 3, 0}));

    // The light is still enabled, so its type is the only thing wrong with it.
    light.type = 7;
    mImpl->SetLight(3, &light);
    EXPECT_EQ(LogCapture::Count("ERROR: Illegal light type (7) given to SetLight."), 1);
}

TEST_F(GLBackend, AFlushedFrameIsCopiedUprightIntoTheCaptureTextureOnce) {
    boost::shared_ptr<TSurfaceTexture> capture = MakeTarget(kWidth, kHeight);
    ASSERT_TRUE(capture);
    mRenderer->SetScreenCaptureTexture(capture);
    ASSERT_EQ(mRenderer->GetScreenCaptureTexture(), capture);
    // Making the texture leaves the window's frame buffer bound, whose pixels nobody cleared.
    BindScreen();

    ASSERT_TRUE(mRenderer->BeginDraw());
    PrepareScreen();
    DrawQuad(0, 0, kWidth, 10, TColor32(255, 0, 0, 255));
    mRenderer->EndDraw(true);

    // A capture request lasts for one frame; the local pointer keeps the texture for the readings
    // below.
    EXPECT_FALSE(mRenderer->GetScreenCaptureTexture());
    // The red band is the top ten rows, so row 5 has it and row 20 does not; upside down it would
    // sit at rows 758 to 767.
    EXPECT_TRUE(Near(TexturePixel(Storage(capture), 500, 5), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(TexturePixel(Storage(capture), 500, 20), {0, 0, 0, 0}));
}

TEST_F(GLBackend, AFrameNobodyReadsLeavesTheScreenAsItWasButTexturesDrawnMeanwhileGetTheirPixels) {
    const Pixel red{255, 0, 0, 255};
    const Pixel none{0, 0, 0, 0};
    boost::shared_ptr<TSurfaceTexture> target = MakeTarget(32, 32);
    ASSERT_TRUE(target);
    mRenderer->SetFramesRasterized(false);
    ASSERT_TRUE(mRenderer->BeginDraw());
    PrepareScreen();
    DrawQuad(0, 0, kWidth, 10, TColor32(255, 0, 0, 255));
    // Pushing a target must bring rasterizing back even in a skipped frame, since the texture can
    // be used after the frame has ended.
    TFrameBuffer::GetThreadState().Push(Storage(target));
    DrawQuad(0, 0, kWidth, kHeight, TColor32(255, 0, 0, 255));
    TFrameBuffer::GetThreadState().Pop();
    // The pop does not bring the fixture's screen back, so it is bound again before the frame
    // ends.
    BindScreen();
    mRenderer->EndDraw(false);
    // If discarding stayed on, later draws and clears would have no effect.
    EXPECT_FALSE(glIsEnabled(GL_RASTERIZER_DISCARD));
    EXPECT_TRUE(Near(ScreenPixel(500, 5), none));
    EXPECT_TRUE(Near(TexturePixel(Storage(target), 16, 16), red));

    // A frame whose screen is captured is drawn all the same; so is every frame once they are on again.
    for (const bool capture : {true, false}) {
        ClearScreen(0, 0, 0, 0);
        boost::shared_ptr<TSurfaceTexture> captured = capture ? MakeTarget(kWidth, kHeight) : nullptr;
        if (capture) {
            ASSERT_TRUE(captured);
            mRenderer->SetScreenCaptureTexture(captured);
        } else {
            // Reached only on the second pass, so the captured frame before it runs with
            // rasterizing still switched off.
            mRenderer->SetFramesRasterized(true);
        }
        // Making the texture leaves the window's frame buffer bound.
        BindScreen();
        ASSERT_TRUE(mRenderer->BeginDraw());
        PrepareScreen();
        DrawQuad(0, 0, kWidth, 10, TColor32(255, 0, 0, 255));
        mRenderer->EndDraw(true);
        EXPECT_TRUE(Near(ScreenPixel(500, 5), red)) << (capture ? "captured" : "on again");
        if (capture) {
            EXPECT_TRUE(Near(TexturePixel(Storage(captured), 500, 5), red));
        }
    }
}

// A fresh back end's first draw into the screen first runs the usual mixes of
// state once (no blending and no alpha test here, as the fixture leaves them):
// no other pixel changes, and OpenGL and what the back end remembers of it
// stay as they were.
TEST_F(GLBackend, TheFirstDrawLeavesEveryOtherPixelAndTheStateAsTheyWere) {
    PrepareScreen();
    ClearScreen(0.2f, 0.4f, 0.6f, 0.5f);
    GLint screen = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screen);
    DrawQuad(8, 8, 8, 8, TColor32(255, 0, 0, 255));
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    // The warming-up must put back the frame buffer it found, here the fixture's and not the
    // window's.
    EXPECT_EQ(bound, screen);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    const Pixel cleared{51, 102, 153, 128};
    for (const auto& corner : {std::make_pair(0, 0), std::make_pair(0, kHeight - 1),
                               std::make_pair(kWidth - 1, 0), std::make_pair(kWidth - 1, kHeight - 1)})
        EXPECT_TRUE(Near(ScreenPixel(corner.first, corner.second), cleared))
            << corner.first << ", " << corner.second;
    EXPECT_TRUE(Near(ScreenPixel(12, 12), {255, 0, 0, 255}));

    // Goes on from the state the first draw left: if the back end remembered a blend mode that
    // OpenGL does not have, this switch could go wrong.
    mImpl->SetBlendMode(2);
    DrawQuad(8, 8, 8, 8, TColor32(0, 255, 0, 128));
    // Mode 2 adds the source times its alpha: green gains 255 * 128/255 = 128, red stays at 255
    // and alpha is clamped at 255.
    EXPECT_TRUE(Near(ScreenPixel(12, 12), {255, 128, 0, 255}));
}
