/*
 * Translates SDL mouse, wheel, keyboard and text events into engine events and hands them to the
 * game through TInputServices. HandleSdlEvent picks a handler by event type; the handlers update
 * the remembered mouse position or modifier bits and then go through Send. Key codes and typed
 * characters travel separately: keys are mapped by EngineKeyFromSdl, while characters mostly come
 * from UTF-8 text events. State set by one event steers later ones, so events must be fed in the
 * order SDL delivers them.
 */
#include "platform/TKeyInputView.h"

#include <SDL.h>

#include <cstring>

#include "core/foundation/KeyCodes.h"
#include "core/foundation/LogLine.h"

namespace KS50 {

namespace {

TKeyInputView* gInstance = nullptr;

uint32_t ModifierBits(uint16_t sdlKeymod) {
    uint32_t bits = 0;
    if (sdlKeymod & KMOD_SHIFT) bits |= kModifierShift;
    if (sdlKeymod & KMOD_CTRL) bits |= kModifierControl;
    if (sdlKeymod & KMOD_ALT) bits |= kModifierAlt;
    return bits;
}

// SDL types no text for these, so their character event is sent with the key.
bool SendsOwnCharacter(int key) {
    return key == kKeyEnter || key == kKeyEscape || key == kKeyTab || key == kKeyBackspace;
}

// Decodes one UTF-8 sequence at text[*pos]; returns -1 (and skips one byte) when
// the bytes are not well-formed.
int32_t NextCodePoint(const unsigned char* text, size_t size, size_t* pos) {
    unsigned char lead = text[*pos];
    int extra;
    int32_t cp;
    int32_t minimum;
    if (lead < 0x80) {
        ++*pos;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++*pos;
        return -1;
    }
    // The last continuation byte sits at *pos + extra, so that index must lie inside the text.
    // With size 3 and a three-byte lead at 1, 1 + 2 is not below 3 and the lead is skipped.
    if (*pos + extra >= size) {
        ++*pos;
        return -1;
    }
    for (int i = 1; i <= extra; ++i) {
        unsigned char next = text[*pos + i];
        if ((next & 0xC0) != 0x80) {
            // Skipping just the lead lets the next call start at the byte that broke the sequence,
            // so a valid character there is kept.
            ++*pos;
            return -1;
        }
        // Each continuation byte adds six bits: for E2 82 AC, cp goes from 0x2 to 0x82 and then to
        // 0x20AC.
        cp = (cp << 6) | (next & 0x3F);
    }
    // Rejects overlong forms, values past the Unicode range and surrogates. E0 80 80 decodes to 0,
    // which is below the three-byte minimum of 0x800.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++*pos;
        return -1;
    }
    *pos += extra + 1;
    return cp;
}

}  // namespace

// Named keys are matched first, then the ranges, and what is left is taken as a character code.
// The scancode-mask test must follow the arrow, keypad and function keys, because SDL gives those
// the mask too and they would all become 0.
int EngineKeyFromSdl(int32_t sdlKeycode) {
    switch (sdlKeycode) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return kKeyEnter;
        case SDLK_ESCAPE:
            return kKeyEscape;
        case SDLK_TAB:
            return kKeyTab;
        case SDLK_BACKSPACE:
            return kKeyBackspace;
        case SDLK_DELETE:  // SDL's 127 is the forward delete key
            return kKeyDelete;
        case SDLK_UP:
            return kKeyUp;
        case SDLK_DOWN:
            return kKeyDown;
        case SDLK_LEFT:
            return kKeyLeft;
        case SDLK_RIGHT:
            return kKeyRight;
        case SDLK_PAGEUP:
            return kKeyPageUp;
        case SDLK_PAGEDOWN:
            return kKeyPageDown;
        case SDLK_KP_DIVIDE:
            return '/';
        case SDLK_KP_MULTIPLY:
            return '*';
        case SDLK_KP_MINUS:
            return '-';
        case SDLK_KP_PLUS:
            return '+';
        case SDLK_KP_PERIOD:
            return '.';
        case SDLK_KP_EQUALS:
            return '=';
        case SDLK_KP_0:
            return '0';
        default:
            break;
    }
    if (sdlKeycode >= SDLK_F1 && sdlKeycode <= SDLK_F12) return kKeyF1 + (sdlKeycode - SDLK_F1);
    // The keypad digits 1 to 9 are contiguous in SDL; 0 comes after them.
    if (sdlKeycode >= SDLK_KP_1 && sdlKeycode <= SDLK_KP_9) return '1' + (sdlKeycode - SDLK_KP_1);
    // Keys without a character carry the scancode mask; the rest are their own
    // character as the layout gives it without modifiers.
    if (sdlKeycode & SDLK_SCANCODE_MASK) return 0;
    if (sdlKeycode < 0x20 || sdlKeycode == 0x7F || sdlKeycode > 0x10FFFF) return 0;
    if (sdlKeycode >= 0xD800 && sdlKeycode <= 0xDFFF) return 0;
    // Letter keys have one code whatever the Shift state: 'a' (97) becomes 'A' (65). The case the
    // player typed reaches the game through HandleText.
    if (sdlKeycode >= 'a' && sdlKeycode <= 'z') return sdlKeycode - 'a' + 'A';
    return sdlKeycode;
}

