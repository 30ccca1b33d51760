#pragma once

#include <vector>

#include "core/window/TWindow.h"

namespace KS50 {

// A window whose children are grouped into numbered layers, of which one is
// shown at a time. Children added while the layer is -1 belong to every
// layer. Button states are layers; scripts switch them with "DoSelectLayer".
class TLayeredWindow : public TWindow {
public:
    KS50_CLASS_ID

    explicit TLayeredWindow(int layerCount);
    const char* GetClassName() const override { return "TLayeredWindow"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override;
    ~TLayeredWindow() override;
    // Accepted children join the current layer, or every layer at -1.
    bool AddChild(TWindow* child, bool init) override;
    void RemoveChild(TWindow* child) override;

    // Hides every child, then shows the windows of the layer (layer 0 for
    // -1); nothing when it is the current layer already. A layer outside the
    // window's has no windows.
    void SelectLayer(int layer);
    int GetCurrentLayer() const { return mCurrentLayer; }
    int GetLayerCount() const { return static_cast<int>(mLayers.size()); }
    // The windows of a layer, in the order they joined; empty outside the range.
    std::vector<TWindow*> GetLayer(int layer) const;

protected:
    // Changes which layer new children join without showing or hiding any.
    void SetCurrentLayer(int layer) { mCurrentLayer = layer; }

private:
    int mCurrentLayer = 0;
    std::vector<std::vector<TWindow*>> mLayers;
};

// Clears flag bits on every child of the window it walks, and on their
// children when recursive.
class TWindowClearFlags : public TWindowSpider {
public:
    TWindowClearFlags(uint32_t bits, bool recursive) : mMask(~bits), mRecursive(recursive) {}
    bool Visit(TWindow* child) override;

private:
    uint32_t mMask;
    bool mRecursive;
};

}  // namespace KS50
