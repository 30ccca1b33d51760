// Every folder of the project's data/assets/surfaces builds through the kind
// script, with its pictures decoded: broken sample data fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <lua.hpp>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/assets/TAssetManager.h"
#include "core/texture/TTexture.h"
#include "engine/core/AmbientSound.h"
#include "engine/core/Common.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemManager.h"
#include "implementation/BorderSurface.h"
#include "implementation/FadeInTransition.h"
#include "implementation/PersistentAssets.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/SurfaceFactory.h"
#include "implementation/SurfaceTestKit.h"
#include "implementation/VisualItemSurface.h"
#include "implementation/ZoomTransition.h"
#include "implementation/surfaces/hud/HudSurface.h"
#include "support/LuaEval.h"
#include "support/PlatformTestEnv.h"

using namespace lantern_works;

namespace {

// The sample data, found relative to the test folder. It still contains "..", so SetUp resolves it
// before using it as a link target.
const std::filesystem::path kData = std::filesystem::path(KS50_TEST_DIR) / "../../data/assets";

// Runs the surface tests on the real sample data: a link in the test environment makes data/assets
// readable as the game's resources, and a real asset manager decodes the pictures. SetUp and
// TearDown mirror each other, because the surfaces and persistent assets need the asset manager
// and the environment for as long as they live.
class SampleSurfacesTest : public surface_test::SurfaceTest {
protected:
    void SetUp() override {
        env.reset(new TPlatformTestEnv());
        // The link must be in place before anything reads a resource. Its target is made absolute,
        // since a relative one would be resolved from the folder of the link and not from the
        // working directory. canonical also throws if the sample data is not there.
        std::filesystem::create_directory_symlink(std::filesystem::canonical(kData), env->Path("res/assets"));
        surface_test::SurfaceTest::SetUp();
        assets.reset(new KS50::TAssetManager());
        // The hall clones a set of the persistent assets.
        previousSource = SetPersistentManagersSource(&LoadedPersistentManagers);
    }
    // Goes from the users down to what they use: persistent assets and factory first, then the
    // base fixture, then the asset manager, and last the environment holding the link.
    void TearDown() override {
        DestroyPersistentAssets();
        SetPersistentManagersSource(previousSource);
        // The factory is one shared instance, so it is dropped here to keep one test's definitions
        // out of the next.
        SurfaceFactory::Destroy();
        surface_test::SurfaceTest::TearDown();
        assets.reset();
        env.reset();
    }

    std::unique_ptr<TPlatformTestEnv> env;
    std::unique_ptr<KS50::TAssetManager> assets;
    PersistentManagersSource previousSource = nullptr;
};

// Finds the folders by scanning, so a new sample surface is covered without a change here. Each
// one is built directly from its path, without the factory's definitions.
TEST_F(SampleSurfacesTest, EverySampleFolderBuildsWithItsPictures) {
    std::vector<std::string> names;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(kData / "surfaces")) {
        // A folder without a kind table holds only a definition.
        if (entry.is_directory() && std::filesystem::exists(entry.path() / "surface.lua")) {
            names.push_back(entry.path().filename().string());
        }
    }
    // Keeps the test from passing on an empty scan, where the loop below would check nothing.
    ASSERT_GE(names.size(), 4u);
    for (const std::string& name : names) {
        // Adds the folder's name to each failure message, as the checks inside do not say which
        // surface they are on.
        SCOPED_TRACE(name);
        boost::shared_ptr<VisualItemSurface> surface =
            boost::make_shared<VisualItemSurface>(KS50::str(("surfaces/" + name + "/").c_str()));
        surface->SetName(name.c_str());
        surface->SetRectangle(KS50::TRect(0, 0, 1024, 768));
        surface->LoadRecursive();
        VisualItemManager* manager = surface->GetVisualItemManager();
        // A table that builds without items would leave nothing to draw.
        EXPECT_FALSE(manager->GetDrawList().empty());
        for (const boost::shared_ptr<DynamicTextureInfo>& info : manager->GetDynamicTextures()) {
            // Decodes the picture here and now, so the load state can be checked on the next line
            // and IsReady further down.
            info->texture->Load();
            EXPECT_EQ(info->texture->GetLoadState(), KS50::TAsset::kLoaded) << info->name.c_str();
            // The size declared in the item table has to match the decoded file, for instance 64 x
            // 32 in both.
            EXPECT_EQ(uint32_t(info->texture->GetWidth()), info->width) << info->name.c_str();
            EXPECT_EQ(uint32_t(info->texture->GetHeight()), info->height) << info->name.c_str();
        }
        EXPECT_TRUE(surface->IsReady());
        // An activity type of 0 is what a missing or negative number in the activity table turns
        // into, so it points to a mistake in the data.
        for (const auto& entry : surface->GetActivityRegistry()->GetEntries()) {
            EXPECT_NE(entry.second.activityType, 0u) << entry.first->GetName().c_str();
        }
    }
}

