#pragma once
// What code built before the HUD asks of it. Every operation does nothing
// and answers false, 0 or none; the HUD surface implements them. FindHud
// never answers null: without a HUD it answers a link that does nothing.

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <functional>

#include "core/foundation/TVector.h"
#include "core/foundation/str.h"

namespace lantern_works {

class BasicSurface;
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
    virtual void ShowJewelBoardBonuses(bool /*show*/) {}
    // The text in the HUD's status bar.
    virtual void PublishStatusText(const KS50::str& /*text*/) {}
    // Opens or closes the inventory bar; force opens it past the lock.
    virtual void RequestInventory(bool /*open*/, bool /*force*/) {}
    // Ends the highlight of a set.
    virtual void StopHighlight() {}
    // While locked the inventory bar opens only when forced.
    virtual void SetInventoryLock(bool /*locked*/) {}
    virtual bool IsInventoryLocked() { return false; }
    // The countdown follows the game state's active timer: 0 none, 1
    // chapter, 2 jewel board, 3 puzzle.
    virtual void SetTimerKind(uint32_t /*kind*/) {}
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
