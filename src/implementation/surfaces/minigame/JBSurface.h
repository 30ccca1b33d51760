#pragma once
// The jewel board: a mini-game surface on a grid of tiles. It loads its
// jewel types, covers and tiles from its surface table ("jb_table"), takes
// the player's selections, drags and swaps, explodes lines and the powers'
// groups, breaks covers, turns cells gold and scores with combos and
// pop-ups. The rules live in a JewelRules grid beside the item sets; this
// class turns their outcomes into clones, animations, sounds and statements
// queued through the scene API. On top of it: the fall, the refill, the idle
// hint and the board's flow from the shop through "ready" and "go" to play,
// time-outs, the skip dialog, giving up and the win; and the bonuses the
// HUD arms, which act on the next click on the board.

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "core/foundation/TRect.h"
#include "core/foundation/TVector.h"
#include "core/lua/TLuaTable.h"
#include "engine/core/GameScript.h"
#include "engine/visualitem/KeyedAnimation.h"
#include "engine/visualitem/Sequencer.h"
#include "implementation/MiniGameSurface.h"
#include "implementation/surfaces/minigame/BoardSet.h"
#include "implementation/surfaces/minigame/Jewel.h"
#include "implementation/surfaces/minigame/JewelBoardServices.h"
#include "implementation/surfaces/minigame/JewelRules.h"

namespace lantern_works {

class JewelExitContent;
class JewelSkipContent;
class TransitionBase;
class UpgradesContent;
class VisualItemManager;
class VisualItemSet;
class YesNoContent;

class JBSurface : public MiniGameSurface, public JewelBoardServices {
public:
    enum BoardState : int32_t {
        kIdle = 0,
        kShop = 1,
        kFilling = 2,
        kLost = 3,
        kAbandoned = 4,
        kPlaying = 5,
        kResolving = 6,
        kWon = 7,
    };
    // The tile size the board's geometry is built on.
    static constexpr int32_t kCellSize = 52;
    // The vector font of the score pop-ups.
    static const char* const kPopupFont;

    explicit JBSurface(const KS50::str& surfaceRoot);
    ~JBSurface() override;

    bool IsKindOf(int32_t kind) const override;
    void Initialize() override;
    void Update() override;
    // Draws the pattern bonus's cursor over the board.
    void RenderContent() override;
    void OnMouseMove(const KS50::TPoint& point, bool& handled) override;
    void OnMouseDown(const KS50::TPoint& point, bool& handled) override;
    void OnMouseUp(const KS50::TPoint& point, bool& handled) override;
    void OnMouseLeave() override;
    void Activate() override;
    void Deactivate() override;
    // The board's delayed statements keep running while it is away.
    bool UsesDelayedCalls() const override { return false; }
    void OnGamePaused() override { PauseBoard(); }
    void OnGameResumed() override { ResumeBoard(); }

    // The cheat window's free move.
    void SetNextSwapAccepted(int32_t accepted) override { freeMove = accepted != 0; }
    int32_t GetNextSwapAccepted() override { return freeMove ? 1 : 0; }
    // The exit dialog's Yes: an unfinished board is abandoned; the gold
    // tiles go.
    void GiveUpBoard() override;
    void AskExit(const boost::shared_ptr<SimpleSubscriber>& handler) override;
    void PauseBoard() override;
    void ResumeBoard() override;
    void ShowHint() override;
    // Shows the upgrades shop; the board waits in Shop.
    void ShowUpgradesWindow() override;
    void OnNoMovesLeft() override;
    void UpdateTexts() override;
    void UpdatePurchaseButtons() override;
    void AdvancePatternMode() override { patternMode = JewelRules::NextPatternMode(patternMode); }
    void DisableBonusCursors() override;

