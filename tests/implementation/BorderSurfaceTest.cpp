// The border around an owner's rectangle, and the zoom-ins it frames.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/visualitem/Image.h"
#include "engine/visualitem/VisualItemManager.h"
#include "implementation/BorderSurface.h"
#include "implementation/GameEntry.h"
#include "implementation/GameWindow.h"
#include "implementation/WidgetTestKit.h"
#include "implementation/ZoominButtonSurface.h"
#include "implementation/surfaces/hud/HudLink.h"

using namespace lantern_works;
using KS50::TPoint;
using KS50::TRect;

namespace {

struct BorderEventLog {
    explicit BorderEventLog(surface_test::Lines* lines) : lines(lines) {}
    void CloseAsked(BasicSurface::Ptr surface) {
        lines->push_back("close asked " + std::string(surface->GetName().c_str()));
    }
    void Skip() { lines->push_back("skip"); }
    void Clicked(BasicSurface::Ptr, VisualItemSet* set) {
        lines->push_back(std::string("clicked ") + set->GetName().c_str());
    }
    surface_test::Lines* lines;
};

class BorderSurfaceTest : public widget_test::WidgetTest {
protected:
    void SetUp() override {
        widget_test::WidgetTest::SetUp();
        ServeBorder("fixture/border/");
        game_test::ServeFile("fixture/room/surface.lua",
                             game_test::ReadFixture(KS50_TEST_DIR "/fixtures/room/surface.lua"));
        Texture("fixture/room/images/pic.png", 64, 32);
    }
    void TearDown() override {
        owner.reset();
        border.reset();
        widget_test::WidgetTest::TearDown();
    }
    boost::shared_ptr<BorderSurface> MakeBorder() {
        boost::shared_ptr<BorderSurface> made = boost::make_shared<BorderSurface>("fixture/border/");
        made->SetName("border");
        return made;
    }
    // The owner with a border over it, loaded, shown and active at rect.
    template <class S>
    boost::shared_ptr<S> Own(boost::shared_ptr<S> surface, const TRect& rect) {
        surface->SetName("owner");
        border = MakeBorder();
        surface->SetOverSurface(border);
        surface->LoadRecursive();
        surface->SetRectangle(rect);
        surface->Activate();
        owner = surface;
        return surface;
    }
    VisualItemSet* Set(const char* name) { return border->GetVisualItemManager()->GetSet(name, false); }
    void Click(const TPoint& down, const TPoint& up) {
        bool handled = false;
        owner->RouteMouseDown(down, handled);
        pressHandled = handled;
        handled = false;
        owner->RouteMouseUp(up, handled);
    }

