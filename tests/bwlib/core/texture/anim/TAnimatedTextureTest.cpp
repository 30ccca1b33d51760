/*
 * Checks animated textures from their XML description to the quads drawn. The fixture writes small
 * descriptions and images into a data folder, loose or as one pack, and sets up a renderer whose
 * back end records its draw calls. A test then creates a texture, asks about its frames or draws
 * them, and compares the recorded vertices, the bound textures, the captured log or the manager's
 * cache, where frames are found under names such as "anims/walk[1]". The first fixture runs no
 * loader, so loads happen on the test's own thread; the derived one starts a loader and polls
 * until the background load ends.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bwlib/core/files/FileTestFixture.h"
#include "core/assets/TAssetManager.h"
#include "core/assets/TLoader.h"
#include "core/foundation/TPlatform.h"
#include "core/render/TEffect.h"
#include "core/render/TRenderer.h"
#include "core/texture/ImageCodecs.h"
#include "core/texture/TAnimatedTexture.h"
#include "core/texture/TProxyTexture.h"
#include "core/texture/TSurfaceTexture.h"
#include "platform/TPlatformData.h"
#include "support/HeadlessGL.h"
#include "support/LogCapture.h"
#include "support/RecordingRendererImpl.h"
#include "tools/packtool/PackWriter.h"
#include "support/WorkerGLContext.h"
#include "support/ScreenRenderer.h"

using namespace KS50;

namespace {

// Surface textures upload into a real context, current for the whole program.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WindowlessGLEnvironment);

// Three frames of a 64 x 32 image. The first sets a pivot, a shift of (5, 7)
// and half alpha; the second inherits pivot and shift; the third has its own
// pivot and no alpha.
const char* const kWalkXml =
    "<sequence name=\"walk\" source=\"walk.psd\">"
    "<img name=\"walk.png\" w=\"64\" h=\"32\"/>"
    "<framelist>"
    "<frame name=\"a\" x=\"0\" y=\"0\" w=\"32\" h=\"32\" regx=\"10\" regy=\"20\" alpha=\"0.5\""
    " xform=\"1 0 0 1 5 7\"/>"
    "<frame name=\"b\" x=\"32\" y=\"0\" w=\"32\" h=\"32\"/>"
    "<frame name=\"c\" x=\"0\" y=\"16\" w=\"16\" h=\"16\" regx=\"0\" regy=\"0\"/>"
    "</framelist>"
    "</sequence>";

// One frame without a transform, its image beside it in a deeper folder.
const char* const kHeroWalkXml =
    "<sequence name=\"hero\"><img name=\"hero.png\"/>"
    "<framelist><frame x=\"4\" y=\"0\" w=\"8\" h=\"8\" regx=\"2\" regy=\"3\"/></framelist>"
    "</sequence>";

// At the top level: no folder, so the image name is taken as it stands.
const char* const kTopWalkXml =
    "<sequence><img name=\"anims/walk.png\"/>"
    "<framelist><frame x=\"0\" y=\"0\" w=\"64\" h=\"32\"/></framelist></sequence>";

// The description is well formed but names an image that PutFixtures does not supply, so creation
// succeeds and it is the load that fails.
const char* const kNoImageXml =
    "<sequence><img name=\"missing.png\"/>"
    "<framelist><frame x=\"0\" y=\"0\" w=\"8\" h=\"8\"/></framelist></sequence>";

// Frames of the 64 x 32 walk image: good ones around frames whose sums
// overflow, whose sizes are negative or which lie outside the image. One that
// only reaches past the edge is kept, for the atlas builder to cut.
const char* const kBadFramesXml =
    "<sequence><img name=\"walk.png\"/><framelist>"
    "<frame name=\"first\" x=\"0\" y=\"0\" w=\"32\" h=\"32\"/>"
    "<frame name=\"far\" x=\"2147483647\" y=\"0\" w=\"1\" h=\"1\"/>"
    "<frame name=\"tall\" x=\"0\" y=\"2000000000\" w=\"1\" h=\"2000000000\"/>"
    "<frame name=\"negative\" x=\"8\" y=\"0\" w=\"-5\" h=\"4\"/>"
    "<frame name=\"left\" x=\"-1\" y=\"0\" w=\"4\" h=\"4\"/>"
    "<frame name=\"beyond\" x=\"64\" y=\"0\" w=\"8\" h=\"8\"/>"
    "<frame name=\"edge\" x=\"60\" y=\"0\" w=\"8\" h=\"8\"/>"
    "<frame name=\"last\" x=\"32\" y=\"0\" w=\"32\" h=\"32\"/>"
    "</framelist></sequence>";

// Gives each position of a 64 x 32 image its own opaque colour: x reaches 63 * 4 = 252 and y
// reaches 31 * 8 = 248, so both stay within a byte. Pixel (1, 2) becomes 0xFF041000. From y = 32
// on, the y value would run into the byte that holds x.
uint32_t Pattern(int x, int y) { return 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 8) << 8; }

// The test parameter: where PutFixtures puts the same set of entries. The expectations do not look
// at it, so both layouts have to give equal results.
enum class Storage { kLoose, kPacked };

// A data folder holding the descriptions and images, loose or in one pack; a
// renderer over the recording back end with a 1024 x 768 screen; an asset
// manager without a loader, so every waiting load runs on this thread.
class AnimatedTextureTest : public FileLayerTest, public ::testing::WithParamInterface<Storage> {
protected:
    void SetUp() override {
        FileLayerTest::SetUp();
        // The factory must be set before GetInstance creates the renderer, or the recording back
        // end would not be the one in use and Current could not supply it. The former factory is
        // kept for TearDown.
        mPreviousFactory = TRenderer::SetBackendFactory(&RecordingRendererImpl::Create);
        renderer = TRenderer::GetInstance();
        backend = RecordingRendererImpl::Current();
        ASSERT_NE(backend, nullptr);
        SizeRendererToScreen(renderer);
        mManager.reset(new TAssetManager());
        // LoadAsset is given only a name, so the kind of asset it makes depends on the creators
        // registered here, once the manager exists.
        RegisterTextureCreators();
        RegisterAnimatedTextureCreators();
        mLog.reset(new LogCapture());
        PutFixtures(GetParam());
        // Drops anything recorded during set-up, so that the draw counts in a test start from
        // zero.
        backend->Clear();
    }
    void TearDown() override {
        // The manager goes first, while the renderer and the GL context still exist for the
        // textures it lets go. The factory is put back only after the renderer built from it is
        // destroyed, and the GL error check comes late so that it also covers errors raised by
        // this clean-up.
        mManager.reset();
        mLog.reset();
        TRenderer::Destroy();
        TRenderer::SetBackendFactory(mPreviousFactory);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        FileLayerTest::TearDown();
    }

    // The codec writes to the user folder only; the bytes are moved from there.
    std::string Png(int width, int height) {
        // Rows are packed without padding, which is why the codec is told a row length of width *
        // 4 bytes, 256 for the 64 pixel wide image.
        std::vector<uint32_t> pixels(size_t(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pixels[size_t(y) * width + x] = Pattern(x, y);
        EXPECT_TRUE(WritePngFile("user:scratch.png", reinterpret_cast<const uint8_t*>(pixels.data()), width,
                                 height, width * 4));
        const std::string bytes = Slurp("user/scratch.png");
        // The scratch name is reused by the next call, and removing the file keeps it out of the
        // folders that InitFileSystem later takes in.
        std::filesystem::remove(Work("user/scratch.png"));
        return bytes;
    }

    // Entry names are relative to the data folder, so one list serves both layouts: a pack holds
    // them as they are, while loose files get "assets/" put in front. The file system is
    // initialised last because the files have to be in place by then.
    void PutFixtures(Storage storage) {
        const std::vector<packtool::TPackEntry> entries = {
            {"anims/walk.xml", kWalkXml},
            {"anims/walk.png", Png(64, 32)},
            {"anims/hero.png", Png(16, 8)},
            {"anims/hero/walk.xml", kHeroWalkXml},
            {"anims/hero/hero.png", Png(16, 8)},
            {"anims/walkmask.png", Png(64, 32)},
            {"anims/noimage.xml", kNoImageXml},
            {"anims/badframes.xml", kBadFramesXml},
            // Old binary form only; its ".xml" twin is what creation looks for.
            {"anims/run.anm", "ANIM"},
            {"walk.xml", kTopWalkXml},
        };
        if (storage == Storage::kPacked) {
            Put("assets/anims.bwp", packtool::MakePack(entries));
        } else {
            for (const packtool::TPackEntry& entry : entries) Put("assets/" + entry.name, entry.bytes);
        }
        InitFileSystem();
    }

    // Passing true makes Create load before it returns, so callers can check the load state
    // straight away. Without it the load is queued, as the options test shows.
    static boost::shared_ptr<TAnimatedTexture> Walk(const char* name = "anims/walk") {
        return TAnimatedTexture::Create(name, true);
    }

    // Draws texture at (x, y) with the given frame in one frame and 2D block.
    void DrawFrames(const boost::shared_ptr<TTexture>& texture, const std::vector<int>& frames, float x = 100,
                    float y = 50) {
        // The cast gives null for a texture that is not animated; such a texture is drawn as it is
        // and the frame numbers only set how often. All draws share one 2D block, so quads that
        // can be batched end up in a single recorded draw.
        const boost::shared_ptr<TAnimatedTexture> animated = TAsset::GetCast<TAnimatedTexture>(texture);
        ASSERT_TRUE(renderer->BeginDraw());
        ASSERT_TRUE(renderer->Begin2d());
        for (int frame : frames) {
            if (animated) animated->SetFrame(frame);
            texture->Draw(x, y, 1.0f, 1.0f, 0.0f, 0);
        }
        renderer->End2d();
        renderer->EndDraw(true);
    }

    // Joins the vertices of all recorded draws in drawing order, so the first quad drawn stands at
    // the front whether or not later ones were batched with it.
    std::vector<TLitVert> DrawnVertices() const {
        std::vector<TLitVert> all;
        for (const RecordingRendererImpl::Draw& draw : backend->draws) {
            const std::vector<TLitVert> some = draw.As<TLitVert>();
            all.insert(all.end(), some.begin(), some.end());
        }
        return all;
    }

    // Asks the manager by exact name. The result is empty for a name that is not registered, which
    // the tests use to show that a frame or an option form was not cached.
    boost::shared_ptr<TAsset> Cached(const char* name) { return mManager->FindAsset(name); }

    // Borrowed pointer: TRenderer::Destroy in TearDown ends the renderer, so nothing here deletes
    // it.
    TRenderer* renderer = nullptr;
    // Also borrowed, and fetched only after the renderer exists, because it is the renderer's own
    // back end.
    RecordingRendererImpl* backend = nullptr;
    std::unique_ptr<TAssetManager> mManager;
    std::unique_ptr<LogCapture> mLog;
    // Holds what SetBackendFactory returned, so the setting does not leak into later tests.
    TRenderer::TBackendFactory mPreviousFactory = nullptr;
};

// The corner positions of the first quad drawn, whatever the vertex order.
void ExpectQuadSpans(const std::vector<TLitVert>& vertices, float left, float top, float right,
                     float bottom) {
    // Four vertices are enough only because the first four of a quad touch both its left and right
    // and its top and bottom edges. The limits start far outside the screen, so the first vertex
    // replaces them.
    ASSERT_GE(vertices.size(), 4u);
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (size_t i = 0; i < 4; ++i) {
        minX = std::min(minX, vertices[i].position.x);
        maxX = std::max(maxX, vertices[i].position.x);
        minY = std::min(minY, vertices[i].position.y);
        maxY = std::max(maxY, vertices[i].position.y);
    }
    EXPECT_FLOAT_EQ(minX, left);
    EXPECT_FLOAT_EQ(minY, top);
    EXPECT_FLOAT_EQ(maxX, right);
    EXPECT_FLOAT_EQ(maxY, bottom);
}

}  // namespace

// Through LoadAsset the full file name "anims/walk.xml" becomes the asset's name and the stem of
// its frame names, so the frames are "anims/walk.xml[0]" and so on. Create, tested next, keeps the
// name as it was asked for.
TEST_P(AnimatedTextureTest, LoadAssetMakesOneWhoseFramesAreRegisteredUnderTheAssetName) {
    const boost::shared_ptr<TAnimatedTexture> walk =
        TAsset::GetCast<TAnimatedTexture>(mManager->LoadAsset("anims/walk", true, false));
    ASSERT_TRUE(walk);
    EXPECT_EQ(walk->GetLoadState(), TAsset::kLoaded);
    EXPECT_EQ(std::string(walk->GetName().c_str()), "anims/walk.xml");
    EXPECT_EQ(walk->GetFrameCount(), 3);
    EXPECT_EQ(std::string(walk->GetImageName().c_str()), "walk.png");
    EXPECT_EQ(std::string(walk->GetFolder().c_str()), "anims/");
    EXPECT_TRUE(walk->GetTimeline("main"));

    const boost::shared_ptr<TTexture> source = walk->GetSourceTexture();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->GetWidth(), 64);
    // The description gives x, y, width and height, whereas a TRect holds left, top, right and
    // bottom: frame b at x 32 with width 32 becomes 32 to 64, and frame c at y 16 with height 16
    // becomes 16 to 32.
    const TRect rects[] = {TRect(0, 0, 32, 32), TRect(32, 0, 64, 32), TRect(0, 16, 16, 32)};
    const std::vector<boost::shared_ptr<TTexture>> frames = walk->GetFrameTextures();
    ASSERT_EQ(frames.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const std::string name = "anims/walk.xml[" + std::to_string(i) + "]";
        const boost::shared_ptr<TProxyTexture> frame = TAsset::GetCast<TProxyTexture>(Cached(name.c_str()));
        ASSERT_TRUE(frame) << name;
        EXPECT_EQ(frame, frames[size_t(i)]) << name;
        EXPECT_EQ(frame->GetSource(), source) << name;
        EXPECT_EQ(frame->GetPixelRect(), rects[i]) << name;
        EXPECT_EQ(walk->GetFrameRect(i), rects[i]) << name;
    }
    // Also cached under the name asked for and without extension.
    EXPECT_EQ(Cached("anims/walk"), walk);
    EXPECT_EQ(mManager->LoadAsset("anims/walk.xml", false, false), walk);
    // The width is that of the current frame, which is frame 0 as no frame has been set, and not
    // the 64 of the whole image.
    EXPECT_EQ(walk->GetWidth(), 32);
}

// The part after "?" makes a separate texture but takes no part in the frame names. Both textures
// therefore use "anims/walk[i]", and no frame is registered with the option in its name.
TEST_P(AnimatedTextureTest, CreateNamesFramesAfterTheNameWithoutItsOptions) {
    const boost::shared_ptr<TAnimatedTexture> walk = Walk();
    ASSERT_TRUE(walk);
    EXPECT_EQ(walk->GetLoadState(), TAsset::kLoaded);
    for (const char* name : {"anims/walk[0]", "anims/walk[1]", "anims/walk[2]"})
        EXPECT_TRUE(TAsset::GetCast<TProxyTexture>(Cached(name))) << name;
    EXPECT_FALSE(Cached("anims/walk[3]"));
    // Asking again for the same name returns the texture already made.
    EXPECT_EQ(Walk(), walk);

    const boost::shared_ptr<TAnimatedTexture> options = Walk("anims/walk?norotate");
    ASSERT_TRUE(options);
    EXPECT_NE(options, walk);
    EXPECT_TRUE(TAsset::GetCast<TProxyTexture>(Cached("anims/walk[2]")));
    EXPECT_FALSE(Cached("anims/walk?norotate[0]"));
}

// Zero has two sources here: frame 2 states a pivot of (0, 0), which stops it inheriting (10, 20),
// while an index outside 0 to 2 gets zero or an empty rectangle as a plain answer, without a
// failure.
TEST_P(AnimatedTextureTest, FrameAccessorsAnswerZeroOutsideTheFrames) {
    const boost::shared_ptr<TAnimatedTexture> walk = Walk();
    ASSERT_TRUE(walk);
    EXPECT_EQ(walk->GetFrameOffset(0), TPoint(10, 20));
    // Inherited from the frame before, then a pivot of its own.
    EXPECT_EQ(walk->GetFrameOffset(1), TPoint(10, 20));
    EXPECT_EQ(walk->GetFrameOffset(2), TPoint(0, 0));
    for (int index : {-1, 3, 1000, -1000}) {
        EXPECT_EQ(walk->GetFrameOffset(index), TPoint(0, 0)) << index;
        EXPECT_EQ(walk->GetFrameRect(index), TRect()) << index;
    }
}

// Only -1 has a meaning outside the frame range. Other indices leave the current frame as it was,
// so after SetFrame(2) the values 3, -2 and 100 still answer 2 and the width stays 16.
TEST_P(AnimatedTextureTest, SetFrameMinusOneHidesAndIndicesOutsideAreIgnored) {
    const boost::shared_ptr<TAnimatedTexture> walk = Walk();
    ASSERT_TRUE(walk);
    walk->SetFrame(2);
    for (int ignored : {3, -2, 100}) {
        walk->SetFrame(ignored);
        EXPECT_EQ(walk->GetFrame(), 2) << ignored;
    }
    EXPECT_EQ(walk->GetWidth(), 16);

    DrawFrames(walk, {-1});
    EXPECT_EQ(walk->GetFrame(), -1);
    EXPECT_TRUE(backend->draws.empty());
    EXPECT_FALSE(walk->GetCurrentFrameTexture());
    EXPECT_EQ(walk->GetWidth(), 0);

    // Hiding is not final: a valid index afterwards brings the texture back.
    DrawFrames(walk, {2});
    EXPECT_EQ(backend->draws.size(), 1u);
}

TEST_P(AnimatedTextureTest, PivotTransformAndFrameAlphaReachTheQuad) {
    const boost::shared_ptr<TAnimatedTexture> walk = Walk();
    ASSERT_TRUE(walk);

    // Pivot (10, 20), then the frame's shift of (5, 7), then the position.
    DrawFrames(walk, {0});
    std::vector<TLitVert> quad = DrawnVertices();
    // Left is 100 - 10 + 5 = 95 and top is 50 - 20 + 7 = 37; the 32 x 32 frame then ends at 127
    // and 69. Half of 255 is 127.5, so the tolerance of 1 accepts rounding either way.
    ExpectQuadSpans(quad, 95, 37, 127, 69);
    EXPECT_NEAR(quad[0].color.GetAlpha(), 127.5, 1.0);

    // The second frame inherits pivot and shift, not alpha; its uv is the right half.
    backend->Clear();
    DrawFrames(walk, {1});
    quad = DrawnVertices();
    ExpectQuadSpans(quad, 95, 37, 127, 69);
    EXPECT_EQ(quad[0].color.GetAlpha(), 255);
    // The limits start at the opposite ends of the 0 to 1 range, so any vertex can move them.
    // Frame b covers pixels 32 to 64 of 64, which gives u from 0.5 to 1.
    float minU = 1, maxU = 0;
    for (size_t i = 0; i < 4; ++i) {
        minU = std::min(minU, quad[i].uv.x);
        maxU = std::max(maxU, quad[i].uv.x);
    }
    EXPECT_FLOAT_EQ(minU, 0.5f);
    EXPECT_FLOAT_EQ(maxU, 1.0f);

    // A centre given by the caller wins over the pivot; the shift still applies.
    backend->Clear();
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_TRUE(renderer->Begin2d());
    walk->SetFrame(0);
    // The centre is left as the constructor makes it, so no pivot is taken off: 100 + 5 = 105 and
    // 50 + 7 = 57. The caller's alpha multiplies the frame's, 0.5 * 0.5 * 255 = 63.75.
    TDrawParams params(TVec2(100, 50), 0.5f, 1.0f, TDrawParams::kUseCenter);
    walk->DrawWithParams(params);
    renderer->End2d();
    renderer->EndDraw(true);
    quad = DrawnVertices();
    ExpectQuadSpans(quad, 105, 57, 137, 89);
    EXPECT_NEAR(quad[0].color.GetAlpha(), 63.75, 1.0);
}

// Only the pivot (2, 3) moves this 8 x 8 frame: 100 - 2 = 98 and 50 - 3 = 47, ending at 106 and
// 55. A shift left over from another frame would show up in these numbers.
TEST_P(AnimatedTextureTest, AFrameWithoutTransformLeavesTheMatrixAlone) {
    const boost::shared_ptr<TAnimatedTexture> hero = Walk("anims/hero/walk");
    ASSERT_TRUE(hero);
    EXPECT_EQ(std::string(hero->GetFolder().c_str()), "anims/hero/");
    const TAnimDescription description = hero->GetDescription();
    ASSERT_EQ(description.frames.size(), 1u);
    EXPECT_FALSE(description.frames[0].HasTransform());
    DrawFrames(hero, {0});
    ExpectQuadSpans(DrawnVertices(), 98, 47, 106, 55);
}

TEST_P(AnimatedTextureTest, FramesOfOneImageDrawInOneBatch) {
    const boost::shared_ptr<TAnimatedTexture> walk = Walk();
    const boost::shared_ptr<TAnimatedTexture> hero = Walk("anims/hero/walk");
    ASSERT_TRUE(walk && hero);

    DrawFrames(walk, {0});
    // The vertex count of one quad is measured instead of assumed, so the test holds however the
    // renderer splits a quad into triangles.
    const size_t perQuad = DrawnVertices().size();
    backend->Clear();
    DrawFrames(walk, {0, 1, 2, 1});
    ASSERT_EQ(backend->draws.size(), 1u);
    EXPECT_EQ(DrawnVertices().size(), 4 * perQuad);

    // Another image breaks the batch.
    backend->Clear();
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_TRUE(renderer->Begin2d());
    walk->SetFrame(0);
    walk->Draw(0, 0, 1, 1, 0, 0);
    // The hero texture shows its frame 0 without a SetFrame call. Since drawing order has to be
    // kept, the second walk quad cannot join the first across it, which makes three draws.
    hero->Draw(0, 0, 1, 1, 0, 0);
    walk->SetFrame(1);
    walk->Draw(0, 0, 1, 1, 0, 0);
    renderer->End2d();
    renderer->EndDraw(true);
    EXPECT_EQ(backend->draws.size(), 3u);
}

// An effect may carry the animated texture itself (particles do): the
// renderer binds the current frame's page.
TEST_P(AnimatedTextureTest, TheRendererBindsTheCurrentFramesPage) {
    const boost::shared_ptr<TAnimatedTexture> walk = Walk();
    const boost::shared_ptr<TAnimatedTexture> hero = Walk("anims/hero/walk");
    ASSERT_TRUE(walk && hero);
    TLitVert quad[4];
    // Binds the texture on the effect before the vertices are handed over, bypassing the texture's
    // own Draw, so the renderer has to find the current frame by itself. Only the bound texture is
    // examined, so the contents of the vertices do not matter.
    const auto drawWith = [&](const boost::shared_ptr<TTexture>& texture) {
        renderer->Get2dEffect()->SetTexture(texture);
        renderer->DrawVertices(kPrimTriangleFan, TVertexSet(quad, 4));
    };

    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_TRUE(renderer->Begin2d());
    walk->SetFrame(0);
    drawWith(walk);
    walk->SetFrame(2);
    drawWith(walk);
    drawWith(TAsset::GetCast<TTexture>(Cached("anims/walk[1]")));
    drawWith(walk->GetSourceTexture());  // the page itself is a plain texture
    drawWith(hero);
    renderer->End2d();
    renderer->EndDraw(true);

    // Five calls give three draws. The first three use frames on the same page and merge, and the
    // recorded texture is the last one set, "anims/walk[1]". The page bound directly counts as a
    // different texture, and the hero image starts the third draw.
    ASSERT_EQ(backend->draws.size(), 3u);
    EXPECT_EQ(RecordingRendererImpl::Name(backend->draws[0].texture), "anims/walk[1]");
    EXPECT_EQ(backend->draws[1].texture, walk->GetSourceTexture());
    EXPECT_EQ(RecordingRendererImpl::Name(backend->draws[2].texture), "anims/hero/walk[0]");

    // With no frame shown the animated texture binds nothing.
    backend->Clear();
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_TRUE(renderer->Begin2d());
    walk->SetFrame(-1);
    // Unlike Draw, which emits nothing for a hidden texture, vertices given straight to the
    // renderer are still drawn; they only have no texture bound.
    drawWith(walk);
    renderer->End2d();
    renderer->EndDraw(true);
    ASSERT_EQ(backend->draws.size(), 1u);
    EXPECT_FALSE(backend->draws[0].texture);
}

TEST_P(AnimatedTextureTest, CreateReadsItsOptions) {
    // "norotate": registered under every form of the name and queued; the
    // load finds the description by appending ".xml".
    {
        const boost::shared_ptr<TAnimatedTexture> walk = TAnimatedTexture::Create("anims/walk?norotate");
        ASSERT_TRUE(walk);
        EXPECT_TRUE(walk->IsNoRotate());
        EXPECT_FALSE(walk->IsKeepSurface());
        EXPECT_EQ(Cached("anims/walk?norotate"), walk);
        EXPECT_EQ(Cached("anims/walk"), walk);
        // No loader runs here, so the queued load waits for the first use.
        EXPECT_EQ(LogCapture::CountStarting("TLoader: no loader is running"), 1);
        // Asking for the frame count is what runs the waiting load, so the state has to be checked
        // after it.
        EXPECT_EQ(walk->GetFrameCount(), 3);
        EXPECT_EQ(walk->GetLoadState(), TAsset::kLoaded);
        // The texture's own options are appended to the image name, so the image is requested with
        // them too.
        EXPECT_EQ(std::string(walk->GetImageName().c_str()), "walk.png?norotate");
        EXPECT_TRUE(Cached("anims/walk[0]"));
    }
    // "image=": the image named there instead of the description's.
    {
        const boost::shared_ptr<TAnimatedTexture> walk =
            TAnimatedTexture::Create("anims/walk?keepsurface,image=hero.png", true);
        ASSERT_TRUE(walk);
        EXPECT_TRUE(walk->IsKeepSurface());
        // The whole option text is carried over, including the "image=" part that chose the file.
        // The width of 16 below shows that hero.png was read, as walk.png is 64 wide.
        EXPECT_EQ(std::string(walk->GetImageName().c_str()), "hero.png?keepsurface,image=hero.png");
        ASSERT_TRUE(walk->GetSourceTexture());
        EXPECT_EQ(walk->GetSourceTexture()->GetWidth(), 16);
    }
    // "proxyload": nothing queued; the first question loads it, without frame textures.
    {
        // The first block left the message about the missing loader in the log. With the log
        // cleared, an empty log after Create proves that nothing was queued, since queuing without
        // a loader writes that message.
        LogCapture::Clear();
        const boost::shared_ptr<TAnimatedTexture> walk = TAnimatedTexture::Create("anims/walk?proxyload");
        ASSERT_TRUE(walk);
        EXPECT_TRUE(LogCapture::Get().empty());
        EXPECT_EQ(walk->GetLoadState(), TAsset::kNotLoaded);
        EXPECT_EQ(walk->GetFrameCount(), 3);
        EXPECT_EQ(walk->GetLoadState(), TAsset::kLoaded);
        EXPECT_FALSE(walk->GetCurrentFrameTexture());
        EXPECT_TRUE(walk->GetFrameTextures().empty());

        // The atlas builder registers the frames itself; the texture then collects them.
        const boost::shared_ptr<TAnimatedTexture> other = Walk("anims/walk?norotate");
        ASSERT_TRUE(other && other != walk);
        walk->CollectFrameTextures();
        ASSERT_EQ(walk->GetFrameTextures().size(), 3u);
        EXPECT_EQ(walk->GetFrameTextures(), other->GetFrameTextures());
        walk->SetFrame(1);
        ASSERT_TRUE(walk->GetCurrentFrameTexture());
        EXPECT_EQ(walk->GetCurrentFrameTexture(), Cached("anims/walk[1]"));
    }
    // Only "<name>.xml" is looked for, even for an old binary name.
    EXPECT_TRUE(FileExists("anims/run.anm"));
    EXPECT_FALSE(TAnimatedTexture::Create("anims/run.anm"));
    EXPECT_FALSE(TAnimatedTexture::Create("anims/run"));
    EXPECT_FALSE(TAnimatedTexture::Create("anims/none"));
    // A mask named in the options must exist.
    EXPECT_FALSE(TAnimatedTexture::Create("anims/walk?mask=anims/none.png,norotate"));
    EXPECT_TRUE(TAnimatedTexture::Create("anims/walk?mask=anims/walkmask.png,norotate"));
}

// A name without a slash has an empty folder. The image name "anims/walk.png" in the description
// is then looked up from the top of the data folder, and the load would fail if some folder were
// put in front.
TEST_P(AnimatedTextureTest, FolderIsTheNamesFolderOrNothing) {
    const boost::shared_ptr<TAnimatedTexture> top = Walk("walk.xml");
    ASSERT_TRUE(top);
    EXPECT_EQ(top->GetLoadState(), TAsset::kLoaded);
    EXPECT_EQ(std::string(top->GetFolder().c_str()), "");
    EXPECT_EQ(top->GetFrameRect(0), TRect(0, 0, 64, 32));
    ASSERT_TRUE(top->GetSourceTexture());
}

// Create still returns an object, as the description was found; the failure is visible only in the
// load state and the log. Such a texture must stay usable: drawing adds nothing, and Lock refuses
// even with null for both outputs.
TEST_P(AnimatedTextureTest, AMissingImageFailsTheLoadAndDrawsNothing) {
    const boost::shared_ptr<TAnimatedTexture> broken = Walk("anims/noimage");
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->GetLoadState(), TAsset::kLoadFailed);
    EXPECT_EQ(LogCapture::Count("TAnimatedTexture: image missing.png of animation anims/noimage not found"),
              1);
    DrawFrames(broken, {0});
    EXPECT_TRUE(backend->draws.empty());
    EXPECT_FALSE(broken->HasAlpha());
    EXPECT_FALSE(broken->Lock(nullptr, nullptr, 1));
}

// Refused frames keep their slots, so the numbering of the good ones does not shift: "last" is
// still frame 7 of 8. "edge" runs from 60 to 68 on a 64 wide image and is kept whole, while
// "beyond" starts at 64, the first column outside, and is refused.
TEST_P(AnimatedTextureTest, FramesOutsideTheImageAreLeftEmptyAndTheRestLoads) {
    const boost::shared_ptr<TAnimatedTexture> bad = Walk("anims/badframes");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->GetLoadState(), TAsset::kLoaded);
    ASSERT_EQ(bad->GetFrameCount(), 8);
    EXPECT_EQ(bad->GetFrameRect(0), TRect(0, 0, 32, 32));
    EXPECT_EQ(bad->GetFrameRect(6), TRect(60, 0, 68, 8));
    EXPECT_EQ(bad->GetFrameRect(7), TRect(32, 0, 64, 32));
    const struct {
        int index;
        const char* rest;
    } refused[] = {
        {1, "\"far\" of animation anims/badframes (x 2147483647, y 0, w 1, h 1)"},
        {2, "\"tall\" of animation anims/badframes (x 0, y 2000000000, w 1, h 2000000000)"},
        {3, "\"negative\" of animation anims/badframes (x 8, y 0, w -5, h 4)"},
        {4, "\"left\" of animation anims/badframes (x -1, y 0, w 4, h 4)"},
        {5, "\"beyond\" of animation anims/badframes (x 64, y 0, w 8, h 8)"},
    };
    // For "far", 2147483647 + 1 does not fit an int, and for "tall" 2000000000 + 2000000000 does
    // not either. A check on the wrapped sum could let them pass, so each has to be refused with
    // exactly one message.
    for (const auto& frame : refused) {
        EXPECT_EQ(bad->GetFrameRect(frame.index), TRect()) << frame.index;
        EXPECT_EQ(LogCapture::Count("TAnimatedTexture: frame " + std::to_string(frame.index) + " " +
                                    frame.rest + " does not lie inside its image; it is left empty"),
                  1)
            << frame.index;
    }
    // Refused frames do not count towards the largest size; otherwise the height of "tall" would
    // appear here.
    EXPECT_EQ(bad->GetDescription().maxFrameWidth, 32);
    EXPECT_EQ(bad->GetDescription().maxFrameHeight, 32);
}

// Loading again replaces the frames instead of adding to them.
TEST_P(AnimatedTextureTest, ALoadAgainRebuildsTheFrames) {
    const boost::shared_ptr<TAnimatedTexture> walk = Walk();
    ASSERT_TRUE(walk);
    const boost::shared_ptr<TTexture> firstSource = walk->GetSourceTexture();
    // A direct Load on a texture that is already loaded. The frame count stays 3 and not 6, the
    // image name is not extended a second time, and the cache hands out the frame that belongs to
    // the present source.
    walk->Load();
    EXPECT_EQ(walk->GetLoadState(), TAsset::kLoaded);
    const std::vector<boost::shared_ptr<TTexture>> frames = walk->GetFrameTextures();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(std::string(walk->GetImageName().c_str()), "walk.png");
    const boost::shared_ptr<TProxyTexture> frame = TAsset::GetCast<TProxyTexture>(frames[1]);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetSource(), walk->GetSourceTexture());
    EXPECT_EQ(Cached("anims/walk[1]"), frame);
    DrawFrames(walk, {1});
    EXPECT_EQ(backend->draws.size(), 1u);
}

// Runs every test of this fixture twice; the function supplies the ending of the test name, Loose
// or Packed.
INSTANTIATE_TEST_SUITE_P(LooseAndPacked, AnimatedTextureTest,
                         ::testing::Values(Storage::kLoose, Storage::kPacked),
                         [](const ::testing::TestParamInfo<Storage>& info) {
                             return info.param == Storage::kLoose ? "Loose" : "Packed";
                         });

// With a running loader the description and image load in the background,
// in the loader's own context.
class AnimatedTextureOnTheLoader : public AnimatedTextureTest {
protected:
    // The base set-up puts the files in place first. The worker context must exist before
    // ServiceLoader starts the loader thread that uses it.
    void SetUp() override {
        AnimatedTextureTest::SetUp();
        ASSERT_TRUE(WorkerGLContext::Start());
        mManager->ServiceLoader();
    }
    void TearDown() override {
        // Ends the loader before its context is stopped. The base TearDown resets the manager
        // again, which does nothing on an empty pointer.
        mManager.reset();
        WorkerGLContext::Stop();
        AnimatedTextureTest::TearDown();
    }
};

TEST_P(AnimatedTextureOnTheLoader, AQueuedTextureLoadsInTheBackground) {
    const boost::shared_ptr<TAnimatedTexture> walk = TAnimatedTexture::Create("anims/walk");
    ASSERT_TRUE(walk);
    // Waits at most about 5 seconds, 1000 turns of 5 ms. The loop also ends on a failed load,
    // which the assertion after it then reports.
    for (int i = 0; i < 1000 && walk->GetLoadState() == TAsset::kNotLoaded; ++i) TPlatform::Sleep(5);
    ASSERT_EQ(walk->GetLoadState(), TAsset::kLoaded);
    mManager->ServiceLoader();
    EXPECT_EQ(walk->GetFrameTextures().size(), 3u);
    DrawFrames(walk, {0, 1});
    EXPECT_EQ(backend->draws.size(), 1u);
    ExpectQuadSpans(DrawnVertices(), 95, 37, 127, 69);
}

// A derived parameterised fixture needs its own instantiation. It does not repeat the base
// fixture's tests, and here it runs with loose files only.
INSTANTIATE_TEST_SUITE_P(Loose, AnimatedTextureOnTheLoader, ::testing::Values(Storage::kLoose),
                         [](const ::testing::TestParamInfo<Storage>&) { return "Loose"; });
