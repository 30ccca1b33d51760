/*
 * Lets tests run Lua statements through Run and Eval and see what the bindings reached. The HUD
 * link, the dialog makers and the sound listener write to one shared list of lines, so a test can
 * compare the order of calls across them. SetUp replaces several process-wide hooks and keeps the
 * earlier ones, which TearDown puts back. A test calls Start before it uses Helper, because the
 * helper belongs to the running flow.
 */
#pragma once
// What the scene API's binding tests share: a facade with a window manager
// (whose script runs the API) and a string table, on the driven clock; a
// location flow whose API is installed; a game window whose container holds
// a scene, a HUD layer, a dialogue layer and whatever the test adds; a
// recording HUD link, recording dialog makers and a recording of the sounds
// the game asks for.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "LoTestKit.h"
#include "core/files/TStringTable.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/GameState.h"
#include "engine/lo/ScriptHelper.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "implementation/SurfaceFactory.h"
#include "implementation/TransitionBase.h"
#include "implementation/dialogs/DialogMakers.h"
#include "implementation/dialogs/DialogueContent.h"
#include "implementation/surfaces/DialogueSurface.h"
#include "implementation/surfaces/hud/HudLink.h"

namespace scene_api_test {

typedef std::vector<std::string> Lines;

// A dialog of a fixed size.
class FixedContent : public lantern_works::DialogueContent {
public:
    // The bounds follow the last MoveTo: at (10, 20) they run from 10, 20 to 511, 321.
    KS50::TRect GetBounds() override { return KS50::TRect(at.x, at.y, at.x + 501, at.y + 301); }
    void MoveTo(const KS50::TPoint& point) override { at = point; }
    KS50::TPoint at;
};

// Notes what the bindings ask of the HUD.
class RecordingHud : public lantern_works::HudLink {
public:
    // Borrows the list, which must outlive this object. A call becomes one line, with words added
    // for the flags that are set: RequestInventory(false, true) gives "inventory close forced".
    explicit RecordingHud(Lines* log) : log(log) {}
    uint32_t GetHudMode() override { return mode; }
    void SetInventoryHiding(bool hiding) override { Note(std::string("hiding ") + (hiding ? "on" : "off")); }
    void RequestInventory(bool open, bool force) override {
        Note(std::string("inventory ") + (open ? "open" : "close") + (force ? " forced" : ""));
    }
    void ShowTooltipAt(const KS50::TVec2& at, const KS50::str& text) override {
        // The position loses its fraction, so 12.9 is noted as 12.
        Note("tooltip " + std::to_string(int(at.x)) + "," + std::to_string(int(at.y)) + " " + text.c_str());
    }
    void SetMessage(const KS50::str& name) override { Note(std::string("message ") + name.c_str()); }
    void SetStayDuration(int32_t duration) override { Note("stay " + std::to_string(duration)); }
    void SetCounterPaused(bool paused) override {
        Note(std::string("counter paused ") + (paused ? "on" : "off"));
    }
    void ResumeCounter() override { Note("counter resumed"); }
    void OpenHudBook() override { Note("book"); }
    void UpdateHudCoinsCounter(bool shown, bool reset) override {
        Note(std::string("coins") + (shown ? " shown" : "") + (reset ? " reset" : ""));
    }
    void UpdateScoreCounter() override { Note("score"); }
    void UpdateJewelsCounter() override { Note("jewels"); }
    void UpdateSpecialsCounter() override { Note("specials"); }
    void ShowJewelBoardBonuses(bool show) override { Note(std::string("bonuses ") + (show ? "on" : "off")); }
    void PublishStatusText(const KS50::str& text) override { Note(std::string("status ") + text.c_str()); }
    void SetScrollingPuzzleCounter(int32_t value) override {
        Note("scrolling counter " + std::to_string(value));
    }
    lantern_works::SubscriberList* GetInventoryEntryClickedEvent() override { return entryClicked; }
    void Note(const std::string& line) { log->push_back(line); }

