#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "core/foundation/str.h"

namespace lantern_works {

class InventoryContainer;
class SaveReader;
class SaveWriter;

// Per chapter: 0 search-screen points, 1 jewel-board points, 2 puzzle points,
// 3 time bonus, 4 hint and coin bonus, 5 chapter total.
using ChapterStats = std::array<uint32_t, 6>;

// (flag, progress) of a named keyed animation.
using AnimationState = std::pair<uint8_t, float>;

// One pending delayed script call.
struct DelayCallState {
    bool paused = false;
    float progress = 0.0f;
    uint32_t duration = 0;
    KS50::str surface;
    KS50::str statement;
};

// The current profile's progress. One instance at a time; it is made for a
// save type (0 the current progress, 1 the chapter's snapshot) and loads that
// save when there is one.
class GameState {
public:
    static constexpr uint32_t kLastChapter = 8;
    static constexpr uint32_t kTimerNotSet = 999999;

    static void Create(int saveType);
    static GameState& Instance();
    static bool Exists() { return sInstance != nullptr; }
    static void Destroy();
    static void Reset() { Create(0); }

    ~GameState();
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;

    void AddScore(int32_t points, int32_t category);
    void SubtractScore(int32_t points, int32_t category);
    ChapterStats& GetChapterStats(uint32_t chapter) { return mChapterStats[chapter]; }
    void TallyChapter();
    void SetChapter(uint32_t chapter);
    void RaiseChapter();
    void ResetChapterTimer();

    uint32_t GetTimer(uint32_t kind) const;
    void SetTimer(uint32_t kind, uint32_t ms);
    void SetActiveTimer(uint32_t kind);
    uint32_t GetActiveTimer() const { return mActiveTimer; }

    bool IsFirstVisit(uint32_t index) const;
    void MarkVisited(uint32_t index);
    uint32_t GetLocationIndex(const KS50::str& name) const;
    bool IsLocationInChapter(const KS50::str& name, uint32_t chapter) const;
    std::pair<uint32_t, KS50::str> FindLocationIntro() const { return {0, KS50::str()}; }

    void SetBonusState(uint32_t index, uint32_t state);
    uint32_t GetBonusState(uint32_t index) const;
    bool IsGameComplete() const { return mGameComplete; }
    void SetGameCompleted(bool complete);
    bool IsMisplacedBlocking() const { return mMisplacedBlocking; }
    void SetMisplacedBlocking(bool blocking) { mMisplacedBlocking = blocking; }

    void SetAnimationState(const KS50::str& name, uint8_t flag, float progress);
    bool GetAnimationState(const KS50::str& name, AnimationState& state) const;

    void SetRoundItems(const KS50::str& area, const std::vector<KS50::str>& items) { mRoundItems[area] = items; }
    void GetRoundItems(const KS50::str& area, std::vector<KS50::str>& items) const;
    bool HasRoundItems(const KS50::str& area) const { return mRoundItems.count(area) != 0; }
    void EraseRoundItems(const KS50::str& area) { mRoundItems.erase(area); }

    KS50::str GetCurrentLocation() const { return mCurrentLocation; }
    void SetCurrentLocation(const KS50::str& name) { mCurrentLocation = name; }

    // Logs the score, then writes the profile's file of the save type; false when the write failed.
    bool Save(int saveType);
    // False when the profile's file of the save type does not open.
    bool Load(int saveType);
    // Whether the game-state file at path holds a game played: anything but a
    // new game's values, where the screens stood (the current location, the
    // animations' states and the logical-state stamp) set aside. False for a
    // missing file; true for one that cannot be read whole, of which nothing
    // can be told.
    static bool FileHoldsPlay(const KS50::str& path);
    void OnMapCheat() {}

    // The save file's 25 items. Read stops at the first item that does not fit
    // in what is left and answers false; the items before it are taken
    // (wholeItems, when given, counts them).
    void Write(SaveWriter& out) const;
    bool Read(SaveReader& in, size_t* wholeItems = nullptr);
    // Writing replaces the file only when all of it was written; reading
    // answers false only when the file does not open, logs damage in one line
    // and pads short vectors with the new game's values. The player is told
    // once per file and run what damage cost.
    bool Serialize(const KS50::str& path, bool write);
    bool WriteFile(const KS50::str& path) { return Serialize(path, true); }
    bool ReadFile(const KS50::str& path) { return Serialize(path, false); }
    bool SaveToFile(const KS50::str& path) { return Serialize(path, true); }

