/*
 * Declares the one class through which guide entries and triggers reach the engine, so that they
 * depend on the GuideWorld interface and not on surfaces, clocks or items.
 */
#pragma once
// The guide's view of the running game: the game window's container, the
// location flow, the balloon layer and the HUD.

#include "implementation/dialogs/guide/GuideWorld.h"

namespace lantern_works {

class SurfaceContainer;

class GameGuideWorld : public GuideWorld {
public:
    // The container is used without a null test by the surface queries and by AddBalloon, so one
    // must be given before those are called.
    explicit GameGuideWorld(SurfaceContainer* container) : container(container) {}

    GuideItem FindItem(const KS50::str& name) override;
    KS50::str ItemName(GuideItem item) override;
    uint32_t ItemState(GuideItem item) override;
    void SetItemState(GuideItem item, uint32_t state) override;
    uint32_t SurfaceClockTime(int slot) override;
    bool HasComeIn(int slot) override;
    uint32_t Now() override;
    KS50::TVec2 PicturePosition(int slot, const KS50::str& setName) override;
    int SlotOf(const void* surface) override;
    KS50::str SurfaceDirectory(const KS50::str& surfaceName) override;
    // The handle is empty when the container has no balloon layer.
    GuideBalloon AddBalloon(const KS50::TPoint& anchor, const KS50::str& text, const KS50::str& itemName,
                            bool imperishable) override;
    void SetBalloonArrow(const GuideBalloon& balloon, bool shown) override;
    void HideBalloon(const GuideBalloon& balloon) override;
    void SetHudCloseDelay(uint32_t ms) override;
    void RaiseGuideName(const KS50::str& name) override;

private:
    // Borrowed, not deleted here; it has to outlive this object.
    SurfaceContainer* container;
};

}  // namespace lantern_works
