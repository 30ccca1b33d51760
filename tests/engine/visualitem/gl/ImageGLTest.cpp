// Images in a real OpenGL context: pixel-exact hit tests, the masked draw
// read back from a screen with a depth buffer, and dynamic textures loaded by
// the running loader.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bwlib/core/render/gl/GLDataFolder.h"
#include "core/assets/TAssetManager.h"
#include "core/files/TFile.h"
#include "core/foundation/TPlatform.h"
#include "core/lua/TLuaTable.h"
#include "core/lua/TScript.h"
#include "core/render/TEffect.h"
#include "core/render/TRenderer.h"
#include "core/texture/ImageCodecs.h"
#include "core/texture/TTexture.h"
#include "engine/visualitem/DynamicTexture.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/TextureCache.h"
#include "support/GameTestKit.h"
#include "support/PlatformTestEnv.h"
#include "support/WorkerGLContext.h"

using namespace KS50;
using game_test::FatalMessageOf;
using lantern_works::Image;

namespace {

// Pixels handed to PutPng are packed as alpha, red, green, blue from the high byte down, so this
// is opaque with red 0x20, green 0x40 and blue 0xC0, the values the masked draw test reads back.
constexpr uint32_t kBlue = 0xFF2040C0u;

class ImagesOnGL : public gl_test::GLDataFolderFixture {
protected:
    void TearDown() override {
        // The texture cache is emptied while the base fixture, and the GL context with it, is
        // still up.
        lantern_works::TextureCache::Destroy();
        GLDataFolderFixture::TearDown();
    }
    // The caller owns the image. Each test writes its pictures with PutPng and calls
    // InitFileSystem before loading.
    std::unique_ptr<Image> Load(const char* file) {
        std::unique_ptr<Image> image(new Image());
        image->LoadFromFile(file, "");
        return image;
    }

    // Makes a fatal error throw for the whole life of a test, which is what lets FatalMessageOf
    // return its text.
    game_test::FatalErrorTrap trap;
};

}  // namespace

TEST_F(ImagesOnGL, ThresholdsCompareThePixelsAlpha) {
    // Alpha equals the column number, 0 to 63, so a screen x of 100 + n probes a pixel of alpha n.
    PutPng("pics/graded.png", 64, 4, [](int x, int) { return uint32_t(x) << 24 | 0xFFFFFFu; });
    InitFileSystem();
    std::unique_ptr<Image> image = Load("pics/graded.png");
    EXPECT_EQ(image->GetSize(), TPoint(64, 4));
    // The position is the picture's centre: half of 64 x 4 is taken off to reach the top left
    // corner.
    image->SetPosition(TVec2(132, 52));  // from (100, 50)
    const struct {
        // The cut lies one below the threshold: at 32, alpha 31 hits and alpha 30 misses. At 1
        // even the fully transparent column 0 hits.
        uint32_t threshold;
        int x;
        bool hit;
    } cases[] = {
        {32, 131, true}, {32, 130, false}, {32, 163, true},  // alpha 31, 30, 63
        {1, 100, true},  {1, 163, true},                     // every pixel of the picture
        {1, 164, false},  // inside the box's inclusive edge, but no pixel of the picture is there
    };
    for (const auto& c : cases) {
        image->alphaThreshold = c.threshold;
        EXPECT_EQ(image->HitTest(TPoint(c.x, 51), 0), c.hit) << "threshold " << c.threshold << " at " << c.x;
    }
}

