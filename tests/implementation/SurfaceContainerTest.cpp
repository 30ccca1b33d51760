// The surface container over recording test surfaces built by the factory
// from "fixtures/container", on the driven clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/make_shared.hpp>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "core/foundation/TEvent.h"
#include "core/window/TModalWindow.h"
#include "engine/visualitem/TextureCache.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "engine/visualitem/VisualItemTestKit.h"
#include "implementation/SlideTransition.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/SurfaceFactory.h"
#include "implementation/SurfaceTestKit.h"
#include "implementation/VisualItemSurface.h"
#include "implementation/ZoomTransition.h"
#include "implementation/surfaces/hud/HudLink.h"

using namespace lantern_works;
using game_test::FatalMessageOf;
using KS50::TPoint;
using surface_test::Lines;

namespace {

typedef BasicSurface::Ptr Ptr;

// Notes its activation, refreshes and extended mouse events besides the
// recording surface's hooks; its tag is its root. A pointer press is noted
// with "*" when an earlier surface had handled it.
class TestSurface : public surface_test::RecordingSurface {
public:
    TestSurface(const KS50::str& root, Lines* log) : RecordingSurface(root.c_str(), log) {}

    void Activate() override {
        // The note is written before the base call, so whatever the base call causes lands after
        // it in the log. Tests that compare whole hook lists depend on this order.
        Note("activate");
        BasicSurface::Activate();
    }
    void Deactivate() override {
        Note("deactivate");
        BasicSurface::Deactivate();
    }
    // The refresh hook is replaced outright, with no base call, so a refresh of this surface
    // leaves one log line and has no other effect.
    void OnRefresh() override { Note("refresh"); }
    void OnExtendedMouse(const TPoint&, uint32_t) override { Note("extended"); }
    void OnMouseDown(const TPoint&, bool& handled) override {
        // The flag is read before this surface sets it, so the star reports earlier surfaces only.
        // With takeDown set and nothing handled yet, this surface writes "down" and the next one
        // visited writes "down*".
        Note(handled ? "down*" : "down");
        if (takeDown) handled = true;
    }
    // Content drawing is reduced to a log line, so the position of "draw" in the log shows when
    // the container rendered this surface.
    void RenderContent() override { Note("draw"); }
};

// A HUD surface whose link notes the clicks it hears.
class TestHud : public TestSurface, public HudLink {
public:
    using TestSurface::TestSurface;
    // The HUD kind is added on top of what the base already answers for, so checks for the other
    // kinds keep working.
    bool IsKindOf(int32_t kind) const override {
        return kind == SurfaceKind::kHudSurface || TestSurface::IsKindOf(kind);
    }
    void OnSetClicked(Ptr, VisualItemSet*) override { Note("heard click"); }
};

// Writes the container's event names, with what they carry.
struct ContainerListener {
    // The handlers point at this object, so it has to stay alive for as long as the container can
    // fire events. The fixture therefore lets the container go first, both in Start and in
    // TearDown.
    explicit ContainerListener(SurfaceContainer& container) : container(container) {
        typedef Parametric2Handler<ContainerListener, Ptr, VisualItemSet*> SetHandler;
        typedef ParametricHandler<ContainerListener, Ptr> SurfaceHandler;
        Subscribe(container.GetItemSetClickedEvent(), new SetHandler(this, &ContainerListener::Clicked));
        Subscribe(container.GetItemSetReleasedEvent(), new SetHandler(this, &ContainerListener::Released));
        Subscribe(container.GetItemSetEnteredEvent(), new SetHandler(this, &ContainerListener::Entered));
        Subscribe(container.GetItemSetHoveredEvent(), new SetHandler(this, &ContainerListener::Hovered));
        Subscribe(container.GetItemSetLeftEvent(), new SetHandler(this, &ContainerListener::Left));
        Subscribe(container.GetSurfaceActivatedEvent(), new SurfaceHandler(this, &ContainerListener::Activated));
        Subscribe(container.GetSurfaceDeactivatedEvent(), new SurfaceHandler(this, &ContainerListener::Deactivated));
        Subscribe(container.GetSurfaceExchangedEvent(), new SurfaceHandler(this, &ContainerListener::Exchanged));
        Subscribe(container.GetSurfaceReadyEvent(), new SurfaceHandler(this, &ContainerListener::Ready));
        Subscribe(container.GetSurfaceLoadedEvent(), new SurfaceHandler(this, &ContainerListener::Loaded));
        Subscribe(container.GetSurfaceDestroyedEvent(),
                  new ParametricHandler<ContainerListener, KS50::str>(this, &ContainerListener::Destroyed));
        Subscribe(container.GetExtendedMouseEvent(),
                  new Parametric2Handler<ContainerListener, const TPoint&, uint32_t>(this, &ContainerListener::Extended));
        Subscribe(container.GetSurfaceVisibilityChangedEvent(),
                  new Parametric2Handler<ContainerListener, Ptr, SurfaceVisibility::Visibility>(
                      this, &ContainerListener::Visibility));
        Subscribe(container.GetTransitionStateChangedEvent(),
                  new SimpleHandler<ContainerListener>(this, &ContainerListener::TransitionState));
    }

