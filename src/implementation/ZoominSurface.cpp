/*
 * Ties a close-up to the border lying over it: the border's Skip click comes in through a
 * subscription and goes out again as this surface's own event. The border is looked up anew at
 * each use, so the close-up also works without one. Activation and hiding additionally reach out
 * to the scene layer and the inventory drawer.
 */
#include "implementation/ZoominSurface.h"

#include "implementation/BorderSurface.h"
#include "implementation/GameEntry.h"
#include "implementation/GameWindow.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/surfaces/hud/HudLink.h"

namespace lantern_works {

ZoominSurface::ZoominSurface(const KS50::str& surfaceRoot) : GameplaySurface(surfaceRoot) {}

ZoominSurface::~ZoominSurface() {
    skipRequested.clear();
    // Someone may still hold the border.
    if (BorderSurface* border = GetBorder()) {
        Unsubscribe(border->GetSkipClickedEvent(), new SimpleHandler<ZoominSurface>(this, nullptr));
    }
}

bool ZoominSurface::IsKindOf(int32_t kind) const {
    return kind == SurfaceKind::kZoominSurface || GameplaySurface::IsKindOf(kind);
}

// The kind is tested before the cast, and callers must expect null.
BorderSurface* ZoominSurface::GetBorder() const {
    if (!overSurface || !overSurface->IsKindOf(SurfaceKind::kBorderSurface)) return nullptr;
    return dynamic_cast<BorderSurface*>(overSurface.get());
}

void ZoominSurface::Initialize() {
    VisualItemSurface::Initialize();
    if (BorderSurface* border = GetBorder()) {
        // The handler points at this surface, which the border may outlive, so the destructor has
        // to unsubscribe it.
        Subscribe(border->GetSkipClickedEvent(),
                  new SimpleHandler<ZoominSurface>(this, &ZoominSurface::OnSkipClicked));
    }
    SetCloseButtonVisible(true);
}

void ZoominSurface::Activate() {
    GameplaySurface::Activate();
    // Outside a game window (tools, tests) there is no scene layer to wait for.
    BasicSurface::Ptr scene;
    if (GameWindow* window = GetGameWindow()) {
        scene = window->GetContainer().GetSurfaceByType(ContainerSurfaceType::kScene);
    }
    SetCloseButtonVisible(true);
    // Only a scene still appearing is unpaused; one in another state keeps its pause as it is.
    if (scene && scene->GetVisibility() == SurfaceVisibility::kAppearing) scene->SetPaused(false);
}

// The visibility is read before the base class handles the call, so hiding an already hidden
// close-up sends the drawer no request.
void ZoominSurface::Show(bool show) {
    // Left open, the drawer would stay over the scene after the close-up.
    if (!show && GetVisibility() != SurfaceVisibility::kHidden) FindHud().RequestInventory(false, true);
    GameplaySurface::Show(show);
}

void ZoominSurface::OnSkipClicked() { FireSimpleEvent(skipRequested); }

void ZoominSurface::SetCloseButtonVisible(bool visible) {
    if (BorderSurface* border = GetBorder()) border->SetCloseVisible(visible);
}

void ZoominSurface::SetSkipButtonVisible(bool visible) {
    if (BorderSurface* border = GetBorder()) border->SetSkipVisible(visible);
}

bool ZoominSurface::IsSkipButtonVisible() const {
    const BorderSurface* border = GetBorder();
    return border && border->IsSkipVisible();
}

}  // namespace lantern_works
