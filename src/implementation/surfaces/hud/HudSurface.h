#pragma once
// The in-game HUD, layer 2 of the game window's container, drawn over every
// scene and mini-game: the counters and the countdown, the info texts and
// the status bar, the navigation buttons, the fly-to-HUD effects, the hint
// highlight and the bad-click penalty, the jewel board's bonus buttons, and
// one control slot. The item the
// location flow reports as activated selects one of six modes, which shows
// and hides its parts. Scripts reach it through three Lua globals.

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <cstdint>
#include <memory>

#include "engine/core/GameScript.h"
#include "engine/visualitem/Effects.h"
#include "implementation/ButtonList.h"
#include "implementation/VisualItemSurface.h"
#include "implementation/surfaces/hud/HudLink.h"
#include "implementation/surfaces/hud/HudRules.h"
#include "implementation/surfaces/hud/IControl.h"

namespace lantern_works {

class CommonExitContent;
class ExtendedSoundInstance;
class InfoContent;
class InventoryContainerHudDrawer;
class InventoryEntry;
class JewelBoardServices;
class LogicalItem;
class QuestionContent;
class ScrollingPuzzleExitContent;
class Sequencer;
class SurfaceContainer;

class HudSurface : public VisualItemSurface, public HudLink {
public:
    explicit HudSurface(const KS50::str& surfaceRoot);
    // Clears the three globals and every subscription it made.
    ~HudSurface() override;

    // BasicSurface
    bool IsKindOf(int32_t kind) const override;
    void Refresh() override;
    void Initialize() override;
    void Update() override;
    void RenderContent() override;
    // Saves the chapter countdown.
    void Deactivate() override;
    void OnMouseMove(const KS50::TPoint& point, bool& handled) override;
    void OnMouseDown(const KS50::TPoint& point, bool& handled) override;
    void OnMouseUp(const KS50::TPoint& point, bool& handled) override;
    void OnMouseLeave() override;
    KS50::str GetImagesPath() const override { return VisualItemSurface::GetImagesPath(); }

    // The activity registry's reports.
    void OnSetClicked(VisualItemSet* set) override;
    void OnSetHovered(VisualItemSet* set) override;
    // The inventory bar's hover rules.
    void OnSetEntered(VisualItemSet* set) override;
    void OnSetLeft(VisualItemSet* set) override;

    // HudLink: modes.
    void SetHudMode(uint32_t mode) override { hudMode = mode; }
    uint32_t GetHudMode() override { return hudMode; }
    void ApplyHudMode() override;
    void OnLogicalItemActivated(LogicalItem* item);
    void SetResetButtonVisible(bool visible) override;
    void SetSkipButtonVisible(bool visible) override;

    // Counters.
    void UpdateScoreCounter() override;
    void UpdateJewelsCounter() override;
    void UpdateShardsCounter() override;
    void UpdateHintsCounter() override;
    void UpdateSpecialsCounter() override;
    void SetScrollingPuzzleCounter(int32_t value) override;
    int32_t GetScrollingPuzzleCounter() override { return scrollingPuzzleCounter; }
    void ShowScoreCounter(bool show);
    void ShowJewelsCounter(bool show) override;
    void ShowShardsCounter(bool show);
    void ShowSpecialsCounter(bool show);
    void ShowScrollingPuzzleCounter(bool show);
    void ShowCoins(bool show);
    void ShowTimer(bool show) override;
    // Shows or hides the Time box as the mode and the countdown's kind say.
    void ApplyTimerBox();
    void ShowHintMeter(bool show) override;
    void RefreshCounters() override;
    void AddHint();
    void UpdateHudCoinsCounter(bool show, bool convert) override;
    void UpdateHintRecharge();
    void OnHintButton();
    // Shows "OtherScenes" when it answers true.
    bool CheckHintLeadsElsewhere(LogicalItem* item);

