// The scene API's screen functions: switches, zoom-ins, prepared surfaces,
// the way back from menus and scenes, and the scrolling puzzle's requests.

#include <cstdint>

#include "engine/lo/LogicalItem.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/SceneBindings.h"
#include "engine/lo/ScrollingPuzzleRequest.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/surfaces/minigame/ScrollingPuzzleServices.h"

using KS50::str;

namespace lantern_works {

namespace {

void Precache(ScriptHelper& helper, const str& screen) {
    // During a restore the request is dropped, not put off: a script that needs the surface later
    // has to ask again.
    if (helper.IsRestoring()) return;
    if (SurfaceContainer* container = ScriptHelper::GetContainer()) container->PrepareSurface(screen);
}

void EnterZoomin(ScriptHelper& helper, uint32_t number, const str& surface) {
    if (helper.IsRestoring()) return;
    helper.GetSequence()->EnterZoomin(number, surface, nullptr);
}

void SwitchToAdvZoomin(ScriptHelper& helper, const str& surface) {
    // The precaching is asked for even during a restore; it is EnterZoomin that holds back then.
    // The surface is entered as zoom-in number 1.
    helper.GetSequence()->PrecacheScreen(surface);
    EnterZoomin(helper, 1, surface);
}

void DeactivateZoominWhenOnTop(ScriptHelper&) {
    SurfaceContainer* container = ScriptHelper::GetContainer();
    const BasicSurface::Ptr active = container ? container->GetActiveSurface() : BasicSurface::Ptr();
    // A null container has already led to a null surface, so past this line the container can be
    // used without a check of its own.
    if (!active || !active->IsKindOf(SurfaceKind::kZoominSurface)) return;
    active->Show(false);
    // Paused as well as hidden, the same steps and order as CloseZoomin, before the layer is
    // popped from the active ones.
    active->SetPaused(true);
    container->PopActiveType();
}

bool InScene(ScriptHelper& helper, const str& screen) {
    // A compare result of 0 means equal, so the whole name has to match, not just its beginning.
    return helper.GetSequence()->GetCurrentScreen().compare(screen) == 0;
}

bool ZoominActive(ScriptHelper& helper, const str& surface) {
    return helper.GetSequence()->GetCurrentZoomin().compare(surface) == 0;
}

void LeaveBackFrom(ScriptHelper& helper, const str& screen) {
    // Without the length check an empty name would match an empty current screen and lead the
    // player away. With "map" given while "menu" is current, nothing happens.
    if (screen.byteLength() == 0 || helper.GetSequence()->GetCurrentScreen().compare(screen) != 0) return;
    helper.GetSequence()->LeaveBack();
}

void LeaveBackFromHo(ScriptHelper& helper, const str& area) {
    // The area must be a known logical item as well as the current screen; an unknown name is
    // traced by FindLogicalItem and ends the call.
    if (!helper.FindLogicalItem(area)) return;
    // An open exit to the scrolling puzzle or the map keeps the player here;
    // exits come with the access controllers.
    LeaveBackFrom(helper, area);
}

void StartScrollingPuzzle(ScriptHelper& helper) {
    if (!helper.IsRestoring()) RaiseScrollingPuzzleStart();
}

// The main layer's surface when it is the scrolling puzzle; a missing main
// layer is the container's fatal.
BasicSurface::Ptr ScrollingPuzzleOnMainLayer() {
    SurfaceContainer* container = ScriptHelper::GetContainer();
    if (!container) return BasicSurface::Ptr();
    const BasicSurface::Ptr surface = container->GetSurfaceByType(ContainerSurfaceType::kScene);
    // Another kind of surface on the main layer gives null, so the puzzle's requests have no
    // effect outside the puzzle.
    return surface->IsKindOf(SurfaceKind::kScrollingPuzzleSurface) ? surface : BasicSurface::Ptr();
}

// Gives null for a null surface too, so callers test just this result. The pointer does not own
// the puzzle: the caller keeps the surface in a local for as long as it uses it.
ScrollingPuzzleServices* ScrollingPuzzle(const BasicSurface::Ptr& surface) {
    return dynamic_cast<ScrollingPuzzleServices*>(surface.get());
}

void ResetParalax(ScriptHelper&) {
    const BasicSurface::Ptr surface = ScrollingPuzzleOnMainLayer();
    if (ScrollingPuzzleServices* puzzle = ScrollingPuzzle(surface)) puzzle->ResetParalax();
}

void ShowGoParticle(ScriptHelper&) {
    const BasicSurface::Ptr surface = ScrollingPuzzleOnMainLayer();
    if (ScrollingPuzzleServices* puzzle = ScrollingPuzzle(surface)) puzzle->ShowGoParticle();
}

}  // namespace

// The strings are the names scripts call, so changing one breaks the scripts that use it. How
// arguments are read follows from each function's signature: EnterZoomin's first is read as an
// unsigned number, its second as a string.
void AddScreenBindings(ScriptHelper::Table& table) {
    table.Add("CloseZoomin", &ScriptHelper::CloseZoomin);
    table.Add("EnterZoomin", &EnterZoomin);
    table.Add("PrecacheAndSwitchTo", &ScriptHelper::PrecacheAndSwitchTo);
    table.Add("Precache", &Precache);
    table.Add("InScene", &InScene);
    table.Add("ZoominActive", &ZoominActive);
    // Installed twice, as old scripts expect; the same function either way.
    table.Add("Precache", &Precache);
    table.Add("DeactivateZoominWhenOnTop", &DeactivateZoominWhenOnTop);
    table.Add("SwitchToAdvZoomin", &SwitchToAdvZoomin);
    table.Add("StartScrollingPuzzle", &StartScrollingPuzzle);
    table.Add("ResetParalax", &ResetParalax);
    table.Add("LeaveBackFrom", &LeaveBackFrom);
    table.Add("LeaveBackFromHo", &LeaveBackFromHo);
    table.Add("ShowGoParticle", &ShowGoParticle);
}

}  // namespace lantern_works
