#pragma once
// The game's sound layer over a facade with a window manager and a display
// double, a data folder holding the committed Ogg fixtures under the names
// the fixture "scripts/common_sounds.lua" uses, the window script and an
// engine sound manager without a device (silence; ends still arrive after
// each sound's duration) whose pass and dispatch the tests run by hand.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "core/assets/TAssetManager.h"
#include "core/files/TStringTable.h"
#include "core/foundation/TPlatform.h"
#include "core/lua/TScript.h"
#include "core/render/TRenderer.h"
#include "core/sound/TOggDataSource.h"
#include "core/sound/TSoundManager.h"
#include "core/window/TWindowManager.h"
#include "core/winscript/TWindowScript.h"
#include "engine/core/AmbientSound.h"
#include "engine/core/ExtendedSoundManager.h"
#include "engine/core/SaveNotices.h"
#include "engine/core/Settings.h"
#include "engine/visualitem/ClockStack.h"
#include "platform/TDisplay.h"
#include "platform/TPlatformData.h"
#include "support/DisplayDouble.h"
#include "support/GameTestKit.h"
#include "support/LoopbackSound.h"
#include "support/PlatformTestEnv.h"
#include "support/RecordingRendererImpl.h"

namespace game_test {

// Keeps the mode it is given; can be made to refuse full screen.
class ModeDisplay : public DisplayDouble {
public:
    void SetDisplayMode(const KS50::TDisplayModeRecord& mode) override {
        ++modeChanges;
        asked = mode;
        current = mode;
        if (refuseFullScreen) current.fullScreen = false;
    }
    KS50::TDisplayModeRecord GetCurrentMode() const override { return current; }
    void ShowCursor(bool show) override { cursorShown = show; }

    KS50::TDisplayModeRecord current;
    KS50::TDisplayModeRecord asked;
    bool refuseFullScreen = false;
    bool cursorShown = true;
    int modeChanges = 0;
};

// The tests folder above the running test program's own folder.
inline std::filesystem::path TestsRoot() {
    std::filesystem::path folder(KS50_TEST_DIR);
    while (folder.has_relative_path() && folder.filename() != "tests") folder = folder.parent_path();
    return folder;
}

class GameSoundTest : public ::testing::Test {
protected:
    static constexpr uint32_t kStepMs = 30;

    void SetUp() override {
        KS50::TPlatform::SetConfig("encryptionkey", "lantern test key");
        // From the tests' root, so every game test folder shares the kit.
        const std::filesystem::path sounds = TestsRoot() / "bwlib/core/sound/fixtures";
        const std::filesystem::path scripts = TestsRoot() / "engine/core/fixtures";
        const std::pair<const char*, const char*> files[] = {
            {"mono_0_5s.ogg", "sfx/click1.ogg"},    {"mono_0_5s.ogg", "sfx/click2.ogg"},
            {"mono_0_5s.ogg", "sfx/click3.ogg"},    {"loop_1000_bytes.ogg", "sfx/hum.ogg"},
            {"mono_0_5s.ogg", "vo/intro.ogg"},      {"stereo_1_5s.ogg", "music/theme.ogg"},
            {"stereo_2_5s.ogg", "music/other.ogg"}, {"stereo_1_5s.ogg", "music/a.ogg"},
            {"stereo_1_5s.ogg", "music/b.ogg"},     {"stereo_1_5s.ogg", "music/c.ogg"},
            {"mono_0_5s.ogg", "amb/wind.ogg"},      {"stereo_2_5s.ogg", "amb/rain.ogg"}};
        for (const auto& file : files) Copy(sounds / file.first, file.second);
        for (const char* script : {"scripts/common_sounds.lua", "scripts/game_locations.lua"}) {
            Copy(scripts / script, script);
        }
        if (!stringsFile.empty()) Put("strings.xml", ReadFixture(stringsFile));
        KS50::RegisterOggDataSource();
        KS50::SetDisplayForTesting(&display);
        mPreviousFactory = KS50::TRenderer::SetBackendFactory(&RecordingRendererImpl::Create);
        KS50::TPlatformData::SetTimeSource(&Now);
        NowUs() = 1000000;
        windowManager = new KS50::TWindowManager();
        platform = new KS50::TPlatform(new KS50::TPlatformData(
            windowManager, nullptr, stringsFile.empty() ? nullptr : new KS50::TStringTable()));
        platform->GetTimer();  // fixes the origin
        assets.reset(new KS50::TAssetManager());
        engine.reset(new KS50::TSoundManager(&LoopbackSound::OpenNothing, false));
        script = windowManager->GetScript();
        ASSERT_TRUE(script);
        lantern_works::GetClockStack();
    }

    void TearDown() override {
        lantern_works::ExtendedSoundManager::Destroy();
        lantern_works::Settings::Destroy();
        // The test's session ends here, and what it left for the next start
        // (what it could not keep as it ended) is taken up as a start takes it:
        // the session after, another test's, starts with nothing kept.
        lantern_works::TellLastSessionNotSaved();
        lantern_works::ClockStack::Destroy();
        engine.reset();
        assets.reset();
        delete platform;
        KS50::TPlatformData::SetTimeSource(nullptr);
        KS50::TRenderer::SetBackendFactory(mPreviousFactory);
        KS50::SetDisplayForTesting(nullptr);
    }

    // Writes a data file; before the facade is made, or served over it after.
    void Put(const std::string& name, const std::string& bytes) {
        if (platform) {
            ServeFile(name, bytes);
            return;
        }
        const std::filesystem::path target(env.Path("res/assets/" + name));
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary) << bytes;
    }
    void Copy(const std::filesystem::path& from, const std::string& name) { Put(name, ReadFixture(from.string())); }

    // One frame: the clock moves, the game's manager runs, the sound thread's
    // pass and the frame's delivery of ends.
    void Frame(uint32_t ms = kStepMs) {
        NowUs() += uint64_t{ms} * 1000u;
        if (lantern_works::ExtendedSoundManager* manager = lantern_works::ExtendedSoundManager::Instance()) {
            manager->Run();
        }
        engine->UpdateInstances();
        engine->DispatchCallBacks();
    }
    void Run(uint32_t ms) {
        for (uint32_t done = 0; done < ms; done += kStepMs) Frame();
    }

    static uint64_t& NowUs() {
        static uint64_t now = 0;
        return now;
    }
    static uint64_t Now() { return NowUs(); }

    lantern_works::ExtendedSoundManager& MakeManager() {
        lantern_works::ExtendedSoundManager::Create();
        lantern_works::ExtendedSoundManager::Instance()->GetRandom().Seed(7);
        return *lantern_works::ExtendedSoundManager::Instance();
    }

    // A spreadsheet file the string table serves, when a test sets one before SetUp.
    std::string stringsFile;
    TPlatformTestEnv env;
    FatalErrorTrap trap;
    ModeDisplay display;
    KS50::TRenderer::TBackendFactory mPreviousFactory = nullptr;
    KS50::TWindowManager* windowManager = nullptr;
    KS50::TPlatform* platform = nullptr;
    std::unique_ptr<KS50::TAssetManager> assets;
    std::unique_ptr<KS50::TSoundManager> engine;
    // The window manager's, made by the facade.
    KS50::TScript* script = nullptr;
};

}  // namespace game_test
