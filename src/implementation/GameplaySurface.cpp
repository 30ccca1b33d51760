/*
 * Moves a playable screen from a requested start to its play, and ties the HUD and the delayed
 * calls to its being active. RequestStart sets phase 1, the next render moves it to 2, and the
 * following Update calls Start and sets 3. Each override lets the base class act first.
 */
#include "implementation/GameplaySurface.h"

#include "engine/core/Settings.h"
#include "implementation/surfaces/hud/HudLink.h"

namespace lantern_works {

namespace {

// The HUD's map mode, which a play screen leaves the HUD in when it hides.
constexpr uint32_t kHudModeMap = 5;

}  // namespace

GameplaySurface::GameplaySurface(const KS50::str& surfaceRoot) : VisualItemSurface(surfaceRoot) {
    ListenToSettings(true);
}

GameplaySurface::~GameplaySurface() { ListenToSettings(false); }

void GameplaySurface::ListenToSettings(bool listen) {
    Settings* settings = Settings::Instance();
    if (!settings) return;
    // One pointer serves both directions, so the constructor and the destructor cannot differ in
    // the events and methods they name.
    SubscriberList& (*const change)(SubscriberList&, GeneralSubscriber*) = listen ? &Subscribe : &Unsubscribe;
    change(settings->GetPausedEvent(),
           new SimpleHandler<GameplaySurface>(this, &GameplaySurface::OnGamePaused));
    change(settings->GetResumedEvent(),
           new SimpleHandler<GameplaySurface>(this, &GameplaySurface::OnGameResumed));
}

bool GameplaySurface::IsKindOf(int32_t kind) const {
    return kind == SurfaceKind::kGameplaySurface || VisualItemSurface::IsKindOf(kind);
}

void GameplaySurface::Show(bool show) {
    VisualItemSurface::Show(show);
    if (show || IsKindOf(SurfaceKind::kZoominSurface)) return;
    HudLink& hud = FindHud();
    hud.SetHudMode(kHudModeMap);
    hud.ApplyHudMode();
}

void GameplaySurface::Update() {
    VisualItemSurface::Update();
    TryStart();
}

void GameplaySurface::RenderContent() {
    VisualItemSurface::RenderContent();
    OnFirstRender();
}

void GameplaySurface::Activate() {
    VisualItemSurface::Activate();
    FindHud().ShowHud();
    if (UsesDelayedCalls()) ResumeDelayedCalls();
}

void GameplaySurface::Deactivate() {
    VisualItemSurface::Deactivate();
    FindHud().HighlightSet(nullptr);
    if (UsesDelayedCalls()) SuspendDelayedCalls();
}

void GameplaySurface::OnMouseDown(const KS50::TPoint& point, bool& handled) {
    VisualItemSurface::OnMouseDown(point, handled);
    // Only ever sets the flag: for a press outside the rectangle the base class's answer stands.
    if (Contains(point)) handled = true;
}

void GameplaySurface::RequestStart() { startPhase = kRequested; }

void GameplaySurface::OnFirstRender() {
    if (startPhase == kRequested) startPhase = kDrawn;
}

void GameplaySurface::TryStart() {
    // Only a drawn request goes on; phases 0, 1 and 3 return, so Update can call this every frame.
    if (startPhase != kDrawn) return;
    Start();
    startPhase = kStarted;
}

}  // namespace lantern_works
