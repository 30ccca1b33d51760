// The surface registry and factory on the fixture folder "fixtures/factory"
// (a registry script and definition scripts), and definitions read as
// tables.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <memory>
#include <string>

#include "core/lua/TLuaTable.h"
#include "core/lua/TScript.h"
#include "implementation/FadeInTransition.h"
#include "implementation/FadeOutTransition.h"
#include "implementation/SlideTransition.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/SurfaceFactory.h"
#include "implementation/SurfaceTestKit.h"
#include "implementation/VisualItemSurface.h"
#include "implementation/ZoomTransition.h"

using namespace lantern_works;
using game_test::FatalMessageOf;
using KS50::TRect;
using surface_test::Lines;

namespace {

// The largest signed 32-bit value; an edge that would lie beyond it is expected to stop here.
const int32_t kMaxEdge = 2147483647;

// The factory is a singleton that reads the registry script when Instance() makes it. Each test
// therefore begins with the fixture files served and ends with the factory destroyed, so that no
// registry read by one test answers for another.
class SurfaceFactoryTest : public surface_test::SurfaceTest {
protected:
    void SetUp() override {
        surface_test::SurfaceTest::SetUp();
        // Files are served under their path inside the folder, so its "scripts/surfaces.lua"
        // becomes the registry. This has to come before the first Instance().
        surface_test::ServeFixtureFolder(KS50_TEST_DIR "/fixtures/factory");
    }
    void TearDown() override {
        // The factory goes first, while the platform and the window manager made by the base
        // set-up still exist.
        SurfaceFactory::Destroy();
        surface_test::SurfaceTest::TearDown();
    }

