#pragma once

namespace KS50 {

// The engine's log: one text and a line break on the standard error stream,
// as far as it takes them without waiting (WriteConsole), and in the log file
// when one is open. Safe from any thread.
void LogLine(const char* text);

// Tests capture the log through this hook; null restores standard error and the log file.
using TLogHook = void (*)(const char* text);
TLogHook SetLogHook(TLogHook hook);

// Sees every line before it is written, whatever the hook; any thread. A
// driver that must stop on an error line watches through this.
using TLogWatcher = void (*)(const char* text);
TLogWatcher SetLogWatcher(TLogWatcher watcher);

// Empties the disk file at path and appends every later line to it; false
// when it cannot be opened. A link or any other odd file at the name is
// replaced, never written through (see OpenOwnFile). Null closes the log file.
bool SetLogFile(const char* path);

}  // namespace KS50