TKeyInputView::TKeyInputView(TInputServices& services) : mServices(services) { gInstance = this; }

TKeyInputView::~TKeyInputView() {
    if (gInstance == this) gInstance = nullptr;
}

TKeyInputView* TKeyInputView::GetInstance() { return gInstance; }

bool TKeyInputView::HandleSdlEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            HandleMouseButton(event.button.button, event.type == SDL_MOUSEBUTTONDOWN,
                              TPoint(event.button.x, event.button.y));
            return true;
        case SDL_MOUSEMOTION:
            mLastMouse = TPoint(event.motion.x, event.motion.y);
            Send(kEventMouseMove, 0, 0);
            return true;
        case SDL_MOUSEWHEEL: {
#if SDL_VERSION_ATLEAST(2, 26, 0)
            TPoint point(event.wheel.mouseX, event.wheel.mouseY);
#else
            TPoint point = mLastMouse;
#endif
            int32_t dx = event.wheel.x;
            int32_t dy = event.wheel.y;
            // Natural scrolling reports the deltas negated; the game wants the
            // physical direction.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                dx = -dx;
                dy = -dy;
            }
            HandleWheel(dx, dy, point);
            return true;
        }
        case SDL_KEYDOWN:
            HandleKeyDown(event.key.keysym.sym, event.key.keysym.mod, event.key.repeat != 0);
            return true;
        case SDL_KEYUP:
            HandleKeyUp(event.key.keysym.sym, event.key.keysym.mod);
            return true;
        case SDL_TEXTINPUT:
            HandleText(event.text.text, sizeof(event.text.text));
            return true;
        case SDL_TEXTEDITING:
            // Composition in progress; the committed text arrives as text input.
            return true;
        case SDL_WINDOWEVENT:
            if (event.window.event != SDL_WINDOWEVENT_LEAVE) return false;
            Send(kEventMouseLeave, 0, 0);
            return true;
        default:
            return false;
    }
}

// Second half of Alt+Escape, run from TPlatformData::SetActive. The flag is cleared before the
// switch, so a nested activation cannot repeat it and the display no longer sees a restore as
// pending.
void TKeyInputView::OnAppRestore() {
    if (!mSetFullscreenOnNextActivate) return;
    mSetFullscreenOnNextActivate = false;
    mServices.SetFullScreen(true);
    Send(kEventFullScreen, 1, 0);
}

// Stamps the event with mLastMouse, so a handler that has a newer position must store it before
// calling this. Key and text events carry the last known mouse position.
void TKeyInputView::Send(uint32_t kind, uint32_t param, uint32_t flags) {
    mServices.Dispatch(MakeTEvent(kind, param, mLastMouse, flags));
}

void TKeyInputView::HandleMouseButton(uint8_t button, bool down, TPoint point) {
    mLastMouse = point;
    if (button == SDL_BUTTON_LEFT) {
        if (down) {
            // Control+click is the one-button mouse's right click.
            if (mLastModifierFlags & kModifierControl) {
                // Remembered so that the release is reported as a right release even if Control is
                // let go before the button.
                mWasRightMouseDown = true;
                Send(kEventMouseExtended, kMouseRightDown, 0);
            } else {
                Send(kEventMouseDown, 0, 0);
            }
        } else if (mWasRightMouseDown) {
            mWasRightMouseDown = false;
            Send(kEventMouseExtended, kMouseRightUp, 0);
        } else {
            Send(kEventMouseUp, 0, 0);
        }
    } else if (button == SDL_BUTTON_RIGHT) {
        if (!down) mWasRightMouseDown = false;
        Send(kEventMouseExtended, down ? kMouseRightDown : kMouseRightUp, 0);
    }
}

