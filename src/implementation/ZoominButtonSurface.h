#pragma once
// A close-up with buttons of its own, which it hands the pointer before its
// gameplay handling sees it. The derived class fills the buttons.

#include "implementation/ButtonList.h"
#include "implementation/ZoominSurface.h"

namespace lantern_works {

class ZoominButtonSurface : public ZoominSurface {
public:
    explicit ZoominButtonSurface(const KS50::str& surfaceRoot);
    ~ZoominButtonSurface() override;

    void OnMouseMove(const KS50::TPoint& point, bool& handled) override;
    void OnMouseDown(const KS50::TPoint& point, bool& handled) override;
    void OnMouseUp(const KS50::TPoint& point, bool& handled) override;
    void OnMouseLeave() override;
    void Deactivate() override;

    ButtonList& GetButtons() { return buttons; }

protected:
    ButtonList buttons;
};

}  // namespace lantern_works
