// The engine host: a minimal game on the real SDL host that logs its
// callbacks to standard output, one line each, so scripts can check the
// engine's start-up, frame loop, input and teardown from outside.
//
//   init <command line>          cheatcode <code>       (when one was given)
//   update <elapsed seconds>     draw                   (with --trace-frames)
//   pixel <r> <g> <b>                                   (with --probe)
//   event <kind> <param> <x> <y> <flags>
//   window <x11 window id or 0> <width> <height>        (first update)
//   rate <updates in the last second>                  (with --trace-frames)
//   wall <init to last update> <start to shutdown>      (seconds, at shutdown)
//   sound <duration> | sound missing                    (in init, with --sound)
//   sound event <kind>                                  (the sound's end-of-play notification)
//   shutdown
//   windows ready   click <window> <x> <y>   destroyed <window>
//   tasks cleared <with|after> the windows              (with --windows)
//   widgets ready   at <widget> <x> <y>   message ...   (with --widgets, see widgetdialog.h)
//   mainloop started   at <window> <x> <y>              (with --mainloop)
//
// Options (other arguments are left to the command line):
//   --trace-frames     log every update and draw, and the update rate
//   --cursor           in init, an image cursor of 16 x 16 (top half red, bottom half blue,
//                      hot spot 3, 5)
//   --ticks=N          quit after N updates
//   --seconds=S        quit after S seconds of updates at 60 a second (S x 60 updates): counted by
//                      the host, so a busy machine stretches the run but never cuts it short
//   --quit-key=K       quit on a key-down with engine key code K
//   --close-key=K      on a key-down with code K, post a window-close request to the view
//   --inject-close=N   post a window-close request after the Nth update
//   --inject-quit=N    post a system quit request after the Nth update
//   --quit-on-close    a close request quits (play mode)
//   --signal=N         the process sends itself SIGTERM after the Nth update (repeatable)
//   --signal-clock     the quit signals' handler reads the updates as its clock (60 a second), so
//                      the time between two signals is counted in updates
//   --fixed-step       the host's clock moves 1/60 s an update and updates follow each other at once
//   --init-fails       init answers false
//   --throw-in-update=N  the Nth update throws
//   --nowindow=V       the "nowindow" setting, set before the engine starts
//   --probe            log the centre pixel after the first draw
//   --pump-in-init     init runs the event loop for a while (a network wait), then logs "pumped"
//   --demo             set the 1024 x 768 display mode like a game and draw fills and textured
//                      quads through the renderer, and two images of the data folder's
//                      demo.bwp pack: demo/panel (PNG) and demo/lamp (JPEG with its mask)
//   --text             set the 1024 x 768 display mode and draw the tagged text paragraph on a white
//                      panel at (100, 150), with the debug overlay on
//   --screenshot=FILE  after the 10th draw, write the frame as a binary PPM (logs "screenshot FILE")
//   --state=KEY=VALUE  set a game state in init, in the order given (repeatable)
//   --windows          set the 1024 x 768 display mode and build, on the screen window (dark
//                      grey), a red window (100,100)-(500,400) under a green one
//                      (300,250)-(700,550), and push a blue modal window (560,420)-(960,720)
//                      with a yellow button (20,20)-(120,70) that closes it; every event goes
//                      to the window manager, which updates and draws the frame
//   --sound=NAME       in init, play the sound NAME of the data folder once and listen for its end
//   --quit-after-sound=S  quit S x 60 updates after the update that heard the end of that sound
//   --widgets          set the 1024 x 768 display mode and push a dialog of widgets built in code
//                      (widgetdialog.h); events, updates and draws go to the window manager
//   --particles=NAME   set the 1024 x 768 display mode and run the particle description NAME of the
//                      data folder: two seconds of it in init (logs "particles <live count>"), then
//                      one update per frame, drawn at (0, 0)
//   --items=NAME       set the 1024 x 768 display mode and run the visual items, animations and
//                      parallax layers of the definition NAME of the sample items (itemsdemo.h):
//                      updated and drawn every frame, a mouse-down logs the set under it
//   --effects          set the 1024 x 768 display mode and run the game's effects over a fill
//                      (effectsdemo.h): a fade from black on the left half, a white flash on the
//                      right half and a trail of sparkles from the data folder's
//                      "particles/trail.lua"
//   --dialogs=NAME     set the 1024 x 768 display mode and show a dialog content of the sample data
//                      in the sample dialogue surface over a fill (dialogsdemo.h): "yesno", "info", "options",
//                      "rules", "score", "credits" or "bonus"
//   --hud=NAME         set the 1024 x 768 display mode and show the sample HUD over a known game
//                      state in a given mode, with the info window open for "info" (huddemo.h):
//                      "scene", "board" or "info"; "inventory" opens the bar over a file icon, a
//                      bag and an item at 2/5, "list" shows the sample room's collect list
//   --mainloop         set the 1024 x 768 display mode and run the data folder's
//                      "scripts/mainloop.lua" in the window script, as a game does; events,
//                      updates and draws then go to the window manager
//   --model=NAME       set the 1024 x 768 display mode and draw the first model of the model file
//                      NAME, posed by its first animation, under a fixed perspective (modeldemo.h)
//   --model-time=S     the time of that pose in seconds (0 by default)
//   --fullscreen-switch=N  with --windows: the display is asked for full screen at 1024 x 768 in
//                      init, as the game starts, and again after the Nth update, as Options' box
//                      does; logs "fullscreen switch <answer> now <full screen>" and the window,
//                      recolours the screen window, and logs "frame <r g b> <r g b>" (the
//                      pixels at (50, 50) and (150, 150)) for the next three draws
//
// Every event is offered to the debug Lua console first (F4 in cheat mode).