// A delta counts only by its sign: dy = -3 sends one kWheelDown. A diagonal movement sends the
// horizontal event first, then the vertical one.
void TKeyInputView::HandleWheel(int32_t dx, int32_t dy, TPoint point) {
    mLastMouse = point;
    if (dx != 0) Send(kEventMouseExtended, dx < 0 ? kWheelLeft : kWheelRight, 0);
    if (dy != 0) Send(kEventMouseExtended, dy < 0 ? kWheelDown : kWheelUp, 0);
}

// The window shortcuts are tested first and return before a key event is sent. They set a flag so
// that HandleKeyUp swallows the matching release too; otherwise the game would see a key-up
// without its key-down.
void TKeyInputView::HandleKeyDown(int32_t sdlKeycode, uint16_t sdlKeymod, bool repeat) {
    mLastModifierFlags = ModifierBits(sdlKeymod);
    const uint32_t flags = mLastModifierFlags;
    const int key = EngineKeyFromSdl(sdlKeycode);
    const bool alt = (flags & kModifierAlt) != 0;

    // The window keys act once per press: a held key must not flip the display
    // back and forth.
    if (alt && key == kKeyEnter) {
        mIgnoreNextEnterKeyUpEvent = true;
        if (repeat) return;
        bool switched = mServices.SetFullScreen(!mServices.IsFullScreen());
        Send(kEventFullScreen, switched ? 1 : 0, 0);
        return;
    }
    if (alt && key == kKeyF1) {
        mIgnoreNextF1KeyUpEvent = true;
        if (!repeat) mServices.ToggleDebugOverlay();
        return;
    }
    if (alt && key == kKeyEscape) {
        mIgnoreNextEscapeKeyUpEvent = true;
        if (repeat || !mServices.IsFullScreen()) return;
        // Set before full screen is left: while it is set, TMacDisplay skips its test of whether
        // the window fits the desktop, which could otherwise refuse the switch.
        mSetFullscreenOnNextActivate = true;
        mServices.SetFullScreen(false);
        Send(kEventFullScreen, 0, 0);
        mServices.MinimizeWindow();
        return;
    }
    // Modifier keys end here: their state was stored above, although they send no event
    // themselves.
    if (key == 0) return;

    Send(kEventKeyDown, static_cast<uint32_t>(key), flags);
    if (SendsOwnCharacter(key)) Send(kEventCharacter, static_cast<uint32_t>(key), flags);
}

void TKeyInputView::HandleKeyUp(int32_t sdlKeycode, uint16_t sdlKeymod) {
    mLastModifierFlags = ModifierBits(sdlKeymod);
    const int key = EngineKeyFromSdl(sdlKeycode);

    // A set flag works once: the matching release clears it and is dropped, and the next one is
    // sent. The key alone is tested, so this also holds when Alt was released first.
    bool* suppression = nullptr;
    if (key == kKeyEnter) {
        suppression = &mIgnoreNextEnterKeyUpEvent;
    } else if (key == kKeyTab) {
        suppression = &mIgnoreNextTabKeyUpEvent;
    } else if (key == kKeyEscape) {
        suppression = &mIgnoreNextEscapeKeyUpEvent;
    } else if (key == kKeyF1) {
        suppression = &mIgnoreNextF1KeyUpEvent;
    }
    if (suppression && *suppression) {
        *suppression = false;
        return;
    }
    if (key == 0) return;

    Send(kEventKeyUp, static_cast<uint32_t>(key), mLastModifierFlags);
}

// Sends typed text as UTF-16 units, one character event per unit, with the modifier bits of the
// last key event. strnlen keeps the scan inside the buffer even without a terminator.
void TKeyInputView::HandleText(const char* utf8, size_t size) {
    const auto* text = reinterpret_cast<const unsigned char*>(utf8);
    const size_t length = strnlen(utf8, size);
    bool malformed = false;
    for (size_t pos = 0; pos < length;) {
        int32_t cp = NextCodePoint(text, length, &pos);
        if (cp < 0) {
            malformed = true;
            continue;
        }
        if (cp < 0x10000) {
            Send(kEventCharacter, static_cast<uint32_t>(cp), mLastModifierFlags);
        } else {
            // Beyond 0xFFFF a character takes two events, the high surrogate first. U+1F600 leaves
            // 0xF600 here, which is sent as 0xD83D and 0xDE00.
            cp -= 0x10000;
            Send(kEventCharacter, 0xD800u + (static_cast<uint32_t>(cp) >> 10), mLastModifierFlags);
            Send(kEventCharacter, 0xDC00u + (static_cast<uint32_t>(cp) & 0x3FF), mLastModifierFlags);
        }
    }
    if (malformed) LogLine("TKeyInputView: typed text is not valid UTF-8; the bad bytes were skipped");
}

}  // namespace KS50
