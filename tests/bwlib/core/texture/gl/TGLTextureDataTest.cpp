/*
 * Checks textures kept either as OpenGL textures or as CPU pixels: storage size, upload, locking,
 * filling, copying and drawing. The GLTexture tests work on the storage itself and compare the
 * pixels read back from OpenGL or CPU memory, while the GLDrawing tests draw through a recording
 * back end and examine the vertices and calls it noted. The tests share one OpenGL context, the
 * installed display and the renderer singleton, so what a test changes in them can reach the next
 * one. The culling setting has to be in place before the first draw of the program, which is why a
 * global environment makes it.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bwlib/core/render/RenderTestKit.h"
#include "core/assets/TAssetManager.h"
#include "core/foundation/TPlatform.h"
#include "core/render/TFrameBuffer.h"
#include "core/render/TRenderer.h"
#include "core/texture/TGLTextureData.h"
#include "core/texture/TProxyTexture.h"
#include "core/texture/TSurfaceTexture.h"
#include "platform/TDisplay.h"
#include "platform/TGLView.h"
#include "support/DisplayDouble.h"
#include "support/HeadlessGL.h"

using namespace KS50;
using render_test::LogLines;
using render_test::RendererTest;

namespace {

using Pixels = std::vector<uint32_t>;

// One windowless context for the whole program; culling is on from the start
// because its setting is read once, at the first draw.
class GLEnvironment : public WindowlessGLEnvironment {
public:
    void SetUp() override {
        WindowlessGLEnvironment::SetUp();
        // Read once per process, so the whole program culls.
        TPlatform::SetConfig("softwaretextureculling", "1");
    }
};
// Initialising this constant registers the environment before main can run the tests. GoogleTest
// takes ownership of the pointer and deletes it, so nothing here may.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new GLEnvironment);

// A display whose processor tests answer as told.
class FakeDisplay : public DisplayDouble {
public:
    bool IsGPUX1600() override { return x1600; }
    bool IsGPUGMA950() override { return gma950; }
    bool IsGPUGeForce7300() override { return geforce7300; }

    bool x1600 = false;
    bool gma950 = false;
    bool geforce7300 = false;
};

// Installs a display for the length of a block. The destructor sets null and does not bring back
// an earlier display, so scopes must not be nested. Declare the display before the scope: locals
// are destroyed in reverse, and the pointer is then withdrawn while the display still exists.
class DisplayScope {
public:
    explicit DisplayScope(FakeDisplay* display) { SetDisplayForTesting(display); }
    ~DisplayScope() { SetDisplayForTesting(nullptr); }
};

// Level 0 of a hardware storage, storage size, read straight from OpenGL.
Pixels ReadTexture(const TGLTextureData& data) {
    // The filler is not zero, so a read that writes nothing cannot pass for the transparent black
    // that several tests expect.
    Pixels pixels(size_t(data.mStorageWidth) * data.mStorageHeight, 0xDEADBEEFu);
    // The binding is saved and put back, so reading a texture in the middle of a test does not
    // change which one is bound.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, data.GetTextureName());
    // This format and type pack a pixel into one 32-bit number as 0xAARRGGBB whatever the byte
    // order of the machine, so the result compares directly with constants such as 0xFF336699.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    return pixels;
}

// Gives both kinds of storage the same form, a copy of mStorageWidth by mStorageHeight pixels
// without gaps. Callers therefore use the storage width as the pitch, which is wider than the
// picture when the texture is padded.
Pixels ReadPixels(const TGLTextureData& data) {
    if (data.IsSlow()) {
        return Pixels(data.GetCpuPixels(), data.GetCpuPixels() + data.mStorageWidth * data.mStorageHeight);
    }
    return ReadTexture(data);
}

// Compares the four bytes one by one, so a small difference in a high channel does not count for
// more than one in a low channel. 0x7F against 0x80 passes, which absorbs the rounding of 0.5 to a
// byte; 0x7D against 0x80 differs by 3 and fails.
bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2) return false;
    }
    return true;
}

std::string Hex(uint32_t v) {
    char text[16];
    snprintf(text, sizeof text, "%08x", v);
    return text;
}

// Every pixel of a width-wide image against expected(x, y), within 2 per channel.
void ExpectImage(const Pixels& pixels, int width, int height, int pitch,
                 const std::function<uint32_t(int, int)>& expected, const std::string& label) {
    // Counts mismatches so that the first five are reported and the others stay silent. The count
    // goes up only when Near fails, because && stops before it otherwise. ADD_FAILURE does not end
    // the test, so the scan runs on.
    int failures = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t got = pixels[size_t(y) * pitch + x];
            const uint32_t want = expected(x, y);
            if (!Near(got, want) && failures++ < 5) {
                ADD_FAILURE() << label << " at " << x << "," << y << ": " << Hex(got) << " != " << Hex(want);
            }
        }
}

// The cast is unchecked: use it just for textures whose storage really is a TGLTextureData. The
// pointer does not keep the texture alive, so the caller must hold the shared pointer as long as
// it uses the result.
TGLTextureData* StorageOf(const boost::shared_ptr<TSurfaceTexture>& texture) {
    return static_cast<TGLTextureData*>(texture->GetStorage());
}

// Red follows x and green follows y in steps of 20, so Pattern(3, 2) is 0xFF3C2840. A picture
// shifted by one pixel is off by 20, far beyond the tolerance of 2 in Near. Keep both coordinates
// at 12 or below: 13 * 20 is 260, which no longer fits a byte and spills into the next channel.
uint32_t Pattern(int x, int y) {
    return 0xFF000000u | uint32_t(x * 20) << 16 | uint32_t(y * 20) << 8 | 0x40u;
}

// Storage work without a renderer frame; the renderer some of it makes goes
// after each test.
class GLTexture : public ::testing::Test {
protected:
    // Runs after the locals of the test body are gone, so their textures have normally been
    // released by now. The error check comes last and thus also catches an OpenGL error raised
    // while the renderer is destroyed.
    void TearDown() override {
        TRenderer::Destroy();
        EXPECT_TRUE(TFrameBuffer::GetThreadState().IsEmpty());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    LogLines log;
};

}  // namespace

TEST_F(GLTexture, StorageSizeFollowsMipmapsAndTheProcessor) {
    struct Case {
        const char* label;
        bool mipmap;
        bool x1600;
        bool geforce;
        int width, height;
        uint32_t storageWidth, storageHeight;
    };
    // Mipmapped storage and the X1600 round a side up to a power of two, 100 to 128 and 30 to 32,
    // and a mipmapped 1 x 1 still becomes 2 x 2. The GeForce 7300 raises a side of 8 to 16 and
    // treats the sides apart, so 100 x 8 becomes 100 x 16.
    const Case cases[] = {
        {"mipmapped", true, false, false, 100, 30, 128, 32},
        {"mipmapped, tiny", true, false, false, 1, 1, 2, 2},
        {"plain", false, false, false, 100, 30, 100, 30},
        {"X1600", false, true, false, 100, 30, 128, 32},
        {"GeForce 7300", false, false, true, 8, 8, 16, 16},
        {"GeForce 7300, one side", false, false, true, 100, 8, 100, 16},
    };
    FakeDisplay display;
    for (const Case& c : cases) {
        display.x1600 = c.x1600;
        display.geforce7300 = c.geforce;
        // Cases without a quirk ask the real display.
        DisplayScope scope(c.x1600 || c.geforce ? &display : nullptr);
        TGLTextureData data;
        // The flag has to be set before Create, since the storage size that Create settles on
        // depends on it.
        if (c.mipmap) data.mFlags |= kTexFlagMipmap;
        ASSERT_TRUE(data.Create(c.width, c.height, false)) << c.label;
        EXPECT_NE(data.GetTextureName(), 0u) << c.label;
        EXPECT_EQ(data.mWidth, c.width) << c.label;
        EXPECT_EQ(data.mStorageWidth, c.storageWidth) << c.label;
        EXPECT_EQ(data.mStorageHeight, c.storageHeight) << c.label;
        // Here OpenGL is asked for the size of level 0 as well, so the recorded storage size is
        // held against what was really allocated.
        if (!c.mipmap) {
            GLint w = 0, h = 0;
            glBindTexture(GL_TEXTURE_2D, data.GetTextureName());
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
            glBindTexture(GL_TEXTURE_2D, 0);
            EXPECT_EQ(w, GLint(c.storageWidth)) << c.label;
            EXPECT_EQ(h, GLint(c.storageHeight)) << c.label;
        }
    }

    // A padded texture scales its coordinates to the picture.
    display.x1600 = true;
    DisplayScope scope(&display);
    const auto padded = TSurfaceTexture::CreateBlank(100, 30, true, 0, true, true);
    float uv[4];
    // Starts as true so that the check below proves the call wrote false.
    bool rotated = true;
    ASSERT_TRUE(padded->GetUVTransform(uv, &rotated));
    EXPECT_FALSE(rotated);
    EXPECT_EQ(std::vector<float>(uv, uv + 4), (std::vector<float>{0, 0, 100.0f / 128, 30.0f / 32}));
    int sw = 0, sh = 0;
    padded->GetStorageSize(sw, sh);
    EXPECT_EQ(sw, 128);
    EXPECT_EQ(sh, 32);
    // The same fake stays installed, now without the X1600 answer. Its geforce7300 is still true
    // from the last case of the table, yet 100 x 30 must come out unpadded, and a texture without
    // padding or rotation reports no transform.
    display.x1600 = false;
    EXPECT_FALSE(TSurfaceTexture::CreateBlank(100, 30, true, 0, true, true)->GetUVTransform(uv, &rotated));
}

TEST_F(GLTexture, UploadPadsWithTransparentBlack) {
    FakeDisplay x1600;
    x1600.x1600 = true;
    for (const bool mipmap : {true, false}) {
        DisplayScope scope(mipmap ? nullptr : &x1600);
        TGLTextureData data;
        if (mipmap) data.mFlags |= kTexFlagMipmap;
        ASSERT_TRUE(data.Create(100, 30, false));
        ASSERT_EQ(data.mStorageWidth, 128u);
        // The picture covers columns 0 to 99 and rows 0 to 29 of the 128 x 32 storage. Pixel (99,
        // 29) must keep its colour while (100, 29) and (99, 30) read as zero.
        const Pixels picture(100 * 30, 0xFF336699u);
        ASSERT_TRUE(data.Upload(100, 30, picture.data()));
        ExpectImage(
            ReadTexture(data), 128, 32, 128,
            [](int x, int y) { return x < 100 && y < 30 ? 0xFF336699u : 0u; },
            mipmap ? "mipmapped" : "X1600");
    }
}

TEST_F(GLTexture, LockReadsBackAndUnlockWithoutAlphaMakesEveryPixelOpaque) {
    for (const bool slow : {false, true}) {
        const std::string label = slow ? "CPU" : "hardware";
        const auto texture =
            TSurfaceTexture::CreateBlank(4, 4, false, slow ? TSurfaceTexture::kBlankSlow : 0, true, true);
        TGLTextureData* data = StorageOf(texture);
        Pixels picture(16);
        // The alpha runs from 0 to 0x3C, so no pixel starts opaque and the check after Unlock
        // means something. Pixel 5, for example, is 0x14102030. The lock must show these alphas
        // unchanged; Unlock then makes all sixteen pixels opaque, including those the test never
        // wrote.
        for (int i = 0; i < 16; ++i) picture[i] = uint32_t(i) << 26 | 0x00102030u * uint32_t(i % 4);
        ASSERT_TRUE(data->Upload(4, 4, picture.data()));

        uint32_t* pixels = nullptr;
        int pitch = 0;
        ASSERT_TRUE(texture->Lock(&pixels, &pitch, 0)) << label;
        EXPECT_EQ(pitch, 4);
        EXPECT_EQ(Pixels(pixels, pixels + 16), picture) << label << ": the lock shows the current pixels";
        pixels[5] = 0x00ABCDEFu;
        texture->Unlock();
        picture[5] = 0x00ABCDEFu;
        ExpectImage(
            ReadPixels(*data), 4, 4, 4, [&](int x, int y) { return picture[y * 4 + x] | 0xFF000000u; },
            label);
    }
}

TEST_F(GLTexture, FillRectAndClearTouchOnlyTheTextureAndRestoreTheState) {
    const auto texture = TSurfaceTexture::CreateBlank(20, 16, true, 0, true, true);
    TGLTextureData* data = StorageOf(texture);
    // State a 2D frame leaves behind, which must not change what is stored.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glViewport(1, 2, 30, 40);
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);

    // The rectangle is cut to 0..10 on both axes, with right and bottom left out. The colour must
    // be stored as given: with the blending enabled above, half-transparent red over zero would
    // end up near 0x40800000 instead of 0x80FF0000.
    data->FillRect(-5, -5, 10, 10, TVec4(1, 0, 0, 0.5f));
    ExpectImage(
        ReadTexture(*data), 20, 16, 20, [](int x, int y) { return x < 10 && y < 10 ? 0x80FF0000u : 0u; },
        "fill");
    data->FillRect(20, 0, 30, 10, TVec4(1, 1, 1, 1));   // outside: nothing
    data->FillRect(12, 12, 12, 20, TVec4(1, 1, 1, 1));  // empty: nothing
    ExpectImage(
        ReadTexture(*data), 20, 16, 20, [](int x, int y) { return x < 10 && y < 10 ? 0x80FF0000u : 0u; },
        "empty fills");
    data->Clear();
    ExpectImage(
        ReadTexture(*data), 20, 16, 20, [](int, int) { return 0u; }, "clear");

    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{1, 2, 30, 40}));
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[2], 0.75f);
    // Starts at -1 so that a query that writes nothing is not taken for framebuffer 0.
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(framebuffer, 0);
    // The context outlives this test, so blending, texturing and the current colour go back to the
    // OpenGL defaults by hand.
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
}

TEST_F(GLTexture, CopyToBetweenHardwareAndCpuTextures) {
    struct Case {
        const char* label;
        bool slowSource;
        bool slowDestination;
        int x, y;
    };
    const Case cases[] = {
        {"hardware to hardware", false, false, 3, 10},
        {"hardware to CPU", false, true, 3, 10},
        {"CPU to hardware", true, false, 3, 10},
        {"hardware to hardware, clipped", false, false, 13, 14},
        {"hardware to CPU, clipped", false, true, 13, 14},
        {"CPU to hardware, clipped", true, false, 13, 14},
    };
    // The rectangle is 5 wide and 4 high. Copied to (13, 14) of the 16 x 16 target it would reach
    // 18 on both axes, so just 3 x 2 pixels land there and the rest is cut off.
    const TRect source(2, 1, 7, 5);
    for (const Case& c : cases) {
        // Kind 3 makes a slow texture, whose pixels stay in CPU memory; kind 0 makes a hardware
        // one.
        const auto from = TSurfaceTexture::CreateBlank(8, 8, true, c.slowSource ? 3 : 0, true, true);
        const auto to = TSurfaceTexture::CreateBlank(16, 16, true, c.slowDestination ? 3 : 0, true, true);
        Pixels pattern(64);
        for (int i = 0; i < 64; ++i) pattern[i] = Pattern(i % 8, i / 8);
        ASSERT_TRUE(StorageOf(from)->Upload(8, 8, pattern.data()));
        ASSERT_TRUE(StorageOf(to)->Upload(16, 16, Pixels(256, 0xFF0000FFu).data()));

        from->CopyTo(c.x, c.y, &source, to);
        const TRect landed(c.x, c.y, c.x + source.Width(), c.y + source.Height());
        ExpectImage(
            ReadPixels(*StorageOf(to)), 16, 16, 16,
            [&](int x, int y) {
                // Goes back from a target pixel to the source pixel that must show there. With the
                // copy at (3, 10), target (4, 11) takes source (3, 2).
                return landed.Contains(x, y) ? Pattern(x - c.x + source.left, y - c.y + source.top)
                                             : 0xFF0000FFu;
            },
            c.label);
    }
}

TEST_F(GLTexture, CopyWithinOneTextureAndThroughAProxy) {
    const auto page = TSurfaceTexture::CreateBlank(8, 8, true, 0, true, true);
    Pixels pattern(64);
    for (int i = 0; i < 64; ++i) pattern[i] = Pattern(i % 8, i / 8);
    ASSERT_TRUE(StorageOf(page)->Upload(8, 8, pattern.data()));

    // The copied quarter and the place it lands on do not overlap, so the expected result does not
    // depend on the order in which pixels are copied.
    const TRect quarter(0, 0, 4, 4);
    page->CopyTo(4, 4, &quarter, page);
    ExpectImage(
        ReadTexture(*StorageOf(page)), 8, 8, 8,
        [](int x, int y) { return x >= 4 && y >= 4 ? Pattern(x - 4, y - 4) : Pattern(x, y); },
        "within one texture");

    const auto target = TSurfaceTexture::CreateBlank(8, 8, true, 0, true, true);
    const auto member = TProxyTexture::Create("copy-member.png", TRect(0, 0, 8, 8), target, false);
    // A null source rectangle takes the whole page, which by now holds the copied quarter, so the
    // same picture is expected again. The pixels must arrive in the texture behind the proxy.
    page->CopyTo(0, 0, nullptr, member);
    ExpectImage(
        ReadTexture(*StorageOf(target)), 8, 8, 8,
        [](int x, int y) { return x >= 4 && y >= 4 ? Pattern(x - 4, y - 4) : Pattern(x, y); },
        "into the proxy's page");
}

TEST_F(GLTexture, CopyHonoursTheColourWriteMask) {
    for (const int kind : {TSurfaceTexture::kBlankSlow, TSurfaceTexture::kBlankPlain}) {
        const char* label = kind == TSurfaceTexture::kBlankSlow ? "CPU" : "hardware";
        const auto from = TSurfaceTexture::CreateBlank(2, 2, true, kind, true, false);
        const auto to = TSurfaceTexture::CreateBlank(2, 2, true, kind, true, false);
        ASSERT_TRUE(StorageOf(from)->Upload(2, 2, Pixels(4, 0xAABBCCDDu).data()));
        ASSERT_TRUE(StorageOf(to)->Upload(2, 2, Pixels(4, 0x11223344u).data()));
        // Red and blue may be written, green and alpha not. Copying 0xAABBCCDD over 0x11223344
        // thus gives 0x11BB33DD, and the CPU path must obey the OpenGL mask just as the hardware
        // path does.
        glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
        from->CopyTo(0, 0, nullptr, to);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        EXPECT_EQ(ReadPixels(*StorageOf(to)), Pixels(4, 0x11BB33DDu)) << label;
        // With the full mask back, the 2 x 2 source starts at column 1, so one column of it fits.
        // Column 0 keeps the earlier result and column 1 takes the source pixel whole, alpha
        // included.
        from->CopyTo(1, 0, nullptr, to);
        EXPECT_EQ(ReadPixels(*StorageOf(to)), (Pixels{0x11BB33DDu, 0xAABBCCDDu, 0x11BB33DDu, 0xAABBCCDDu}))
            << label;
    }
}

TEST_F(GLTexture, BlankTexturesAreRegisteredUnderTheirAddressUntilDestroyed) {
    // Declared first so that it outlives the textures below, which take their entries out of it
    // when they are destroyed.
    TAssetManager manager;
    boost::shared_ptr<TTexture> texture = TTexture::Create(4, 4, true, 1);
    ASSERT_TRUE(texture);
    const str name =
        str::sprintf("%lx:tex:r", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(texture.get())));
    EXPECT_EQ(TTexture::FindTexture(name), texture);
    EXPECT_EQ(texture->GetLoadState(), TAsset::kLoaded);
    EXPECT_TRUE(texture->IsRenderTarget());
    EXPECT_TRUE(texture->HasAlpha());
    EXPECT_EQ(texture->GetName().byteLength(), 0);
    EXPECT_EQ(texture->GetWidth(), 4);
    const int entries = manager.GetCacheSize();
    // Dropping the last outside reference must destroy the texture, which shows that the cache
    // does not keep it alive. The name was worked out earlier because the address cannot be asked
    // for afterwards.
    texture.reset();
    EXPECT_FALSE(manager.FindAsset(name));
    EXPECT_EQ(manager.GetCacheSize(), entries - 1);

    str given;
    // Create writes the generated name into the caller's string. No pixels have been made at this
    // point, hence the state differs from that of the blank texture above.
    const auto named = TSurfaceTexture::Create(given, false);
    EXPECT_TRUE(given == str::sprintf("%lx:tex:r",
                                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(named.get()))));
    EXPECT_EQ(named->GetLoadState(), TAsset::kNotLoaded);

    // Flags by kind.
    const uint32_t base = kTexFlagDefault | kTexFlagBlank;
    // The kinds are a list of choices, not bits to combine: 3 gives the slow flag and not those of
    // 1 and 2 together, and 5 does not make a render target although 4 + 1 would suggest it. A
    // kind outside the list, such as 9, gets the base flags.
    const std::pair<int, uint32_t> kinds[] = {
        {0, base},
        {1, base | kTexFlagRenderTarget},
        {2, base | kTexFlagBlank40},
        {3, base | kTexFlagSlow},
        {4, base | kTexFlagNoReload},
        {5, base | kTexFlagNoReload | kTexFlagBlank40},
        {9, base},
    };
    for (const auto& kind : kinds) {
        const auto blank = TSurfaceTexture::CreateBlank(2, 2, false, kind.first, true, true);
        ASSERT_TRUE(blank);
        EXPECT_EQ(blank->GetStorage()->mFlags, kind.second) << "kind " << kind.first;
    }
}

TEST_F(GLTexture, RenderTargetsLockOnlyForReadingAndHoldTheRendererMutex) {
    auto target = TSurfaceTexture::CreateBlank(4, 4, true, TSurfaceTexture::kBlankRenderTarget, true, true);
    StorageOf(target)->FillRect(0, 0, 2, 4, TVec4(0, 1, 0, 1));
    TMutex* mutex = TRenderer::GetInstance()->GetMutex();
    // Tries the mutex from a second thread, since a mutex may let the thread that already holds it
    // in again. The result is read after join, which makes the other thread's write visible here.
    auto otherThreadCanLock = [mutex] {
        bool locked = false;
        std::thread other([&] {
            locked = mutex->Lock(20);
            if (locked) mutex->Unlock();
        });
        other.join();
        return locked;
    };

    uint32_t* pixels = nullptr;
    int pitch = 0;
    // Modes 0 and 2 are refused for a render target, and a refused lock must not leave the mutex
    // held, as no Unlock will follow it.
    EXPECT_FALSE(target->Lock(&pixels, &pitch, 0));
    EXPECT_FALSE(target->Lock(&pixels, &pitch, 2));
    EXPECT_TRUE(otherThreadCanLock());

    ASSERT_TRUE(target->Lock(&pixels, &pitch, 1));
    EXPECT_TRUE(target->IsLocked());
    EXPECT_TRUE(Near(pixels[0], 0xFF00FF00u));
    // The fill covered columns 0 and 1, so column 3 of the first row is still transparent.
    EXPECT_EQ(pixels[3], 0u);
    EXPECT_FALSE(otherThreadCanLock());
    target->Unlock();
    EXPECT_TRUE(otherThreadCanLock());

    // Destroying a locked texture lets the mutex go.
    ASSERT_TRUE(target->Lock(&pixels, &pitch, 1));
    // The mutex belongs to the renderer, not to the texture, so the pointer taken earlier stays
    // usable until TearDown destroys the renderer.
    target.reset();
    EXPECT_TRUE(otherThreadCanLock());
}

namespace {

// A renderer over the recording back end with a real context behind the
// textures.
class GLDrawing : public RendererTest {
protected:
    // Vertices of everything drawn so far.
    std::vector<TLitVert> Drawn() const {
        std::vector<TLitVert> all;
        for (const RecordingRendererImpl::Draw& draw : backend->draws) {
            const std::vector<TLitVert> some = draw.As<TLitVert>();
            all.insert(all.end(), some.begin(), some.end());
        }
        return all;
    }
    // The first vertex drawn at (x, y).
    const TLitVert* At(const std::vector<TLitVert>& vertices, float x, float y) const {
        // Exact comparison works because the corners looked up are whole numbers that a float
        // holds precisely. The result points into the vector passed in, so keep that vector in a
        // variable; null means no vertex lies there.
        for (const TLitVert& v : vertices)
            if (v.position.x == x && v.position.y == y) return &v;
        return nullptr;
    }
};

}  // namespace

TEST_F(GLDrawing, ClearOfARenderTargetGoesThroughTheRenderer) {
    const auto target = TSurfaceTexture::CreateBlank(4, 4, true, 1, true, true);
    target->Clear();
    EXPECT_EQ(backend->Count("BeginRenderTarget("), 1);
    // The rectangle names the last pixel and not the one past it, so a 4 x 4 target is cleared by
    // 0,0,3,3.
    EXPECT_EQ(backend->Matching("FillRect("), std::vector<std::string>{"FillRect(0,0,3,3,0,0,0,0,none)"});
    EXPECT_EQ(backend->Count("EndRenderTarget("), 1);

    LogLines::Clear();
    // Inside a running draw the render target cannot be begun, so Clear must log this one message
    // and go on. The log is emptied first to compare it whole.
    ASSERT_TRUE(renderer->BeginDraw());
    target->Clear();
    renderer->EndDraw(true);
    EXPECT_EQ(LogLines::Get(),
              std::vector<std::string>{
                  "Attempt to draw to a render target texture with FillRect, and BeginRenderTarget() "
                  "failed"});
}

TEST_F(GLDrawing, SoftwareCullingSkipsQuadsOutsideTheClip) {
    const auto texture = TSurfaceTexture::CreateBlank(10, 10, true, 0, true, true);
    const auto slow = TSurfaceTexture::CreateBlank(10, 10, true, 3, true, true);
    struct Case {
        float x, y;
        bool drawn;
    };
    // The positions are centres of 10 x 10 quads. At (3, 300) the quad runs from -2 to 8 and is
    // still partly visible, and at (1020, 766) it reaches past the corner of a 1024 x 768 screen;
    // both must be drawn. Just quads that lie wholly outside are dropped.
    const Case cases[] = {
        {500, 300, true},  {2000, 300, false}, {-100, 300, false}, {3, 300, true},
        {500, -50, false}, {500, 800, false},  {1020, 766, true},
    };
    Open2d();
    for (const Case& c : cases) texture->Draw(c.x, c.y, 1, 1, 0, 0);
    slow->Draw(100, 100, 1, 1, 0, 0);
    Close2d();
    const std::vector<TLitVert> drawn = Drawn();
    for (const Case& c : cases)
        EXPECT_EQ(At(drawn, c.x - 5, c.y - 5) != nullptr, c.drawn) << c.x << "," << c.y;
    EXPECT_FALSE(At(drawn, 95, 95)) << "slow textures are not drawn";
    for (const RecordingRendererImpl::Draw& draw : backend->draws) EXPECT_EQ(draw.texture, texture);
}

TEST_F(GLDrawing, ProxiesDrawTheirRectangleOfThePage) {
    const auto page = TSurfaceTexture::CreateBlank(512, 256, true, 0, true, true);
    const auto turned = TProxyTexture::Create("turned.png", TRect(100, 0, 150, 80), page, true);
    const auto plain = TProxyTexture::Create("plain.png", TRect(100, 0, 150, 80), page, false);
    Open2d();
    // Turned, the 50 x 80 rectangle is drawn 80 wide and 50 high. Centred on (200, 100) it spans
    // 160 to 240 across and 75 to 125 down, which gives the corners looked up below.
    turned->Draw(200, 100, 1, 1, 0, 0);
    TDrawParams part(TVec2(600, 100), 1, 1, TDrawParams::kUseSourceRect);
    // Counted from the member's own corner, not the page's. The member starts at (100, 0), so this
    // part covers 110 to 130 across and 20 to 60 down on the page.
    part.sourceRect = TRect(10, 20, 30, 60);
    part.blendMode = 3;
    plain->DrawWithParams(part);
    Close2d();
    ASSERT_FALSE(backend->draws.empty());
    for (const RecordingRendererImpl::Draw& draw : backend->draws) EXPECT_EQ(draw.texture, page);
    EXPECT_EQ(renderer->Get2dEffect()->GetBlendMode(), TEffect::kBlendNormal) << "the blend mode is put back";
    EXPECT_GE(backend->Count("SetBlendMode(3)"), 1);

    const std::vector<TLitVert> drawn = Drawn();
    // The 80 x 50 member lies turned: the page's top-left shows at the quad's top-right.
    const TLitVert* topRight = At(drawn, 240, 75);
    const TLitVert* bottomLeft = At(drawn, 160, 125);
    ASSERT_TRUE(topRight && bottomLeft);
    EXPECT_EQ(topRight->uv, TVec2(100.0f / 512, 0));
    EXPECT_EQ(bottomLeft->uv, TVec2(150.0f / 512, 80.0f / 256));

    // The 20 x 40 part of the plain member, centred on (600, 100).
    const TLitVert* partTopLeft = At(drawn, 590, 80);
    const TLitVert* partBottomRight = At(drawn, 610, 120);
    ASSERT_TRUE(partTopLeft && partBottomRight);
    EXPECT_EQ(partTopLeft->uv, TVec2(110.0f / 512, 20.0f / 256));
    EXPECT_EQ(partBottomRight->uv, TVec2(130.0f / 512, 60.0f / 256));
}

TEST_F(GLTexture, CopyToTheScreenKeepsThePictureUpright) {
    FakeDisplay display;  // 1024 x 768
    DisplayScope scope(&display);
    TGLView* view = TGLView::Create();
    ASSERT_NE(view, nullptr);
    glViewport(0, 0, 1024, 768);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    Pixels pattern(64);
    for (int i = 0; i < 64; ++i) pattern[i] = Pattern(i % 8, i / 8);
    for (const int kind : {TSurfaceTexture::kBlankSlow, TSurfaceTexture::kBlankPlain}) {
        const auto texture = TSurfaceTexture::CreateBlank(8, 8, true, kind, true, false);
        ASSERT_TRUE(StorageOf(texture)->Upload(8, 8, pattern.data()));
        // Different columns keep the two copies apart, so one screen read checks both: the CPU
        // texture fills columns 10 to 15 and the hardware one 30 to 35.
        const int x = kind == TSurfaceTexture::kBlankSlow ? 10 : 30;
        const TRect source(1, 2, 7, 8);
        // A null destination stands for the screen.
        texture->CopyTo(x, 20, &source, boost::shared_ptr<TTexture>());
    }
    // Rows of the screen count upward.
    Pixels screen(40 * 30);
    glReadPixels(0, 768 - 30, 40, 30, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, screen.data());
    // The pixels are already copied out. Destroying the view ends the use of its context, so the
    // windowless one is made current again for the OpenGL calls in TearDown.
    TGLView::Destroy();
    ASSERT_TRUE(MakeGLContextCurrent());
    ExpectImage(
        screen, 40, 30, 40,
        [](int x, int row) {
            // The read began at the lowest of the top 30 screen rows, so row 29 is y 0 and row 9
            // is y 20, the first line of the copies. At column 10 that line must show Pattern(1,
            // 2), the top-left pixel of the source rectangle; a flipped copy would show a line
            // from its bottom.
            const int y = 29 - row;
            for (const int left : {10, 30}) {
                if (x >= left && x < left + 6 && y >= 20 && y < 26) return Pattern(x - left + 1, y - 20 + 2);
            }
            return 0xFF000000u;
        },
        "screen");
}