#include <GL/gl.h>
#include <SDL.h>
#include <SDL_syswm.h>
// X11's close-down mode of that name would hide the window manager's DestroyAll.
#undef DestroyAll

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/files/TFile.h"
#include "core/foundation/TEvent.h"
#include "core/foundation/TGameState.h"
#include "core/foundation/TMessage.h"
#include "core/foundation/TPlatform.h"
#include "core/foundation/TTask.h"
#include "core/particles/TLuaParticleSystem.h"
#include "core/render/TRenderer.h"
#include "core/sound/TSound.h"
#include "core/sound/TSoundInstance.h"
#include "core/text/TTextGraphic.h"
#include "core/texture/TSurfaceTexture.h"
#include "core/window/TModalWindow.h"
#include "core/window/TScreen.h"
#include "core/window/TWindowManager.h"
#include "core/winscript/TLuaConsole.h"
#include "core/winscript/TWindowScript.h"
#include "platform/MacMain.h"
#include "platform/TDisplay.h"
#include "platform/TGLView.h"
#include "platform/TPlatformData.h"
#include "platform/TQuitSignals.h"
#include "platform/TSdlApplication.h"
#include "support/TextParagraph.h"
#include "implementation/FontManager.h"
#include "HostProbes.h"
#include "dialogsdemo.h"
#include "huddemo.h"
#include "effectsdemo.h"
#include "itemsdemo.h"
#include "modeldemo.h"
#include "widgetdialog.h"

using namespace KS50;