// A screen point is taken back into picture pixels before alpha is read. At scale 2 about (300,
// 300), x 280 becomes (280 - 300) / 2 + 16 = column 6, which is opaque; 320 becomes column 26,
// transparent; 340 becomes 36, past the 32 columns.
TEST_F(ImagesOnGL, TransformedHitTestsScaleAndTurn) {
    // The left half opaque, the right half transparent.
    PutPng("pics/halves.png", 32, 8, [](int x, int) { return x < 16 ? 0xFFFFFFFFu : 0u; });
    InitFileSystem();
    std::unique_ptr<Image> image = Load("pics/halves.png");
    const struct {
        int x, y;
        TVec2 scale;
        // A fraction of a full turn. At 0.25 the picture stands upright with its left, opaque half
        // on top, so (300, 290) hits and (300, 310) misses; (290, 300) is 10 from the axis, beyond
        // the half height of 4.
        float turns;
        bool hit;
    } cases[] = {
        {280, 300, TVec2(2, 2), 0, true},      {320, 300, TVec2(2, 2), 0, false},
        {340, 300, TVec2(2, 2), 0, false},     {269, 307, TVec2(2, 2), 0, true},
        {300, 290, TVec2(1, 1), 0.25f, true},  {300, 310, TVec2(1, 1), 0.25f, false},
        {290, 300, TVec2(1, 1), 0.25f, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(image->HitTestTransformed(TPoint(c.x, c.y), 0, TVec2(300, 300), c.scale, c.turns), c.hit)
            << c.x << "," << c.y << " turns " << c.turns;
    }
    // 16 is half the picture's width, the x translation from before the calls, not the 300 they
    // were given.
    EXPECT_EQ(image->sprite->params.transform(2, 0), 16.0f);  // put back
    // A second argument of 1 instead of 0 is refused with a fatal error in the transformed test.
    EXPECT_EQ(FatalMessageOf(
                  [&] { image->HitTestTransformed(TPoint(300, 300), 1, TVec2(300, 300), TVec2(2, 2), 0); }),
              "There are some troubles with hit test using only bounding box test. Investigate.");
}

TEST_F(ImagesOnGL, TheMaskHidesTheImageWhereItIsOpaque) {
    PutPng("pics/opaque.png", 64, 64, [](int, int) { return kBlue; });
    // Opaque inside a circle of radius 20 about the centre.
    PutPng("pics/mask.png", 64, 64, [](int x, int y) {
        const float dx = x + 0.5f - 32, dy = y + 0.5f - 32;
        return dx * dx + dy * dy < 400 ? 0xFFFFFFFFu : 0u;
    });
    InitFileSystem();
    // The window's context has a depth buffer; give the test screen one too.
    GLuint depth = 0;
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, gl_test::kWidth, gl_test::kHeight);
    // The attachment below goes to whichever framebuffer is bound, so the screen must be bound
    // first.
    BindScreen();
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

    std::unique_ptr<Image> image = Load("pics/opaque.png");
    std::unique_ptr<Image> mask = Load("pics/mask.png");
    image->SetPosition(TVec2(132, 132));
    mask->SetPosition(TVec2(132, 132));
    // A plain pointer: the local unique_ptr keeps ownership, so the mask has to outlive the draw.
    image->mask = mask.get();
    // Blending at this alpha or tinting with the green below would move the probes away from the
    // plain picture colour.
    image->SetAlpha(0.5f);  // ignored by the masked draw
    image->SetColor(0, 1, 0, 1);
    ASSERT_TRUE(mRenderer->BeginDraw());
    {
        // The inner block ends the 2d scope before EndDraw is called.
        T2dScope scope;
        ASSERT_TRUE(T2dScope::Begin(scope));
        mRenderer->FillRect(TRect(0, 0, 300, 300), TVec4(1, 0, 0, 1));
        image->DrawSelf();
    }
    mRenderer->EndDraw(true);

    const gl_test::Pixel fill{255, 0, 0, 255};
    const gl_test::Pixel picture{0x20, 0x40, 0xC0, 255};
    struct Probe {
        int x, y;
        gl_test::Pixel expected;
    };
    // The picture covers 100 to 163 both ways. (120, 140) is pixel (20, 40), where 11.5² + 8.5² =
    // 204.5 is under 400, so the mask hides it and the red fill shows. (102, 102) is well outside
    // the circle, and (99, 132) is just left of the picture.
    for (const Probe& p : {Probe{132, 132, fill}, Probe{120, 140, fill}, Probe{102, 102, picture},
                           Probe{160, 104, picture}, Probe{132, 163, picture}, Probe{99, 132, fill}}) {
        EXPECT_TRUE(gl_test::Near(ScreenPixel(p.x, p.y), p.expected)) << p.x << "," << p.y;
    }
    // The masked draw must leave the shared effect ready for ordinary 2d drawing.
    const boost::shared_ptr<T2dEffect> effect = mRenderer->Get2dEffect();
    EXPECT_FALSE(effect->GetDepthTest());
    EXPECT_FALSE(effect->GetDepthWrite());
    EXPECT_TRUE(effect->GetColorWrite());
    BindScreen();
    // Detached by hand with the screen bound, since deleting a renderbuffer detaches it only from
    // the framebuffer bound at that moment.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    glDeleteRenderbuffers(1, &depth);
}

