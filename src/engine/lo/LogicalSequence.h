#pragma once
// The location flow of the loaded game: owns the location's blocks, knows
// the current block and screen, and keeps the log of item state changes that
// the logical-state files store and that loading replays. One at a time.

#include <boost/shared_ptr.hpp>
#include <memory>
#include <vector>

#include "core/foundation/TRect.h"
#include "core/foundation/TVector.h"
#include "core/foundation/str.h"
#include "core/lua/TLuaTable.h"
#include "engine/core/Events.h"
#include "engine/core/GameScript.h"
#include "engine/lo/LogicalStateLog.h"

namespace lantern_works {

class BasicSurface;
class InventoryEntry;
class LogicalItem;
class ParalaxAreaItem;
class PuzzleLogicalBlock;
class ScriptHelper;
class SurfaceContainer;
class VisualItemSet;

class PuzzleLogicalSequence {
public:
    typedef std::vector<PuzzleLogicalBlock*> BlockList;

    // Destroys a present sequence first.
    static PuzzleLogicalSequence* Create();
    static void Destroy();
    static PuzzleLogicalSequence* GetInstance();
    static bool HasInstance();

    PuzzleLogicalSequence();
    PuzzleLogicalSequence(const PuzzleLogicalSequence&) = delete;
    PuzzleLogicalSequence& operator=(const PuzzleLogicalSequence&) = delete;
    virtual ~PuzzleLogicalSequence();

    // The blocks of the location definition ("global_lua_table").
    void LoadBlocks(KS50::TLuaTable& definition);
    void LoadBlock(KS50::TLuaTable& entry);
    // Stores the index, resets the block and builds its item tree; the block
    // restores until the flow starts.
    void SetCurrentBlock(unsigned index);
    PuzzleLogicalBlock* GetCurrentBlock() const;
    unsigned GetCurrentBlockIndex() const { return currentBlock; }
    const BlockList& GetBlocks() const { return blocks; }
    // The first item of the name in any block, null when none.
    LogicalItem* FindItem(const KS50::str& name) const;

    // The current block's restoring flag; false (and ignored) without blocks.
    bool IsRestoringState() const;
    void SetRestoringState(bool restoring);
    // Logged unless the current block restores.
    void RecordStateChange(const KS50::str& name, unsigned state);
    const StateLog& GetStateLog() const { return stateLog; }

    // False when the file cannot be written (the old one stays) or opened.
    bool WriteStateLog(const KS50::str& path) const;
    bool ReadStateLog(const KS50::str& path);
    void SaveState(int saveType);
    void SaveStateTo(const KS50::str& path);
    void LoadState(int saveType);
    void RestoreBlock(int saveType);

    // Unsubscribes its handlers, removes the scene API and "DuringInit",
    // destroys the sound manager, deletes the blocks and forgets the log
    // and the screens.
    void Shutdown();

    // The flow. Start subscribes to the game window's container, installs
    // the scene API, restores block 0 and prepares its screens.
    void Start();
    ScriptHelper* GetScriptHelper() const { return scriptHelper.get(); }
    // The player's screen becomes target: its surface and neighbours are
    // prepared and exchanged in with the alternative transitions, from the
    // cursor or from the door that leads back to origin.
    // An open close-up belongs to the screen it opens over and goes with it,
    // as its Close would take it.
    void SwitchToScreen(const KS50::str& target, VisualItemSet* set, bool fromCursor,
                        const KS50::str& origin);
    // The way back after a menu, the map, the notebook or a scene.
    void LeaveBack();
    void EnterZoomin(unsigned number, const KS50::str& surface, VisualItemSet* set);
    void PrecacheScreen(const KS50::str& screen);
    void CollectScreensToPrepare(std::vector<KS50::str>& out);
    const std::vector<KS50::str>& GetPreparedScreens() const { return preparedScreens; }
    void ClearPreparedScreens() { preparedScreens.clear(); }
    // The door of the area that leads to origin (any when empty); null
    // until the access controllers exist.
    LogicalItem* FindAccessControllerTo(const KS50::str& area, const KS50::str& origin);

