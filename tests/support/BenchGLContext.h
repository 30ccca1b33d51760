#pragma once

#include <SDL.h>

#include <cstdlib>

#include "core/render/TFrameBuffer.h"
#include "core/render/TGLRendererImpl.h"
#include "core/render/TRenderer.h"
#include "platform/TDisplay.h"
#include "support/ScreenRenderer.h"

// A windowless OpenGL context with a renderer over the GL back end, for one
// benchmark; everything goes when it does. Check IsOpen before measuring.
class BenchGLContext {
public:
    BenchGLContext() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        // The GL driver unloads with the last GL window, taking what it still
        // holds out of the leak checker's reach; one hidden window keeps it.
        static SDL_Window* const keepDriver = [] {
            SDL_InitSubSystem(SDL_INIT_VIDEO);
            return SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        }();
        (void)keepDriver;
        mOpen = KS50::MakeGLContextCurrent();
        if (!mOpen) return;
        KS50::TRenderer::Destroy();
        KS50::TRenderer::SetBackendFactory(&KS50::TGLRendererImpl::Create);
        SizeRendererToScreen(KS50::TRenderer::GetInstance());
    }
    ~BenchGLContext() {
        if (!mOpen) return;
        KS50::TRenderer::Destroy();
        KS50::TRenderer::SetBackendFactory(nullptr);
        KS50::TFrameBuffer::ReleaseThreadState();
        KS50::ClearCurrentGLContext();
        KS50::ReleaseWindowlessGLContext();
        KS50::DestroyDisplay();
    }
    BenchGLContext(const BenchGLContext&) = delete;
    BenchGLContext& operator=(const BenchGLContext&) = delete;
    bool IsOpen() const { return mOpen; }

private:
    bool mOpen = false;
};