    void Add(const std::string& line) { lines.push_back(line); }
    // The surface is dereferenced without a check, so an event carrying an empty pointer would
    // crash here and not produce a line.
    static std::string NameOf(const Ptr& surface) { return surface->GetName().c_str(); }
    void Clicked(Ptr s, VisualItemSet*) { Add("ItemSetClicked " + NameOf(s)); }
    void Released(Ptr s, VisualItemSet*) { Add("ItemSetReleased " + NameOf(s)); }
    void Entered(Ptr s, VisualItemSet*) { Add("ItemSetEntered " + NameOf(s)); }
    void Hovered(Ptr s, VisualItemSet*) { Add("ItemSetHovered " + NameOf(s)); }
    void Left(Ptr s, VisualItemSet*) { Add("ItemSetLeft " + NameOf(s)); }
    void Activated(Ptr s) { Add("SurfaceActivated " + NameOf(s)); }
    void Deactivated(Ptr s) { Add("SurfaceDeactivated " + NameOf(s)); }
    void Exchanged(Ptr s) { Add("SurfaceExchanged " + NameOf(s)); }
    void Ready(Ptr s) { Add("SurfaceReady " + NameOf(s)); }
    void Loaded(Ptr s) { Add("SurfaceLoaded " + NameOf(s)); }
    void Destroyed(KS50::str name) { Add(std::string("SurfaceDestroyed ") + name.c_str()); }
    // The y coordinate is not written. Point (5, 7) with parameter 6 gives "ExtendedMouse 5 6".
    void Extended(const TPoint& p, uint32_t parameter) {
        Add("ExtendedMouse " + std::to_string(p.x) + " " + std::to_string(parameter));
    }
    // The visibility is written as its enum number, so the expected lines in the tests end in a
    // digit: a hidden hud gives "SurfaceVisibilityChanged hud 0".
    void Visibility(Ptr s, SurfaceVisibility::Visibility v) {
        Add("SurfaceVisibilityChanged " + NameOf(s) + " " + std::to_string(v));
    }
    // This event carries no state, so the container is asked while the event is being fired. The
    // word therefore shows what listeners would see at that very moment.
    void TransitionState() {
        Add(std::string("TransitionStateChanged ") + (container.IsTransitionRunning() ? "running" : "still"));
    }
    // How many lines start with the event's name.
    int Count(const std::string& event) const {
        // This is a plain prefix match. "SurfaceExchanged" counts the exchanges of all surfaces
        // and "SurfaceExchanged zoom_b" those of one, but "SurfaceActivated hud" would also count
        // a line for hud_link.
        return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.compare(0, event.size(), event) == 0;
        }));
    }

    // This refers to the container the listener was made for and dangles once that container is
    // reset. Only TransitionState reads it after construction.
    SurfaceContainer& container;
    Lines lines;
};

// Each test calls Start to get a fresh container and a listener on it. It then compares two logs:
// hooks, written by the surfaces themselves, and listener->lines, written from the container's
// events.
class SurfaceContainerTest : public surface_test::SurfaceTest {
protected:
    void SetUp() override {
        surface_test::SurfaceTest::SetUp();
        surface_test::ServeFixtureFolder(KS50_TEST_DIR "/fixtures/container");
        // This script is read from another fixture folder and served under the path
        // "fixture/room", next to the picture inserted below.
        game_test::ServeFile("fixture/room/surface.lua",
                             game_test::ReadFixture(KS50_TEST_DIR "/fixtures/room/surface.lua"));
        // Held here: each new layer lets the cache drop what only it holds.
        picture = item_test::RecordingTexture::Make("pic.png", 64, 32);
        TextureCache::Insert("fixture/room/images/pic.png", picture);
        // Registering a type hands back the creator it replaces. It is kept so that TearDown can
        // put it back, as the new creator captures this fixture and must not stay registered after
        // it.
        previousTest = SurfaceFactory::RegisterSurfaceType("test_surface", [this](const KS50::str& root) {
            const boost::shared_ptr<TestSurface> surface = boost::make_shared<TestSurface>(root, &hooks);
            // Only the surface whose root is "slow" starts out not ready. Tests set its ready flag
            // by hand to choose the moment at which loading ends.
            surface->ready = root != "slow";
            return Ptr(surface);
        });
        previousHud = SurfaceFactory::RegisterSurfaceType("test_hud", [this](const KS50::str& root) {
            return Ptr(boost::make_shared<TestHud>(root, &hooks));
        });
    }
    void TearDown() override {
        // The container goes first, while the listener and the hook log that its surfaces write to
        // are still alive. Left to the destructor, members would go in reverse order of
        // declaration, and the listener would be gone before the container.
        container.reset();
        picture.reset();
        SurfaceFactory::RegisterSurfaceType("test_surface", previousTest);
        SurfaceFactory::RegisterSurfaceType("test_hud", previousHud);
        SurfaceFactory::Destroy();
        surface_test::SurfaceTest::TearDown();
    }

    // A container holding the listed surfaces, as a window's list builds it,
    // in the window given.
    SurfaceContainer& Start(const std::list<std::string>& names, KS50::TWindow* window = nullptr) {
        // Replacing the container destroys the old one while its own listener still exists. The
        // two resets must stay in this order, because the old container's handlers point at the
        // old listener.
        container.reset(new SurfaceContainer(window));
        listener.reset(new ContainerListener(*container));
        // For scene_a and hud the text becomes "{ Surfaces = { 'scene_a', 'hud', } }". Lua accepts
        // the trailing comma, so the last name needs no special case, and an empty list works too.
        std::string list = "{ Surfaces = { ";
        for (const std::string& name : names) list += "'" + name + "', ";
        std::unique_ptr<KS50::TLuaTable> table = Table(list + "} }");
        SurfaceFactory::Instance().LoadSurfaceList(*container, *table);
        // Building the layers may write to both logs. They are emptied here so that a test sees
        // only what it causes itself.
        hooks.clear();
        listener->lines.clear();
        return *container;
    }
    // The cast is unchecked, so this is only for layers made by the two creators registered in
    // SetUp, not for the "visual" surface. After an exchange the same number gives the incoming
    // surface, so a reference taken earlier still means the old one.
    TestSurface& Layer(int type) {
        return static_cast<TestSurface&>(*container->GetSurfaceByType(ContainerSurfaceType::Type(type)));
    }
    // Updates the container n times, 30 ms apart.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // The clock moves before the update, so the very first update already sees 30 ms gone
            // by. Frames(40) covers 1200 ms.
            Advance(30);
            container->Update();
        }
    }
    std::list<KS50::str> Names(std::initializer_list<const char*> names) {
        return std::list<KS50::str>(names.begin(), names.end());
    }

    // Tests can reset this early to check what happens afterwards. A reference returned by Start
    // is dead from then on.
    std::unique_ptr<SurfaceContainer> container;
    std::unique_ptr<ContainerListener> listener;
    boost::shared_ptr<KS50::TTexture> picture;
    SurfaceCreator previousTest;
    SurfaceCreator previousHud;
};

