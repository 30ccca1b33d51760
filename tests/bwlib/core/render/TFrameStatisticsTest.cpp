/*
 * Checks the figures TFrameStatistics keeps for each frame, first on its own and then through a
 * renderer. The first group feeds EndFrame with made-up times and byte counts through FrameRun, so
 * the block of sixty frames and the once-a-second pass can be checked to exact numbers. The second
 * group runs whole frames in OverlayTest, where a hand-moved clock sets the frame length, a
 * recording back end keeps the draw calls and TextDouble stands in for the text graphic.
 * TextDouble's event list is static and shared between tests, so SetUp clears it before the
 * renderer starts.
 */
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "bwlib/core/render/RenderTestKit.h"
#include "core/foundation/TPlatform.h"
#include "core/render/TFrameStatistics.h"
#include "core/render/TTextureTracker.h"
#include "core/texture/TSurfaceTexture.h"
#include "platform/TPlatformData.h"

using namespace KS50;

namespace {

// Puts the settings a test changes back as it found them.
class SavedSettings {
public:
    // Reads the values at once, so the object has to exist before the test's first SetConfig. Only
    // the key pointers are kept, which is enough for the string literals passed here; a key built
    // at run time would have to outlive this object.
    explicit SavedSettings(std::vector<const char*> keys) {
        for (const char* key : keys) mSaved.emplace_back(key, TPlatform::GetConfig(key));
    }
    // Being a destructor, this also runs when a failed ASSERT leaves the test early.
    ~SavedSettings() {
        for (const auto& [key, value] : mSaved) TPlatform::SetConfig(key, value);
    }

private:
    std::vector<std::pair<const char*, str>> mSaved;
};

// Drives a statistics record with frames of a fixed length from a clock of its own.
struct FrameRun {
    TFrameStatistics stats;
    uint32_t now = 1000;
    // The clock moves before each EndFrame, so the first frame ends at 1000 + interval and n equal
    // frames span only n - 1 intervals. A later call goes on from the time the last one left.
    void Frames(int count, uint32_t interval, uint32_t bytes, bool fpsLine = false) {
        for (int i = 0; i < count; ++i) {
            now += interval;
            stats.EndFrame(now, bytes, fpsLine);
        }
    }
};

TEST(FrameStatistics, FramesPerSecondChangeOnlyOnEverySixtiethFrame) {
    FrameRun run;
    run.Frames(1, 20, 0);
    for (int frame = 2; frame < 60; ++frame) {
        run.Frames(1, 20, 0);
        ASSERT_EQ(run.stats.GetFramesPerSecond(), 0.0f) << frame;
        ASSERT_EQ(run.stats.GetFrameTime(), 20u);
    }
    run.Frames(1, 20, 0);
    // Sixty timestamps hold 59 intervals.
    EXPECT_FLOAT_EQ(run.stats.GetFramesPerSecond(), 60000.0f / 1180.0f);
    EXPECT_EQ(run.stats.GetRingIndex(), 0u);

    // Faster frames show in the frame time at once but not in the rate. The sixtieth of them
    // completes a new block of timestamps, which spans 59 * 10 = 590 ms.
    run.Frames(59, 10, 0);
    EXPECT_FLOAT_EQ(run.stats.GetFramesPerSecond(), 60000.0f / 1180.0f);
    EXPECT_EQ(run.stats.GetFrameTime(), 10u);
    run.Frames(1, 10, 0);
    EXPECT_FLOAT_EQ(run.stats.GetFramesPerSecond(), 60000.0f / 590.0f);
}

TEST(FrameStatistics, ThrashFiguresAtMostOnceASecondOnASixtiethFrame) {
    FrameRun run;
    // 5 ms frames: the first block passes 1000 ms on the clock, the second
    // comes 300 ms after the first pass.
    for (int i = 0; i < 60; ++i) run.Frames(1, 5, i % 2 ? 2048 : 1024);
    // Thirty frames of 1024 bytes and thirty of 2048 average 1536. The clock stands at 1000 + 60 *
    // 5 = 1300 ms, and the next one-second wait starts there.
    EXPECT_FLOAT_EQ(run.stats.GetAverageThrash(), 1536.0f);
    EXPECT_EQ(run.stats.GetMaximumThrash(), 2048u);

    // This block ends at 1600 ms, before the wait is over, so its huge byte counts reach neither
    // thrash figure. The rate does not wait for the second and is renewed from 59 * 5 = 295 ms.
    run.Frames(60, 5, 0xFFFFFFF0u);
    EXPECT_FLOAT_EQ(run.stats.GetAverageThrash(), 1536.0f);
    EXPECT_EQ(run.stats.GetMaximumThrash(), 2048u);
    EXPECT_FLOAT_EQ(run.stats.GetFramesPerSecond(), 60000.0f / 295.0f);

    // Over a second since the last pass, but not yet a sixtieth frame.
    run.Frames(59, 20, 4096);
    EXPECT_EQ(run.stats.GetMaximumThrash(), 2048u);
    run.Frames(1, 20, 4096);
    // At 2800 ms both conditions hold. Only the latest sixty frames count, so the huge values of
    // the block before leave no trace.
    EXPECT_FLOAT_EQ(run.stats.GetAverageThrash(), 4096.0f);
    EXPECT_EQ(run.stats.GetMaximumThrash(), 4096u);
}

TEST(FrameStatistics, SixtyFramesWithinAMillisecondKeepFramesPerSecond) {
    FrameRun run;
    // Sixty equal timestamps span 0 ms, which cannot serve as a divisor. The rate then keeps its
    // former value: 0 on a fresh record, about 50.85 after the block of 20 ms frames.
    run.Frames(60, 0, 0);
    EXPECT_EQ(run.stats.GetFramesPerSecond(), 0.0f);
    run.Frames(60, 20, 0);
    const float measured = run.stats.GetFramesPerSecond();
    run.Frames(60, 0, 0);
    EXPECT_TRUE(std::isfinite(run.stats.GetFramesPerSecond()));
    EXPECT_EQ(run.stats.GetFramesPerSecond(), measured);
}

TEST(FrameStatistics, FpsLineIsBuiltInTheOnceASecondPass) {
    SavedSettings saved({"virtualvram"});
    TPlatform::SetConfig("virtualvram", "54525952");
    FrameRun quiet;
    // These 1200 ms are enough for the once-a-second pass as well; the line stays empty because
    // the flag is false.
    quiet.Frames(60, 20, 1536, false);
    EXPECT_EQ(quiet.stats.GetFpsLine().byteLength(), 0);

    FrameRun run;
    // The average keeps a decimal (1536 / 1024 = 1.5) while the maximum is cut to whole kilobytes,
    // so the same 1536 bytes read 1kB there. The capacity is 54525952 / 1048576 = 52.
    run.Frames(60, 20, 1536, true);
    EXPECT_STREQ(run.stats.GetFpsLine().c_str(),
                 "fps: 50.85 | avg thrash:       1.5kB  max thrash: 1kB @ virtual VRAM capacity 52Mb");
}

TEST(FrameStatistics, OverlayTextShowsEachFigureUnderItsLabel) {
    TOverlayFigures figures;
    figures.framesPerSecond = 60000.0f / 1180.0f;
    figures.frameTime = 20;
    figures.spriteCount = 7;
    figures.memoryUsed = 2048;
    figures.peakMemoryUsed = 10240;
    figures.averageThrash = 1536;  // 1.5 kB, truncated by %d
    // 6143 bytes are one short of 6 kB, so the 5kB expected below shows that the value is cut, not
    // rounded.
    figures.maximumThrash = 5120 + 1023;

    struct Case {
        bool cheat;
        const char* firstLine;
    };
    for (const Case& c :
         {Case{false, "Kestrel Version 5.0.11.0 <br>"}, Case{true, "Kestrel Version 5.0.11.0 CHEAT<br>"}}) {
        figures.cheat = c.cheat;
        const std::string expected = std::string(c.firstLine) +
                                     "50.8 FPS<tab pos='75'>20ms<tab pos='140'>Sprites: 7<br>"
                                     "Mem: 2kB<tab pos='140'>AvgTexThrash: 1kB<br>"
                                     "MaxMem: 10kB<tab pos='140'>MaxTexThrash: 5kB<br>";
        EXPECT_EQ(TFrameStatistics::FormatOverlay(figures).c_str(), expected);
    }
}

TEST(FrameStatistics, FiguresTakeCheatModeAndSpriteCountFromTheSettings) {
    SavedSettings saved({"cheatmode", "current_sprite_count"});
    TPlatform::SetConfig("cheatmode", "1");
    TPlatform::SetConfig("current_sprite_count", "12");
    const TFrameStatistics stats;
    // The record has seen no frame, so mode and sprite count can only come from the settings. They
    // are read again at each call, as the second GetFigures shows after the change.
    TOverlayFigures figures = stats.GetFigures();
    EXPECT_TRUE(figures.cheat);
    EXPECT_EQ(figures.spriteCount, 12);
    EXPECT_EQ(figures.memoryUsed, 0);

    TPlatform::SetConfig("cheatmode", "0");
    TPlatform::SetConfig("current_sprite_count", "");
    figures = stats.GetFigures();
    EXPECT_FALSE(figures.cheat);
    EXPECT_EQ(figures.spriteCount, 0);
}

// ---------------------------------------------------------------------------
// Through the renderer, with the recording back end and a test clock.

uint64_t gNowUs = 0;
uint64_t FakeNow() { return gNowUs; }

// Records what the overlay asks of its text graphic.
class TextDouble : public TOverlayTextGraphic {
public:
    TextDouble() { ++Alive(); }
    ~TextDouble() override { --Alive(); }