namespace {

using Clock = std::chrono::steady_clock;

struct TOptions {
    long ticks = -1;
    // The budget of --seconds in updates; -1 none.
    long secondsUpdates = -1;
    long quitKey = -1;
    long closeKey = -1;
    long injectClose = -1;
    long injectQuit = -1;
    bool quitOnClose = false;
    std::vector<long> signals;
    bool initFails = false;
    long throwInUpdate = -1;
    const char* nowindow = nullptr;
    bool probe = false;
    bool pumpInInit = false;
    bool demo = false;
    bool text = false;
    const char* screenshot = nullptr;
    std::vector<const char*> states;
    bool traceFrames = false;
    bool cursor = false;
    bool windows = false;
    const char* sound = nullptr;
    double quitAfterSound = -1.0;
    bool widgets = false;
    const char* particles = nullptr;
    const char* items = nullptr;
    bool effects = false;
    const char* dialogs = nullptr;
    const char* hud = nullptr;
    bool mainloop = false;
    const char* model = nullptr;
    double modelTime = 0.0;
    long fullScreenSwitch = -1;
};

TOptions gOptions;
Clock::time_point gStart;
Clock::time_point gInitAt;
Clock::time_point gLastUpdateAt;
Clock::time_point gRateSince;
long gUpdates = 0;
// The same count, for a signal handler.
std::atomic<long> gUpdatesSeen{0};
int64_t UpdatesClockMs() { return gUpdatesSeen.load() * 1000 / 60; }
long gUpdatesAtRate = 0;
bool gProbed = false;
bool gWindowLogged = false;
long gDraws = 0;
// The draw count when the full-screen switch was made; -1 before it.
long gSwitchedAtDraw = -1;
boost::shared_ptr<TSurfaceTexture> gDemoTexture;
boost::shared_ptr<TTexture> gPackPanel;
boost::shared_ptr<TTexture> gPackLamp;
std::unique_ptr<TTextGraphic> gParagraph;
std::unique_ptr<TLuaParticleSystem> gParticles;
constexpr int kPanelX = 100;
constexpr int kPanelY = 150;
boost::shared_ptr<TSoundInstance> gSound;
// Set by the sound's notification; the update that saw it first.
std::atomic<bool> gSoundEnded{false};
long gSoundEndedUpdate = -1;

using host_probes::Line;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

using host_probes::Option;

void ParseOptions(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* value = nullptr;
        if (Option(argv[i], "--ticks", &value))
            gOptions.ticks = std::atol(value);
        else if (Option(argv[i], "--seconds", &value))
            gOptions.secondsUpdates = std::lround(std::atof(value) * 60.0);
        else if (Option(argv[i], "--quit-key", &value))
            gOptions.quitKey = std::atol(value);
        else if (Option(argv[i], "--close-key", &value))
            gOptions.closeKey = std::atol(value);
        else if (Option(argv[i], "--inject-close", &value))
            gOptions.injectClose = std::atol(value);
        else if (Option(argv[i], "--inject-quit", &value))
            gOptions.injectQuit = std::atol(value);
        else if (Option(argv[i], "--quit-on-close", &value))
            gOptions.quitOnClose = true;
        else if (Option(argv[i], "--signal-clock", &value))
            TQuitSignals::SetClock(&UpdatesClockMs);
        else if (Option(argv[i], "--signal", &value))
            gOptions.signals.push_back(std::atol(value));
        else if (Option(argv[i], "--fixed-step", &value))
            TSdlApplication::SetFixedStep(true);
        else if (Option(argv[i], "--init-fails", &value))
            gOptions.initFails = true;
        else if (Option(argv[i], "--throw-in-update", &value))
            gOptions.throwInUpdate = std::atol(value);
        else if (Option(argv[i], "--nowindow", &value))
            gOptions.nowindow = value;
        else if (Option(argv[i], "--probe", &value))
            gOptions.probe = true;
        else if (Option(argv[i], "--pump-in-init", &value))
            gOptions.pumpInInit = true;
        else if (Option(argv[i], "--demo", &value))
            gOptions.demo = true;
        else if (Option(argv[i], "--text", &value))
            gOptions.text = true;
        else if (Option(argv[i], "--screenshot", &value))
            gOptions.screenshot = value;
        else if (Option(argv[i], "--cursor", &value))
            gOptions.cursor = true;
        else if (Option(argv[i], "--trace-frames", &value))
            gOptions.traceFrames = true;
        else if (Option(argv[i], "--windows", &value))
            gOptions.windows = true;
        else if (Option(argv[i], "--widgets", &value))
            gOptions.widgets = true;
        else if (Option(argv[i], "--state", &value))
            gOptions.states.push_back(value);
        else if (Option(argv[i], "--sound", &value))
            gOptions.sound = value;
        else if (Option(argv[i], "--quit-after-sound", &value))
            gOptions.quitAfterSound = std::atof(value);
        else if (Option(argv[i], "--particles", &value))
            gOptions.particles = value;
        else if (Option(argv[i], "--items", &value))
            gOptions.items = value;
        else if (Option(argv[i], "--model-time", &value))
            gOptions.modelTime = std::atof(value);
        else if (Option(argv[i], "--model", &value))
            gOptions.model = value;
        else if (Option(argv[i], "--effects", &value))
            gOptions.effects = true;
        else if (Option(argv[i], "--dialogs", &value))
            gOptions.dialogs = value;
        else if (Option(argv[i], "--hud", &value))
            gOptions.hud = value;
        else if (Option(argv[i], "--mainloop", &value))
            gOptions.mainloop = true;
        else if (Option(argv[i], "--fullscreen-switch", &value))
            gOptions.fullScreenSwitch = std::atol(value);
    }
}

