/*
 * Pins down the engine's small shared helpers: fatal errors, debug traces, rectangle arithmetic,
 * range mapping, quads, clipping and localized text. Most cases compare plain results with worked
 * values, rounding included. Where a fatal error is expected to be survived, a trap must be in
 * place before it is raised, and a log capture reads what was written. The drawing cases use the
 * fixture's renderer and look at the vertices or the clip stack it ends up with.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bwlib/core/render/RenderTestKit.h"
#include "core/foundation/TPlatform.h"
#include "core/render/TEffect.h"
#include "engine/core/Common.h"
#include "support/GameTestKit.h"
#include "support/LogCapture.h"

using namespace lantern_works;
using game_test::FatalMessageOf;
using KS50::str;
using KS50::TPoint;
using KS50::TRect;
using KS50::TVec2;

namespace {

std::string Text(const TPoint& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// A renderer over the recording back end, sized to the screen.
using RecordingRenderer = render_test::RendererTest;

}  // namespace

TEST(FatalError, TheHandlerGetsTheMessageAsGivenAndTheLogReadsOnePercent) {
    LogCapture log;
    game_test::FatalErrorTrap trap;
    EXPECT_EQ(FatalMessageOf([] { RaiseFatalError("at 100%% of %d"); }), "at 100%% of %d");
    // Only the doubled percent sign is reduced on its way to the log. The %d has no argument to go
    // with it and must come through as written.
    EXPECT_EQ(LogCapture::Get(), std::vector<std::string>{"at 100% of %d"});

    EXPECT_EQ(FatalMessageOf([] { RaiseFatalErrorIf(false, "no"); }), "(none)");
    EXPECT_EQ(FatalMessageOf([] { RaiseFatalErrorIf(true, "yes"); }), "yes");
}

TEST(FatalErrorDeathTest, WithoutAHandlerItLogsAndAborts) {
    // In this style the child process runs the test again from its start, so the configuration set
    // below holds in the child as well.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // No screen to show the alert on: the log line is all there is.
    KS50::TPlatform::SetConfig("nowindow", "1");
    EXPECT_DEATH(RaiseFatalError("at 100%% of the way"), "at 100% of the way\n");
    KS50::TPlatform::ClearConfig();
}

TEST(FatalErrorDeathTest, AHandlerThatReturnsIsFollowedByTheAbort) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The handler is installed inside the statement under test, so it exists only in the child and
    // the parent's handler stays as it was.
    EXPECT_DEATH(
        {
            SetFatalErrorHandler([](const str&) {});
            RaiseFatalError("still fatal");
        },
        "still fatal");
}

TEST(DebugTrace, LevelsAndFolders) {
    // Must come before the traces: levels 1 and 2 are written only for paths in the folders
    // registered here.
    InitDebugTraceFolders();
    const struct {
        const char* path;
        unsigned level;
        bool written;
    } cases[] = {
        {"src\\hud\\a.cpp", 3, false},      // above 2: never
        {"src/nowhere/a.cpp", 0, true},     // level 0: always
        {"src\\hud\\a.cpp", 2, true},       // a trace folder
        {"src\\surfaces\\b.cpp", 1, true},  //
        {"src\\tools\\c.cpp", 1, false},    // not a trace folder
        {"src/hud/a.cpp", 2, false},        // the folders are written with backslashes
        {nullptr, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "(null)");
        // A new capture for each row, so that a line from one case cannot satisfy the next.
        LogCapture log;
        DebugTrace("50%% done", c.path, c.level);
        EXPECT_EQ(LogCapture::Get(),
                  c.written ? std::vector<std::string>{"50% done"} : std::vector<std::string>{});
    }
}

TEST(GameUtilities, RectanglesAndPoints) {
    // The size comes first, then the centre. Half of 5 is cut to 2, so left is 10 - 2 = 8 and
    // right is 8 + 5 = 13.
    EXPECT_EQ(MakeCenteredRect(TPoint(5, 3), TPoint(10, 10)), TRect(8, 9, 13, 12));
    // A negative size is kept and gives a mirrored rectangle: -5 / 2 is cut to -2, so left is 0 +
    // 2 = 2 and right is 2 - 5 = -3.
    EXPECT_EQ(MakeCenteredRect(TPoint(-5, 4), TPoint(0, 0)), TRect(2, -2, -3, 2));
    // Cut toward zero, not rounded down: -1.7 becomes -1, where floor would give -2.
    EXPECT_EQ(ToPoint(TVec2(-1.7f, 2.9f)), TPoint(-1, 2));
    EXPECT_EQ(ToVec2(TPoint(-3, 4)), TVec2(-3, 4));
    EXPECT_EQ(GetRectCenter(TRect(1, 2, 6, 9)), TVec2(3.5f, 5.5f));
    // The true centre is 3.5, 5.5; the integer version drops the halves.
    EXPECT_EQ(GetRectCenterPoint(TRect(1, 2, 6, 9)), TPoint(3, 5));
    EXPECT_EQ(kScreenRect, TRect(0, 0, 1024, 768));
    EXPECT_EQ(kPlayAreaRect, TRect(0, 0, 1024, 683));
}

TEST(GameUtilities, AnchorsOfAnOddSizedRectangle) {
    // Five wide and seven high: the far-edge middles land one unit further.
    const TRect rect(10, 20, 15, 27);
    // Kind 0 is the centre, 1 to 4 are the corners clockwise from the top left, 5 to 8 the middles
    // of the left, top, right and bottom edges. The left middle is 20 + 7 / 2 = 23, while the
    // right one is 27 - 7 / 2 = 24.
    const char* expected[] = {"12,23", "10,20", "15,20", "15,27", "10,27",
                              "10,23", "12,20", "15,24", "13,27"};
    for (unsigned kind = 0; kind <= 8; ++kind) {
        EXPECT_EQ(Text(GetRectAnchor(rect, kind)), expected[kind]) << "kind " << kind;
    }
    EXPECT_EQ(Text(GetRectAnchor(TRect(0, 0, 5, 5), 5)), "0,2");
    EXPECT_EQ(Text(GetRectAnchor(TRect(0, 0, 5, 5), 7)), "5,3");

    // Without the trap the fatal error for kind 9, the first past the valid range, would end the
    // test program.
    game_test::FatalErrorTrap trap;
    LogCapture log;
    EXPECT_EQ(FatalMessageOf([&] { GetRectAnchor(rect, 9); }), "Unknown pivot");
}

TEST(GameUtilities, StringInequality) {
    EXPECT_TRUE(StrNotEqual("abc", "ABC"));
    EXPECT_TRUE(StrNotEqual("abc", "ab"));
    EXPECT_FALSE(StrNotEqual("abc", "abc"));
    // A default-constructed string equals the empty literal.
    EXPECT_FALSE(StrNotEqual("", str()));
    EXPECT_TRUE(StrNotEqual("a", str()));
}

TEST(GameUtilities, RemapBetweenRanges) {
    // The input range comes before the output range. 0.7071 of 1000 is 707.1, and the fraction is
    // dropped.
    EXPECT_EQ((remap<float, int>(0.70710677f, 0.0f, 1.0f, 0, 1000)), 707);
    EXPECT_FLOAT_EQ((remap<int, float>(707, 0, 1000, 0.0f, 1.0f)), 0.707f);
    // Clamped into the input range, and mapped onto a falling output range.
    EXPECT_EQ((remap<float, int>(2.0f, 0.0f, 1.0f, 0, 1000)), 1000);
    EXPECT_EQ((remap<float, int>(-1.0f, 0.0f, 1.0f, 0, 1000)), 0);
    // A quarter of the way from 100 down to 0 is 75.
    EXPECT_EQ((remap<float, int>(0.25f, 0.0f, 1.0f, 100, 0)), 75);
    EXPECT_FLOAT_EQ((remap<int, float>(50, 0, 100, 1.0f, -1.0f)), 0.0f);
    // An empty input range and NaN read as its bottom.
    EXPECT_EQ((remap<float, int>(5.0f, 1.0f, 1.0f, 10, 20)), 10);
    // NaN has to be caught before the cast, because converting it to int is undefined behaviour.
    EXPECT_EQ((remap<float, int>(std::nanf(""), 0.0f, 1.0f, 10, 20)), 10);
}

TEST_F(RecordingRenderer, DrawQuadIsOneFanOfFourVerticesInTheColour) {
    // A pass after the 2D effect's that keeps what it is given.
    struct RecordingPass : KS50::TEffect {
        bool Apply(KS50::TRendererImpl*, KS50::TRenderer*) override { return false; }
        void Draw(KS50::TRenderer*, int kind, const KS50::TVertexSet& set, const uint16_t*, int) override {
            kinds.push_back(kind);
            const KS50::TLitVert* v = static_cast<const KS50::TLitVert*>(set.vertices);
            // The vertices are copied so that they can be checked after the draw call. Each call
            // replaces them but adds to kinds, so a second draw would show up there.
            vertices.assign(v, v + set.count);
        }
        std::vector<int> kinds;
        std::vector<KS50::TLitVert> vertices;
    };
    const boost::shared_ptr<RecordingPass> pass(new RecordingPass());
    renderer->Get2dEffect()->SetNext(pass);
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_TRUE(renderer->Begin2d());
    lantern_works::DrawQuad(renderer, TRect(10, 20, 110, 70), KS50::TVec4(1.0f, 0.0f, 0.0f, 0.5f));
    renderer->End2d();
    renderer->EndDraw(true);
    // Unhooks the pass from the renderer's effect; the local pointer keeps it alive for the checks
    // below.
    renderer->Get2dEffect()->SetNext(boost::shared_ptr<KS50::TEffect>());

    EXPECT_EQ(pass->kinds, std::vector<int>{KS50::kPrimTriangleFan});
    ASSERT_EQ(pass->vertices.size(), 4u);
    // Clockwise from the top left, so the fan's triangles 0-1-2 and 0-2-3 cover the rectangle.
    const float xs[4] = {10, 110, 110, 10}, ys[4] = {20, 20, 70, 70};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pass->vertices[i].position.x, xs[i]);
        EXPECT_EQ(pass->vertices[i].position.y, ys[i]);
        // Alpha is in the top byte: 0.5 * 255 = 127.5 is cut to 127, or 7F, followed by full red.
        EXPECT_EQ(pass->vertices[i].color.value, 0x7FFF0000u) << i;
    }
    EXPECT_EQ(pass->vertices[0].uv, TVec2(0, 0));
    EXPECT_EQ(pass->vertices[2].uv, TVec2(1, 1));
}

TEST_F(RecordingRenderer, ScreenClipPushesOnlyWhatIsOnTheScreen) {
    // Taken as a baseline, so the checks do not depend on what the renderer has already pushed.
    const int depth = renderer->GetClipDepth();
    {
        ScreenClip clip(-50, -50, 2000, 2000);
        EXPECT_TRUE(clip.IsActive());
        EXPECT_EQ(renderer->GetClipDepth(), depth + 1);
        EXPECT_EQ(renderer->GetClipRect(), TRect(0, 0, 1024, 768));
    }
    EXPECT_EQ(renderer->GetClipDepth(), depth);
    {
        ScreenClip inner(100, 200, 300, 400);
        EXPECT_EQ(renderer->GetClipRect(), TRect(100, 200, 300, 400));
    }
    // The far edges are exclusive, so a clip starting at x 1024 or y 768 is off the screen. The
    // last two have no width and a bottom above the top.
    const TRect nothing[] = {TRect(1024, 0, 1100, 10), TRect(0, 768, 10, 800), TRect(50, 50, 50, 60),
                             TRect(50, 60, 70, 40)};
    for (const TRect& r : nothing) {
        ScreenClip clip(r.left, r.top, r.right, r.bottom);
        EXPECT_FALSE(clip.IsActive());
        EXPECT_EQ(renderer->GetClipDepth(), depth);
    }
    // A clip that pushed nothing must not pop anything when it goes out of scope.
    EXPECT_EQ(renderer->GetClipDepth(), depth);
}

TEST(GameUtilities, LocalizeFillsThreeArgumentsFromTheStringTable) {
    // Has to come before the facade below: without a table the key itself is returned and the
    // arguments are ignored.
    EXPECT_EQ(Localize("MEETING", "a", "b", "c"), "MEETING");  // no string table yet

    game_test::FacadeWithStrings facade(KS50_TEST_DIR "/fixtures/strings.xml");
    EXPECT_EQ(Localize("MEETING", "Ann", "Bob", "noon"), "Ann meets Bob at noon");
    EXPECT_EQ(Localize("LABEL_HELLO"), "Hello");
}