    // Countdown.
    void SetTimerKind(uint32_t kind) override;
    void SaveRemainingTime(uint32_t kind) override;
    void KeepRemainingTime() override;
    // The running countdown, in milliseconds.
    void SetCountdown(int32_t ms) override { countdown.remaining = ms < 0 ? 0u : uint32_t(ms); }
    int32_t GetCountdown() override { return int32_t(countdown.remaining); }
    void TickCountdown();
    void UpdateTimerText(uint32_t ms) override;
    void SetCounterPaused(bool paused) override { countdown.paused = paused; }
    bool IsCounterPaused() override { return countdown.paused; }
    void ResumeCounter() override;
    void OnGameResumed();

    // Visibility, messages and windows.
    void ShowHud() override;
    void HideHud() override;
    void HideHudImmediately(bool withSound) override;
    bool ShowCurrentControl() override;
    void SetMessage(const KS50::str& key) override;
    void OnSetMessage();
    void OnButtonHovered(const KS50::str& name);
    void PublishStatusText(const KS50::str& text) override;
    // A screen or a close-up is left (its surface starts to go) or a close-up
    // comes over the screen: the status bar's words and a hovered bonus's
    // message were the place's, and go with it.
    void OnSurfaceVisibilityChanged(BasicSurface::Ptr surface, SurfaceVisibility::Visibility visibility);
    void OnPlaceLeft();
    void OnPlacementClicked(LogicalItem* item);
    void ShowTooltipAt(const KS50::TVec2& at, const KS50::str& guideName) override;
    void ShowInfoWindow(const KS50::str& locationKey) override;
    bool AskMiniGameExit(const boost::shared_ptr<SimpleSubscriber>& handler);
    bool AskExitToMenu(const boost::shared_ptr<SimpleSubscriber>& handler);
    bool AskExitToMenu(std::function<void()> onYes) override;

    // Buttons.
    void OnPauseButton(const ItemButton::Ptr& button);
    void OnHintClicked(const ItemButton::Ptr& button);
    void OnSkipButton(const ItemButton::Ptr& button);
    void OnResetButton(const ItemButton::Ptr& button);
    void OnMapButton(const ItemButton::Ptr& button);
    void OnNotebookButton(const ItemButton::Ptr& button);
    // "jbbonus1" to "jbbonus6": arms the bonus, or disarms the armed one.
    void OnBonusButton(const ItemButton::Ptr& button);
    void GoToMap();
    void GoToNotebook();
    void CloseJewelBoardZoomin();
    void SetButtonsEnabled(bool enabled);
    // The game window's input-lock event.
    void OnInputLockChanged();
    // A press on a button drawn while a screen or close-up comes in (the
    // buttons wait for it) is answered once it has come, not lost.
    void HoldPress(const KS50::TPoint& point);
    void AnswerHeldPress();

    // The jewel board's bonus buttons: each shown with its count, or its
    // grayed twin at 0.
    void ShowJewelBoardBonuses(bool show) override;
    void CancelJewelBoardBonus(bool refund) override { CancelJewelBoardBonus(refund, false); }
    // immediate clears the secondary cursor without its fade.
    void CancelJewelBoardBonus(bool refund, bool immediate);
    VisualItemSet* GetJewelBoardBonusSet(uint32_t bonus) override;
    const boost::shared_ptr<ExtendedSoundInstance>& GetBonusLoop() const { return bonusLoop; }

    // Diary.
    void OpenHudBook() override;
    void ApplyDiaryState();
    void ResetDiaryState();

    // Effects.
    void TransferItemToHud(VisualItemSet* set, uint32_t kind) override;
    void PlayPickEffect(VisualItemSet* set) override;
    void HighlightSet(VisualItemSet* set) override;
    void StopHighlight() override;
    void OnSetClicked(boost::shared_ptr<BasicSurface> surface, VisualItemSet* set) override;
    void ShowBadClickPenalty() override;
    bool IsBadClickEffectActive() override;
    void OnBadClickEffectEnded(boost::shared_ptr<Sequencer> sequencer);

    // The control slot and the map button.
    void SetActiveControl(const IControl::Ptr& control);
    // The collect list is not a control of the slot until it draws itself;
    // none clears the slot.
    void SetActiveControl(const boost::shared_ptr<HoContainer>& control) override;
    boost::shared_ptr<HoContainer> GetActiveControl() override;
    // A new collect list over "hud_rg_hocontainer".
    boost::shared_ptr<HoContainer> CreateHoContainer() override;
    void OnControlHidden(const IControl::Ptr& control);
    bool IsInventoryOpen() override;