// Checks the contents of one sample screen by name; renaming a set in the hall's tables means
// changing it here too.
TEST_F(SampleSurfacesTest, TheHallHasItsLampTitleGlowAndHum) {
    boost::shared_ptr<VisualItemSurface> hall =
        boost::make_shared<VisualItemSurface>("surfaces/sample_hall/");
    hall->SetName("sample_hall");
    hall->LoadRecursive();
    VisualItemManager* manager = hall->GetVisualItemManager();
    VisualItemSet* lamp = manager->GetSet("hall_pr_lamp", false);
    // Asserted before the next line, because at() throws for a set that is not registered.
    ASSERT_EQ(hall->GetActivityRegistry()->GetEntries().count(lamp), 1u);
    EXPECT_EQ(hall->GetActivityRegistry()->GetEntries().at(lamp).activityType, 3u);
    // The title is a string of the table, not text of its own.
    EXPECT_EQ(manager->GetSet("hall_txt_title", false)->GetItem(0)->GetText(),
              Localize("sample_hall@ttl@title"));
    // The jewel-board shard is the persistent "auxilary" manager's, copied into the hall.
    VisualItemSet* shard = manager->GetSet("hall_pr_jbshard", false);
    // The set must hold the one cloned item before GetItem(0) may be asked for its image.
    ASSERT_EQ(shard->GetSize(), 1u);
    EXPECT_EQ(shard->GetItem(0)->image->GetSize(), KS50::TPoint(32, 32));
    EXPECT_TRUE(shard->IsSelectable());
    EXPECT_EQ(manager->GetAnimations().size(), 1u);
    EXPECT_EQ(hall->GetAmbientSoundManager()->GetSounds().size(), 1u);
}

// Loads the pictures of the surface and its companions now, as the loader
// thread would.
void LoadPictures(const BasicSurface::Ptr& surface) {
    // Ends the recursion: a surface without a companion on one side passes a null pointer here.
    if (!surface) return;
    // Only surfaces of this type own an item manager with pictures. The others skip this part, but
    // their companions are still visited below.
    if (VisualItemSurface* visual = dynamic_cast<VisualItemSurface*>(surface.get())) {
        for (const boost::shared_ptr<DynamicTextureInfo>& info :
             visual->GetVisualItemManager()->GetDynamicTextures()) {
            info->texture->Load();
        }
    }
    LoadPictures(surface->GetUnderSurface());
    LoadPictures(surface->GetOverSurface());
}

// Notes the name of each surface the container reports as exchanged, in order of arrival.
struct ExchangeLog {
    void Exchanged(BasicSurface::Ptr surface) { names.push_back(surface->GetName().c_str()); }
    surface_test::Lines names;
};