bool gMainLoop = false;
TLuaConsole gConsole;

bool UsesWindowManager() { return gOptions.windows || gOptions.widgets || gMainLoop; }

void Quit() {
    if (TPlatform* platform = TPlatform::GetInstance()) platform->Quit();
}

// Goes through SDL's queue like a close button press would.
void PostWindowClose() { host_probes::PostWindowEvent(SDL_WINDOWEVENT_CLOSE); }

void PostQuit() {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

void LogWindow() {
    const std::string window = host_probes::DescribeWindow();
    if (!window.empty()) Line("%s", window.c_str());
}

// A 64 x 64 picture drawn through Lock: four coloured quarters and a
// half-transparent diagonal band.
void MakeDemoTexture() {
    gDemoTexture = TSurfaceTexture::CreateBlank(64, 64, true, 0, false, true);
    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (!gDemoTexture || !gDemoTexture->Lock(&pixels, &pitch, 2)) {
        Line("demo texture failed");
        return;
    }
    const uint32_t quarters[4] = {0xFFE04040u, 0xFF40C040u, 0xFF4060E0u, 0xFFF0D020u};
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            uint32_t color = quarters[(y / 32) * 2 + x / 32];
            if (std::abs(x - y) < 4) color = 0x80FFFFFFu;
            pixels[y * pitch + x] = color;
        }
    }
    gDemoTexture->Unlock();
}

void SetDemoCursor() {
    boost::shared_ptr<TSurfaceTexture> image = TSurfaceTexture::CreateBlank(16, 16, true, 0, false, true);
    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (!image || !image->Lock(&pixels, &pitch, 2)) {
        Line("cursor texture failed");
        return;
    }
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) pixels[y * pitch + x] = y < 8 ? 0xFFFF0000u : 0xFF0000FFu;
    }
    image->Unlock();
    // The display keeps its own copy of the picture.
    GetDisplay()->SetCursorImage(image.get(), TPoint(3, 5));
    Line("cursor set");
}

void DrawDemo() {
    TRenderer* renderer = TRenderer::GetInstance();
    if (!renderer->BeginDraw()) return;
    // The window manager's screen window does this in the game.
    renderer->SetViewport(TRect(0, 0, 1024, 768));
    {
        T2dScope scope;
        T2dScope::Begin(scope);
        renderer->FillRect(TRect(0, 0, 1024, 768), TVec4(0.12f, 0.14f, 0.2f, 1.0f),
                           boost::shared_ptr<TTexture>());
        renderer->FillRect(TRect(40, 40, 240, 140), TVec4(0.9f, 0.3f, 0.2f, 1.0f),
                           boost::shared_ptr<TTexture>());
        renderer->FillRect(TRect(260, 40, 460, 140), TVec4(0.2f, 0.7f, 0.3f, 1.0f),
                           boost::shared_ptr<TTexture>());
        // Loaded on the loader thread; the first draw waits for them.
        if (gPackPanel) gPackPanel->Draw(200.0f, 600.0f, 1.0f, 1.0f, 0.0f, 0);
        if (gPackLamp) gPackLamp->Draw(600.0f, 600.0f, 1.0f, 1.0f, 0.0f, 0);
        if (gDemoTexture) {
            const float spin = static_cast<float>(gDraws) * 0.02f;
            for (int i = 0; i < 6; ++i) {
                gDemoTexture->Draw(120.0f + 150.0f * i, 400.0f, 1.0f - 0.12f * i, 1.0f + 0.25f * i,
                                   spin * (i % 2 ? 1.0f : -1.0f), 0);
            }
        }
        T2dScope::End(scope);
    }
    renderer->EndDraw(true);
}

