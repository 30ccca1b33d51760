#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace KS50 {

// Standard output and error never make the program wait. A launcher may keep
// them open on a pipe or a socket that it reads only at the end, or never; a
// terminal may be stopped (Ctrl-S) or belong to another user. Once such a
// destination is full, a write there would block the writing thread for good,
// and with it the game and its quit. What the console does not take at once
// is left out of it.

// At the program's start: standard output and error that are anything but a
// regular file or a disk (a pipe, a socket, a terminal, a device) are pointed
// at a pipe of the program's own whose write end never waits, so that no
// write to descriptor 1 or 2 waits: the engine's, a script's, or a library's
// own from any thread. A thread of the console's own forwards what comes
// through that pipe, a line at a time, to where the descriptors pointed
// before: on a socket with a write that does not wait, on a pipe or terminal
// through a non-blocking description of its own reopened on it; where none
// can be had (one of another user, no /proc) only when poll says there is
// room, and that thread alone may then wait, never the game. What the
// destination does not take is left out and counted; a line is forwarded whole
// or left out, and one that is cut short is closed with a line break. The
// launcher's own description keeps its state. At the program's exit the
// thread gets a short while to forward what is left (FlushConsole). Where the
// pipe or the thread cannot be had, pipes and terminals are reopened
// non-blocking in place as far as that goes, and WriteConsole still never
// waits. Once; later calls do nothing.
void PrepareConsoleOutput();

// Writes the bytes to the descriptor (standard output or error) as far as it
// takes them without waiting: whole, or with the rest left out and counted.
// A line cut short is closed with a line break, there or before the next.
// Safe from any thread and inside a signal handler. False when not all of it
// was written.
bool WriteConsole(int descriptor, const char* data, size_t size);

// A command-line program's answer (its usage) waits for its reader, as any
// such program's does: written straight to where the descriptor pointed at
// the start, waiting while that is full. False when it cannot be written (a
// reader that has gone, a failing or closed output).
bool WriteConsoleWaiting(int descriptor, const char* data, size_t size);

// Waits until the console's thread has forwarded, or left out, what was
// written to standard output and error so far, so that the last lines of a
// process that is about to end reach a terminal or a reader that keeps up.
// A destination that takes nothing, or keeps taking more, does not hold the
// end up: the wait has hang guards of its own (see ConsoleOutput.cpp). Safe
// inside a signal handler; at once without the thread. False when something
// was still on its way.
bool FlushConsole();

// Where standard output or error (1 or 2) pointed when the program started:
// what a program the game starts gets as its own. The descriptor itself where
// it was left as it was.
int ConsoleDestination(int descriptor);

// How many lines were cut short or left out since the start, for any reason:
// the engine's log, a script's print, or what another writer put on the
// console (the console's thread counts what it could not forward).
uint64_t ConsoleLinesLeftOut();

// The same, said for the end of a run with the reasons: lines not taken in
// time (a full pipe, socket or terminal) and lines that could not be written
// at all (a failing device, a full disk, a reader that has gone, with the last
// such error). Empty when none was left out.
std::string ConsoleLeftOutReport();

}  // namespace KS50