    int32_t GetScore() const { return mScore; }
    uint32_t GetJewels() const { return mJewels; }
    void SetJewels(uint32_t jewels) { mJewels = jewels; }
    uint32_t GetShards() const { return mShards; }
    void SetShards(uint32_t shards) { mShards = shards; }
    uint32_t GetCoins() const { return mCoins; }
    void SetCoins(uint32_t coins) { mCoins = coins; }
    uint32_t GetHints() const { return mHints; }
    void SetHints(uint32_t hints) { mHints = hints; }
    uint32_t GetChapter() const { return mChapter; }
    uint32_t GetShardsNeeded() const { return mChapter < mShardsNeeded.size() ? mShardsNeeded[mChapter] : 0; }
    std::vector<int32_t>& GetBonusCounts() { return mBonusCounts; }
    uint32_t GetArmedBonus() const { return mArmedBonus; }
    void SetArmedBonus(uint32_t kind) { mArmedBonus = kind; }
    std::vector<uint32_t>& GetNotebookPages() { return mNotebookPages; }
    uint32_t GetNotebookPage() const { return mNotebookPage; }
    void SetNotebookPage(uint32_t page) { mNotebookPage = page; }
    uint64_t GetVisitedLocations() const { return mVisitedLocations; }
    const std::vector<KS50::str>& GetLocationNames() const { return mLocationNames; }
    const std::vector<uint32_t>& GetBonusStates() const { return mBonusStates; }
    int32_t GetLastBonus() const { return mLastBonus; }
    // The stamp of the logical-state file saved with this record, so that a
    // pair from two saves is told apart; kept in the reserved map, which older
    // saves leave without one (false then).
    bool GetLogicalStateStamp(uint32_t& stamp) const;
    void SetLogicalStateStamp(uint32_t stamp);
    void ClearLogicalStateStamp();
    // A flavour spot the player has looked at, and the state it was in then;
    // kept in the reserved map, so that it lasts with the saves.
    void MarkSpotLookedAt(const KS50::str& item, uint32_t state);
    bool WasSpotLookedAt(const KS50::str& item, uint32_t state) const;
    // -1 for none.
    void SetLastBonus(int32_t index) { mLastBonus = index; }
    bool IsChapterTimerFrozen() const { return mChapterTimerFrozen; }
    void SetChapterTimerFrozen(bool frozen) { mChapterTimerFrozen = frozen; }
    bool IsNotebookOpened() const { return mNotebookOpened; }
    void SetNotebookOpened(bool opened) { mNotebookOpened = opened; }
    bool IsBonusMenuPending() const { return mBonusMenuPending; }
    void SetBonusMenuPending(bool pending) { mBonusMenuPending = pending; }
    std::map<uint32_t, DelayCallState>& GetDelayedCalls() { return mDelayedCalls; }
    const std::map<KS50::str, AnimationState>& GetAnimationStates() const { return mAnimationStates; }
    const std::map<uint32_t, ChapterStats>& GetAllChapterStats() const { return mChapterStats; }
    const std::map<KS50::str, std::vector<KS50::str>>& GetAllRoundItems() const { return mRoundItems; }
    InventoryContainer* GetInventory() const { return mInventory; }

    const KS50::str& GetStartScreen() const { return mStartScreen; }
    void SetStartScreen(const KS50::str& screen) { mStartScreen = screen; }
    bool IsCheatMode() const { return mCheatMode; }
    void SetCheatMode(bool cheatMode) { mCheatMode = cheatMode; }

private:
    struct RecordOnly {};
    explicit GameState(int saveType);
    // Only the saved record, a new game's: no inventory, no script functions,
    // no file read.
    explicit GameState(RecordOnly);
    // The record as written, less where the screens stood.
    std::vector<uint8_t> PlayRecord();
    void RegisterScriptFunctions();
    void PadVectors();

    static GameState* sInstance;

    int32_t mScore = 0;
    uint32_t mReservedValue = 0;
    uint32_t mJewels = 0;
    uint32_t mShards = 0;
    uint32_t mCoins = 0;
    uint32_t mHints = 3;
    uint32_t mChapter = 0;
    std::vector<int32_t> mBonusCounts;
    uint32_t mArmedBonus = 0;
    std::vector<uint32_t> mNotebookPages;
    uint8_t mReservedFlag = 1;
    uint32_t mNotebookPage = 0;
    uint64_t mVisitedLocations = 0;
    std::vector<KS50::str> mLocationNames;
    std::map<uint32_t, ChapterStats> mChapterStats;
    KS50::str mStartScreen;
    InventoryContainer* mInventory = nullptr;
    std::map<KS50::str, AnimationState> mAnimationStates;
    std::map<uint32_t, DelayCallState> mDelayedCalls;
    KS50::str mCurrentLocation;
    std::map<KS50::str, std::vector<KS50::str>> mRoundItems;
    std::map<KS50::str, uint32_t> mReservedMap;
    uint32_t mChapterTimer = kTimerNotSet;
    uint32_t mBoardTimer = 0;
    uint32_t mPuzzleTimer = 0;
    uint32_t mActiveTimer = 0;
    std::vector<uint32_t> mShardsNeeded;
    std::vector<uint32_t> mBonusStates;
    bool mCheatMode = false;
    bool mGameComplete = false;
    bool mMisplacedBlocking = false;
    bool mChapterTimerFrozen = false;
    bool mNotebookOpened = false;
    bool mBonusMenuPending = false;
    int32_t mLastBonus = -1;
    bool mRecordOnly = false;
};

}  // namespace lantern_works
