/*
 * Tests how image files become textures: how a name with options is resolved to a file, decoded,
 * merged with a mask, uploaded, shared through the asset manager and saved again. Each test first
 * writes its images into the data folder, then has the file system scanned, and only then asks for
 * textures. The storage-level tests load into a fake that keeps the uploaded pixels for
 * comparison, while the texture-level tests read pixels back by locking a real texture. A second
 * fixture repeats the basic loads with a worker GL context, so that loading happens in the
 * background.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bwlib/core/files/FileTestFixture.h"
#include "core/assets/TAssetManager.h"
#include "core/assets/TLoader.h"
#include "core/files/TFile.h"
#include "core/foundation/TMutex.h"
#include "core/foundation/TPlatform.h"
#include "core/render/TFrameBuffer.h"
#include "core/render/TRenderer.h"
#include "core/texture/ImageCodecs.h"
#include "core/texture/TGLTextureData.h"
#include "core/texture/TProxyTexture.h"
#include "core/texture/TSurfaceTexture.h"
#include "platform/TDisplay.h"
#include "platform/TPlatformData.h"
#include "support/HeadlessGL.h"
#include "support/LogCapture.h"
#include "support/RecordingRendererImpl.h"
#include "support/WorkerGLContext.h"

using namespace KS50;

namespace {

using Pixels = std::vector<uint32_t>;
using PixelFn = std::function<uint32_t(int, int)>;

// One windowless context current on the main thread for the whole program.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WindowlessGLEnvironment);

// Records what the loader hands it instead of making a hardware texture.
class FakeStorage : public TTextureData {
public:
    // Storages start with alpha taken from the image, so the option tests can see "?noalpha" and
    // "?alpha" clear this flag.
    FakeStorage() { mFlags |= kTexFlagAlphaFromImage; }
    bool Upload(int width, int height, const uint32_t* pixels) override {
        // Rows are kept without padding, so the tests pass the image width as the pitch when they
        // check these pixels.
        uploaded.assign(pixels, pixels + size_t(width) * height);
        return true;
    }
    bool Create(int width, int height, bool) override {
        // Counted before the refusal below, so a test can tell a refused creation (1) from a load
        // that failed before asking for storage (0).
        ++creates;
        if (!canCreate) return false;
        mWidth = width;
        mHeight = height;
        mStorageWidth = uint32_t(width);
        mStorageHeight = uint32_t(height);
        return true;
    }
    void CopyTo(int, int, const TRect*, TTexture*) override {}
    void Clear() override {}
    // This storage can't be read through Lock; tests look at uploaded instead.
    bool Lock(uint32_t**, int*, int) override { return false; }
    void Unlock() override {}
    void FillRect(int, int, int, int, const TVec4&) override {}

    bool canCreate = true;
    int creates = 0;
    Pixels uploaded;
};

// Compares byte by byte, so that a small difference in one channel can't borrow from or carry into
// the next. With tolerance 3, 0xFF3070B0 and 0xFF3272AF match, because the channels differ by 0,
// 2, 2 and 1.
bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    }
    return true;
}

// Every pixel against expected(x, y); JPEG colours within a few steps.
void ExpectPixels(const Pixels& pixels, int width, int height, int pitch, const PixelFn& expected,
                  int tolerance, const std::string& label) {
    // The last row needs only width pixels, not a full pitch: 4 by 4 pixels with a pitch of 8 need
    // 8 * 3 + 4 = 28. An empty result from a failed ReadBack stops here, before the loop could
    // index into it. The assertion leaves this function only; the calling test goes on.
    ASSERT_GE(pixels.size(), size_t(pitch) * (height - 1) + width) << label;
    int failures = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t got = pixels[size_t(y) * pitch + x];
            const uint32_t want = expected(x, y);
            // The counter is reached only on a mismatch, so the first four bad pixels are reported
            // and the rest stay quiet. A completely wrong image then doesn't flood the output.
            if (!Near(got, want, tolerance) && failures++ < 4) {
                char text[64];
                std::snprintf(text, sizeof text, " at %d,%d: %08x != %08x", x, y, got, want);
                ADD_FAILURE() << label << text;
            }
        }
    }
}

// A solid colour with each pixel's alpha taken from a mask's red byte.
PixelFn WithAlphaOf(uint32_t color, const PixelFn& mask) {
    // The shift binds tighter than the or, so the mask byte lands in the top byte. Colour
    // 0xFF3070B0 with mask pixel 0xFFE00000 gives 0xE03070B0. The mask function is captured by
    // copy because the returned function outlives this call.
    return [color, mask](int x, int y) { return (color & 0xFFFFFFu) | ((mask(x, y) >> 16) & 0xFF) << 24; };
}

const uint32_t kJpegColor = 0xFF3070B0u;
uint32_t SolidJpeg(int, int) { return kJpegColor; }
// Gives each pixel of a 4 by 4 image its own value, with alpha varying by column: pixel (3, 2) is
// 0xD0B47820. Don't use it for wider images, since at x = 4 the alpha reaches 0x100 and its top
// bit is shifted out.
uint32_t RgbaPattern(int x, int y) {
    return uint32_t(0x40 + x * 0x30) << 24 | uint32_t(x * 60) << 16 | uint32_t(y * 60) << 8 | 0x20u;
}
// On 16 by 16 pixels the red byte x * 16 + y takes each value from 0 to 255 once, so a shifted or
// transposed mask shows up. Pixel (3, 5) is 0xFF350505. The other channels are constant, so alpha
// taken from one of them would also be noticed.
uint32_t MaskRamp(int x, int y) { return 0xFF000000u | uint32_t(x * 16 + y) << 16 | 0x0505u; }
// Two flat halves, 0x20 and 0xE0 in red, which are easy to tell from MaskRamp when a test must
// know which mask was used.
uint32_t OtherMask(int x, int) { return x < 8 ? 0xFF200000u : 0xFFE00000u; }

// A data folder with images written through the codecs, a GL-less renderer
// for its mutex and an asset manager without a loader: loads with waiting run
// on the calling thread.
class TextureLoading : public FileLayerTest {
protected:
    void SetUp() override {
        FileLayerTest::SetUp();
        // The factory is replaced before the first GetInstance, so that the renderer is built on
        // the recording backend. The old factory is kept for TearDown.
        mPreviousFactory = TRenderer::SetBackendFactory(&RecordingRendererImpl::Create);
        TRenderer::GetInstance();
        mManager.reset(new TAssetManager());
        mLog.reset(new LogCapture());
    }
    void TearDown() override {
        // Taken down in reverse of SetUp: the manager goes while the renderer still exists, and
        // the previous factory comes back only after the renderer is destroyed. The GL error check
        // then catches an error left behind by the test or by this teardown.
        mManager.reset();
        mLog.reset();
        TRenderer::Destroy();
        TRenderer::SetBackendFactory(mPreviousFactory);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        FileLayerTest::TearDown();
    }

    // Written to the user folder (the data folder is read-only to the engine),
    // then moved into the data folder.
    void PutImage(const std::string& below, int width, int height, const PixelFn& pixel) {
        Pixels pixels(size_t(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pixels[size_t(y) * width + x] = pixel(x, y);
        // The last dot counts, so "images/x.mask.png" is written as ".png". The name must have an
        // extension, because substr throws when no dot is found. Whatever isn't ".jpg" is written
        // as PNG.
        const std::string extension = below.substr(below.rfind('.'));
        const std::string scratch = "scratch" + extension;
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(pixels.data());
        const bool written =
            extension == ".jpg"
                ? WriteJpeg(("user:" + scratch).c_str(), 1.0f, width, height, width * 4, bytes)
                : WritePngFile(("user:" + scratch).c_str(), bytes, width, height, width * 4);
        // A failure here ends PutImage only; the test itself carries on without the image.
        ASSERT_TRUE(written) << below;
        // rename doesn't make missing folders, so the target's parent has to exist first.
        std::filesystem::create_directories(std::filesystem::path(Work("assets/" + below)).parent_path());
        std::filesystem::rename(Work("user/" + scratch), Work("assets/" + below));
    }

    // The standard fixture set; the file layer is scanned afterwards.
    void PutStandardImages() {
        PutImage("images/a.png", 4, 4, RgbaPattern);
        PutImage("images/x.jpg", 16, 16, SolidJpeg);
        // Lies beside x.jpg under the same base name, and loads of x.jpg that name no mask are
        // expected to pick it up.
        PutImage("images/x.mask.png", 16, 16, MaskRamp);
        PutImage("images/other.png", 16, 16, OtherMask);
        // Has an image name but no image in it, so tests can tell a decoding failure from a
        // missing file.
        Put("assets/images/bad.png", "not a picture");
        InitFileSystem();
    }

    // Returns a copy of whole rows, padding included, so the caller must index it with the pitch
    // given back and not with the width. If the lock fails the result is empty.
    static Pixels ReadBack(const boost::shared_ptr<TSurfaceTexture>& texture, int* pitch) {
        uint32_t* pixels = nullptr;
        if (!texture->Lock(&pixels, pitch, 1)) return Pixels();
        // Copied before Unlock, since the pointer is only used while the lock is held.
        Pixels copy(pixels, pixels + size_t(*pitch) * texture->GetHeight());
        texture->Unlock();
        return copy;
    }

    // The texture's pixels, read through Lock, against expected(x, y).
    static void ExpectTexture(const boost::shared_ptr<TSurfaceTexture>& texture, int width, int height,
                              const PixelFn& expected, int tolerance, const std::string& label) {
        int pitch = 0;
        const Pixels pixels = ReadBack(texture, &pitch);
        ExpectPixels(pixels, width, height, pitch, expected, tolerance, label);
    }

    static bool LoggedLine(const std::string& line) { return LogCapture::Count(line) > 0; }

    std::unique_ptr<TAssetManager> mManager;
    std::unique_ptr<LogCapture> mLog;
    TRenderer::TBackendFactory mPreviousFactory = nullptr;
};

}  // namespace

TEST_F(TextureLoading, FindFileSearchesTheImageExtensionsInOrderAndKeepsTheOptions) {
    for (const char* file : {"images/a.jpg", "images/a.png", "images/b.png", "images/d.png", "images/d.pvr",
                             "images/e.jp2", "images/up.PNG", "notes/readme.txt"}) {
        Put(std::string("assets/") + file, "x");
    }
    InitFileSystem();
    // "images/a" exists as .jpg and .png and must resolve to the .jpg; "images/d" exists as .png
    // and .pvr and must resolve to the .pvr. A found extension goes in front of the question mark,
    // so "images/b?alpha,mipmap" becomes "images/b.png?alpha,mipmap". An existing file isn't
    // enough: readme.txt and the upper-case up.PNG both give an empty string.
    const struct {
        const char* name;
        const char* found;
    } cases[] = {
        {"images/a", "images/a.jpg"},
        {"images/b", "images/b.png"},
        {"images/d", "images/d.pvr"},
        {"images/e", "images/e.jp2"},
        {"images/a.png?alpha", "images/a.png?alpha"},
        {"images/b?alpha,mipmap", "images/b.png?alpha,mipmap"},
        {"images/b.png", "images/b.png"},
        {"notes/readme.txt", ""},
        {"notes/readme", ""},
        {"images/up.PNG", ""},
        {"images/missing", ""},
        {"images/missing?alpha", ""},
        {"", ""},
        {"?alpha", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(TSurfaceTexture::FindFile(c.name).c_str()), c.found) << c.name;
    }
}

TEST_F(TextureLoading, OptionsSetTheStorageFlagsBeforeDecoding) {
    PutStandardImages();
    const uint32_t kAlpha = kTexFlagAlpha, kFromImage = kTexFlagAlphaFromImage;
    // The set bits must all be present and the clear bits all absent; a flag in neither column
    // isn't checked. The first row is the case without options.
    const struct {
        const char* name;
        uint32_t set;
        uint32_t clear;
    } cases[] = {
        {"images/a.png", kAlpha | kFromImage, kTexFlagSlow | kTexFlagMipmap | kTexFlagNoRotate},
        {"images/a.png?noalpha", 0, kAlpha | kFromImage},
        {"images/a?alpha", kAlpha, kFromImage},
        {"images/a.png?slow", kTexFlagSlow, 0},
        {"images/a.png?simple", kTexFlagSlow, 0},
        {"images/a.png?norotate", kTexFlagNoRotate, 0},
        {"images/a.png?mipmap,keepsurface,proxyload", kTexFlagMipmap, kTexFlagSlow},
    };
    for (const auto& c : cases) {
        // A fresh storage for each case, because flags left by one name would hide what the next
        // one sets.
        FakeStorage storage;
        ASSERT_TRUE(TSurfaceTexture::LoadFromName(&storage, c.name, "")) << c.name;
        EXPECT_EQ(storage.mFlags & c.set, c.set) << c.name;
        EXPECT_EQ(storage.mFlags & c.clear, 0u) << c.name;
        // The storage keeps the name as asked for, not the file found: "images/a?alpha" stays
        // without ".png".
        EXPECT_EQ(std::string(storage.mName.c_str()), c.name);
        EXPECT_EQ(storage.mSecondName.byteLength(), 0) << c.name;
        EXPECT_EQ(storage.mWidth, 4) << c.name;
        // The pixels must match exactly, even for "?noalpha": that option changes the flags, while
        // the alpha bytes are still uploaded.
        ExpectPixels(storage.uploaded, 4, 4, 4, RgbaPattern, 0, c.name);
    }
}

TEST_F(TextureLoading, Jpeg2000ImagesReportTheirAlphaAndAreNotReloaded) {
    const std::filesystem::path fixtures =
        std::filesystem::path(KS50_TEST_DIR).parent_path() / "fixtures";
    // copy_file needs an existing target folder. The fixtures are copied in ready-made because
    // PutImage writes only JPEG and PNG.
    std::filesystem::create_directories(Work("assets/images"));
    for (const char* name : {"rgb.jp2", "rgba.jp2"})
        std::filesystem::copy_file(fixtures / name, Work(std::string("assets/images/") + name));
    InitFileSystem();
    const struct {
        const char* name;
        bool alpha;
    } cases[] = {{"images/rgb", false}, {"images/rgba", true}, {"images/rgb?alpha", true}};
    // The third case shows that "?alpha" turns the flag on for an image that otherwise reports
    // none. Both fixtures hold 8 by 6 pixels, hence 48 uploaded values.
    for (const auto& c : cases) {
        FakeStorage storage;
        ASSERT_TRUE(TSurfaceTexture::LoadFromName(&storage, c.name, "")) << c.name;
        EXPECT_EQ((storage.mFlags & kTexFlagAlpha) != 0, c.alpha) << c.name;
        EXPECT_NE(storage.mFlags & kTexFlagNoReload, 0u) << c.name;
        EXPECT_EQ(storage.uploaded.size(), 8u * 6) << c.name;
    }
}

TEST_F(TextureLoading, AJpegTakesItsAlphaFromTheRedOfItsMask) {
    PutStandardImages();
    const struct {
        const char* name;
        const char* mask;
        const char* maskFile;
        bool alpha;
        PixelFn maskPixels;
    } cases[] = {
        {"images/x.jpg", "", "images/x.mask.png", true, MaskRamp},
        {"images/x", "", "images/x.mask.png", true, MaskRamp},
        // Refused alpha still merges the mask.
        {"images/x.jpg?noalpha", "", "images/x.mask.png", false, MaskRamp},
        {"images/x.jpg?mask=images/other", "", "images/other.png", true, OtherMask},
        {"images/x.jpg?mask=images/other.png,mipmap", "", "images/other.png", true, OtherMask},
        // A mask passed in leaves the alpha flag to the caller.
        {"images/x.jpg", "images/other", "images/other.png", false, OtherMask},
    };
    for (const auto& c : cases) {
        FakeStorage storage;
        ASSERT_TRUE(TSurfaceTexture::LoadFromName(&storage, c.name, c.mask)) << c.name;
        EXPECT_EQ((storage.mFlags & kTexFlagAlpha) != 0, c.alpha) << c.name;
        EXPECT_EQ(std::string(storage.mSecondName.c_str()), c.maskFile) << c.name;
        // The tolerance of 3 is for JPEG loss in the colour. As an example, pixel (3, 5) under
        // MaskRamp should come out near 0x353070B0.
        ExpectPixels(storage.uploaded, 16, 16, 16, WithAlphaOf(kJpegColor, c.maskPixels), 3, c.name);
    }
    FakeStorage mipmapped;
    ASSERT_TRUE(TSurfaceTexture::LoadFromName(&mipmapped, "images/x.jpg?mask=images/other.png,mipmap", ""));
    EXPECT_NE(mipmapped.mFlags & kTexFlagMipmap, 0u);
    // Checked after all the loads, so neither a mask found by name nor one given explicitly may
    // log anything when the sizes agree.
    EXPECT_TRUE(LogCapture::Get().empty());
}

TEST_F(TextureLoading, AMaskOfAnotherSizeMergesTheCommonCornerAndSaysSo) {
    PutImage("images/wide.png", 8, 4, [](int, int) { return 0x11808080u; });
    PutImage("images/tall.png", 4, 8, [](int, int) { return 0xFFC00000u; });
    InitFileSystem();
    // The images share only a 4 by 4 corner. Columns 0 to 3 take alpha 0xC0 from the red of the
    // tall mask, and columns 4 to 7 keep their own 0x11. The mismatch is logged, but the load
    // still succeeds.
    const PixelFn merged = [](int x, int) { return x < 4 ? 0xC0808080u : 0x11808080u; };

    FakeStorage named;
    ASSERT_TRUE(TSurfaceTexture::LoadFromName(&named, "images/wide.png", "images/tall.png"));
    ExpectPixels(named.uploaded, 8, 4, 8, merged, 0, "mask argument");
    EXPECT_TRUE(
        LoggedLine("ERROR: Attempting to merge two textures that don't have identical dimensions! "
                   "[images/wide.png][images/tall.png]"));

    FakeStorage fromOption;
    ASSERT_TRUE(TSurfaceTexture::LoadFromName(&fromOption, "images/wide.png?mask=images/tall", ""));
    ExpectPixels(fromOption.uploaded, 8, 4, 8, merged, 0, "mask option");
    // With the mask given as an option, the message shows it as part of the first name and leaves
    // the second bracket empty.
    EXPECT_TRUE(
        LoggedLine("ERROR: Attempting to merge two textures that don't have identical dimensions! "
                   "[images/wide.png?mask=images/tall][]"));
}

TEST_F(TextureLoading, FailedLoadsUploadNothing) {
    PutStandardImages();
    Put("assets/images/p.pvr", "pvr");
    Put("assets/images/notes.txt", "text");
    const struct {
        const char* name;
        const char* mask;
    } cases[] = {
        {"images/missing.png", ""},
        {"images/bad.png", ""},
        {"images/x.jpg?mask=images/none", ""},
        {"images/x.jpg", "images/bad.png"},
        {"images/x.jpg", "images/notes.txt"},
        {"images/x.jpg", "images/p.pvr"},
        {"images/p.pvr", ""},
    };
    // A second scan, because p.pvr and notes.txt were added after the one in PutStandardImages.
    InitFileSystem();
    for (const auto& c : cases) {
        FakeStorage storage;
        EXPECT_FALSE(TSurfaceTexture::LoadFromName(&storage, c.name, c.mask)) << c.name;
        EXPECT_TRUE(storage.uploaded.empty()) << c.name;
        // No storage may be requested before both the image and its mask have been read; a bad
        // mask fails the load even though x.jpg itself is fine.
        EXPECT_EQ(storage.creates, 0) << c.name;
    }
    EXPECT_TRUE(
        LoggedLine("PVR textures can not be loaded on devices other than iPhone. Color = "
                   "images/p.pvr\tAlpha = "));

    // A storage that cannot be made is a failed load, not a loaded texture without pixels.
    FakeStorage refusing;
    refusing.canCreate = false;
    EXPECT_FALSE(TSurfaceTexture::LoadFromName(&refusing, "images/a.png", ""));
    // One attempt and no retry, and nothing is uploaded to the storage that refused.
    EXPECT_EQ(refusing.creates, 1);
    EXPECT_TRUE(refusing.uploaded.empty());
}

TEST_F(TextureLoading, ImagesOverTheMaximumSizeLoadOnlyAsSlowTextures) {
    PutImage("images/long.png", 4096, 16, [](int x, int) { return 0xFF000000u | uint32_t(x & 0xFF); });
    // Exactly the maximum size, which must still load as an ordinary texture: the limit is
    // inclusive.
    PutImage("images/edge.png", TTexture::GetMaxSize(), 16, [](int, int) { return 0xFF102030u; });
    InitFileSystem();

    FakeStorage plain;
    EXPECT_FALSE(TSurfaceTexture::LoadFromName(&plain, "images/long.png", ""));
    EXPECT_EQ(plain.creates, 0);

    FakeStorage edge;
    ASSERT_TRUE(TSurfaceTexture::LoadFromName(&edge, "images/edge.png", ""));
    EXPECT_EQ(edge.mFlags & kTexFlagSlow, 0u);

    FakeStorage slow;
    ASSERT_TRUE(TSurfaceTexture::LoadFromName(&slow, "images/long.png?slow", ""));
    EXPECT_NE(slow.mFlags & kTexFlagSlow, 0u);
    EXPECT_EQ(slow.mWidth, 4096);

    // Must come after the plain load above, since the setting turns the same name from a failure
    // into a slow texture. The whole 4096 by 16 image is uploaded, so it isn't scaled down.
    TPlatform::SetConfig("autoslow", "1");
    FakeStorage automatic;
    ASSERT_TRUE(TSurfaceTexture::LoadFromName(&automatic, "images/long.png", ""));
    EXPECT_NE(automatic.mFlags & kTexFlagSlow, 0u);
    EXPECT_EQ(automatic.uploaded.size(), 4096u * 16);
}

TEST_F(TextureLoading, GetOrLoadSharesOneTexturePerFullName) {
    PutStandardImages();
    const boost::shared_ptr<TSurfaceTexture> a = TSurfaceTexture::GetOrLoad("images/a.png", true);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetLoadState(), TAsset::kLoaded);
    EXPECT_EQ(TSurfaceTexture::GetOrLoad("images/a.png", true), a);
    EXPECT_EQ(TTexture::Get("images/a.png"), a);
    EXPECT_TRUE(a->HasAlpha());
    ExpectTexture(a, 4, 4, RgbaPattern, 0, "images/a.png");

    const boost::shared_ptr<TSurfaceTexture> withOption =
        TSurfaceTexture::GetOrLoad("images/a.png?alpha", true);
    ASSERT_TRUE(withOption);
    EXPECT_NE(withOption, a);
    EXPECT_EQ(std::string(withOption->GetName().c_str()), "images/a.png?alpha");
    // Registered under the full name only.
    EXPECT_FALSE(TTexture::Find("images/a"));
    EXPECT_EQ(TTexture::Find("images/a.png?alpha"), withOption);

    // No file: nothing is made and nothing said.
    LogCapture::Clear();
    // Taken before the failing lookups, so that a leftover cache entry for the missing name would
    // show as a larger count.
    const int cached = mManager->GetCacheSize();
    EXPECT_FALSE(TSurfaceTexture::GetOrLoad("images/none", true));
    EXPECT_FALSE(TTexture::Get("images/none"));
    EXPECT_EQ(mManager->GetCacheSize(), cached);
    EXPECT_EQ(LogCapture::Get(), std::vector<std::string>());

    // Here the file exists and only decoding fails, which a waiting request also reports as a null
    // pointer.
    EXPECT_FALSE(TSurfaceTexture::GetOrLoad("images/bad.png", true));

    // "noqueue" is neither cached nor queued; it loads when first used.
    const boost::shared_ptr<TSurfaceTexture> later =
        TSurfaceTexture::GetOrLoad("images/a.png?noqueue", false);
    ASSERT_TRUE(later);
    // The state has to be read before GetWidth, because asking for the width is what triggers the
    // load.
    EXPECT_EQ(later->GetLoadState(), TAsset::kNotLoaded);
    EXPECT_FALSE(TTexture::Find("images/a.png?noqueue"));
    EXPECT_EQ(later->GetWidth(), 4);
    EXPECT_EQ(later->GetLoadState(), TAsset::kLoaded);
}

TEST_F(TextureLoading, AProxyOverAMemberNameIsWhatGetFindsAndGetOrLoadRefuses) {
    PutStandardImages();
    const boost::shared_ptr<TTexture> page = TTexture::Create(32, 32, true, TSurfaceTexture::kBlankPlain);
    const boost::shared_ptr<TTexture> proxy =
        TProxyTexture::Create("images/a.png", TRect(0, 0, 4, 4), page, false);
    ASSERT_TRUE(proxy);
    EXPECT_EQ(TTexture::Get("images/a.png"), proxy);
    // The file exists and could be loaded, but the name already belongs to a proxy, which isn't a
    // surface texture. The answer is null rather than a second texture under the same name.
    EXPECT_FALSE(TSurfaceTexture::GetOrLoad("images/a.png", true));
}

TEST_F(TextureLoading, MaskedTexturesAreKeyedByImageAndMask) {
    PutStandardImages();
    const boost::shared_ptr<TSurfaceTexture> masked =
        TSurfaceTexture::GetOrLoadMasked("images/x.jpg", "images/other.png", false);
    ASSERT_TRUE(masked);
    EXPECT_EQ(masked->GetLoadState(), TAsset::kNotLoaded);
    // The key is built as image, "?mask=", mask, so a plain Find with that string reaches the same
    // object as the two-name calls.
    EXPECT_EQ(TTexture::Find("images/x.jpg?mask=images/other.png"), masked);
    EXPECT_EQ(TTexture::GetMasked("images/x.jpg", "images/other.png"), masked);
    EXPECT_EQ(TSurfaceTexture::GetOrLoadMasked("images/x.jpg", "images/other.png", true), masked);
    // Loads at its first use.
    EXPECT_EQ(masked->GetWidth(), 16);
    EXPECT_EQ(masked->GetLoadState(), TAsset::kLoaded);
    EXPECT_TRUE(masked->HasAlpha());
    ExpectTexture(masked, 16, 16, WithAlphaOf(kJpegColor, OtherMask), 3, "masked");

    EXPECT_FALSE(TSurfaceTexture::GetOrLoadMasked("images/x.jpg", "images/none", true));
    EXPECT_FALSE(TSurfaceTexture::GetOrLoadMasked("images/x.jpg", "images/bad.png", true));
}

TEST_F(TextureLoading, SaveWritesPngAndJpegOnly) {
    PutStandardImages();
    const boost::shared_ptr<TSurfaceTexture> a = TSurfaceTexture::GetOrLoad("images/a.png", false);
    ASSERT_TRUE(a);

    // Loads first when needed.
    ASSERT_TRUE(a->Save("user:out.png", 0.5f));
    uint8_t* read = nullptr;
    int width = 0, height = 0, format = 0, hasAlpha = 0;
    ASSERT_TRUE(LoadPng("user:out.png", &read, &width, &height, &format, &hasAlpha));
    ASSERT_EQ(width, 4);
    ASSERT_EQ(height, 4);
    // Copied out as 4 * 4 = 16 pixels before the buffer from LoadPng is released with its own
    // FreePngPixels.
    const Pixels saved(reinterpret_cast<uint32_t*>(read), reinterpret_cast<uint32_t*>(read) + 16);
    FreePngPixels(read);
    ExpectPixels(saved, 4, 4, 4, RgbaPattern, 0, "saved png");

    // The quality reaches the JPEG writer as given.
    ASSERT_TRUE(a->Save("user:out.jpg", 0.8f));
    int pitch = 0;
    const Pixels pixels = ReadBack(a, &pitch);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(pixels.data());
    // Lock gives the pitch in pixels and the writer wants bytes per row, hence the factor 4. The
    // second reference at 0.2 proves that quality changes the file; without it, a writer that
    // ignored quality would pass as well.
    ASSERT_TRUE(WriteJpeg("user:ref80.jpg", 0.8f, 4, 4, pitch * 4, bytes));
    ASSERT_TRUE(WriteJpeg("user:ref20.jpg", 0.2f, 4, 4, pitch * 4, bytes));
    EXPECT_EQ(Slurp("user/out.jpg"), Slurp("user/ref80.jpg"));
    EXPECT_NE(Slurp("user/out.jpg"), Slurp("user/ref20.jpg"));

    // Emptied first, because the comparison below expects the refusal to be the only line in the
    // log.
    LogCapture::Clear();
    EXPECT_FALSE(a->Save("user:out.bmp", 1.0f));
    EXPECT_EQ(LogCapture::Get(),
              std::vector<std::string>{"TSurfaceTexture::Save only supports .jpg and .png files"});
    EXPECT_FALSE(Exists(Work("user/out.bmp")));
    // The renderer mutex is free again for other threads.
    TMutex* mutex = TRenderer::GetInstance()->GetMutex();
    // Joined at once, so the mutex is released before TearDown destroys the renderer it came from.
    std::thread([mutex] {
        EXPECT_TRUE(mutex->Lock(0));
        mutex->Unlock();
    }).join();
}

TEST_F(TextureLoading, LoadAssetHandsImageNamesToTheTextureLoader) {
    PutImage("images/bg.png", 4, 4, RgbaPattern);
    InitFileSystem();
    // Done before LoadAsset, which depends on the registered creators to turn an image name into a
    // texture.
    RegisterTextureCreators();
    const boost::shared_ptr<TAsset> asset = mManager->LoadAsset("images/bg?alpha", true, false);
    const boost::shared_ptr<TSurfaceTexture> texture = TAsset::GetCast<TSurfaceTexture>(asset);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->GetLoadState(), TAsset::kLoaded);
    EXPECT_EQ(std::string(texture->GetName().c_str()), "images/bg.png?alpha");
    EXPECT_TRUE(texture->HasAlpha());
    // An asset made through LoadAsset is also found by its bare name, without extension or
    // options, unlike a texture made directly by GetOrLoad.
    EXPECT_EQ(mManager->FindAsset("images/bg"), asset);
    EXPECT_EQ(mManager->LoadAsset("images/bg?alpha", false, false), asset);
    EXPECT_EQ(TTexture::Get("images/bg.png?alpha"), texture);
}

// With a running loader a plain request is queued to it; a waiting request
// returns loaded.
class TextureLoadingOnTheLoader : public TextureLoading {
protected:
    void SetUp() override {
        TextureLoading::SetUp();
        ASSERT_TRUE(WorkerGLContext::Start());
    }
    void TearDown() override {
        // The manager goes first, while the worker context is still running. The base TearDown
        // resets the same pointer again, which does nothing once it is null.
        mManager.reset();
        WorkerGLContext::Stop();
        TextureLoading::TearDown();
    }
};

TEST_F(TextureLoadingOnTheLoader, QueuedTexturesLoadInTheBackgroundAndWaitingOnesAtOnce) {
    PutStandardImages();
    mManager->ServiceLoader();

    const boost::shared_ptr<TSurfaceTexture> queued = TSurfaceTexture::GetOrLoad("images/a.png", false);
    ASSERT_TRUE(queued);
    // Polls for at most 1000 * 5 ms, about five seconds, so a stuck loader fails the assertion
    // below instead of hanging the test run.
    for (int i = 0; i < 1000 && queued->GetLoadState() == TAsset::kNotLoaded; ++i) TPlatform::Sleep(5);
    ASSERT_EQ(queued->GetLoadState(), TAsset::kLoaded);

    const boost::shared_ptr<TSurfaceTexture> waited = TSurfaceTexture::GetOrLoad("images/x.jpg", true);
    ASSERT_TRUE(waited);
    EXPECT_EQ(waited->GetLoadState(), TAsset::kLoaded);
    // A decoding failure must still reach the waiting caller as a null pointer when a loader is
    // running.
    EXPECT_FALSE(TSurfaceTexture::GetOrLoad("images/bad.png", true));
    mManager->ServiceLoader();

    // Uploaded in the loader's context, read in this one.
    ExpectTexture(queued, 4, 4, RgbaPattern, 0, "queued");
    ExpectTexture(waited, 16, 16, WithAlphaOf(kJpegColor, MaskRamp), 3, "waited");
}
