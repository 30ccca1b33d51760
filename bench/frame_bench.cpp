// Frame pacing and draw throughput of the engine's own frame loop: the SDL
// host offscreen, the renderer and its OpenGL back end on the software
// driver, ticks on the host's 60 Hz grid. A game of moving sprites runs these
// workloads one after the other in one process:
//
//   1k, 5k and 20k sprites of one 32 x 32 picture
//   1k sprites alternating between two pictures (every sprite its own batch)
//   1k sprites each showing another member of one atlas page
//   1k sprites showing the same pictures as ordinary textures (every sprite
//   its own batch), and 1k sprites all showing the atlas's first member:
//   what the atlas members' drawing compares with
//
// For each it prints the median, 95th percentile and worst frame work: from
// the start of the tick's update until the driver has finished drawing the
// frame (a fence after the swap, waited for on a thread of its own, so the
// loop runs as it would without the benchmark), idle time left out. A frame
// held up behind a backlog of earlier ones counts the backlog. Then the worst
// frame over the median, the main thread's CPU time from the update to the end
// of the swap (median), the main thread's CPU time over a whole frame, from one
// tick's update to the next (median), what of it the host loop spends besides
// the update, draw and swap (median of the difference), and the CPU time the
// driver's drawing threads spent
// per frame (the drawing work itself, which other programs on the machine
// disturb far less than the frame times). Before the workloads it prints how
// long the atlas took to build.
//
//   bench_frame_bench [--frames=N] [--warmup=N] [--only=NAME]
//
// SDL_VIDEODRIVER=offscreen, LIBGL_ALWAYS_SOFTWARE=1 and LP_NUM_THREADS=2 are
// the defaults; set them to measure otherwise.

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <dlfcn.h>
#include <png.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <boost/shared_ptr.hpp>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/foundation/TPlatform.h"
#include "core/render/TRenderer.h"
#include "core/sprite/TSprite.h"
#include "core/texture/TTexture.h"
#include "core/texture/TTextureAtlas.h"
#include "platform/MacMain.h"
#include "platform/TGLView.h"

using namespace KS50;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr int kSide = 32;
constexpr int kAtlasMembers = 1000;

enum class TSource { kOne, kTwo, kAtlas, kDistinct, kOneMember };

struct TWorkload {
    const char* name;
    int sprites;
    TSource source;
};

const TWorkload kWorkloads[] = {
    {"1k-sprites", 1000, TSource::kOne},          {"5k-sprites", 5000, TSource::kOne},
    {"20k-sprites", 20000, TSource::kOne},        {"1k-two-textures", 1000, TSource::kTwo},
    {"1k-atlas-members", 1000, TSource::kAtlas},  {"1k-distinct-textures", 1000, TSource::kDistinct},
    {"1k-one-member", 1000, TSource::kOneMember},
};

struct TFrameSample {
    double workMs;
    double cpuMs;
};

// Main-thread CPU over a whole frame, and what the loop spent besides the
// update, draw and swap.
struct TLoopSample {
    double frameCpuMs;
    double overheadMs;
};

struct TOptions {
    int frames = 300;
    int warmup = 30;
    std::string only;
};

TOptions gOptions;
std::vector<const TWorkload*> gPlan;
size_t gCurrent = 0;
int gFrameInWorkload = 0;
long gMotionFrame = 0;
std::vector<std::vector<TFrameSample>> gSamples;
std::vector<std::vector<TLoopSample>> gLoopSamples;

boost::shared_ptr<TTexture> gPicture;
boost::shared_ptr<TTexture> gSecondPicture;
std::vector<boost::shared_ptr<TTexture>> gMembers;
// The members' pictures as ordinary textures.
std::vector<boost::shared_ptr<TTexture>> gDistinct;
boost::shared_ptr<TTextureAtlas> gAtlas;
boost::shared_ptr<TSprite> gRoot;
std::vector<boost::shared_ptr<TSprite>> gSprites;
bool gFailed = false;

