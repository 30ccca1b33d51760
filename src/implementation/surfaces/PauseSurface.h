#pragma once
// The pause screen: a table with four buttons (options, rules, resume,
// menu). It closes itself with its disappear transition and then asks its
// window to close, once per closing: on resume, on the way to the main
// menu, on a release off the table, and when the game exits.

#include "core/foundation/TRect.h"
#include "implementation/ButtonList.h"
#include "implementation/VisualItemSurface.h"

namespace lantern_works {

class PauseSurface : public VisualItemSurface {
public:
    explicit PauseSurface(const KS50::str& surfaceRoot);
    ~PauseSurface() override;

    bool IsKindOf(int32_t kind) const override;
    void Initialize() override;
    void Activate() override;
    void Deactivate() override;
    void OnMouseMove(const KS50::TPoint& point, bool& handled) override;
    void OnMouseDown(const KS50::TPoint& point, bool& handled) override;
    void OnMouseUp(const KS50::TPoint& point, bool& handled) override;
    void OnMouseLeave() override;

    void Close();
    void OnReturnToMenu();

    bool IsClosing() const { return closing; }
    const KS50::TRect& GetPauseRect() const { return pauseRect; }
    const ButtonList& GetButtons() const { return buttons; }

private:
    void OnOptionsClicked(const ItemButton::Ptr& button);
    void OnRulesClicked(const ItemButton::Ptr& button);
    void OnResumeClicked(const ItemButton::Ptr& button);
    void OnMenuClicked(const ItemButton::Ptr& button);
    void OnHidden(SurfaceVisibility::Visibility visibility);

    ButtonList buttons;
    KS50::TRect pauseRect;
    bool closing = true;
    // Set once this activation's close request went out.
    bool closeAsked = false;
};

}  // namespace lantern_works
