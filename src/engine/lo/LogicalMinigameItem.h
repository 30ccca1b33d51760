#pragma once
// The scene item through which the player enters a mini-game from a zoom-in
// (kind 4000), and which records that the game was solved (5000) or skipped
// (5001). While the game is open and may be skipped, the zoom-in that holds
// the item shows its Skip button; a click on it skips the game.

#include <boost/weak_ptr.hpp>

#include "engine/lo/LogicalSceneItem.h"

namespace lantern_works {

class ZoominSurface;

class LogicalMinigameItem : public LogicalSceneItem {
public:
    static constexpr unsigned kEntered = 4001;
    static constexpr unsigned kSolved = 5000;
    static constexpr unsigned kSkipped = 5001;

    static LogicalItem* Create(PuzzleLogicalBlock* block);

    explicit LogicalMinigameItem(PuzzleLogicalBlock* block);
    // Lets go of the zoom-in's Skip when it still listens there.
    ~LogicalMinigameItem() override;

    // Then "skipable" (default true).
    void LoadKeys(KS50::TLuaTable& entry) override;
    bool IsKindOf(unsigned kind) const override { return kind == LogicalItemStates::kMinigame; }
    // Empty components for 4001 and 5000 when absent.
    void PostLoad() override;
    bool IsDone() override { return state == kSolved; }
    void MarkDone(bool quiet) override { MoveToDoneState(kSolved, quiet); }
    bool CheckCompletion() override { return CheckWhileWaiting(); }
    void SetDoneState() override { state = LogicalItemStates::kMinigame; }
    void ApplyState() override;
    bool SetState(unsigned newState, bool notify) override;
    bool IsSolved() override {
        return state == LogicalItemStates::kWaiting || state == LogicalItemStates::kMinigame;
    }
    // Back to 4000 and the Skip button offered once nothing holds it back.
    bool OnAllSubItemsDone() override;

    void ActivateOnScreen(const KS50::str& screen);
    // The zoom-in of the first referring area that is open: Skip shows (one
    // handler) until the game is solved, then hides.
    void UpdateSkipButton();
    // The Skip button's handler.
    void OnSkip();

    bool IsSkipable() const { return skipable; }

private:
    void SetClicks(unsigned stateNumber, bool on);
    void StopListening(ZoominSurface& zoomin);

    bool skipable = true;
    // The zoom-in whose Skip this item listens to, while it does.
    boost::weak_ptr<ZoominSurface> listenedTo;
};

}  // namespace lantern_works
