#pragma once
// The game's way in: the settings it imposes before the engine starts, the
// five callbacks the engine's platform main drives, and the exit state the
// game windows share. The program's main (src/main.cpp) hands the callbacks
// to the platform; this library may not see the platform's headers.

#include "core/foundation/str.h"
#include "engine/core/Events.h"

namespace KS50 {
struct TEvent;
}

namespace lantern_works {

class BasicWindow;
class GameWindow;

// The game's window classes, in the order init registers them.
constexpr const char* kGameWindowClasses[] = {"BasicWindow",      "GameWindow",     "AnimatedWindow",
                                              "ReallyExitWindow", "ProfilesWindow", "PauseWindow",
                                              "CheatWindow",      "QuestionWindow", "NameEdit"};

// Writes the game's own settings over what "::assets/settings.xml" gave:
// "publisher", "gamename", "softwaretextureculling", "encryptionkey" and
// "usemacstorepaths", in that order.
void PreInitSettings();

// The engine's callbacks. Init always answers true; the event callback
// answers 1 for every event.
bool InitGame(const char* commandLine);
int HandleSystemEvent(KS50::TEvent* event);
void DrawGame();
void UpdateGame(float elapsedSeconds);
void ShutdownGame();

// The start-up option of a command line: its last word without the leading
// "cheat_" when the word starts with it, otherwise empty.
KS50::str GetStartupOption(const KS50::str& commandLine);

// What the program's arguments ask of the program itself (src/main.cpp),
// beyond the command line init reads.
struct ProgramArguments {
    // "--help" or "-h": print GetUsage and end before anything starts.
    bool usage = false;
    // The arguments nothing reads, each in quotes, blank-separated; empty when none.
    KS50::str unknown;
};
ProgramArguments ReadProgramArguments(int argc, const char* const* argv);
// What "--help" prints: the arguments and the environment the program reads.
KS50::str GetUsage();
// Init names these in one log line once the log is open.
void SetUnknownArguments(const KS50::str& unknown);

// Whether the last init ran "scripts/mainloop.lua".
bool IsMainLoopStarted();

// True when the first game window class below the top modal window is a
// plain one and not the game window (the pause window, not the game).
bool IsMenuWindowOpen();

// Starts quitting through the game: sets the early-quit flag, closes the
// new-profile dialog, takes the game cursor off the root windows and fires
// the close-animated-windows event.
void BeginExit();

// The exit's save: what leaving the scene for the menu keeps (the HUD's time
// left, the scene's animations) into the game state, then the progress. A
// quit signal's forced end only saves when this has not begun.
bool SaveProgressForExit();

// The exit state the game windows share. The game window and the pause
// window set their pointers while they live.
GameWindow* GetGameWindow();
void SetGameWindow(GameWindow* window);
BasicWindow* GetPauseWindow();
void SetPauseWindow(BasicWindow* window);
SubscriberList& GetCloseAnimatedWindowsEvent();

}  // namespace lantern_works
