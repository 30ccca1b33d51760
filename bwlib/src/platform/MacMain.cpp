#include "platform/MacMain.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/foundation/ConsoleOutput.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/TPlatform.h"
#include "platform/TQuitSignals.h"
#include "platform/TSdlApplication.h"

namespace KS50 {

namespace {
bool gFrameReady = false;

// SDL's own messages go the engine's way: into the log file as well, and
// never waiting on a console. Its priority words as SDL itself writes them.
void SDLCALL LogSdlMessage(void*, int, SDL_LogPriority priority, const char* message) {
    static const char* const kPriorities[] = {"", "VERBOSE", "DEBUG", "INFO", "WARN", "ERROR", "CRITICAL"};
    const int index = static_cast<int>(priority);
    const bool known = index > 0 && index < static_cast<int>(sizeof(kPriorities) / sizeof(kPriorities[0]));
    LogLine(str::getFormatted("SDL %s: %s", known ? kPriorities[index] : "LOG", message ? message : ""));
}
}  // namespace

TStartupRecord& GetStartupRecord() {
    static TStartupRecord record;
    return record;
}

bool IsFrameReady() { return gFrameReady; }

void SetFrameReady() { gFrameReady = true; }

void PrepareProcess() {
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is the closed one: those below it are open by now. Not
        // close-on-exec: the programs the game starts get /dev/null there too.
        open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    }
    // Before the console's thread exists: it writes to pipes whose reader may have gone, and to a
    // terminal that may be set to stop background writers; and it inherits this thread's mask.
    TQuitSignals::IgnoreBrokenPipes();
    TQuitSignals::IgnoreTerminalStops();
    TQuitSignals::UnblockQuitSignals();
    PrepareConsoleOutput();
    SDL_LogSetOutputFunction(&LogSdlMessage, nullptr);
}

str JoinCommandLine(int argc, const char* const* argv) {
    static const char kCheat[] = "--cheat";
    const size_t cheatLength = sizeof(kCheat) - 1;

    str line;
    bool first = true;
    for (int i = 0; i < argc && argv; ++i) {
        const char* argument = argv[i];
        if (!argument) continue;
        if (!first) line += str(" ");
        first = false;
        line += str(argument);

        const char* cheat = std::strstr(argument, kCheat);
        if (!cheat) continue;
        const char* afterCheat = cheat + cheatLength;
        // Without the separator there is no code, and nothing past the end may be read.
        if (*afterCheat == '\0') continue;
        TPlatform::SetConfig("cheatcode", str(afterCheat + 1));
    }
    return line;
}

int MacMain(int argc, const char* const* argv, TInitCallback init, TEventCallback event, TDrawCallback draw,
            TUpdateCallback update, TShutdownCallback shutdown) {
    PrepareProcess();
    try {
        TStartupRecord& startup = GetStartupRecord();
        startup.init = init;
        startup.event = event;
        startup.draw = draw;
        startup.update = update;
        startup.shutdown = shutdown;
        startup.commandLine = JoinCommandLine(argc, argv);
        return TSdlApplication::Main();
    } catch (...) {
        LogLine("Kestrel threw an unhandled exception.  Terminating.");
        return -1;
    }
}

}  // namespace KS50
