#pragma once
// Small pieces every part of the game uses: the screen areas, the fatal
// error and the trace, rectangle and point helpers, localised text, the flat
// quad of the screen effects, the screen clip guard, the font-style lookups
// and range mapping.

#include <cstdint>

#include "core/foundation/TRect.h"
#include "core/foundation/TVector.h"
#include "core/foundation/str.h"

namespace KS50 {
class TRenderer;
class TWindow;
}

namespace lantern_works {

// The 1024 x 768 virtual screen and the part of it scenes play in.
constexpr KS50::TRect kScreenRect(0, 0, 1024, 768);
constexpr KS50::TRect kPlayAreaRect(0, 0, 1024, 683);
constexpr KS50::TVec4 kWhite(1, 1, 1, 1);

// The game's answer to broken data and to states that must not occur: logs
// the message (with "%%" read as "%"), shows it in a system alert titled
// "!!CRASH!!" and aborts. Never returns.
[[noreturn]] void RaiseFatalError(const KS50::str& message);
void RaiseFatalErrorIf(bool condition, const KS50::str& message);

// Takes the place of the alert (tests install one that throws). A handler
// that returns is followed by the abort. Returns the handler set before.
typedef void (*FatalErrorHandler)(const KS50::str& message);
FatalErrorHandler SetFatalErrorHandler(FatalErrorHandler handler);

// Level 0 always logs; levels 1 and 2 only for sources under one of the
// trace folders; higher levels never.
void DebugTrace(const KS50::str& message, const char* sourcePath, unsigned level);
void InitDebugTraceFolders();

// A rectangle of exactly size.x by size.y around center.
KS50::TRect MakeCenteredRect(const KS50::TPoint& size, const KS50::TPoint& center);
KS50::TVec2 GetRectCenter(const KS50::TRect& rect);
KS50::TPoint GetRectCenterPoint(const KS50::TRect& rect);
// Kinds: 0 centre, 1-4 corners clockwise from the top left, 5-8 the middles
// of the left, top, right and bottom edges. Any other kind is fatal.
KS50::TPoint GetRectAnchor(const KS50::TRect& rect, unsigned kind);
// Truncates toward zero.
KS50::TPoint ToPoint(const KS50::TVec2& point);
KS50::TVec2 ToVec2(const KS50::TPoint& point);

// The label's text from the string table with up to three arguments; the
// label itself while no string table is up.
KS50::str Localize(const KS50::str& label, const KS50::str& arg1 = KS50::str(),
                   const KS50::str& arg2 = KS50::str(), const KS50::str& arg3 = KS50::str());
// Case-sensitive; an empty string equals an unset one.
bool StrNotEqual(const KS50::str& a, const KS50::str& b);

// Shows the scripted dialog of the script file through the window manager
// and marks the screen for redraw. The parent is not used.
void DisplayDialog(KS50::TWindow* parent, const KS50::str& name, const KS50::str& script, const KS50::str& body,
                   const KS50::str& title);

// The rectangle as one flat quad (red, green, blue, alpha) through the
// renderer's current 2D effect and texture.
void DrawQuad(KS50::TRenderer* renderer, const KS50::TRect& rect, KS50::TVec4 color);

// Clips drawing to a rectangle for its lifetime. A rectangle that lies off
// the screen or is empty pushes nothing: the guard stays inactive and the
// caller skips its drawing.
class ScreenClip {
public:
    ScreenClip(int32_t left, int32_t top, int32_t right, int32_t bottom);
    ~ScreenClip();
    ScreenClip(const ScreenClip&) = delete;
    ScreenClip& operator=(const ScreenClip&) = delete;

    bool IsActive() const { return mActive; }

private:
    bool mActive = false;
};

// What the font script answers for a text style.
KS50::str GetFontFamily(const KS50::str& style);
int GetFontSize(const KS50::str& style);

// Maps value from inMin..inMax onto outMin..outMax (either way round),
// clamped to both ranges; an integer result is truncated. Instances:
// <int, float> and <float, int>.
template <class In, class Out>
Out remap(In value, In inMin, In inMax, Out outMin, Out outMax);

// Numbers from data as integers: truncated toward zero, saturating at the
// type's limits, NaN as 0.
uint32_t SaturateToUnsigned(double value);
int32_t SaturateToInt(double value);

}  // namespace lantern_works
