/*
 * Collects the engine's shared helpers: fatal errors and traces, rectangle geometry, saturating
 * number conversions, text lookup, and thin wrappers over the renderer, fonts and dialogs. Fatal
 * errors end in RaiseFatalError, which logs, reports and aborts. Float points become integer ones
 * through SaturateToInt, so out-of-range coordinates are clamped. Helpers that need the platform,
 * window manager or renderer look it up or are handed it, and do without when it is null.
 */
#include "engine/core/Common.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/files/TStringTable.h"
#include "core/foundation/ConsoleOutput.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/THostServices.h"
#include "core/foundation/TMatrix.h"
#include "core/foundation/TPlatform.h"
#include "core/render/TDrawParams.h"
#include "core/render/TRenderTypes.h"
#include "core/render/TRenderer.h"
#include "core/window/TWindowManager.h"
#include "implementation/FontManager.h"

using KS50::str;
using KS50::TPoint;
using KS50::TRect;
using KS50::TVec2;

namespace lantern_works {

namespace {

// Null selects the host's alert. Atomic, so a handler can be swapped while another thread raises
// an error.
std::atomic<FatalErrorHandler> gFatalErrorHandler{nullptr};

// Empty until InitDebugTraceFolders runs; till then DebugTrace drops levels 1 and 2.
std::vector<str>& TraceFolders() {
    static std::vector<str> folders;
    return folders;
}

}  // namespace

// Logs first, so the message is kept whatever the handler does. A handler that returns does not
// save the process: the abort follows.
void RaiseFatalError(const str& message) {
    KS50::LogLine(str::getFormatted(message));
    if (FatalErrorHandler handler = gFatalErrorHandler.load()) {
        handler(message);
    } else {
        KS50::HostShowAlert("!!CRASH!!", message.c_str());
    }
    // The message reaches a console on a pipe before the abort takes the process.
    KS50::FlushConsole();
    std::abort();
}

// The message is built by the caller even when the condition is false, so its arguments must be
// valid in both cases.
void RaiseFatalErrorIf(bool condition, const str& message) {
    if (condition) RaiseFatalError(message);
}

// Returns the previous handler, so that a caller can put it back; null brings back the alert.
FatalErrorHandler SetFatalErrorHandler(FatalErrorHandler handler) {
    return gFatalErrorHandler.exchange(handler);
}

void DebugTrace(const str& message, const char* sourcePath, unsigned level) {
    // Level 0 is logged from anywhere, levels 1 and 2 only from a source path that contains a
    // traced folder, higher levels not at all. A null path matches no folder.
    if (level > 2) return;
    if (level > 0) {
        const char* path = sourcePath ? sourcePath : "";
        const std::vector<str>& folders = TraceFolders();
        const bool traced = std::any_of(folders.begin(), folders.end(), [path](const str& folder) {
            return std::strstr(path, folder.c_str());
        });
        if (!traced) return;
    }
    KS50::LogLine(str::getFormatted(message));
}

void InitDebugTraceFolders() {
    std::vector<str>& folders = TraceFolders();
    folders.clear();
    for (const char* folder :
         {"core", "game", "guide", "hud", "lifetime", "lo", "menu", "screens", "surfaces"}) {
        // The separators on both sides make it match whole folder names: "\lo\" is not found in
        // "\lobby\".
        folders.push_back(str("\\") + str(folder) + str("\\"));
    }
}

TRect MakeCenteredRect(const TPoint& size, const TPoint& center) {
    // The far edges add size minus half, not half again, so odd sizes keep their extent: size 5
    // around 10 gives 8 to 13.
    const int32_t halfWidth = size.x / 2;
    const int32_t halfHeight = size.y / 2;
    return TRect(center.x - halfWidth, center.y - halfHeight, center.x + size.x - halfWidth,
                 center.y + size.y - halfHeight);
}

TVec2 GetRectCenter(const TRect& rect) {
    return TVec2(rect.left + static_cast<float>(int64_t(rect.right) - rect.left) * 0.5f,
                 rect.top + static_cast<float>(int64_t(rect.bottom) - rect.top) * 0.5f);
}

// The fraction is cut toward zero: a span from 0 to 5 has its centre at 2.5 and gives 2.
TPoint GetRectCenterPoint(const TRect& rect) { return ToPoint(GetRectCenter(rect)); }

// Spans in 64 bits: a rectangle across the whole range is wider than an int32.
TPoint GetRectAnchor(const TRect& rect, unsigned kind) {
    // 0 is the centre, 1 to 4 the corners clockwise from the top left, 5 to 8 the middles of the
    // left, top, right and bottom edges.
    switch (kind) {
        case 0:
            return GetRectCenterPoint(rect);
        case 1:
            return TPoint(rect.left, rect.top);
        case 2:
            return TPoint(rect.right, rect.top);
        case 3:
            return TPoint(rect.right, rect.bottom);
        case 4:
            return TPoint(rect.left, rect.bottom);
        case 5:
            return TPoint(rect.left, int32_t(rect.top + (int64_t(rect.bottom) - rect.top) / 2));
        case 6:
            return TPoint(int32_t(rect.left + (int64_t(rect.right) - rect.left) / 2), rect.top);
        // Measured from the far edge: one unit further than 5 and 6 when odd.
        case 7:
            // With top 0 and bottom 5 the half is 2, so this gives 3 where kind 5 gives 2.
            return TPoint(rect.right, int32_t(rect.bottom - (int64_t(rect.bottom) - rect.top) / 2));
        case 8:
            return TPoint(int32_t(rect.right - (int64_t(rect.right) - rect.left) / 2), rect.bottom);
        default:
            RaiseFatalError("Unknown pivot");
    }
}

TPoint ToPoint(const TVec2& point) { return TPoint(SaturateToInt(point.x), SaturateToInt(point.y)); }

TVec2 ToVec2(const TPoint& point) { return TVec2(static_cast<float>(point.x), static_cast<float>(point.y)); }

str Localize(const str& label, const str& arg1, const str& arg2, const str& arg3) {
    KS50::TPlatform* platform = KS50::TPlatform::GetInstance();
    KS50::TStringTable* strings = platform ? platform->GetStringTable() : nullptr;
    // Without a string table the label itself is shown and the arguments are dropped.
    if (!strings) return label;
    return strings->GetString(label, arg1, arg2, arg3, str(), str());
}

bool StrNotEqual(const str& a, const str& b) { return a.compare(b) != 0; }

void DrawQuad(KS50::TRenderer* renderer, const TRect& rect, KS50::TVec4 color) {
    if (!renderer) return;
    // The corners run round the edge, as a triangle fan needs: it covers the rectangle with
    // corners 0, 1, 2 and 0, 2, 3.
    TVec2 corners[4] = {ToVec2(TPoint(rect.left, rect.top)), ToVec2(TPoint(rect.right, rect.top)),
                        ToVec2(TPoint(rect.right, rect.bottom)), ToVec2(TPoint(rect.left, rect.bottom))};
    const TVec2 uv[2] = {TVec2(0, 0), TVec2(1, 1)};
    KS50::TLitVert vertices[4];
    KS50::BuildQuadVertices(TVec2(0, 0), vertices, corners, uv, KS50::TMat3(), color.w,
                            KS50::TVec3(color.x, color.y, color.z));
    renderer->DrawVertices(KS50::kPrimTriangleFan, KS50::TVertexSet(vertices, 4));
}

// Cuts the rectangle to the screen before pushing it. One that is empty or wholly outside pushes
// nothing, and the clip already in force stays.
ScreenClip::ScreenClip(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    left = std::max(left, kScreenRect.left);
    if (left > kScreenRect.right - 1) return;
    top = std::max(top, kScreenRect.top);
    if (top > kScreenRect.bottom - 1) return;
    right = std::min(right, kScreenRect.right);
    bottom = std::min(bottom, kScreenRect.bottom);
    if (left >= right || top >= bottom) return;
    KS50::TRenderer* renderer = KS50::TRenderer::PeekInstance();
    if (!renderer) return;
    renderer->PushClipRect(TRect(left, top, right, bottom));
    mActive = true;
}

ScreenClip::~ScreenClip() {
    // Pops only what this object pushed; a pop without its push would take away an outer clip.
    if (!mActive) return;
    mActive = false;
    if (KS50::TRenderer* renderer = KS50::TRenderer::PeekInstance()) renderer->PopClipRect();
}

str GetFontFamily(const str& style) { return FontManager::Instance()->GetFontFamily(style); }

int GetFontSize(const str& style) {
    // The cap keeps a huge unsigned size from turning negative as an int.
    return static_cast<int>(std::min<unsigned>(FontManager::Instance()->GetFontSize(style), INT32_MAX));
}

template <class In, class Out>
Out remap(In value, In inMin, In inMax, Out outMin, Out outMax) {
    // NaN reads as the bottom of the input range.
    if (!(value >= inMin)) value = inMin;
    // The input range must run upward: with inMin above inMax every value ends here as inMax and
    // gives outMax.
    if (value > inMax) value = inMax;
    const float span = static_cast<float>(inMax - inMin);
    const float t = span != 0 ? static_cast<float>(value - inMin) / span : 0.0f;
    const float low = static_cast<float>(std::min(outMin, outMax));
    const float high = static_cast<float>(std::max(outMin, outMax));
    // The output range may run downward: 5 in 0 to 10, mapped to 1 to 0, has t 0.5 and gives 0.5.
    float result = outMin <= outMax ? outMin + (outMax - outMin) * t : outMin - (outMin - outMax) * t;
    // Takes back any overshoot from float rounding. The cast then truncates, so 9.9 becomes 9 for
    // an int.
    result = std::min(std::max(result, low), high);
    return static_cast<Out>(result);
}

// The template's body is in this source file, so other files can link only the pairs instantiated
// here; a new pair needs its own line.
template int remap<float, int>(float, float, float, int, int);
template float remap<int, float>(int, int, int, float, float);

uint32_t SaturateToUnsigned(double value) {
    // Written as a negation so that NaN also gives 0. The bounds come before the cast, which is
    // undefined for values out of range.
    if (!(value > 0)) return 0;
    if (value >= 4294967295.0) return UINT32_MAX;
    return static_cast<uint32_t>(value);
}

int32_t SaturateToInt(double value) {
    // NaN fails both comparisons below and would reach the cast.
    if (std::isnan(value)) return 0;
    if (value <= INT32_MIN) return INT32_MIN;
    if (value >= INT32_MAX) return INT32_MAX;
    return static_cast<int32_t>(value);
}

void DisplayDialog(KS50::TWindow* /*parent*/, const KS50::str& name, const KS50::str& script, const KS50::str& body,
                   const KS50::str& title) {
    KS50::TPlatform* platform = KS50::TPlatform::GetInstance();
    KS50::TWindowManager* manager = platform ? platform->GetWindowManager() : nullptr;
    if (!manager) return;
    // The manager takes the name last, unlike this function.
    manager->DisplayDialog(script, body, title, name);
    manager->Invalidate();
}

}  // namespace lantern_works
