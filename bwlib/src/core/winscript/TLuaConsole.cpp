/*
 * Turns platform events into a Lua prompt across the top third of the screen. HandleEvent is the
 * entry: it filters on the cheat setting, lets Toggle open or close the console and passes Enter
 * to RunLine, while other characters are left to travel on to the focused entry line. Toggle
 * builds the windows through MakeWindows when there are none, and moves the focus in and back. The
 * state sits in one TRecord tied to a window manager; its window pointers are not owned, so a
 * change of manager clears them before they are used.
 */
#include "core/winscript/TLuaConsole.h"

#include <lua.hpp>
#include <memory>

#include "core/foundation/KeyCodes.h"
#include "core/foundation/TEvent.h"
#include "core/foundation/TPlatform.h"
#include "core/lua/TLuaTable.h"
#include "core/widgets/TText.h"
#include "core/widgets/TTextEdit.h"
#include "core/window/TModalWindow.h"
#include "core/window/TScreen.h"
#include "core/window/TWindowManager.h"
#include "core/window/TWindowStyle.h"
#include "core/winscript/TWindowScript.h"

namespace KS50 {

namespace {

constexpr int kConsoleKey = kKeyF1 + 3;
constexpr int kEnterCharacter = 13;

bool Holds(TWindow* tree, const TWindow* window) {
    if (tree == window) return true;
    for (TWindow* child : tree->GetChildren()) {
        if (Holds(child, window)) return true;
    }
    return false;
}

// Whether the window is still somewhere in the manager's trees.
bool IsAlive(TWindowManager* manager, const TWindow* window) {
    if (!window) return false;
    const std::list<TModalWindow*>& stack = manager->GetModalStack();
    // Each modal window is a child of the one below it, so a search from the bottom of the stack
    // covers them all. The saved pointer is only compared, never dereferenced, since its window
    // may already be destroyed.
    if (!stack.empty() && Holds(stack.back(), window)) return true;
    for (TWindow* root : manager->GetRootWindows()) {
        if (Holds(root, window)) return true;
    }
    return false;
}

// A window made as scripts make theirs, from a style table in the script.
template <class T>
T* MakeWindow(TWindowScript* script, const char* table) {
    lua_State* L = script->GetRootState();
    const int top = lua_gettop(L);
    lua_checkstack(L, 1);
    if (luaL_loadstring(L, table) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
        lua_settop(L, top);
        return nullptr;
    }
    const TLuaTable handle(L);
    TWindowStyle style(&handle);
    T* window = static_cast<T*>(T::Create());
    // Both steps are marked pending before Init, the same marks GenericCreate sets on windows that
    // scripts create. PostChildrenInit can follow at once here, because the console's tables
    // describe no children.
    window->AddFlags(kWindowInitPending | kWindowPostInitPending);
    window->Init(&style);
    window->PostChildrenInit(&style);
    return window;
}

}  // namespace

struct TLuaConsole::TRecord {
    TText* outputWindow = nullptr;
    bool open = false;
    TScript* script = nullptr;
    TWindow* savedFocus = nullptr;
    TTextEdit* inputLine = nullptr;
    // The manager the windows were made for.
    TWindowManager* manager = nullptr;
    bool cheatModeRead = false;
    bool cheatMode = false;
};

TLuaConsole::TLuaConsole() : mRecord(new TRecord()) {}

TLuaConsole::~TLuaConsole() { delete mRecord; }

bool TLuaConsole::HandleEvent(const TEvent& event) {
    TRecord& r = *mRecord;
    if (!r.cheatModeRead) {
        r.cheatMode = GetBoolSetting("cheatmode");
        r.cheatModeRead = true;
    }
    if (!r.cheatMode) return false;
    const int32_t code = static_cast<int32_t>(event.param);
    // With Alt held the key is not taken, so Alt+F4 keeps whatever meaning the platform or the
    // game gives it.
    if (event.type == kEventKeyDown && code == kConsoleKey && !(event.flags & kModifierAlt)) {
        Toggle();
        return true;
    }
    if (!r.open) return false;
    switch (event.type) {
        case kEventMouseDown:
        case kEventMouseUp:
        case kEventMouseMove:
            return true;
        case kEventCharacter:
            if (code != kEnterCharacter) return false;
            RunLine();
            return true;
        default:
            return false;
    }
}

void TLuaConsole::Toggle() {
    TRecord& r = *mRecord;
    r.open = !r.open;
    TWindowManager* manager = TWindowManager::GetInstance();
    if (r.manager != manager) {
        // A new window system: the old windows went with the old one.
        r = TRecord{nullptr, r.open, nullptr, nullptr, nullptr, manager, r.cheatModeRead, r.cheatMode};
    }
    if (!manager) return;
    if (r.open) {
        // MakeWindows may give up for lack of a script or a screen; outputWindow then stays null
        // and the next opening tries again.
        if (!r.outputWindow) MakeWindows();
        r.savedFocus = manager->GetFocus();
        if (r.inputLine) manager->SetFocus(r.inputLine);
    } else {
        // The window that had the focus may have gone while the console was open.
        manager->SetFocus(IsAlive(manager, r.savedFocus) ? r.savedFocus : manager->GetTopModalWindow());
        r.savedFocus = nullptr;
    }
    if (r.outputWindow) {
        r.outputWindow->ModifyFlags(kWindowVisible, r.open);
        manager->Invalidate();
    }
}

void TLuaConsole::MakeWindows() {
    TRecord& r = *mRecord;
    TWindowScript* script = r.manager->GetScript();
    TScreen* screen = r.manager->GetScreen();
    if (!script || !screen) return;
    r.script = script;
    const int width = screen->GetWidth();
    const int height = screen->GetHeight() / 3;
    // On a screen 600 high the console is 200 high: the text window gets 176, and the entry line
    // starts at y 176 and takes the remaining 24.
    const str output = str::sprintf(
        "return { name = 'luaconsole', x = 0, y = 0, w = %d, h = %d, label = 'Lua console', "
        "flags = kVAlignBottom, font = { 'default', 14, { 1, 1, 1, 1 } } }",
        width, height - 24);
    r.outputWindow = MakeWindow<TText>(script, output.c_str());
    if (!r.outputWindow) return;
    r.manager->AddRootWindow(r.outputWindow);
    const str input = str::sprintf(
        "return { name = 'luaconsoleinput', x = 0, y = %d, w = %d, h = 24, length = 1000, "
        "font = { 'default', 14, { 1, 1, 0, 1 } } }",
        height - 24, width);
    r.inputLine = MakeWindow<TTextEdit>(script, input.c_str());
    if (r.inputLine) r.outputWindow->AddChild(r.inputLine, true);
}

void TLuaConsole::RunLine() {
    TRecord& r = *mRecord;
    if (!r.inputLine || !r.outputWindow || !r.script) return;
    str line = r.inputLine->GetText();
    // The line is echoed as typed, before the shorthand below is expanded.
    r.outputWindow->SetText(r.outputWindow->GetText() + "\n" + line);
    r.inputLine->SetText(str());
    // An input of =1+2 becomes p(1+2). For an empty line the first byte is the terminator, so the
    // test fails and nothing is rewritten.
    if (line.c_str()[0] == '=') line = str("p(") + line.substr(1) + ")";
    r.script->DoLuaString(line);
}

}  // namespace KS50
