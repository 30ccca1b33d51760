/*
 * Ties the game's clocks to the lifetime of one window. Construction registers the window as the
 * pause window, Init leaves only the music clock running, and destruction starts all clocks again,
 * fires the settings' resumed event and withdraws the registration. In between, an Escape release
 * reaches the pause surface on the scene layer and closes it.
 */
#include "implementation/PauseWindow.h"

#include "engine/core/GameFunctions.h"
#include "engine/core/Settings.h"
#include "engine/visualitem/ClockStack.h"
#include "implementation/GameEntry.h"
#include "implementation/surfaces/PauseSurface.h"

namespace lantern_works {

namespace {

const int kEscape = 27;

}  // namespace

KS50::TWindow* PauseWindow::Create() { return new PauseWindow(); }

PauseWindow::PauseWindow() { SetPauseWindow(this); }

PauseWindow::~PauseWindow() {
    GetClockStack()->SetRunningState(ClockStack::kAllRunning);
    if (Settings* settings = Settings::Instance()) FireSimpleEvent(settings->GetResumedEvent());
    // Cleared only while it still names this window, so that destroying an older window can't
    // unregister a newer one.
    if (GetPauseWindow() == this) SetPauseWindow(nullptr);
}

bool PauseWindow::IsKindOf(KS50::TClassIdFn id) const { return id == ClassId() || BasicWindow::IsKindOf(id); }

bool PauseWindow::IsKindOf(KS50::TClassIdInt id) const {
    return IsKindOf(reinterpret_cast<KS50::TClassIdFn>(id));
}

void PauseWindow::Init(KS50::TWindowStyle* style) {
    BasicWindow::Init(style);
    GetClockStack()->SetRunningState(ClockStack::kMusicOnly);
}

bool PauseWindow::OnKeyUp(int key) {
    if (key != kEscape) return false;
    if (container.GetActiveSurfaceType() == ContainerSurfaceType::kDialogue) return false;
    const BasicSurface::Ptr surface = container.GetSurfaceByType(ContainerSurfaceType::kScene, true);
    if (surface && surface->IsKindOf(SurfaceKind::kPauseSurface))
        static_cast<PauseSurface&>(*surface).Close();
    // The key counts as handled even when the scene layer holds no pause surface to close.
    return true;
}

bool PauseWindow::GetInitialVisibility() { return IsPauseWindowVisible(); }

}  // namespace lantern_works
