#pragma once

#include <cstdint>
#include <set>

#include "core/foundation/TRect.h"
#include "core/foundation/str.h"

namespace KS50 {

class TTexture;

// The asked-for and the current display mode. -1 sizes mean "not set": the
// game window then has the default size below.
struct TDisplayModeRecord {
    bool fullScreen = false;
    bool letterbox = false;
    int32_t width = -1;
    int32_t height = -1;
    int32_t samples = 0;  // multisample samples: 0, 2, 4 or 6
};
constexpr int32_t kDefaultModeWidth = 1024;
constexpr int32_t kDefaultModeHeight = 768;

// One screen mode the display offers.
struct TDisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerPixel = 0;
};

// Modes order by width x height x bits per pixel; equal products are one mode.
struct ltdisplaymode {
    bool operator()(const TDisplayMode* a, const TDisplayMode* b) const {
        return uint64_t(a->width) * a->height * a->bitsPerPixel <
               uint64_t(b->width) * b->height * b->bitsPerPixel;
    }
};
using TDisplayModeSet = std::set<TDisplayMode*, ltdisplaymode>;

// A view that can be shown in the game window; only the top of the display's
// stack is shown. The game's OpenGL view is the bottom one.
class TRenderView {
public:
    virtual ~TRenderView() = default;
    virtual void SetShown(bool shown) = 0;
    virtual void NeedsDisplay() = 0;
};

// Everything between the engine and the screen: the game window, windowed and
// full-screen modes, the OpenGL context, the cursor and the render views.
class TDisplay {
public:
    virtual ~TDisplay() = default;
    virtual void SetDisplayMode(const TDisplayModeRecord& mode) = 0;
    virtual TDisplayModeRecord GetCurrentMode() const = 0;
    virtual bool CanRunWindowed() = 0;
    virtual void SetWindowTitle(const str& title) = 0;
    virtual void BringWindowToFront() = 0;
    virtual void SetCursorImage(TTexture* texture, TPoint hotSpot) = 0;
    virtual void ShowCursor(bool show) = 0;
    virtual bool IsCursorVisible() const = 0;
    virtual void WarpMouse(TPoint point) = 0;
    virtual void PushRenderView(TRenderView* view) = 0;
    virtual TRenderView* PopRenderView() = 0;
    virtual void RequestRedraw() = 0;
    virtual void GetDisplayModes(TDisplayModeSet* modes) = 0;
    virtual void EmptyHook() {}
    virtual bool IsGPUX1600() { return false; }
    virtual bool IsGPUGMA950() { return false; }
    virtual bool IsGPUGeForce7300() { return false; }
};

// The display singleton, created on first use.
TDisplay* GetDisplay();
// Tests put a double in place of the display; null goes back to the real one.
void SetDisplayForTesting(TDisplay* display);
// Ends the real display (the host at exit, tests between cases).
void DestroyDisplay();
// The SDL display index that shows the game window, else the main display's.
int GetGameDisplayID();

// The window may run windowed when a window frame of frameWidth x frameHeight
// fits the desktop.
inline bool WindowFitsDesktop(int frameWidth, int frameHeight, int desktopWidth, int desktopHeight) {
    return frameWidth <= desktopWidth && frameHeight <= desktopHeight;
}

// Inserts each mode with more than 8 bits per pixel unless an equal one is in
// the set already (equal modes are freed). Owns nothing else.
void InsertDisplayModes(TDisplayModeSet& modes, const TDisplayMode* offered, int count);
void FreeDisplayModes(TDisplayModeSet& modes);

// The game view's OpenGL context when it exists, else a windowless one.
void* GetCurrentGLContext();
bool MakeGLContextCurrent();
void ClearCurrentGLContext();
// While the host loop runs it holds the context: it then stays current on the
// main thread from one callback to the next, since making it current and
// releasing it again around every callback costs the driver a flush each
// time. Holds nest; the last one let go releases the context.
void HoldGLContext();
void LetGoOfGLContext();
bool IsGLContextHeld();
// Releases the context after a callback, unless the loop holds it.
void ReleaseGLContextUnlessHeld();
// Drops the windowless context, if one was made.
void ReleaseWindowlessGLContext();

// Fades are not done on this platform: the token is always 0.
inline uint32_t BeginDisplayFade() { return 0; }
inline void EndDisplayFade(uint32_t) {}

}  // namespace KS50
