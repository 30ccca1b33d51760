// The notebook: the buttons of the index and of a content page, turning
// pages past the unavailable ones, the first visit's info window, the index
// arrow, and a kind table with more pages than the game state keeps flags for.
#include "engine/core/GameState.h"
#include "engine/visualitem/VisualItemManager.h"
#include "implementation/menus/MenusTestKit.h"
#include "implementation/surfaces/NotebookSurface.h"

using namespace lantern_works;
using KS50::TPoint;

namespace {

// A kind table of the number of pages, each with a text and a picture.
std::string Pages(int count) {
    // Page n carries the text 't' plus its number, so a test can tell which page is drawn:
    // Pages(2) lists 'h1' with 't1' and 'h2' with 't2', and a page showing "t2" can only be the
    // second. Lua accepts the comma left after the last entry.
    std::string script = "surface = { notebook_pages = { ";
    for (int n = 1; n <= count; ++n)
        script += "{ heading = 'h" + std::to_string(n) + "', txt_content_1 = 't" + std::to_string(n) +
                  "', pic_content_2 = 'page1.png' }, ";
    return script + "} }";
}

// Drives the real notebook screen through the game flow. The tests change the stored page and the
// page flags in GameState, then look at what the screen makes of them: its visible buttons, its
// texts and its sounds.
class NotebookSurfaceTest : public menus_test::MenusTest {
protected:
    void SetUp() override {
        menus_test::MenusTest::SetUp();
        // The creator replaced here is remembered, and the base TearDown registers it again, so
        // later tests don't inherit this screen.
        Mine("notebook_surface", &Real<NotebookSurface>);
        for (const char* file : {"surfaces/notebook/definition.lua", "scripts/surfaces/notebook_surface.lua"})
            game_test::ServeFile(file, surface_test::DataFile(file));
        // Chapter entries for up to 40 pages.
        std::string surface = surface_test::DataFile("surfaces/notebook/surface.lua");
        const std::string bound = "for page = 1, 3 do";
        // The bound has to match the sample script to the letter. If that loop is reworded, find
        // returns npos and replace throws std::out_of_range, which stops the test here instead of
        // letting it run with three entries.
        surface.replace(surface.find(bound), bound.size(), "for page = 1, 40 do");
        game_test::ServeFile("surfaces/notebook/surface.lua", surface);
    }
    // The notebook, reached from the main menu after the chunk ran; with
    // visited, the diary's first visit is over.
    NotebookSurface& Open(bool visited = true, int pages = 0, const std::string& before = std::string()) {
        // The page table has to be in place before the switch to the notebook below. With pages at
        // 0 the sample's own table, served in SetUp, stays in use.
        if (pages > 0) game_test::ServeFile("scripts/surfaces/notebook_surface.lua", Pages(pages));
        Location();
        // Marked before the screen first activates, because an unvisited diary leaves the notebook
        // busy and deaf to the mouse.
        if (visited) GameState::Instance().MarkVisited(GameState::Instance().GetLocationIndex("diary"));
        window = new GameWindow();
        screen->AddChild(window, false);
        std::unique_ptr<KS50::TLuaTable> style =
            Table("{ surface_list = { Surfaces = { 'menu', 'hud', 'dialogue' }, ActiveSurface = 1 } }");
        KS50::TWindowStyle windowStyle(style.get());
        window->Init(&windowStyle);
        EXPECT_TRUE(Opened("menu"));
        // Runs between the menu and the notebook, so the first activation already finds what the
        // chunk changed. The notes are cleared after it, which leaves those of the switch itself
        // for the test to check.
        if (!before.empty()) Run(before);
        menus_test::Notes().clear();
        Run("PrecacheAndSwitchTo('notebook')");
        EXPECT_TRUE(ShowsScreen("notebook"));
        return *Container().GetSurface<NotebookSurface>(ContainerSurfaceType::kScene);
    }
    static void SetFlags(std::initializer_list<uint32_t> pages) {
        // The page number is the index into the flags, with 0 for the index page. Writing here
        // tells the screen nothing: the buttons on show stay as they were until UpdateButtons runs
        // or a turn ends.
        for (uint32_t page : pages) GameState::Instance().GetNotebookPages()[page] = 1;
    }
    static uint32_t Page() { return GameState::Instance().GetNotebookPage(); }
    // The names of the visible buttons, in list order.
    static std::string Visible(const NotebookSurface& notebook) {
        // The expected strings depend on the list order as well as on visibility: the arrows come
        // first, then the index button and the exit, then the index page's entries, named by their
        // page number.
        std::string names;
        for (const ItemButton::Ptr& button : notebook.GetButtons())
            if (button->IsVisible())
                names += std::string(names.empty() ? "" : " ") + button->GetName().c_str();
        return names;
    }
    static void Click(NotebookSurface& notebook, const char* name) {
        // Fires the click event itself and bypasses OnMouseDown, so the button's place and
        // visibility don't matter. That lets a test click an arrow which isn't showing, or click
        // in the middle of a turn.
        const ItemButton::Ptr button = FindButton(notebook.GetButtons(), name, true);
        FireEvent<const ItemButton::Ptr&>(button->GetClickEvent(), button);
    }
    // Updates until the running turn has ended.
    bool TurnEnds(NotebookSurface& notebook) {
        // Returns true at once when no turn is running. The limit of 200 updates makes a turn that
        // never ends fail the test instead of hanging it.
        for (int i = 0; i < 200 && !notebook.IsNavigationEnabled(); ++i) Frames(1);
        return notebook.IsNavigationEnabled();
    }
    static std::string FirstText(NotebookSurface& notebook, const std::string& set) {
        return notebook.GetVisualItemManager()->GetSet(set.c_str(), false)->GetItem(0)->GetText().c_str();
    }
};

TEST_F(NotebookSurfaceTest, WithOnlyTheIndexThereIsNothingToTurnTo) {
    NotebookSurface& notebook = Open();
    // The index is page 0 and is not counted here: the three pages are the content pages 1 to 3.
    ASSERT_EQ(notebook.GetPages().size(), 3u);
    EXPECT_EQ(Page(), 0u);
    EXPECT_EQ(Visible(notebook), "indexglued exit");
    EXPECT_EQ(FirstText(notebook, "notebook_txt_heading"), Localize("notebook@hdg@index").c_str());
    EXPECT_EQ(FirstText(notebook, "notebook_txt_content_4"), Localize("notebook@pgc@index").c_str());
    EXPECT_EQ(FirstText(notebook, "notebook_txt_chapter2"), Localize("notebook@hdg@page2").c_str());
    EXPECT_TRUE(notebook.GetVisualItemManager()->GetSet("notebook_rg_piccontent5", false)->IsEnabled());
    EXPECT_FALSE(notebook.IsBusy());
    const menus_test::Lines& notes = menus_test::Notes();
    ASSERT_GE(notes.size(), 2u);
    // Only the last two notes are compared, since the switch may record others before them. The
    // size check above keeps end() - 2 within the list.
    EXPECT_EQ(menus_test::Lines(notes.end() - 2, notes.end()),
              (menus_test::Lines{"hud hide", "hud inventory close forced"}));
}

TEST_F(NotebookSurfaceTest, ASectionMadeAvailableOpensOnItsPageAndShowsItsEntry) {
    NotebookSurface& notebook = Open(true, 0, "SetNotebookSectionAvailable('3_tower')");
    EXPECT_EQ(Page(), 3u);
    // Page 3 is the last one, so there is no right arrow. The left one shows although pages 1 and
    // 2 are unavailable, because the index lies behind them.
    EXPECT_EQ(Visible(notebook), "left index exit");
    EXPECT_EQ(FirstText(notebook, "notebook_txt_content_4"), Localize("notebook@pgc@page3_1").c_str());
    EXPECT_TRUE(notebook.GetVisualItemManager()->GetSet("notebook_rg_piccontent1", false)->IsEnabled());
    Click(notebook, "index");
    ASSERT_TRUE(TurnEnds(notebook));
    EXPECT_EQ(Page(), 0u);
    // Seen from the index, page 3 is the one page ahead, which brings the right arrow and the
    // entry "3".
    EXPECT_EQ(Visible(notebook), "right indexglued exit 3");
}

// The notebook kept between visits opens on the page stored when it opens:
// the one last read, or one a script made available meanwhile, drawn alone.
TEST_F(NotebookSurfaceTest, ItOpensOnTheStoredPageDrawnAlone) {
    NotebookSurface& notebook = Open();
    VisualItemManager& manager = *notebook.GetVisualItemManager();
    const auto enabled = [&](const char* set) { return manager.GetSet(set, false)->IsEnabled(); };
    ASSERT_EQ(Page(), 0u);
    const struct {
        const char* section;
        uint32_t page;
        const char* text;
        const char* set;
        std::vector<const char*> off;
    } visits[] = {
        {"3_tower",
         3,
         "notebook@pgc@page3_1",
         "notebook_txt_content_4",
         {"notebook_txt_content_6", "notebook_rg_piccontent5"}},
        {"1_room", 1, "notebook@pgc@page1_1", "notebook_txt_content_1", {"notebook_rg_piccontent1"}},
        {nullptr, 1, "notebook@pgc@page1_1", "notebook_txt_content_1", {"notebook_rg_piccontent1"}},
    };
    // The visits build on each other. The first leaves page 3 available, so page 1 has a right
    // arrow in the second; the third names no section and must find page 1 still stored. The sets
    // in off belong to the page drawn before, or to the index, and would stay lit if the old page
    // weren't cleared.
    for (const auto& visit : visits) {
        SCOPED_TRACE(visit.page);
        notebook.Deactivate();
        if (visit.section) Run(std::string("SetNotebookSectionAvailable('") + visit.section + "')");
        notebook.Activate();
        EXPECT_EQ(Page(), visit.page);
        EXPECT_EQ(Visible(notebook), visit.page == 3 ? "left index exit" : "right left index exit");
        EXPECT_TRUE(enabled(visit.set));
        EXPECT_EQ(FirstText(notebook, visit.set), Localize(visit.text).c_str());
        for (const char* set : visit.off) EXPECT_FALSE(enabled(set)) << set;
    }
}

TEST_F(NotebookSurfaceTest, TurningSkipsUnavailablePagesBothWays) {
    NotebookSurface& notebook = Open(true, 5);
    SetFlags({1, 4});
    // Needed because the flags were set behind the screen's back; the entries 1 and 4 appear only
    // now.
    notebook.UpdateButtons();
    EXPECT_EQ(Visible(notebook), "right indexglued exit 1 4");
    sounds.clear();
    Click(notebook, "1");
    EXPECT_EQ(sounds, (menus_test::Lines{"page_turn"}));
    EXPECT_FALSE(notebook.IsNavigationEnabled());
    EXPECT_EQ(Visible(notebook), "right indexglued exit 1 4") << "the buttons stay during the turn";
    ASSERT_TRUE(TurnEnds(notebook));
    EXPECT_EQ(Visible(notebook), "right left index exit");
    Click(notebook, "right");
    // The stored page changes at the click, before the turn has ended, so it can be checked
    // without waiting.
    EXPECT_EQ(Page(), 4u) << "pages 2 and 3 are skipped";
    ASSERT_TRUE(TurnEnds(notebook));
    EXPECT_EQ(Visible(notebook), "left index exit") << "no later page: no right arrow";
    Click(notebook, "left");
    EXPECT_EQ(Page(), 1u);
    ASSERT_TRUE(TurnEnds(notebook));
    Click(notebook, "left");
    EXPECT_EQ(Page(), 0u) << "the index is always there";
}

TEST_F(NotebookSurfaceTest, TheCurrentPagesEntryAndAClickDuringATurn) {
    NotebookSurface& notebook = Open(true, 5);
    SetFlags({1, 2, 3});
    // Page 0 is already open, so this must start neither a turn nor a sound.
    notebook.TurnToPage(0);
    sounds.clear();
    EXPECT_TRUE(notebook.IsNavigationEnabled()) << "the current page: no turn";
    EXPECT_TRUE(sounds.empty());
    Click(notebook, "2");
    EXPECT_EQ(Page(), 2u);
    // Still turning: the next click turns on from the page already stored.
    Click(notebook, "right");
    EXPECT_EQ(Page(), 3u);
    // The entry "2" gives the page sound alone, while the arrow puts its own click sound before
    // it.
    EXPECT_EQ(sounds, (menus_test::Lines{"page_turn", "diary_click_page", "page_turn"}));
    ASSERT_TRUE(TurnEnds(notebook));
    // The second turn wins: page 3 is drawn at the end, not page 2, where the first turn was
    // heading.
    EXPECT_EQ(FirstText(notebook, "notebook_txt_content_1"), "t3");
}

TEST_F(NotebookSurfaceTest, TheFirstVisitWaitsForTheInfoWindow) {
    NotebookSurface& notebook = Open(false);
    EXPECT_TRUE(notebook.IsBusy());
    // The same point is pressed again at the end and is handled then, which shows that it lies on
    // a button and that being busy was the reason it was ignored before.
    const TPoint exit = TPoint(960, 34);
    bool handled = false;
    notebook.OnMouseDown(exit, handled);
    EXPECT_FALSE(handled) << "busy: the buttons ignore the mouse";
    Frames(80, 16);
    int shown = 0;
    // The comparison adds 1 for each match. Exactly one is expected, so a window asked for anew on
    // every update would fail too.
    for (const std::string& note : menus_test::Notes()) shown += note == "hud info diary";
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(notebook.IsBusy()) << "until the next activation";
    notebook.Activate();
    EXPECT_FALSE(notebook.IsBusy());
    notebook.OnMouseDown(exit, handled);
    EXPECT_TRUE(handled);
}

TEST_F(NotebookSurfaceTest, TheIndexArrowPointsAtEntriesUpToEleven) {
    NotebookSurface& notebook = Open(true, 12);
    SetFlags({1, 11, 12});
    notebook.UpdateButtons();
    VisualItemSet* arrow = notebook.GetVisualItemManager()->GetSet("notebook_pr_indexarrow", false);
    const struct {
        int entry;
        bool arrow;
    } cases[] = {{1, true}, {11, true}, {12, false}};
    // Entry 12 still takes the mouse, but without an arrow. Each round ends with the arrow off, so
    // a false in the next one can't be hidden by a leftover.
    for (const auto& c : cases) {
        const std::string name = "notebook_txt_chapter" + std::to_string(c.entry);
        VisualItemSet* entry = notebook.GetVisualItemManager()->GetSet(name.c_str(), false);
        const KS50::TVec2 on = entry->GetCenter();
        bool handled = false;
        notebook.OnMouseMove(TPoint(int32_t(on.x), int32_t(on.y)), handled);
        EXPECT_TRUE(handled) << c.entry;
        EXPECT_EQ(c.arrow, arrow->IsEnabled()) << c.entry;
        if (c.arrow) {
            // The arrow's centre lies 40 to the right of the entry's right edge: an edge at 300
            // puts it at 340.
            EXPECT_EQ(arrow->GetCenter().x, float(entry->GetBoundingRect().right + 40)) << c.entry;
        }
        // Off every entry the arrow goes at once.
        handled = false;
        notebook.OnMouseMove(TPoint(600, 700), handled);
        EXPECT_FALSE(arrow->IsEnabled()) << c.entry;
    }
}

TEST_F(NotebookSurfaceTest, PagesBeyondTheStoredFlagsNeverShow) {
    NotebookSurface& notebook = Open(true, 40);
    EXPECT_TRUE(Logged("The notebook lists 40 pages; those after page 38 never show"));
    // Fills the flags from 0 to 39, so what is refused below is refused for its number and not for
    // a flag left unset.
    for (uint32_t page = 0; page < 40; ++page) SetFlags({page});
    EXPECT_FALSE(NotebookSurface::IsPageAvailable(40));
    EXPECT_TRUE(NotebookSurface::IsPageAvailable(39));
    GameState::Instance().SetNotebookPage(39);
    notebook.UpdateButtons();
    EXPECT_EQ(Visible(notebook), "left index exit") << "page 40 has no flag to read";
    // The refused turn leaves the stored page at 39 and navigation enabled, meaning that no turn
    // was begun.
    notebook.TurnToPage(40);
    EXPECT_EQ(Page(), 39u);
    EXPECT_TRUE(notebook.IsNavigationEnabled());
    // The right arrow is hidden here, but its event can still be fired; the search for a later
    // page must stop at 39 by itself.
    Click(notebook, "right");
    EXPECT_EQ(Page(), 39u);
}

}  // namespace

TEST_F(NotebookSurfaceTest, TheDeveloperKeysMoveTheIndexPicture) {
    NotebookSurface& notebook = Open();
    VisualItemSet* picture = notebook.GetVisualItemManager()->GetSet("notebook_rg_piccontent5", false);
    const KS50::TVec2 before = picture->GetCenter();
    // The moves go through the service interface, the way in for the developer keys. The steps (0,
    // -1) and (3, 0) add up to (3, -1) from the starting centre.
    NotebookServices& services = notebook;
    services.MovePages(0, -1);
    services.MovePages(3, 0);
    // Each step adds to the place the last one left.
    const KS50::TVec2 after = picture->GetCenter();
    EXPECT_FLOAT_EQ(after.x, before.x + 3);
    EXPECT_FLOAT_EQ(after.y, before.y - 1);
}
