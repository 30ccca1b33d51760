#pragma once

#include "core/render/TFrameStatistics.h"

namespace KS50 {

// The debug overlay's text factory: its graphic is a text graphic, drawn
// with (position, max height, scale, alpha, target). Registered at start-up
// with TFrameStatistics::SetTextGraphicFactory.
TOverlayTextGraphic* CreateOverlayText(const str& text, int layoutWidth, int layoutHeight, int flags,
                                       const str& fontName, int fontSize, const TVec4& color);

}  // namespace KS50
