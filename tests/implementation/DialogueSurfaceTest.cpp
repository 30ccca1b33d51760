// The dialogue layer: centring, dimming, forwarding, stacking and closing,
// and letting go of the contents it drops.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <memory>
#include <string>

#include "engine/visualitem/VisualItemManager.h"
#include "implementation/BorderSurface.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/WidgetTestKit.h"
#include "implementation/surfaces/DialogueSurface.h"

using namespace lantern_works;
using KS50::TPoint;
using KS50::TRect;
using surface_test::Lines;
using widget_test::TestContent;

namespace {

// Keeps its own lines, apart from the fixture's log, so that what the scene hears is not mixed
// with what a content hears.
struct SetLog {
    void Entered(BasicSurface::Ptr, VisualItemSet* set) {
        lines.push_back(std::string("entered ") + set->GetName().c_str());
    }
    Lines lines;
};

// Puts a scene and a dialogue layer in one container, with the scene's type active underneath.
// Contents are owned by the tests; the dialogue gets only raw pointers, and several tests are
// about what happens when either side goes first.
class DialogueSurfaceTest : public widget_test::WidgetTest {
protected:
    void SetUp() override {
        widget_test::WidgetTest::SetUp();
        ServeBorder("fixture/border/");
        game_test::ServeFile("fixture/dialogue/surface.lua",
                             surface_test::DataFile("surfaces/dialogue/surface.lua"));
        Texture("fixture/dialogue/images/dialog_dim.png", 16, 16);
        game_test::ServeFile("fixture/room/surface.lua",
                             game_test::ReadFixture(KS50_TEST_DIR "/fixtures/room/surface.lua"));
        Texture("fixture/room/images/pic.png", 64, 32);
        // The draw record outlives a single test, so it starts empty here.
        item_test::RecordingTexture::Draws().clear();

        scene = boost::make_shared<VisualItemSurface>("fixture/room/");
        scene->SetName("scene");
        scene->SetContainerType(ContainerSurfaceType::kScene);
        dialogue = boost::make_shared<DialogueSurface>("fixture/dialogue/");
        dialogue->SetName("dialogue");
        dialogue->SetContainerType(ContainerSurfaceType::kDialogue);
        // The factory's default rectangle: the whole screen.
        const BasicSurface::Ptr border = boost::make_shared<BorderSurface>("fixture/border/");
        border->SetRectangle(TRect(0, 0, 1024, 768));
        // The border is attached before LoadRecursive, which then loads it along with the
        // dialogue; it gets no load call of its own.
        dialogue->SetOverSurface(border);
        container.reset(new SurfaceContainer());
        container->AddSurface(scene);
        container->AddSurface(dialogue);
        scene->LoadRecursive();
        dialogue->LoadRecursive();
        // The scene is the type the container falls back to when the dialogue layer is popped.
        container->PushActiveType(ContainerSurfaceType::kScene);
    }
    void TearDown() override {
        // The container shares ownership of both surfaces, so they are destroyed only once it and
        // the fixture's own pointers have let go, and before the base fixture is torn down.
        container.reset();
        dialogue.reset();
        scene.reset();
        widget_test::WidgetTest::TearDown();
    }
    // The cast is unchecked and relies on SetUp having set a BorderSurface as the over surface.
    BorderSurface& Border() { return static_cast<BorderSurface&>(*dialogue->GetOverSurface()); }
    // Shared, so that the surface can tell when one has gone.
    boost::shared_ptr<TestContent> Content(int32_t width, int32_t height, const char* tag = "content") {
        return boost::make_shared<TestContent>(width, height, &log, tag);
    }
    // Opens the content as the callers do.
    void Open(const boost::shared_ptr<TestContent>& content) {
        // The content goes in first, so the layer already has its size and something to activate
        // when it comes to the front.
        dialogue->ShowContent(content.get());
        container->PushActiveSurface(dialogue);
    }
    // Counts the draws of one picture, by its exact path, since the record was last cleared.
    int DrawsOf(const std::string& texture) {
        int count = 0;
        for (const auto& call : item_test::RecordingTexture::Draws()) count += call.texture == texture;
        return count;
    }