    // The bonuses. Each acts on the board and uses the armed bonus up.
    void ApplySameTypeBonus(int32_t row, int32_t column);
    void ApplyPatternBonus(int32_t row, int32_t column);
    void ApplyRowBonus(int32_t row);
    void ApplySingleTileBonus(int32_t row, int32_t column);
    // Marks one jewel in each quarter and re-rolls the marks; only in play.
    // True when the bonus was used (with 25 marks already it does nothing).
    bool ApplyQuadrantBonus() override;
    void MarkRandomCell(const CellRect& rect);
    void ShowUndergroundRiverNonGoldTip() override;
    // Hover feedback of the armed bonus.
    void HighlightJewelType(VisualItemSet* set);
    void HighlightRow(VisualItemSet* set);
    void ClearHighlight();
    void UpdateBonusCursor(const KS50::TPoint& point);
    int32_t GetPatternMode() const { return patternMode; }
    bool IsHighlightOn() const { return highlightOn; }
    UpgradesContent* GetUpgradesContent() const { return upgrades.get(); }
    VisualItemSet* GetBonusCursor(int32_t mode) const {
        return mode >= 1 && mode <= 3 ? bonusCursors[mode - 1] : nullptr;
    }

    // The flow.
    void Start() override;
    void TimeUp() override;
    void OnTimeOut() override;
    bool CheckAndFinish(bool skipped) override;
    void SolveAndSkip() override { CheckAndFinish(true); }
    // The Lua globals "StartJewelBoard" and "StartPlayerInput"; the latter
    // also ends every mismatch. A time-out that came while the board was
    // resolving runs instead of giving the player the board back.
    void StartJewelBoard();
    void StartPlayerInput();
    void OfferSkip();
    void AbandonBoard();
    void ClearJewels();
    void LeaveBoard();
    void GoToMap();
    void ShowBoardTips();
    // The Lua globals of the board's cells.
    void ClearBoard();
    void RemoveSingleJewel(int32_t row, int32_t column);
    void RemoveGoldenTile(int32_t row, int32_t column);
    void JewelsFallenSound(bool mute);

    // The fall and the refill.
    bool Fall(bool testOnly);
    void MoveJewel(const BoardCell& from, const BoardCell& to, bool first);
    void DropOutBottomJewels();
    void DropOutJewel(int32_t row, int32_t column);
    void AddNewJewels(bool initial);
    uint32_t QueueColumnFill(int32_t column, int32_t index, bool initial);
    int32_t FindFillSlot(int32_t column, bool passGaps) const { return rules.FindFillSlot(column, passGaps); }
    void AddSingleJewel(int32_t row, int32_t column, bool first);
    // type in: the type to avoid (-1 none); out: the type made.
    VisualItemSet* CreateJewel(int32_t& type, const BoardCell& cell, bool noSpecials);
    uint32_t PickRandomJewel(bool allowSpecials, int32_t excluded);
    uint32_t PickUnmatchedType(int32_t row, int32_t column);
    void RerollMarkedCells();
    bool CheckMarkedCells();
    // The idle hint.
    void StartHintTimer(bool shortDelay);
    HintMove FindAnyMove();
    HintMove FindMoveAt(int32_t row, int32_t column) {
        return rules.FindMoveAt(row, column, FreeSwapArmed());
    }

    // The model.
    void LoadConfig();
    void ReadBoardDefinition(KS50::TLuaTable& row);
    void ReadJewelType(KS50::TLuaTable& entry);
    void ReadObscurer(KS50::TLuaTable& entry);
    void CheckJewelTypes();
    // The entry of "jewel_table_animations" whose "animation_name" is the
    // name; null for an empty name or none.
    KS50::TLuaTable* FindJewelAnimationTable(const KS50::str& name);
    void UpdateBoardShape();
    void UpdateCellShading(int32_t row, int32_t column);
    void ComputeBoardRect();
    VisualItemSet* GetCellSet(int32_t row, int32_t column);
    void CreateObscurer(int32_t row, int32_t column, uint32_t which);
    void RestoreObscurers();
    void RemoveObscurers();
    void RestoreBoardShape();
    void ClearGoldTiles();
    // The ice over every iced cell.
    void DrawIceOverlays();
    // Each cell's border shading at the cell; the sets themselves stay
    // hidden, one set serving every cell of its mask.
    void DrawShading();

