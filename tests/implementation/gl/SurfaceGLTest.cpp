// A surface fading in on a real OpenGL context: the picture the transition
// takes is drawn with the fade's alpha over what lies below.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "bwlib/core/render/gl/GLTestKit.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/Sequencer.h"
#include "implementation/BasicSurface.h"
#include "implementation/TimedTransition.h"
#include "support/GameTestKit.h"

using namespace lantern_works;

namespace {

// One opaque colour over its whole rectangle.
class ColourSurface : public BasicSurface {
public:
    ColourSurface() : BasicSurface("colour/") {}
    void RenderContent() override {
        KS50::TRenderer::GetInstance()->FillRect(GetRectangle(),
                                                 KS50::TVec4(200 / 255.0f, 120 / 255.0f, 40 / 255.0f, 1));
    }
};

class SurfaceOnGL : public gl_test::GLFixture {
protected:
    // The clock stack outlives a single test unless it is destroyed here, before the base fixture
    // takes down its own part.
    void TearDown() override {
        ClockStack::Destroy();
        GLFixture::TearDown();
    }

    game_test::FatalErrorTrap trap;
};

TEST_F(SurfaceOnGL, AFadeInHalfWayShowsAQuarterOfTheColourOverBlack) {
    boost::shared_ptr<ColourSurface> surface = boost::make_shared<ColourSurface>();
    surface->SetRectangle(KS50::TRect(0, 0, 1024, 768));
    // The surface starts hidden so that Show has an appearance to run through the fade.
    surface->SetVisibility(SurfaceVisibility::kHidden);
    surface->SetAppearTransition(CreateTransition("fade_in"), false);
    surface->Show(true);
    TimedTransition* fade = dynamic_cast<TimedTransition*>(surface->GetAppearTransition());
    ASSERT_TRUE(fade && fade->GetCapture());
    const struct {
        float progress;
        gl_test::Pixel colour;
    } rows[] = {{0.5f, {50, 30, 10, 0}}, {1.0f, {200, 120, 40, 0}}};
    for (const auto& row : rows) {
        // Progress is set by hand, so the result does not hang on elapsed time.
        fade->GetSequencer()->SetProgress(row.progress);
        ClearScreen(0, 0, 0, 1);
        ASSERT_TRUE(mRenderer->BeginDraw());
        {
            // The inner block ends the 2D scope before EndDraw is called.
            KS50::T2dScope scope;
            ASSERT_TRUE(KS50::T2dScope::Begin(scope));
            surface->Render(RenderType::kAll);
        }
        mRenderer->EndDraw(true);
        const gl_test::Pixel centre = ScreenPixel(512, 384);
        // Alpha is set to 0 on both sides, so only red, green and blue are compared.
        EXPECT_TRUE(gl_test::Near({centre[0], centre[1], centre[2], 0}, row.colour)) << row.progress;
    }
}

}  // namespace
