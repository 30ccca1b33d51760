#pragma once
// What the surface tests share: the recording renderer, a facade with a
// window manager (whose script runs the kind scripts) on a driven clock, the
// throwing fatal-error handler, and surfaces that record their hooks.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bwlib/core/render/RenderTestKit.h"
#include "core/foundation/TPlatform.h"
#include "core/lua/TLuaTable.h"
#include "core/lua/TScript.h"
#include "core/window/TWindowManager.h"
#include "core/winscript/TWindowScript.h"
#include "engine/core/GameState.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/TextureCache.h"
#include "implementation/BasicSurface.h"
#include "implementation/FontManager.h"
#include "platform/TDisplay.h"
#include "platform/TPlatformData.h"
#include "support/DisplayDouble.h"
#include "core/files/TStringTable.h"
#include "support/GameTestKit.h"
#include "support/PlatformTestEnv.h"

namespace surface_test {

typedef std::vector<std::string> Lines;

// The project's tests folder and data folder, from any test folder.
inline std::string TestsFolder() {
    std::filesystem::path folder(KS50_TEST_DIR);
    while (folder.has_relative_path() && folder.filename() != "tests") folder = folder.parent_path();
    return folder.string();
}
inline std::string DataFolder() {
    return (std::filesystem::path(TestsFolder()).parent_path() / "data/assets/").string();
}

// The bytes of a file of the project's data folder, from any test folder.
inline std::string DataFile(const std::string& below) { return game_test::ReadFixture(DataFolder() + below); }

// Serves every file below a fixture folder under its path inside it.
inline void ServeFixtureFolder(const std::string& folder) {
    const std::filesystem::path root(folder);
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        game_test::ServeFile(entry.path().lexically_relative(root).generic_string(),
                             game_test::ReadFixture(entry.path().string()));
    }
}

// A basic surface whose hooks append "<tag>:<hook>" to a shared log.
class RecordingSurface : public lantern_works::BasicSurface {
public:
    RecordingSurface(const std::string& tag, Lines* log) : BasicSurface("root/"), tag(tag), log(log) {}

    bool IsReady() override { return ready; }
    void Update() override {
        BasicSurface::Update();
        Note("update");
    }
    void RenderContent() override {
        ++contentRenders;
        if (onRender) onRender();
    }
    void OnMouseMove(const KS50::TPoint&, bool&) override { Note("move"); }
    void OnMouseDown(const KS50::TPoint&, bool& handled) override {
        Note("down");
        if (takeDown) handled = true;
    }
    void OnMouseUp(const KS50::TPoint&, bool&) override { Note("up"); }
    void OnMouseLeave() override { Note("leave"); }
    void OnKey(uint32_t, uint32_t, bool&) override { Note("key"); }

    void Note(const char* what) {
        if (log) log->push_back(tag + ":" + what);
    }

    std::string tag;
    Lines* log;
    bool ready = true;
    bool takeDown = false;
    int contentRenders = 0;
    std::function<void()> onRender;
};

// The recording renderer, a facade with a window manager over a display
// double and a driven millisecond timer, the game clocks and the trap.
class SurfaceTest : public render_test::RendererTest {
protected:
    void SetUp() override {
        render_test::RendererTest::SetUp();
        KS50::SetDisplayForTesting(&display);
        KS50::TPlatformData::SetTimeSource(&game_test::Now);
        game_test::NowUs() = 1000000;
        windowManager = new KS50::TWindowManager();
        KS50::TStringTable* strings = nullptr;
        if (!stringsFile.empty()) {
            stringsEnv.reset(new TPlatformTestEnv());
            std::filesystem::create_directories(stringsEnv->Path("res/assets"));
            std::filesystem::copy_file(stringsFile, stringsEnv->Path("res/assets/strings.xml"));
            strings = new KS50::TStringTable();
        } else if (stringsFromResources) {
            strings = new KS50::TStringTable();
        }
        platform = new KS50::TPlatform(new KS50::TPlatformData(windowManager, nullptr, strings));
        platform->GetTimer();  // fixes the origin
        lantern_works::GetClockStack();
        game_test::ServeFile("scripts/surfaces/visual_item_surface.lua",
                             DataFile("scripts/surfaces/visual_item_surface.lua"));
        game_test::ServeFile("fonts/scripts/font.lua", DataFile("fonts/scripts/font.lua"));
    }
    void TearDown() override {
        lantern_works::AnimationRegistry::Destroy();
        lantern_works::GameState::Destroy();
        lantern_works::TextureCache::Destroy();
        lantern_works::FontManager::Destroy();
        delete platform;
        platform = nullptr;
        stringsEnv.reset();
        lantern_works::ClockStack::Destroy();
        KS50::TPlatformData::SetTimeSource(nullptr);
        KS50::SetDisplayForTesting(nullptr);
        render_test::RendererTest::TearDown();
    }

    // The table the Lua expression evaluates to, in the window script.
    std::unique_ptr<KS50::TLuaTable> Table(const std::string& expression) {
        KS50::TScript* script = windowManager->GetScript();
        script->DoLuaString(("test_table = " + expression).c_str());
        std::unique_ptr<KS50::TLuaTable> table(script->GetGlobalTable("test_table"));
        EXPECT_TRUE(table) << expression;
        return table;
    }
    // Moves the platform timer on.
    static void Advance(uint32_t ms) { game_test::NowUs() += uint64_t{ms} * 1000u; }
    template <class S = RecordingSurface>
    boost::shared_ptr<S> Make(const std::string& tag) {
        return boost::make_shared<S>(tag, &hooks);
    }

    // A spreadsheet for the platform's string table, set before SetUp; none
    // leaves the platform without one.
    std::string stringsFile;
    std::unique_ptr<TPlatformTestEnv> stringsEnv;
    // Set before SetUp: the string table reads the resources folder's own
    // "strings.xml".
    bool stringsFromResources = false;
    game_test::FatalErrorTrap trap;
    DisplayDouble display;
    KS50::TWindowManager* windowManager = nullptr;
    KS50::TPlatform* platform = nullptr;
    // What the recording surfaces' hooks noted.
    Lines hooks;
};

}  // namespace surface_test
