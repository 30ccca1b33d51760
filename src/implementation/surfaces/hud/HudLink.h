#pragma once
// What code built before the HUD asks of it. Every operation does nothing
// and answers false, 0 or none; the HUD surface implements them. FindHud
// never answers null: without a HUD it answers a link that does nothing.

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <functional>

#include "core/foundation/TVector.h"
#include "core/foundation/str.h"
#include "engine/core/Events.h"

namespace lantern_works {

class BasicSurface;
class HoContainer;
class LogicalItem;
class VisualItemSet;

class HudLink {
public:
    virtual ~HudLink() = default;

    // Animates the HUD in.
    virtual void ShowHud() {}
    // Surrounds the set with the highlight; none removes it.
    virtual void HighlightSet(VisualItemSet* /*set*/) {}
    // 0 notebook, 1 scene, 2 jewel board, 3 scrolling puzzle, 4 bonus
    // puzzle, 5 map.
    virtual void SetHudMode(uint32_t /*mode*/) {}
    virtual uint32_t GetHudMode() { return 0; }
    // Shows or hides the counters and buttons for the mode.
    virtual void ApplyHudMode() {}
    // The handler the container puts on its set-clicked event.
    virtual void OnSetClicked(boost::shared_ptr<BasicSurface> /*surface*/, VisualItemSet* /*set*/) {}

    // The inventory bar stays hidden while set.
    virtual void SetInventoryHiding(bool /*hiding*/) {}
    virtual bool GetInventoryHiding() { return false; }
    virtual void ShowTooltipAt(const KS50::TVec2& /*at*/, const KS50::str& /*text*/) {}
    // Shows the message of "hud@msg@<name>".
    virtual void SetMessage(const KS50::str& /*name*/) {}
    // How long the inventory bar stays open, in milliseconds.
    virtual void SetStayDuration(int32_t /*duration*/) {}
    virtual int32_t GetStayDuration() { return 0; }
    virtual void SetCounterPaused(bool /*paused*/) {}
    virtual bool IsCounterPaused() { return false; }
    // Restarts a paused countdown.
    virtual void ResumeCounter() {}
    virtual void OpenHudBook() {}
    virtual void UpdateHudCoinsCounter(bool /*shown*/, bool /*reset*/) {}
    virtual void UpdateScoreCounter() {}
    virtual void UpdateJewelsCounter() {}
    virtual void UpdateSpecialsCounter() {}
    virtual void UpdateHintsCounter() {}
    virtual void ShowHintMeter(bool /*show*/) {}
    // The items waiting in the scrolling puzzle.
    virtual void SetScrollingPuzzleCounter(int32_t /*value*/) {}
    virtual void ShowJewelBoardBonuses(bool /*show*/) {}
    // Disarms the jewel board's armed bonus; with refund its count comes back.
    virtual void CancelJewelBoardBonus(bool /*refund*/) {}
    // The text in the HUD's status bar.
    virtual void PublishStatusText(const KS50::str& /*text*/) {}
    // Opens or closes the inventory bar; force opens it past the lock.
    virtual void RequestInventory(bool /*open*/, bool /*force*/) {}
    // Ends the highlight of a set.
    virtual void StopHighlight() {}
    // While locked the inventory bar opens only when forced.
    virtual void SetInventoryLock(bool /*locked*/) {}
    virtual bool IsInventoryLocked() { return false; }