// Goes from data to behaviour: first every definition builds on its own through the factory, then
// three of them are stacked in a container and taken through appearing, a scene change and a
// close-up. The later steps depend on the state the earlier ones leave.
TEST_F(SampleSurfacesTest, TheSampleDefinitionsBuildStackAndExchange) {
    game_test::ServeFile("scripts/surfaces.lua", surface_test::DataFile("scripts/surfaces.lua"));
    SurfaceFactory& factory = SurfaceFactory::Instance();
    std::vector<std::string> names;
    for (const auto& entry : factory.GetDefinitions()) names.push_back(entry.first.c_str());
    // Compared whole and in order, so a definition added to the sample script needs its
    // alphabetical place in this list as well.
    EXPECT_EQ(names, (std::vector<std::string>{"atoms_sample", "balloons", "bp_pipes2", "codelock_sample", "cutscene1", "dialogue", "hud", "jb_bonus1", "jb_sample",
                                               "jigsaw_sample", "map", "menu", "no_zoom", "notebook", "pause",
                                               "pipes_sample", "sample_chapter", "sample_hall", "sample_pick",
                                               "sample_room", "sample_shore", "sample_talk", "sample_zoom",
                                               "sample_zoom_overlay", "similarity_sample", "sp_shore",
                                               "strategy_guide", "tokens_sample"}));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const BasicSurface::Ptr surface = factory.LoadSurfaceByName(name.c_str());
        surface->LoadRecursive();
        LoadPictures(surface);
        EXPECT_TRUE(surface->IsReady());
        // The empty zoom-in layer reads no folder.
        if (name != "no_zoom") {
            // The factory gives the folder without a closing slash, while the surface's root has
            // one.
            EXPECT_EQ(factory.GetSurfaceDirectory(name.c_str()) + "/", surface->GetSurfaceRoot());
        }
    }

    SurfaceContainer container;
    ExchangeLog log;
    Subscribe(container.GetSurfaceExchangedEvent(),
              new ParametricHandler<ExchangeLog, BasicSurface::Ptr>(&log, &ExchangeLog::Exchanged));
    std::unique_ptr<KS50::TLuaTable> list =
        Table("{ Surfaces = { 'sample_hall', 'hud', 'sample_zoom' }, ActiveSurface = 1 }");
    EXPECT_EQ(factory.LoadSurfaceList(container, *list), 1u);
    // Loads every picture up front, so that no surface of the stack is still waiting for one when
    // the frames start.
    for (const SurfacePair& pair : container.GetPairs()) LoadPictures(pair.surface);
    const boost::shared_ptr<VisualItemSurface> hud =
        container.GetSurface<VisualItemSurface>(ContainerSurfaceType::kHud);
    ASSERT_TRUE(hud);
    // The surface itself counts as shown; only its strip is moved out of sight. At rest the strip
    // is centred at 683 + 42.5 = 725.5, and 120 more gives 845.5, below the 768 pixels of the
    // screen.
    EXPECT_EQ(hud->GetVisibility(), SurfaceVisibility::kShown);
    // The HUD covers the screen, its strip at the bottom; it starts hidden,
    // 120 pixels lower.
    EXPECT_EQ(
        hud->GetVisualItemManager()->GetSet("hud_pr_strip", false)->GetItem(0)->image->GetPosition(false),
        KS50::TVec2(512, 683 + 42.5f + 120));
    const BasicSurface::Ptr zoom = container.GetSurfaceByType(ContainerSurfaceType::kZoomin);
    // The close-up is 600 x 400: 812 - 212 and 542 - 142.
    EXPECT_EQ(zoom->GetRectangle(), KS50::TRect(212, 142, 812, 542));
    ASSERT_TRUE(zoom->GetOverSurface());
    EXPECT_TRUE(zoom->IsKindOf(SurfaceKind::kZoominSurface));
    // Asserted because the static_cast that follows does not check the type. The frame lies 6
    // pixels outside the close-up on each side: 212 - 6 = 206 on the left and 812 + 6 = 818 on the
    // right.
    ASSERT_TRUE(zoom->GetOverSurface()->IsKindOf(SurfaceKind::kBorderSurface));
    EXPECT_EQ(static_cast<BorderSurface&>(*zoom->GetOverSurface()).GetFrameRect(),
              KS50::TRect(206, 136, 818, 548));

    // Runs the container on the driven clock, drawing each frame, until
    // done answers true (at most 200 frames).
    const auto runUntil = [&](const std::function<bool()>& done) {
        // The limit turns a transition that never ends into a failed check instead of a hang: 200
        // frames of 30 move the clock by 6000.
        for (int frame = 0; frame < 200 && !done(); ++frame) {
            Advance(30);
            container.Update();
            Open2d();
            container.Render();
            Close2d();
        }
        // Asked once more, so a condition met in the very last frame still counts.
        return done();
    };
    // Activating the scene layer starts the hall's transition at once, but it takes running frames
    // to get from appearing to shown.
    container.PushActiveType(ContainerSurfaceType::kScene);
    const BasicSurface::Ptr hall = container.GetSurfaceByType(ContainerSurfaceType::kScene);
    EXPECT_EQ(hall->GetVisibility(), SurfaceVisibility::kAppearing);
    EXPECT_TRUE(runUntil([&] { return hall->GetVisibility() == SurfaceVisibility::kShown; }));

    // Walking into the room: the hall slides out, the room fades in.
    container.PrepareSurfaces({"sample_room"});
    // The room was not in the first list, so its pictures were not loaded with the others.
    LoadPictures(container.FindSurface("sample_room"));
    container.RequestExchange("sample_room", KS50::TPoint(100, 100), false);
    // The hall starts to leave with the request itself; the room takes over the scene layer in a
    // later update.
    EXPECT_EQ(hall->GetVisibility(), SurfaceVisibility::kDisappearing);
    const BasicSurface::Ptr room = container.FindSurface("sample_room");
    // Both halves matter: the room must have become the scene, and its own appearing must have
    // ended.
    EXPECT_TRUE(runUntil([&] {
        return container.GetSurfaceByType(ContainerSurfaceType::kScene) == room &&
               room->GetVisibility() == SurfaceVisibility::kShown;
    }));
    EXPECT_EQ(log.names, surface_test::Lines{"sample_room"});
    // A null result from dynamic_cast means another kind of transition, which fails the check.
    EXPECT_TRUE(dynamic_cast<FadeInTransition*>(room->GetAppearTransition()));
    EXPECT_EQ(container.GetActiveSurface(), room);

    // The close-up zooms out of the point clicked.
    container.RequestExchange("sample_zoom", KS50::TPoint(612, 391), true);
    // One update is enough for the exchange to be reported and the close-up layer to become
    // active, while the zoom is still running. That is why the state below is appearing and not
    // yet shown.
    container.Update();
    EXPECT_EQ(log.names, (surface_test::Lines{"sample_room", "sample_zoom"}));
    EXPECT_EQ(container.GetActiveSurfaceType(), ContainerSurfaceType::kZoomin);
    EXPECT_EQ(zoom->GetVisibility(), SurfaceVisibility::kAppearing);
    const ZoomInTransition* zoomIn = dynamic_cast<ZoomInTransition*>(zoom->GetAppearTransition());
    // The origin is read through this pointer on the next line, so the test stops if the
    // transition is of another kind.
    ASSERT_TRUE(zoomIn);
    EXPECT_EQ(zoomIn->GetOrigin(), KS50::TVec2(-100, -50));
    EXPECT_TRUE(runUntil([&] { return zoom->GetVisibility() == SurfaceVisibility::kShown; }));
}

