#pragma once
// The story screens on the menus' kit: their sample definitions and data
// served, the sample strings, a HUD that also notes the story screens' calls,
// a movie factory whose movies the test drives, and a guide that notes the
// balloons it is asked to finish.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/winscript/TWindowScript.h"
#include "engine/core/ExtendedSoundManager.h"
#include "implementation/EntryHooks.h"
#include "implementation/dialogs/guide/GuideLink.h"
#include "implementation/menus/MenusTestKit.h"
#include "implementation/surfaces/Balloon.h"

namespace story_test {

using menus_test::Lines;
using menus_test::Notes;

// The driven clock on by ms in frames of 10 ms (the game clocks move at most
// 30 ms a reading), each followed by the update.
template <class F>
void InFrames(uint32_t ms, F update) {
    for (uint32_t done = 0; done < ms; done += 10) {
        game_test::NowUs() += 10000u;
        update();
    }
}

// What the movies the factory made report and answer. One movie at a time.
struct MovieState {
    bool starts = true;
    bool playing = true;
    bool ready = true;
    bool started = false;
    std::string file;
    std::map<std::string, std::string> variables;
    Lines calls;
};

inline MovieState& Movie() {
    static MovieState state;
    return state;
}

class RecordingMovie : public KS50::TScriptMovie {
public:
    bool Start(bool loop, bool withFlashVars, bool keyboardToMovie) override {
        Movie().calls.push_back(std::string("start ") + (loop ? "1" : "0") + (withFlashVars ? "1" : "0") +
                                (keyboardToMovie ? "1" : "0"));
        Movie().started = Movie().starts;
        return Movie().started;
    }
    void Stop() override {
        Movie().calls.push_back("stop");
        Movie().started = false;
    }
    bool IsPlaying() const override { return Movie().started && Movie().playing; }
    bool IsReady() const override { return Movie().started && Movie().ready; }
    KS50::str GetVariable(const KS50::str& name, const KS50::str& defaultValue) const override {
        const auto found = Movie().variables.find(name.c_str());
        return found == Movie().variables.end() ? defaultValue : KS50::str(found->second.c_str());
    }
    void SetVariable(const KS50::str& name, const KS50::str& value) override {
        Movie().calls.push_back(std::string(name.c_str()) + "=" + value.c_str());
        Movie().variables[name.c_str()] = value.c_str();
    }
    static KS50::TScriptMovie* Make(const KS50::str& file) {
        Movie().file = file.c_str();
        return new RecordingMovie();
    }
};

// The HUD calls of the story screens besides the menus' ones.
class StoryHud : public menus_test::MenuHud {
public:
    void HideHudImmediately(bool withSound) override {
        Notes().push_back(withSound ? "hud hide now hud_disppear" : "hud hide now");
    }
    bool ShowCurrentControl() override {
        Notes().push_back("hud show control");
        return hasControl;
    }
    bool hasControl = true;
};

// Notes the balloons the guide is asked to finish.
class BalloonGuide : public lantern_works::GuideLink {
public:
    void FinishBalloonEntry(lantern_works::Balloon* balloon) override {
        Notes().push_back("finish balloon");
        if (balloon) balloon->Hide();
    }
};

class GuideHooks : public lantern_works::EntryHooks {
public:
    lantern_works::GuideLink* MakeGuide(lantern_works::SurfaceContainer*) override {
        return new BalloonGuide();
    }
};

class StoryTest : public menus_test::MenusTest {
protected:
    StoryTest() { stringsFromResources = true; }
    void SetUp() override {
        menus_test::MenusTest::SetUp();
        for (const char* file : {"scripts/surfaces/basic_surface.lua", "scripts/surfaces.lua",
                                 "surfaces/cutscene1/definition.lua", "surfaces/cutscene1/surface.lua",
                                 "surfaces/cutscene1/config.lua", "surfaces/sample_chapter/definition.lua",
                                 "surfaces/sample_chapter/surface.lua", "surfaces/sample_talk/surface.lua",
                                 "surfaces/sample_pick/surface.lua", "surfaces/balloons/surface.lua",
                                 "surfaces/strategy_guide/surface.lua", "surfaces/strategy_guide/config.lua"})
            game_test::ServeFile(file, surface_test::DataFile(file));
        lantern_works::SetHudFinder([this] { return &storyHud; });
        previousMovies = KS50::TWindowScript::SetMovieFactory(&RecordingMovie::Make);
        Movie() = MovieState();
        lantern_works::ExtendedSoundManager::Create();
    }
    void TearDown() override {
        lantern_works::InstallEntryHooks(nullptr);
        menus_test::MenusTest::TearDown();
        lantern_works::ExtendedSoundManager::Destroy();
        KS50::TWindowScript::SetMovieFactory(previousMovies);
    }
    // Serves a fixture of this folder's under the engine name.
    static void ServeFixture(const std::string& fixture, const std::string& name) {
        game_test::ServeFile(name, game_test::ReadFixture(std::string(KS50_TEST_DIR "/fixtures/") + fixture));
    }
    // A surface of the class on the root, loaded as the container would.
    template <class S>
    boost::shared_ptr<S> Load(const std::string& root) {
        const boost::shared_ptr<S> surface = boost::make_shared<S>(root.c_str());
        surface->LoadRecursive();
        return surface;
    }
    // How often the flow was asked to switch screens.
    static int Switches() {
        int count = 0;
        for (const std::string& line : Notes()) count += line == "hud inventory close forced";
        return count;
    }

    StoryHud storyHud;
    KS50::TWindowScript::TMovieFactory previousMovies = nullptr;
};

}  // namespace story_test
