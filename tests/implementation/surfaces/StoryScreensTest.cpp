// The item pick, chapter and conversation screens on their sample data:
// the pick's regions and tooltip, the chapter's HUD, the conversation's
// animations and HUD control, and their kind tests.
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/KeyedAnimation.h"
#include "engine/visualitem/TextureCache.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "engine/visualitem/VisualItemTestKit.h"
#include "implementation/BorderSurface.h"
#include "implementation/surfaces/ChapterSurface.h"
#include "implementation/surfaces/ConversationZoominSurface.h"
#include "implementation/surfaces/HoPickSurface.h"
#include "implementation/surfaces/StoryTestKit.h"

using namespace lantern_works;
using game_test::FatalMessageOf;
using story_test::Lines;
using story_test::Notes;

namespace {

// Loads the story screens on served data, activates them and compares the HUD calls, sets and
// animations that result. The HUD stub writes its calls into one shared list, which tests clear
// after loading so that only activation is counted. Keep holds a surface until TearDown, which
// lets go of them before the base fixture is taken down. Animations are found by name in a global
// registry, so two surfaces with the same animation names must not overlap there.
class StoryScreensTest : public story_test::StoryTest {
protected:
    void TearDown() override {
        surfaces.clear();
        story_test::StoryTest::TearDown();
    }
    // Load returns a temporary pointer; without this second owner the returned reference would
    // dangle as soon as the statement ended.
    template <class S>
    S& Keep(const boost::shared_ptr<S>& surface) {
        surfaces.push_back(surface);
        return *surface;
    }
    // Keeps the lines that start with the prefix, in call order, so other notes do not disturb an
    // exact comparison.
    Lines HudCalls(const std::string& prefix) {
        Lines calls;
        for (const std::string& line : Notes())
            if (line.compare(0, prefix.size(), prefix) == 0) calls.push_back(line);
        return calls;
    }