    // The surface of a "SurfaceInfo" written in Lua, named "t".
    BasicSurface::Ptr FromInfo(const std::string& info) {
        // A state for this one definition. The table is declared after the script, so it is
        // released before the state it came from; the returned surface outlives both.
        KS50::TScript script;
        script.DoLuaString(("SurfaceInfo = " + info).c_str());
        std::unique_ptr<KS50::TLuaTable> table(script.GetGlobalTable("SurfaceInfo"));
        EXPECT_TRUE(table) << info;
        return SurfaceFactory::Instance().ReadContainerSurfaceInfo("t", *table);
    }
    // The kit's trap makes a fatal error throw, and FatalMessageOf turns that into its text. The
    // surface itself is dropped, since only the message matters.
    std::string FatalOfInfo(const std::string& info) {
        return FatalMessageOf([&] { FromInfo(info); });
    }
};

// One definition and what it must give. The rectangle holds edges, not a size: left, top, right,
// bottom.
struct DefinitionCase {
    const char* what;
    const char* info;
    TRect rect;
    SurfaceVisibility::Visibility visibility;
};

TEST_F(SurfaceFactoryTest, DefinitionsGiveTheirRectangleAndVisibility) {
    // A missing size counts as 1024 by 768, so a corner at (10, 20) gives right 1034 and bottom
    // 788. Fractions are cut and negatives become 0 before the edges are added: left -5 gives 0,
    // top 7.9 gives 7, width 100.9 gives 100, and height -3 leaves the bottom at 7. In the last
    // case 2147483000 + 1000 is 2147484000, which is 353 past the limit, so the right edge stops
    // at kMaxEdge instead of turning negative.
    const DefinitionCase cases[] = {
        {"no size",
         "{ ContainerSurfaceType = 1, Load = { SurfaceType = 'basic_surface', TopLeftX = 10, TopLeftY = 20 } "
         "}",
         TRect(10, 20, 1034, 788), SurfaceVisibility::kShown},
        {"nothing but the class", "{ ContainerSurfaceType = 1, Load = { SurfaceType = 'basic_surface' } }",
         TRect(0, 0, 1024, 768), SurfaceVisibility::kShown},
        {"numbers truncated, negatives 0",
         "{ ContainerSurfaceType = 1, Load = { SurfaceType = 'basic_surface', TopLeftX = -5, TopLeftY = 7.9,"
         " Width = 100.9, Height = -3 } }",
         TRect(0, 7, 100, 7), SurfaceVisibility::kShown},
        {"hidden", "{ ContainerSurfaceType = 1, Visible = false, Load = { SurfaceType = 'basic_surface' } }",
         TRect(0, 0, 1024, 768), SurfaceVisibility::kHidden},
        {"a left of 3e9 stays inside the signed range",
         "{ ContainerSurfaceType = 1, Load = { SurfaceType = 'basic_surface', TopLeftX = 3e9 } }",
         TRect(kMaxEdge, 0, kMaxEdge, 768), SurfaceVisibility::kShown},
        {"a left plus a width past 2^31 does not wrap",
         "{ ContainerSurfaceType = 1, Load = { SurfaceType = 'basic_surface', TopLeftX = 2147483000, Width = "
         "1000,"
         " TopLeftY = 5e12, Height = 4294967295 } }",
         TRect(2147483000, kMaxEdge, kMaxEdge, kMaxEdge), SurfaceVisibility::kShown},
    };
    for (const DefinitionCase& c : cases) {
        // Names the case in any failure below, since all cases share the same checks.
        SCOPED_TRACE(c.what);
        const BasicSurface::Ptr surface = FromInfo(c.info);
        EXPECT_EQ(surface->GetRectangle(), c.rect);
        EXPECT_EQ(surface->GetVisibility(), c.visibility);
        EXPECT_EQ(surface->GetName(), "t");
        // Each case has ContainerSurfaceType = 1, the value of a scene; the name is the one
        // FromInfo passes in.
        EXPECT_EQ(surface->GetContainerType(), ContainerSurfaceType::kScene);
    }
}

TEST_F(SurfaceFactoryTest, BrokenDefinitionsAreFatal) {
    // Adds the name with an empty creator, which must be refused just like a name that was never
    // registered.
    SurfaceFactory::RegisterSurfaceType("unbuilt_surface", SurfaceCreator());
    // A type of 0.7 is cut to 0, and 0 counts as not given, hence the same message as for a
    // missing type. Surface type names are case-sensitive, so 'Basic_Surface' is unknown. An empty
    // SurfaceType reads as a missing one, and a Load that is a string reads as no Load at all. A
    // bad companion under OverSurface fails the whole definition.
    const struct {
        const char* info;
        const char* message;
    } cases[] = {
        {"{ ContainerSurfaceType = 0.7, Load = { SurfaceType = 'basic_surface' } }",
         "Please specify \"ContainerSurfaceType\""},
        {"{ Load = { SurfaceType = 'basic_surface' } }", "Please specify \"ContainerSurfaceType\""},
        {"{ ContainerSurfaceType = 1, Load = { SurfaceType = 'Basic_Surface' } }",
         "Unknown surface type Basic_Surface"},
        // A class that is not built yet: a row without a creator.
        {"{ ContainerSurfaceType = 1, Load = { SurfaceType = 'unbuilt_surface' } }",
         "Unknown surface type unbuilt_surface"},
        {"{ ContainerSurfaceType = 1, Load = { SurfaceRoot = 'x/' } }",
         "Every surface with load_type flag set as \"create\" must define SurfaceType"},
        {"{ ContainerSurfaceType = 1, Load = { SurfaceType = '' } }",
         "Every surface with load_type flag set as \"create\" must define SurfaceType"},
        {"{ ContainerSurfaceType = 1, Load = { SurfaceType = 'basic_surface', AltAppearTransition = 'swirl' "
         "} }",
         "Unknown transition swirl"},
        {"{ ContainerSurfaceType = 1, Load = { SurfaceType = 'basic_surface',"
         " OverSurface = { SurfaceType = 'nothing' } } }",
         "Unknown surface type nothing"},
        {"{ ContainerSurfaceType = 1 }", "Can not find \"Load\" in \"SurfaceInfo\" of t"},
        {"{ ContainerSurfaceType = 1, Load = 'basic_surface' }",
         "Can not find \"Load\" in \"SurfaceInfo\" of t"},
    };
    for (const auto& c : cases) EXPECT_EQ(FatalOfInfo(c.info), c.message) << c.info;
}

TEST_F(SurfaceFactoryTest, TransitionsFlagsClockAndRootComeFromTheDefinition) {
    // Type 3.9 is cut to 3, a zoom-in, and Clock = 1.5 still selects the music clock. The mixed
    // case of the transition names is deliberate: unlike surface types, they are matched without
    // regard to case.
    const BasicSurface::Ptr surface = FromInfo(
        "{ ContainerSurfaceType = 3.9, Paused = true, Load = { SurfaceType = 'visual_item_surface',"
        " SurfaceRoot = 'room/', TopLeftX = 100, TopLeftY = 50, Width = 300, Height = 200,"
        " AppearTransition = 'FADE_IN', DisappearTransition = 'Fade_Out',"
        " AltAppearTransition = 'slide_LEFT_in', AltDisappearTransition = 'slide_right_out',"
        " Pervasive = true, Clock = 1.5 } }");
    EXPECT_TRUE(surface->IsKindOf(SurfaceKind::kVisualItemSurface));
    EXPECT_EQ(surface->GetSurfaceRoot(), "room/");
    EXPECT_EQ(surface->GetContainerType(), ContainerSurfaceType::kZoomin);
    EXPECT_TRUE(surface->IsPaused());
    EXPECT_TRUE(surface->IsPervasive());
    EXPECT_EQ(surface->GetClockType(), ClockStack::ctMusicClock);
    // These two stop the test on failure, because the transition is dereferenced next. Its
    // rectangle has to be the surface's own: 100 + 300 gives right 400, and 50 + 200 gives bottom
    // 250.
    ASSERT_TRUE(dynamic_cast<FadeInTransition*>(surface->GetAppearTransition()));
    ASSERT_TRUE(dynamic_cast<FadeOutTransition*>(surface->GetDisappearTransition()));
    // Attached after the rectangle was set.
    EXPECT_EQ(surface->GetAppearTransition()->GetSurfaceRect(), TRect(100, 50, 400, 250));
    // The same getters answer with the alternative transitions once these switches are on.
    surface->UseAltAppearTransition(true);
    surface->UseAltDisappearTransition(true);
    EXPECT_TRUE(dynamic_cast<SlideLeftInTransition*>(surface->GetAppearTransition()));
    EXPECT_TRUE(dynamic_cast<SlideRightOutTransition*>(surface->GetDisappearTransition()));

    // The defaults: no transitions, not paused, not pervasive, the game clock.
    const BasicSurface::Ptr plain =
        FromInfo("{ ContainerSurfaceType = 2, Load = { SurfaceType = 'hud_surface' } }");
    // The name 'hud_surface' also builds a visual item surface; the type name and the kind need
    // not match.
    EXPECT_TRUE(plain->IsKindOf(SurfaceKind::kVisualItemSurface));
    EXPECT_EQ(plain->GetSurfaceRoot(), "");
    EXPECT_FALSE(plain->IsPaused());
    EXPECT_FALSE(plain->IsPervasive());
    EXPECT_EQ(plain->GetClockType(), ClockStack::ctGameClock);
    EXPECT_EQ(plain->GetAppearTransition(), nullptr);
    EXPECT_EQ(plain->GetDisappearTransition(), nullptr);
}

TEST_F(SurfaceFactoryTest, CompanionsAreBuiltWithoutNameOrLayer) {
    // Goes the whole way by name: the registry gives the script path, the script runs, and its
    // SurfaceInfo is read with the surface name passed along.
    const BasicSurface::Ptr framed = SurfaceFactory::Instance().LoadSurfaceByName("framed");
    EXPECT_EQ(framed->GetName(), "framed");
    EXPECT_EQ(framed->GetContainerType(), ContainerSurfaceType::kZoomin);
    EXPECT_EQ(framed->GetRectangle(), TRect(212, 142, 812, 542));
    EXPECT_TRUE(dynamic_cast<ZoomInTransition*>(framed->GetAppearTransition()));
    EXPECT_TRUE(dynamic_cast<ZoomOutTransition*>(framed->GetDisappearTransition()));
    const BasicSurface::Ptr over = framed->GetOverSurface();
    const BasicSurface::Ptr under = framed->GetUnderSurface();
    // Both companions must exist before the checks below can look into them.
    ASSERT_TRUE(over && under);
    EXPECT_EQ(over->GetName(), "");
    EXPECT_EQ(over->GetSurfaceRoot(), "surfaces/framed/frame/");
    // A definition of its own may not have type 0, as the broken cases show. A companion may,
    // because it takes no container layer.
    EXPECT_EQ(over->GetContainerType(), 0);
    // Without a size of its own a companion covers the default 1024 by 768 and does not take over
    // the smaller rectangle of the framed surface.
    EXPECT_EQ(over->GetRectangle(), TRect(0, 0, 1024, 768));
    EXPECT_EQ(over->GetClockType(), ClockStack::ctMusicClock);
    EXPECT_EQ(under->GetSurfaceRoot(), "surfaces/framed/shadow/");
    EXPECT_TRUE(under->IsPervasive());
    EXPECT_EQ(under->GetOverSurface(), nullptr);
}

TEST_F(SurfaceFactoryTest, TheRegistryKeepsCompleteEntriesAndTheLaterOfTwo) {
    const SurfaceFactory& factory = SurfaceFactory::Instance();
    const SurfaceFactory::DefinitionMap& definitions = factory.GetDefinitions();
    // Only entries with both a name and a script count, so the nameless one and "no_script" are
    // left out without an error. Two entries with one name make a single row, in which the later
    // script wins.
    EXPECT_EQ(definitions.size(), 7u);
    EXPECT_EQ(definitions.count(""), 0u);
    EXPECT_EQ(definitions.count("no_script"), 0u);
    EXPECT_EQ(factory.GetDefinitionPath("twice"), "surfaces/second/definition.lua");
    EXPECT_EQ(factory.LoadSurfaceByName("twice")->GetSurfaceRoot(), "second/");
    // The directory is the script path up to its slash, without the slash. A path such as
    // "flat.lua" has none, which is fatal.
    EXPECT_EQ(factory.GetSurfaceDirectory("framed"), "surfaces/framed");
    EXPECT_EQ(FatalMessageOf([&] { factory.GetSurfaceDirectory("flat"); }),
              "Can not find slash configuration path of surface flat, flat.lua");
    EXPECT_EQ(FatalMessageOf([&] { factory.GetDefinitionPath("Framed"); }),
              "Can not locate Framed in scripts/surfaces.lua");
    // An entry that was left out fails exactly like a name that was never listed.
    EXPECT_EQ(FatalMessageOf([&] { factory.LoadSurfaceByName("no_script"); }),
              "Can not locate no_script in scripts/surfaces.lua");
    // Reading the registry does not run the definitions, so a bad one is fatal only when its
    // surface is loaded.
    EXPECT_EQ(FatalMessageOf([&] { factory.LoadSurfaceByName("broken"); }),
              "Can not load file with surface definition surfaces/broken/definition.lua");
    EXPECT_EQ(FatalMessageOf([&] { factory.LoadSurfaceByName("missing"); }),
              "Can not load file with surface definition surfaces/missing/definition.lua");
    // Here the script runs but leaves no SurfaceInfo table. The message gives the registered path,
    // "noinfo", not the surface name, "no_info".
    EXPECT_EQ(FatalMessageOf([&] { factory.LoadSurfaceByName("no_info"); }),
              "Can not find \"SurfaceInfo\" in surfaces/noinfo/definition.lua");
}

TEST_F(SurfaceFactoryTest, BrokenRegistriesAreFatal) {
    // In turn: a script that does not parse, a global in the wrong case, and a list whose second
    // entry is a plain string. Entries are counted from 1 as in Lua, and a good first entry does
    // not make up for a bad second.
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"Surfaces = {", "Can not load file with surface definitions scripts/surfaces.lua"},
        {"surfaces = {}", "Can not find \"Surfaces\" in scripts/surfaces.lua"},
        {"Surfaces = { { name = 'a', script = 'a/b.lua' }, 'c/d.lua' }",
         "Entry 2 of \"Surfaces\" in scripts/surfaces.lua is not a table"},
    };
    for (const auto& c : cases) {
        game_test::ServeFile("scripts/surfaces.lua", c.script);
        EXPECT_EQ(FatalMessageOf([] { SurfaceFactory::Instance(); }), c.message) << c.script;
        // Clears away what the failed Instance() left, so that the next round reads its own
        // script.
        SurfaceFactory::Destroy();
    }
}