    Lines* log;
    uint32_t mode = 1;
    // The inventory bar's entry-clicked event, when a test hands one.
    lantern_works::SubscriberList* entryClicked = nullptr;
};

// Makers that answer fixed-size contents (or none) and note what they made.
class TestMakers : public lantern_works::DialogMakers {
public:
    explicit TestMakers(Lines* log) : log(log) {}
    ContentPtr MakeTextualContent(const KS50::str& caption, const KS50::str& text) override {
        return Made(std::string("textual ") + caption.c_str() + " | " + text.c_str());
    }
    ContentPtr MakeChapterTallyContent() override { return Made("tally"); }
    ContentPtr MakeJewelBoardContent() override { return Made("board"); }
    // The line is written before the answer is decided, so a refused dialog is noted too. With
    // answer off the caller gets an empty pointer.
    ContentPtr Made(const std::string& what) {
        log->push_back("made " + what);
        if (!answer) return ContentPtr();
        const ContentPtr content = boost::make_shared<FixedContent>();
        // Kept as a weak pointer, so this list does not hold a dialog open.
        made.push_back(content);
        return content;
    }
    // How many of the made contents still exist.
    int Alive() const {
        int count = 0;
        for (const auto& content : made) count += !content.expired();
        return count;
    }

    Lines* log;
    bool answer = true;
    std::vector<boost::weak_ptr<lantern_works::DialogueContent>> made;
};

class SceneApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(env.Path("res/assets"));
        // The file has to be in place before the string table is created with the platform below.
        std::filesystem::copy_file(KS50_TEST_DIR "/fixtures/strings.xml", env.Path("res/assets/strings.xml"));
        // The driven time comes before the clock stack is made, so that its clocks start on it.
        // The fixed start value keeps time that an earlier test ran up out of this one.
        KS50::TPlatformData::SetTimeSource(&game_test::Now);
        game_test::NowUs() = 1000000;
        // A plain pointer for the helpers below. The object is handed to the platform's data and
        // not deleted here, so Run, Eval and Table work for as long as platform exists.
        windowManager = new KS50::TWindowManager();
        platform.reset(
            new KS50::TPlatform(new KS50::TPlatformData(windowManager, nullptr, new KS50::TStringTable())));
        lantern_works::GetClockStack();
        previousChapterClass =
            lantern_works::PuzzleLogicalBlock::SetItemClass(4002, &lo_test::MakeRecording<4002>);
        previousMakers = lantern_works::InstallDialogMakers(&makers);
        // This and the sound listener capture the fixture, so both must be replaced again before
        // it goes.
        previousFinder = lantern_works::SetHudFinder([this] { return &hud; });
        previousListener =
            lantern_works::SetSoundPlayListener([this](const KS50::str& name, bool, float, uint32_t fadeIn) {
                // A fade is noted when it is not zero: "sound click fade 300" for 300, plain
                // "sound click" for 0.
                log.push_back(std::string("sound ") + name.c_str() +
                              (fadeIn ? " fade " + std::to_string(fadeIn) : ""));
            });
        // Both files are served before the window and the surfaces are made, so the surface list
        // is there when it is first wanted.
        game_test::ServeFile(
            "scripts/surfaces.lua",
            "Surfaces = { { name = 'jb_ancientcity', script = 'test/jb_ancientcity.lua' } }");
        game_test::ServeFile("test/jb_ancientcity.lua",
                             "SurfaceInfo = { ContainerSurfaceType = 1, Visible = false, "
                             "Load = { SurfaceType = 'basic_surface' } }");
        lantern_works::GameState::Create(0);