// With the loader running, textures of a "Textures" list load in the background.
class DynamicTexturesOnTheLoader : public ImagesOnGL {
protected:
    void SetUp() override {
        ImagesOnGL::SetUp();
        ASSERT_TRUE(WorkerGLContext::Start());
    }
    // Undoes the setup in reverse: the asset manager is let go before the worker's context stops,
    // and the base fixture goes last.
    void TearDown() override {
        mAssets.reset();
        WorkerGLContext::Stop();
        ImagesOnGL::TearDown();
    }
    // Services the loader from the test's thread between checks and returns as soon as the check
    // answers true. After 1000 rounds of 5 ms, about five seconds, it gives up with false. A fatal
    // error raised on the way passes through to the caller.
    bool WaitForTextures(const lantern_works::DynamicTextureVector& textures, bool& allLoaded) {
        for (int i = 0; i < 1000; ++i) {
            mAssets->ServiceLoader();
            if (lantern_works::CheckDynamicTextures(textures, allLoaded)) return true;
            TPlatform::Sleep(5);
        }
        return false;
    }
    // The argument must be a Lua table expression, with image names relative to pics/. The script
    // and table are gone on return; only the texture list is kept.
    lantern_works::DynamicTextureVector Read(const char* list) {
        KS50::TScript script;
        script.DoLuaString((std::string("list = ") + list).c_str());
        std::unique_ptr<KS50::TLuaTable> table(script.GetGlobalTable("list"));
        lantern_works::DynamicTextureVector textures;
        lantern_works::LoadDynamicTextures(textures, *table, "pics/");
        return textures;
    }
};

TEST_F(DynamicTexturesOnTheLoader, CheckAnswersFalseUntilEveryTextureHasLoaded) {
    PutPng("pics/a.png", 16, 16, [](int, int) { return kBlue; });
    PutPng("pics/b.png", 8, 8, [](int x, int) { return x < 4 ? 0xFFFFFFFFu : 0xFF000000u; });
    InitFileSystem();
    mAssets->ServiceLoader();
    // Both entries share a colour picture, but the second takes its alpha from another file, so
    // they must end up as different textures. Its width stays 16 although the alpha picture is 8
    // wide.
    lantern_works::DynamicTextureVector textures = Read(
        "{{image = 'a.png', width = 16, height = 16}, {image = 'a.png', alpha = 'b.png', width = 16, height "
        "= 16}}");
    ASSERT_EQ(textures.size(), 2u);
    bool allLoaded = false;
    // The loader may already be done; while it is not, the answer is false
    // and nothing is remembered. (The unit tests check the states one by one.)
    if (!lantern_works::CheckDynamicTextures(textures, allLoaded)) {
        EXPECT_FALSE(allLoaded);
    }
    ASSERT_TRUE(WaitForTextures(textures, allLoaded));
    EXPECT_TRUE(allLoaded);
    EXPECT_EQ(textures[1]->texture->GetWidth(), 16);
    EXPECT_NE(textures[0]->texture, textures[1]->texture);
}

TEST_F(DynamicTexturesOnTheLoader, ACorruptPictureIsFatal) {
    const std::filesystem::path bad(mEnv.Path("work/assets/pics/bad.png"));
    std::filesystem::create_directories(bad.parent_path());
    // A valid PNG signature with no chunks after it. The temporary stream closes at the end of
    // this statement, so the file is complete before InitFileSystem runs.
    std::ofstream(bad, std::ios::binary) << "\x89PNG\r\n\x1a\nnot really";
    InitFileSystem();
    mAssets->ServiceLoader();
    lantern_works::DynamicTextureVector textures = Read("{{image = 'bad.png', width = 4, height = 4}}");
    bool allLoaded = false;
    // Read returns normally for the bad file; the failure surfaces only while waiting, and its
    // message gives the name without the folder.
    EXPECT_EQ(FatalMessageOf([&] { WaitForTextures(textures, allLoaded); }),
              "Texture bad.png failed during load");
}
