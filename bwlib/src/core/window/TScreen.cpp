#include "core/window/TScreen.h"

#include "core/render/TRenderer.h"
#include "core/window/TWindowManager.h"

namespace KS50 {

TWindow* TScreen::Create() { return new TScreen(); }

TScreen::TScreen() {
    // Covered until a child of the screen is sized and the flag is worked out.
    AddConstructionFlags(kWindowScreen | kWindowOpaque);
    SetName("_screen_");
}

bool TScreen::IsKindOf(TClassIdFn id) const {
    return id == ClassIdOf<TScreen>() || TModalWindow::IsKindOf(id);
}

bool TScreen::IsKindOf(TClassIdInt id) const { return IsKindOf(reinterpret_cast<TClassIdFn>(id)); }

void TScreen::Draw() {
    if (mNoFill) return;
    TWindowManager* manager = TWindowManager::GetInstance();
    if (!mFillAlways && !(manager && manager->GetTopModalWindow() == this)) return;
    TRenderer* renderer = TRenderer::GetInstance();
    const TRect viewport = renderer->GetViewport();
    // Fill rectangles are measured from the viewport's corner.
    renderer->FillRect(TRect(0, 0, viewport.Width(), viewport.Height()), mColor);
}

}  // namespace KS50
