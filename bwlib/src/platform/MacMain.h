#pragma once

#include "core/foundation/str.h"

namespace KS50 {

struct TEvent;

// The game's callbacks. Any of them may be null; a null one is not called.
using TInitCallback = bool (*)(const char* commandLine);  // false ends the run
using TEventCallback = int (*)(TEvent* event);            // the result is ignored
using TDrawCallback = void (*)();
using TUpdateCallback = void (*)(float elapsedSeconds);
using TShutdownCallback = void (*)();

// Written once by MacMain, read by the platform record for the whole run.
struct TStartupRecord {
    TInitCallback init = nullptr;
    TEventCallback event = nullptr;
    TDrawCallback draw = nullptr;
    TUpdateCallback update = nullptr;
    TShutdownCallback shutdown = nullptr;
    str commandLine;
};

TStartupRecord& GetStartupRecord();

// Set at the end of every update tick and never cleared: drawing shows the
// game only from the first completed update on.
bool IsFrameReady();
void SetFrameReady();

// The program's first step, before it reads its arguments or opens a file:
// each of the standard descriptors 0, 1 and 2 that is closed is opened on
// /dev/null (0 to read, 1 and 2 to write), so that no file the program opens
// takes its number and gets what goes to standard output or error; a write to
// a pipe or socket without a reader fails instead of ending the process
// (TQuitSignals::IgnoreBrokenPipes), a write to a terminal that stops
// background writers goes through (IgnoreTerminalStops), and quit signals
// that the launcher left blocked come (UnblockQuitSignals); no write to
// standard output or error waits for a reader (PrepareConsoleOutput), and
// SDL's messages go to the engine's log. MacMain takes it too, for a program
// that does not.
void PrepareProcess();

// The game's process entry, after the settings are loaded: runs the
// application until it terminates and returns the process exit code.
int MacMain(int argc, const char* const* argv, TInitCallback init, TEventCallback event, TDrawCallback draw,
            TUpdateCallback update, TShutdownCallback shutdown);

// The arguments joined with single blanks. An argument holding "--cheat"
// stores what follows the one separator character after it as "cheatcode".
str JoinCommandLine(int argc, const char* const* argv);

}  // namespace KS50
