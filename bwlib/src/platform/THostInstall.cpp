#include <SDL.h>

#include <algorithm>
#include <string>

#include "core/foundation/LogLine.h"
#include "core/foundation/THostServices.h"
#include "core/foundation/TPlatform.h"
#include "core/text/TextFitting.h"
#include "platform/TDisplay.h"
#include "platform/TPlatformData.h"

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

// Characters per line and lines of an alert on the main display. The message
// box sizes itself to its text and centres on the screen, so a line wider
// than the screen runs off both edges, and too many lines push its button
// below the bottom; its font cannot be measured from here, so each character
// and each line are given more room than that font takes, and the title bar,
// the margins and the button a band of their own.
void AlertRoom(int& columns, int& rows) {
    constexpr int kPixelsPerCharacter = 16;
    constexpr int kFewestColumns = 20;
    constexpr int kMostColumns = 72;
    constexpr int kPixelsPerLine = 24;
    constexpr int kBesideTheText = 160;
    constexpr int kFewestRows = 8;
    columns = 60;
    rows = 20;
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) return;
    columns = std::clamp(bounds.w / kPixelsPerCharacter, kFewestColumns, kMostColumns);
    rows = std::max((bounds.h - kBesideTheText) / kPixelsPerLine, kFewestRows);
}

// Only where there is a screen to show it on: with "nowindow" set or no video
// up, the caller's own log line is all there is.
bool ShowAlert(const char* title, const char* message) {
    if (GetBoolSetting("nowindow") || SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    int columns = 0;
    int rows = 0;
    AlertRoom(columns, rows);
    const std::string text = FitAlertText(message ? message : "", columns, rows);
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text.c_str(), nullptr) != 0) {
        LogLine(str::getFormatted("The alert could not be shown: %s", SDL_GetError()));
        return false;
    }
    return true;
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
            if (!line.empty() && CountUtf8Characters(line) + 1 + CountUtf8Characters(word) <= width) {
                line += ' ' + word;
                continue;
            }
            // A word wider than a line (a folder's path) is cut after a slash where it has one,
            // its first part on the line begun when there is room.
            if (!line.empty() && CountUtf8Characters(word) > width && CountUtf8Characters(line) + 1 < width) {
                const size_t room = Utf8OffsetOf(word, width - CountUtf8Characters(line) - 1);
                const size_t slash = word.rfind('/', room - 1);
                if (slash != std::string::npos && slash > 0) {
                    line += ' ' + word.substr(0, slash + 1);
                    word.erase(0, slash + 1);
                }
            }
            if (!line.empty()) flush();
            while (CountUtf8Characters(word) > width) {
                size_t cut = Utf8OffsetOf(word, width);
                const size_t slash = word.rfind('/', cut - 1);
                if (slash != std::string::npos && slash > 0) cut = slash + 1;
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