    boost::shared_ptr<VisualItemSurface> scene;
    boost::shared_ptr<DialogueSurface> dialogue;
    std::unique_ptr<SurfaceContainer> container;
    Lines log;
};

TEST_F(DialogueSurfaceTest, AContentIsCentredFramedAndHeard) {
    boost::shared_ptr<TestContent> content = Content(501, 301);
    content->title = "Options";
    content->closeButton = false;
    Open(content);
    // The odd sizes leave half a pixel over, which goes to the left and top: (1024 - 501) / 2 =
    // 261.5 becomes 262, and (768 - 301) / 2 = 233.5 becomes 234. The frame then adds 6 on each
    // side.
    EXPECT_EQ(dialogue->GetRectangle(), TRect(262, 234, 763, 535));
    EXPECT_EQ(content->at, TPoint(262, 234));
    EXPECT_EQ(Border().GetFrameRect(), TRect(256, 228, 769, 541));
    EXPECT_EQ(Border().GetVisualItemManager()->GetSet("txtTitle", false)->GetItem(0)->GetText(), "Options");
    EXPECT_FALSE(Border().IsCloseVisible());
    EXPECT_EQ(sounds, Lines{"dialog_in fade 100"});
    // Installed, then activated with the layer it came to the front of.
    EXPECT_EQ(log, (Lines{"content activate", "content clock 2", "content activate"}));
    EXPECT_FALSE(dialogue->GetBackground()->IsEnabled());

    // Every pointer event is the dialog's: the scene's lamp hears nothing.
    SetLog sets;
    Subscribe(scene->GetSetEnteredEvent(),
              new Parametric2Handler<SetLog, BasicSurface::Ptr, VisualItemSet*>(&sets, &SetLog::Entered));
    scene->Activate();
    log.clear();
    // The point lies on the lamp and outside the content's rectangle, which starts at 262, 234.
    // The open dialogue takes the events all the same, without a hit test against its own area.
    EXPECT_TRUE(container->DispatchMouseMove(TPoint(42, 36)));
    EXPECT_TRUE(container->DispatchMouseDown(TPoint(42, 36)));
    container->DispatchMouseUp(TPoint(42, 36));
    EXPECT_EQ(log, (Lines{"content move", "content down", "content up"}));
    EXPECT_TRUE(sets.lines.empty());
}

// The room a content is given keeps its frame, its title and its Close button
// on the screen, each where it shows; a row more puts one of them off it.
TEST_F(DialogueSurfaceTest, TheRoomKeepsTheBorderOnTheScreen) {
    struct Asked : TestContent {
        using TestContent::TestContent;
        // Only records the room and leaves the height alone, so a content one row too tall really
        // does overshoot. The initial -1 shows up if the call never comes.
        void FitHeight(int32_t room) override { asked = room; }
        int32_t asked = -1;
    };
    const struct {
        const char* title;
        bool close;
        int32_t room;
    } cases[] = {{"Saves", true, 724}, {"", true, 724}, {"Saves", false, 755}, {"", false, 756}};
    // With Close, 724 rows put the frame at 16 to 752 and the button, centred on its lower edge,
    // fills the rest. Title alone: 755 rows give a frame from 1 to 768, and one more lifts the
    // header off the top. With neither, 756 rows make the frame exactly 0 to 768.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.title) + (c.close ? " with Close" : " without Close"));
        for (const int32_t extra : {0, 1}) {
            const boost::shared_ptr<Asked> content = boost::make_shared<Asked>(400, c.room + extra);
            content->title = c.title;
            content->closeButton = c.close;
            dialogue->ShowContent(content.get());
            // The room depends on the title and the Close button, not on the height the content
            // has: both passes must ask for the same value.
            EXPECT_EQ(content->asked, c.room);
            TRect reach = Border().GetFrameRect();
            for (const char* part : {"border_pr_header", "border_pr_buttonclose"}) {
                VisualItemSet* set = Border().GetVisualItemManager()->GetSet(part, false);
                // Parts that are switched off are left out, since they take no room on the screen.
                if (set->IsEnabled()) reach = TRect::Union(reach, set->GetItem(0)->GetImageRect());
            }
            // Checks both directions at once: the exact room must fit, and one row more must not.
            EXPECT_EQ(reach.top >= 0 && reach.bottom <= 768, extra == 0) << reach.top << " " << reach.bottom;
        }
    }
    // The last content died with its loop pass, so the dialogue is told to drop it.
    dialogue->ShowContent(nullptr);
}

TEST_F(DialogueSurfaceTest, TheBackgroundIsDrawnOnlyWhenTheContentWantsIt) {
    boost::shared_ptr<TestContent> content = Content(100, 100);
    Open(content);
    for (const bool wanted : {true, false}) {
        // The flag changes while the content is open, so the surface has to ask for it at each
        // render rather than once on showing.
        content->background = wanted;
        item_test::RecordingTexture::Draws().clear();
        log.clear();
        Open2d();
        dialogue->Render(RenderType::kAll);
        Close2d();
        // The border follows the same wish as the dimming: a content without a background gets no
        // frame either, but is itself still drawn.
        EXPECT_EQ(dialogue->ShouldRenderOverSurface(), wanted);
        EXPECT_EQ(DrawsOf("fixture/dialogue/images/dialog_dim.png") > 0, wanted);
        // The frame's corners come with the border.
        EXPECT_EQ(DrawsOf("fixture/border/images/border_topleft.png"), wanted ? 1 : 0);
        EXPECT_EQ(log, Lines{"content draw"});
    }
    // A 100 x 100 rectangle takes 7 x 7 tiles of 16 x 16.
    content->background = true;
    item_test::RecordingTexture::Draws().clear();
    Open2d();
    dialogue->Render(RenderType::kAll);
    Close2d();
    // 100 / 16 is 6.25, so a seventh tile is needed to cover the rest in each direction.
    EXPECT_EQ(DrawsOf("fixture/dialogue/images/dialog_dim.png"), 49);
}

