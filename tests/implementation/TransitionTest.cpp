/*
 * Starts timed transitions by name on a recording surface and checks what reaches the renderer and
 * when the surface changes state. Run attaches a transition to a hidden surface and shows it,
 * which takes a picture of the content; DrawnAt then sets the sequencer's progress by hand and
 * turns the recorded vertices back into centre, scale and alpha. Tests about the end of a
 * transition leave the progress alone and instead advance the clock in 30 ms steps, calling an
 * update after each. A transition belongs to the surface once attached, so the raw pointers from
 * Run hold only until it is replaced.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/texture/TTexture.h"
#include "engine/visualitem/Sequencer.h"
#include "implementation/FadeInTransition.h"
#include "implementation/SlideTransition.h"
#include "implementation/SurfaceTestKit.h"
#include "implementation/TimedTransition.h"
#include "implementation/ZoomTransition.h"

using namespace lantern_works;
using game_test::FatalMessageOf;
using KS50::TRect;
using KS50::TVec2;
using surface_test::RecordingSurface;

namespace {

// One drawn picture: its centre, its scale against the full screen and its
// alpha.
struct Quad {
    float x = 0;
    float y = 0;
    float scale = 0;
    float alpha = 0;
};

class TransitionTest : public surface_test::SurfaceTest {
protected:
    // A hidden full-screen surface holding the transition as its appear
    // transition; shown, so that the transition runs.
    TimedTransition* Run(const char* kind, TRect rect = TRect(0, 0, 1024, 768)) {
        // This drops the fixture's reference to the surface of an earlier Run, so don't go on
        // using a transition pointer obtained from that run.
        surface = Make("s");
        surface->SetRectangle(rect);
        // Hidden first, because Show has to bring the surface from hidden to appearing for the
        // transition to start.
        surface->SetVisibility(SurfaceVisibility::kHidden);
        TransitionBase* transition = CreateTransition(kind);
        // The second argument chooses the slot: false is the ordinary appear transition, true the
        // alternative one that UseAltAppearTransition switches to.
        surface->SetAppearTransition(transition, false);
        surface->Show(true);
        // Gives null for a transition that is not a TimedTransition, so a caller that can't be
        // sure of the kind asserts on the result.
        return dynamic_cast<TimedTransition*>(transition);
    }
    // The pictures the transition draws at progress p.
    std::vector<Quad> DrawnAt(TimedTransition* transition, float p) {
        // Progress is set directly, so a position can be checked without moving the clock or
        // finishing the transition.
        if (transition->GetSequencer()) transition->GetSequencer()->SetProgress(p);
        // Forget earlier draws, including those made while the picture was taken, so that the
        // result holds this Render alone.
        backend->Clear();
        Open2d();
        transition->Render();
        Close2d();
        std::vector<Quad> quads;
        for (const RecordingRendererImpl::Draw& draw : backend->draws) {
            // Only draws of the captured picture count. Once the capture has been released
            // GetCapture is null, and the first half of the test skips untextured draws, so the
            // result is empty.
            if (!draw.texture || draw.texture != transition->GetCapture()) continue;
            const std::vector<KS50::TLitVert> v = draw.As<KS50::TLitVert>();
            if (v.empty()) continue;
            // The bounding box over all vertices gives the same answer whatever their order or the
            // number of triangles.
            float left = v[0].position.x, right = left, top = v[0].position.y, bottom = top;
            for (const KS50::TLitVert& vertex : v) {
                left = std::min(left, vertex.position.x);
                right = std::max(right, vertex.position.x);
                top = std::min(top, vertex.position.y);
                bottom = std::max(bottom, vertex.position.y);
            }
            // Scale is the drawn width over the 1024 pixel screen: a picture from -793 to 1767 is
            // 2560 wide, which gives 2.5 and a centre at 487. Alpha is read from the first vertex
            // only, so an uneven fade across the picture would go unnoticed.
            quads.push_back({(left + right) / 2, (top + bottom) / 2, (right - left) / 1024.0f,
                             v[0].color.GetAlpha() / 255.0f});
        }
        return quads;
    }

    boost::shared_ptr<RecordingSurface> surface;
};

TEST_F(TransitionTest, EachKindDrawsItsPictureWhereTheProgressPutsIt) {
    // The fade in rises with the square of the progress (0.25 at one half) while the fade out
    // falls evenly. Slides start or end one whole screen away, 1024 across or 768 down. Zoom scale
    // runs between 4 and 1. The zoom out shifts the centre by origin * scale * p, at one half 100
    // * 2.5 * 0.5 = 125, hence 637; the zoom in by origin * (1 - scale * p), at one half 100 * (1
    // - 1.25) = -25, hence 487.
    const struct {
        const char* kind;
        float p;
        float x, y, scale, alpha;
    } rows[] = {
        {"fade_in", 0, 512, 384, 1, 0},
        {"fade_in", 0.5f, 512, 384, 1, 0.25f},
        {"fade_in", 1, 512, 384, 1, 1},
        {"fade_out", 0, 512, 384, 1, 1},
        {"fade_out", 0.5f, 512, 384, 1, 0.5f},
        {"fade_out", 1, 512, 384, 1, 0},
        {"slide_left_in", 0, -512, 384, 1, 1},
        {"slide_left_in", 0.5f, 0, 384, 1, 1},
        {"slide_left_in", 1, 512, 384, 1, 1},
        {"slide_right_out", 0, 512, 384, 1, 1},
        {"slide_right_out", 0.5f, 1024, 384, 1, 1},
        {"slide_right_out", 1, 1536, 384, 1, 1},
        {"slide_bottom_top_in", 0, 512, 1152, 1, 1},
        {"slide_bottom_top_in", 0.5f, 512, 768, 1, 1},
        {"slide_bottom_top_in", 1, 512, 384, 1, 1},
        {"slide_top_bottom_out", 0, 512, 384, 1, 1},
        {"slide_top_bottom_out", 0.5f, 512, 768, 1, 1},
        {"slide_top_bottom_out", 1, 512, 1152, 1, 1},
        // Origin (100, 50).
        {"zoom_in", 0, 612, 434, 4, 0},
        {"zoom_in", 0.5f, 487, 371.5f, 2.5f, 0.5f},
        {"zoom_in", 1, 512, 384, 1, 1},
        {"zoom_out", 0, 512, 384, 1, 1},
        {"zoom_out", 0.5f, 637, 446.5f, 2.5f, 0.5f},
        {"zoom_out", 1, 912, 584, 4, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.kind) + " at " + std::to_string(row.p));
        TimedTransition* transition = Run(row.kind);
        ASSERT_TRUE(transition);
        // (412, 291) is the point whose origin is (100, 50).
        transition->SetOrigin(TRect(412, 291, 413, 292));
        const std::vector<Quad> quads = DrawnAt(transition, row.p);
        if (row.alpha == 0 && quads.empty()) continue;  // a transparent draw may be skipped
        // An assert rather than an expect, since the lines below index the first element.
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_NEAR(quads[0].x, row.x, 0.01f);
        EXPECT_NEAR(quads[0].y, row.y, 0.01f);
        EXPECT_NEAR(quads[0].scale, row.scale, 0.001f);
        // Vertex alpha has 256 levels, so 0.25 can't be stored exactly; one level of difference is
        // allowed.
        EXPECT_NEAR(quads[0].alpha, row.alpha, 1.0f / 255);
    }
}

TEST_F(TransitionTest, AZoomThatGotNoOriginGrowsOutOfTheCentre) {
    TimedTransition* transition = Run("zoom_in");
    // With no SetOrigin call the shift is zero, so the centre stays put even halfway, where a set
    // origin would move it.
    const std::vector<Quad> quads = DrawnAt(transition, 0.5f);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads[0].x, 512);
    EXPECT_FLOAT_EQ(quads[0].y, 384);
}

TEST_F(TransitionTest, AZoomStaysClippedToTheRectangleItWasAttachedWith) {
    TimedTransition* transition = Run("zoom_out", TRect(100, 50, 700, 450));
    // Changing the surface's rectangle after attaching must not reach the transition, which keeps
    // the one it had then.
    surface->SetRectangle(TRect(0, 0, 1024, 768));
    EXPECT_EQ(transition->GetSurfaceRect(), TRect(100, 50, 700, 450));
    DrawnAt(transition, 0.5f);
    // The trailing comma makes the prefix match a left edge of exactly 100, not 1000 or 100.5.
    EXPECT_EQ(backend->Count("SetScissor(100,"), 1)
        << ::testing::PrintToString(backend->Matching("SetScissor"));

    // Off the screen: nothing is drawn.
    Run("zoom_in", TRect(2000, 0, 2100, 100));
    // The second Run made a new surface, so the transition is taken from there instead of the
    // pointer above, which belongs to the first one.
    EXPECT_TRUE(DrawnAt(dynamic_cast<TimedTransition*>(surface->GetAppearTransition()), 0.5f).empty());
}

TEST_F(TransitionTest, SetOriginMovesTheZoomTowardsThePoint) {
    // The origin is (384 - (x - 128), 256 - (y - 85)) with limits: x = 512 gives 0, while x = 0
    // would give 512 and is held at 384. At the far side the values stop at -384 and -257, also
    // for points off the screen.
    const struct {
        int x, y;
        float ox, oy;
    } rows[] = {
        {512, 341, 0, 0},    {0, 0, 384, 256},       {1023, 767, -384, -257},
        {128, 85, 384, 256}, {2000, -50, -384, 256},
    };
    ZoomInTransition zoom;
    for (const auto& row : rows) {
        zoom.SetOrigin(TRect(row.x, row.y, row.x + 1, row.y + 1));
        EXPECT_EQ(zoom.GetOrigin(), TVec2(row.ox, row.oy)) << row.x << "," << row.y;
    }
    // The centre of a larger rectangle, halved towards zero.
    zoom.SetOrigin(TRect(500, 300, 525, 383));
    // The sums 1025 and 683 halve to 512 and 341, so both components come out as zero.
    EXPECT_EQ(zoom.GetOrigin(), TVec2(384 - (512 - 128), 256 - (341 - 85)));
}

TEST_F(TransitionTest, CreateTransitionKnowsEightNamesInAnyCase) {
    const struct {
        const char* name;
        int type;
        uint32_t duration;
    } rows[] = {
        {"fade_in", 1, 800},
        {"ZOOM_OUT", 2, 1500},
        {"Slide_Left_In", 3, 500},
        {"slide_right_out", 4, 500},
        {"FADE_OUT", 5, 800},
        {"zoom_in", 6, 1500},
        {"slide_bottom_top_in", 9, 500},
        {"SLIDE_TOP_BOTTOM_OUT", 10, 500},
    };
    for (const auto& row : rows) {
        // A transition that is never attached to a surface stays with the caller, who has to
        // delete it.
        std::unique_ptr<TransitionBase> transition(CreateTransition(row.name));
        EXPECT_EQ(transition->GetType(), row.type) << row.name;
        EXPECT_EQ(dynamic_cast<TimedTransition&>(*transition).GetDurationMs(), row.duration) << row.name;
    }
    // The whole name must match: neither a leading part nor a trailing space is accepted, and the
    // message quotes the name as given.
    EXPECT_EQ(FatalMessageOf([] { CreateTransition("fade"); }), "Unknown transition fade");
    EXPECT_EQ(FatalMessageOf([] { CreateTransition("fade_in "); }), "Unknown transition fade_in ");
}

TEST_F(TransitionTest, FinishedComesInTheUpdateThatEndsTheSequencerAndThePictureGoes) {
    TimedTransition* transition = Run("fade_in");
    ASSERT_TRUE(transition->GetCapture());
    int updates = 0;
    // The limit of 100 keeps the test from hanging if the transition never finishes.
    while (surface->GetVisibility() == SurfaceVisibility::kAppearing && updates < 100) {
        // Worked out before the clock moves: after 26 updates 780 ms have passed, so the 27th
        // reaches 810 and ends the 800 ms run.
        const bool endsNow = transition->GetSequencer()->GetElapsed() + 30 >= 800;
        Advance(30);
        surface->UpdateVisibility();
        ++updates;
        if (!endsNow) {
            EXPECT_EQ(surface->GetVisibility(), SurfaceVisibility::kAppearing);
            EXPECT_TRUE(transition->GetCapture());
        }
    }
    EXPECT_EQ(surface->GetVisibility(), SurfaceVisibility::kShown);
    EXPECT_EQ(updates, 27);  // 800 ms at 30 ms an update
    EXPECT_FALSE(transition->GetCapture());
    EXPECT_TRUE(DrawnAt(transition, 1.0f).empty());
}

// Starts the transition again when it finishes.
struct Restarter {
    void OnFinished() {
        // Only the first finish restarts, so a later one can't set off an endless chain.
        if (restarts++ == 0) transition->Start();
    }
    TimedTransition* transition;
    int restarts = 0;
};

TEST_F(TransitionTest, ATransitionStartedAgainWhenItFinishesKeepsItsNewPicture) {
    TimedTransition* transition = Run("fade_in");
    Restarter restarter{transition};
    Subscribe(transition->GetFinishedEvent(),
              new SimpleHandler<Restarter>(&restarter, &Restarter::OnFinished));
    for (int update = 0; update < 27; ++update) {
        Advance(30);
        // The transition is updated directly, without the surface's visibility step, so only its
        // own restart handling is exercised.
        transition->Update();
    }
    EXPECT_EQ(restarter.restarts, 1);
    // Start runs inside the finished event and takes a new picture there; releasing the old run's
    // picture must not throw that one away.
    EXPECT_TRUE(transition->GetCapture());
    EXPECT_EQ(surface->contentRenders, 2);
    EXPECT_FLOAT_EQ(transition->GetSequencer()->GetProgress(), 0.0f);
}

TEST_F(TransitionTest, TheSurfaceIsDrawnOncePerTransition) {
    TimedTransition* transition = Run("slide_left_in");
    EXPECT_EQ(surface->contentRenders, 1);
    for (int frame = 0; frame < 10; ++frame) {
        // Ten frames make 300 ms, less than the slide's 500, so the surface is still appearing at
        // the end.
        Advance(30);
        surface->UpdateVisibility();
        Open2d();
        surface->Render(RenderType::kAll);
        Close2d();
    }
    EXPECT_EQ(surface->contentRenders, 1);
    EXPECT_EQ(surface->GetVisibility(), SurfaceVisibility::kAppearing);
    // Restarted, it takes a new picture.
    transition->Start();
    EXPECT_EQ(surface->contentRenders, 2);
}

TEST_F(TransitionTest, ACaptureThatFailsDrawsNothingAndStillEnds) {
    // Has to be set before Run, because the picture is taken as the transition starts.
    backend->failRenderTarget = true;
    TimedTransition* transition = Run("fade_out");
    EXPECT_FALSE(transition->GetCapture());
    EXPECT_EQ(surface->contentRenders, 0);
    const std::vector<std::string> lines = log.Get();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& line) { return line.find("Transition:") != std::string::npos; }),
        1);
    backend->Clear();
    Open2d();
    surface->Render(RenderType::kAll);
    Close2d();
    EXPECT_EQ(backend->Count("DrawVertices"), 0);
    // Without a picture the clock still runs: 27 updates pass the 800 ms and the surface ends up
    // shown.
    for (int update = 0; update < 27; ++update) {
        Advance(30);
        surface->UpdateVisibility();
    }
    EXPECT_EQ(surface->GetVisibility(), SurfaceVisibility::kShown);
}

TEST_F(TransitionTest, AReplacedTransitionIsDetachedAndDeleted) {
    TimedTransition* first = Run("fade_in");
    // Attaching leaves exactly one subscriber on the finished event and sets the render callback.
    // The pointer must not be used after the replacement below.
    EXPECT_EQ(first->GetFinishedEvent().size(), 1u);
    EXPECT_TRUE(first->GetRenderCallback());
    surface->SetAppearTransition(CreateTransition("zoom_in"), false);
    EXPECT_EQ(surface->GetAppearTransition()->GetType(), 6);
    surface->SetAppearTransition(nullptr, false);
    EXPECT_EQ(surface->GetAppearTransition(), nullptr);
    // The alternative slot is separate: filling it leaves the ordinary one empty, as switching
    // back shows.
    surface->UseAltAppearTransition(true);
    surface->SetAppearTransition(CreateTransition("fade_in"), true);
    EXPECT_EQ(surface->GetAppearTransition()->GetType(), 1);
    surface->UseAltAppearTransition(false);
    EXPECT_EQ(surface->GetAppearTransition(), nullptr);
}

}  // namespace
