/*
 * Feeds hand-built SDL events to a TKeyInputView and checks which engine events, window requests
 * and log lines come out. RecordingServices takes the application's place: the view calls it back,
 * it keeps what it was told in vectors, and the tests compare those with literal lists. The view
 * holds state between events (modifiers, last pointer position, a swallowed key, a pending return
 * to full screen), so the order of the feeds within a test matters. The lists only grow, so a test
 * with several steps clears them in between.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/foundation/KeyCodes.h"
#include "core/foundation/LogLine.h"
#include "platform/TKeyInputView.h"

using namespace KS50;

namespace {

// An engine event without its point, so that expected lists can be written as literals. In those
// lists 7 is a key press, 8 its release and 9 a character; 1 and 3 are the left button down and
// up; 2 is shared by the right button and the wheel; 4 is a mouse move and 13 the report of a
// full-screen request.
struct Ev {
    uint32_t kind;
    uint32_t param;
    uint32_t flags;
    bool operator==(const Ev& o) const { return kind == o.kind && param == o.param && flags == o.flags; }
};

// googletest finds this through argument-dependent lookup, so it has to stay in the namespace of
// Ev; without it a failed comparison would print raw bytes.
void PrintTo(const Ev& e, std::ostream* os) {
    *os << "{" << e.kind << ", " << e.param << ", " << e.flags << "}";
}

// Engine codes of named keys can be negative while an event's param is unsigned: F1, -100, is
// expected as 4294967196.
uint32_t Code(int key) { return static_cast<uint32_t>(key); }

class RecordingServices : public TInputServices {
public:
    void Dispatch(const TEvent& event) override {
        // Event and point go into parallel vectors: entry i of points belongs to entry i of events
        // as long as a test clears both or neither.
        events.push_back({event.type, event.param, event.flags});
        points.push_back(event.point);
    }
    bool IsFullScreen() override { return fullScreen; }
    bool SetFullScreen(bool on) override {
        fullScreenCalls.push_back(on);
        // A refused request is still listed in fullScreenCalls but leaves fullScreen as it was.
        // Only leaving full screen can be refused.
        if (!on && refuseWindowed) return false;
        fullScreen = on;
        return true;
    }
    void ToggleDebugOverlay() override { ++overlayToggles; }
    void MinimizeWindow() override { ++minimizes; }

    std::vector<Ev> events;
    std::vector<TPoint> points;
    std::vector<bool> fullScreenCalls;
    bool fullScreen = false;
    bool refuseWindowed = false;
    int overlayToggles = 0;
    int minimizes = 0;
};

// The modifier state is sent as given and not derived from the key, so releasing Shift needs
// KMOD_NONE from the caller. Like the other builders it zeroes the whole SDL_Event union first, so
// that a field left unset reads as 0.
SDL_Event Key(bool down, SDL_Keycode sym, uint16_t mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event Text(const char* utf8) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    // The text field is a fixed array: copying at most its size less one into zeroed memory keeps
    // the terminator, and longer text would be cut.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

// SDL's button events carry no modifiers, so a Control-click is made by feeding a key event with
// Control before it.
SDL_Event Button(bool down, uint8_t button, int x, int y) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event Motion(int x, int y) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// The pointer position travels in the wheel event itself, so no motion has to be fed first.
SDL_Event Wheel(int dx, int dy, bool flipped, int x = 0, int y = 0) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEWHEEL;
    e.wheel.x = dx;
    e.wheel.y = dy;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    return e;
}

class KeyInputViewTest : public ::testing::Test {
protected:
    // Also checks that the view claims the event as input. An event it should decline has to go to
    // HandleSdlEvent directly.
    void Feed(const SDL_Event& e) { EXPECT_TRUE(view.HandleSdlEvent(e)); }
    // Press and release one key, with an optional text input after the press.
    void Stroke(SDL_Keycode sym, uint16_t mod = KMOD_NONE, const char* text = nullptr) {
        // Text comes between press and release, the order in which SDL reports a typed key, hence
        // the 7, 9, 8 of the expected lists.
        Feed(Key(true, sym, mod));
        if (text) Feed(Text(text));
        Feed(Key(false, sym, mod));
    }

    // Declared before the view, which is built on it and calls it: members are constructed in this
    // order and destroyed in reverse.
    RecordingServices services;
    TKeyInputView view{services};
};

// A letter's key param is its capital, 65 for both a and A; the character comes from the text
// input alone, so the last stroke, without text, has no 9. Flags add up: Shift 1, Control 2, Alt
// 4, so right Control with left Alt gives 6, whichever side the keys are on.
TEST_F(KeyInputViewTest, TypedLettersSendKeyAndCharacterEvents) {
    Stroke(SDLK_a, KMOD_NONE, "a");
    EXPECT_EQ(services.events, (std::vector<Ev>{{7, 65, 0}, {9, 97, 0}, {8, 65, 0}}));

    services.events.clear();
    Stroke(SDLK_a, KMOD_LSHIFT, "A");
    EXPECT_EQ(services.events, (std::vector<Ev>{{7, 65, 1}, {9, 65, 1}, {8, 65, 1}}));

    services.events.clear();
    Stroke(SDLK_x, KMOD_RCTRL | KMOD_LALT);
    EXPECT_EQ(services.events, (std::vector<Ev>{{7, 88, 6}, {8, 88, 6}}));
}

// Return, Escape, Tab and Backspace send their character from the press itself, with no text input
// fed; Delete, arrows and function keys send none. Function keys count up from F1 at -100, so F5
// is -100 + 4 = -96. An empty list means that the key is claimed as input but sends nothing.
TEST_F(KeyInputViewTest, NamedKeysTable) {
    struct Case {
        SDL_Keycode sym;
        std::vector<Ev> events;
    };
    const Case cases[] = {
        {SDLK_RETURN, {{7, 13, 0}, {9, 13, 0}, {8, 13, 0}}},
        {SDLK_KP_ENTER, {{7, 13, 0}, {9, 13, 0}, {8, 13, 0}}},
        {SDLK_ESCAPE, {{7, 27, 0}, {9, 27, 0}, {8, 27, 0}}},
        {SDLK_TAB, {{7, 9, 0}, {9, 9, 0}, {8, 9, 0}}},
        {SDLK_BACKSPACE, {{7, 127, 0}, {9, 127, 0}, {8, 127, 0}}},
        {SDLK_DELETE, {{7, Code(kKeyDelete), 0}, {8, Code(kKeyDelete), 0}}},
        {SDLK_LEFT, {{7, Code(kKeyLeft), 0}, {8, Code(kKeyLeft), 0}}},
        {SDLK_DOWN, {{7, Code(kKeyDown), 0}, {8, Code(kKeyDown), 0}}},
        {SDLK_PAGEUP, {{7, Code(kKeyPageUp), 0}, {8, Code(kKeyPageUp), 0}}},
        {SDLK_F1, {{7, Code(-100), 0}, {8, Code(-100), 0}}},
        {SDLK_F5, {{7, Code(-96), 0}, {8, Code(-96), 0}}},
        {SDLK_F12, {{7, Code(-89), 0}, {8, Code(-89), 0}}},
        {SDLK_F13, {}},
        {SDLK_HOME, {}},
        {SDLK_END, {}},
        {SDLK_INSERT, {}},
        {SDLK_LSHIFT, {}},
        {SDLK_CAPSLOCK, {}},
    };
    for (const Case& c : cases) {
        services.events.clear();
        Stroke(c.sym);
        EXPECT_EQ(services.events, c.events) << SDL_GetKeyName(c.sym);
    }
}

// The word has to be kept even though nothing is sent, because later text input brings no
// modifiers of its own and takes its flags from here.
TEST_F(KeyInputViewTest, ModifierKeysOnlyChangeTheModifierWord) {
    Feed(Key(true, SDLK_LSHIFT, KMOD_LSHIFT));
    EXPECT_EQ(view.GetModifierFlags(), kModifierShift);
    Feed(Key(false, SDLK_LSHIFT, KMOD_NONE));
    EXPECT_EQ(view.GetModifierFlags(), 0u);
    EXPECT_TRUE(services.events.empty());
}

// Each repeat sends the press, and for Return the character too, with no release in between. Right
// is fed as a repeat without a first press and is still sent.
TEST_F(KeyInputViewTest, KeyRepeatSendsLikeANewPress) {
    Feed(Key(true, SDLK_RETURN));
    Feed(Key(true, SDLK_RETURN, KMOD_NONE, true));
    Feed(Key(true, SDLK_RIGHT, KMOD_NONE, true));
    EXPECT_EQ(services.events,
              (std::vector<Ev>{{7, 13, 0}, {9, 13, 0}, {7, 13, 0}, {9, 13, 0}, {7, Code(kKeyRight), 0}}));
}

// The held key toggles once, and its release is swallowed as well, since the game never saw the
// press.
TEST_F(KeyInputViewTest, AltF1TogglesTheOverlaySilently) {
    Feed(Key(true, SDLK_F1, KMOD_LALT));
    Feed(Key(true, SDLK_F1, KMOD_LALT, true));
    Feed(Key(false, SDLK_F1, KMOD_LALT));
    EXPECT_EQ(services.overlayToggles, 1);
    EXPECT_TRUE(services.events.empty());

    Stroke(SDLK_F1);  // the suppression was used up
    EXPECT_EQ(services.events, (std::vector<Ev>{{7, Code(-100), 0}, {8, Code(-100), 0}}));
}

TEST_F(KeyInputViewTest, AltReturnTogglesFullScreen) {
    Feed(Key(true, SDLK_RETURN, KMOD_LALT));
    Feed(Key(true, SDLK_RETURN, KMOD_LALT, true));  // held: no second switch
    // Alt is already up here, so the release can't be recognized by its modifiers: the view has to
    // remember that it swallowed the press.
    Feed(Key(false, SDLK_RETURN, KMOD_NONE));
    EXPECT_EQ(services.fullScreenCalls, (std::vector<bool>{true}));
    EXPECT_EQ(services.events, (std::vector<Ev>{{13, 1, 0}}));

    services.events.clear();
    Stroke(SDLK_KP_ENTER, KMOD_RALT);
    // Back in a window, yet the event's param is 1 again: for Alt+Return it says that the switch
    // was made, not which mode is on.
    EXPECT_FALSE(services.fullScreen);
    EXPECT_EQ(services.events, (std::vector<Ev>{{13, 1, 0}}));

    services.events.clear();
    Stroke(SDLK_RETURN);
    EXPECT_EQ(services.events, (std::vector<Ev>{{7, 13, 0}, {9, 13, 0}, {8, 13, 0}}));
}

// Starting in full screen, Alt+Return asks for a window; the refusal gives param 0 where a switch
// gives 1.
TEST_F(KeyInputViewTest, AltReturnRefusedReportsZero) {
    services.fullScreen = true;
    services.refuseWindowed = true;
    Stroke(SDLK_RETURN, KMOD_LALT);
    EXPECT_EQ(services.fullScreenCalls, (std::vector<bool>{false}));
    EXPECT_EQ(services.events, (std::vector<Ev>{{13, 0, 0}}));
}

TEST_F(KeyInputViewTest, AltEscapeLeavesFullScreenUntilRestore) {
    services.fullScreen = true;
    // Gives the view a pointer position, which the full-screen event must then carry.
    Feed(Motion(5, 6));
    services.events.clear();
    services.points.clear();

    Stroke(SDLK_ESCAPE, KMOD_LALT);
    EXPECT_EQ(services.events, (std::vector<Ev>{{13, 0, 0}}));
    EXPECT_EQ(services.points, (std::vector<TPoint>{TPoint(5, 6)}));
    EXPECT_EQ(services.fullScreenCalls, (std::vector<bool>{false}));
    EXPECT_EQ(services.minimizes, 1);
    // The first restore uses up this flag. If it stayed set, the second one would ask for full
    // screen again and send another event.
    EXPECT_TRUE(view.IsFullScreenRestorePending());

    services.events.clear();
    view.OnAppRestore();
    view.OnAppRestore();  // only once
    EXPECT_EQ(services.events, (std::vector<Ev>{{13, 1, 0}}));
    EXPECT_EQ(services.fullScreenCalls, (std::vector<bool>{false, true}));
    EXPECT_TRUE(services.fullScreen);
    EXPECT_FALSE(view.IsFullScreenRestorePending());
}

TEST_F(KeyInputViewTest, AltEscapeWindowedOnlySwallowsTheKey) {
    Stroke(SDLK_ESCAPE, KMOD_LALT);
    // The windowed Alt+Escape left nothing pending, so a restore must not force full screen on the
    // player.
    view.OnAppRestore();
    EXPECT_TRUE(services.events.empty());
    EXPECT_TRUE(services.fullScreenCalls.empty());
    EXPECT_EQ(services.minimizes, 0);

    Stroke(SDLK_ESCAPE);
    EXPECT_EQ(services.events, (std::vector<Ev>{{7, 27, 0}, {9, 27, 0}, {8, 27, 0}}));
}

// The press decides which button it is: the release goes out as a right one (param 0) although
// Control is up by then. The plain click afterwards shows that the choice lasts for one click
// only.
TEST_F(KeyInputViewTest, ControlClickIsARightClick) {
    Feed(Key(true, SDLK_LCTRL, KMOD_LCTRL));
    Feed(Button(true, SDL_BUTTON_LEFT, 10, 20));
    Feed(Key(false, SDLK_LCTRL, KMOD_NONE));  // released before the button
    Feed(Button(false, SDL_BUTTON_LEFT, 11, 21));
    EXPECT_EQ(services.events, (std::vector<Ev>{{2, 1, 0}, {2, 0, 0}}));
    EXPECT_EQ(services.points, (std::vector<TPoint>{TPoint(10, 20), TPoint(11, 21)}));

    services.events.clear();
    Feed(Button(true, SDL_BUTTON_LEFT, 0, 0));
    Feed(Button(false, SDL_BUTTON_LEFT, 0, 0));
    EXPECT_EQ(services.events, (std::vector<Ev>{{1, 0, 0}, {3, 0, 0}}));
}

// Key and text events have no position in SDL, so they take the last one a mouse event brought,
// here the middle button's (1, 1).
TEST_F(KeyInputViewTest, MouseEventsCarryTheirPointAndKeysTheLastOne) {
    Feed(Motion(100, 0));
    Feed(Button(true, SDL_BUTTON_RIGHT, 101, 767));
    Feed(Button(false, SDL_BUTTON_RIGHT, 102, 766));
    Feed(Button(true, SDL_BUTTON_MIDDLE, 1, 1));  // no event, position kept
    Feed(Key(true, SDLK_UP));
    Feed(Text("q"));
    EXPECT_EQ(services.events,
              (std::vector<Ev>{{4, 0, 0}, {2, 1, 0}, {2, 0, 0}, {7, Code(kKeyUp), 0}, {9, 'q', 0}}));
    EXPECT_EQ(services.points, (std::vector<TPoint>{TPoint(100, 0), TPoint(101, 767), TPoint(102, 766),
                                                    TPoint(1, 1), TPoint(1, 1)}));
}

// All window events share one SDL type and differ only in this inner id.
SDL_Event Window(SDL_WindowEventID what) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// The pointer going off the window is a mouse leave at the last point; the
// window's other events are no input.
TEST_F(KeyInputViewTest, ThePointerLeavingTheWindowIsAMouseLeave) {
    Feed(Motion(512, 767));
    Feed(Window(SDL_WINDOWEVENT_LEAVE));
    for (SDL_WindowEventID other : {SDL_WINDOWEVENT_ENTER, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_EXPOSED})
        EXPECT_FALSE(view.HandleSdlEvent(Window(other))) << int(other);
    EXPECT_EQ(services.events, (std::vector<Ev>{{kEventMouseMove, 0, 0}, {kEventMouseLeave, 0, 0}}));
    EXPECT_EQ(services.points, (std::vector<TPoint>{TPoint(512, 767), TPoint(512, 767)}));
}

// Each axis gives at most one event, whatever the distance: (-2, -3) is one left and one down. A
// flipped wheel reverses both axes, so dx -1 becomes right, and a zero axis sends nothing.
TEST_F(KeyInputViewTest, WheelTable) {
    struct Case {
        int dx, dy;
        bool flipped;
        std::vector<uint32_t> params;
    };
    const Case cases[] = {
        {1, 1, false, {kWheelRight, kWheelUp}},  // horizontal first
        {-2, -3, false, {kWheelLeft, kWheelDown}},
        {0, 0, false, {}},
        {0, 0, true, {}},
        {0, 1, true, {kWheelDown}},
        {-1, 0, true, {kWheelRight}},
    };
    for (const Case& c : cases) {
        services.events.clear();
        services.points.clear();
        Feed(Wheel(c.dx, c.dy, c.flipped, 7, 9));
        std::vector<Ev> expected;
        for (uint32_t p : c.params) expected.push_back({2, p, 0});
        EXPECT_EQ(services.events, expected) << c.dx << "," << c.dy << (c.flipped ? " flipped" : "");
        for (const TPoint& p : services.points) EXPECT_EQ(p, TPoint(7, 9));
    }
}

// A character beyond U+FFFF goes out as two events: U+1F600 less 0x10000 is 0xF600, whose upper
// ten bits 0x3D give 0xD83D and lower ten 0x200 give 0xDE00. The flags, 4, are left from the Alt
// press, whose own event is cleared away.
TEST_F(KeyInputViewTest, TextIsSentAsUtf16Units) {
    Feed(Key(true, SDLK_e, KMOD_RALT));
    services.events.clear();
    Feed(Text("\xC3\xA9"));          // é
    Feed(Text("\xF0\x9F\x98\x80"));  // U+1F600
    EXPECT_EQ(services.events, (std::vector<Ev>{{9, 0xE9, 4}, {9, 0xD83D, 4}, {9, 0xDE00, 4}}));
}

// The log hook is a plain function pointer and can't carry a fixture, so the captured lines live
// outside it.
std::vector<std::string> gKeyViewLog;
void CaptureKeyViewLog(const char* text) { gKeyViewLog.push_back(text); }

// Bad bytes cost only themselves: the valid letters around them still go out, and three faults in
// one text make one log line. The literal is split because a hex escape would take in a following
// b or c as a digit.
TEST_F(KeyInputViewTest, MalformedTextIsSkippedAndLogged) {
    gKeyViewLog.clear();
    TLogHook previous = SetLogHook(&CaptureKeyViewLog);
    // A stray continuation byte, an overlong form, a truncated sequence at the end.
    Feed(
        Text("a\x80"
             "b\xC0\xAF"
             "c\xE2\x82"));
    // Puts back the hook that was there, so that later log lines don't land in this test's list.
    SetLogHook(previous);
    EXPECT_EQ(services.events, (std::vector<Ev>{{9, 'a', 0}, {9, 'b', 0}, {9, 'c', 0}}));
    EXPECT_EQ(gKeyViewLog.size(), 1u);
}

// Text editing is claimed but sends nothing; quit is declined, which leaves it to the caller.
TEST_F(KeyInputViewTest, OtherEventsAreNotInput) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTEDITING;
    EXPECT_TRUE(view.HandleSdlEvent(e));
    e.type = SDL_QUIT;
    EXPECT_FALSE(view.HandleSdlEvent(e));
    EXPECT_TRUE(services.events.empty());
}

// The newest view replaces the published one, and its end leaves null: the older view, though
// still alive, is not published again.
TEST_F(KeyInputViewTest, InstanceIsPublishedWhileAlive) {
    EXPECT_EQ(TKeyInputView::GetInstance(), &view);
    {
        RecordingServices other;
        TKeyInputView second(other);
        EXPECT_EQ(TKeyInputView::GetInstance(), &second);
    }
    EXPECT_EQ(TKeyInputView::GetInstance(), nullptr);
}

// Zero means that there is no engine key, as for a modifier or for 0xD800, a lone surrogate and no
// character. Latin letters become capitals, but 0xE9 is not raised to 0xC9. Keypad digits equal
// the main ones.
TEST(EngineKeyFromSdl, Mapping) {
    EXPECT_EQ(EngineKeyFromSdl(SDLK_z), 'Z');
    EXPECT_EQ(EngineKeyFromSdl(SDLK_1), '1');
    EXPECT_EQ(EngineKeyFromSdl(SDLK_SPACE), ' ');
    EXPECT_EQ(EngineKeyFromSdl(0xE9), 0xE9);  // a layout's own letter stays as it is
    EXPECT_EQ(EngineKeyFromSdl(SDLK_KP_7), '7');
    EXPECT_EQ(EngineKeyFromSdl(SDLK_KP_0), '0');
    EXPECT_EQ(EngineKeyFromSdl(SDLK_UP), kKeyUp);
    EXPECT_EQ(EngineKeyFromSdl(SDLK_PAGEDOWN), kKeyPageDown);
    EXPECT_EQ(EngineKeyFromSdl(SDLK_F3), -98);
    EXPECT_EQ(EngineKeyFromSdl(SDLK_RALT), 0);
    EXPECT_EQ(EngineKeyFromSdl(SDLK_UNKNOWN), 0);
    EXPECT_EQ(EngineKeyFromSdl(0xD800), 0);
}

}  // namespace