TEST_F(SurfaceFactoryTest, ScriptsRunInStatesOfTheirOwn) {
    KS50::TScript* game = windowManager->GetScript();
    // Puts a string under the name the registry script uses for its table, so a shared state would
    // show up in either direction.
    game->DoLuaString("game_global = 7 Surfaces = 'the game\\'s'");
    const BasicSurface::Ptr leaky = SurfaceFactory::Instance().LoadSurfaceByName("leaky");
    // The definition saw no game_global.
    EXPECT_EQ(leaky->GetContainerType(), 4);
    EXPECT_EQ(leaky->GetSurfaceRoot(), "nil");
    // And the game's script is as it was.
    EXPECT_EQ(game->GetGlobalNumber("game_global"), 7);
    EXPECT_EQ(game->GetGlobalString("Surfaces"), "the game's");
    // tostring turns an unset global into the text "nil", so both names can be checked through one
    // string: neither the stray global nor SurfaceInfo has reached the game's script.
    game->DoLuaString("probe = tostring(left_behind) .. ' ' .. tostring(SurfaceInfo)");
    EXPECT_EQ(game->GetGlobalString("probe"), "nil nil");
}

TEST_F(SurfaceFactoryTest, RegisteredTypesAddAndReplaceRows) {
    int made = 0;
    // Registering gives back the creator that held the name before, empty here because the name is
    // new. The lambda refers to the local counter, so its row must not outlive this test; the
    // empty creator registered below sees to that.
    const SurfaceCreator earlier =
        SurfaceFactory::RegisterSurfaceType("test_surface", [&](const KS50::str& root) {
            ++made;
            return boost::make_shared<BasicSurface>(root);
        });
    EXPECT_FALSE(earlier);
    // A row registered before the factory was made is found, and the later changes take effect on
    // this same factory without making it anew.
    const SurfaceFactory& factory = SurfaceFactory::Instance();
    EXPECT_EQ(factory.CreateSurfaceByType("test_surface", "r/")->GetSurfaceRoot(), "r/");
    EXPECT_EQ(made, 1);
    // An empty creator makes the name unknown again.
    EXPECT_TRUE(SurfaceFactory::RegisterSurfaceType("test_surface", SurfaceCreator()));
    EXPECT_EQ(FatalMessageOf([&] { factory.CreateSurfaceByType("test_surface", "r/"); }),
              "Unknown surface type test_surface");
    // A row of the table is replaced and put back.
    const SurfaceCreator basic = SurfaceFactory::RegisterSurfaceType(
        "basic_surface", [](const KS50::str& root) { return boost::make_shared<VisualItemSurface>(root); });
    EXPECT_TRUE(factory.CreateSurfaceByType("basic_surface", "")->IsKindOf(SurfaceKind::kVisualItemSurface));
    // Uses the creator handed back by the replacement, so that "basic_surface" builds a plain
    // surface again.
    SurfaceFactory::RegisterSurfaceType("basic_surface", basic);
    EXPECT_FALSE(factory.CreateSurfaceByType("basic_surface", "")->IsKindOf(SurfaceKind::kVisualItemSurface));
    EXPECT_TRUE(factory.CreateSurfaceByType("gameplay_surface", "")->IsKindOf(SurfaceKind::kGameplaySurface));
}