// The frame being measured: opened by the tick's update, handed to the
// watcher by the swap.
bool gFrameOpen = false;
Clock::time_point gFrameStart;
double gFrameCpuStart = 0.0;
// The last frame's update to swap, and whether it was measured.
double gLastFrameCpu = -1.0;

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Waits for each swapped frame's fence on a context of its own, sharing the
// game view's objects, and notes when the frame was drawn.
class TFenceWatcher {
public:
    // With the game view's context current.
    bool Start() {
        TGLView* view = TGLView::GetInstance();
        if (!view) return false;
        TGLView::ApplyPixelFormat(0, 24, true);
        mWindow = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        mContext = mWindow ? SDL_GL_CreateContext(mWindow) : nullptr;
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
        view->MakeCurrent();
        if (!mContext) return false;
        mThread = std::thread([this] { Run(); });
        return true;
    }
    void Stop() {
        if (mThread.joinable()) {
            {
                std::lock_guard<std::mutex> lock(mMutex);
                mStopping = true;
            }
            mWake.notify_all();
            mThread.join();
        }
        if (mContext) SDL_GL_DeleteContext(mContext);
        if (mWindow) SDL_DestroyWindow(mWindow);
        mContext = nullptr;
        mWindow = nullptr;
    }
    void Watch(GLsync fence, Clock::time_point start, double cpuMs, std::vector<TFrameSample>* samples) {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mPending.push_back(TPending{fence, start, cpuMs, samples});
        }
        mWake.notify_all();
    }
    // Waits until every frame handed over has been drawn.
    void Drain() {
        std::unique_lock<std::mutex> lock(mMutex);
        mIdle.wait(lock, [this] { return mPending.empty() && !mBusy; });
    }

private:
    struct TPending {
        GLsync fence;
        Clock::time_point start;
        double cpuMs;
        std::vector<TFrameSample>* samples;
    };

    void Run() {
        SDL_GL_MakeCurrent(mWindow, mContext);
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;) {
            mWake.wait(lock, [this] { return mStopping || !mPending.empty(); });
            if (mPending.empty()) break;
            const TPending frame = mPending.front();
            mPending.pop_front();
            mBusy = true;
            lock.unlock();
            glClientWaitSync(frame.fence, 0, GLuint64(60) * 1000000000u);
            const Clock::time_point drawn = Clock::now();
            glDeleteSync(frame.fence);
            lock.lock();
            const double work = std::chrono::duration<double, std::milli>(drawn - frame.start).count();
            frame.samples->push_back(TFrameSample{work, frame.cpuMs});
            mBusy = false;
            mIdle.notify_all();
        }
        SDL_GL_MakeCurrent(mWindow, nullptr);
        SDL_TLSCleanup();
    }

    SDL_Window* mWindow = nullptr;
    SDL_GLContext mContext = nullptr;
    std::thread mThread;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mIdle;
    std::deque<TPending> mPending;
    bool mBusy = false;
    bool mStopping = false;
};

TFenceWatcher gWatcher;

// CPU time so far of the software driver's drawing threads, in milliseconds
// (0 on drivers without them): the drawing work itself, less sensitive than
// the frame times to other programs on the machine.
double DriverThreadsCpuMs() {
    double total = 0.0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        char name[64] = {};
        FILE* comm = std::fopen((task.path() / "comm").c_str(), "r");
        if (!comm) continue;
        const bool driver = std::fgets(name, sizeof name, comm) && std::strncmp(name, "llvmpipe", 8) == 0;
        std::fclose(comm);
        FILE* stat = driver ? std::fopen((task.path() / "schedstat").c_str(), "r") : nullptr;
        if (!stat) continue;
        unsigned long long ns = 0;
        if (std::fscanf(stat, "%llu", &ns) == 1) total += double(ns) / 1e6;
        std::fclose(stat);
    }
    return total;
}

// Driver thread time at the start of each workload's measured frames, and
// after its last one was drawn.
std::vector<double> gDriverCpuStart;
std::vector<double> gDriverCpuEnd;

void CloseFrame() {
    if (!gFrameOpen) return;
    gFrameOpen = false;
    if (gCurrent >= gPlan.size() || gFrameInWorkload <= gOptions.warmup) return;
    const double cpu = ThreadCpuMs() - gFrameCpuStart;
    gLastFrameCpu = cpu;
    const GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    gWatcher.Watch(fence, gFrameStart, cpu, &gSamples[gCurrent]);
}

}  // namespace