    // The hidden-object search's collect lists. The HUD makes one for an
    // area (none by default: the area then keeps no list) and shows one
    // control at a time; none clears it.
    virtual boost::shared_ptr<HoContainer> CreateHoContainer() { return boost::shared_ptr<HoContainer>(); }
    virtual void SetActiveControl(const boost::shared_ptr<HoContainer>& /*control*/) {}
    virtual boost::shared_ptr<HoContainer> GetActiveControl() { return boost::shared_ptr<HoContainer>(); }
    // The inventory bar rests open.
    virtual bool IsInventoryOpen() { return false; }
    // Disables the "map" button and marks the map as blocked.
    virtual void DisableMapButton() {}
    // Set at the end of a search: the inventory bar closes on the next
    // item-set event, and RequestInventory refuses to open it.
    virtual void SetCloseInventoryOnEvent(bool /*close*/) {}
    virtual bool GetCloseInventoryOnEvent() { return false; }
    virtual void SetSearchEnded(bool /*ended*/) {}
    virtual bool IsSearchEnded() { return false; }
    // Stores the countdown's remaining milliseconds under the timer kind.
    virtual void SaveRemainingTime(uint32_t /*kind*/) {}
    // Stores the running countdown's remaining milliseconds under its own
    // kind, as a change of timer does: a timer that ran out is not stored.
    virtual void KeepRemainingTime() {}
    // Rewrites every counter from the game state.
    virtual void RefreshCounters() {}
    // The running countdown, in milliseconds.
    virtual void SetCountdown(int32_t /*ms*/) {}
    virtual int32_t GetCountdown() { return 0; }
    // Shards found in the chapter over the chapter's total.
    virtual void UpdateShardsCounter() {}
    // Flies the set's picture to the HUD: 1 coin, 2 jewel, 4 jewel-board
    // gold, 5 notebook, 6 shard.
    virtual void TransferItemToHud(VisualItemSet* /*set*/, uint32_t /*kind*/) {}
    virtual void PlayPickEffect(VisualItemSet* /*set*/) {}
    // The item about to go into the inventory bar.
    virtual void SetPendingInventoryItem(LogicalItem* /*item*/) {}
    virtual LogicalItem* GetPendingInventoryItem() { return nullptr; }
    // Flies the inventory item into its bar slot and opens the bar.
    virtual void PickToInventory(LogicalItem* /*item*/) {}
    // The inventory bar's entry clicked (boost::shared_ptr<InventoryEntry>);
    // none without an inventory bar.
    virtual SubscriberList* GetInventoryEntryClickedEvent() { return nullptr; }
    // The bad-click penalty: its display runs while the first answers true.
    virtual bool IsBadClickEffectActive() { return false; }
    virtual void ShowBadClickPenalty() {}
    // The info window of a location ("dialogue@ttl@<name>", "dialogue@cnt@<name>").
    virtual void ShowInfoWindow(const KS50::str& /*name*/) {}
    // While set no info window opens.
    virtual void SetNoMoreWindows(bool /*set*/) {}
    virtual bool GetNoMoreWindows() { return false; }
    // The countdown follows the game state's active timer: 0 none, 1
    // chapter, 2 jewel board, 3 puzzle.
    virtual void SetTimerKind(uint32_t /*kind*/) {}

    // Animates the HUD out.
    virtual void HideHud() {}
    virtual void EnableMapButton() {}
    // While set the HUD's buttons take no clicks.
    virtual void SetButtonsBlocked(bool /*blocked*/) {}
    virtual bool AreButtonsBlocked() { return false; }
    // Fades the countdown timer in or out.
    virtual void ShowTimer(bool /*show*/) {}
    // Puts the HUD at its hidden place at once; with the sound
    // "hud_disppear".
    virtual void HideHudImmediately(bool /*withSound*/) {}
    // Shows the current control (inventory bar or collect list); false when
    // there is none.
    virtual bool ShowCurrentControl() { return false; }
    // Asks whether to leave for the main menu; yes runs the handler. False
    // when nothing was asked (the caller goes on at once).
    virtual bool AskExitToMenu(std::function<void()> /*onYes*/) { return false; }

    // The mini-games' "reset" and "skip" buttons; a HUD without one ignores it.
    virtual void SetResetButtonVisible(bool /*visible*/) {}
    virtual void SetSkipButtonVisible(bool /*visible*/) {}
    virtual void ShowJewelsCounter(bool /*show*/) {}
    // Writes the milliseconds into the countdown's text.
    virtual void UpdateTimerText(uint32_t /*ms*/) {}
    // The button set of the jewel board's bonus (1 to 6); none without one.
    virtual VisualItemSet* GetJewelBoardBonusSet(uint32_t /*bonus*/) { return nullptr; }
    // The objects the scrolling puzzle's player found so far.
    virtual int32_t GetScrollingPuzzleCounter() { return 0; }
};

// Answers the HUD of the game window, or null when it has none that is a
// HudLink. A finder keeps the game's fatal for a game window without a HUD
// layer.
typedef std::function<HudLink*()> HudFinder;

// An empty finder (no game window) puts the default back. Answers the
// finder installed before.
HudFinder SetHudFinder(HudFinder finder);
HudLink& FindHud();

}  // namespace lantern_works
