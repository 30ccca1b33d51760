#pragma once
// What the programs that drive the real SDL host from outside share: their
// log lines and options, window events posted as the window system would,
// the view's window as the X checks see it, the frame as a picture, and the
// loaded libraries kept for the leak checker.

#include <GL/gl.h>
#include <SDL.h>
#include <SDL_syswm.h>
// X11's close-down mode of that name would hide the window manager's DestroyAll.
#undef DestroyAll

#include <dlfcn.h>
#include <link.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/TGLView.h"

namespace host_probes {

// One line of the log the scripts read, on standard output.
inline void Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline void Line(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Whether the argument is the option "name" or "name=value"; value gets what
// follows the "=" (or "").
inline bool Option(const char* argument, const char* name, const char** value) {
    const size_t length = std::strlen(name);
    if (std::strncmp(argument, name, length) != 0) return false;
    if (argument[length] == '=') {
        *value = argument + length + 1;
        return true;
    }
    if (argument[length] == '\0') {
        *value = "";
        return true;
    }
    return false;
}

// Goes through SDL's queue like the window system's own event would
// (SDL_WINDOWEVENT_CLOSE, _FOCUS_LOST, _FOCUS_GAINED ...).
inline void PostWindowEvent(Uint8 kind) {
    KS50::TGLView* view = KS50::TGLView::GetInstance();
    if (!view) return;
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    event.window.windowID = view->GetWindowId();
    event.window.timestamp = SDL_GetTicks();
    SDL_PushEvent(&event);
}

// "window <x11 window id or 0> <width> <height>"; empty before the view has a window.
inline std::string DescribeWindow() {
    KS50::TGLView* view = KS50::TGLView::GetInstance();
    if (!view || !view->GetWindow()) return std::string();
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(view->GetWindow(), &width, &height);
    unsigned long xid = 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(view->GetWindow(), &info) && info.subsystem == SDL_SYSWM_X11) {
        xid = static_cast<unsigned long>(info.info.x11.window);
    }
    return "window " + std::to_string(xid) + " " + std::to_string(width) + " " + std::to_string(height);
}

// SDL unloads the GL driver and D-Bus when it quits; what they still hold then
// looks like leaks from unknown modules to the leak checker. Keeping every
// library that is loaded by now keeps that memory in reach.
inline void KeepLoadedLibraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0])
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

// The current 1024 x 768 frame, RGB, top row first.
constexpr int kFrameWidth = 1024;
constexpr int kFrameHeight = 768;
inline std::string ReadFrame() {
    std::string bottomUp(static_cast<size_t>(kFrameWidth) * kFrameHeight * 3, '\0');
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kFrameWidth, kFrameHeight, GL_RGB, GL_UNSIGNED_BYTE, &bottomUp[0]);
    const size_t row = static_cast<size_t>(kFrameWidth) * 3;
    std::string rgb;
    rgb.reserve(bottomUp.size());
    for (int y = kFrameHeight - 1; y >= 0; --y) rgb.append(bottomUp, static_cast<size_t>(y) * row, row);
    return rgb;
}

// Whether a frame read by ReadFrame has exactly this colour at (x, y), which lies inside it.
inline bool FrameHasColour(const std::string& frame, int x, int y, const uint8_t (&rgb)[3]) {
    const size_t at = (static_cast<size_t>(y) * kFrameWidth + static_cast<size_t>(x)) * 3;
    return static_cast<uint8_t>(frame[at]) == rgb[0] && static_cast<uint8_t>(frame[at + 1]) == rgb[1] &&
           static_cast<uint8_t>(frame[at + 2]) == rgb[2];
}

// The current frame as a binary PPM; false when the file cannot be written.
inline bool WriteScreenshot(const char* path) {
    const std::string rgb = ReadFrame();
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    std::fprintf(file, "P6\n%d %d\n255\n", kFrameWidth, kFrameHeight);
    std::fwrite(rgb.data(), 1, rgb.size(), file);
    std::fclose(file);
    return true;
}

}  // namespace host_probes
