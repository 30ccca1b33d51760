#include "implementation/MiniGameSurface.h"

#include "engine/core/GameState.h"
#include "engine/lo/ScriptHelper.h"
#include "implementation/GameEntry.h"
#include "implementation/GameWindow.h"
#include "implementation/dialogs/guide/GuideLink.h"
#include "implementation/surfaces/hud/HudLink.h"

namespace lantern_works {

namespace {

// The info window waits a second after the board comes up.
constexpr uint32_t kInfoWindowDelayMs = 1000;
// Every kind of guide entry.
constexpr uint32_t kAllGuideEntries = 0;

}  // namespace

MiniGameSurface::MiniGameSurface(const KS50::str& surfaceRoot) : GameplaySurface(surfaceRoot) {}

MiniGameSurface::~MiniGameSurface() = default;

bool MiniGameSurface::IsKindOf(int32_t kind) const {
    return kind == SurfaceKind::kMiniGameSurface || GameplaySurface::IsKindOf(kind);
}

void MiniGameSurface::Show(bool show) {
    GameplaySurface::Show(show);
    if (show) {
        OnStarted();
    } else {
        OnStopped();
    }
}

void MiniGameSurface::Activate() {
    GameplaySurface::Activate();
    // Only read here: the queued "ShowInfoWindow" marks the visit, so an
    // unvisited board asks again at its next activation.
    if (!firstVisitShown && GameState::Exists()) {
        const GameState& state = GameState::Instance();
        ScriptHelper* helper = ScriptHelper::Current();
        if (helper && state.IsFirstVisit(state.GetLocationIndex(GetName()))) {
            helper->DelayShowInfoWindow(GetName(), kInfoWindowDelayMs, false, false, KS50::str());
            firstVisitShown = true;
        }
    }
    FindHud().RequestInventory(false, true);
}

void MiniGameSurface::TimeUp() {
    GameplaySurface::TimeUp();
    OnTimeOut();
}

bool MiniGameSurface::CheckAndFinish(bool /*skipped*/) { return true; }

void MiniGameSurface::SolveAndSkip() {
    if (GameWindow* window = GetGameWindow()) window->GetGuide().FinishEntries(kAllGuideEntries);
}

}  // namespace lantern_works
