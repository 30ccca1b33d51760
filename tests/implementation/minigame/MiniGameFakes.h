#pragma once
// Main surfaces of the kinds the jewel board and the scrolling puzzle will
// answer (21 and 20), implementing their services by noting each call.

#include <string>
#include <vector>

#include "implementation/MiniGameSurface.h"
#include "implementation/ParalaxSurface.h"
#include "implementation/VisualItemSurface.h"
#include "implementation/surfaces/MapServices.h"
#include "implementation/surfaces/NotebookServices.h"
#include "implementation/surfaces/minigame/JewelBoardServices.h"
#include "implementation/surfaces/minigame/ScrollingPuzzleServices.h"

namespace minigame_test {

class FakeJewelBoard : public lantern_works::MiniGameSurface, public lantern_works::JewelBoardServices {
public:
    FakeJewelBoard(const KS50::str& root, std::vector<std::string>* log) : MiniGameSurface(root), log(log) {}
    // Adds the board's kind to those of the base, so the fake is still found as a mini-game.
    bool IsKindOf(int32_t kind) const override {
        return kind == lantern_works::SurfaceKind::kJBSurface || MiniGameSurface::IsKindOf(kind);
    }
    void OnTimeOut() override { Note("time out"); }
    // The base is not called, so the guide is not asked to finish its entries and the log holds
    // this one line.
    void SolveAndSkip() override { Note("solve and skip"); }
    void PauseBoard() override { Note("pause board"); }
    void ResumeBoard() override { Note("resume board"); }
    void ShowHint() override { Note("hint"); }
    void ShowUpgradesWindow() override { Note("upgrades"); }
    void OnNoMovesLeft() override { Note("no moves left"); }
    // The argument is part of the line: 1 gives "next swap 1".
    void SetNextSwapAccepted(int32_t accepted) override { Note("next swap " + std::to_string(accepted)); }
    void UpdateTexts() override { Note("shop texts"); }
    void UpdatePurchaseButtons() override { Note("shop buttons"); }
    void Note(const std::string& line) { log->push_back(line); }
    std::vector<std::string>* log;
};

class FakeScrollingPuzzle : public lantern_works::ParalaxSurface,
                            public lantern_works::ScrollingPuzzleServices {
public:
    FakeScrollingPuzzle(const KS50::str& root, std::vector<std::string>* log)
        : ParalaxSurface(root), log(log) {}
    bool IsKindOf(int32_t kind) const override {
        return kind == lantern_works::SurfaceKind::kScrollingPuzzleSurface || ParalaxSurface::IsKindOf(kind);
    }
    void RestartLayers() override { Note("restart layers"); }
    // Answers from `running`, which a test can set, and is the one service of this class that
    // leaves no line in the log.
    bool IsPuzzleRunning() override { return running; }
    void ResetParalax() override { Note("reset parallax"); }
    void StartPlacement() override { Note("start placement"); }
    void ShowEvaluation() override { Note("evaluation"); }
    void ShowGoParticle() override { Note("go particle"); }
    void Note(const std::string& line) { log->push_back(line); }
    std::vector<std::string>* log;
    bool running = false;
};

class FakeMap : public lantern_works::VisualItemSurface, public lantern_works::MapServices {
public:
    FakeMap(const KS50::str& root, std::vector<std::string>* log) : VisualItemSurface(root), log(log) {}
    bool IsKindOf(int32_t kind) const override {
        return kind == lantern_works::SurfaceKind::kMapSurface || VisualItemSurface::IsKindOf(kind);
    }
    void BuildLocations() override { log->push_back("build locations"); }
    void UpdateChapterPath() override { log->push_back("chapter path"); }
    std::vector<std::string>* log;
};

class FakeNotebook : public lantern_works::VisualItemSurface, public lantern_works::NotebookServices {
public:
    FakeNotebook(const KS50::str& root, std::vector<std::string>* log) : VisualItemSurface(root), log(log) {}
    bool IsKindOf(int32_t kind) const override {
        return kind == lantern_works::SurfaceKind::kNotebookSurface || VisualItemSurface::IsKindOf(kind);
    }
    // Both offsets go into one line, so the left arrow's call with -1 and 0 reads "move pages
    // -1,0".
    void MovePages(int32_t dx, int32_t dy) override {
        log->push_back("move pages " + std::to_string(dx) + "," + std::to_string(dy));
    }
    std::vector<std::string>* log;
};

}  // namespace minigame_test
