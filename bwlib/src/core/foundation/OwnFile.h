#pragma once

#include <cstdio>

namespace KS50 {

// What a name in a folder is, seen without following a link at it.
enum class TFileKind { kMissing, kRegular, kFolder, kLink, kFifo, kSocket, kDevice };

TFileKind FileKindAt(const char* path);
// "a FIFO", "a symbolic link", ... for log lines.
const char* FileKindName(TFileKind kind);

// Opens a file the program writes in place under a fixed name in the
// player's folder (the log), emptied first or to append to. A link at the name
// is never followed and a FIFO or device never waited on: anything there that
// is not the program's own regular file (a link, a FIFO, a socket, a device, a
// file with a second name) is replaced by a new empty file, with one log line.
// A folder at the name is refused. Null when nothing opens, said in one log
// line. The stream is not inherited by programs the process starts.
FILE* OpenOwnFile(const char* path, bool append);

}  // namespace KS50
