#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "core/foundation/LogLine.h"
#include "core/foundation/THostServices.h"
#include "core/foundation/TPlatform.h"
#include "core/text/TextFitting.h"
#include "platform/TDisplay.h"
#include "platform/TPlatformData.h"
#include "platform/TQuitSignals.h"

namespace KS50 {

namespace {

void DisplaySize(int& width, int& height) {
    const TDisplayModeRecord mode = GetDisplay()->GetCurrentMode();
    width = mode.width;
    height = mode.height;
}

uint32_t GpuQuirks() {
    TDisplay* display = GetDisplay();
    uint32_t quirks = 0;
    if (display->IsGPUX1600()) quirks |= kGpuQuirkX1600;
    if (display->IsGPUGMA950()) quirks |= kGpuQuirkGMA950;
    if (display->IsGPUGeForce7300()) quirks |= kGpuQuirkGeForce7300;
    return quirks;
}

void* CurrentGLContext() { return SDL_GL_GetCurrentContext(); }

// Columns per line and lines of an alert on the main display. The message
// box sizes itself to its text and centres on the screen, so a line wider
// than the screen runs off both edges, and too many lines push its button
// below the bottom; its font cannot be measured from here, so each column
// and each line are given more room than that font takes (a wide character
// takes two columns), and the title bar, the margins and the button a band
// of their own.
void AlertRoom(int& columns, int& rows) {
    constexpr int kPixelsPerColumn = 16;
    constexpr int kFewestColumns = 20;
    constexpr int kMostColumns = 72;
    constexpr int kPixelsPerLine = 24;
    constexpr int kBesideTheText = 160;
    constexpr int kFewestRows = 8;
    columns = 60;
    rows = 20;
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) return;
    columns = std::clamp(bounds.w / kPixelsPerColumn, kFewestColumns, kMostColumns);
    rows = std::max((bounds.h - kBesideTheText) / kPixelsPerLine, kFewestRows);
}

bool ShowBoxHere(const char* title, const std::string& text) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text.c_str(), nullptr) == 0) return true;
    LogLine(str::getFormatted("The alert could not be shown: %s", SDL_GetError()));
    return false;
}

// The process the box belongs to, as its own processes see it.
pid_t gBoxOwner = 0;

// Each of the box's processes ends with the one that started it, whatever
// ends that: no box is left on the screen by a process that is gone.
void EndWithOwner() {
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != gBoxOwner) _exit(2);
}

// The box's process: SDL shows the box from a child of its own, which it
// waits for. What SDL could not show is reported through the pipe.
[[noreturn]] void RunBox(int report, const char* title, const std::string& text) {
    EndWithOwner();
    // Every process of the box holds the pipe, a program SDL starts for it too: the
    // owner's wait ends when the last has gone.
    fcntl(report, F_SETFD, 0);
    gBoxOwner = getpid();
    pthread_atfork(nullptr, nullptr, &EndWithOwner);
    // A terminal's Ctrl-C or hang-up ends the box as it ends any program.
    for (const int signal : TQuitSignals::kSignals) {
        struct sigaction previous = {};
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
            std::signal(signal, SIG_DFL);
    }
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text.c_str(), nullptr) == 0) _exit(0);
    const char* error = SDL_GetError();
    const ssize_t written = write(report, error, std::strlen(error));
    (void)written;
    _exit(1);
}

