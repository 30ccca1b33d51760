#pragma once
// A scene object the location flow drives: a name, a numbered state and one
// component per state it defines in Lua, plus the Lua text it runs on state
// changes, clicks and pointer movement. The block owns it and picks its class
// from its state numbers.

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <map>
#include <vector>

#include "core/foundation/str.h"
#include "core/lua/TLuaTable.h"

namespace lantern_works {

class ExtendedSoundInstance;
class LogicalItemComponent;
class PuzzleLogicalBlock;
class VisualItemSet;
class VisualItemSurface;

// State numbers with a meaning shared by the item classes and their callers.
namespace LogicalItemStates {
enum : unsigned {
    kReset = 0,
    kMisplaced = 1,
    kPlacement = 5,
    kWaiting = 6,
    kRepickable = 900,
    kHudCollecting = 1001,
    kInventory = 1002,
    kClickable = 2000,
    kTravelling = 2501,
    kAccessController = 3000,
    kArea = 3500,
    kLastZoomin = 3508,
    kParalaxArea = 3600,
    kMinigame = 4000,
    kVirtual = 4001,
    kChapter = 4002,
    kGui = 5002,
    kHotspot = 6002,
    // The automatic advance never reaches this or above.
    kNoNextState = 800000,
};
}

class LogicalItem {
public:
    typedef std::map<unsigned, LogicalItemComponent*> ComponentMap;
    typedef std::map<unsigned, KS50::str> CallbackMap;
    typedef std::vector<LogicalItem*> ItemList;

    explicit LogicalItem(PuzzleLogicalBlock* block);
    LogicalItem(const LogicalItem&) = delete;
    LogicalItem& operator=(const LogicalItem&) = delete;
    virtual ~LogicalItem();

    virtual void LoadKeys(KS50::TLuaTable& entry);
    virtual bool IsKindOf(unsigned kind) const;
    virtual void PostLoad();
    virtual bool IsDone() = 0;
    virtual void MarkDone(bool done) = 0;
    virtual void Refresh() = 0;
    // An empty screen name addresses the sets of every screen.
    virtual void AttachComponents(const KS50::str& screen, bool enable, VisualItemSurface* surface);
    virtual bool CanCheckCompletion() = 0;
    virtual bool CheckCompletion() = 0;
    virtual void AdvanceToNextState();
    virtual void SetDoneState();
    virtual void Finish(bool skipped) = 0;
    virtual bool IsFinished();
    virtual void ApplyState();
    virtual bool IsInteresting() { return false; }
    // It has shown the player all it has in its current state: no marker
    // or hint points at it.
    virtual bool HasShownAll() { return false; }
    virtual void SetInteresting(bool /*interesting*/) {}
    virtual void SetTutorial(bool /*tutorial*/) {}
    virtual bool IsTutorial() { return false; }
    virtual bool IsPlacable() { return false; }
    virtual void SetPlacable(bool /*placable*/) {}
    virtual bool GetSmoothChanges() { return smoothChanges; }
    virtual void SetSmoothChanges(bool smooth) { smoothChanges = smooth; }
    // The base part every class runs first: true for a state other than 0.
    virtual bool SetState(unsigned newState, bool notify);
    // Whether SetState takes the state without a fatal error; a class with
    // states it refuses says which.
    virtual bool CanTakeState(unsigned /*newState*/) const { return true; }
    virtual bool IsSolved() { return false; }
    virtual bool IsHudItem() { return false; }
    virtual bool AcceptsMouseOver() { return false; }
    virtual bool AcceptsClick() { return false; }
    virtual bool OnClick(VisualItemSet* set, bool byHint);
    virtual bool OnMouseOver(VisualItemSet* set);
    virtual bool OnMouseLeave(VisualItemSet* set);
    virtual void ShowState(bool instant);
    virtual bool AnySubItemAnswers();
    // The area a door opens; null for every other item.
    virtual LogicalItem* GetTargetArea() const { return nullptr; }