    // The inventory bar.
    void RequestInventory(bool open, bool force) override;
    void PickToInventory(LogicalItem* item) override;
    // Flies the set to the entry's slot, opens the bar and queues the
    // entry's return to its slot and the close.
    void PickToInventory(const KS50::str& itemName, const boost::shared_ptr<InventoryEntry>& entry);
    SubscriberList* GetInventoryEntryClickedEvent() override;
    const boost::shared_ptr<InventoryContainerHudDrawer>& GetInventoryBar() const { return inventoryBar; }
    int32_t GetPointerOverBar() const { return pointerOverBar; }
    void DisableMapButton() override;
    void EnableMapButton() override;
    void SetButtonsBlocked(bool blocked) override { inputBlocked = blocked; }
    bool AreButtonsBlocked() override { return inputBlocked; }

    // Plain state the scene API and the inventory read and write.
    void SetInventoryHiding(bool hiding) override { autoCloseInventory = hiding; }
    bool GetInventoryHiding() override { return autoCloseInventory; }
    void SetStayDuration(int32_t duration) override { inventoryCloseDelay = duration; }
    int32_t GetStayDuration() override { return inventoryCloseDelay; }
    void SetInventoryLock(bool locked) override { inventoryLock = locked; }
    // The ends of a search.
    void SetCloseInventoryOnEvent(bool close) override { closeInventoryOnEvent = close; }
    bool GetCloseInventoryOnEvent() override { return closeInventoryOnEvent; }
    void SetSearchEnded(bool ended) override { searchEnded = ended; }
    bool IsSearchEnded() override { return searchEnded; }
    void SetNoMoreWindows(bool set) override { noMoreWindows = set; }
    bool GetNoMoreWindows() override { return noMoreWindows; }
    // The logical item whose pick into the inventory is in progress.
    void SetPendingInventoryItem(LogicalItem* item) override { pendingInventoryItem = item; }
    LogicalItem* GetPendingInventoryItem() override { return pendingInventoryItem; }
    bool IsInventoryLocked() override { return inventoryLock; }

    // For tests and the host.
    const ButtonList& GetButtons() const { return buttons; }
    const HudRules::Countdown& GetCountdownState() const { return countdown; }
    uint32_t GetPenaltySeconds() const { return penaltySeconds; }
    bool IsHudVisible() const { return hudVisible; }
    bool IsInputBlocked() const { return inputBlocked; }
    const KS50::str& GetMessageKey() const { return messageKey; }
    VisualItemSet* GetHighlightedSet() const { return highlightedSet; }
    const boost::shared_ptr<Sequencer>& GetHintRecharge() const { return hintRecharge; }
    const IControl::Ptr& GetCurrentControl() const { return currentControl; }
    InfoContent* GetInfoContent() const { return infoContent.get(); }
    CommonExitContent* GetCommonExitContent() const { return commonExit.get(); }
    ScrollingPuzzleExitContent* GetScrollingExitContent() const { return scrollingExit.get(); }
    bool IsMapBlocked() const { return mapBlocked; }
    // The portrait file the info window showed last.
    const KS50::str& GetInfoPortrait() const { return infoPortrait; }

protected:
    // The location flow's hint target for the layer type: its set, and the
    // target item through item.
    virtual VisualItemSet* FindHintTarget(int32_t layerType, LogicalItem*& item);
    // What the hint rule needs to know of the target, from the location
    // flow's current block and area.
    virtual HudRules::HintFacts GetHintFacts(LogicalItem* item);

private:
    VisualItemSet& Set(const char* name) const;
    // The first item's text of the named set.
    void WriteText(const char* setName, const KS50::str& text);
    void FadeIn(const char* name);
    void FadeOut(const char* name);
    void FadeSets(std::initializer_list<const char*> names, bool show);
    void ShowInfoTexts(bool show);
    // The puzzles' modes: the scene's counters go, the info texts come.
    void HidePlayCounters();
    ItemButton::Ptr Button(const char* name) const;
    void BuildButtons();
    void SubscribeFlow(bool subscribe);
    // The surface of the scene layer when it answers the kind; null otherwise.
    BasicSurface::Ptr SceneSurfaceOfKind(int32_t kind) const;
    // The scene layer's jewel board; null when the scene is something else.
    JewelBoardServices* SceneBoard() const;
    // Fades the bonus loop out and drops it.
    void StopBonusLoop();
    void ShowExitQuestion(QuestionContent* content, const boost::shared_ptr<SimpleSubscriber>& handler);
    void OnDiaryAnimationEnded(boost::shared_ptr<Sequencer> sequencer);
    void OnNotebookPageArrived(boost::shared_ptr<Sequencer> sequencer);
    void OnBarShown(const IControl::Ptr& control);
    // The move offered to the bar, the HUD's sets and its buttons.
    void OfferMouseMove(const KS50::TPoint& point, bool& handled);
    // Where the HUD last saw the pointer: over the bar's region on the strip,
    // over the bar's background where it is drawn now.
    bool PointerOnStrip() const;
    bool PointerOnOpenBar() const;
    // The bar is open while the pointer is over its strip or over the open
    // bar, and asked to close once the pointer is over neither. Run on each
    // pointer move and leave, and each update, as the bar moves.
    void FollowPointerOnBar();
    // The bar at rest open, or on its way up.
    bool IsBarOpenOrRising() const;
    // The pointer is where the open bar lies: the bar opens there, or turns
    // round when going down, with its forced close queued as the pointer's
    // enter queues it.
    void OpenBarUnderPointer();
    void OnBarHidden(const IControl::Ptr& control);
    uint32_t Now() const;

