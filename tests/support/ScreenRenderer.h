#pragma once

#include "core/render/TRenderer.h"

// What a 1024 x 768 display mode and the screen window give the renderer:
// the draw cache, the screen size, a whole-screen viewport and clip.
inline void SizeRendererToScreen(KS50::TRenderer* renderer, bool allocateCache = true) {
    if (allocateCache) renderer->ApplySetting("initcache", "1");
    renderer->ApplySetting("width", "1024");
    renderer->ApplySetting("height", "768");
    renderer->SetViewport(KS50::TRect(0, 0, 1024, 768));
    renderer->PushClipRect(KS50::TRect(0, 0, 1024, 768));
}