    // Reads the common keys, the states, then the class's own keys.
    void Load(KS50::TLuaTable& entry);
    void LoadStateEntry(KS50::TLuaTable& entry);
    LogicalItemComponent* GetComponent(unsigned stateNumber) const;
    // Traces the text, then runs it as Lua in the game script.
    void Callback(const KS50::str& text);
    void RunSetStateCallback(unsigned stateNumber);
    void RestoreCommittedState();
    // Both ignore an item whose name is already listed.
    void AddSubItem(LogicalItem* item);
    void AddReferrer(LogicalItem* item);
    bool AllSubItemsHaveState() const;
    void CheckRelatedCompletion();
    void ActivateComponentsOnScreen(const KS50::str& screen);

    const KS50::str& GetName() const { return name; }
    unsigned GetState() const { return state; }
    unsigned GetPreviousState() const { return previousState; }
    unsigned GetInitialState() const { return initialState; }
    void SetInitialState(unsigned value) { initialState = value; }
    unsigned GetCommittedState() const { return committedState; }
    bool IsApplied() const { return applied; }
    void SetApplied(bool value) { applied = value; }
    PuzzleLogicalBlock* GetBlock() const { return block; }
    void SetBlock(PuzzleLogicalBlock* value) { block = value; }
    const std::vector<KS50::str>& GetSubItemNames() const { return subItemNames; }
    const ItemList& GetSubItems() const { return subItems; }
    const ItemList& GetReferrers() const { return referrers; }
    const ComponentMap& GetComponents() const { return components; }
    LogicalItemComponent* GetCurrentComponent() const { return GetComponent(state); }
    const CallbackMap& GetClickCallbacks() const { return clickCallbacks; }
    const CallbackMap& GetSetStateCallbacks() const { return setStateCallbacks; }
    const CallbackMap& GetMouseEnterCallbacks() const { return mouseEnterCallbacks; }
    const CallbackMap& GetMouseLeaveCallbacks() const { return mouseLeaveCallbacks; }
    const boost::shared_ptr<ExtendedSoundInstance>& GetLoopedSound() const { return loopedSound; }

    // Three integers and three reals that only scripts use; an index above
    // 2 is ignored (the getter answers 0).
    uint32_t GetScriptInt(uint32_t index) const { return index < 3 ? scriptInts[index] : 0; }
    void SetScriptInt(uint32_t index, uint32_t value) {
        if (index < 3) scriptInts[index] = value;
    }
    double GetScriptReal(uint32_t index) const { return index < 3 ? scriptReals[index] : 0.0; }
    void SetScriptReal(uint32_t index, double value) {
        if (index < 3) scriptReals[index] = value;
    }

protected:
    std::vector<KS50::str> subItemNames;
    unsigned state = 0;
    unsigned initialState = 0;
    ItemList subItems;
    ItemList referrers;
    KS50::str name;
    PuzzleLogicalBlock* block;
    ComponentMap components;
    unsigned previousState = 0;
    unsigned committedState = 0;
    CallbackMap setStateCallbacks;
    boost::shared_ptr<ExtendedSoundInstance> loopedSound;
    CallbackMap clickCallbacks;
    CallbackMap mouseEnterCallbacks;
    CallbackMap mouseLeaveCallbacks;
    bool applied = false;
    bool smoothChanges = true;
    uint32_t scriptInts[3] = {0, 0, 0};
    double scriptReals[3] = {0.0, 0.0, 0.0};
};

// The item tree's element: an item it does not own, ordered by name.
struct Loleaf {
    Loleaf(LogicalItem* item = nullptr) : item(item) {}

    struct LoleafLess {
        // Byte-wise and case-sensitive; an empty leaf orders with nothing.
        bool operator()(const Loleaf& a, const Loleaf& b) const {
            return a.item && b.item && a.item->GetName() < b.item->GetName();
        }
    };

    LogicalItem* item;
};

}  // namespace lantern_works
