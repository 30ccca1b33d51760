#pragma once

namespace KS50 {

// The engine's log: one text and a line break on the standard error stream.
void LogLine(const char* text);

// Tests capture the log through this hook; null restores standard error.
using TLogHook = void (*)(const char* text);
TLogHook SetLogHook(TLogHook hook);

}  // namespace KS50
