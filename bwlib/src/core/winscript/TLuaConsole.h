#pragma once

namespace KS50 {

struct TEvent;

// A console for typing Lua lines into the running game, in cheat mode only.
// The game's event callback offers it every event first: F4 opens and closes
// it, and while it is open it keeps the mouse from the game and runs the
// typed line in the window script on Enter ("=x" asks the script's p to show
// x). Its windows (an output text window drawn above the modal windows and
// an entry line in it) are made when it first opens.
class TLuaConsole {
public:
    TLuaConsole();
    virtual ~TLuaConsole();
    TLuaConsole(const TLuaConsole&) = delete;
    TLuaConsole& operator=(const TLuaConsole&) = delete;

    // True when the console took the event. "cheatmode" is read at the first
    // event and kept.
    bool HandleEvent(const TEvent& event);
    // Nothing to do: the window manager destroys the console's windows.
    void Shutdown() {}

private:
    struct TRecord;
    void Toggle();
    void MakeWindows();
    void RunLine();

    TRecord* mRecord;
};

}  // namespace KS50