    // Writes all arguments into one string, so a test can compare the whole request at once. The
    // new object belongs to the caller, and the Alive count shows whether it gets deleted.
    static TOverlayTextGraphic* Create(const str& text, int layoutWidth, int layoutHeight, int flags,
                                       const str& font, int size, const TVec4& color) {
        std::ostringstream out;
        out << "Create('" << text.c_str() << "'," << layoutWidth << "," << layoutHeight << "," << flags
            << ",'" << font.c_str() << "'," << size << "," << color.x << "," << color.y << "," << color.z
            << "," << color.w << ")";
        Events().push_back(out.str());
        return new TextDouble();
    }
    void SetText(const str& text) override { Events().push_back(std::string("SetText:") + text.c_str()); }
    void Draw(const TVec2& position, unsigned width, float scale, float second,
              const boost::shared_ptr<TTexture>& target) override {
        std::ostringstream out;
        out << "Draw(" << position.x << "," << position.y << "," << width << "," << scale << "," << second
            << "," << (target ? "target" : "none") << ")";
        Events().push_back(out.str());
        // Text reaches the screen as batched quads, as the vector drawer's do.
        TRenderer* renderer = TRenderer::GetInstance();
        // The quad goes through the renderer's batch and stays pending until something flushes it,
        // which is what the test of the overlay's own frame depends on.
        renderer->Get2dEffect()->SetTexture(boost::shared_ptr<TTexture>());
        render_test::Quad quad(position.x, position.y, 8, 8);
        renderer->DrawVertices(kPrimTriangleFan, quad.Set());
    }