// A window of class Base filled with one colour, logging the clicks it takes
// and its end. Given a modal window, a click closes that window.
template <class Base>
class TColourWindow : public Base {
public:
    TColourWindow(const char* name, const TRect& rect, const TVec4& colour, TModalWindow* closes = nullptr)
        : mColour(colour), mCloses(closes) {
        this->SetName(name);
        this->SetPosition(rect.left, rect.top);
        this->SetSize(rect.Width(), rect.Height());
    }
    ~TColourWindow() override { Line("destroyed %s", this->GetName().c_str()); }
    void Draw() override { TRenderer::GetInstance()->FillRect(this->GetLocalRect(), mColour); }
    bool OnMouseDown(TPoint* point) override {
        Line("click %s %d %d", this->GetName().c_str(), point->x, point->y);
        if (mCloses) {
            TWindowManager::GetInstance()->PostMessage(
                new TMessage(TMessage::kCloseWindow, mCloses->GetUniqueName(), this));
        }
        return true;
    }

private:
    TVec4 mColour;
    TModalWindow* mCloses;
};

// Says at its end whether the window manager was still there: the facade
// deletes it before it clears the platform's tasks.
class TTeardownWatch : public TTask {
public:
    ~TTeardownWatch() override {
        Line("tasks cleared %s the windows", TWindowManager::GetInstance() ? "with" : "after");
    }
    bool Run() override { return true; }
};

void BuildWindows() {
    TPlatform* platform = TPlatform::GetInstance();
    platform->SetDisplayMode(1024, 768, gOptions.fullScreenSwitch >= 0, false, 0);
    TWindowManager* manager = TWindowManager::GetInstance();
    TScreen* screen = manager->GetScreen();
    screen->SetColor(TVec4(0.1f, 0.1f, 0.1f, 1.0f));
    screen->AddChild(new TColourWindow<TWindow>("red", TRect(100, 100, 500, 400), TVec4(1, 0, 0, 1)), true);
    screen->AddChild(new TColourWindow<TWindow>("green", TRect(300, 250, 700, 550), TVec4(0, 1, 0, 1)), true);
    TModalWindow* dialog =
        new TColourWindow<TModalWindow>("dialog", TRect(560, 420, 960, 720), TVec4(0, 0, 1, 1));
    manager->PushModal(dialog);
    dialog->AddChild(new TColourWindow<TWindow>("close", TRect(20, 20, 120, 70), TVec4(1, 1, 0, 1), dialog),
                     true);
    platform->AddTask(new TTeardownWatch());
    Line("windows ready");
}

// The switch Options' box makes; the screen's new colour must show in the next frames.
void SwitchToFullScreen() {
    TPlatform* platform = TPlatform::GetInstance();
    const bool switched = platform->SetFullScreen(true);
    Line("fullscreen switch %d now %d", switched ? 1 : 0, platform->IsFullScreen() ? 1 : 0);
    LogWindow();
    TWindowManager::GetInstance()->GetScreen()->SetColor(TVec4(0.8f, 0.6f, 0.2f, 1.0f));
    gSwitchedAtDraw = gDraws;
}

// Read back from the frame being drawn, rows counted from the top.
void LogFramePixels() {
    unsigned char rgba[2][4] = {};
    const int points[2][2] = {{50, 50}, {150, 150}};
    for (int i = 0; i < 2; ++i)
        glReadPixels(points[i][0], 767 - points[i][1], 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba[i]);
    Line("frame %d %d %d %d %d %d", rgba[0][0], rgba[0][1], rgba[0][2], rgba[1][0], rgba[1][1], rgba[1][2]);
}

