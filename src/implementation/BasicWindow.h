#pragma once
// The bridge between the engine's windows and the game's screens: a window
// that owns a surface container, fills it from its style's "surface_list",
// hands it every input event and updates it from a 10 ms window timer, which
// runs only while the window's modal window is on top.

#include "core/window/TWindow.h"
#include "implementation/SurfaceContainer.h"

namespace lantern_works {

class BasicWindow : public KS50::TWindow {
public:
    static KS50::TWindow* Create();
    static KS50::TClassIdFn ClassId() { return KS50::AsClassId(&Create); }

    BasicWindow() = default;
    ~BasicWindow() override;

    SurfaceContainer& GetContainer() { return container; }

    // TWindow
    const char* GetClassName() const override { return "BasicWindow"; }
    bool IsKindOf(KS50::TClassIdFn id) const override;
    bool IsKindOf(KS50::TClassIdInt id) const override;
    void Init(KS50::TWindowStyle* style) override;
    void Draw() override;
    bool OnTimer() override;
    bool OnMouseDown(KS50::TPoint* point) override;
    bool OnMouseExtended(KS50::TPoint* point, int code) override;
    bool OnMouseUp(KS50::TPoint* point) override;
    bool OnMouseMove(KS50::TPoint* point) override;
    bool OnMouseLeave() override;
    bool OnKeyDown(int key, int flags) override;
    bool OnKeyUp(int key) override;
    // Input comes back to the window: what covered it closed.
    void OnFocus(KS50::TWindow* previous) override;

    // Input comes back to the window (the application has the focus again):
    // its next frame looks where the pointer is now.
    void LookForPointerSoon() { pointerStale = true; }

    // Whether the first surface appears with its normal transition.
    virtual bool GetInitialVisibility() { return true; }
    virtual void Render();

protected:
    SurfaceContainer container{this};

private:
    // Whether a window opened over this one's modal window has the pointer.
    bool IsCoveredByModal() const;
    // Where the pointer is now, by the game cursor, which every mouse event
    // over any window reaches, offered as a move there, or as a leave when it
    // is off this window; nothing when it is where this window last saw it.
    void LookForPointer();

    // The pointer has been in the window since its last leave, last at
    // pointerAt.
    bool pointerInside = false;
    KS50::TPoint pointerAt;
    // The pointer may have moved while the window did not see it.
    bool pointerStale = false;
};

}  // namespace lantern_works

namespace KS50 {
template <>
inline TClassIdFn ClassIdOf<lantern_works::BasicWindow>() {
    return lantern_works::BasicWindow::ClassId();
}
}  // namespace KS50
