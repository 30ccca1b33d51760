#pragma once
// The narrow view of the game that the tutorial guide reads and acts on.
// Items and balloons stay opaque handles; the game's implementation wraps the
// container, the location flow, the balloon surface and the HUD, and tests use
// a recording double.

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "core/foundation/TRect.h"
#include "core/foundation/TVector.h"
#include "core/foundation/str.h"

namespace lantern_works {

typedef void* GuideItem;
typedef boost::shared_ptr<void> GuideBalloon;

class GuideWorld {
public:
    virtual ~GuideWorld() = default;

    // A logical item of the current flow by name, or null.
    virtual GuideItem FindItem(const KS50::str& name) = 0;
    virtual KS50::str ItemName(GuideItem item) = 0;
    virtual uint32_t ItemState(GuideItem item) = 0;
    virtual void SetItemState(GuideItem item, uint32_t state) = 0;

    // The own clock of the surface in a container slot (fatal when none).
    virtual uint32_t SurfaceClockTime(int slot) = 0;
    // Whether the surface in a slot has come in (shown, not coming or going);
    // fatal when the slot is empty.
    virtual bool HasComeIn(int slot) = 0;
    // The time of the clock stack's current clock.
    virtual uint32_t Now() = 0;
    // The position of a set's first picture on the surface of a slot (fatal
    // when the slot is empty or its surface has no visual items).
    virtual KS50::TVec2 PicturePosition(int slot, const KS50::str& setName) = 0;
    // The container slot of a surface, or -1.
    virtual int SlotOf(const void* surface) = 0;
    // The folder of a surface's definition script.
    virtual KS50::str SurfaceDirectory(const KS50::str& surfaceName) = 0;

    virtual GuideBalloon AddBalloon(const KS50::TPoint& anchor, const KS50::str& text,
                                    const KS50::str& itemName, bool imperishable) = 0;
    virtual void SetBalloonArrow(const GuideBalloon& balloon, bool shown) = 0;
    virtual void HideBalloon(const GuideBalloon& balloon) = 0;

    virtual void SetHudCloseDelay(uint32_t ms) = 0;
    // Raises a name on the game window's guide.
    virtual void RaiseGuideName(const KS50::str& name) = 0;
};

}  // namespace lantern_works
