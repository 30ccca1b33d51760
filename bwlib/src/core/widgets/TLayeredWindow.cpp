/*
 * Keeps a list of child windows per layer and switches between them through the visible flag.
 * AddChild files a child under the current layer, RemoveChild takes it out of every list, and
 * SelectLayer hides the children and shows one list.
 */
#include "core/widgets/TLayeredWindow.h"

#include <algorithm>

namespace KS50 {

TLayeredWindow::TLayeredWindow(int layerCount) : mLayers(static_cast<size_t>(std::max(layerCount, 0))) {}

bool TLayeredWindow::IsKindOf(TClassIdFn id) const {
    return id == ClassIdOf<TLayeredWindow>() || TWindow::IsKindOf(id);
}

bool TLayeredWindow::IsKindOf(TClassIdInt id) const { return IsKindOf(reinterpret_cast<TClassIdFn>(id)); }

TLayeredWindow::~TLayeredWindow() = default;

bool TLayeredWindow::AddChild(TWindow* child, bool init) {
    if (!TWindow::AddChild(child, init)) return false;
    const auto join = [child](std::vector<TWindow*>& layer) {
        // Keeps a child that is added again from appearing twice in a list.
        if (std::find(layer.begin(), layer.end(), child) == layer.end()) layer.push_back(child);
    };
    if (mCurrentLayer == -1) {
        for (std::vector<TWindow*>& layer : mLayers) join(layer);
    } else if (mCurrentLayer >= 0 && mCurrentLayer < GetLayerCount()) {
        join(mLayers[static_cast<size_t>(mCurrentLayer)]);
    }
    return true;
}

void TLayeredWindow::RemoveChild(TWindow* child) {
    TWindow::RemoveChild(child);
    // The lists hold plain pointers, so one left behind would be dereferenced by a later
    // SelectLayer.
    for (std::vector<TWindow*>& layer : mLayers)
        layer.erase(std::remove(layer.begin(), layer.end(), child), layer.end());
}

void TLayeredWindow::SelectLayer(int layer) {
    if (layer == mCurrentLayer) return;
    // At -1 layer 0 is shown, but the stored -1 still makes new children join every layer.
    mCurrentLayer = layer;
    TWindowClearFlags hide(kWindowVisible, false);
    ApplySpider(&hide, false);
    for (TWindow* window : GetLayer(layer == -1 ? 0 : layer)) window->AddFlags(kWindowVisible);
    InvalidateScreen();
}

std::vector<TWindow*> TLayeredWindow::GetLayer(int layer) const {
    if (layer < 0 || layer >= GetLayerCount()) return {};
    return mLayers[static_cast<size_t>(layer)];
}

bool TWindowClearFlags::Visit(TWindow* child) {
    child->SetFlags(child->GetFlags() & mMask);
    if (mRecursive) child->ApplySpider(this, false);
    return true;
}

}  // namespace KS50
