// The play-through's checker, linked to the game's library so that saves are
// read by the game's own readers:
//
//   playcheck saves USER_FOLDER EXPECT_FILE
//       the profile's game-state and logical-state files and "score.dat" in
//       USER_FOLDER against the expectations, one per line ('#' starts a comment):
//         visited LOCATION | unvisited LOCATION
//         state ITEM N          the item's last logged state is N ("none": never logged)
//         complete 0|1          the game is (not) complete
//         chapter N             the game state's chapter
//         score PROFILE         the score table has a line for PROFILE
//   playcheck shots EXPECTED_DIR ACTUAL_DIR OUT_DIR CHANNEL_TOLERANCE MAX_PIXELS
//       every reference PNG against the shot of that name: a pixel differs when a
//       channel differs by more than CHANNEL_TOLERANCE, and a shot fails when more
//       than MAX_PIXELS differ (or it is missing or of another size). A failed
//       shot's actual image and a difference image (differing pixels red) go to
//       OUT_DIR; so do shots without a reference, for a person to review.
//   playcheck coverage SURFACES_LUA TRACE_FILE... [-- DIALOG...]
//       every surface name of SURFACES_LUA has a "screen NAME" line in the
//       traces, and every DIALOG a "dialog NAME" line.
//
// Each failure is one line on standard error; the exit code is 1 when any failed.

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/files/TFile.h"
#include "core/texture/ImageCodecs.h"
#include "engine/core/GameState.h"
#include "engine/core/ScoreTable.h"
#include "engine/lo/LogicalStateLog.h"

namespace fs = std::filesystem;
using lantern_works::GameState;

namespace {

int gFailures = 0;

void Fail(const std::string& text) {
    std::fprintf(stderr, "playcheck: %s\n", text.c_str());
    ++gFailures;
}

// The one current-progress file of a kind in the folder: "gamestate_<id>.dat"
// (kind first) or "<id>_lostate.dat" (identifier first); the chapter snapshots
// are not it.
std::string FindStateFile(const fs::path& folder, const std::string& kind, bool userFirst) {
    const std::string ending = "_" + kind + ".dat";
    const auto isKind = [&](const std::string& name) {
        if (userFirst)
            return name.size() > ending.size() &&
                   name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
        return name.rfind(kind + "_", 0) == 0 && name.rfind(kind + "_chapter_", 0) != 0 &&
               fs::path(name).extension() == ".dat";
    };
    std::vector<std::string> found;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (isKind(entry.path().filename().string())) found.push_back(entry.path().string());
    }
    // What was saved before any profile existed is not the profile's.
    const std::string unowned = userFirst ? "default" + ending : kind + "_default.dat";
    if (found.size() > 1) {
        found.erase(std::remove_if(found.begin(), found.end(),
                                   [&](const std::string& path) {
                                       return fs::path(path).filename().string() == unowned;
                                   }),
                    found.end());
    }
    if (found.size() != 1) {
        Fail("expected one " + kind + " file in " + folder.string() + ", found " +
             std::to_string(found.size()));
        return std::string();
    }
    return found.front();
}

int CheckSaves(const fs::path& folder, const std::string& expectFile) {
    std::ifstream expect(expectFile);
    if (!expect) {
        Fail("cannot read " + expectFile);
        return 1;
    }
    KS50::SetRootDirectories(KS50::str(folder.string().c_str()), KS50::str(), KS50::str());

    GameState::Create(0);
    GameState& state = GameState::Instance();
    const std::string gameFile = FindStateFile(folder, "gamestate", false);
    if (!gameFile.empty() && !state.ReadFile(KS50::str(("::" + gameFile).c_str()))) {
        Fail("cannot read " + gameFile);
    }
    std::map<std::string, unsigned> lastStates;
    const std::string logFile = FindStateFile(folder, "lostate", true);
    lantern_works::StateLog log;
    if (!logFile.empty() && !lantern_works::ReadStateLogFile("::" + logFile, log))
        Fail("cannot read " + logFile);
    for (const lantern_works::StateLogEntry& entry : log) lastStates[entry.name] = entry.state;
    lantern_works::ScoreTable& scores = lantern_works::ScoreTable::Instance();

    std::string line;
    for (int number = 1; std::getline(expect, line); ++number) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string what, name, value;
        if (!(words >> what)) continue;
        words >> name >> value;
        const std::string where = expectFile + ":" + std::to_string(number) + ": ";
        if (what == "visited" || what == "unvisited") {
            const uint32_t index = state.GetLocationIndex(KS50::str(name.c_str()));
            if (index >= state.GetLocationNames().size()) {
                Fail(where + "no location " + name);
            } else if (state.IsFirstVisit(index) == (what == "visited")) {
                Fail(where + name + (what == "visited" ? " not visited" : " visited"));
            }
        } else if (what == "state") {
            const auto found = lastStates.find(name);
            const std::string actual = found == lastStates.end() ? "none" : std::to_string(found->second);
            if (actual != value) Fail(where + name + " is " + actual + ", expected " + value);
        } else if (what == "complete") {
            if (state.IsGameComplete() != (name == "1"))
                Fail(where + "game complete is " + (name == "1" ? "0" : "1"));
        } else if (what == "chapter") {
            if (std::to_string(state.GetChapter()) != name) {
                Fail(where + "chapter is " + std::to_string(state.GetChapter()) + ", expected " + name);
            }
        } else if (what == "score") {
            bool listed = false;
            for (const lantern_works::ScoreEntry& entry : scores.GetEntries())
                listed |= strcasecmp(name.c_str(), entry.name.c_str()) == 0;
            if (!listed) {
                std::string lines;
                for (const lantern_works::ScoreEntry& entry : scores.GetEntries())
                    lines += std::string(" ") + entry.name.c_str();
                Fail(where + "no score line for " + name + "; the lines are of" +
                     (lines.empty() ? " nobody" : lines));
            }
        } else {
            Fail(where + "unknown expectation " + what);
        }
    }
    return gFailures ? 1 : 0;
}

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