void DrawText() {
    namespace tp = text_paragraph;
    TRenderer* renderer = TRenderer::GetInstance();
    if (!renderer->BeginDraw()) return;
    renderer->SetViewport(TRect(0, 0, 1024, 768));
    {
        T2dScope scope;
        T2dScope::Begin(scope);
        renderer->FillRect(
            TRect(kPanelX, kPanelY, kPanelX + tp::kImageWidth - 1, kPanelY + tp::kImageHeight - 1),
            TVec4(1, 1, 1, 1), boost::shared_ptr<TTexture>());
        gParagraph->Draw(TVec2(kPanelX + tp::kLeft, kPanelY + tp::kTop), tp::kBoxHeight, 1.0f, 1.0f,
                         boost::shared_ptr<TTexture>());
    }
    renderer->EndDraw(true);
}

void StartParticles() {
    TPlatform::GetInstance()->SetDisplayMode(1024, 768, false, false, 0);
    gParticles.reset(new TLuaParticleSystem());
    if (!gParticles->Load(gOptions.particles)) {
        Line("particles failed %s", gOptions.particles);
        gParticles.reset();
        return;
    }
    // A running start, so the first frames show the whole effect.
    for (int i = 0; i < 120; ++i) gParticles->Update(16);
    Line("particles %u", gParticles->GetParticleCount());
}

void DrawParticles() {
    TRenderer* renderer = TRenderer::GetInstance();
    if (!renderer->BeginDraw()) return;
    renderer->SetViewport(TRect(0, 0, 1024, 768));
    {
        T2dScope scope;
        if (T2dScope::Begin(scope)) {
            // A night sky, so the additive sparks show their colours.
            renderer->FillRect(TRect(0, 0, 1024, 768), TVec4(0.04f, 0.05f, 0.1f, 1.0f));
            gParticles->Draw(TVec3());
        }
    }
    renderer->EndDraw(true);
}

// Binary PPM of the current frame, top row first.
void WriteScreenshot(const char* path) {
    if (host_probes::WriteScreenshot(path)) Line("screenshot %s", path);
}

// Logs the notifications of the sound the host plays.
class TSoundLogger : public TSoundCallBack {
public:
    void OnSoundEvent(const boost::shared_ptr<TSoundInstance>&, int kind) override {
        Line("sound event %d", kind);
        if (kind != 1) return;
        gSoundEnded = true;
    }
};
TSoundLogger gSoundLogger;

void PlaySound(const char* name) {
    boost::shared_ptr<TSound> sound = TSound::Get(name, true);
    gSound = sound ? sound->Play(false) : boost::shared_ptr<TSoundInstance>();
    if (!gSound) {
        Line("sound missing");
        return;
    }
    gSound->SetCallBack(&gSoundLogger);
    Line("sound %.3f", sound->GetDuration());
}

