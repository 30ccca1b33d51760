#pragma once
// An item that stands for an open piece of interface (kind 5002); the
// location flow closes it by putting it into 6000. It keeps the character,
// dialogue and self-dialogue names of its "gui_elements" by state.

#include <map>

#include "engine/lo/LogicalSceneItem.h"

namespace lantern_works {

class LogicalGuiItem : public LogicalSceneItem {
public:
    typedef std::map<unsigned, KS50::str> NameMap;
    static constexpr unsigned kClosed = 6000;

    static LogicalItem* Create(PuzzleLogicalBlock* block);

    explicit LogicalGuiItem(PuzzleLogicalBlock* block);

    void LoadKeys(KS50::TLuaTable& entry) override;
    bool IsKindOf(unsigned kind) const override { return kind == LogicalItemStates::kGui; }
    // Components for 6000 and 6 when absent, none for 3.
    void PostLoad() override;
    bool IsDone() override { return state == kClosed; }
    void MarkDone(bool /*quiet*/) override { SetState(kClosed, true); }
    void Refresh() override { RestoreCommittedState(); }
    bool CheckCompletion() override;
    void SetDoneState() override;
    void ApplyState() override;
    // The base's: no looped sound, no cursor registrations.
    bool SetState(unsigned newState, bool notify) override;
    bool IsSolved() override { return state == LogicalItemStates::kWaiting || state != kClosed; }
    bool OnAllSubItemsDone() override { return ReturnWhenFree(LogicalItemStates::kGui); }

    // Nothing raises the lock; it clears on every change of state outside
    // a restore.
    virtual bool HoldsInputLock() { return inputLockHeld; }

    const NameMap& GetCharacterElements() const { return characterElements; }
    const NameMap& GetDialogues() const { return dialogues; }
    const NameMap& GetSelfDialogues() const { return selfDialogues; }

private:
    void ReadElement(KS50::TLuaTable& element);

    NameMap characterElements;
    NameMap dialogues;
    NameMap selfDialogues;
    bool inputLockHeld = false;
};

}  // namespace lantern_works
