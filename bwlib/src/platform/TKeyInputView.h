#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/foundation/TEvent.h"

union SDL_Event;

namespace KS50 {

// What the input translation needs from the rest of the host; the host gives
// the real ones, tests give doubles.
class TInputServices {
public:
    virtual ~TInputServices() = default;
    virtual void Dispatch(const TEvent& event) = 0;  // to the game's event callback
    virtual bool IsFullScreen() = 0;
    // Switches full screen; false when windowed mode was refused.
    virtual bool SetFullScreen(bool fullScreen) = 0;
    virtual void ToggleDebugOverlay() = 0;
    virtual void MinimizeWindow() = 0;
};

// The game window's input: turns window-system mouse, keyboard and wheel
// events into engine events, with the one-shot key-up suppressions and the
// full-screen keys. One instance, owned by the host.
class TKeyInputView {
public:
    explicit TKeyInputView(TInputServices& services);
    ~TKeyInputView();
    TKeyInputView(const TKeyInputView&) = delete;
    TKeyInputView& operator=(const TKeyInputView&) = delete;

    static TKeyInputView* GetInstance();

    // One SDL event of the game window; returns true when it was an input
    // event (the pointer leaving the window is one).
    bool HandleSdlEvent(const SDL_Event& event);

    // Called when the application becomes active again: restores full screen
    // left through Alt+Escape.
    void OnAppRestore();

    bool IsFullScreenRestorePending() const { return mSetFullscreenOnNextActivate; }
    // The modifier bits of the last key event. Mouse events read them from
    // here (Control+click) rather than asking SDL, so the translation only
    // depends on the events it was given.
    uint32_t GetModifierFlags() const { return mLastModifierFlags; }

private:
    void Send(uint32_t kind, uint32_t param, uint32_t flags);
    void HandleMouseButton(uint8_t button, bool down, TPoint point);
    void HandleWheel(int32_t dx, int32_t dy, TPoint point);
    void HandleKeyDown(int32_t sdlKeycode, uint16_t sdlKeymod, bool repeat);
    void HandleKeyUp(int32_t sdlKeycode, uint16_t sdlKeymod);
    void HandleText(const char* utf8, size_t size);

    TInputServices& mServices;
    uint32_t mLastModifierFlags = 0;
    bool mWasRightMouseDown = false;
    bool mSetFullscreenOnNextActivate = false;
    bool mIgnoreNextEnterKeyUpEvent = false;
    bool mIgnoreNextEscapeKeyUpEvent = false;
    bool mIgnoreNextTabKeyUpEvent = false;
    bool mIgnoreNextF1KeyUpEvent = false;
    TPoint mLastMouse;
};

// The engine key code of an SDL key (ASCII letters upper-cased), or 0 for a
// key that sends no key events (Home, End, Insert, modifiers, ...).
int EngineKeyFromSdl(int32_t sdlKeycode);

}  // namespace KS50