TEST_F(SurfaceContainerTest, LayersKeepTheListOrderAndRefuseDoubles) {
    SurfaceContainer& c = Start({"scene_a", "hud", "zoom_a"});
    ASSERT_EQ(c.GetPairs().size(), 3u);
    // The type belongs to the surface and not to its place in the list: other tests start with
    // scene_a and zoom_a alone, and the zoom is still layer 3.
    EXPECT_EQ(c.GetPairs()[0].type, 1);
    EXPECT_EQ(c.GetPairs()[1].type, 2);
    EXPECT_EQ(c.GetPairs()[2].type, 3);
    // scene_b wants the scene layer, which scene_a already holds, so it is refused because of its
    // type although it is a different surface.
    const Ptr other = SurfaceFactory::Instance().LoadSurfaceByName("scene_b");
    EXPECT_EQ(FatalMessageOf([&] { c.AddSurface(other); }),
              "Surface with given type allready exists in container");
    const Ptr hud = c.GetSurfaceByType(ContainerSurfaceType::kHud);
    // Moving the hud to the unused type 5 gets it past the check for a taken type. What refuses it
    // now is the check for the same surface being added twice.
    hud->SetContainerType(ContainerSurfaceType::Type(5));
    EXPECT_EQ(FatalMessageOf([&] { c.AddSurface(hud); }), "Surface is allready enqued in surface container");
    EXPECT_EQ(c.GetPairs().size(), 3u);
}

TEST_F(SurfaceContainerTest, LookupsIgnoreCaseInTheLayersOnly) {
    SurfaceContainer& c = Start({"scene_a", "hud"});
    // The prepared zoom is held outside the layers, so the lookups below can tell the two places
    // apart: layer names match in any case, prepared names only exactly.
    c.PrepareSurface("zoom_a");
    EXPECT_EQ(c.GetSurfaceByName("SCENE_A"), c.GetSurfaceByType(ContainerSurfaceType::kScene));
    EXPECT_EQ(c.FindSurface("Scene_A"), c.GetSurfaceByType(ContainerSurfaceType::kScene));
    ASSERT_TRUE(c.FindSurface("zoom_a"));
    // With the extra true a miss gives an empty result. The same lookup without it is fatal, as
    // the table below shows.
    EXPECT_FALSE(c.FindSurface("Zoom_A", true));
    EXPECT_EQ(c.GetTypeOfSurface(c.FindSurface("hud")), ContainerSurfaceType::kHud);
    EXPECT_EQ(c.GetTypeOfSurface(c.FindSurface("zoom_a"), true), 0);
    EXPECT_TRUE(c.GetSurface<TestSurface>(ContainerSurfaceType::kHud));
    // A layer that exists but has another class gives an empty pointer and no fatal error, even
    // without the tolerant flag.
    EXPECT_FALSE(c.GetSurface<VisualItemSurface>(ContainerSurfaceType::kHud));
    EXPECT_FALSE(c.GetSurface<TestSurface>(ContainerSurfaceType::kZoomin, true));
    // These are the strict forms of the lookups. The messages are compared letter for letter,
    // spelling included, so changing a text in the container means changing it here too.
    const struct {
        std::function<void()> call;
        const char* message;
    } misses[] = {
        {[&] { c.FindSurface("Zoom_A"); }, "Can not find surface by name Zoom_A"},
        {[&] { c.GetSurfaceByName("zoom_a"); }, "Can not locate surface by name zoom_a"},
        {[&] { c.GetSurfaceByType(ContainerSurfaceType::kZoomin); }, "Can not locate surface by type"},
        {[&] { c.GetTypeOfSurface(c.FindSurface("zoom_a")); }, "Can not locate surface by pointer"},
        {[&] { c.PushActiveType(ContainerSurfaceType::kZoomin); }, "Can not locate surface by type"},
        {[&] { c.RequestExchange("orphan", TPoint(), true); },
         "We didn't find sutitable ContainerSurfaceType for this surface"},
    };
    for (const auto& miss : misses) EXPECT_EQ(FatalMessageOf(miss.call), miss.message);
}

TEST_F(SurfaceContainerTest, WithoutAnActiveLayerNothingIsActiveOrDrawn) {
    SurfaceContainer& c = Start({"scene_a", "hud"});
    EXPECT_FALSE(c.GetActiveSurface());
    EXPECT_FALSE(c.IsActiveSurfaceReady());
    EXPECT_EQ(c.GetActiveSurfaceType(), 0);
    // With an empty stack, drawing and both ways of popping do nothing at all. The two logs
    // staying empty proves that no event is fired either.
    c.Render();
    c.PopActiveType();
    c.PopActiveTypeIfTop(ContainerSurfaceType::kScene);
    EXPECT_TRUE(hooks.empty());
    EXPECT_TRUE(listener->lines.empty());
}