// The game's way in: the main-loop script runs in the window script and opens
// its first dialog.
void RunMainLoop() {
    TPlatform::GetInstance()->SetDisplayMode(1024, 768, false, false, 0);
    TWindowManager* manager = TWindowManager::GetInstance();
    gMainLoop = manager->GetScript()->RunScript("scripts/mainloop.lua");
    Line("mainloop %s", gMainLoop ? "started" : "failed");
    TModalWindow* top = manager->GetTopModalWindow();
    if (!top) return;
    for (TWindow* child : top->GetChildren()) {
        const TRect r = child->GetScreenRect();
        Line("at %s %d %d", child->GetName().c_str(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
}

bool OnInit(const char* commandLine) {
    host_probes::KeepLoadedLibraries();
    gInitAt = Clock::now();
    gRateSince = gInitAt;
    Line("init %s", commandLine);
    const str cheat = TPlatform::GetConfig("cheatcode");
    if (cheat.byteLength() > 0) Line("cheatcode %s", cheat.c_str());
    for (const char* state : gOptions.states) {
        const char* equals = std::strchr(state, '=');
        TGameState* store = TGameState::GetInstance();
        if (!equals || !store) continue;
        store->SetState(str(state, static_cast<int>(equals - state)), str(equals + 1));
    }
    if (gOptions.pumpInInit) {
        TSdlApplication::PumpRunLoop();
        Line("pumped");
    }
    if (gOptions.cursor) SetDemoCursor();
    if (gOptions.demo) {
        TPlatform::GetInstance()->SetDisplayMode(1024, 768, false, false, 0);
        MakeDemoTexture();
        gPackPanel = TTexture::Get("demo/panel");
        gPackLamp = TTexture::Get("demo/lamp");
        if (!gPackPanel || !gPackLamp) Line("demo pack images missing");
    }
    if (gOptions.windows) BuildWindows();
    if (gOptions.widgets) {
        TPlatform::GetInstance()->SetDisplayMode(1024, 768, false, false, 0);
        widget_dialog::Build();
    }
    if (gOptions.particles) StartParticles();
    if (gOptions.items) {
        TPlatform::GetInstance()->SetDisplayMode(1024, 768, false, false, 0);
        items_demo::Build(gOptions.items);
    }
    if (gOptions.effects) {
        TPlatform::GetInstance()->SetDisplayMode(1024, 768, false, false, 0);
        effects_demo::Build();
    }
    if (gOptions.dialogs) {
        TPlatform::GetInstance()->SetDisplayMode(1024, 768, false, false, 0);
        dialogs_demo::Build(gOptions.dialogs);
    }
    if (gOptions.hud) {
        TPlatform::GetInstance()->SetDisplayMode(1024, 768, false, false, 0);
        hud_demo::Build(gOptions.hud);
    }
    if (gOptions.model) {
        TPlatform::GetInstance()->SetDisplayMode(1024, 768, false, false, 0);
        model_demo::Build(gOptions.model, static_cast<float>(gOptions.modelTime));
    }
    if (gOptions.text) {
        namespace tp = text_paragraph;
        TPlatform::GetInstance()->SetDisplayMode(1024, 768, false, false, 0);
        gParagraph.reset(
            TTextGraphic::Create(tp::kText, tp::kBoxWidth, tp::kBoxHeight, 0, "", tp::kFontSize, tp::kColor));
        TRenderer::GetInstance()->ToggleDebugInfo();
    }
    if (gOptions.sound) PlaySound(gOptions.sound);
    if (gOptions.mainloop) RunMainLoop();
    return !gOptions.initFails;
}

int OnEvent(TEvent* event) {
    Line("event %u %u %d %d %u", event->type, event->param, event->point.x, event->point.y, event->flags);
    if (event->type == kEventKeyDown) {
        if (static_cast<long>(event->param) == gOptions.quitKey) Quit();
        if (static_cast<long>(event->param) == gOptions.closeKey) PostWindowClose();
    }
    if (event->type == kEventCloseRequest && gOptions.quitOnClose) Quit();
    if (gConsole.HandleEvent(*event)) return 0;
    if (gOptions.items && event->type == kEventMouseDown) items_demo::MouseDown(event->point);
    if (UsesWindowManager()) TWindowManager::GetInstance()->HandleEvent(event);
    return 0;
}

void OnUpdate(float elapsed) {
    const Clock::time_point now = Clock::now();
    gLastUpdateAt = now;
    ++gUpdates;
    gUpdatesSeen.store(gUpdates);
    if (gOptions.traceFrames) Line("update %.3f", elapsed);
    if (!gWindowLogged) {
        gWindowLogged = true;
        LogWindow();
    }
    if (Seconds(now - gRateSince) >= 1.0) {
        if (gOptions.traceFrames) Line("rate %ld", gUpdates - gUpdatesAtRate);
        gUpdatesAtRate = gUpdates;
        gRateSince = now;
    }
    if (UsesWindowManager()) TWindowManager::GetInstance()->Update();
    // At most 30 ms a step, as the game's clocks give; the first update also
    // counts the time init took.
    if (gParticles) gParticles->Update(std::min(static_cast<int32_t>(elapsed * 1000.0f + 0.5f), 30));
    if (gOptions.items) items_demo::Update();
    if (gOptions.effects) effects_demo::Update();
    if (gOptions.dialogs) dialogs_demo::Update();
    if (gOptions.hud) hud_demo::Update();
    if (gUpdates == gOptions.fullScreenSwitch && gOptions.windows) SwitchToFullScreen();
    if (gUpdates == gOptions.throwInUpdate) throw std::runtime_error("update failed on purpose");
    if (gUpdates == gOptions.injectClose) PostWindowClose();
    if (gUpdates == gOptions.injectQuit) PostQuit();
    for (long at : gOptions.signals) {
        if (gUpdates == at) std::raise(SIGTERM);
    }
    if (gUpdates == gOptions.ticks) Quit();
    if (gOptions.secondsUpdates >= 0 && gUpdates >= gOptions.secondsUpdates) Quit();
    if (gSoundEnded && gSoundEndedUpdate < 0) gSoundEndedUpdate = gUpdates;
    if (gSoundEndedUpdate >= 0 && gOptions.quitAfterSound >= 0.0 &&
        gUpdates - gSoundEndedUpdate >= std::lround(gOptions.quitAfterSound * 60.0))
        Quit();
}

void OnDraw() {
    // A colour of its own, so a screenshot tells the game's frame from the black start-up clear.
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ++gDraws;
    if (gOptions.traceFrames) Line("draw");
    if (gOptions.demo) DrawDemo();
    if (UsesWindowManager()) TWindowManager::GetInstance()->Draw();
    if (gParagraph) DrawText();
    if (gParticles) DrawParticles();
    if (gOptions.items) items_demo::Draw();
    if (gOptions.effects) effects_demo::Draw();
    if (gOptions.dialogs) dialogs_demo::Draw();
    if (gOptions.hud) hud_demo::Draw();
    if (gOptions.model) model_demo::Draw();
    if (gOptions.screenshot && gDraws == 10) WriteScreenshot(gOptions.screenshot);
    if (gSwitchedAtDraw >= 0 && gDraws > gSwitchedAtDraw && gDraws <= gSwitchedAtDraw + 3) LogFramePixels();
    if (gOptions.probe && !gProbed) {
        gProbed = true;
        GLint viewport[4] = {0, 0, 1, 1};
        glGetIntegerv(GL_VIEWPORT, viewport);
        unsigned char rgba[4] = {0, 0, 0, 0};
        glReadPixels(viewport[2] / 2, viewport[3] / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        Line("pixel %d %d %d", rgba[0], rgba[1], rgba[2]);
    }
}

void OnShutdown() {
    gConsole.Shutdown();
    host_probes::KeepLoadedLibraries();
    gDemoTexture.reset();
    gPackPanel.reset();
    gPackLamp.reset();
    gParagraph.reset();
    gSound.reset();
    if (gOptions.widgets) widget_dialog::Release();
    gParticles.reset();
    items_demo::Release();
    effects_demo::Release();
    dialogs_demo::Release();
    hud_demo::Release();
    model_demo::Release();
    // The demos share the font script's Lua state; it is closed once they
    // are all gone, so none of its memory outlives the run.
    lantern_works::FontManager::Destroy();
    Line("wall %.3f %.3f", gUpdates > 0 ? Seconds(gLastUpdateAt - gInitAt) : 0.0,
         Seconds(Clock::now() - gStart));
    Line("shutdown");
}

}  // namespace

int main(int argc, char** argv) {
    gStart = Clock::now();
    // Scripts print to the same log, a line at a time.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    TPlatform::LoadSettings();
    ParseOptions(argc, argv);
    if (gOptions.nowindow) TPlatform::SetConfig("nowindow", gOptions.nowindow);
    return MacMain(argc, argv, &OnInit, &OnEvent, &OnDraw, &OnUpdate, &OnShutdown);
}
