/*
 * Checks how a texture atlas packs images and animation frames onto shared pages. A test writes
 * its images first, then calls Ready to scan them and start the loader, makes an atlas, adds
 * members and calls LoadMembers, which either waits for the build or leaves the test to poll.
 * Results are read back from page pixels, from the proxies registered under the members' names and
 * from the captured log. Replaceable page creation lets two tests force failures. The loader
 * thread works in its own GL context, so it has to end before that context is stopped.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <boost/shared_ptr.hpp>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bwlib/core/files/FileTestFixture.h"
#include "core/assets/TAssetManager.h"
#include "core/assets/TLoader.h"
#include "core/foundation/TPlatform.h"
#include "core/render/TRenderer.h"
#include "core/texture/ImageCodecs.h"
#include "core/texture/TAnimatedTexture.h"
#include "core/texture/TProxyTexture.h"
#include "core/texture/TSurfaceTexture.h"
#include "core/texture/TTextureAtlas.h"
#include "platform/TPlatformData.h"
#include "support/HeadlessGL.h"
#include "support/LogCapture.h"
#include "support/RecordingRendererImpl.h"
#include "support/WorkerGLContext.h"

using namespace KS50;

namespace {

using Pixels = std::vector<uint32_t>;
using PixelFn = std::function<uint32_t(int, int)>;

// One windowless context current on the main thread for the whole program;
// the loader thread makes its own, sharing objects with it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WindowlessGLEnvironment);

// Every pixel of an image tells which image it is and where it lies.
PixelFn Pattern(uint32_t tag) {
    // The tag is captured by value, so the returned function stays valid after the call. With tag
    // 5, pixel (59, 0) is 0xFF053B00. Coordinates are cut to a byte, so the pattern repeats after
    // 256 pixels.
    return [tag](int x, int y) {
        return 0xFF000000u | tag << 16 | uint32_t(x & 0xFF) << 8 | uint32_t(y & 0xFF);
    };
}

// Six frames of a 64 x 32 image: frames 2 and 5 share one rectangle, frame 3
// reaches past the image's right edge.
const char* const kWalkXml =
    "<sequence name=\"walk\"><img name=\"walk.png\" w=\"64\" h=\"32\"/>"
    "<framelist>"
    "<frame x=\"0\" y=\"0\" w=\"16\" h=\"16\"/>"
    "<frame x=\"16\" y=\"0\" w=\"16\" h=\"16\"/>"
    "<frame x=\"32\" y=\"0\" w=\"16\" h=\"16\"/>"
    "<frame x=\"48\" y=\"0\" w=\"20\" h=\"16\"/>"
    "<frame x=\"0\" y=\"16\" w=\"16\" h=\"16\"/>"
    "<frame x=\"32\" y=\"0\" w=\"16\" h=\"16\"/>"
    "</framelist></sequence>";

// For the page creator hooks, which are plain functions.
std::atomic<int> gPageRequests{0};

// Stands for a page that cannot be created. The empty result makes the builder try again, and the
// counter, atomic because the loader thread may raise it while a test reads it, shows how often.
boost::shared_ptr<TSurfaceTexture> RefusePage(int, int) {
    ++gPageRequests;
    return boost::shared_ptr<TSurfaceTexture>();
}

// Makes the page, but asks the loader to stop first, so the build is cut
// short while it fills the page.
boost::shared_ptr<TSurfaceTexture> StopLoaderThenMakePage(int width, int height) {
    // The stop is requested before the page is returned, so the builder gets a usable page and
    // notices the request only once it has begun placing images.
    ++gPageRequests;
    TLoader::GetInstance()->RequestStop();
    return TSurfaceTexture::CreateBlank(width, height, true, TSurfaceTexture::kBlankPlain, true, true);
}

// Images written through the codec into the data folder, a renderer for its
// mutex, an asset manager with a running loader that has its own context.
class TextureAtlasTest : public FileLayerTest {
protected:
    void SetUp() override {
        FileLayerTest::SetUp();
        mPreviousFactory = TRenderer::SetBackendFactory(&RecordingRendererImpl::Create);
        TRenderer::GetInstance();
        mManager.reset(new TAssetManager());
        mLog.reset(new LogCapture());
        ASSERT_TRUE(WorkerGLContext::Start());
        // The counter is global and outlives the fixture, so each test starts it from zero. The
        // loader is not running yet; Ready starts it once the files are written.
        gPageRequests = 0;
    }
    void TearDown() override {
        // Resetting the manager first ends the loader, so no build can still be using the worker
        // context or the page hooks changed next. The hook and the retry time are static and would
        // otherwise carry over into the following test.
        mManager.reset();
        WorkerGLContext::Stop();
        TTextureAtlas::SetPageCreator(nullptr);
        TTextureAtlas::SetPageRetryTime(10000);
        mLog.reset();
        TRenderer::Destroy();
        TRenderer::SetBackendFactory(mPreviousFactory);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        FileLayerTest::TearDown();
    }

    // Written to the user folder (the engine writes nowhere else), then moved
    // into the data folder.
    void PutPng(const std::string& below, int width, int height, const PixelFn& pixel) {
        // Has to be called before Ready, as that is when files are scanned. The name may contain
        // folders, which are created on the way; the scratch file is moved, not copied, so the
        // user folder is left without it.
        Pixels pixels(size_t(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pixels[size_t(y) * width + x] = pixel(x, y);
        ASSERT_TRUE(WritePngFile("user:scratch.png", reinterpret_cast<const uint8_t*>(pixels.data()), width,
                                 height, width * 4))
            << below;
        std::filesystem::create_directories(std::filesystem::path(Work("assets/" + below)).parent_path());
        std::filesystem::rename(Work("user/scratch.png"), Work("assets/" + below));
    }

    // Files are in place: scan them and start the loader.
    void Ready() {
        InitFileSystem();
        mManager->ServiceLoader();
    }

    // AddImage only lists a member; nothing is loaded until LoadMembers. The name starts empty and
    // Create fills it in, so each atlas gets a generated name.
    boost::shared_ptr<TTextureAtlas> MakeAtlas(const std::vector<std::string>& members) {
        str name;
        boost::shared_ptr<TTextureAtlas> atlas = TTextureAtlas::Create(name);
        for (const std::string& member : members) TTextureAtlas::AddImage(atlas, member.c_str());
        return atlas;
    }

    // Waits as the batch loader's callers do: polling and servicing the loader.
    void WaitUntilBuilt(const boost::shared_ptr<TTextureAtlas>& atlas) {
        // Gives up after 2000 turns of 5 ms, about 10 seconds, and also stops when the build
        // fails, so callers still have to check the load state.
        for (int i = 0; i < 2000 && atlas->GetLoadState() == TAsset::kNotLoaded; ++i) {
            mManager->ServiceLoader();
            TPlatform::Sleep(5);
        }
        mManager->ServiceLoader();
    }

    // Returns an empty vector when the lock fails. The pitch counts pixels, not bytes, and may
    // exceed the width, so callers find a pixel at y * pitch + x. The copy is taken before Unlock
    // because the pointer is good only while locked.
    static Pixels ReadBack(const boost::shared_ptr<TTexture>& texture, int* pitch) {
        uint32_t* pixels = nullptr;
        if (!texture->Lock(&pixels, pitch, 1)) return Pixels();
        Pixels copy(pixels, pixels + size_t(*pitch) * texture->GetHeight());
        texture->Unlock();
        return copy;
    }

    // The page's pixels inside place against expected(x, y), x and y counted
    // from the place's corner.
    static void ExpectRegion(const boost::shared_ptr<TTexture>& page, const TRect& place,
                             const PixelFn& expected, const std::string& label) {
        // Right and bottom are exclusive. The whole page is read back once and the region compared
        // from that copy.
        int pitch = 0;
        const Pixels pixels = ReadBack(page, &pitch);
        ASSERT_FALSE(pixels.empty()) << label;
        int failures = 0;
        for (int y = place.top; y < place.bottom; ++y) {
            for (int x = place.left; x < place.right; ++x) {
                const uint32_t got = pixels[size_t(y) * pitch + x];
                const uint32_t want = expected(x - place.left, y - place.top);
                // The counter rises only on a mismatch, as the second half of the condition is not
                // reached otherwise. At most four mismatches are printed, which keeps one
                // misplaced image from filling the output with thousands of lines.
                if (got != want && failures++ < 4) {
                    char text[64];
                    std::snprintf(text, sizeof text, " at %d,%d: %08x != %08x", x, y, got, want);
                    ADD_FAILURE() << label << text;
                }
            }
        }
    }

    // Null when there is no such texture and also when the name leads to a plain texture, so a
    // non-null result means that the image is represented by a proxy.
    static boost::shared_ptr<TProxyTexture> Proxy(const char* name) {
        return TAsset::GetCast<TProxyTexture>(TTexture::Get(name));
    }

    std::unique_ptr<TAssetManager> mManager;
    std::unique_ptr<LogCapture> mLog;
    TRenderer::TBackendFactory mPreviousFactory = nullptr;
};

}  // namespace

TEST_F(TextureAtlasTest, ThreeMembersShareOnePageAtTheirPlaces) {
    PutPng("images/a.png", 100, 100, Pattern(1));
    PutPng("images/b.png", 100, 100, Pattern(2));
    PutPng("images/c.png", 100, 100, Pattern(3));
    Ready();

    // Create is called directly here, and not through MakeAtlas, because the generated name itself
    // is checked: it begins with "atlas:" and finds the atlas in the manager.
    str name;
    const boost::shared_ptr<TTextureAtlas> atlas = TTextureAtlas::Create(name);
    EXPECT_EQ(std::string(name.c_str()).rfind("atlas:", 0), 0u) << name.c_str();
    EXPECT_EQ(mManager->FindAsset(name), atlas);
    for (const char* member : {"images/a.png", "images/b.png", "images/c"})
        TTextureAtlas::AddImage(atlas, member);
    EXPECT_EQ(atlas->GetProgress(), 0.0f);

    // With true the call returns only when the build is over, so the state can be checked without
    // polling.
    TTextureAtlas::LoadMembers(atlas, true);
    ASSERT_EQ(atlas->GetLoadState(), TAsset::kLoaded);
    EXPECT_EQ(atlas->GetProgress(), 1.0f);
    const std::vector<boost::shared_ptr<TTexture>> pages = atlas->GetPages();
    ASSERT_EQ(pages.size(), 1u);
    // The height follows what is placed and need not be a power of two: 208 here, where the images
    // reach down to 201, and 111 in the test of the turned member.
    EXPECT_EQ(pages[0]->GetWidth(), 256);
    EXPECT_EQ(pages[0]->GetHeight(), 208);
    // One saved copy for the one page; Reload refills pages from such copies.
    EXPECT_EQ(atlas->GetSavedPageCount(), 1);
    EXPECT_EQ(atlas->GetMemberProxies().size(), 3u);

    // Neighbours are one pixel apart: the first image ends at 100 and the next begins at 101, both
    // downwards and to the right. The last member is added and looked up without its extension.
    const struct {
        const char* name;
        uint32_t tag;
        TRect place;
    } members[] = {
        {"images/a.png", 1, TRect(0, 0, 100, 100)},
        {"images/b.png", 2, TRect(0, 101, 100, 201)},
        {"images/c", 3, TRect(101, 0, 201, 100)},
    };
    for (const auto& m : members) {
        const boost::shared_ptr<TProxyTexture> proxy = Proxy(m.name);
        ASSERT_TRUE(proxy) << m.name;
        EXPECT_EQ(proxy->GetSource(), pages[0]) << m.name;
        EXPECT_EQ(proxy->GetPixelRect(), m.place) << m.name;
        EXPECT_FALSE(proxy->IsRotated()) << m.name;
        EXPECT_EQ(proxy->GetWidth(), 100) << m.name;
        ExpectRegion(pages[0], m.place, Pattern(m.tag), m.name);
    }
    // The gap column between neighbours stays clear.
    ExpectRegion(
        pages[0], TRect(100, 0, 101, 208), [](int, int) { return 0u; }, "gap");
    // Also under the name without extension.
    EXPECT_EQ(Proxy("images/a"), Proxy("images/a.png"));

    // A second request changes nothing.
    TTextureAtlas::LoadMembers(atlas, true);
    // The page count would rise to 2 if the second request built the atlas again.
    EXPECT_EQ(atlas->GetPages().size(), 1u);
}

TEST_F(TextureAtlasTest, ATurnedMemberLiesCounterClockwiseOnThePage) {
    PutPng("images/wide.png", 200, 50, Pattern(4));
    PutPng("images/tall.png", 60, 190, Pattern(5));
    Ready();
    const boost::shared_ptr<TTextureAtlas> atlas = MakeAtlas({"images/tall.png", "images/wide.png"});
    // With false the call does not wait, so this test covers the route where the caller services
    // the loader itself until the build is done.
    TTextureAtlas::LoadMembers(atlas, false);
    WaitUntilBuilt(atlas);
    ASSERT_EQ(atlas->GetLoadState(), TAsset::kLoaded);
    const std::vector<boost::shared_ptr<TTexture>> pages = atlas->GetPages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0]->GetWidth(), 256);
    EXPECT_EQ(pages[0]->GetHeight(), 111);

    const boost::shared_ptr<TProxyTexture> wide = Proxy("images/wide.png");
    ASSERT_TRUE(wide);
    EXPECT_FALSE(wide->IsRotated());
    // The wide image takes the corner although it was added second, so places do not simply follow
    // the order of adding.
    EXPECT_EQ(wide->GetPixelRect(), TRect(0, 0, 200, 50));
    ExpectRegion(pages[0], wide->GetPixelRect(), Pattern(4), "wide");

    const boost::shared_ptr<TProxyTexture> tall = Proxy("images/tall.png");
    ASSERT_TRUE(tall);
    EXPECT_TRUE(tall->IsRotated());
    // Turned, the 60 x 190 image covers 190 x 60. It starts at 51, one pixel below the wide
    // image's 50 rows, and 51 + 60 gives the page height of 111. The proxy still reports the size
    // before the turn.
    EXPECT_EQ(tall->GetPixelRect(), TRect(0, 51, 190, 111));
    EXPECT_EQ(tall->GetWidth(), 60);
    EXPECT_EQ(tall->GetHeight(), 190);
    // The source's top row is the place's left column, read from the bottom up.
    const PixelFn source = Pattern(5);
    // Position (x, y) in the place holds source pixel (59 - y, x). The source's top right pixel
    // (59, 0) thus lands in the place's top left corner, and its top left pixel (0, 0) at the
    // bottom of the left column, y = 59.
    ExpectRegion(
        pages[0], tall->GetPixelRect(), [&source](int x, int y) { return source(59 - y, x); }, "tall");
}

// Small slow textures: the turn itself and how bad rectangles are clipped.
TEST_F(TextureAtlasTest, CopyPixelsRotatedTurnsAndClipsBadRectangles) {
    Ready();
    // Turning swaps the sides: source rows become place columns. In the third case the source is
    // cut from 5 to the 3 columns it has, leaving the last two rows of the place clear. In the
    // fourth, only rows 6 and 7 of the 8 high page exist, so two source columns are copied. The %s
    // takes the source texture's name, known only at run time.
    const struct {
        const char* label;
        TRect place;
        TRect source;
        // Pixels written: the place's columns and rows actually filled.
        int columns;
        int rows;
        const char* logged;
    } cases[] = {
        {"whole source", TRect(1, 2, 3, 5), TRect(0, 0, 3, 2), 2, 3, nullptr},
        {"part of the source", TRect(0, 0, 1, 2), TRect(1, 1, 3, 2), 1, 2, nullptr},
        {"source past the right edge", TRect(4, 4, 6, 9), TRect(0, 0, 5, 2), 2, 3,
         "TTextureAtlasData::CopyPixelsRotated given bad source rect. [%s]"},
        {"place past the bottom", TRect(5, 6, 7, 9), TRect(0, 0, 3, 2), 2, 2,
         "TTextureAtlasData::CopyPixelsRotated given bad dest rect. [%s]"},
    };
    const PixelFn pattern = Pattern(6);
    for (const auto& c : cases) {
        // Fresh textures for each case, so pixels written by an earlier one cannot hide a miss;
        // the untouched parts of the page are expected to read as zero.
        const boost::shared_ptr<TSurfaceTexture> source =
            TSurfaceTexture::CreateBlank(3, 2, true, TSurfaceTexture::kBlankSlow, true, true);
        const boost::shared_ptr<TSurfaceTexture> page =
            TSurfaceTexture::CreateBlank(8, 8, true, TSurfaceTexture::kBlankSlow, true, true);
        ASSERT_TRUE(source && page);
        uint32_t* pixels = nullptr;
        int pitch = 0;
        ASSERT_TRUE(source->Lock(&pixels, &pitch, 2));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) pixels[y * pitch + x] = pattern(x, y);
        source->Unlock();

        LogCapture::Clear();
        // Called directly, without an atlas or a build, so the rectangles can be chosen freely and
        // the clipping seen alone.
        TTextureAtlasData::CopyPixelsRotated(c.place, page, c.source, source);
        if (c.logged) {
            EXPECT_EQ(LogCapture::Count(str::sprintf(c.logged, source->GetName().c_str()).c_str()), 1)
                << c.label;
        } else {
            EXPECT_TRUE(LogCapture::Get().empty()) << c.label;
        }
        // The place's column i, row k holds source column (count - 1 - k), row i,
        // count being the source columns copied.
        const int count = c.rows;
        int filled = 0;
        const Pixels got = ReadBack(page, &pitch);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const int i = x - c.place.left;
                const int k = y - c.place.top;
                const bool inside = i >= 0 && i < c.columns && k >= 0 && k < c.rows;
                // In the second case count is 2 and the source starts at column 1, so row 0 takes
                // column 1 + 2 - 1 - 0 = 2 and row 1 takes column 1. In the last case it is
                // columns 1 and 0: clipping keeps the source's left part.
                const uint32_t want = inside ? pattern(c.source.left + count - 1 - k, c.source.top + i) : 0u;
                filled += inside;
                EXPECT_EQ(got[size_t(y) * pitch + x], want) << c.label << " at " << x << "," << y;
            }
        }
        // Guards the table itself: an expected area reaching outside the page would be compared
        // only in part, and the count would then fall short.
        EXPECT_EQ(filled, c.columns * c.rows) << c.label;
    }
}

TEST_F(TextureAtlasTest, FramesSharingASourceRectangleShareOnePlace) {
    Put("assets/anims/walk.xml", kWalkXml);
    PutPng("anims/walk.png", 64, 32, Pattern(7));
    Ready();
    const boost::shared_ptr<TTextureAtlas> atlas = MakeAtlas({"anims/walk"});
    TTextureAtlas::LoadMembers(atlas, true);
    ASSERT_EQ(atlas->GetLoadState(), TAsset::kLoaded);
    EXPECT_EQ(atlas->GetProgress(), 1.0f);
    ASSERT_EQ(atlas->GetPages().size(), 1u);
    const boost::shared_ptr<TTexture> page = atlas->GetPages()[0];
    // Six proxies although only five places are filled: a shared place does not merge the frames
    // themselves, which keep their own names.
    EXPECT_EQ(atlas->GetMemberProxies().size(), 6u);

    std::vector<boost::shared_ptr<TProxyTexture>> frames;
    for (int i = 0; i < 6; ++i) {
        const std::string name = "anims/walk[" + std::to_string(i) + "]";
        frames.push_back(TAsset::GetCast<TProxyTexture>(TTexture::FindTexture(name.c_str())));
        ASSERT_TRUE(frames.back()) << name;
        EXPECT_EQ(frames.back()->GetSource(), page) << name;
    }
    EXPECT_NE(frames[2], frames[5]);
    EXPECT_EQ(frames[2]->GetPixelRect(), frames[5]->GetPixelRect());
    EXPECT_EQ(frames[2]->IsRotated(), frames[5]->IsRotated());
    // The other frames must lie elsewhere, or the equality above could come from all frames
    // getting one place.
    for (int i : {0, 1, 3, 4}) EXPECT_NE(frames[i]->GetPixelRect(), frames[2]->GetPixelRect()) << i;
    const PixelFn image = Pattern(7);
    // Frame 2 begins at x 32 of the image and frame 4 at y 16, so those offsets are added to
    // positions counted from the corner of the place.
    ExpectRegion(
        page, frames[2]->GetPixelRect(), [&image](int x, int y) { return image(32 + x, y); }, "frame 2");
    ExpectRegion(
        page, frames[4]->GetPixelRect(), [&image](int x, int y) { return image(x, 16 + y); }, "frame 4");

    // Frame 3 reaches past the image: its rectangle is clamped and said so.
    EXPECT_EQ(
        LogCapture::Count("Bad TTextureInfo [anims/walk[3]] sourceRect[48,0][68,16] sourceTexture 64,32"), 1);

    // The animated texture draws its frames from the page.
    const boost::shared_ptr<TAnimatedTexture> walk = TAnimatedTexture::Create("anims/walk");
    ASSERT_TRUE(walk);
    const std::vector<boost::shared_ptr<TTexture>> collected = walk->GetFrameTextures();
    ASSERT_EQ(collected.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(collected[size_t(i)], frames[size_t(i)]) << i;
}

TEST_F(TextureAtlasTest, ReloadRefillsAPageFromItsSavedCopy) {
    PutPng("images/a.png", 40, 30, Pattern(8));
    PutPng("images/b.png", 20, 50, Pattern(9));
    Ready();
    const boost::shared_ptr<TTextureAtlas> atlas = MakeAtlas({"images/a.png", "images/b.png"});
    TTextureAtlas::LoadMembers(atlas, true);
    ASSERT_EQ(atlas->GetPages().size(), 1u);
    const boost::shared_ptr<TTexture> page = atlas->GetPages()[0];
    int pitch = 0;
    // The comparison base is the page as built, taken before it is overwritten.
    const Pixels built = ReadBack(page, &pitch);
    ASSERT_FALSE(built.empty());

    // As a lost device would leave it.
    uint32_t* pixels = nullptr;
    ASSERT_TRUE(page->Lock(&pixels, &pitch, 2));
    // Fills pitch times height pixels, padding included, so nothing of the built page is left for
    // the later comparison to find.
    std::fill(pixels, pixels + size_t(pitch) * page->GetHeight(), 0x80402010u);
    page->Unlock();
    // Without this check, a write that never reached the page would let the reload test pass for
    // nothing.
    ASSERT_NE(ReadBack(page, &pitch), built);

    atlas->Reload();
    // The same texture object is read again: Reload restores its contents in place, so proxies
    // that point to the page remain valid.
    EXPECT_EQ(ReadBack(page, &pitch), built);
    ExpectRegion(page, Proxy("images/a.png")->GetPixelRect(), Pattern(8), "a after reload");
}

// Images that cannot go on a page are left out, and the build still ends.
TEST_F(TextureAtlasTest, BuildsThatLeaveImagesOutStillEnd) {
    PutPng("images/big.png", 4096, 16, Pattern(10));
    PutPng("images/small.png", 8, 8, Pattern(11));
    Put("assets/images/bad.png", "not a picture");
    Put("assets/images/worse.png", "not one either");
    Ready();
    // The first case mixes an image wider than a page with one that fits, so one page is still
    // made. In the second the members cannot be decoded and no page is made at all. Both builds
    // end as loaded with full progress, so callers waiting on them are released.
    const struct {
        const char* label;
        std::vector<std::string> members;
        size_t pages;
        const char* logged;
        const char* proxied;
        const char* leftOut;
    } cases[] = {
        {"wider than the largest page",
         {"images/big.png", "images/small.png"},
         1,
         "TTextureAtlasData: the image images/big.png is 4096 x 16, larger than a 2048 x 2048 page; it is "
         "left "
         "out of the atlas",
         "images/small.png",
         "images/big.png"},
        {"every member failed",
         {"images/bad.png", "images/worse.png"},
         0,
         "TTextureAtlasData::BuildPage: the 2 remaining images are all empty (their members failed to load); "
         "no "
         "page is made for them",
         nullptr,
         "images/bad.png"},
    };
    for (const auto& c : cases) {
        // The cases share one log, so it is emptied before each; otherwise the count could include
        // messages of the previous case.
        LogCapture::Clear();
        const boost::shared_ptr<TTextureAtlas> atlas = MakeAtlas(c.members);
        TTextureAtlas::LoadMembers(atlas, true);
        EXPECT_EQ(atlas->GetLoadState(), TAsset::kLoaded) << c.label;
        EXPECT_EQ(atlas->GetProgress(), 1.0f) << c.label;
        EXPECT_EQ(atlas->GetPages().size(), c.pages) << c.label;
        EXPECT_EQ(LogCapture::Count(c.logged), 1) << c.label;
        if (c.proxied) {
            EXPECT_TRUE(Proxy(c.proxied)) << c.label;
        }
        // The image may still exist as a plain texture; what it must not be is a proxy onto a
        // page.
        EXPECT_FALSE(TAsset::GetCast<TProxyTexture>(TTexture::FindTexture(c.leftOut))) << c.label;
    }
}

TEST_F(TextureAtlasTest, APageThatCannotBeMadeFailsTheBuildAfterTheRetryTime) {
    PutPng("images/a.png", 10, 10, Pattern(12));
    Ready();
    // A short retry time keeps the test quick. Both settings are made before LoadMembers, as the
    // build reads them while it runs.
    TTextureAtlas::SetPageRetryTime(30);
    TTextureAtlas::SetPageCreator(&RefusePage);
    const boost::shared_ptr<TTextureAtlas> atlas = MakeAtlas({"images/a.png"});
    TTextureAtlas::LoadMembers(atlas, true);
    EXPECT_EQ(atlas->GetLoadState(), TAsset::kLoadFailed);
    // More than one request shows that the builder tried again before giving up, yet the message
    // appears once, at the end. It is matched by its beginning only, up to the point where the
    // page size has been named.
    EXPECT_GT(gPageRequests.load(), 1);
    EXPECT_EQ(LogCapture::CountStarting("TTextureAtlasData::BuildPage: no 32 x 32 page could be made in "),
              1);
    EXPECT_TRUE(atlas->GetPages().empty());
    EXPECT_FALSE(Proxy("images/a.png"));
}

TEST_F(TextureAtlasTest, StoppingTheLoaderWhileAPageFillsFailsTheBuild) {
    PutPng("images/a.png", 10, 10, Pattern(13));
    PutPng("images/b.png", 12, 10, Pattern(14));
    PutPng("images/c.png", 14, 10, Pattern(15));
    Ready();
    // Set after Ready but before LoadMembers, so the loader is already running but has no page to
    // make yet.
    TTextureAtlas::SetPageCreator(&StopLoaderThenMakePage);
    const boost::shared_ptr<TTextureAtlas> atlas =
        MakeAtlas({"images/a.png", "images/b.png", "images/c.png"});
    TTextureAtlas::LoadMembers(atlas, true);
    EXPECT_EQ(atlas->GetLoadState(), TAsset::kLoadFailed);
    // A single request shows that a stop ends the build at once and is not retried like a refused
    // page. The waiting LoadMembers call still returns, with the build marked as failed.
    EXPECT_EQ(gPageRequests.load(), 1);
    EXPECT_EQ(LogCapture::Count("TTextureAtlasData::Process: Error! Aborting the build!"), 1);
    // The first image placed got its proxy before the stop was seen.
    EXPECT_EQ(atlas->GetMemberProxies().size(), 1u);
}