TEST_F(SurfaceContainerTest, TheActiveStack) {
    // Two modal windows are stacked, and the container's window is a child of the upper one. When
    // the last layer goes, the game window should close and this one should come to the top.
    KS50::TModalWindow* below = new KS50::TModalWindow();
    below->SetName("below");
    windowManager->PushModal(below);
    KS50::TModalWindow* game = new KS50::TModalWindow();
    game->SetName("game_window");
    windowManager->PushModal(game);
    KS50::TWindow* window = new KS50::TWindow();
    game->AddChild(window, false);

    SurfaceContainer& c = Start({"scene_a", "hud", "zoom_a"}, window);
    c.PushActiveType(ContainerSurfaceType::kScene);
    EXPECT_EQ(hooks, Lines{"scene_a:activate"});
    hooks.clear();
    // The top again: nothing.
    c.PushActiveType(ContainerSurfaceType::kScene);
    EXPECT_TRUE(hooks.empty());
    // A type may be on the stack more than once as long as it is not pushed directly onto itself,
    // so this ends as scene, zoom, scene. The expected log also holds a "zoom_a:draw", although
    // the test itself never renders.
    c.PushActiveSurface(c.FindSurface("zoom_a"));
    c.PushActiveType(ContainerSurfaceType::kScene);
    EXPECT_EQ(hooks, (Lines{"scene_a:deactivate", "zoom_a:activate", "zoom_a:draw", "zoom_a:deactivate",
                            "scene_a:activate"}));
    EXPECT_EQ(c.GetActiveTypes(), (std::deque<ContainerSurfaceType::Type>{ContainerSurfaceType::kScene,
                                                                          ContainerSurfaceType::kZoomin,
                                                                          ContainerSurfaceType::kScene}));
    EXPECT_EQ(c.GetActiveSurfaceType(), ContainerSurfaceType::kScene);

    // A close request of any layer pops the top; the popped surface stays
    // visible, the new top hears of it twice.
    hooks.clear();
    listener->lines.clear();
    // The hud is a layer but was never pushed. Its request still takes off the top entry, so the
    // stack goes from scene, zoom, scene to scene, zoom.
    c.GetSurfaceByType(ContainerSurfaceType::kHud)->RequestClose();
    EXPECT_EQ(Layer(1).GetVisibility(), SurfaceVisibility::kShown);
    EXPECT_TRUE(Layer(1).IsPaused());
    EXPECT_EQ(listener->Count("SurfaceDeactivated scene_a"), 2);
    EXPECT_EQ(listener->Count("SurfaceActivated zoom_a"), 2);
    EXPECT_EQ(c.GetActiveSurfaceType(), ContainerSurfaceType::kZoomin);
    // The top is the zoom, so asking to pop the scene changes nothing, even though a scene entry
    // lies below it. The next call names the real top and does pop it, leaving one scene entry.
    c.PopActiveTypeIfTop(ContainerSurfaceType::kScene);
    EXPECT_EQ(c.GetActiveSurfaceType(), ContainerSurfaceType::kZoomin);
    c.PopActiveTypeIfTop(ContainerSurfaceType::kZoomin);
    EXPECT_EQ(c.GetActiveSurfaceType(), ContainerSurfaceType::kScene);
    EXPECT_EQ(windowManager->GetTopModalWindow(), game);
    // The last layer closes the container's own modal window.
    c.PopActiveType();
    EXPECT_TRUE(c.GetActiveTypes().empty());
    EXPECT_EQ(windowManager->GetTopModalWindow(), below);
}

// A window over the game (a pause screen) closed by something else keeps
// hearing events until its deletion: its last layer then closes nothing,
// not the game window that is on top by then. Open, it closes its own
// window, with what lies over it.
TEST_F(SurfaceContainerTest, TheLastLayerClosesItsOwnWindowOnlyWhileThatIsOpen) {
    // Both rounds must end with the game window on top. In one, the last pop closes "pause"
    // together with "over"; in the other, "pause" is closed beforehand and the pop must leave the
    // game window alone.
    for (const bool closedBefore : {false, true}) {
        SCOPED_TRACE(closedBefore);
        KS50::TModalWindow* game = new KS50::TModalWindow();
        game->SetName("game_window");
        windowManager->PushModal(game);
        KS50::TModalWindow* pause = new KS50::TModalWindow();
        pause->SetName("pause");
        windowManager->PushModal(pause);
        KS50::TWindow* window = new KS50::TWindow();
        pause->AddChild(window, false);
        KS50::TModalWindow* over = new KS50::TModalWindow();
        over->SetName("over");
        windowManager->PushModal(over);
        SurfaceContainer& c = Start({"scene_a"}, window);
        c.PushActiveType(ContainerSurfaceType::kScene);
        if (closedBefore) windowManager->DoPopModal("pause");
        c.PopActiveType();
        EXPECT_EQ(windowManager->GetTopModalWindow(), game);
        // The container goes before the game window is popped, so that the next round starts
        // without it and without windows left over from this one.
        container.reset();
        windowManager->DoPopModal("game_window");
    }
}