// The sample chapter's data tables agree: every surface of "scripts/surfaces.lua" has a definition
// that loads, every screen the flow enters has its area, every door leads from a door to an area,
// every item an item lists exists, every picture sits on a listed screen, chapter 0's locations are
// areas, and the strings the tables and scripts name exist.
const char kSampleAgreement[] = R"(
local problems, keys = {}, {}
local function problem(text) problems[#problems + 1] = text end
local function key(label) keys[#keys + 1] = label end
-- Screens on a flow layer that the flow never enters: the empty close-up layer, the pause window's
-- own screen and the close-ups' overlay.
local outside = { no_zoom = true, pause = true, sample_zoom_overlay = true }
dofile("scripts/surfaces.lua")
local surfaces = {}
for _, entry in ipairs(Surfaces) do
    surfaces[entry.name] = true
    SurfaceInfo = nil
    local ok = pcall(dofile, entry.script)
    local info = SurfaceInfo
    if not ok or type(info) ~= "table" then
        problem("no definition for " .. entry.name)
    else
        surfaces[entry.name] = info.ContainerSurfaceType
    end
end
local location = dofile("scripts/locations.lua")[1]
local items = {}
for _, item in ipairs(location.LogicalItems) do
    if items[item.item] then problem("item twice: " .. item.item) end
    items[item.item] = item
end
local function first_state(name)
    local item = items[name]
    return item and item.states and item.states[1] and item.states[1].state or 0
end
local function is_area(name) return first_state(name) >= 3500 and first_state(name) <= 3508 end
for name, item in pairs(items) do
    for _, sub in ipairs(item.items or {}) do
        if not items[sub] then problem(name .. " lists a missing item " .. sub) end
    end
    for _, state in ipairs(item.states or {}) do
        for _, set in ipairs(state.sets or {}) do
            if not surfaces[set.screen] then problem(name .. " shows on a missing screen " .. tostring(set.screen)) end
        end
        if state.want_mouse_over_tooltip then key(state.want_mouse_over_tooltip) end
    end
    local first = first_state(name)
    if is_area(name) and not surfaces[name] then problem("an area without its screen: " .. name) end
    if first == 3500 then
        key("hud@msg@" .. name)
        key("hud@mst@" .. name)
    elseif first == 3000 then
        key(name .. "_tooltip")
        for _, sub in ipairs(item.items or {}) do
            if first_state(sub) == 1002 then key(name .. "_inventory") end
        end
    elseif first == 1001 then
        key(name)
    end
end
for name, layer in pairs(surfaces) do
    if (layer == 1 or layer == 3) and not outside[name] and not is_area(name) then
        problem("a screen without its area: " .. name)
    end
end
for _, connection in ipairs(location.SceneConnections) do
    if first_state(connection.from) ~= 3000 then problem("a connection from no door: " .. connection.from) end
    if not is_area(connection.to) then problem("a connection to no area: " .. connection.to) end
end
dofile("scripts/game_locations.lua")
for _, name in ipairs(game_locations[1]) do
    if not is_area(name) then problem("chapter 0 names no area: " .. name) end
end
return table.concat(problems, "\n") .. "\n--\n" .. table.concat(keys, "\n")
)";

// With the sample's own string table.
class SampleChapterTest : public SampleSurfacesTest {
protected:
    // The choice of string table is made before the base set-up runs, as that is what acts on it.
    void SetUp() override {
        stringsFromResources = true;
        SampleSurfacesTest::SetUp();
    }
};

// Runs the Lua text above in the game's own script state, then checks two things from C++: that
// the factory knows each listed surface, and that each label gathered from the tables and scripts
// has a string.
TEST_F(SampleChapterTest, TheTablesAndStringsAgree) {
    game_test::ServeFile("scripts/surfaces.lua", surface_test::DataFile("scripts/surfaces.lua"));
    SurfaceFactory& factory = SurfaceFactory::Instance();
    lua_State* L = windowManager->GetScript()->GetRootState();
    // luaL_dostring answers non-zero on a failure and leaves the message on top of the stack; on
    // success the chunk's returned string lies there.
    ASSERT_EQ(luaL_dostring(L, kSampleAgreement), 0) << lua_tostring(L, -1);
    // Copied before the pop, since Lua owns the characters only as long as the value is on the
    // stack.
    const std::string answer = lua_tostring(L, -1);
    lua_pop(L, 1);
    // The answer is the problems, a line of two dashes, then the labels. With no problems it
    // begins with the separator itself, so split is 0 and the labels start at 4, the separator's
    // length.
    const size_t split = answer.find("\n--\n");
    ASSERT_NE(split, std::string::npos);
    // Compared as text and not just for emptiness, so that a failure prints the problems, one to a
    // line.
    EXPECT_EQ(answer.substr(0, split), "");
    std::vector<std::string> labels;
    std::istringstream keys(answer.substr(split + 4));
    for (std::string label; std::getline(keys, label);) labels.push_back(label);
    // Guards against a script that walks empty tables and so reports no problems and hardly a
    // label.
    EXPECT_GT(labels.size(), 40u);

    // Every surface of the list is one of the factory's, with its definition.
    lua_getglobal(L, "Surfaces");
    // Lua lists count from 1. Each round pushes the entry and then its name, and the pop of 2
    // brings the list back to the top, where the next round and the loop's condition expect it at
    // -1.
    for (size_t i = 1; i <= lua_objlen(L, -1); ++i) {
        lua_rawgeti(L, -1, int(i));
        lua_getfield(L, -1, "name");
        const std::string name = lua_tostring(L, -1);
        EXPECT_EQ(factory.GetDefinitions().count(name.c_str()), 1u) << name;
        lua_pop(L, 2);
    }
    // Takes the list itself off, leaving the shared state's stack as it was found.
    lua_pop(L, 1);

    // The labels the scripts name outright: a quoted "section@kind@key" not continued by "..".
    const std::regex quoted("[\"']([a-z0-9_]+@[a-z]+@[a-z0-9_]+)[\"'](\\s*\\.\\.)?");
    // Walks all folders below the data, not just the surfaces, so labels in shared scripts are
    // found too.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kData)) {
        if (entry.path().extension() != ".lua") continue;
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        // The match iterators point into this string, so it needs a name and a life as long as the
        // loop.
        const std::string content = text.str();
        for (std::sregex_iterator it(content.begin(), content.end(), quoted), end; it != end; ++it) {
            // Group 1 is the label, group 2 a following "..". In "hud@msg@x" .. n the quoted part
            // is just a prefix, with no string of its own, so it is left out.
            if (!(*it)[2].matched) labels.push_back((*it)[1]);
        }
    }
    for (const std::string& label : labels) {
        // "#####" is the text taken here as the sign of a label without a string.
        EXPECT_NE(std::string(Localize(label.c_str()).c_str()), "#####") << label;
    }
}

