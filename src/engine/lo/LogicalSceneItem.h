#pragma once
// The base of the logical items that stand on a scene as visual item sets
// and that the player points at and clicks. It shows a state's sets with
// fades, gives the pointer the state's cursor and tooltip, runs the state's
// click callback, keeps a looped sound per state and parks in state 6 while
// a sub-item still holds it back.

#include "engine/lo/LogicalItem.h"

namespace lantern_works {

class LogicalSceneItem : public LogicalItem {
public:
    // Fades of a state change, in updates.
    static constexpr int kFadeInUpdates = 18;
    static constexpr int kFadeOutUpdates = 15;

    explicit LogicalSceneItem(PuzzleLogicalBlock* block);

    // "interesting", "tutorial" and "glimps".
    void LoadKeys(KS50::TLuaTable& entry) override;
    // Empty components for the waiting state 6 and for 3 when absent.
    void PostLoad() override;
    void Refresh() override;
    bool CanCheckCompletion() override { return true; }
    void SetDoneState() override {}
    // Parks the item in 6, without a state record, while a sub-item holds it
    // back (with the flag, a HUD-collecting sub-item not in 1004 does too).
    void Finish(bool skipped) override;
    void ApplyState() override;
    bool IsInteresting() override { return interesting; }
    void SetInteresting(bool value) override { interesting = value; }
    void SetTutorial(bool value) override { tutorial = value; }
    bool IsTutorial() override { return tutorial; }
    bool IsPlacable() override { return glimps; }
    void SetPlacable(bool value) override { glimps = value; }
    // Does not show the new state: the classes do.
    bool SetState(unsigned newState, bool notify) override;
    bool IsSolved() override { return state == LogicalItemStates::kWaiting; }
    bool IsHudItem() override { return false; }
    bool AcceptsMouseOver() override { return true; }
    bool AcceptsClick() override { return true; }
    bool OnClick(VisualItemSet* set, bool byHint) override;
    bool OnMouseOver(VisualItemSet* set) override;
    bool OnMouseLeave(VisualItemSet* set) override;
    void ShowState(bool instant) override;

    // What the class does when nothing holds it back any more.
    virtual bool OnAllSubItemsDone() = 0;
    virtual void UpdateLoopedSound();
    // Plays name + suffix, else (with the flag) "default" + suffix, once;
    // silent while the block restores.
    virtual void PlayItemSound(const KS50::str& soundName, const KS50::str& suffix, bool useDefault);
    // True for a set of the current state's "sets".
    virtual bool HitTest(VisualItemSet* set);
    virtual bool IsPlacementPending() { return false; }
    // Once a frame, through the area item.
    virtual void Update() {}

    // Marks the item with particles on the 21st call, then every 701st.
    void UpdateInterestingPlace();

protected:
    // An empty component for the state when the definition has none.
    void EnsureComponent(unsigned stateNumber);
    bool IsBlockRestoring() const;
    // Some sub-item still holds the item back.
    bool AnySubItemSolved() const;
    // When nothing holds the item back, it returns to the state (notified).
    bool ReturnWhenFree(unsigned restState);
    // Commits the state left, then moves to the done state, told unless quiet.
    void MoveToDoneState(unsigned doneState, bool quiet);
    // Only the waiting item checks: it returns once nothing holds it back.
    bool CheckWhileWaiting() { return state == LogicalItemStates::kWaiting && OnAllSubItemsDone(); }
    // The state's sets take clicks and pointer-over, or stop taking them.
    void SetRegistrations(unsigned stateNumber, bool on);

    bool glimps = false;
    int32_t interestingCountdown = 20;
    bool interesting = false;
    bool tutorial = false;
};

}  // namespace lantern_works