TEST_F(SurfaceFactoryTest, SurfaceListsLoadIntoTheContainerInOrder) {
    SurfaceContainer container;
    Lines loaded;
    struct Listener {
        void Loaded(BasicSurface::Ptr surface) { lines->push_back(surface->GetName().c_str()); }
        Lines* lines;
    } listener{&loaded};
    // Subscribed before loading, so the listener sees each surface as it is added.
    Subscribe(container.GetSurfaceLoadedEvent(),
              new ParametricHandler<Listener, BasicSurface::Ptr>(&listener, &Listener::Loaded));
    std::unique_ptr<KS50::TLuaTable> list =
        Table("{ Surfaces = { 'twice', 'framed' }, ActiveSurface = 3.7 }");
    // The result is ActiveSurface with its fraction cut, 3.7 giving 3. It is not checked against
    // the list, which has only two surfaces.
    EXPECT_EQ(SurfaceFactory::Instance().LoadSurfaceList(container, *list), 3u);
    ASSERT_EQ(container.GetPairs().size(), 2u);
    EXPECT_EQ(container.GetPairs()[0].type, ContainerSurfaceType::kHud);
    EXPECT_EQ(container.GetPairs()[1].surface->GetName(), "framed");
    // The events come in the order of the list, the same as that of the container's pairs.
    EXPECT_EQ(loaded, (Lines{"twice", "framed"}));

    SurfaceContainer other;
    std::unique_ptr<KS50::TLuaTable> noActive = Table("{ Surfaces = { 'framed' } }");
    // Without an ActiveSurface the answer is 0. The list of surfaces itself is required, and its
    // absence is fatal.
    EXPECT_EQ(SurfaceFactory::Instance().LoadSurfaceList(other, *noActive), 0u);
    std::unique_ptr<KS50::TLuaTable> noList = Table("{ ActiveSurface = 1 }");
    EXPECT_EQ(FatalMessageOf([&] { SurfaceFactory::Instance().LoadSurfaceList(other, *noList); }),
              "Required subtable 'Surfaces' not found");
}

}  // namespace
