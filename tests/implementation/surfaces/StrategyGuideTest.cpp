// The strategy guide on its sample data, its pages standing in as recorded
// textures: the buttons and counter of each page, the cross-fade and its
// draw order, Home, and the required page list.
#include "core/assets/TAssetManager.h"
#include "engine/visualitem/Sequencer.h"
#include "engine/visualitem/TextureCache.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "engine/visualitem/VisualItemTestKit.h"
#include "implementation/surfaces/StoryTestKit.h"
#include "implementation/surfaces/StrategyGuideSurface.h"
#include "support/RecordingRendererImpl.h"

using namespace lantern_works;
using game_test::FatalMessageOf;
using item_test::RecordingTexture;
using story_test::Lines;
using story_test::Notes;

namespace {

// Drives the guide with clicks and 10 ms frames and reads back its buttons, counter and drawn
// pages. SetUp registers the page textures before a test opens a guide, so loading finds them
// among the assets instead of needing image files. A page turn changes the index and counter at
// once, while the fade needs Step to advance, since rendering alone does not move the clock.
// TearDown drops the guide first, then the textures it used, then the base state.
class StrategyGuideTest : public story_test::StoryTest {
protected:
    void SetUp() override {
        story_test::StoryTest::SetUp();
        for (const char* page : {"page1.png", "page2.png", "page3.png"}) {
            const boost::shared_ptr<RecordingTexture> texture = RecordingTexture::Make(page, 1024, 768);
            // Sends the draws on to the renderer too; DrawnPages compares both records.
            texture->drawQuads = true;
            for (const char* root : {"surfaces/strategy_guide/", "story/guide_one/"})
                assets->RegisterAsset(KS50::str(root) + "pages/" + page, texture, false);
            pages.push_back(texture);
        }
    }
    void TearDown() override {
        guide.reset();
        pages.clear();
        pictures.clear();
        story_test::StoryTest::TearDown();
    }
    StrategyGuideSurface& Open(const std::string& root = "surfaces/strategy_guide/") {
        guide = Load<StrategyGuideSurface>(root);
        return *guide;
    }
    // Step(50) is five updates of the guide, each after the clock has gone 10 ms on.
    void Step(uint32_t ms) {
        story_test::InFrames(ms, [this] { guide->Update(); });
    }
    // Stand-ins for the pictures of the sample's item table under another root.
    void PicturesUnder(const std::string& root) {
        Picture(root + "images/guide_region.png", 200, 40);
        for (const char* button : {"prev", "home", "next"})
            for (const char* face : {"na", "down", "mo"})
                Picture(root + "images/guide_" + button + face + ".png", 120, 48);
    }
    // The cache keeps only what someone else holds too.
    void Picture(const std::string& name, int width, int height) {
        // The texture's own name must not begin with "page", or DrawnPages would count it as a
        // page.
        pictures.push_back(RecordingTexture::Make("picture", width, height));
        TextureCache::Insert(name.c_str(), pictures.back());
    }
    bool Visible(const char* button) { return FindButton(guide->GetButtons(), button, true)->IsVisible(); }
    std::string Counter() {
        return guide->GetVisualItemManager()->GetSet("txtCounter", false)->GetItem(0)->GetText().c_str();
    }
    std::string Page(const boost::shared_ptr<KS50::TTexture>& texture) {
        return texture ? texture->GetName().c_str() : "none";
    }
    // The pages drawn in one frame, in order, with their alpha.
    Lines DrawnPages() {
        RecordingTexture::Draws().clear();
        RecordingRendererImpl::Current()->Clear();
        Open2d();
        // No update runs here, so the frame shows the fade as the last click or Step left it.
        guide->RenderContent();
        Close2d();
        Lines drawn;
        for (const RecordingTexture::DrawCall& call : RecordingTexture::Draws()) {
            if (call.texture.compare(0, 4, "page") != 0) continue;
            // Rounds alpha to a whole percent: 0.75 gives 75, and adding 0.5 before the cut keeps
            // 0.7499 from turning into 74.
            drawn.push_back(call.texture + " " + std::to_string(int(call.params.alpha * 100.0f + 0.5f)));
        }
        // The back end saw the page quads in the same order.
        Lines backEnd;
        for (const RecordingRendererImpl::Draw& draw : RecordingRendererImpl::Current()->draws) {
            if (draw.texture && std::string(draw.texture->GetName().c_str()).compare(0, 4, "page") == 0)
                backEnd.push_back(draw.texture->GetName().c_str());
        }
        EXPECT_EQ(backEnd.size(), drawn.size());
        // Stops at the shorter list, as the size check above does not end the test. Only the name
        // is compared, because the entries of drawn go on with the alpha.
        for (size_t i = 0; i < backEnd.size() && i < drawn.size(); ++i)
            EXPECT_EQ(drawn[i].compare(0, backEnd[i].size(), backEnd[i]), 0);
        return drawn;
    }
    void Click(const char* button) {
        // The sample's buttons are 120 x 48 at y 700.
        const int x = std::string(button) == "Prev" ? 100 : std::string(button) == "Home" ? 512 : 924;
        // 724 is 700 + 24, the middle of a 48 high button. A name other than Prev or Home clicks
        // Next.
        const KS50::TPoint at(x, 724);
        bool handled = false;
        guide->OnMouseDown(at, handled);
        guide->OnMouseUp(at, handled);
    }