    static std::vector<std::string>& Events() {
        static std::vector<std::string> events;
        return events;
    }
    static int& Alive() {
        static int alive = 0;
        return alive;
    }
};

// The two data members at the end are initialised before SetUp runs, so they hold the settings and
// the factory as they were before this fixture changed them. The text factory is null until a test
// calls UseTextDouble.
class OverlayTest : public render_test::RendererTest {
protected:
    void SetUp() override {
        TPlatformData::SetTimeSource(&FakeNow);
        gNowUs = 5000000;
        TPlatformData::GetTimeMs();  // the origin
        for (const char* key : {"virtualvram", "cheatmode", "current_sprite_count"})
            TPlatform::SetConfig(key, "");
        TextDouble::Events().clear();
        RendererTest::SetUp();
    }
    void TearDown() override {
        RendererTest::TearDown();
        TFrameStatistics::SetTextGraphicFactory(mPreviousFactory);
        TPlatformData::SetTimeSource(nullptr);
    }
    void Frame(uint32_t ms, const boost::shared_ptr<TTexture>& texture = boost::shared_ptr<TTexture>()) {
        gNowUs += uint64_t{ms} * 1000u;
        Open2d();
        if (texture) DrawQuad(texture);
        Close2d();
    }
    void UseTextDouble() { TFrameStatistics::SetTextGraphicFactory(&TextDouble::Create); }
    std::vector<std::string> Events(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& e : TextDouble::Events())
            if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
        return out;
    }

    SavedSettings saved{{"virtualvram", "cheatmode", "current_sprite_count"}};
    TOverlayTextFactory mPreviousFactory = TFrameStatistics::SetTextGraphicFactory(nullptr);
};

