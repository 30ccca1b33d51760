/*
 * Lets a test drive saving and loading against real files and then look at what the game asked
 * for. RecordingHooks answers questions from flags the test sets, and turns the commands it
 * receives into lines of text in one list, in order of arrival. ProgressTest creates the settings,
 * and its file helpers map engine names to disk paths, so a test can plant a damaged save or
 * compare written bytes.
 */
#pragma once
// The game state over the settings of a temporary user folder, with hooks
// that record what the game foundation asks of the scenes, game window and HUD.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <lua.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "core/files/TFile.h"
#include "engine/core/GameHooks.h"
#include "engine/core/GameState.h"
#include "engine/core/GameStateFile.h"
#include "engine/core/GameSoundKit.h"
#include "engine/core/ScoreTable.h"
#include "engine/core/Settings.h"
#include "support/LuaEval.h"

namespace game_test {

class RecordingHooks : public lantern_works::GameHooks {
public:
    bool HasLogicalSequence() override { return logic; }
    bool IsRestoringState() override { return restoring; }
    // Changes the flag as well as recording, so later IsRestoringState calls see what the game
    // itself switched.
    void SetRestoringState(bool value) override {
        restoring = value;
        calls.push_back(value ? "restoring on" : "restoring off");
    }
    // Tests compare these lines literally, such as "save logic 1", so changing the wording breaks
    // them.
    void SaveLogicalState(int saveType) override { calls.push_back("save logic " + std::to_string(saveType)); }
    void SaveLogicalStateTo(const KS50::str& path) override { calls.push_back(std::string("save logic to ") + path.c_str()); }
    void RestoreLogicalBlock(int saveType) override { calls.push_back("restore " + std::to_string(saveType)); }
    void OnChapterRaised() override { calls.push_back("chapter raised"); }
    void SetLOState(const KS50::str& name, int state) override {
        calls.push_back(std::string("lo ") + name.c_str() + " " + std::to_string(state));
    }
    bool HasGameWindow() override { return gameWindow; }
    void RefreshAllSurfaces() override { calls.push_back("refresh"); }
    void SkipActiveMinigame() override { calls.push_back("skip"); }
    void SetTimerKind(uint32_t kind) override { calls.push_back("timer " + std::to_string(kind)); }
    void UpdateProfilesButton() override { calls.push_back("profiles button"); }
    void TellPlayer(const KS50::str& caption, const KS50::str& text) override {
        calls.push_back(std::string("tell ") + caption.c_str() + " / " + text.c_str());
    }
    // What is recorded as told counts as seen.
    void WhenSeen(const KS50::str&, std::function<void()> seen) override {
        // Runs at once, inside the call. An empty function is skipped, because calling one throws.
        if (seen) seen();
    }

    // Matches the whole line and ignores order and repeats; compare the list itself when those
    // matter.
    bool Called(const std::string& call) const {
        for (const std::string& c : calls) {
            if (c == call) return true;
        }
        return false;
    }

    bool logic = false;
    bool restoring = false;
    bool gameWindow = false;
    std::vector<std::string> calls;
};

class ProgressTest : public GameSoundTest {
protected:
    void SetUp() override {
        // The base comes first, since the settings live in the user folder it prepares.
        GameSoundTest::SetUp();
        lantern_works::Settings::Create();
        settings = lantern_works::Settings::Instance();
    }
    void TearDown() override {
        lantern_works::GameState::Destroy();
        lantern_works::ScoreTable::Destroy();
        // Tests install hooks that are local to their body, so the pointer must not stay behind
        // for the next test.
        lantern_works::InstallGameHooks(nullptr);
        GameSoundTest::TearDown();
    }

    // The value of a Lua expression through tostring; the error text when it fails.
    std::string Eval(const std::string& expression) { return EvalLua(script->GetRootState(), expression); }

    // The disk file behind an engine name of the user folder.
    std::string DiskPath(const KS50::str& name) const {
        const KS50::str path = KS50::ResolvePath(name, false);
        return std::string(path.c_str());
    }
    std::string ReadUserFile(const KS50::str& name) const { return ReadFixture(DiskPath(name)); }
    void WriteUserFile(const KS50::str& name, const std::string& bytes) const {
        const std::filesystem::path path(DiskPath(name));
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps the bytes and the length exact, and any earlier content is replaced.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Not owned. A test that destroys and recreates the settings must fetch it again.
    lantern_works::Settings* settings = nullptr;
};

}  // namespace game_test
