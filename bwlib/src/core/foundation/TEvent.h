#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "core/foundation/TRect.h"

namespace KS50 {

// Event kinds the platform layer produces.
enum : uint32_t {
    kEventCloseRequest = 0,
    kEventMouseDown = 1,
    kEventMouseExtended = 2,  // right button down 1 / up 0, wheel 4..7
    kEventMouseUp = 3,
    kEventMouseMove = 4,
    kEventMouseLeave = 5,  // the pointer went off the game's window
    // A kind the window system knows but this platform does not send.
    kEventPointer = 6,
    kEventKeyDown = 7,
    kEventKeyUp = 8,
    kEventCharacter = 9,
    kEventActivate = 12,
    kEventFullScreen = 13,
};

// Parameters of kEventCloseRequest.
enum : uint32_t {
    kCloseAsked = 0,        // the window's close button or the system's quit request: the game may ask
    kCloseSessionEnds = 1,  // a quit signal (log-out, shut-down): the game ends without asking
    kCloseNow = 2,          // that end did not come in time: save now; the application ends after this event
};

// Parameters of kEventMouseExtended.
enum : uint32_t {
    kMouseRightUp = 0,
    kMouseRightDown = 1,
    kWheelRight = 4,  // horizontal, positive delta
    kWheelLeft = 5,   // horizontal, negative delta
    kWheelUp = 6,     // vertical, positive delta
    kWheelDown = 7,   // vertical, negative delta
};

// Modifier bits of keyboard events.
enum : uint32_t {
    kModifierShift = 1,
    kModifierControl = 2,
    kModifierAlt = 4,
};

// One input or window event as the game's event callback receives it.
struct TEvent {
    uint32_t type = 0xFFFFFFFFu;
    uint32_t param = 0;
    TPoint point;
    uint32_t flags = 0;
    boost::shared_ptr<void> payload;
};

inline TEvent MakeTEvent(uint32_t type, uint32_t param, TPoint point, uint32_t flags) {
    TEvent event;
    event.type = type;
    event.param = param;
    event.point = point;
    event.flags = flags;
    return event;
}

}  // namespace KS50