    boost::shared_ptr<StrategyGuideSurface> guide;
    std::vector<boost::shared_ptr<RecordingTexture>> pages;
    std::vector<boost::shared_ptr<RecordingTexture>> pictures;
};

TEST_F(StrategyGuideTest, TheFirstPageShowsWithoutAFade) {
    Open();
    EXPECT_TRUE(guide->IsKindOf(28));
    EXPECT_FALSE(guide->IsKindOf(2));
    EXPECT_EQ(guide->GetPageNames().size(), 3u);
    EXPECT_EQ(Page(guide->GetCurrentPage()), "page1.png");
    // Nothing was shown before, so there is no page to fade from and just one page draw is
    // expected below.
    EXPECT_FALSE(guide->GetPreviousPage());
    EXPECT_FALSE(guide->GetFade());
    EXPECT_FALSE(Visible("Prev"));
    EXPECT_TRUE(Visible("Next"));
    EXPECT_TRUE(Visible("Home"));
    EXPECT_EQ(Counter(), "Page 1 of 3");
    EXPECT_EQ(DrawnPages(), Lines{"page1.png 100"});
    // The regions take no clicks.
    EXPECT_FALSE(
        guide->GetVisualItemManager()->GetSet("strategy_guide_rg_counterregion", false)->IsEnabled());
}

// The new page is drawn first at full alpha and the old one fades out above it. After 50 of 200 ms
// a quarter is gone, hence 75; after 150 more the old page is released and no longer drawn.
TEST_F(StrategyGuideTest, NextCrossFadesOverTwoHundredMilliseconds) {
    Open();
    guide->Activate();
    sounds.clear();
    Click("Next");
    EXPECT_EQ(sounds, Lines{"strategy_guide_next_image"});
    EXPECT_EQ(guide->GetPageIndex(), 1);
    EXPECT_EQ(Counter(), "Page 2 of 3");
    EXPECT_TRUE(Visible("Prev"));
    EXPECT_TRUE(Visible("Next"));
    EXPECT_EQ(DrawnPages(), (Lines{"page2.png 100", "page1.png 100"}));
    Step(50);
    EXPECT_EQ(DrawnPages(), (Lines{"page2.png 100", "page1.png 75"}));
    Step(150);
    EXPECT_FALSE(guide->GetPreviousPage());
    EXPECT_EQ(DrawnPages(), Lines{"page2.png 100"});
    Click("Next");
    EXPECT_FALSE(Visible("Next"));
    EXPECT_EQ(Counter(), "Page 3 of 3");
    // Clicked while the last fade is still running: the index follows at once.
    Click("Prev");
    EXPECT_EQ(guide->GetPageIndex(), 1);
}

// Halfway through the first fade page1 is dropped, and page2, already the current page, becomes
// the old one at full alpha instead of half-blended.
TEST_F(StrategyGuideTest, ASecondTurnDuringTheFadeStartsFromThePageShown) {
    Open();
    Click("Next");
    Step(100);
    Click("Next");
    EXPECT_EQ(Page(guide->GetPreviousPage()), "page2.png");
    EXPECT_EQ(DrawnPages(), (Lines{"page3.png 100", "page2.png 100"}));
}

TEST_F(StrategyGuideTest, ActivationGoesBackToTheFirstPageCrossFaded) {
    Open();
    Click("Next");
    Click("Next");
    // Longer than the 200 ms fade, so page3 stands alone before the activation.
    Step(300);
    guide->Activate();
    EXPECT_EQ(guide->GetPageIndex(), 0);
    EXPECT_EQ(DrawnPages(), (Lines{"page1.png 100", "page3.png 100"}));
}

// Takes the sample's surface table and changes only the config, so the page list alone decides the
// buttons.
TEST_F(StrategyGuideTest, OnePageHasNeitherPrevNorNext) {
    ServeFixture("guide_one/config.lua", "story/guide_one/config.lua");
    game_test::ServeFile("story/guide_one/surface.lua",
                         surface_test::DataFile("surfaces/strategy_guide/surface.lua"));
    PicturesUnder("story/guide_one/");
    Open("story/guide_one/");
    EXPECT_FALSE(Visible("Prev"));
    EXPECT_FALSE(Visible("Next"));
    EXPECT_EQ(Counter(), "Page 1 of 1");
}

TEST_F(StrategyGuideTest, HomeLeavesForTheMenu) {
    Location().SetRestoringState(false);
    Open();
    // Cleared after opening, so that the one switch counted below comes from the click.
    Notes().clear();
    sounds.clear();
    Click("Home");
    EXPECT_EQ(sounds, Lines{"button_click2"});
    EXPECT_EQ(Switches(), 1);
    EXPECT_EQ(Flow().GetCurrentScreen(), "menu");
}

// An empty list and a config script that returns nil end in the same message. Tables and pictures
// are served for both roots first, so that the load gets as far as the page list.
TEST_F(StrategyGuideTest, AMissingOrEmptyPageListIsFatal) {
    for (const char* root : {"story/guide_empty/", "story/guide_none/"}) {
        SCOPED_TRACE(root);
        game_test::ServeFile(std::string(root) + "surface.lua",
                             surface_test::DataFile("surfaces/strategy_guide/surface.lua"));
        PicturesUnder(root);
    }
    ServeFixture("guide_empty/config.lua", "story/guide_empty/config.lua");
    game_test::ServeFile("story/guide_none/config.lua", "return nil");
    for (const char* root : {"story/guide_empty/", "story/guide_none/"}) {
        EXPECT_EQ(FatalMessageOf([this, root] { Open(root); }), "Required subtable 'config' not found")
            << root;
    }
}

}  // namespace
