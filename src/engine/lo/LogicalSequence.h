#pragma once
// The location flow of the loaded game: owns the location's blocks, knows
// the current block and screen, and keeps the log of item state changes that
// the logical-state files store and that loading replays. One at a time.

#include <vector>

#include "core/foundation/str.h"
#include "core/lua/TLuaTable.h"
#include "engine/core/Events.h"
#include "engine/lo/LogicalStateLog.h"

namespace lantern_works {

class LogicalItem;
class PuzzleLogicalBlock;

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

    // Deletes the blocks and forgets the log and the screens.
    void Shutdown();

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
    // Sets one state of the replayed log.
    virtual void ReplayStateChange(const KS50::str& name, unsigned state);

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
};

}  // namespace lantern_works