TEST_F(OverlayTest, ToggleDrawsTheBlackBoxAtTheTopLeftOfEachFrame) {
    Frame(20);
    EXPECT_EQ(backend->Count("FillRect("), 0);

    // The return value is the state before the switch: false means the overlay has just been
    // turned on.
    EXPECT_FALSE(renderer->ToggleDebugInfo());
    backend->Clear();
    // With no text factory the box of 320 by 64 pixels is drawn alone, and the empty log shows
    // that a missing factory is not reported.
    Frame(20);
    // The back end's fill takes inclusive edges.
    EXPECT_EQ(backend->Matching("FillRect("), std::vector<std::string>{"FillRect(0,0,319,63,0,0,0,0,none)"});
    EXPECT_FALSE(renderer->IsIn2d());
    EXPECT_TRUE(log.Get().empty());

    EXPECT_TRUE(renderer->ToggleDebugInfo());
    backend->Clear();
    Frame(20);
    EXPECT_EQ(backend->Count("FillRect("), 0);
}

TEST_F(OverlayTest, TextGraphicIsMadeOnceFedEachFrameAndDeletedWithTheRenderer) {
    UseTextDouble();
    Frame(20);
    EXPECT_TRUE(TextDouble::Events().empty());

    renderer->ToggleDebugInfo();
    Frame(20);
    Frame(20);
    // The graphic starts with empty text and gets its words through SetText, so one object serves
    // both frames.
    EXPECT_EQ(Events("Create"), std::vector<std::string>{"Create('',512,512,0,'',16,1,0,0,1)"});
    EXPECT_EQ(Events("Draw"), std::vector<std::string>(2, "Draw(0,0,512,1,1,none)"));
    const std::vector<std::string> texts = Events("SetText:");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].rfind("SetText:Kestrel Version 5.0.11.0 <br>", 0), 0u);
    EXPECT_EQ(TextDouble::Alive(), 1);

    TRenderer::Destroy();
    EXPECT_EQ(TextDouble::Alive(), 0);
}

// The text's quads are drawn before the frame ends, not left for the next one.
TEST_F(OverlayTest, OverlayTextReachesTheBackEndInItsOwnFrame) {
    UseTextDouble();
    renderer->ToggleDebugInfo();
    Frame(20);
    const std::vector<std::string>& calls = backend->calls;
    // The value -1 means not seen and makes the checks below fail when a call is missing. Flush
    // takes the first match and the text quad the last, so text drawn after the first flush is
    // caught too.
    int fill = -1, textDraw = -1, flush = -1;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].rfind("FillRect(", 0) == 0) fill = int(i);
        if (calls[i].rfind("DrawVertices(", 0) == 0) textDraw = int(i);
        if (calls[i].rfind("Flush(", 0) == 0 && flush < 0) flush = int(i);
    }
    ASSERT_GE(fill, 0);
    EXPECT_GT(textDraw, fill);
    EXPECT_LT(textDraw, flush);
}

TEST_F(OverlayTest, FiguresFromTheClockAndTheTrackerReachTheText) {
    UseTextDouble();
    TPlatform::SetConfig("cheatmode", "1");
    TPlatform::SetConfig("current_sprite_count", "3");
    const boost::shared_ptr<TSurfaceTexture> texture = boost::make_shared<TSurfaceTexture>();
    texture->SetLoadState(TAsset::kLoaded);
    texture->GetStorage()->mStorageWidth = 64;
    texture->GetStorage()->mStorageHeight = 32;

    renderer->ToggleDebugInfo();
    // The sixtieth frame ends at 1200 ms and so renews both rate and thrash. Its own text already
    // shows them, which means the figures are closed before the text is built; the 59th text still
    // reads 0kB.
    for (int i = 0; i < 60; ++i) Frame(20, texture);
    const std::vector<std::string> texts = Events("SetText:");
    ASSERT_EQ(texts.size(), 60u);
    // Without "virtualvram" the one batch of each frame counts 8 kB.
    EXPECT_EQ(texts.back(),
              "SetText:Kestrel Version 5.0.11.0 CHEAT<br>"
              "50.8 FPS<tab pos='75'>20ms<tab pos='140'>Sprites: 3<br>"
              "Mem: 0kB<tab pos='140'>AvgTexThrash: 8kB<br>"
              "MaxMem: 0kB<tab pos='140'>MaxTexThrash: 8kB<br>");
    EXPECT_EQ(texts[58].find("AvgTexThrash: 0kB") != std::string::npos, true);
}

}  // namespace