// The HUD, noting whether each press reached it untaken.
class PressNotingHud : public HudSurface {
public:
    using HudSurface::HudSurface;
    // The flag is noted before the real HUD runs, because that call may set it. "taken" would mean
    // that a layer asked earlier had already used the press.
    void OnMouseDown(const KS50::TPoint& point, bool& handled) override {
        presses.push_back(handled ? "taken" : "free");
        HudSurface::OnMouseDown(point, handled);
    }
    surface_test::Lines presses;
};

// The game window's layers in their order: a close-up darkens the play area
// and its overlay takes every press that reaches it, so the HUD, whose
// inventory bar opens over the play area, lies above the close-ups (and
// below the dialogues).
TEST_F(SampleSurfacesTest, TheGameWindowPutsTheHudOverTheCloseUps) {
    game_test::ServeFile("scripts/surfaces.lua", surface_test::DataFile("scripts/surfaces.lua"));
    // The returned creator is kept for the guard below. A shared_ptr runs its deleter even for a
    // null pointer, so the plain HUD comes back even when a failed ASSERT leaves the test early.
    const SurfaceCreator previousHud = SurfaceFactory::RegisterSurfaceType(
        "hud_surface",
        [](const KS50::str& root) { return BasicSurface::Ptr(boost::make_shared<PressNotingHud>(root)); });
    // However the test ends, the factory builds the plain HUD again.
    const std::shared_ptr<void> restore(
        nullptr, [&](void*) { SurfaceFactory::RegisterSurfaceType("hud_surface", previousHud); });
    // The two functions the window script calls are defined in front of its text, in the same
    // chunk. MakeDialog just keeps the window's definition in game_dialog, where the surface list
    // is read from below.
    windowManager->GetScript()->DoLuaString(
        ("function MakeDialog(d) game_dialog = d end function CheatWindow(w) return w end " +
         surface_test::DataFile("scripts/window/game_window.lua"))
            .c_str());
    SurfaceContainer container;
    EXPECT_EQ(SurfaceFactory::Instance().LoadSurfaceList(container, *Table("game_dialog[1].surface_list")),
              1u);
    // The container's pairs run from the bottom layer to the top, so a smaller index means lying
    // further below.
    std::vector<ContainerSurfaceType::Type> order;
    for (const SurfacePair& pair : container.GetPairs()) {
        order.push_back(pair.type);
        LoadPictures(pair.surface);
    }
    // The index of a layer in that order; a type that is not there gets the position past the end.
    const auto at = [&](ContainerSurfaceType::Type type) {
        return std::find(order.begin(), order.end(), type) - order.begin();
    };
    EXPECT_LT(at(ContainerSurfaceType::kZoomin), at(ContainerSurfaceType::kHud));
    EXPECT_LT(at(ContainerSurfaceType::kHud), at(ContainerSurfaceType::kDialogue));

    // With the close-up shown, a press where the open bar's first slot lies
    // reaches the HUD untaken.
    container.PushActiveType(ContainerSurfaceType::kScene);
    // (512, 342) is the middle of the close-up, halfway between 212 and 812 and between 142 and
    // 542.
    container.RequestExchange("sample_zoom", KS50::TPoint(512, 342), true);
    LoadPictures(container.FindSurface("sample_zoom"));
    const BasicSurface::Ptr zoom = container.FindSurface("sample_zoom");
    // Bounded like the loop of the exchange test, but without drawing: the updates alone bring the
    // transition to its end.
    for (int frame = 0; frame < 200 && zoom->GetVisibility() != SurfaceVisibility::kShown; ++frame) {
        Advance(30);
        container.Update();
    }
    // The press below proves something only while the close-up is fully shown and holds its layer.
    ASSERT_EQ(zoom->GetVisibility(), SurfaceVisibility::kShown);
    ASSERT_EQ(container.GetSurfaceByType(ContainerSurfaceType::kZoomin), zoom);
    const boost::shared_ptr<PressNotingHud> hud =
        container.GetSurface<PressNotingHud>(ContainerSurfaceType::kHud);
    // Empty if the factory had built some other HUD, in which case there would be no notes to
    // read.
    ASSERT_TRUE(hud);
    // y = 641 lies below the close-up's bottom edge at 542, but its overlay would take the press
    // all the same if it were asked first.
    container.DispatchMouseDown(KS50::TPoint(302, 641));
    // Exactly one press, and untaken: the HUD was asked before the close-up's overlay.
    EXPECT_EQ(hud->presses, surface_test::Lines{"free"});
}

}  // namespace