    // Play.
    void Select(int32_t row, int32_t column);
    BoardCell GetDragTarget(const KS50::TPoint& point, VisualItemSet* reference, const BoardCell& cell);
    bool TrySwap(const BoardCell& a, const BoardCell& b, bool testOnly);
    void AttemptSwap(const BoardCell& a, const BoardCell& b, bool intoEmpty);
    void DoSwap(const BoardCell& a, const BoardCell& b, bool intoEmpty);
    void SwapJewels(const BoardCell& a, const BoardCell& b);
    void PlayMismatch(const BoardCell& cell, const BoardCell& toward);
    bool FindMatchesAt(int32_t row, int32_t column, bool collect, bool swapCheck) {
        return rules.FindMatchesAt(row, column, collect, swapCheck);
    }
    bool IsResultGroup() { return rules.IsResultGroup(); }
    bool FindLargestGroup() { return rules.FindLargestGroup(); }
    // The Lua global "CheckForResults".
    void CheckForResults();
    bool ResolveNextGroup(bool afterSwap);
    void ProcessGroup(bool fromBonus);
    void ResolveGroup(bool fromBonus);
    VisualItemSet* CreateExplosion(const BoardCell& cell, bool cover = false, bool special = false);
    KeyedAnimation::Ptr FindSetAnimation(VisualItemSet* set, const char* namePart);
    void PlayMatchSound(bool first);
    void ScoreMatchedCells();
    void ShowScorePopup(const BoardCell& cell, int32_t points, uint32_t serial);
    bool TurnGold(const BoardCell& cell);
    void AddScore(int32_t points);
    void ApplySpecialPower(uint32_t power);
    void CollectCoins();
    void AddBoardTime(uint32_t milliseconds);
    // The Lua globals "ClearExplosions" and "ClearScorePopups".
    void ClearExplosions();
    void ClearScorePopups();

    // Shared with the fall.
    void AnimateMove(const KS50::TVec2& offset, uint32_t milliseconds, VisualItemSet* set, bool first);
    void SettleJewel(VisualItemSet* set, bool force);
    void SettleAllJewels();
    bool UnmarkCell(const BoardCell& cell) { return rules.UnmarkCell(cell); }
    void MoveMark(const BoardCell& from, const BoardCell& to) { rules.MoveMark(from, to); }

    // What tests and the flow read.
    JewelRules& GetRules() { return rules; }
    BoardSet& Board(int32_t row, int32_t column) { return board[row][column]; }
    const std::vector<std::unique_ptr<Jewel>>& GetJewelTypes() const { return jewelTypes; }
    Jewel* GetObscurer(uint32_t which) const {
        return which < obscurers.size() ? obscurers[which].get() : nullptr;
    }
    VisualItemSet* GetShadingSet(int32_t row, int32_t column) const { return shading[row][column].set; }
    const KS50::TRect& GetBoardRect() const { return boardRect; }
    BoardState GetState() const { return state; }
    void SetState(BoardState value) { state = value; }
    BoardCell GetSelection() const { return selection; }
    int32_t GetBoardPoints() const { return boardPoints; }
    int32_t GetLongestExplosion() const { return longestExplosion; }
    const std::list<VisualItemSet*>& GetExplosions() const { return explosions; }
    const std::list<VisualItemSet*>& GetPopups() const { return popups; }
    const KS50::str& GetCutscene() const { return cutscene; }
    uint32_t GetBoardTimeMs() const { return boardTimeMs; }
    bool HasCovers() const { return rules.hasCovers; }
    VisualItemSet* GetHoveredSet() const { return hovered; }
    void SetAbandoned(bool value) { abandoned = value; }
    uint32_t GetAttempts() const { return attempts; }
    void SetAttempts(uint32_t value) { attempts = value; }
    bool IsWon() const { return won; }
    bool IsShopOpened() const { return shopOpened; }
    bool IsBoardPaused() const { return boardPaused; }
    bool IsTimeUpPending() const { return timeUpPending; }
    const HintMove& GetStoredHint() const { return storedHint; }
    const Sequencer::Ptr& GetHintTimer() const { return hintTimer; }
    YesNoContent* GetLostContent() const { return lostContent.get(); }
    JewelSkipContent* GetSkipContent() const { return skipContent.get(); }
    // The jewel set of a new jewel of the type, cloned from its template.
    VisualItemSet* CloneJewel(uint32_t type);

protected:
    struct Shading {
        VisualItemSet* set = nullptr;
        KS50::TVec2 position;
    };
    // Queues the statement through the scene API; the empty context name is
    // this board's.
    void Queue(const KS50::str& statement, uint32_t delay);
    void QueueIn(const KS50::str& statement, uint32_t delay, const KS50::str& context);
    void PlaySound(const char* name);
    void LoadJewelItems(Jewel& jewel, bool selectable);
    bool IsNeighbour(const BoardCell& a, const BoardCell& b) const;
    // The cell whose picture set is under the point; none off the board.
    BoardCell HitCell(const KS50::TPoint& point) const;
    BoardCell HoverCell(const KS50::TPoint& point) const;
    void SpawnNextCoin(Sequencer::Ptr);
    // The draw event of "_ef_overshade": shading, then ice.
    void OnOvershadeDrawn();
    void OnMismatchEnded(Sequencer::Ptr);
    // Runs the time-out that waited for the board to settle; false when none
    // waited.
    bool RunPendingTimeUp();
    KS50::TVec2 CellCenter(const BoardCell& cell) const;
    void DeleteAllJewels();
    bool FreeSwapArmed() const;
    void InstallGlobals();
    // A cell a script named: on the board, or a logged line.
    bool CheckScriptCell(const char* global, int32_t row, int32_t column) const;
    void QueueParticles(const char* file, uint32_t delay);
    void SpawnMessage(const char* file, uint32_t duration);
    void QueueLeaveBack();
    void BlinkBonus(uint32_t bonus);
    void OnHintTimerEnded(Sequencer::Ptr);
    // The lost dialog's answers and its close.
    void OnLostYes();
    void OnLostNo();
    void OnLostDialogGone();
    void StopWatchingLostDialog();
    // The armed bonus of the game state; 0 for none.
    uint32_t ArmedBonus() const;
    // Queues the guide's tooltip at the cell after 500 ms.
    void QueueTip(const BoardCell& at, const char* tip);
    // The type of the first jewel of the power on the board, rows first.
    BoardCell FindJewelOfPower(uint32_t power) const;

