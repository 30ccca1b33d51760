#pragma once

#include <cstddef>
#include <cstdint>

namespace KS50 {

// Standard output and error never make the program wait. A launcher may keep
// them open on a pipe that it reads only at the end, or never: once the pipe
// is full a write there would block the game for good, a quit signal
// included. What the console does not take at once is left out of it.

// At the program's start: standard output and error that are a pipe, a FIFO
// or a terminal each get an open file description of their own, reopened on
// the same pipe or terminal and non-blocking, so that no write to them (the
// engine's, a script's, SDL's or any library's) waits for a reader, while the
// description that the launcher and its other programs share keeps its state.
// Where none can be opened (no reader left, no permission), the descriptor
// stays as it is and WriteConsole still never waits on it.
void PrepareConsoleOutput();

// Writes the bytes to the descriptor (standard output or error) as far as it
// takes them without waiting: whole, or with the rest left out and counted.
// Safe from any thread and inside a signal handler. False when not all of it
// was written.
bool WriteConsole(int descriptor, const char* data, size_t size);

// How many writes WriteConsole cut short or left out since the start: each is
// one line of output, the engine's log or a script's print.
uint64_t ConsoleLinesLeftOut();

}  // namespace KS50
