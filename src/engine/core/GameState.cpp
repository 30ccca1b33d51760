/*
 * Holds one profile's running progress and the rules that change it: score, chapter, timers,
 * bonuses and visited places. A single live instance serves the program and the scripts; creating
 * one first destroys its predecessor, then binds the script functions, loads the save and fills
 * vectors that came out short. Raising the chapter resets shards, timer and hints in a fixed order
 * and ends by saving both save types. Setters otherwise change memory only, except for marking a
 * visit, which saves at once.
 */
#include "engine/core/GameState.h"

#include <lua.hpp>
#include <stdexcept>

#include "core/lua/LuaBind.h"
#include "core/lua/TScript.h"
#include "engine/core/GameHooks.h"
#include "engine/core/GameScript.h"
#include "engine/core/GameStateFile.h"
#include "engine/core/Settings.h"

namespace lantern_works {

namespace {

// The position is the index GetLocationIndex returns, so "map" is 2, and entry 0 is also its
// answer for an unknown name. The visited mask is saved by index and has 64 bits, so new names
// belong at the end and below index 64.
const char* const kLocationNames[] = {
    "__UNDEFINED",
    "welcome",
    "map",
    "diary",
    "cutscene1",
    "cutscene2",
    "cutscene3",
    "cutscene4",
    "cutscene5",
    "cutscene6",
    "cutscene7",
    "cutscene8",
    "bp_atomix",
    "bp_atomix2",
    "bp_jigsaw",
    "bp_jigsaw2",
    "bp_jigsaw3",
    "bp_jigsaw4",
    "bp_jigsawmap",
    "bp_pipes",
    "bp_pipes3",
    "bp_tokens",
    "bp_tokens2",
    "map_0",
    "island_museum_0",
    "museum_storage_room_1",
    "town_marketplace_1",
    "oracle_of_tephra_1",
    "museum_storage_room_2",
    "river_alcove_2",
    "underground_river_2",
    "map_3",
    "temple_of_fire_ribbon_3",
    "island_museum_3",
    "treasury_room_3",
    "map_4",
    "town_marketplace_4",
    "courtyard_two_4",
    "greek_baths_4",
    "courtyard_two_5",
    "greek_baths_5",
    "treasury_room_ribbon_5",
    "river_alcove_5",
    "town_marketplace_6",
    "temple_of_fire_6",
    "courtyard_one_6",
    "gardenterrace_two_6",
    "jb_ancientcity_7",
};

// Indexed by chapter, 0 to kLastChapter: chapter 3 needs 4 shards, chapters 7 and 8 none.
const uint32_t kShardsNeeded[] = {3, 3, 3, 4, 5, 5, 6, 0, 0};

// The globals the game state owns; "SelectScreen" and "SelectedScreen" go with them.
const char* const kScriptGlobals[] = {"SelectScreen", "SelectedScreen", "IsGameComplete", "SetGameCompleted",
                                      "RaiseChapter"};

// The chapter stats field a score category feeds; -1 for none.
int CategoryField(int32_t category) {
    switch (category) {
        case 0:
            return 0;
        case 1:
            return 1;
        case 2:
            return 4;
        case 3:
            return 3;
        default:
            return -1;
    }
}

// A script may keep these functions past the state they were bound with:
// each call reaches the state alive at that moment.
GameState& LiveState() {
    // Checked first because Instance() would otherwise create and load a state on demand.
    if (!GameState::Exists()) throw std::runtime_error("no game state");
    return GameState::Instance();
}
bool ScriptIsGameComplete() { return LiveState().IsGameComplete(); }
void ScriptSetGameCompleted(bool complete) { LiveState().SetGameCompleted(complete); }
void ScriptRaiseChapter() { LiveState().RaiseChapter(); }

}  // namespace

GameState* GameState::sInstance = nullptr;

void GameState::Create(int saveType) {
    // The old state must go before the new one is built: its destructor clears the script globals,
    // which would wipe the functions the new one had just bound. sInstance stays null until the
    // constructor returns, so nothing it runs may call Instance().
    Destroy();
    sInstance = new GameState(saveType);
    GameHooks& hooks = GetGameHooks();
    if (hooks.HasGameWindow()) hooks.RefreshAllSurfaces();
}

GameState& GameState::Instance() {
    if (!sInstance) Create(0);
    return *sInstance;
}

void GameState::Destroy() {
    GameState* instance = sInstance;
    // Cleared before the delete, so that Exists() is already false while the destructor runs.
    sInstance = nullptr;
    delete instance;
}

GameState::GameState(int saveType) {
    mInventory = GetGameHooks().MakeInventory();
    RegisterScriptFunctions();
    Load(saveType);
    // Without a save (or with a short one) the vectors get the new game's sizes.
    PadVectors();
    // These two tables are not part of the save; they are filled from the constants whatever the
    // file held.
    mShardsNeeded.assign(std::begin(kShardsNeeded), std::end(kShardsNeeded));
    mLocationNames.assign(std::begin(kLocationNames), std::end(kLocationNames));
}

GameState::GameState(RecordOnly) : mRecordOnly(true) { PadVectors(); }

GameState::~GameState() {
    // A record-only state is destroyed while the live one goes on, so the pointer is cleared only
    // by its owner.
    if (sInstance == this) sInstance = nullptr;
    // The script functions are the live state's.
    if (!mRecordOnly) ClearGameScriptGlobals(kScriptGlobals);
    if (mInventory) GetGameHooks().DeleteInventory(mInventory);
}

void GameState::RegisterScriptFunctions() {
    KS50::TScript* script = GetGameScript();
    if (!script) return;
    lua_State* L = script->GetRootState();
    KS50::BindFunction(L, "IsGameComplete", &ScriptIsGameComplete);
    KS50::BindFunction(L, "SetGameCompleted", &ScriptSetGameCompleted);
    KS50::BindFunction(L, "RaiseChapter", &ScriptRaiseChapter);
}

void GameState::PadVectors() {
    // Vectors only grow here; longer ones from a save keep their size. The first notebook page is
    // set to 1 only when there are no pages at all: a save with 5 pages keeps them and gets zeros
    // at 5 to 39.
    if (mBonusCounts.size() < 6) mBonusCounts.resize(6, 0);
    if (mNotebookPages.empty()) mNotebookPages.push_back(1);
    if (mNotebookPages.size() < 40) mNotebookPages.resize(40, 0);
    if (mBonusStates.size() < 20) mBonusStates.resize(20, 0);
}

void GameState::AddScore(int32_t points, int32_t category) {
    mScore += points;
    const int field = CategoryField(category);
    // The chapter's stats entry is created with zeros on first use.
    if (field >= 0) GetChapterStats(mChapter)[field] += static_cast<uint32_t>(points);
}

void GameState::SubtractScore(int32_t points, int32_t category) {
    // A loss larger than the score stops at 0 and leaves the chapter's stats as they are: 30 less
    // 50 gives 0.
    if (mScore < points) {
        mScore = 0;
        return;
    }
    mScore -= points;
    const int field = CategoryField(category);
    if (field >= 0) GetChapterStats(mChapter)[field] -= static_cast<uint32_t>(points);
}

// With 2 hints, 7 coins and 90500 ms left, the bonuses are 200 + 175 = 375 and 90, and the score
// rises by 465. Call it once per chapter, since each call adds to the score again.
void GameState::TallyChapter() {
    ChapterStats& stats = GetChapterStats(mChapter);
    stats[4] = mHints * 100;
    stats[4] += mCoins * 25;
    mCoins = 0;
    stats[3] = mChapterTimer / 1000;
    if (mChapter == 1) stats[0] += GetChapterStats(0)[0];
    stats[5] = stats[0] + stats[1] + stats[3] + stats[4];
    // Category 4 feeds no stats field, so the bonuses already stored above are not counted twice.
    AddScore(static_cast<int32_t>(stats[3] + stats[4]), 4);
}

void GameState::SetChapter(uint32_t chapter) {
    mChapter = chapter;
    // Chapter 1 goes on with the time left from chapter 0; ResetChapterTimer leaves it alone too.
    if (chapter != 1) mChapterTimer = 0;
    GameHooks& hooks = GetGameHooks();
    if (hooks.HasLogicalSequence()) hooks.SetLOState(KS50::str::sprintf("chapter%i", static_cast<int>(chapter)), 5000);
}

void GameState::ResetChapterTimer() {
    if (mChapter == 0) {
        mChapterTimer = 2100000;
        return;
    }
    mChapterTimerFrozen = false;
    if (mChapter == 1) return;
    Settings* settings = Settings::Instance();
    // Five minutes for each of the chapter's locations: 4 locations give 1200000 ms. Without
    // settings the timer is 0.
    mChapterTimer = 300000u * (settings ? settings->GetLocationCount(mChapter) : 0u);
}

void GameState::RaiseChapter() {
    // In the last chapter nothing happens, not even the save.
    if (mChapter + 1 > kLastChapter) return;
    SetActiveTimer(0);
    // Shards found in chapter 0 carry over into chapter 1.
    if (mChapter != 0) mShards = 0;
    SetChapter(mChapter + 1);
    GameHooks& hooks = GetGameHooks();
    if (hooks.HasLogicalSequence()) hooks.OnChapterRaised();
    // Must follow SetChapter, which zeroes the timer and sets the chapter that the new time is
    // worked out from.
    ResetChapterTimer();
    // Hints are replaced, not added to; going from chapter 0 to 1 keeps those left.
    if (mChapter >= 2 && mChapter <= 4) {
        mHints = 2;
    } else if (mChapter >= 5) {
        mHints = 1;
    }
    SaveAllProgress();
}

uint32_t GameState::GetTimer(uint32_t kind) const {
    switch (kind) {
        case 1:
            return mChapterTimer;
        case 2:
            return mBoardTimer;
        case 3:
            return mPuzzleTimer;
        default:
            return 0;
    }
}

void GameState::SetTimer(uint32_t kind, uint32_t ms) {
    switch (kind) {
        case 1:
            mChapterTimer = ms;
            break;
        case 2:
            mBoardTimer = ms;
            break;
        case 3:
            mPuzzleTimer = ms;
            break;
        default:
            break;
    }
}

void GameState::SetActiveTimer(uint32_t kind) {
    mActiveTimer = kind;
    GetGameHooks().SetTimerKind(kind);
}

bool GameState::IsFirstVisit(uint32_t index) const {
    // Index 5 tests the bit of value 32. The 64-bit one is needed for shifts beyond 31, and an
    // index past the mask counts as a first visit every time.
    return index >= 64 || (mVisitedLocations & (uint64_t{1} << index)) == 0;
}

void GameState::MarkVisited(uint32_t index) {
    if (index >= 64) return;
    mVisitedLocations |= uint64_t{1} << index;
    // Only the current progress is written; the chapter's snapshot keeps its older mask.
    Save(0);
}

uint32_t GameState::GetLocationIndex(const KS50::str& name) const {
    for (size_t i = 0; i < mLocationNames.size(); ++i) {
        if (mLocationNames[i] == name) return static_cast<uint32_t>(i);
    }
    return 0;
}

bool GameState::IsLocationInChapter(const KS50::str& name, uint32_t chapter) const {
    Settings* settings = Settings::Instance();
    return settings && settings->IsLocationInChapter(name, chapter);
}

void GameState::SetBonusState(uint32_t index, uint32_t state) {
    if (index >= mBonusStates.size()) return;
    mBonusStates[index] = state;
    if (state == 1) mLastBonus = static_cast<int32_t>(index);
}

uint32_t GameState::GetBonusState(uint32_t index) const {
    return index < mBonusStates.size() ? mBonusStates[index] : 0;
}

void GameState::SetGameCompleted(bool complete) {
    mGameComplete = complete;
    if (!complete) return;
    SetBonusState(0, 1);
    SetBonusState(1, 1);
    // Granting the two bonuses made index 1 the last bonus, so this has to come after them.
    mLastBonus = -1;
}

void GameState::SetAnimationState(const KS50::str& name, uint8_t flag, float progress) {
    mAnimationStates[name] = AnimationState(flag, progress);
}

bool GameState::GetAnimationState(const KS50::str& name, AnimationState& state) const {
    const auto found = mAnimationStates.find(name);
    if (found == mAnimationStates.end()) return false;
    state = found->second;
    return true;
}

void GameState::GetRoundItems(const KS50::str& area, std::vector<KS50::str>& items) const {
    const auto found = mRoundItems.find(area);
    // An unknown area leaves items untouched, so the caller's old contents remain.
    if (found != mRoundItems.end()) items = found->second;
}

namespace {
const char* const kLogicalStateStampKey = "lostate";
}  // namespace

bool GameState::GetLogicalStateStamp(uint32_t& stamp) const {
    const auto found = mReservedMap.find(kLogicalStateStampKey);
    if (found == mReservedMap.end()) return false;
    stamp = found->second;
    return true;
}

void GameState::SetLogicalStateStamp(uint32_t stamp) { mReservedMap[kLogicalStateStampKey] = stamp; }

void GameState::ClearLogicalStateStamp() { mReservedMap.erase(kLogicalStateStampKey); }

namespace {
// Its own key, whatever the name: the stamp's key stays apart.
KS50::str SpotKey(const KS50::str& item) { return KS50::str("looked at ") + item; }
}  // namespace

void GameState::MarkSpotLookedAt(const KS50::str& item, uint32_t state) { mReservedMap[SpotKey(item)] = state; }

bool GameState::WasSpotLookedAt(const KS50::str& item, uint32_t state) const {
    const auto found = mReservedMap.find(SpotKey(item));
    // The state must match too: a spot looked at in state 1 counts as not looked at in state 2.
    // Only the latest state is kept per item.
    return found != mReservedMap.end() && found->second == state;
}

}  // namespace lantern_works