    boost::shared_ptr<BasicSurface> owner;
    boost::shared_ptr<BorderSurface> border;
    bool pressHandled = false;
};

TEST_F(BorderSurfaceTest, TheFrameFollowsItsOwner) {
    Own(boost::make_shared<surface_test::RecordingSurface>("owner", &hooks), TRect(100, 100, 300, 200));
    EXPECT_TRUE(border->IsInputEverywhere());
    EXPECT_EQ(border->GetFrameRect(), TRect(94, 94, 306, 206));
    for (const char* set :
         {"border_pr_buttonclose", "border_pr_buttonclosehover", "border_pr_buttonclosecl"}) {
        EXPECT_EQ(Set(set)->GetItem(0)->image->GetPosition(false), KS50::TVec2(200, 206)) << set;
    }
    EXPECT_EQ(Set("txtClose")->GetItem(0)->textRect.left, 150);
    EXPECT_EQ(Set("txtClose")->GetItem(0)->textRect.top, 196);
    // The header plate hangs from the top edge; the title sits in its lower
    // right half, 15 pixels up.
    EXPECT_EQ(Set("border_pr_header")->GetItem(0)->image->GetPosition(false), KS50::TVec2(200, 111));
    EXPECT_EQ(Set("txtTitle")->GetItem(0)->textRect, TRect(90, 96, 310, 114));
    // The frame pieces are drawn from their pictures, never as items; the
    // Close button shows, its label, the header and the Skip parts do not.
    for (const char* set :
         {"border_pr_bordertopleft", "border_pr_borderleft", "border_pr_header", "txtClose", "txtSkip",
          "border_pr_skippanel", "border_pr_statuspanel", "border_pr_buttonclosehover"}) {
        EXPECT_FALSE(Set(set)->IsEnabled()) << set;
    }
    EXPECT_TRUE(Set("border_pr_buttonclose")->IsEnabled());

    owner->SetRectangle(TRect(0, 0, 50, 50));
    EXPECT_EQ(border->GetFrameRect(), TRect(-6, -6, 56, 56));
    EXPECT_EQ(Set("border_pr_buttonclose")->GetItem(0)->image->GetPosition(false), KS50::TVec2(25, 56));

    border->SetTitle("A title");
    EXPECT_TRUE(Set("border_pr_header")->IsEnabled());
    EXPECT_EQ(Set("txtTitle")->GetItem(0)->GetText(), "A title");
    border->SetTitle("");
    EXPECT_FALSE(Set("border_pr_header")->IsEnabled());
    EXPECT_FALSE(Set("txtTitle")->IsEnabled());
    border->SetCloseVisible(true);
    EXPECT_TRUE(Set("txtClose")->IsEnabled());
    border->SetSkipVisible(true);
    EXPECT_TRUE(Set("txtSkip")->IsEnabled());
    EXPECT_TRUE(Set("border_pr_skippanel")->IsEnabled());
}

// An owner at the end of the integer range: the frame, its buttons, its title
// and its drawn pieces stop at the range's ends, as moves do, with no integer
// overflow on the way (the sanitizer build checks that).
TEST_F(BorderSurfaceTest, AFrameAtTheIntegerEdgeStopsThere) {
    const int32_t kMax = INT32_MAX;
    const int32_t kMin = INT32_MIN;
    Own(boost::make_shared<surface_test::RecordingSurface>("owner", &hooks), TRect(100, 100, 300, 200));
    border->SetTitle("A title");
    const struct {
        TRect owner;
        TRect frame;
    } cases[] = {
        // The frame grows by 6: the edge value fits exactly, one step past stops.
        {TRect(0, 0, kMax - 6, kMax - 6), TRect(-6, -6, kMax, kMax)},
        {TRect(0, 0, kMax - 5, kMax - 5), TRect(-6, -6, kMax, kMax)},
        {TRect(kMin + 6, kMin + 6, 0, 0), TRect(kMin, kMin, 6, 6)},
        {TRect(kMin + 5, kMin + 5, 0, 0), TRect(kMin, kMin, 6, 6)},
        {TRect(kMax - 100, kMax - 50, kMax, kMax), TRect(kMax - 106, kMax - 56, kMax, kMax)},
        {TRect(kMin, kMin, kMin + 100, kMin + 50), TRect(kMin, kMin, kMin + 106, kMin + 56)},
        // Wider than an int32 can measure.
        {TRect(kMin, kMin, kMax, kMax), TRect(kMin, kMin, kMax, kMax)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.owner.left << "," << c.owner.top << "," << c.owner.right << "," << c.owner.bottom);
        owner->SetRectangle(c.owner);
        EXPECT_EQ(border->GetFrameRect(), c.frame);
        Open2d();
        border->RenderContent();
        Close2d();
    }
    // The widest frame's Close button sits at its middle, and the title below
    // a header plate past the top stops at the top.
    EXPECT_EQ(Set("border_pr_buttonclose")->GetItem(0)->image->GetPosition(false).x, 0.0f);
    owner->SetRectangle(TRect(kMin, kMin, kMin + 100, kMin + 50));
    EXPECT_EQ(Set("txtTitle")->GetItem(0)->textRect.top, kMin);
}

TEST_F(BorderSurfaceTest, CloseClicksOnlyOnAPressAndReleaseOverIt) {
    Own(boost::make_shared<surface_test::RecordingSurface>("owner", &hooks), TRect(100, 100, 300, 200));
    BorderEventLog log(&sounds);
    Subscribe(owner->GetCloseAskedEvent(),
              new ParametricHandler<BorderEventLog, BasicSurface::Ptr>(&log, &BorderEventLog::CloseAsked));
    // Released off the button: nothing. The button lies outside the owner's
    // rectangle and the border's own: the border takes input everywhere.
    Click(TPoint(200, 206), TPoint(400, 400));
    EXPECT_TRUE(pressHandled);
    EXPECT_TRUE(sounds.empty());
    Click(TPoint(200, 206), TPoint(210, 210));
    EXPECT_EQ(sounds, (surface_test::Lines{"dialog_out", "button_click3", "close asked owner"}));
    EXPECT_NE(owner->GetVisibility(), SurfaceVisibility::kShown);
}

TEST_F(BorderSurfaceTest, AZoominWithoutABorderBuildsAndActivates) {
    boost::shared_ptr<ZoominSurface> bare = boost::make_shared<ZoominSurface>("fixture/room/");
    bare->LoadRecursive();
    bare->Activate();
    boost::shared_ptr<ZoominSurface> plain = boost::make_shared<ZoominSurface>("fixture/room/");
    plain->SetOverSurface(boost::make_shared<VisualItemSurface>("fixture/room/"));
    plain->LoadRecursive();
    plain->Activate();
    for (const boost::shared_ptr<ZoominSurface>& zoom : {bare, plain}) {
        zoom->SetSkipButtonVisible(true);
        zoom->SetCloseButtonVisible(false);
        EXPECT_FALSE(zoom->IsSkipButtonVisible());
        EXPECT_TRUE(zoom->IsKindOf(SurfaceKind::kZoominSurface));
        EXPECT_TRUE(zoom->IsKindOf(SurfaceKind::kGameplaySurface));
        EXPECT_TRUE(zoom->IsZoomin());
    }
}

TEST_F(BorderSurfaceTest, SkipRaisesSkipRequestedOncePerClick) {
    boost::shared_ptr<ZoominSurface> zoom =
        Own(boost::make_shared<ZoominSurface>("fixture/room/"), TRect(100, 100, 300, 200));
    EXPECT_TRUE(border->IsCloseVisible());
    EXPECT_FALSE(zoom->IsSkipButtonVisible());
    // The skip panel (140 x 100, its plate below the Close button) is
    // centred 44 pixels below the button's centre, (200, 206); its left end
    // is clear of the button.
    const TPoint skip(140, 228);
    Click(skip, skip);
    zoom->SetSkipButtonVisible(true);
    EXPECT_TRUE(zoom->IsSkipButtonVisible());
    Click(skip, skip);
    BorderEventLog log(&sounds);
    Subscribe(zoom->GetSkipRequestedEvent(), new SimpleHandler<BorderEventLog>(&log, &BorderEventLog::Skip));
    Click(skip, skip);
    Click(skip, skip);
    EXPECT_EQ(sounds, (surface_test::Lines{"skip", "skip"}));
    // Each activation shows Close again.
    border->SetCloseVisible(false);
    zoom->Activate();
    EXPECT_TRUE(border->IsCloseVisible());
}

// A zoom-in with a button on its lamp, the set it also reports clicks of.
class LampZoomin : public ZoominButtonSurface {
public:
    using ZoominButtonSurface::ZoominButtonSurface;
    void Initialize() override {
        ZoominButtonSurface::Initialize();
        buttons.push_back(ItemButton::Create("lamp", true, *visualItemManager, "room_pr_lamp", "", "", "", "",
                                             "", nullptr));
    }
};

TEST_F(BorderSurfaceTest, AButtonTakesThePressBeforeTheScene) {
    BorderEventLog log(&sounds);
    for (const bool withButton : {false, true}) {
        boost::shared_ptr<ZoominSurface> zoom = withButton
                                                    ? boost::make_shared<LampZoomin>("fixture/room/")
                                                    : boost::make_shared<ZoominSurface>("fixture/room/");
        Own(zoom, TRect(0, 0, 400, 300));
        Subscribe(
            zoom->GetSetClickedEvent(),
            new Parametric2Handler<BorderEventLog, BasicSurface::Ptr, VisualItemSet*>(&log, &BorderEventLog::Clicked));
        Click(TPoint(42, 36), TPoint(42, 36));
        EXPECT_TRUE(pressHandled);
    }
    EXPECT_EQ(sounds, surface_test::Lines{"clicked room_pr_lamp"});
}

TEST_F(BorderSurfaceTest, AZoominLetsAnAppearingSceneRun) {
    std::unique_ptr<GameWindow> window(new GameWindow());
    boost::shared_ptr<surface_test::RecordingSurface> scene = Make("scene");
    scene->SetContainerType(ContainerSurfaceType::kScene);
    window->GetContainer().AddSurface(scene);
    scene->SetVisibility(SurfaceVisibility::kAppearing);
    scene->SetPaused(true);
    boost::shared_ptr<ZoominSurface> zoom =
        Own(boost::make_shared<ZoominSurface>("fixture/room/"), TRect(100, 100, 300, 200));
    EXPECT_FALSE(scene->IsPaused());
    // A shown scene keeps its pause.
    scene->SetVisibility(SurfaceVisibility::kShown);
    scene->SetPaused(true);
    zoom->Activate();
    EXPECT_TRUE(scene->IsPaused());
    window.reset();
    EXPECT_EQ(GetGameWindow(), nullptr);
}

TEST_F(BorderSurfaceTest, HidingAZoominLeavesTheHudsMode) {
    struct ModeHud : HudLink {
        void SetHudMode(uint32_t mode) override { modes.push_back(mode); }
        std::vector<uint32_t> modes;
    } hud;
    const HudFinder previous = SetHudFinder([&hud] { return &hud; });
    boost::shared_ptr<ZoominSurface> zoom =
        Own(boost::make_shared<ZoominSurface>("fixture/room/"), TRect(100, 100, 300, 200));
    zoom->Show(false);
    EXPECT_TRUE(hud.modes.empty());
    // A screen that is not a zoom-in puts the HUD in map mode.
    boost::shared_ptr<GameplaySurface> screen = boost::make_shared<GameplaySurface>("fixture/room/");
    screen->LoadRecursive();
    screen->Show(false);
    EXPECT_EQ(hud.modes, std::vector<uint32_t>{5});
    SetHudFinder(previous);
}

}  // namespace
