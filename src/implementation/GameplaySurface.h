#pragma once
// The base of every playable screen. Its play starts only after the screen
// has really been drawn once since the start was asked for; it shows the
// HUD when it activates, keeps its delayed script calls while the player is
// elsewhere, and a press inside it never falls through to the layers below.

#include <cstdint>

#include "implementation/VisualItemSurface.h"

namespace lantern_works {

class GameplaySurface : public VisualItemSurface {
public:
    enum StartPhase : int32_t { kNotRequested = 0, kRequested = 1, kDrawn = 2, kStarted = 3 };

    // Listens to the game's paused and resumed events when the settings
    // exist.
    explicit GameplaySurface(const KS50::str& surfaceRoot);
    ~GameplaySurface() override;

    bool IsKindOf(int32_t kind) const override;
    // Hiding a screen that is not a zoom-in puts the HUD in map mode (5).
    void Show(bool show) override;
    void Update() override;
    void RenderContent() override;
    void Activate() override;
    void Deactivate() override;
    // Any press inside the rectangle is handled.
    void OnMouseDown(const KS50::TPoint& point, bool& handled) override;
    bool SavesAnimationStates() const override { return true; }

    virtual void OnGamePaused() {}
    virtual void OnGameResumed() {}
    // Every request leads to one more Start.
    virtual void RequestStart();
    virtual void OnFirstRender();
    virtual void TryStart();
    // The play begins here.
    virtual void Start() {}
    // The screen's time ran out.
    virtual void TimeUp() {}
    virtual bool IsZoomin() const { return false; }
    virtual bool UsesDelayedCalls() const { return true; }

    int32_t GetStartPhase() const { return startPhase; }

protected:
    int32_t startPhase = kNotRequested;

private:
    void ListenToSettings(bool listen);
};

}  // namespace lantern_works