// The host swaps through SDL; defined here, the swap of this program comes
// through this function, which hands the measured frame to the watcher once
// the real swap has returned. The host itself stays as a game runs it.
extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    using TSwap = void (*)(SDL_Window*);
    static const TSwap real = reinterpret_cast<TSwap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (real) real(window);
    CloseFrame();
}

namespace {

// A soft-edged disc, white tinted by colour, alpha from the edge.
std::vector<uint32_t> DiscPixels(uint32_t color) {
    std::vector<uint32_t> pixels(size_t(kSide) * kSide);
    const float middle = (kSide - 1) / 2.0f;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const float d = std::hypot(float(x) - middle, float(y) - middle) / (kSide / 2.0f);
            const float a = std::min(std::max((1.0f - d) * 4.0f, 0.0f), 1.0f);
            const uint32_t shade = uint32_t(255 - std::min(int(d * 96), 95));
            const uint32_t r = (color >> 16 & 0xFF) * shade / 255;
            const uint32_t g = (color >> 8 & 0xFF) * shade / 255;
            const uint32_t b = (color & 0xFF) * shade / 255;
            pixels[size_t(y) * kSide + x] = uint32_t(a * 255.0f) << 24 | r << 16 | g << 8 | b;
        }
    }
    return pixels;
}

bool WritePicture(const std::string& path, uint32_t color) {
    std::vector<uint32_t> pixels = DiscPixels(color);
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = kSide;
    image.height = kSide;
    image.format = PNG_FORMAT_BGRA;
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), kSide * 4, nullptr) != 0;
}