        window.reset(new lantern_works::GameWindow());
        lantern_works::SurfaceContainer& container = window->GetContainer();
        scene = lo_test::MakeSurface("scene", {"scene_pr_a"});
        scene->SetContainerType(lantern_works::ContainerSurfaceType::kScene);
        container.AddSurface(scene);
        hudLayer = boost::make_shared<lantern_works::BasicSurface>("hud/");
        hudLayer->SetContainerType(lantern_works::ContainerSurfaceType::kHud);
        container.AddSurface(hudLayer);
        dialogue = boost::make_shared<lantern_works::DialogueSurface>("dialogue/");
        dialogue->SetContainerType(lantern_works::ContainerSurfaceType::kDialogue);
        dialogue->SetDisappearTransition(lantern_works::CreateTransition("fade_out"), false);
        container.AddSurface(dialogue);
        // The three surfaces are in the container now, and the scene's layer is the active one
        // when a test begins.
        container.PushActiveType(lantern_works::ContainerSurfaceType::kScene);
    }
    // Takes things down from the user to the used: the flow first, as it works on the window's
    // container, then the window, then the surfaces held here. The singletons and hooks follow
    // while the platform still exists, and the clock stack goes before its time source is taken
    // away.
    void TearDown() override {
        lantern_works::PuzzleLogicalSequence::Destroy();
        window.reset();
        dialogue.reset();
        hudLayer.reset();
        scene.reset();
        lantern_works::SurfaceFactory::Destroy();
        lantern_works::GameState::Destroy();
        lantern_works::AnimationRegistry::Destroy();
        lantern_works::SetSoundPlayListener(previousListener);
        lantern_works::SetHudFinder(previousFinder);
        lantern_works::InstallDialogMakers(previousMakers);
        lantern_works::PuzzleLogicalBlock::SetItemClass(4002, previousChapterClass);
        platform.reset();
        lantern_works::ClockStack::Destroy();
        KS50::TPlatformData::SetTimeSource(nullptr);
    }

    // A flow over the location, started on its first screen, its API installed.
    lantern_works::PuzzleLogicalSequence& Start(const std::string& definition) {
        // The table lives until StartFlow returns and then goes with this statement, so the
        // definition is read during that call.
        return lo_test::StartFlow(*Table(definition));
    }
    // The expression is put in a global first, because the script hands out tables by their global
    // name. Another call overwrites that global. If the value is no table, the expectation fails
    // and names the expression.
    std::unique_ptr<KS50::TLuaTable> Table(const std::string& expression) {
        KS50::TScript* script = windowManager->GetScript();
        script->DoLuaString(("scene_api_table = " + expression).c_str());
        std::unique_ptr<KS50::TLuaTable> table(script->GetGlobalTable("scene_api_table"));
        EXPECT_TRUE(table) << expression;
        return table;
    }
    void Run(const std::string& statement) { windowManager->GetScript()->DoLuaString(statement.c_str()); }
    // The value of a Lua expression as text.
    std::string Eval(const std::string& expression) {
        Run("scene_api_answer = tostring(" + expression + ")");
        std::unique_ptr<KS50::TLuaTable> globals(windowManager->GetScript()->GetGlobalTable("_G"));
        return globals ? globals->GetString("scene_api_answer", KS50::str()).c_str() : "";
    }
    lantern_works::SurfaceContainer& Container() { return window->GetContainer(); }
    // Follows the instance without a check, so a flow must be running. The reference ends with
    // that flow.
    lantern_works::ScriptHelper& Helper() {
        return *lantern_works::PuzzleLogicalSequence::GetInstance()->GetScriptHelper();
    }

    TPlatformTestEnv env;
    game_test::FatalErrorTrap trap;
    KS50::TWindowManager* windowManager = nullptr;
    std::unique_ptr<KS50::TPlatform> platform;
    // Declared before hud and makers, which take its address, so it is destroyed after them.
    Lines log;
    RecordingHud hud{&log};
    TestMakers makers{&log};
    std::unique_ptr<lantern_works::GameWindow> window;
    // Shared with the window's container, so TearDown has to drop these too before the surfaces
    // can go.
    boost::shared_ptr<lantern_works::VisualItemSurface> scene;
    boost::shared_ptr<lantern_works::BasicSurface> hudLayer;
    boost::shared_ptr<lantern_works::DialogueSurface> dialogue;
    lantern_works::PuzzleLogicalBlock::ItemCreator previousChapterClass = nullptr;
    lantern_works::DialogMakers* previousMakers = nullptr;
    lantern_works::HudFinder previousFinder;
    lantern_works::SoundPlayListener previousListener;
};

}  // namespace scene_api_test
