/*
 * Checks the text of the frame statistics overlay, first as drawn and then as laid out. The first
 * test installs CreateOverlayText as the text factory, turns the debug info on, runs one frame
 * against a recording backend and reads the recorded calls after EndDraw. The second formats
 * made-up figures and looks at where the runs of a line start, with no renderer involved.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/render/TFrameStatistics.h"
#include "core/render/TRenderer.h"
#include "core/text/TBwMiniVecDraw.h"
#include "core/text/TOverlayText.h"
#include "core/text/TTextGraphic.h"
#include "support/RecordingRendererImpl.h"
#include "support/ScreenRenderer.h"

using namespace KS50;

TEST(OverlayText, TheOverlayDrawsItsTextAsLineListsAfterItsBox) {
    // Put back after the renderer has gone, also when an assertion ends the test.
    struct PutBack {
        TOverlayTextFactory previous;
        // Locals are destroyed in reverse order, so putBack must stay declared ahead of scope for
        // this to run after the renderer's end.
        ~PutBack() {
            ReleaseMiniVecDraw();
            TFrameStatistics::SetTextGraphicFactory(previous);
        }
    } putBack{TFrameStatistics::SetTextGraphicFactory(&CreateOverlayText)};
    RecordingRendererScope scope;
    TRenderer* renderer = scope.renderer;
    SizeRendererToScreen(renderer);
    RecordingRendererImpl* backend = scope.backend;
    ASSERT_NE(backend, nullptr);
    renderer->ToggleDebugInfo();
    ASSERT_TRUE(renderer->BeginDraw());
    // Drops what BeginDraw recorded, so the calls examined below come from EndDraw.
    backend->Clear();
    renderer->EndDraw(true);

    EXPECT_TRUE(renderer->GetFrameStatistics().HasOverlayText());
    const std::vector<std::string> calls = backend->calls;
    int box = -1, firstLines = -1, lineDraws = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        // rfind with position 0 is a prefix test, and box < 0 keeps the first match.
        if (box < 0 && calls[i].rfind("FillRect(0,0,319,63,", 0) == 0) box = static_cast<int>(i);
        if (calls[i].rfind("DrawVertices(2,3,", 0) == 0) {
            if (firstLines < 0) firstLines = static_cast<int>(i);
            ++lineDraws;
        }
    }
    ASSERT_GE(box, 0);
    ASSERT_GE(firstLines, 0);
    EXPECT_LT(box, firstLines);
    EXPECT_GT(lineDraws, 1);
    // Red text on the overlay's black box.
    bool red = false;
    for (const RecordingRendererImpl::Draw& draw : backend->draws) {
        if (draw.vertexType != kVertexScreen) continue;
        for (const TScreenVert& v : draw.As<TScreenVert>()) {
            // Partly covered edge pixels have a lower alpha, so anything above 0 counts.
            red = red || (v.color.GetRed() == 255 && v.color.GetGreen() == 0 && v.color.GetAlpha() > 0);
            EXPECT_LT(v.y, 512.0f);
        }
    }
    EXPECT_TRUE(red);
}

TEST(OverlayText, RunsAfterTheTabsOfTheOverlayTextStartAtTheirPositions) {
    TOverlayFigures figures;
    figures.framesPerSecond = 59.9f;
    figures.frameTime = 16;
    figures.spriteCount = 12;
    TTextGraphic text(TFrameStatistics::FormatOverlay(figures), 512, 512, 0, "", 16, TVec4(1, 0, 0, 1));
    ASSERT_GE(text.GetLineCount(), 4);
    const std::vector<TTextRun>& fps = text.GetLines()[1]->runs;
    ASSERT_EQ(fps.size(), 3u);
    EXPECT_EQ(fps[1].left, 75);
    EXPECT_EQ(fps[2].left, 140);
    // This line has two runs, and its second lines up with the third run of the line above.
    const std::vector<TTextRun>& memory = text.GetLines()[2]->runs;
    ASSERT_EQ(memory.size(), 2u);
    EXPECT_EQ(memory[1].left, 140);
}