// A throw-away resources folder with the pictures, and a home for the user folders.
class THostFolders {
public:
    THostFolders() {
        char pattern[] = "/tmp/ks50-frame-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) return;
        mRoot = made;
        const std::string assets = mRoot + "/res/assets";
        std::filesystem::create_directories(assets + "/bench");
        std::filesystem::create_directories(mRoot + "/home");
        FILE* settings = std::fopen((assets + "/settings.xml").c_str(), "w");
        if (!settings) return;
        std::fputs("<settings><gamename>FrameBench</gamename><publisher>Bench</publisher></settings>\n",
                   settings);
        std::fclose(settings);
        ok = WritePicture(assets + "/bench/sprite.png", 0xFFFFD080u) &&
             WritePicture(assets + "/bench/sprite2.png", 0xFF80D0FFu);
        for (int i = 0; i < kAtlasMembers && ok; ++i) {
            const uint32_t color = 0xFF404040u | (uint32_t(i) * 2654435761u & 0x00BFBFBFu);
            ok = WritePicture(assets + "/bench/m" + std::to_string(i) + ".png", color) &&
                 WritePicture(assets + "/bench/o" + std::to_string(i) + ".png", color);
        }
        setenv("KS50_RESOURCES", (mRoot + "/res").c_str(), 1);
        setenv("HOME", (mRoot + "/home").c_str(), 1);
    }
    ~THostFolders() {
        if (mRoot.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(mRoot, ignored);
    }

    bool ok = false;

private:
    std::string mRoot;
};

void Quit() {
    if (TPlatform* platform = TPlatform::GetInstance()) platform->Quit();
}

boost::shared_ptr<TTexture> LoadedTexture(const char* name) {
    boost::shared_ptr<TTexture> texture = TTexture::Get(name);
    // Waits for the load.
    if (!texture || texture->GetWidth() != kSide) return boost::shared_ptr<TTexture>();
    return texture;
}

bool OnInit(const char*) {
    TPlatform::GetInstance()->SetDisplayMode(kScreenWidth, kScreenHeight, false, false, 0);
    gPicture = LoadedTexture("bench/sprite");
    gSecondPicture = LoadedTexture("bench/sprite2");
    str name("bench-atlas");
    const Clock::time_point buildStart = Clock::now();
    gAtlas = TTextureAtlas::Create(name);
    for (int i = 0; i < kAtlasMembers; ++i) TTextureAtlas::AddImage(gAtlas, str::sprintf("bench/m%d", i));
    TTextureAtlas::LoadMembers(gAtlas, true);
    const double buildMs = std::chrono::duration<double, std::milli>(Clock::now() - buildStart).count();
    for (int i = 0; i < kAtlasMembers; ++i) {
        boost::shared_ptr<TTexture> member = TTexture::Get(str::sprintf("bench/m%d", i));
        if (member) gMembers.push_back(member);
    }
    for (int i = 0; i < kAtlasMembers; ++i) {
        if (boost::shared_ptr<TTexture> texture = LoadedTexture(str::sprintf("bench/o%d", i).c_str()))
            gDistinct.push_back(texture);
    }
    if (!gPicture || !gSecondPicture || gMembers.size() != size_t(kAtlasMembers) ||
        gDistinct.size() != size_t(kAtlasMembers) || gAtlas->GetPages().size() != 1) {
        std::fprintf(stderr, "frame_bench: the pictures or the one-page atlas could not be made\n");
        gFailed = true;
        return false;
    }
    const boost::shared_ptr<TTexture> page = gAtlas->GetPages()[0];
    std::printf("atlas of %d members built in %.1f ms (one %d x %d page)\n", kAtlasMembers, buildMs,
                page->GetWidth(), page->GetHeight());
    if (!gWatcher.Start()) {
        std::fprintf(stderr, "frame_bench: no context to wait for the frames on\n");
        gFailed = true;
        return false;
    }
    return true;
}

void BuildSprites(const TWorkload& workload) {
    gSprites.clear();
    gRoot = TSprite::Create(0);
    for (int i = 0; i < workload.sprites; ++i) {
        boost::shared_ptr<TTexture> texture = gPicture;
        if (workload.source == TSource::kTwo && i % 2) texture = gSecondPicture;
        if (workload.source == TSource::kAtlas) texture = gMembers[size_t(i) % gMembers.size()];
        if (workload.source == TSource::kDistinct) texture = gDistinct[size_t(i) % gDistinct.size()];
        if (workload.source == TSource::kOneMember) texture = gMembers[0];
        boost::shared_ptr<TSprite> sprite = TSprite::Create(0, texture);
        gRoot->AddChild(sprite);
        gSprites.push_back(sprite);
    }
    gMotionFrame = 0;
}

// Every sprite drifts on its own Lissajous path over the whole screen; the
// motion depends on the frame count only, so each run draws the same frames.
void MoveSprites() {
    const float t = float(gMotionFrame) / 60.0f;
    for (size_t i = 0; i < gSprites.size(); ++i) {
        const float k = float(i);
        const float x = kScreenWidth * (0.5f + 0.45f * std::sin(t * (0.3f + 0.0007f * k) + k * 0.37f));
        const float y = kScreenHeight * (0.5f + 0.45f * std::sin(t * (0.4f + 0.0005f * k) + k * 0.61f));
        gSprites[i]->params = TDrawParams(TVec2(x, y), 1.0f, 1.0f, 0);
    }
    ++gMotionFrame;
}

void OnUpdate(float) {
    if (gCurrent >= gPlan.size()) return;
    if (gFrameInWorkload == gOptions.warmup + gOptions.frames) {
        // The next workload starts from an idle driver.
        gWatcher.Drain();
        gDriverCpuEnd[gCurrent] = DriverThreadsCpuMs();
        ++gCurrent;
        gFrameInWorkload = 0;
        gRoot.reset();
        gSprites.clear();
        if (gCurrent >= gPlan.size()) {
            Quit();
            return;
        }
    }
    if (gFrameInWorkload == 0) BuildSprites(*gPlan[gCurrent]);
    if (gFrameInWorkload == gOptions.warmup) {
        gWatcher.Drain();
        gDriverCpuStart[gCurrent] = DriverThreadsCpuMs();
    }
    ++gFrameInWorkload;
    const double cpuNow = ThreadCpuMs();
    if (gLastFrameCpu >= 0.0 && gFrameInWorkload > gOptions.warmup + 1) {
        const double frame = cpuNow - gFrameCpuStart;
        gLoopSamples[gCurrent].push_back(TLoopSample{frame, frame - gLastFrameCpu});
    }
    gLastFrameCpu = -1.0;
    gFrameOpen = true;
    gFrameStart = Clock::now();
    gFrameCpuStart = cpuNow;
    MoveSprites();
}

void OnDraw() {
    TRenderer* renderer = TRenderer::GetInstance();
    if (!renderer->BeginDraw()) return;
    renderer->SetViewport(TRect(0, 0, kScreenWidth, kScreenHeight));
    {
        T2dScope scope;
        T2dScope::Begin(scope);
        renderer->FillRect(TRect(0, 0, kScreenWidth, kScreenHeight), TVec4(0.1f, 0.12f, 0.18f, 1.0f));
        if (gRoot) gRoot->Draw(TDrawParams(), -1);
        T2dScope::End(scope);
    }
    renderer->EndDraw(true);
}

int OnEvent(TEvent*) { return 0; }

void OnShutdown() {
    gWatcher.Drain();
    gWatcher.Stop();
    gRoot.reset();
    gSprites.clear();
    gMembers.clear();
    gDistinct.clear();
    gPicture.reset();
    gSecondPicture.reset();
    gAtlas.reset();
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(std::ceil(p * double(values.size())) - 1));
    return values[index];
}