    JewelRules rules;
    std::vector<std::vector<BoardSet>> board;
    std::vector<std::vector<Shading>> shading;
    std::vector<std::unique_ptr<Jewel>> jewelTypes;
    std::vector<uint32_t> plainTypes;
    std::vector<std::unique_ptr<Jewel>> obscurers;
    std::map<KS50::str, std::unique_ptr<VisualItemManager>> typeManagers;
    uint32_t boardTimeMs = 600;
    KS50::str cutscene;
    KS50::TRect boardRect;
    VisualItemSet* preselect = nullptr;
    VisualItemSet* bonusCursors[3] = {nullptr, nullptr, nullptr};
    VisualItemSet* goldTile = nullptr;
    VisualItemSet* scorePopup = nullptr;
    std::unique_ptr<KS50::TLuaTable> surfaceTable;
    std::unique_ptr<KS50::TLuaTable> animationTables;

    BoardState state = kIdle;
    BoardCell selection;
    BoardCell secondSelection;
    std::list<VisualItemSet*> explosions;
    std::list<VisualItemSet*> popups;
    std::list<KS50::TVec2> coinQueue;
    Sequencer::Ptr coinSequencer;
    int32_t boardPoints = 0;
    int32_t longestExplosion = 0;
    int32_t lastType = -1;
    bool noMatchFill = true;
    int32_t jewelSerial = 0;
    bool mouseDown = false;
    bool boardPaused = false;
    bool clearing = false;
    bool freeMove = false;
    // Set when the board is given up; the next start rebuilds its shape.
    bool abandoned = false;
    VisualItemSet* hovered = nullptr;
    uint32_t attempts = 0;
    bool timeUpPending = false;
    bool won = false;
    bool shopOpened = false;
    bool rerolled = false;
    bool lostOnLastAttempt = false;
    Sequencer::Ptr hintTimer;
    HintMove storedHint;
    int32_t patternMode = 1;
    bool highlightOn = false;
    boost::shared_ptr<UpgradesContent> upgrades;
    boost::shared_ptr<JewelExitContent> exitContent;
    boost::shared_ptr<JewelSkipContent> skipContent;
    boost::shared_ptr<YesNoContent> lostContent;
    // The dialogue layer's disappear transition while the lost dialog is
    // up, with the layer that owns it.
    TransitionBase* watchedDisappear = nullptr;
    boost::weak_ptr<BasicSurface> watchedDialogue;
    OwnedScriptGlobals globals;
};

}  // namespace lantern_works