    std::vector<BasicSurface::Ptr> surfaces;
};

// The kind is printed when its check fails, since the line number alone would not tell the loop's
// rounds apart.
void ExpectKinds(const BasicSurface& surface, std::initializer_list<int> yes, std::initializer_list<int> no) {
    for (int kind : yes) EXPECT_TRUE(surface.IsKindOf(kind)) << kind;
    for (int kind : no) EXPECT_FALSE(surface.IsKindOf(kind)) << kind;
}

TEST_F(StoryScreensTest, ThePickScreenDisablesItsRegionsAndWrapsTheTooltipInItsRegion) {
    HoPickSurface& pick = Keep(Load<HoPickSurface>("surfaces/sample_pick/"));
    ExpectKinds(pick, {10, 1, 0}, {7, 11, 2, 3});
    VisualItemManager& manager = *pick.GetVisualItemManager();
    for (const char* name : {"ho_pick_rg_leftjar", "ho_pick_rg_rightjar", "ho_pick_rg_itemtooltip"}) {
        EXPECT_FALSE(manager.GetSet(name, false)->IsEnabled()) << name;
    }
    EXPECT_TRUE(manager.GetSet("ho_pick_pr_background", false)->IsEnabled());
    ASSERT_EQ(pick.GetTooltip(), manager.GetSet("txtTooltip", false));
    // The table gave the text 100 x 20 at the corner; the region is 400 x 60.
    const KS50::TRect region = manager.GetSet("ho_pick_rg_itemtooltip", false)->GetBoundingRect();
    // 400 differs from the table's 100, so the equality below shows that the text was given the
    // region's rectangle.
    EXPECT_EQ(region.right - region.left, 400);
    EXPECT_EQ(pick.GetTooltip()->GetItem(0)->textRect, region);
    // A disabled region takes no click.
    bool handled = false;
    pick.Activate();
    pick.OnMouseDown(KS50::TPoint(160, 200), handled);
    EXPECT_FALSE(handled);
}

TEST_F(StoryScreensTest, ThePickScreensCloseIsLabelledAsACloseUpsIs) {
    const boost::shared_ptr<HoPickSurface> pick = boost::make_shared<HoPickSurface>("surfaces/sample_pick/");
    const boost::shared_ptr<BorderSurface> border = boost::make_shared<BorderSurface>("surfaces/border/");
    // Load cannot be used here: the border has to be set between construction and loading, because
    // loading the pick is what prepares the border's close button and label.
    pick->SetOverSurface(border);
    pick->LoadRecursive();
    Keep(pick);
    VisualItemManager& manager = *border->GetVisualItemManager();
    EXPECT_TRUE(border->IsCloseVisible());
    EXPECT_TRUE(manager.GetSet("border_pr_buttonclose", false)->IsEnabled());
    EXPECT_TRUE(manager.GetSet("txtClose", false)->IsEnabled());
    EXPECT_EQ(manager.GetSet("txtClose", false)->GetItem(0)->GetText(), "Close");
}

// Loading stops at the tooltip's text, so the message says nothing of the region.
TEST_F(StoryScreensTest, ThePickScreenNeedsItsTooltipAndItsRegion) {
    ServeFixture("empty_surface.lua", "story/bare_pick/surface.lua");
    EXPECT_EQ(FatalMessageOf([this] { Load<HoPickSurface>("story/bare_pick/"); }),
              "Set with name 'txtTooltip' not found");
}

TEST_F(StoryScreensTest, TheChapterHidesTheHudAtOnceEachTimeItComesToTheTop) {
    ChapterSurface& chapter = Keep(Load<ChapterSurface>("surfaces/sample_chapter/"));
    ExpectKinds(chapter, {13, 1, 0}, {2, 3, 12});
    // Drops what loading noted; the two lines expected below then belong to the two activations.
    Notes().clear();
    chapter.Activate();
    chapter.Deactivate();
    chapter.Activate();
    EXPECT_EQ(HudCalls("hud hide"), (Lines{"hud hide now hud_disppear", "hud hide now hud_disppear"}));
}

TEST_F(StoryScreensTest, TheConversationSlidesItsSpeakersInAndShowsTheHudControl) {
    ConversationZoominSurface& talk = Keep(Load<ConversationZoominSurface>("surfaces/sample_talk/"));
    ExpectKinds(talk, {12, 3, 2, 1, 0}, {13, 14});
    EXPECT_TRUE(talk.IsZoomin());
    AnimationRegistry& registry = AnimationRegistry::GetInstance();
    const KeyedAnimation::Ptr left = registry.FindAnimation("LeftCharacterMove", false);
    const KeyedAnimation::Ptr avatar = registry.FindAnimation("AvatarMove", false);
    Notes().clear();
    talk.Activate();
    EXPECT_TRUE(left->GetSequencer()->IsRunning());
    EXPECT_TRUE(avatar->GetSequencer()->IsRunning());
    EXPECT_EQ(HudCalls("hud show control"), Lines{"hud show control"});
    // Every activation replays both and shows the control again.
    storyHud.hasControl = false;
    // There is no Deactivate in between, and the HUD now answers that it has no control; the call
    // must still be made.
    talk.Activate();
    EXPECT_TRUE(avatar->GetSequencer()->IsRunning());
    EXPECT_EQ(avatar->GetSequencer()->GetProgress(), 0.0f);
    // Two, because the notes have not been cleared since the first activation.
    EXPECT_EQ(HudCalls("hud show control").size(), 2u);
}

// Each fixture leaves out one of the two animations. Without the left character's, activation goes
// through; without the avatar's, loading still succeeds and the fatal message comes only from
// Activate.
TEST_F(StoryScreensTest, TheAvatarsAnimationIsRequiredTheLeftCharactersIsNot) {
    ServeFixture("talk_avatar_only/surface.lua", "story/talk_avatar_only/surface.lua");
    ServeFixture("talk_left_only/surface.lua", "story/talk_left_only/surface.lua");
    // The cache keeps only what someone else holds too.
    const boost::shared_ptr<item_test::RecordingTexture> picture =
        item_test::RecordingTexture::Make("pic.png", 64, 32);
    for (const char* root : {"story/talk_avatar_only/", "story/talk_left_only/"})
        TextureCache::Insert((std::string(root) + "images/pic.png").c_str(), picture);
    ConversationZoominSurface& avatarOnly = Keep(Load<ConversationZoominSurface>("story/talk_avatar_only/"));
    avatarOnly.Activate();
    EXPECT_TRUE(
        AnimationRegistry::GetInstance().FindAnimation("AvatarMove", false)->GetSequencer()->IsRunning());
    // The first talk has to go and its animations be purged, or the second talk could find the
    // first one's AvatarMove and the missing one would go unnoticed.
    surfaces.clear();
    AnimationRegistry::GetInstance().PurgeStale();
    ConversationZoominSurface& leftOnly = Keep(Load<ConversationZoominSurface>("story/talk_left_only/"));
    EXPECT_EQ(FatalMessageOf([&leftOnly] { leftOnly.Activate(); }),
              "Can not locate animation with name AvatarMove");
}

}  // namespace
