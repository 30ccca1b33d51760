#pragma once
// The screen of a hidden-object scene. Beside the gameplay surface's work it
// swallows clicks until play is enabled, punishes wild clicking (many
// far-apart clicks within a second cost time), handles the end of the
// chapter countdown with a message, a dialog and a restart of the chapter
// from its start, shows the island-museum tutorial's closing guide entries
// and selects the HUD's chapter timer while it is active.

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <list>

#include "implementation/GameplaySurface.h"

namespace lantern_works {

class DialogueContent;
class TransitionBase;

class HiddenObjectGameplaySurface : public GameplaySurface {
public:
    struct ClickRecord {
        int32_t x;
        int32_t y;
        int32_t time;
    };
    // The bad-click rule: a path longer than this within the window.
    static constexpr int32_t kClickWindowMs = 1000;
    static constexpr int32_t kMaxClickPath = 150;

    explicit HiddenObjectGameplaySurface(const KS50::str& surfaceRoot);
    ~HiddenObjectGameplaySurface() override;

    bool IsKindOf(int32_t kind) const override;
    // Lays out the time-out's info window.
    void Initialize() override;
    void Activate() override;
    void Deactivate() override;
    void OnMouseDown(const KS50::TPoint& point, bool& handled) override;
    void TimeUp() override;
    virtual void SetPlayEnabled(bool enabled) { playEnabled = enabled; }

    // An empty click at the cursor's place.
    void CheckBadClick();
    // The same at a given point (the cursor's, when the game has one).
    void CheckBadClick(const KS50::TPoint& point);

    bool IsPlayEnabled() const { return playEnabled; }
    bool IsTimeUpHandled() const { return timeUpHandled; }
    // Written by the hidden-object area item.
    bool IsSearchActive() const { return searchActive; }
    void SetSearchActive(bool active) { searchActive = active; }
    // The place's search ended while the player is here: the chapter's
    // countdown stands (the Time reads "--:--") until the place is left, also
    // across a close-up or a dialog over it.
    void StandCountdown();
    bool IsCountdownStanding() const { return countdownStands; }
    // Hidden, the place is left.
    void Show(bool show) override;
    const std::list<ClickRecord>& GetRecentClicks() const { return recentClicks; }
    const boost::shared_ptr<DialogueContent>& GetInfoContent() const { return infoContent; }

private:
    void CheckIslandMuseum();
    void OnTimeUpDialogClosed();
    void OnDialogueVisibility(SurfaceVisibility::Visibility visibility);
    void StopWatchingDialogue();

    bool timeUpHandled = false;
    boost::shared_ptr<DialogueContent> infoContent;
    bool playEnabled = false;
    std::list<ClickRecord> recentClicks;
    bool searchActive = true;
    bool countdownStands = false;
    // The dialogue layer whose going away runs the time-out's follow-up.
    boost::weak_ptr<BasicSurface> watchedDialogue;
    TransitionBase* watchedTransition = nullptr;
};

}  // namespace lantern_works