    ButtonList buttons;
    bool hudVisible = false;
    bool inputBlocked = false;
    bool pointerOverSet = false;
    bool setClicked = false;
    bool releaseHandled = false;
    VisualItemSet* highlightedSet = nullptr;
    IControl::Ptr currentControl;
    IControl::Ptr pendingControl;
    boost::shared_ptr<InventoryContainerHudDrawer> inventoryBar;
    boost::shared_ptr<Sequencer> hintRecharge;
    uint32_t hudMode = HudRules::kNotebookMode;
    int32_t pointerOverBar = 0;
    // Where the HUD last saw the pointer; none once it left.
    bool pointerInside = false;
    KS50::TPoint pointerAt;
    // A layer over the HUD took that move.
    bool pointerTakenAbove = false;
    // The pointer has been over the open bar and is not yet off it and the
    // strip.
    bool pointerWasOnBar = false;
    // Shared, so that the dialogue surface sees them go.
    boost::shared_ptr<InfoContent> infoContent;
    boost::shared_ptr<CommonExitContent> commonExit;
    boost::shared_ptr<ScrollingPuzzleExitContent> scrollingExit;
    KS50::str hoveredBonus;
    boost::shared_ptr<ExtendedSoundInstance> bonusLoop;
    bool autoCloseInventory = true;
    HudRules::Countdown countdown;
    HudRules::TimerTicker ticker;
    // The timer's text as the definition gives it: shown until a countdown has run.
    KS50::str idleTimerText;
    uint32_t penaltySeconds = 30;
    bool mapBlocked = false;
    bool mapSwitchPending = false;
    int32_t inventoryCloseDelay = 2000;
    LwEffect::Ptr highlightEffect;
    KS50::str messageKey;
    KS50::str infoPortrait;
    int32_t scrollingPuzzleCounter = 0;
    bool inventoryLock = false;
    bool closeInventoryOnEvent = false;
    bool searchEnded = false;
    bool noMoreWindows = false;
    LogicalItem* pendingInventoryItem = nullptr;
    // The container whose input-lock event the HUD listens to.
    SurfaceContainer* lockSource = nullptr;
    // The button pressed while the buttons wait, where, and whether let go on it.
    KS50::str heldPress;
    KS50::TPoint heldPoint;
    bool heldReleased = false;
    // The end events the HUD listens to.
    boost::weak_ptr<Sequencer> diaryEnd;
    boost::weak_ptr<Sequencer> badClickEnd;
    OwnedScriptGlobals globals;
};

}  // namespace lantern_works