    // Once: fires block completed and plays the completion sound. While a
    // block restores it only sets the flag.
    void CompleteBlock(unsigned index);
    // Once a game-window update: the marker particles and the block's tick.
    void Tick();
    void OnChapterRaised();
    void ReleaseHeldItem();
    // A GUI item opens its panel; locking, it holds input until it closes.
    void SetOpenGuiItem(LogicalItem* item, bool locksInput);
    LogicalItem* GetOpenGuiItem() const { return openGuiItem; }
    int GetGuiInputLocks() const { return guiInputLocks; }
    void CloseOpenGuiItem();
    // The close-up of the zoom-in layer, when one shows, goes.
    void CloseOpenZoomin();
    void SetCursor(const KS50::str& name);
    void ChangeCursor(const KS50::str& secondary, const KS50::str& tooltip);
    void SetTooltip(const KS50::str& text);
    void ResetCursorUnlessBlocked();
    // The marker sets of the open zoom-in's area, else the screen's.
    void CollectAreaSets(std::vector<VisualItemSet*>& sets, unsigned mode);
    // Flips the misplaced-item markers and colours the current block's
    // pickable misplaced items with the colour while they are on.
    void ToggleMisplacedMarkers(const KS50::TVec4& color);
    bool GetMisplacedMarkers() const { return misplacedMarkers; }
    // The current block's; nothing without one.
    void FinishCurrentAreas();
    // The current block's parallax area of the name; null without a block.
    ParalaxAreaItem* GetParalaxArea(const KS50::str& name);
    // The item the last hint pointed at.
    LogicalItem* GetHintItem() const { return hintItem; }
    void SetHintItem(LogicalItem* item) { hintItem = item; }

    // The container's events.
    bool OnItemSetClicked(boost::shared_ptr<BasicSurface> surface, VisualItemSet* set);
    void OnItemSetReleased(boost::shared_ptr<BasicSurface> surface, VisualItemSet* set);
    void OnItemSetMouseOver(boost::shared_ptr<BasicSurface> surface, VisualItemSet* set);
    void OnItemSetMouseLeave(boost::shared_ptr<BasicSurface> surface, VisualItemSet* set);
    void OnSurfacePrepared(boost::shared_ptr<BasicSurface> surface);
    void OnSurfaceReleased(KS50::str name);
    void OnSurfaceExchanged(boost::shared_ptr<BasicSurface> surface);
    void OnLayerPopped(boost::shared_ptr<BasicSurface> surface);
    // A right click while an item is held puts it back.
    void OnExtendedMouseEvent(const KS50::TPoint& point, uint32_t code);
    // The HUD's inventory entry clicked.
    void OnInventoryEntryClicked(const boost::shared_ptr<InventoryEntry>& entry);
    // The clicked event's handler; the event has no use for the answer.
    void OnItemSetClickedEvent(boost::shared_ptr<BasicSurface> surface, VisualItemSet* set);

    const KS50::str& GetCurrentScreen() const { return currentScreen; }
    void SetCurrentScreen(const KS50::str& screen) { currentScreen = screen; }
    const KS50::str& GetPreviousScreen() const { return previousScreen; }
    const KS50::str& GetCurrentZoomin() const { return currentZoomin; }
    bool IsActive() const { return active; }
    void SetActive(bool value) { active = value; }

    // Item state changed (LogicalItem*).
    SubscriberList itemStateChangedEvent;
    // A misplaced item and its placement (LogicalItem*, LogicalItem*).
    SubscriberList itemPairEvent;
    // A placement clicked with nothing held (LogicalItem*).
    SubscriberList placementClickedEvent;
    // A clickable item clicked (its name).
    SubscriberList itemClickedEvent;
    // A block completed (its index).
    SubscriberList blockCompletedEvent;
    SubscriberList sixthEvent;
    // A zoom-in entered (its number plus 2).
    SubscriberList zoominEnteredEvent;
    // The area of the screen just shown (LogicalItem*).
    SubscriberList areaEnteredEvent;

protected:
    // Sets one state of the replayed log; false, logged, for a state its item
    // cannot take.
    virtual bool ReplayStateChange(const KS50::str& name, unsigned state);

    unsigned currentBlock = 0;
    BlockList blocks;
    std::vector<KS50::str> preparedScreens;
    bool misplacedMarkers = false;
    KS50::str previousScreen;
    KS50::str currentScreen;
    KS50::str currentZoomin;
    bool active = false;
    unsigned countdown3501 = 150;
    unsigned countdown6002 = 150;
    unsigned countdown4002 = 50;
    LogicalItem* openGuiItem = nullptr;
    int guiInputLocks = 0;
    StateLog stateLog;
    std::unique_ptr<ScriptHelper> scriptHelper;
    // "DuringInit".
    OwnedScriptGlobals globals;
    // The container the handlers are on, while they are.
    SurfaceContainer* subscribed = nullptr;
    // The HUD's entry-clicked event, while the handler is on it.
    SubscriberList* inventorySubscribed = nullptr;

    bool openGuiItemLocks = false;
    LogicalItem* hintItem = nullptr;

private:
    void SubscribeHandlers();
    void UnsubscribeHandlers();
};

}  // namespace lantern_works