// The box runs in processes of its own, so that a quit signal, which ends
// this process's wait for it, takes them with it: SDL's own child would
// otherwise keep the box up after its owner has gone.
bool ShowBox(const char* title, const std::string& text) {
    // How often the wait looks for a quit signal that landed on another thread.
    constexpr int kQuitCheckMs = 50;
    // After the kill, the checks (kQuitCheckMs each) the box's processes have to go in.
    constexpr int kGoneChecks = 40;
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return ShowBoxHere(title, text);
    gBoxOwner = getpid();
    const pid_t box = fork();
    if (box < 0) {
        close(report[0]);
        close(report[1]);
        return ShowBoxHere(title, text);
    }
    if (box == 0) {
        close(report[0]);
        RunBox(report[1], title, text);
    }
    close(report[1]);
    std::string error;
    bool quit = false;
    int checksLeft = kGoneChecks;
    // Until the pipe's last writer, the last of the box's processes, has gone.
    for (;;) {
        if (!quit && TQuitSignals::Came()) {
            quit = true;
            kill(box, SIGKILL);
        }
        if (quit && --checksLeft < 0) break;
        struct pollfd entry = {report[0], POLLIN, 0};
        if (poll(&entry, 1, kQuitCheckMs) <= 0) continue;
        char chunk[256];
        const ssize_t got = read(report[0], chunk, sizeof(chunk));
        if (got > 0) {
            error.append(chunk, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    close(report[0]);
    int status = 0;
    while (waitpid(box, &status, 0) < 0 && errno == EINTR) {
    }
    if (quit) {
        LogLine("A quit signal came while the alert was up: the alert is closed.");
        return true;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    LogLine(str::getFormatted("The alert could not be shown: %s", error.c_str()));
    return false;
}

// Only where there is a screen to show it on: with "nowindow" set or no video
// up, the caller's own log line is all there is.
bool ShowAlert(const char* title, const char* message) {
    if (GetBoolSetting("nowindow") || SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    int columns = 0;
    int rows = 0;
    AlertRoom(columns, rows);
    return ShowBox(title, FitAlertText(message ? message : "", columns, rows));
}

// East Asian wide characters and emoji: about twice as wide as a letter in
// any font, so two columns.
bool IsWide(int c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE10 && c <= 0xFE19) || (c >= 0xFE30 && c <= 0xFE6F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F000 && c <= 0x1FAFF) ||
           (c >= 0x20000 && c <= 0x3FFFD) || (c >= 0x231A && c <= 0x231B) || (c >= 0x23E9 && c <= 0x23FA) ||
           (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2B1B && c <= 0x2B55) || (c >= 0x16FE0 && c <= 0x1B2FF);
}

size_t ColumnsAt(const std::string& text, size_t at) { return IsWide(DecodeUtf8(text.c_str() + at)) ? 2 : 1; }

size_t NextCharacter(const std::string& text, size_t at) {
    do ++at;
    while (at < text.size() && !StartsCharacter(text[at]));
    return at;
}

size_t Columns(const std::string& text) {
    size_t taken = 0;
    for (size_t at = 0; at < text.size(); at = NextCharacter(text, at)) taken += ColumnsAt(text, at);
    return taken;
}

// Byte offset after the most leading characters that take at most `columns`.
size_t OffsetWithin(const std::string& text, size_t columns) {
    size_t at = 0;
    for (size_t taken = 0; at < text.size(); at = NextCharacter(text, at)) {
        taken += ColumnsAt(text, at);
        if (taken > columns) break;
    }
    return at;
}

uint32_t CharacterAt(const std::string& text, size_t at) {
    return static_cast<uint32_t>(DecodeUtf8(text.c_str() + at));
}

size_t PreviousCharacter(const std::string& text, size_t at) {
    do --at;
    while (at > 0 && !StartsCharacter(text[at]));
    return at;
}

// Whether a line may not start at byte `from` of the word: its character is
// drawn with the one before, or the word has only closing marks left.
bool NoBreakBefore(const std::string& word, size_t from) {
    if (from > 0 && from < word.size() &&
        (IsAttachedMark(CharacterAt(word, from)) || CharacterAt(word, PreviousCharacter(word, from)) == 0x200D)) {
        return true;
    }
    for (size_t at = from; at < word.size(); at = NextCharacter(word, at)) {
        const uint32_t c = CharacterAt(word, at);
        if (!IsClosingMark(c) && !IsAttachedMark(c)) return false;
    }
    return true;
}

// Where the word's first `end` bytes end after a "/" (a folder's path) that
// more than closing marks follow; 0 where there is none.
size_t AfterSlash(const std::string& word, size_t end) {
    const size_t slash = end > 0 ? word.rfind('/', end - 1) : std::string::npos;
    if (slash == std::string::npos || slash == 0 || NoBreakBefore(word, slash + 1)) return 0;
    return slash + 1;
}

// Where a word wider than `columns` is broken: after its last "/" in them,
// else after as many characters as they hold, one at least, but never before
// a character drawn with the one before it or its closing marks alone.
size_t BreakInWord(const std::string& word, size_t columns) {
    const size_t cut = std::max(OffsetWithin(word, columns), Utf8OffsetOf(word, 1));
    if (const size_t slash = AfterSlash(word, cut)) return slash;
    for (size_t at = cut; at > 0; at = PreviousCharacter(word, at)) {
        if (!NoBreakBefore(word, at)) return at;
    }
    return cut;
}

// The host's services are in place before main, so settings read first thing
// in the process already find the resources folder.
[[maybe_unused]] const bool gInstalled = (InstallHostServices(), true);

}  // namespace

std::string WrapAlertText(const std::string& text, int columns) {
    const size_t width = static_cast<size_t>(std::max(columns, 1));
    std::string out;
    std::string line;
    bool first = true;
    auto flush = [&]() {
        if (!first) out += '\n';
        first = false;
        out += line;
        line.clear();
    };
    size_t start = 0;
    while (true) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string paragraph = text.substr(start, end - start);
        size_t wordStart = 0;
        while (wordStart <= paragraph.size()) {
            const size_t wordEnd = std::min(paragraph.find(' ', wordStart), paragraph.size());
            std::string word = paragraph.substr(wordStart, wordEnd - wordStart);
            wordStart = wordEnd + 1;
            if (word.empty()) continue;
            if (!line.empty() && Columns(line) + 1 + Columns(word) <= width) {
                line += ' ' + word;
                continue;
            }
            // A word wider than a line (a folder's path) is cut after a slash where it has one,
            // its first part on the line begun when there is room.
            if (!line.empty() && Columns(word) > width && Columns(line) + 1 < width) {
                const size_t slash = AfterSlash(word, OffsetWithin(word, width - Columns(line) - 1));
                if (slash > 0) {
                    line += ' ' + word.substr(0, slash);
                    word.erase(0, slash);
                }
            }
            if (!line.empty()) flush();
            // A lone character wider than a line is left whole.
            while (Columns(word) > width && Utf8OffsetOf(word, 1) < word.size()) {
                const size_t cut = BreakInWord(word, width);
                line = word.substr(0, cut);
                flush();
                word.erase(0, cut);
            }
            line = word;
        }
        flush();
        if (end >= text.size()) break;
        start = end + 1;
    }
    return out;
}

std::string FitAlertText(const std::string& text, int columns, int rows) {
    const auto fits = [columns, rows](const std::string& candidate) {
        const std::string wrapped = WrapAlertText(candidate, columns);
        return 1 + static_cast<int>(std::count(wrapped.begin(), wrapped.end(), '\n')) <= rows;
    };
    // A line's worth shorter each time, down to one line.
    const size_t width = static_cast<size_t>(std::max(columns, 1));
    return WrapAlertText(FitByCutting(text, width, width, fits), columns);
}

void InstallHostServices() {
    THostServices services;
    services.timeMs = &TPlatformData::GetTimeMs;
    services.enterAssetsFolder = &TPlatformData::EnterAssetsFolder;
    services.dataFolder = &TPlatformData::GetDataFolder;
    services.displaySize = &DisplaySize;
    services.gpuQuirks = &GpuQuirks;
    services.currentGLContext = &CurrentGLContext;
    services.showAlert = &ShowAlert;
    SetHostServices(services);
}

}  // namespace KS50