void Report() {
    std::printf("%-20s %7s %10s %10s %10s %7s %10s %10s %10s %10s\n", "workload", "frames", "median_ms",
                "p95_ms", "worst_ms", "worst/m", "cpu_ms", "frame_cpu", "loop_cpu", "raster_ms");
    for (size_t i = 0; i < gPlan.size(); ++i) {
        std::vector<double> work, cpu, frameCpu, loopCpu;
        for (const TFrameSample& s : gSamples[i]) {
            work.push_back(s.workMs);
            cpu.push_back(s.cpuMs);
        }
        for (const TLoopSample& s : gLoopSamples[i]) {
            frameCpu.push_back(s.frameCpuMs);
            loopCpu.push_back(s.overheadMs);
        }
        const double median = Percentile(work, 0.5);
        const double worst = work.empty() ? 0.0 : *std::max_element(work.begin(), work.end());
        const double raster =
            work.empty() ? 0.0 : (gDriverCpuEnd[i] - gDriverCpuStart[i]) / double(work.size());
        std::printf("%-20s %7zu %10.2f %10.2f %10.2f %7.2f %10.2f %10.2f %10.3f %10.2f\n", gPlan[i]->name,
                    work.size(), median, Percentile(work, 0.95), worst, median > 0 ? worst / median : 0.0,
                    Percentile(cpu, 0.5), Percentile(frameCpu, 0.5), Percentile(loopCpu, 0.5), raster);
    }
}

bool ParseOptions(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto value = [&argument](const char* name) -> const char* {
            const size_t length = std::strlen(name);
            return argument.compare(0, length, name) == 0 ? argument.c_str() + length : nullptr;
        };
        if (const char* v = value("--frames=")) {
            gOptions.frames = std::max(1, std::atoi(v));
        } else if (const char* v = value("--warmup=")) {
            gOptions.warmup = std::max(0, std::atoi(v));
        } else if (const char* v = value("--only=")) {
            gOptions.only = v;
        } else {
            std::fprintf(stderr, "usage: %s [--frames=N] [--warmup=N] [--only=NAME]\n", argv[0]);
            return false;
        }
    }
    for (const TWorkload& workload : kWorkloads) {
        if (gOptions.only.empty() || gOptions.only == workload.name) gPlan.push_back(&workload);
    }
    gSamples.resize(gPlan.size());
    gLoopSamples.resize(gPlan.size());
    gDriverCpuStart.assign(gPlan.size(), 0.0);
    gDriverCpuEnd.assign(gPlan.size(), 0.0);
    return !gPlan.empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (!ParseOptions(argc, argv)) return 2;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    THostFolders folder;
    if (!folder.ok) {
        std::fprintf(stderr, "frame_bench: the pictures could not be written\n");
        return 1;
    }
    TPlatform::LoadSettings();
    const char* const arguments[] = {argv[0]};
    const int status = MacMain(1, arguments, &OnInit, &OnEvent, &OnDraw, &OnUpdate, &OnShutdown);
    if (gFailed || status != 0) return 1;
    Report();
    return 0;
}
