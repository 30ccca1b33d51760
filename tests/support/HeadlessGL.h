#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/render/TFrameBuffer.h"
#include "platform/TDisplay.h"

// GL test programs get a real context without a screen unless the caller
// chose a video driver already.
inline const bool kHeadlessGL = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    return true;
}();

// SDL unloads the GL driver with the last GL window, and what the driver still
// held then shows up as leaks from an unknown module. One hidden window kept to
// the end of the program keeps the driver, and so that memory, in reach.
inline void KeepGLDriverLoaded() {
    static SDL_Window* const window = [] {
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        return SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    }();
    (void)window;
}

// A windowless context current for the whole test program; subclasses add
// their own program-wide settings.
class WindowlessGLEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        KeepGLDriverLoaded();
        ASSERT_TRUE(KS50::MakeGLContextCurrent());
    }
    void TearDown() override {
        KS50::TFrameBuffer::ReleaseThreadState();
        KS50::ClearCurrentGLContext();
        KS50::ReleaseWindowlessGLContext();
        KS50::DestroyDisplay();
    }
};