TEST_F(DialogueSurfaceTest, WithoutAContentTheSurfaceDoesNothingOfItsOwn) {
    // The only owner is a temporary that dies at the end of this statement, so
    // ShowContent(nullptr) already meets a content that has gone.
    Open(Content(100, 100));
    dialogue->ShowContent(nullptr);
    EXPECT_EQ(dialogue->GetContent(), nullptr);
    EXPECT_EQ(dialogue->GetContentCount(), 0u);
    log.clear();
    item_test::RecordingTexture::Draws().clear();
    bool handled = false;
    dialogue->OnMouseMove(TPoint(300, 300), handled);
    EXPECT_FALSE(handled);
    // The flag is carried over from the move without a reset; it stays false only if neither call
    // claims the event.
    dialogue->OnMouseDown(TPoint(300, 300), handled);
    EXPECT_FALSE(handled);
    dialogue->Update();
    Open2d();
    dialogue->Render(RenderType::kAll);
    Close2d();
    EXPECT_TRUE(item_test::RecordingTexture::Draws().empty());
    EXPECT_TRUE(log.empty());
}

TEST_F(DialogueSurfaceTest, ReplaceStacksAndCloseMePopsTheLayer) {
    boost::shared_ptr<TestContent> first = Content(200, 100, "first");
    boost::shared_ptr<TestContent> second = Content(300, 200, "second");
    Open(first);
    EXPECT_EQ(container->GetActiveSurfaceType(), ContainerSurfaceType::kDialogue);
    // Replace puts the second content on top and keeps the first one below it, hence the count of
    // two. The rectangle is recomputed for 300 x 200: (1024 - 300) / 2 = 362 and (768 - 200) / 2 =
    // 284.
    first->Replace(second.get());
    EXPECT_EQ(dialogue->GetContent(), second.get());
    EXPECT_EQ(dialogue->GetContentCount(), 2u);
    EXPECT_EQ(dialogue->GetRectangle(), TRect(362, 284, 662, 484));
    log.clear();
    dialogue->Update();
    // Only the content on top is updated; the one below waits without a call.
    EXPECT_EQ(log, Lines{"second update"});
    // Closing the top content pops the whole layer and does not bring the first one back.
    second->Close();
    EXPECT_EQ(container->GetActiveSurfaceType(), ContainerSurfaceType::kScene);
    EXPECT_NE(dialogue->GetVisibility(), SurfaceVisibility::kShown);

    // A dropped content no longer reaches the surface.
    dialogue->SetVisibility(SurfaceVisibility::kShown);
    Open(second);
    EXPECT_FALSE(dialogue->Lists(first.get()));
    // The first content is no longer listed, so neither its Close nor its Replace may change the
    // layer or the count.
    first->Close();
    first->Replace(first.get());
    EXPECT_EQ(container->GetActiveSurfaceType(), ContainerSurfaceType::kDialogue);
    EXPECT_EQ(dialogue->GetContentCount(), 1u);
    // Removing a content cuts its link to the surface but, unlike Close, leaves the layer active,
    // now with nothing in it.
    dialogue->RemoveContent(second.get());
    second->Close();
    EXPECT_EQ(container->GetActiveSurfaceType(), ContainerSurfaceType::kDialogue);
    EXPECT_EQ(dialogue->GetContent(), nullptr);
}

TEST_F(DialogueSurfaceTest, AContentOutlivingTheSurfaceHearsNothingOfIt) {
    TestContent content(100, 100, &log);
    dialogue->ShowContent(&content);
    // Both owners have to let go before the surface is really destroyed.
    container.reset();
    dialogue.reset();
    EXPECT_TRUE(content.GetCloseEvent().empty());
    EXPECT_TRUE(content.GetReplaceEvent().empty());
    // With its events emptied this reaches nobody; a handler left behind would call into the
    // destroyed surface.
    content.Close();
}

TEST_F(DialogueSurfaceTest, ASharedContentThatWentIsNeverCalled) {
    boost::shared_ptr<TestContent> shared = Content(100, 100, "shared");
    Open(shared);
    // Drops the last owner while the surface still lists the content. Each call below has to
    // notice that it has gone before using the raw pointer, including the clearing of subscribers.
    shared.reset();
    log.clear();
    dialogue->Update();
    bool handled = false;
    dialogue->OnMouseMove(TPoint(10, 10), handled);
    Open2d();
    dialogue->Render(RenderType::kAll);
    Close2d();
    dialogue->ClearEventSubscribers();
    EXPECT_TRUE(log.empty());
}

}  // namespace
