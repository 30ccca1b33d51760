/*
 * Checks how a surface moves between its visibility states, runs its clock, passes work to the
 * companions under and over it, and routes input. The surfaces under test write each hook call to
 * the shared list hooks as "tag:hook", so most tests compare that list with an expected order.
 * EventLog does the same for events. BasicSurfaceTest builds single surfaces or a chain of three,
 * and RouteTest adds a helper that sends one input through the chain. Time is simulated: tests
 * move game_test::NowUs() forward and then update the surface.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "implementation/BasicSurface.h"
#include "implementation/SurfaceTestKit.h"
#include "implementation/TransitionBase.h"

using namespace lantern_works;
using game_test::FatalMessageOf;
using KS50::TPoint;
using KS50::TRect;
using surface_test::Lines;
using surface_test::RecordingSurface;

namespace {

typedef SurfaceVisibility V;

// Keeps what a surface's events report.
struct EventLog {
    void OnVisibility(SurfaceVisibility::Visibility v) { visibilities.push_back(int(v)); }
    // Surfaces are kept as raw pointers, for comparing identity without holding a reference to
    // them.
    void OnSurfaceVisibility(BasicSurface::Ptr surface, SurfaceVisibility::Visibility v) {
        surfaces.push_back(surface.get());
        surfaceVisibilities.push_back(int(v));
    }
    void OnCloseAsked(BasicSurface::Ptr surface) { closeAsked.push_back(surface.get()); }
    void OnSurface(BasicSurface::Ptr surface) { named.push_back(surface.get()); }
    void OnDestroyed(KS50::str name) { destroyed.push_back(name.c_str()); }
    // Subscribes to the two visibility events and the close request. Tests that need OnSurface or
    // OnDestroyed subscribe those themselves, since several events share the OnSurface handler.
    void Listen(BasicSurface& surface) {
        Subscribe(
            surface.GetVisibilityChangedEvent(),
            new ParametricHandler<EventLog, SurfaceVisibility::Visibility>(this, &EventLog::OnVisibility));
        Subscribe(surface.GetSurfaceVisibilityChangedEvent(),
                  new Parametric2Handler<EventLog, BasicSurface::Ptr, SurfaceVisibility::Visibility>(
                      this, &EventLog::OnSurfaceVisibility));
        Subscribe(surface.GetCloseAskedEvent(),
                  new ParametricHandler<EventLog, BasicSurface::Ptr>(this, &EventLog::OnCloseAsked));
    }

    std::vector<int> visibilities;
    std::vector<int> surfaceVisibilities;
    std::vector<BasicSurface*> surfaces;
    std::vector<BasicSurface*> closeAsked;
    std::vector<BasicSurface*> named;
    std::vector<std::string> destroyed;
};

class BasicSurfaceTest : public surface_test::SurfaceTest {
protected:
    // A surface over the whole screen, in the visibility given.
    boost::shared_ptr<RecordingSurface> Surface(const std::string& tag, V::Visibility v = V::kShown) {
        // The visibility is set directly instead of through Show, so a test can start from any
        // state without passing through the ones before it.
        boost::shared_ptr<RecordingSurface> surface = Make(tag);
        surface->SetRectangle(TRect(0, 0, 1024, 768));
        surface->SetVisibility(v);
        return surface;
    }
    // The surface "s" with "u" under it and "o" over it.
    void MakeChain(V::Visibility v = V::kShown) {
        // Fills the fixture's members. All three surfaces cover the screen and start in the same
        // visibility, so a test changes just the one it is about.
        surface = Surface("s", v);
        under = Surface("u", v);
        over = Surface("o", v);
        surface->SetUnderSurface(under);
        surface->SetOverSurface(over);
    }
    int Updates(const std::string& tag) const {
        int n = 0;
        // Counts whole-line matches: with tag "s", the line "s:update" counts, but "u:update" and
        // "s:move" do not.
        for (const std::string& line : hooks) n += line == tag + ":update";
        return n;
    }

    // Set by MakeChain. Tests that need a single surface declare a local of the same name, which
    // hides the member.
    boost::shared_ptr<RecordingSurface> surface;
    boost::shared_ptr<RecordingSurface> under;
    boost::shared_ptr<RecordingSurface> over;
};

// Each row starts from a fresh surface. Showing reverses a disappear and hiding reverses an
// appear, while asking for what is already under way changes nothing and fires nothing. The odd
// row is a show on a hidden surface that is not ready: it stays hidden and is marked pending, yet
// the events still fire, with kHidden.
TEST_F(BasicSurfaceTest, ShowFollowsTheVisibilityTable) {
    const struct {
        V::Visibility from;
        bool ready;
        bool show;
        V::Visibility to;
        bool fires;
        bool pending;
    } rows[] = {
        {V::kHidden, true, true, V::kAppearing, true, false},
        {V::kHidden, false, true, V::kHidden, true, true},
        {V::kDisappearing, true, true, V::kAppearing, true, false},
        {V::kShown, true, true, V::kShown, false, false},
        {V::kAppearing, true, true, V::kAppearing, false, false},
        {V::kShown, true, false, V::kDisappearing, true, false},
        {V::kAppearing, true, false, V::kDisappearing, true, false},
        {V::kHidden, true, false, V::kHidden, false, false},
        {V::kDisappearing, true, false, V::kDisappearing, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.from) + (row.show ? " show" : " hide") +
                     (row.ready ? "" : " not ready"));
        boost::shared_ptr<RecordingSurface> surface = Surface("s", row.from);
        surface->ready = row.ready;
        EventLog events;
        events.Listen(*surface);
        surface->Show(row.show);
        EXPECT_EQ(surface->GetVisibility(), row.to);
        EXPECT_EQ(surface->IsPendingShow(), row.pending);
        if (row.fires) {
            // Exactly one report from each event, carrying the state the surface ended in.
            EXPECT_EQ(events.visibilities, std::vector<int>{row.to});
            EXPECT_EQ(events.surfaceVisibilities, std::vector<int>{row.to});
            EXPECT_EQ(events.surfaces, std::vector<BasicSurface*>{surface.get()});
        } else {
            EXPECT_TRUE(events.visibilities.empty());
            EXPECT_TRUE(events.surfaceVisibilities.empty());
        }
    }
}

// Two updates go by first, to show that the request does not lapse while it waits. Once the
// surface is ready, a single update takes it from hidden all the way to shown, as it has no
// transition to play.
TEST_F(BasicSurfaceTest, APendingShowWaitsUntilTheSurfaceIsReady) {
    boost::shared_ptr<RecordingSurface> surface = Surface("s", V::kHidden);
    surface->ready = false;
    surface->Show(true);
    surface->UpdateVisibility();
    surface->UpdateVisibility();
    EXPECT_EQ(surface->GetVisibility(), V::kHidden);
    EXPECT_TRUE(surface->IsPendingShow());
    surface->ready = true;
    surface->UpdateVisibility();
    EXPECT_EQ(surface->GetVisibility(), V::kShown);
    EXPECT_FALSE(surface->IsPendingShow());
}

TEST_F(BasicSurfaceTest, AnAppearWithoutTransitionEndsOneUpdateLaterAndUpdatesTheNext) {
    boost::shared_ptr<RecordingSurface> surface = Surface("s", V::kHidden);
    surface->Show(true);
    EXPECT_EQ(surface->GetVisibility(), V::kAppearing);
    surface->UpdateVisibility();
    EXPECT_EQ(surface->GetVisibility(), V::kShown);
    // The update that ends the appear does not run the surface's own update hook; the first
    // "s:update" comes with the next one.
    EXPECT_EQ(Updates("s"), 0);
    surface->UpdateVisibility();
    EXPECT_EQ(Updates("s"), 1);

    // And a disappear the same way, also while paused.
    surface->SetPaused(true);
    // A paused surface skips its update hook, so the count stays at 1, but a hide asked for while
    // paused is still carried through.
    surface->UpdateVisibility();
    EXPECT_EQ(Updates("s"), 1);
    surface->Show(false);
    surface->UpdateVisibility();
    EXPECT_EQ(surface->GetVisibility(), V::kHidden);
    EXPECT_EQ(Updates("s"), 1);
}

// The order is the drawing order, from the bottom up: under, the surface itself, then over.
TEST_F(BasicSurfaceTest, ShownSurfacesUpdateTheirCompanionsAroundThemselves) {
    MakeChain();
    surface->UpdateVisibility();
    EXPECT_EQ(hooks, (Lines{"u:update", "s:update", "o:update"}));
}

TEST_F(BasicSurfaceTest, ActivationReachesTheCompanionsAndDeactivationDoesNot) {
    MakeChain(V::kHidden);
    EventLog events;
    Subscribe(surface->GetActivatedEvent(),
              new ParametricHandler<EventLog, BasicSurface::Ptr>(&events, &EventLog::OnSurface));
    // Paused beforehand, so the test can see that activation lifts the pause. The chain starts
    // hidden, so that activation can also be seen to start an appear on all three.
    surface->SetPaused(true);
    surface->Activate();
    for (const boost::shared_ptr<RecordingSurface>& s : {surface, under, over}) {
        EXPECT_TRUE(s->IsActive()) << s->tag;
        EXPECT_FALSE(s->IsPaused()) << s->tag;
        EXPECT_EQ(s->GetVisibility(), V::kAppearing) << s->tag;
    }
    EXPECT_EQ(events.named, std::vector<BasicSurface*>{surface.get()});

    // Deactivating pauses the surface and its clock at once, without an update in between. The
    // companions stay active and have to be deactivated on their own.
    surface->Deactivate();
    EXPECT_FALSE(surface->IsActive());
    EXPECT_TRUE(surface->IsPaused());
    EXPECT_TRUE(surface->GetClock()->IsPaused());
    EXPECT_TRUE(under->IsActive());
    EXPECT_TRUE(over->IsActive());
}

TEST_F(BasicSurfaceTest, TheClockRunsWhileActiveOrPervasive) {
    boost::shared_ptr<RecordingSurface> surface = Surface("s");
    surface->Initialize();
    // Initialised but not yet activated, so the update leaves the clock paused.
    surface->Update();
    EXPECT_TRUE(surface->GetClock()->IsPaused());
    surface->SetPervasive(true);
    surface->Update();
    EXPECT_FALSE(surface->GetClock()->IsPaused());
    // Being pervasive outweighs the loss of activity: the clock goes on running after Deactivate.
    surface->Deactivate();
    EXPECT_FALSE(surface->GetClock()->IsPaused());
}

// What is timed on a surface (a talk's lines) stands with the game: its clock
// counts only the time of its clock type passing between its own updates, and
// at most 30 ms of a long frame.
TEST_F(BasicSurfaceTest, TheClockStandsWhileTheGameIsPausedOrTheSurfaceIsNotUpdated) {
    boost::shared_ptr<RecordingSurface> surface = Surface("s");
    surface->Initialize();
    surface->Activate();
    ClockStack* stack = GetClockStack();
    // Sets a known starting state, as the surface's clock advances only while its clock type runs.
    stack->SetRunningState(ClockStack::kAllRunning);
    // Each step: wall milliseconds that pass, the running state during them,
    // whether the surface is updated after them, and its clock's time then.
    const struct {
        // The clock column is a running total: 0 + 16 + 30 + 30 = 76, held through the pauses,
        // then 92 with the next frame. The 4000 ms without updates add nothing at first, and the
        // following update sees 4016 ms but counts 30, giving 122.
        const char* what;
        uint32_t ms;
        int state;
        bool updated;
        uint32_t clock;
    } steps[] = {
        {"first update takes a reading", 0, ClockStack::kAllRunning, true, 0},
        {"a frame", 16, ClockStack::kAllRunning, true, 16},
        {"a frame of 30 ms", 30, ClockStack::kAllRunning, true, 46},
        {"a frame of 31 ms counts 30", 31, ClockStack::kAllRunning, true, 76},
        {"paused", 5000, ClockStack::kMusicOnly, true, 76},
        {"still paused", 16, ClockStack::kMusicOnly, true, 76},
        {"everything paused (focus lost)", 5000, ClockStack::kAllPaused, true, 76},
        {"resumed", 16, ClockStack::kAllRunning, true, 92},
        {"not updated for a while", 4000, ClockStack::kAllRunning, false, 92},
        {"updated again: one step at most", 16, ClockStack::kAllRunning, true, 122},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        stack->SetRunningState(step.state);
        // The time passes first, under the state just set, and the update then measures it. The
        // counter is in microseconds, hence the factor of 1000.
        game_test::NowUs() += uint64_t(step.ms) * 1000;
        if (step.updated) surface->UpdateVisibility();
        EXPECT_EQ(surface->GetClock()->GetTime(), step.clock);
    }
    // Deactivated, it stands; active again, it goes on from there.
    surface->Deactivate();
    game_test::NowUs() += 3000 * 1000;
    surface->Update();
    EXPECT_EQ(surface->GetClock()->GetTime(), 122u);
    surface->Activate();
    // No time has passed since the update before it, so this one adds nothing. The 16 ms that
    // follow give 122 + 16 = 138, and the 3000 ms spent inactive are left out.
    surface->Update();
    game_test::NowUs() += 16 * 1000;
    surface->Update();
    EXPECT_EQ(surface->GetClock()->GetTime(), 138u);
}

TEST_F(BasicSurfaceTest, ACompanionThatAsksToCloseMakesItsOwnerCloseAndIsDroppedWhole) {
    boost::shared_ptr<RecordingSurface> surface = Surface("s");
    boost::shared_ptr<RecordingSurface> first = Surface("a");
    boost::shared_ptr<RecordingSurface> second = Surface("b");
    EventLog owner;
    EventLog elsewhere;
    owner.Listen(*surface);
    surface->SetOverSurface(first);
    Subscribe(first->GetCloseAskedEvent(),
              new ParametricHandler<EventLog, BasicSurface::Ptr>(&elsewhere, &EventLog::OnCloseAsked));
    // One subscriber is the owner, added by SetOverSurface, and the other is the log just
    // subscribed.
    ASSERT_EQ(first->GetCloseAskedEvent().size(), 2u);

    // Replacing a companion removes all its close subscribers, including those that others added.
    // The old companion's close request therefore no longer reaches the owner.
    surface->SetOverSurface(second);
    EXPECT_TRUE(first->GetCloseAskedEvent().empty());
    first->RequestClose();
    EXPECT_TRUE(owner.closeAsked.empty());

    // The request travels upwards: the companion starts to disappear, its owner does the same, and
    // the owner then reports its own close request, once, under its own pointer.
    second->RequestClose();
    EXPECT_EQ(second->GetVisibility(), V::kDisappearing);
    EXPECT_EQ(surface->GetVisibility(), V::kDisappearing);
    EXPECT_EQ(owner.closeAsked, std::vector<BasicSurface*>{surface.get()});
}

// Loading runs the update hook of each surface, but in another order than a normal update: both
// companions come before the surface itself, where an update puts it between them. The loaded
// event names the surface that was asked to load.
TEST_F(BasicSurfaceTest, LoadingGoesThroughTheCompanionsFirstAndReportsLoaded) {
    boost::shared_ptr<RecordingSurface> surface = Surface("s");
    surface->SetUnderSurface(Surface("u"));
    surface->SetOverSurface(Surface("o"));
    EventLog events;
    Subscribe(surface->GetLoadedEvent(),
              new ParametricHandler<EventLog, BasicSurface::Ptr>(&events, &EventLog::OnSurface));
    surface->LoadRecursive();
    EXPECT_EQ(hooks, (Lines{"u:update", "o:update", "s:update"}));
    EXPECT_EQ(events.named, std::vector<BasicSurface*>{surface.get()});
}

TEST_F(BasicSurfaceTest, DestructionReportsTheNameFirst) {
    // Declared outside the block, because the event fires when the surface is destroyed at the
    // closing brace and the log must still exist then.
    EventLog events;
    {
        boost::shared_ptr<RecordingSurface> surface = Surface("s");
        surface->SetName("hall");
        Subscribe(surface->GetDestroyedEvent(),
                  new ParametricHandler<EventLog, KS50::str>(&events, &EventLog::OnDestroyed));
        // Both transitions are set so that the surface has them to give up as it is destroyed.
        surface->SetAppearTransition(CreateTransition("fade_in"), false);
        surface->SetDisappearTransition(CreateTransition("fade_out"), true);
    }
    EXPECT_EQ(events.destroyed, std::vector<std::string>{"hall"});
}

// Close, activated and deactivated lose their subscribers. The two visibility events each keep the
// one that Listen added, so code that relies on those still hears of changes after the call.
TEST_F(BasicSurfaceTest, ClearEventSubscribersKeepsTheOtherEvents) {
    boost::shared_ptr<RecordingSurface> surface = Surface("s");
    EventLog events;
    events.Listen(*surface);
    Subscribe(surface->GetActivatedEvent(),
              new ParametricHandler<EventLog, BasicSurface::Ptr>(&events, &EventLog::OnSurface));
    Subscribe(surface->GetDeactivatedEvent(),
              new ParametricHandler<EventLog, BasicSurface::Ptr>(&events, &EventLog::OnSurface));
    surface->ClearEventSubscribers();
    EXPECT_TRUE(surface->GetCloseAskedEvent().empty());
    EXPECT_TRUE(surface->GetActivatedEvent().empty());
    EXPECT_TRUE(surface->GetDeactivatedEvent().empty());
    EXPECT_EQ(surface->GetVisibilityChangedEvent().size(), 1u);
    EXPECT_EQ(surface->GetSurfaceVisibilityChangedEvent().size(), 1u);
}

TEST_F(BasicSurfaceTest, RenderDrawsUnderContentOverInsideTheRectangle) {
    MakeChain();
    surface->SetRectangle(TRect(100, 50, 300, 250));
    Lines order;
    for (const boost::shared_ptr<RecordingSurface>& s : {surface, under, over}) {
        // The callback is stored in the surface itself, so it captures a plain pointer: a shared
        // one would make the surface own itself and never be freed.
        RecordingSurface* raw = s.get();
        s->onRender = [&order, raw] { order.push_back(raw->tag); };
    }
    Open2d();
    surface->Render(RenderType::kAll);
    EXPECT_EQ(order, (Lines{"u", "s", "o"}));
    order.clear();
    // Asking for the content alone leaves out both companions.
    surface->ForceRender(RenderType::kContent, true);
    EXPECT_EQ(order, Lines{"s"});
    // The clip starts at the left edge of the rectangle, x = 100.
    EXPECT_GE(backend->Count("SetScissor(100,"), 1);

    // Hidden or off the screen: nothing.
    order.clear();
    // The screen is 1024 wide, so a rectangle that starts at x = 2000 lies wholly beyond its right
    // edge. Even a forced render draws nothing there.
    surface->SetRectangle(TRect(2000, 0, 2100, 100));
    surface->ForceRender(RenderType::kContent, true);
    surface->SetVisibility(V::kHidden);
    surface->Render(RenderType::kAll);
    EXPECT_TRUE(order.empty());
    Close2d();
}

// FatalMessageOf runs the call and returns the message it stopped with, so one test can go through
// several fatal paths in turn on the same surface.
TEST_F(BasicSurfaceTest, EveryFatalMessageWithAPathIsReached) {
    boost::shared_ptr<RecordingSurface> surface = Surface("s");
    // A value outside the states used elsewhere, reachable only by a cast, to get to the default
    // branches of both update and render.
    surface->SetVisibility(SurfaceVisibility::Visibility(7));
    EXPECT_EQ(FatalMessageOf([&] { surface->UpdateVisibility(); }), "Unknown visible status in update time");
    EXPECT_EQ(FatalMessageOf([&] { surface->Render(RenderType::kAll); }), "Unknown visible status in render");
    EXPECT_EQ(FatalMessageOf([&] { surface->SetRenderSource(1); }), "Unknown source in SetRenderSource");
    // Puts back a source that is accepted before the loading checks.
    surface->SetRenderSource(0);
    surface->SetSurfaceRoot("");
    EXPECT_EQ(FatalMessageOf([&] { surface->LoadSurfaceTable("visual_item_surface"); }),
              "Please define surface root");
    // The message gives the path under scripts/surfaces/ with the kind's name, not the root that
    // was just set.
    surface->SetSurfaceRoot("nowhere/");
    EXPECT_EQ(FatalMessageOf([&] { surface->LoadSurfaceTable("no_such_kind"); }),
              "Can not initialize surface with scripts/surfaces/no_such_kind.lua");
}

// The pointer and key routes over a chain of over surface, surface and
// under surface, all over the whole screen.
class RouteTest : public BasicSurfaceTest {
protected:
    // The base fixture is set up first, because MakeChain creates surfaces through it.
    void SetUp() override {
        BasicSurfaceTest::SetUp();
        MakeChain();
    }
    // Sends one input to the middle surface, where the walk over the whole chain begins, and
    // returns the hooks it called. The list is cleared first, so each result stands alone. The
    // default point lies inside all three surfaces; the key and leave routes take no point.
    Lines Route(const char* route, TPoint point = TPoint(10, 10)) {
        hooks.clear();
        bool handled = false;
        const std::string name(route);
        if (name == "move") surface->RouteMouseMove(point, handled);
        if (name == "down") surface->RouteMouseDown(point, handled);
        if (name == "up") surface->RouteMouseUp(point, handled);
        if (name == "key") surface->RouteKey('a', 65, handled);
        if (name == "leave") surface->RouteMouseLeave();
        return hooks;
    }
};

// Input goes from the topmost surface down, so what is seen in front is asked first. Leaving runs
// the other way, from the bottom up.
TEST_F(RouteTest, RoutesWalkOverSurfaceUnderAndLeaveWalksBack) {
    EXPECT_EQ(Route("move"), (Lines{"o:move", "s:move", "u:move"}));
    EXPECT_EQ(Route("down"), (Lines{"o:down", "s:down", "u:down"}));
    EXPECT_EQ(Route("up"), (Lines{"o:up", "s:up", "u:up"}));
    EXPECT_EQ(Route("key"), (Lines{"o:key", "s:key", "u:key"}));
    EXPECT_EQ(Route("leave"), (Lines{"u:leave", "s:leave", "o:leave"}));
}

TEST_F(RouteTest, APausedOrHiddenSurfaceEndsTheWalk) {
    // Before its over surface is asked.
    surface->SetPaused(true);
    EXPECT_EQ(Route("move"), Lines{});
    EXPECT_EQ(Route("key"), Lines{});
    EXPECT_EQ(Route("leave"), Lines{});
    surface->SetPaused(false);
    // Where a blocked companion stands decides how much is heard. Under comes last for a click but
    // first for leave: the click still reaches two surfaces, the leave none.
    under->SetPaused(true);
    EXPECT_EQ(Route("up"), (Lines{"o:up", "s:up"}));
    EXPECT_EQ(Route("leave"), Lines{});
    under->SetPaused(false);
    // The mirror case: over comes first for clicks and keys, so nothing hears them, while leave
    // passes under and the surface before it stops.
    over->SetVisibility(V::kHidden);
    EXPECT_EQ(Route("down"), Lines{});
    EXPECT_EQ(Route("key"), Lines{});
    EXPECT_EQ(Route("leave"), (Lines{"u:leave", "s:leave"}));
}

// One on its way out ends the pointer's walk; one coming in takes the pointer
// as a shown one does (what it draws answers a first click); both take keys.
TEST_F(RouteTest, ASurfaceGoingEndsThePointerWalksOneComingTakesThePointer) {
    surface->SetVisibility(V::kDisappearing);
    EXPECT_EQ(Route("move"), Lines{});
    EXPECT_EQ(Route("down"), Lines{});
    EXPECT_EQ(Route("up"), Lines{});
    EXPECT_EQ(Route("key"), (Lines{"o:key", "s:key", "u:key"}));
    EXPECT_EQ(Route("leave"), (Lines{"u:leave", "s:leave", "o:leave"}));
    surface->SetVisibility(V::kAppearing);
    EXPECT_EQ(Route("move"), (Lines{"o:move", "s:move", "u:move"}));
    EXPECT_EQ(Route("down"), (Lines{"o:down", "s:down", "u:down"}));
    EXPECT_EQ(Route("up"), (Lines{"o:up", "s:up", "u:up"}));
    EXPECT_EQ(Route("key"), (Lines{"o:key", "s:key", "u:key"}));
    surface->SetVisibility(V::kShown);
    // With just the lower companion going, the surfaces above it still get the pointer, and the
    // walk ends when it reaches that one.
    under->SetVisibility(V::kDisappearing);
    EXPECT_EQ(Route("move"), (Lines{"o:move", "s:move"}));
}

// One coming in takes the pointer once it has been coming in for 350 ms of
// its transition: a click sooner is the rest of one aimed at what was there.
TEST_F(RouteTest, ASurfaceComingInTakesThePointerOnceAPlayerCouldAimAtIt) {
    surface->SetVisibility(V::kHidden);
    surface->SetAppearTransition(CreateTransition("fade_in"), false);
    surface->Show(true);
    ASSERT_EQ(surface->GetVisibility(), V::kAppearing);
    const Lines taken{"o:down", "s:down", "u:down"};
    const struct {
        // 349 and 350 are the two sides of the limit: at 349 ms a click is still ignored, at 350
        // ms it is taken by the whole chain.
        uint32_t atMs;
        bool takes;
    } steps[] = {{0, false}, {349, false}, {350, true}};
    // Carried from step to step. The first step runs no frame, the second 34 frames of 10 ms and
    // one of 9, and the third a single frame of 1 ms. One jump of 349 ms would not do, as an
    // update counts 30 ms at most.
    uint32_t now = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.atMs);
        // In frames of at most 10 ms, as its clock counts them.
        for (; now < step.atMs; now += std::min<uint32_t>(10, step.atMs - now)) {
            game_test::NowUs() += uint64_t(std::min<uint32_t>(10, step.atMs - now)) * 1000;
            surface->UpdateVisibility();
        }
        EXPECT_EQ(surface->GetAppearTransition()->GetRunMs(), step.atMs);
        // Were the transition over by now, the surface would be shown and would take the pointer
        // anyway, and the step would prove nothing about the limit.
        ASSERT_EQ(surface->GetVisibility(), V::kAppearing);
        EXPECT_EQ(Route("down"), step.takes ? taken : Lines{});
        EXPECT_EQ(Route("up"), step.takes ? (Lines{"o:up", "s:up", "u:up"}) : Lines{});
    }
}

// The left and top edges belong to the rectangle, the right and bottom ones do not: (100, 100)
// hits, while x = 200, x = 99 and y = 200 miss. A miss skips that surface alone and the walk goes
// on to the one under it. A missed move becomes a leave, so the surface can drop its hover state.
// Keys ignore the position.
TEST_F(RouteTest, OnlyHitSurfacesTakeThePointerUnlessInputIsEverywhere) {
    surface->SetRectangle(TRect(100, 100, 200, 200));
    EXPECT_EQ(Route("move", TPoint(200, 150)), (Lines{"o:move", "s:leave", "u:move"}));
    EXPECT_EQ(Route("down", TPoint(99, 150)), (Lines{"o:down", "u:down"}));
    EXPECT_EQ(Route("up", TPoint(150, 200)), (Lines{"o:up", "u:up"}));
    EXPECT_EQ(Route("down", TPoint(100, 100)), (Lines{"o:down", "s:down", "u:down"}));
    EXPECT_EQ(Route("key", TPoint(500, 500)), (Lines{"o:key", "s:key", "u:key"}));
    surface->SetInputEverywhere(true);
    EXPECT_EQ(Route("move", TPoint(500, 500)), (Lines{"o:move", "s:move", "u:move"}));
    EXPECT_EQ(Route("down", TPoint(500, 500)), (Lines{"o:down", "s:down", "u:down"}));
}

TEST_F(RouteTest, TheRoutesLeaveTheHandledFlagToTheHandlers) {
    // Makes the top surface's handler claim the click. The two below are still called, so a
    // handler that should give way has to look at the flag itself.
    over->takeDown = true;
    // Calls the route directly, because the Route helper keeps its flag to itself and this test
    // has to read it.
    bool handled = false;
    hooks.clear();
    surface->RouteMouseDown(TPoint(10, 10), handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(hooks, (Lines{"o:down", "s:down", "u:down"}));
}

}  // namespace
