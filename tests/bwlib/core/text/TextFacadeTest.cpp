#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include "bwlib/core/text/TextTestKit.h"
#include "core/foundation/TPlatform.h"
#include "core/render/TRenderer.h"
#include "core/text/TBwMiniVecDraw.h"
#include "core/text/TFontCache.h"
#include "core/texture/TSurfaceTexture.h"
#include "core/window/TWindowManager.h"
#include "platform/TDisplay.h"
#include "platform/TPlatformData.h"
#include "support/DisplayDouble.h"
#include "support/PlatformTestEnv.h"
#include "support/RecordingRendererImpl.h"

using namespace KS50;

// The facade makes the drawer with the display mode and releases it at
// teardown; a drawing into a texture asks the window manager to redraw.
class TextFacade : public ::testing::Test {
protected:
    void SetUp() override {
        SetDisplayForTesting(&mDisplay);
        mPreviousFactory = TRenderer::SetBackendFactory(&RecordingRendererImpl::Create);
        manager = new TWindowManager();
        platform = new TPlatform(new TPlatformData(manager, nullptr, nullptr));
    }
    void TearDown() override {
        // Null when the test body has already deleted the platform; deleting null does nothing.
        delete platform;
        TRenderer::SetBackendFactory(mPreviousFactory);
        SetDisplayForTesting(nullptr);
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    TPlatformTestEnv mEnv;
    DisplayDouble mDisplay;
    TRenderer::TBackendFactory mPreviousFactory = nullptr;
    TWindowManager* manager = nullptr;
    TPlatform* platform = nullptr;
};

TEST_F(TextFacade, TheDrawerLivesFromTheDisplayModeToTeardownAndTargetsAskForARedraw) {
    // Drops a drawer left by an earlier test, so the one found below must come from
    // SetDisplayMode.
    ReleaseMiniVecDraw();
    platform->SetDisplayMode(1024, 768, false, false, 0);
    TBwMiniVecDraw* drawer = TBwMiniVecDraw::PeekInstance();
    ASSERT_NE(drawer, nullptr);
    // The record's font cache is the one in use.
    EXPECT_EQ(&TFontCache::GetCurrent(), platform->GetPlatformData()->GetFontCache());

    // Starts from a clean flag, so a later dirty state can only come from the drawing.
    manager->Draw();
    ASSERT_FALSE(manager->IsDirty());
    const std::string square = text_test::Square(0, -4, 4, 0);
    drawer->SetScale(4, 4);
    drawer->Begin(0, 0, boost::shared_ptr<TTexture>());
    drawer->DrawOutline(reinterpret_cast<const uint8_t*>(square.data()), 0, 0);
    drawer->Flush();
    EXPECT_FALSE(manager->IsDirty());

    boost::shared_ptr<TSurfaceTexture> target =
        TSurfaceTexture::CreateBlank(8, 8, true, TSurfaceTexture::kBlankSlow, true, true);
    drawer->Begin(0, 8, target);
    drawer->DrawOutline(reinterpret_cast<const uint8_t*>(square.data()), 0, 0);
    drawer->Flush();
    EXPECT_TRUE(manager->IsDirty());
    EXPECT_FALSE(target->IsLocked());

    delete platform;
    // Keeps TearDown from deleting the platform a second time.
    platform = nullptr;
    EXPECT_EQ(TBwMiniVecDraw::PeekInstance(), nullptr);
}