TEST_F(SurfaceContainerTest, EachSurfaceEventFiresItsContainerEventOnce) {
    SurfaceContainer& c = Start({"scene_a", "hud", "visual"});
    c.PushActiveType(ContainerSurfaceType::kScene);
    const boost::shared_ptr<VisualItemSurface> visual =
        c.GetSurface<VisualItemSurface>(ContainerSurfaceType::Type(4));
    ASSERT_TRUE(visual);
    VisualItemSet* lamp = visual->GetVisualItemManager()->GetSet("room_pr_lamp", false);
    TestSurface& hud = Layer(2);
    // The rows run in order on one container and build on each other. The zoom prepared by the
    // SurfaceLoaded row is the one destroyed later, "slow" must have been prepared before that,
    // and the last row ends the transition started by the row before it. Moving a row can break
    // its neighbours.
    const struct {
        const char* event;
        std::function<void()> setUp;
        std::function<void()> trigger;
    } rows[] = {
        {"ItemSetClicked visual", nullptr, [&] { visual->OnSetClicked(lamp); }},
        {"ItemSetReleased visual", nullptr, [&] { visual->OnSetReleased(lamp); }},
        {"ItemSetEntered visual", nullptr, [&] { visual->OnSetEntered(lamp); }},
        {"ItemSetHovered visual", nullptr, [&] { visual->OnSetHovered(lamp); }},
        {"ItemSetLeft visual", nullptr, [&] { visual->OnSetLeft(lamp); }},
        {"SurfaceActivated hud", nullptr, [&] { hud.Activate(); }},
        {"SurfaceDeactivated hud", nullptr, [&] { hud.Deactivate(); }},
        {"SurfaceExchanged scene_c", [&] { c.RequestExchange("scene_c", TPoint(), true); },
         [&] { Frames(40); }},
        {"SurfaceLoaded zoom_a", nullptr, [&] { c.PrepareSurface("zoom_a"); }},
        {"SurfaceReady slow", [&] { c.PrepareSurface("slow"); },
         [&] {
             // The container finds out about readiness in its update, so setting the flag alone
             // fires nothing.
             static_cast<TestSurface&>(*c.FindSurface("slow")).ready = true;
             c.Update();
         }},
        {"SurfaceDestroyed zoom_a", nullptr, [&] { c.PrepareSurfaces(Names({"slow"})); }},
        {"ExtendedMouse 5 6", nullptr, [&] { c.DispatchExtendedMouse(TPoint(5, 7), 6); }},
        {"SurfaceVisibilityChanged hud 0", nullptr, [&] { hud.SetVisibility(SurfaceVisibility::kHidden); }},
        // Prepared by the list, then given the layer: subscribed twice,
        // heard once.
        {"SurfaceVisibilityChanged scene_b 0",
         [&] {
             c.PrepareSurfaces(Names({"scene_b"}));
             c.RequestExchange("scene_b", TPoint(), true);
             // These 60 frames are 1800 ms, time for the old scene to leave and scene_b to take
             // its layer before the trigger hides it.
             Frames(60);
         },
         [&] { c.FindSurface("scene_b")->SetVisibility(SurfaceVisibility::kHidden); }},
        {"TransitionStateChanged running", nullptr, [&] { hud.Show(true); }},
        {"TransitionStateChanged still", nullptr, [&] { hud.SetVisibility(SurfaceVisibility::kShown); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.event);
        // The set-up runs before the lines are cleared, so events it fires itself, such as those
        // of a whole exchange, do not count towards the row.
        if (row.setUp) row.setUp();
        listener->lines.clear();
        row.trigger();
        EXPECT_EQ(listener->Count(row.event), 1);
    }
}

TEST_F(SurfaceContainerTest, TheHudHearsClicksWhileItHoldsItsLayer) {
    SurfaceContainer& c = Start({"scene_a", "hud_link", "visual"});
    const boost::shared_ptr<VisualItemSurface> visual =
        c.GetSurface<VisualItemSurface>(ContainerSurfaceType::Type(4));
    VisualItemSet* lamp = visual->GetVisualItemManager()->GetSet("room_pr_lamp", false);
    visual->OnSetClicked(lamp);
    EXPECT_EQ(hooks, Lines{"hud_link:heard click"});
    hooks.clear();
    // The link must lose the clicks because it lost the layer. The check that hud_link can still
    // be found makes sure that the silence is not just due to its having been destroyed.
    c.RequestExchange("hud", TPoint(), true);
    Frames(2);
    ASSERT_EQ(c.FindSurface("hud_link")->GetName(), "hud_link");
    EXPECT_EQ(c.GetSurfaceByType(ContainerSurfaceType::kHud)->GetName(), "hud");
    hooks.clear();
    listener->lines.clear();
    visual->OnSetClicked(lamp);
    EXPECT_TRUE(hooks.empty());
    // The container's own event still fires after the exchange; only the link to the old HUD
    // surface is cut.
    EXPECT_EQ(listener->Count("ItemSetClicked"), 1);
}

TEST_F(SurfaceContainerTest, AHiddenLayerExchangesInTheNextUpdate) {
    SurfaceContainer& c = Start({"scene_a", "zoom_a"});
    c.PushActiveType(ContainerSurfaceType::kScene);
    // The zoom was never shown, so there is nothing to fade out. Even so, the request only records
    // the exchange, and the layer keeps zoom_a until the next update.
    c.RequestExchange("zoom_b", TPoint(612, 391), true);
    EXPECT_EQ(c.GetSurfaceByType(ContainerSurfaceType::kZoomin)->GetName(), "zoom_a");
    c.Update();
    const Ptr zoom = c.GetSurfaceByType(ContainerSurfaceType::kZoomin);
    EXPECT_EQ(zoom->GetName(), "zoom_b");
    EXPECT_EQ(listener->Count("SurfaceExchanged zoom_b"), 1);
    // The scene layer was on top: the zoom is pushed above it and appears
    // with its normal transition, from the point.
    EXPECT_EQ(c.GetActiveSurfaceType(), ContainerSurfaceType::kZoomin);
    EXPECT_EQ(zoom->GetVisibility(), SurfaceVisibility::kAppearing);
    const ZoomTransition* in = dynamic_cast<ZoomTransition*>(zoom->GetAppearTransition());
    ASSERT_TRUE(in);
    EXPECT_EQ(in->GetOrigin(), KS50::TVec2(-100, -50));
    // Both transitions get the same origin from the one request, so the zoom will later shrink
    // back to where it grew from.
    EXPECT_EQ(dynamic_cast<ZoomTransition*>(zoom->GetDisappearTransition())->GetOrigin(),
              KS50::TVec2(-100, -50));
    // The old one waits among the loaded surfaces.
    EXPECT_EQ(c.GetLoadedSurfaces().count("zoom_a"), 1u);
}

TEST_F(SurfaceContainerTest, ARequestFromAPointSetsTheOriginAndTheAlternativeFlag) {
    SurfaceContainer& c = Start({"scene_a", "zoom_b"});
    c.PushActiveType(ContainerSurfaceType::kScene);
    c.GetSurfaceByType(ContainerSurfaceType::kZoomin)->SetVisibility(SurfaceVisibility::kShown);
    // The last argument asks for the normal transition, so false is stored as useAlt true and true
    // as useAlt false.
    c.RequestExchange("zoom_a", TPoint(612, 391), false);
    const Ptr outgoing = c.GetSurfaceByType(ContainerSurfaceType::kZoomin);
    EXPECT_EQ(outgoing->GetVisibility(), SurfaceVisibility::kDisappearing);
    ASSERT_EQ(c.GetPendingExchanges().count(ContainerSurfaceType::kZoomin), 1u);
    const ExchangeStructure& pending = c.GetPendingExchanges().at(ContainerSurfaceType::kZoomin);
    EXPECT_EQ(pending.name, "zoom_a");
    EXPECT_EQ(pending.x, 612);
    EXPECT_EQ(pending.y, 391);
    EXPECT_TRUE(pending.useAlt);
    // zoom_b has no alternative disappear transition: none runs.
    EXPECT_EQ(outgoing->GetDisappearTransition(), nullptr);
    // Switching back to the normal transition shows that the first request left its origin
    // untouched. Only the second request, which asks for the normal one, sets it.
    outgoing->UseAltDisappearTransition(false);
    EXPECT_EQ(dynamic_cast<ZoomTransition*>(outgoing->GetDisappearTransition())->GetOrigin(), KS50::TVec2());
    c.RequestExchange("zoom_a", TPoint(612, 391), true);
    EXPECT_FALSE(c.GetPendingExchanges().at(ContainerSurfaceType::kZoomin).useAlt);
    EXPECT_EQ(dynamic_cast<ZoomTransition*>(outgoing->GetDisappearTransition())->GetOrigin(),
              KS50::TVec2(-100, -50));
}

TEST_F(SurfaceContainerTest, TheOutgoingSurfaceDrawsAndUpdatesUntilItIsHidden) {
    SurfaceContainer& c = Start({"scene_a", "hud"});
    c.PushActiveType(ContainerSurfaceType::kScene);
    c.RequestExchange("scene_b", TPoint(), true);
    // A second request replaces the first; the fade goes on.
    Frames(10);
    // 300 ms of the fade have passed here. The pending exchange is kept per layer, so the new name
    // overwrites scene_b and only one exchange takes place in the end.
    c.RequestExchange("scene_c", TPoint(1, 2), false);
    EXPECT_EQ(c.GetPendingExchanges().at(ContainerSurfaceType::kScene).name, "scene_c");
    // The running fade goes on although the new request asks for the
    // alternative one.
    const Ptr outgoing = c.GetSurfaceByType(ContainerSurfaceType::kScene);
    hooks.clear();
    int frames = 0;
    // The frame limit keeps the test from hanging if the fade never ends.
    while (outgoing->GetVisibility() == SurfaceVisibility::kDisappearing && frames < 100) {
        // The draw record is emptied for every frame, so the check below proves that this frame
        // was drawn and not some earlier one.
        backend->Clear();
        Open2d();
        c.Render();
        Close2d();
        EXPECT_FALSE(backend->draws.empty());
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(outgoing->GetVisibility(), SurfaceVisibility::kHidden);
    // Together with the 10 frames before the second request, the fade takes between 21 and 39
    // frames, so about 630 to 1170 ms in all.
    EXPECT_GT(frames, 10);
    EXPECT_LT(frames, 30);
    EXPECT_EQ(c.GetSurfaceByType(ContainerSurfaceType::kScene), outgoing);
    // The incoming surfaces neither draw nor update.
    for (const std::string& line : hooks) {
        // Both names are seven characters long, so comparing seven characters catches any hook
        // line of either surface.
        EXPECT_TRUE(line.compare(0, 7, "scene_b") != 0 && line.compare(0, 7, "scene_c") != 0) << line;
    }
    // Becoming hidden does not swap the surfaces by itself. The old one keeps its layer until this
    // further update carries out the exchange.
    c.Update();
    EXPECT_EQ(c.GetSurfaceByType(ContainerSurfaceType::kScene)->GetName(), "scene_c");
    EXPECT_EQ(listener->Count("SurfaceExchanged"), 1);
    // scene_b was loaded for the request that got replaced. It can still be found, since a miss
    // here would be fatal, but it was never activated.
    EXPECT_FALSE(c.FindSurface("scene_b")->IsActive());
}

TEST_F(SurfaceContainerTest, AShownIncomingSurfacePlaysNoAppearTransition) {
    SurfaceContainer& c = Start({"scene_a"});
    c.PushActiveType(ContainerSurfaceType::kScene);
    c.RequestExchange("scene_shown", TPoint(), true);
    Frames(40);
    EXPECT_EQ(c.GetSurfaceByType(ContainerSurfaceType::kScene)->GetName(), "scene_shown");
    EXPECT_EQ(c.FindSurface("scene_shown")->GetVisibility(), SurfaceVisibility::kShown);
    // One exchanged out before is hidden: it appears again.
    c.RequestExchange("scene_a", TPoint(), true);
    // Two updates are enough to swap the surfaces here, and few enough to catch scene_a while it
    // is still appearing.
    Frames(2);
    EXPECT_EQ(c.FindSurface("scene_a")->GetVisibility(), SurfaceVisibility::kAppearing);
}

TEST_F(SurfaceContainerTest, AnIncomingSurfaceThatIsNotReadyShowsOnceReady) {
    SurfaceContainer& c = Start({"scene_c", "hud"});
    c.PushActiveType(ContainerSurfaceType::kScene);
    Layer(1).SetVisibility(SurfaceVisibility::kShown);
    c.RequestExchange("slow", TPoint(), true);
    Frames(3);
    TestSurface& slow = Layer(1);
    ASSERT_EQ(slow.GetName(), "slow");
    EXPECT_EQ(slow.GetVisibility(), SurfaceVisibility::kHidden);
    // The wish to show is remembered while the surface loads, and carried out in the update that
    // finds it ready.
    EXPECT_TRUE(slow.IsPendingShow());
    EXPECT_FALSE(c.IsActiveSurfaceReady());
    hooks.clear();
    c.Render();
    EXPECT_TRUE(hooks.empty());  // not even the HUD
    slow.ready = true;
    c.Update();
    EXPECT_EQ(listener->Count("SurfaceReady slow"), 1);
    EXPECT_EQ(slow.GetVisibility(), SurfaceVisibility::kShown);
    c.Render();
    // The log covers the update and one drawing. The hud was updated, no update is noted for slow
    // in the frame that found it ready, and drawing goes from the scene up to the HUD.
    EXPECT_EQ(hooks, (Lines{"hud:update", "slow:draw", "hud:draw"}));
}

TEST_F(SurfaceContainerTest, ExchangingTheSceneUnderAnOverlayPopsTheOverlay) {
    SurfaceContainer& c = Start({"scene_c", "zoom_a"});
    c.PushActiveType(ContainerSurfaceType::kScene);
    c.PushActiveType(ContainerSurfaceType::kZoomin);
    c.RequestExchange("scene_b", TPoint(), false);
    Frames(2);
    // The stack was scene, zoom before the request. The overlay belonged to the old scene, so it
    // is taken off and deactivated, and the new scene is left as the only entry.
    EXPECT_EQ(c.GetActiveTypes(), std::deque<ContainerSurfaceType::Type>{ContainerSurfaceType::kScene});
    EXPECT_FALSE(Layer(3).IsActive());
    TestSurface& scene = Layer(1);
    EXPECT_EQ(scene.GetName(), "scene_b");
    EXPECT_TRUE(scene.IsActive());
    // The alternative appear transition was chosen.
    EXPECT_EQ(scene.GetVisibility(), SurfaceVisibility::kAppearing);
    EXPECT_TRUE(dynamic_cast<SlideLeftInTransition*>(scene.GetAppearTransition()));
}

TEST_F(SurfaceContainerTest, PreparingKeepsTheListedAndThePendingSurfaces) {
    SurfaceContainer& c = Start({"scene_a", "zoom_a"});
    c.PushActiveType(ContainerSurfaceType::kScene);
    // The names are kept as given, so "SCENE_A" gets an entry of its own although the scene layer
    // already answers to that name.
    c.PrepareSurfaces(Names({"scene_b", "scene_c", "SCENE_A"}));
    // A prepared surface may be in either collection before the next update, so only the sum is
    // certain here.
    EXPECT_EQ(c.GetLoadingSurfaces().size() + c.GetLoadedSurfaces().size(), 3u);
    EXPECT_EQ(c.GetLoadedSurfaces().count("SCENE_A"), 1u);
    c.Update();
    EXPECT_EQ(c.GetLoadedSurfaces().size(), 3u);
    // A zoom asked for just before the location prepares other screens
    // still finds its surface.
    c.RequestExchange("zoom_b", TPoint(), true);
    listener->lines.clear();
    // An empty list keeps nothing but what a pending exchange still needs, which is zoom_b. The
    // "SCENE_A" entry goes as well, but without a destroyed event, and the scene layer is still
    // there at the end.
    c.PrepareSurfaces(Names({}));
    // The surfaces may be dropped in any order, so the lines are sorted before they are compared.
    std::sort(listener->lines.begin(), listener->lines.end());
    EXPECT_EQ(listener->lines, (Lines{"SurfaceDestroyed scene_b", "SurfaceDestroyed scene_c"}));
    EXPECT_EQ(c.GetLoadedSurfaces().size() + c.GetLoadingSurfaces().size(), 1u);
    c.Update();
    EXPECT_EQ(c.GetSurfaceByType(ContainerSurfaceType::kZoomin)->GetName(), "zoom_b");
    EXPECT_TRUE(c.FindSurface("scene_a"));
}

TEST_F(SurfaceContainerTest, InputAndDrawingVisitTheLayersInTheirOrders) {
    SurfaceContainer& c = Start({"framed_scene", "framed_hud"});
    c.PushActiveType(ContainerSurfaceType::kScene);
    c.PushActiveType(ContainerSurfaceType::kHud);
    // Pushing the HUD took the scene off the top. It is unpaused by hand so that input reaches
    // both layers and the order between them shows.
    c.GetSurfaceByType(ContainerSurfaceType::kScene)->SetPaused(false);
    static_cast<TestSurface&>(*c.GetSurfaceByType(ContainerSurfaceType::kHud)).takeDown = true;
    hooks.clear();
    EXPECT_TRUE(c.DispatchMouseDown(TPoint(5, 5)));
    // A press that has been taken is still passed on to all the others, each of which sees the
    // flag set. The order is from the top layer down, and within a layer from over to under.
    EXPECT_EQ(hooks, (Lines{"hud.over:down", "hud:down", "hud.under:down*", "scene.over:down*", "scene:down*",
                            "scene.under:down*"}));
    hooks.clear();
    // No surface takes the move, so the result is false. Move and release follow the same order as
    // the press.
    EXPECT_FALSE(c.DispatchMouseMove(TPoint(5, 5)));
    c.DispatchMouseUp(TPoint(5, 5));
    EXPECT_EQ(hooks, (Lines{"hud.over:move", "hud:move", "hud.under:move", "scene.over:move", "scene:move",
                            "scene.under:move", "hud.over:up", "hud:up", "hud.under:up", "scene.over:up",
                            "scene:up", "scene.under:up"}));
    hooks.clear();
    c.DispatchKey('a', 65);
    c.DispatchMouseLeave();
    EXPECT_TRUE(c.DispatchExtendedMouse(TPoint(5, 5), KS50::kWheelUp));
    // These orders differ from the pointer's. Keys and leaving start at the lower layer, keys from
    // over to under and leaving from under to over. The extended event goes to the layers' own
    // surfaces and skips the framing ones.
    EXPECT_EQ(hooks,
              (Lines{"scene.over:key", "scene:key", "scene.under:key", "hud.over:key", "hud:key",
                     "hud.under:key", "scene.under:leave", "scene:leave", "scene.over:leave",
                     "hud.under:leave", "hud:leave", "hud.over:leave", "scene:extended", "hud:extended"}));
    hooks.clear();
    c.Render();
    EXPECT_EQ(hooks, (Lines{"scene.under:draw", "scene:draw", "scene.over:draw", "hud.under:draw", "hud:draw",
                            "hud.over:draw"}));
}

TEST_F(SurfaceContainerTest, ClearingRefreshingAndLeavingTheSets) {
    SurfaceContainer& c = Start({"scene_a", "visual"});
    c.PushActiveType(ContainerSurfaceType::kScene);
    c.PrepareSurface("scene_b");
    c.Update();
    hooks.clear();
    c.RefreshAll();
    // The refresh reaches prepared surfaces as well as layers. The "visual" layer is not a
    // recording surface, so it leaves no line here.
    EXPECT_EQ(hooks, (Lines{"scene_a:refresh", "scene_b:refresh"}));

    const boost::shared_ptr<VisualItemSurface> visual =
        c.GetSurface<VisualItemSurface>(ContainerSurfaceType::Type(4));
    // This layer is not on the active stack, so the test activates it directly before sending it a
    // move.
    visual->Activate();
    bool handled = false;
    visual->OnMouseMove(TPoint(20, 30), handled);
    ASSERT_EQ(listener->Count("ItemSetEntered"), 1);
    c.ClearMouseOverStates();
    // Clearing the hover state tells listeners that the set was left; it does not just forget the
    // set silently.
    EXPECT_EQ(listener->Count("ItemSetLeft visual"), 1);
    EXPECT_TRUE(visual->GetActivityRegistry()->GetHovered().empty());

    VisualItemSet* clone =
        VisualItemSet::Clone(*visual->GetVisualItemManager()->GetSet("room_pr_lamp", false), true);
    // Only a weak pointer is kept, so the test does not keep the sprite alive itself. It expires
    // once Clear has released the cloned set, and the clone pointer must not be used after that.
    const boost::weak_ptr<KS50::TSprite> sprite = clone->GetItem(0)->image->sprite;
    ASSERT_FALSE(sprite.expired());
    // An exchange is left pending so that the last check below has something that Clear must
    // really drop.
    c.RequestExchange("scene_c", TPoint(), true);
    c.Clear();
    EXPECT_TRUE(sprite.expired());
    EXPECT_TRUE(c.GetPairs().empty());
    EXPECT_TRUE(c.GetActiveTypes().empty());
    EXPECT_TRUE(c.GetLoadedSurfaces().empty() && c.GetLoadingSurfaces().empty());
    EXPECT_TRUE(c.GetPendingExchanges().empty());
}

TEST_F(SurfaceContainerTest, SurfacesThatOutliveTheContainerNoLongerReachIt) {
    SurfaceContainer& c = Start({"scene_a", "visual"});
    c.PrepareSurfaces(Names({"scene_b"}));
    // One surface comes from the prepared ones and one from the layers, as both kinds are
    // connected to the container's events.
    const Ptr kept = c.FindSurface("scene_b");
    const Ptr visual = c.FindSurface("visual");
    container.reset();
    // There is nothing to compare here. The test passes if both surfaces can raise their events
    // without calling into the destroyed container.
    kept->SetVisibility(SurfaceVisibility::kShown);
    static_cast<VisualItemSurface&>(*visual).OnSetClicked(nullptr);
}

}  // namespace