bool ReadImage(const fs::path& path, Image& image) {
    uint8_t* pixels = nullptr;
    int alpha = 0;
    if (!KS50::ReadPngFile(("::" + fs::absolute(path).string()).c_str(), &pixels, &image.width, &image.height,
                           &alpha)) {
        return false;
    }
    // The reader always gives four channels.
    image.rgba.assign(pixels, pixels + size_t(image.width) * image.height * 4);
    KS50::FreePngPixels(pixels);
    return true;
}

// Into the output folder, which is the user root while the shots are checked.
void WriteImage(const std::string& name, const Image& image) {
    if (!KS50::WritePngFile(("user:" + name).c_str(), image.rgba.data(), image.width, image.height,
                            image.width * 4)) {
        Fail("cannot write " + name);
    }
}

int CheckShots(const fs::path& expected, const fs::path& actual, const fs::path& out, int tolerance,
               long maxPixels) {
    std::error_code error;
    fs::create_directories(out, error);
    KS50::SetRootDirectories(KS50::str(fs::absolute(out).string().c_str()), KS50::str(), KS50::str());
    std::set<std::string> references;
    for (const fs::directory_entry& entry : fs::directory_iterator(expected, error)) {
        if (entry.path().extension() != ".png") continue;
        const std::string name = entry.path().filename().string();
        references.insert(name);
        Image want, got;
        if (!ReadImage(entry.path(), want)) {
            Fail("cannot read the reference " + entry.path().string());
            continue;
        }
        if (!ReadImage(actual / name, got)) {
            Fail(name + ": no shot taken");
            continue;
        }
        if (want.width != got.width || want.height != got.height) {
            Fail(name + ": " + std::to_string(got.width) + "x" + std::to_string(got.height) + ", reference " +
                 std::to_string(want.width) + "x" + std::to_string(want.height));
            WriteImage(name.substr(0, name.size() - 4) + ".actual.png", got);
            continue;
        }
        Image diff = got;
        long differing = 0;
        for (size_t i = 0; i < want.rgba.size(); i += 4) {
            bool differs = false;
            for (size_t c = 0; c < 4; ++c)
                differs |= std::abs(int(want.rgba[i + c]) - int(got.rgba[i + c])) > tolerance;
            const uint8_t grey = uint8_t((got.rgba[i] + got.rgba[i + 1] + got.rgba[i + 2]) / 6);
            const uint8_t pixel[4] = {uint8_t(differs ? 255 : grey), uint8_t(differs ? 0 : grey),
                                      uint8_t(differs ? 0 : grey), 255};
            std::copy(pixel, pixel + 4, diff.rgba.begin() + i);
            differing += differs;
        }
        std::printf("shot %s: %ld pixels differ\n", name.c_str(), differing);
        if (differing > maxPixels) {
            Fail(name + ": " + std::to_string(differing) + " pixels differ, at most " +
                 std::to_string(maxPixels) + " may");
            const std::string stem = name.substr(0, name.size() - 4);
            WriteImage(stem + ".actual.png", got);
            WriteImage(stem + ".diff.png", diff);
        }
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(actual, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".png" || references.count(name)) continue;
        std::printf("shot %s: no reference; copied for review\n", name.c_str());
        fs::copy_file(entry.path(), out / name, fs::copy_options::overwrite_existing, error);
    }
    return gFailures ? 1 : 0;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) Fail("cannot read " + path);
    return text.str();
}

int CheckCoverage(const std::string& surfaces, const std::vector<std::string>& traces,
                  const std::vector<std::string>& dialogs) {
    std::set<std::string> screens, shown;
    for (const std::string& trace : traces) {
        std::istringstream lines(ReadText(trace));
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind("screen ", 0) == 0) screens.insert(line.substr(7));
            if (line.rfind("dialog ", 0) == 0) shown.insert(line.substr(7));
        }
    }
    const std::string table = ReadText(surfaces);
    const std::regex name("name\\s*=\\s*\"([^\"]+)\"");
    for (std::sregex_iterator it(table.begin(), table.end(), name), end; it != end; ++it) {
        if (!screens.count((*it)[1])) Fail("screen " + (*it)[1].str() + " never visited");
    }
    for (const std::string& dialog : dialogs) {
        if (!shown.count(dialog)) Fail("dialog " + dialog + " never shown");
    }
    return gFailures ? 1 : 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: playcheck saves USER_FOLDER EXPECT_FILE\n"
                 "       playcheck shots EXPECTED_DIR ACTUAL_DIR OUT_DIR CHANNEL_TOLERANCE MAX_PIXELS\n"
                 "       playcheck coverage SURFACES_LUA TRACE_FILE... [-- DIALOG...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "saves") return CheckSaves(args[1], args[2]);
    if (args.size() == 6 && args[0] == "shots") {
        return CheckShots(args[1], args[2], args[3], std::atoi(args[4].c_str()), std::atol(args[5].c_str()));
    }
    if (args.size() >= 3 && args[0] == "coverage") {
        std::vector<std::string> traces, dialogs;
        bool afterDashes = false;
        for (size_t i = 2; i < args.size(); ++i) {
            if (args[i] == "--") {
                afterDashes = true;
            } else {
                (afterDashes ? dialogs : traces).push_back(args[i]);
            }
        }
        return CheckCoverage(args[1], traces, dialogs);
    }
    return Usage();
}
