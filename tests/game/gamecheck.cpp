// The game's check program: the game's own main sequence and wiring on the
// real SDL host, with the five callbacks wrapped so that scripts can follow
// the start-up and the end from outside, one line each on standard output:
//
//   title <window title>                      after init
//   window-types <registered classes | none>  after init
//   mainloop started | mainloop failed        after init
//   window <x11 window id or 0> <width> <height>   (first update)
//   event <kind> <param> <x> <y> <flags>      before the game sees it
//   running-state <state>                     after an activation event
//   countdown <ms>                            after a close request, and before a --time-up: the HUD's
//                                             time left as the game took it
//   screenshot <file>
//   set <clicked|entered|left> <set>          the game window's container reports a set
//   exchanged <surface> [zoom <x> <y>]        a surface took its layer (a zoom from that origin)
//   dialog <left> <top> <right> <bottom>      the test dialog is shown, at that rectangle
//   hud <call> [...]                          the recording HUD (--hud) was asked for that
//   hud list <item>:<look> ...                the HUD's collect list changed (0 to find, 1 found,
//                                             2 blocked)
//   hud status <text>                         the HUD's status bar shows the text
//   hud to-inventory <item>                   an inventory item flies into the bar
//   inventory-bar <open|closed>               the game's own HUD's inventory bar came to rest open,
//                                             or left that rest
//   status-bar <text>                         the game's own HUD's status bar was given those words
//   inventory <item>:<count>/<total>:<presentation> ...   the carried items changed (--hud;
//                                             presentation 0 in the bar, 1 held)
//   sound <name>                              the game asked for a sound of its database (--hud,
//                                             --sounds)
//   made info <caption>                       the test dialogs (--dialogs) made the info window
//   info shown                                that window became the dialogue layer's content
//   time-up                                   before the scene's TimeUp runs (--time-up), after its
//                                             countdown line
//   modal <name | ->                          the window manager's top modal window changed
//   menu <version line> | profiles <0|1> <text>   the main menu's lines changed
//   markers <area> ...                        the map's markers changed
//   balloons <words> [| <words>...] | -       the guide's balloons on the screen changed (their words)
//   visited <location> ...                    the game state's visited locations, at the end
//   chapter-timer <ms>                        the game state's chapter time left, at the end
//   pause <visibility> <active> <paused> <closing>   the pause screen's state changed
//   pipes <what> [...]                        the pipes round (--pipes): "tint r g b" of the first
//                                             path piece after a check, "question" when the reset
//                                             question shows, "scrambled" / "rebuilt" after its
//                                             Yes / No, "click off the stroke" / "click on the stroke"
//                                             for each piece clicked (where the frame showed the ground
//                                             or not), "solved" when the path is turned into place,
//                                             "click while turning ignored", "finished", "queued <statement>"
//                                             of the scene's delays
//   jigsaw <what> [...]                       the jigsaw round (--jigsaw): "frame <l> <t> <r> <b>" (inside
//                                             the frame found on the drawn frame) or "no frame drawn",
//                                             "turn <part>", "drop <part>", "click while turning ignored",
//                                             "finished"
//   puzzle <name> <what> [...]                the token, atom, similarity and code-lock rounds
//                                             (--puzzle): "ready" when the board is drawn for the
//                                             screenshot, the moves made ("tokens kind <k> out of the
//                                             tray open|closed" at (200, 296)), "atoms praise drawn <rect>
//                                             with words|blank"), then "won" with what the
//                                             end left ("queued <statement>", "state <item> <n>",
//                                             "jewels <n>", "blocked <0|1>")
//   evaluation <count> <bill 0|1> <total>     the scrolling puzzle's evaluation changed
//   tally <phase> <chapter score line>        the chapter tally changed
//   shutdown                                  after the game's shutdown
//   screen <name>                             a layer was exchanged (a zoom-in too), or the game
//                                             window came with the screen
//   dialog <name>                             a dialog content showed (its specialization's name), or
//                                             a dialog window came in front
//   close <left> <top> <right> <bottom>       after a content's "dialog" line: where its border draws
//                                             its Close button, when it shows one
//   shot <file> | replay done | replay failed: line <n>: <why>   the replay's progress (--replay)
//   frame times per screen ...                at the end: frames, mean, 95th and 99th percentile and
//                                             worst of each screen's update-plus-draw wall time and
//                                             the fixed step's waits for the loader before its frames;
//                                             the run's five worst frames by update, draw and that wait
//                                             (number, exchange, uploads, files read, scripts run, loads
//                                             waited for, the wait before); each exchange's frames,
//                                             time and worst frame
//   jewels move <r>,<c> to <r>,<c> score <n>  the jewel board's move (--jewels), and once it is won:
//   jewels won after <moves> moves, <board's clock> ms, <item> <state>
//   jewels no move left, play again           the board had no move: the question's Yes clicked
//   jewels empty <r>,<c> ...                  the board took input with these playable cells empty
//                                             (--jewels-swaps; said again when the cells change)
//   buttons <first> | <second>                a dialog content with two answer buttons showed: their
//                                             words, left and right
//   late swap <what> [...]                    the jewel board's last second (--late-swap): the refused
//                                             swap, the clock out while it resolves, the HUD's Map, the
//                                             question's No, the clock then, the time-out, the shop
//
// Options (the others are left to the game's command line):
//   --updates=N          quit after the Nth update ("time up"): a check's budget, counted by the game,
//                        so a slow or busy machine takes longer but never runs out of it
//   --seconds=S          the same budget as S seconds of game at 60 updates a second (S x 60 updates)
//   --screenshot=FILE    write the frame as a binary PPM after draw N (--screenshot-draw=N, default 10)
//   --inject-close=N     post a window-close request after the Nth update
//   --focus-loss=N       post a focus loss after the Nth update
//   --focus-gain=N       post a focus gain after the Nth update
//   --click=N:X:Y        post a left click at window point (X, Y) after the Nth update (repeatable)
//   --move=N:X:Y         post a pointer move to window point (X, Y) after the Nth update (repeatable)
//   --press=N:X:Y        post a move to (X, Y) and a left-button press there after the Nth update,
//   --release=N:X:Y      or a move and a release (repeatable; a drag is a press, moves, a release)
//   --shot=N:FILE        also write the frame after draw N to FILE (repeatable)
//   --windowed           switch the display to a window after init (the game starts full screen)
//   --dialog=N:W:H       show a W x H test dialog (it draws nothing itself) on the game window's
//                        dialogue layer after the Nth update
//   --seed=N             the game's generators take their seeds from a generator seeded with N,
//                        so a run repeats itself
//   --lua=N:CHUNK        run the Lua chunk in the game's window script after the Nth update
//                        (repeatable; its print lines land in the same log)
//   --hud                the HUD layer is a recording HUD that reports the search's calls, and the
//                        sounds the game asks for are reported
//   --sounds             the sounds the game asks for are reported, with the game's own HUD
//   --dialogs            the dialog makers answer a 501 x 301 info window that draws nothing
//   --no-makers          the dialog makers answer none, as the defaults do
//   --time-up=N          the scene layer's TimeUp runs after the Nth update, as the countdown's end
//                        (repeatable)
//   --text=N:TEXT        post typed text after the Nth update (repeatable)
//   --key=N:CODE         post a press and a release of the key (an SDL key code, 27 Escape) after
//                        the Nth update (repeatable)
//   --entry=N:ITEM       the recording HUD (--hud) reports a click on the carried item's entry
//                        after the Nth update, as the inventory bar does (repeatable)
//   --pipes=N            from the Nth update, plays the pipes screen with real clicks (a piece on its
//                        tile's bare ground, with the pointer off the board before the look): the valve on the
//                        scrambled board, the reset question's Yes, then (asked again) its No, then
//                        every path piece turned into place and the valve
//   --pipes-turn=N       as --pipes, a player's way only: every path piece turned into place and the
//                        valve (its input can be recorded and replayed)
//   --hold=N:SCREEN      the steps above stand still after the Nth until SCREEN has come in (an
//                        "exchanged SCREEN" line), then go on: their numbers count steps, which are
//                        the updates but for those held (repeatable); SCREEN "dialogue" waits for
//                        the dialogue layer shown in full, "-dialogue" for it hidden; "=EXPR" waits for
//                        the Lua expression EXPR of the window script to be true; a SCREEN that is
//                        already the scene layer holds nothing
//   --screenshot-step=N  take --screenshot a few draws after the Nth step instead of at a draw
//   --jigsaw=N           from the Nth update, plays the jigsaw with real clicks: the frame found on the
//                        drawn frame, then the topmost free part clicked until upright and dragged into
//                        its place in that frame, until none is left
//   --jigsaw-off=D       the jigsaw's drops land D pixels right of and below the middle of the part's place
//   --jigsaw-turned      the jigsaw's parts are dropped on their places while turned, then clicked
//                        upright where they lie
//   --puzzle=N:NAME      from the Nth step, waits for the puzzle's board (tokens, atoms: the scene;
//                        similarity, codelock: the close-up), takes the screenshot there, then plays
//                        it with real clicks and drags: the tokens dragged onto their cells kind by
//                        kind; the atoms pushed by their arrows into the row; the items put pairwise
//                        into the drawers; "12345" typed, then the code
//   --hold=N:SCREEN@MS   as --hold, until SCREEN is the scene layer and its own clock has passed MS ms
//                        (game time, however many updates that takes); "scrolling" waits for the
//                        scrolling puzzle's run on, "tally" for the chapter tally's total counted,
//                        "loaded" for the asset loader's queue empty
//   --step-shot=N:FILE   write the next frame drawn after step N (held steps counted as --hold says)
//                        to FILE (repeatable)
//   --bonuses=N:FILE     from the Nth step, the jewel-board bonus round on "jb_sample": one of each
//                        bonus bought in the shop with clicks, the quadrant chosen while the board
//                        fills, the board left by the HUD's Map and entered again, then each bonus
//                        armed on the HUD and used on the board ("bonuses" lines); the HUD's buttons
//                        are clicked where the frame shows their pictures; FILE gets the shop's
//                        frame, FILE with "_hud" the HUD's buttons in play
//   --replay=FILE        plays the script FILE through SDL's queue (see platform/TReplayScript.h); a wait
//                        whose limit passes, a bad line, or a "Lua Error:" or "ERROR:" line in the log
//                        ends the run with exit code 1, naming the script's line
//   --record=FILE        writes the player's mouse and key input to FILE as script lines, each with the
//                        screen it happened on
//   --shots=DIR          where the script's shots and the frame-time table (frame-times.txt) go
//   --fixed-step         the host's clock moves 1/60 s an update and frames follow each other at once
//   --frames-over=MS     the frame-time table also lists every frame over MS ms (update, draw and the
//                        wait before it) with what it did
//   (--seed=N also seeds the platform's, the particles' and the C library's generators)
//   --raster-read-only   only the frames read back (shots, frames a step looks at) are rasterized;
//                        the others run every draw call with the rasterizer discarding, which spares
//                        the software renderer most of a long run's time
//   --jewels=N           from the Nth step (held steps too), plays the jewel board with real drags whenever
//                        it takes input, until it is won: the swap whose groups turn the most cells gold
//                        (melt ice, break rock), a step into an empty slot that no fall fills, any other
//                        step only when no swap is left and never up; the question a board without
//                        a move asks answered Yes, to play it again ("jewels" lines)
//   --jewels-swaps       the board is played as a new player plays it: swaps that make a line only,
//                        never a step into an empty slot, and its empty cells reported
//   --late-swap=N        from the Nth step, the jewel board's clock at one second once it takes input; a
//                        refused swap clicked in its last 150 ms, the HUD's Map and the question's No while
//                        its jewels move; then the time-out and the shop ("late swap" lines)

#include <array>
#include <boost/make_shared.hpp>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "HostProbes.h"
#include "core/assets/TLoader.h"
#include "core/foundation/TEvent.h"
#include "core/foundation/TMersenneTwister.h"
#include "core/foundation/TPlatform.h"
#include "core/foundation/TRect.h"
#include "core/lua/TLuaTable.h"
#include "core/lua/TScript.h"
#include "core/render/TRenderer.h"
#include "core/texture/ImageCodecs.h"
#include "core/window/TModalWindow.h"
#include "core/window/TWindowManager.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/GameScript.h"
#include "engine/core/GameState.h"
#include "engine/core/Random.h"
#include "engine/lo/LogicalItem.h"
#include "engine/lo/ScriptHelper.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/Effects.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/BorderSurface.h"
#include "implementation/EntryHooks.h"
#include "implementation/GameEntry.h"
#include "implementation/GameWindow.h"
#include "implementation/GameWiring.h"
#include "implementation/GameplaySurface.h"
#include "implementation/SurfaceFactory.h"
#include "implementation/VisualItemSurface.h"
#include "implementation/ZoomTransition.h"
#include "implementation/dialogs/DialogMakers.h"
#include "implementation/dialogs/DialogueContent.h"
#include "implementation/dialogs/QuestionContent.h"
#include "implementation/dialogs/YesNoContent.h"
#include "implementation/dialogs/ChapterTallyContent.h"
#include "implementation/dialogs/ScrollingPuzzleEvaluationContent.h"
#include "implementation/surfaces/BalloonSurface.h"
#include "implementation/surfaces/DialogueSurface.h"
#include "implementation/surfaces/MainMenuSurface.h"
#include "implementation/surfaces/minigame/ScrollingPuzzleServices.h"
#include "implementation/surfaces/MapSurface.h"
#include "implementation/surfaces/PauseSurface.h"
#include "implementation/surfaces/hud/HoContainer.h"
#include "implementation/surfaces/hud/HudLink.h"
#include "implementation/surfaces/hud/InventoryContainer.h"
#include "implementation/surfaces/hud/InventoryEntry.h"
#include "implementation/surfaces/minigame/AtomSlidingSurface.h"
#include "implementation/surfaces/minigame/CodeSurface.h"
#include "implementation/surfaces/minigame/PipeSurface.h"
#include "implementation/surfaces/minigame/PuzzleSurface.h"
#include "implementation/surfaces/minigame/SimilaritySurface.h"
#include "implementation/surfaces/minigame/TokenPlacingSurface.h"
#include "implementation/dialogs/UpgradesContent.h"
#include "implementation/surfaces/hud/HudSurface.h"
#include "implementation/surfaces/minigame/JBSurface.h"
#include "platform/MacMain.h"
#include "platform/TPlatformData.h"
#include "platform/TReplayDriver.h"
#include "platform/TReplayProbe.h"
#include "core/particles/ParticleRandom.h"
#include "implementation/dialogs/DialogueShowing.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    // The budget in updates; -1 none.
    long updates = -1;
    const char* screenshot = nullptr;
    long screenshotDraw = 10;
    long injectClose = -1;
    long focusLoss = -1;
    long focusGain = -1;
    // Update, x, y.
    std::vector<std::array<long, 3>> clicks;
    std::vector<std::array<long, 3>> moves;
    std::vector<std::array<long, 3>> presses;
    std::vector<std::array<long, 3>> releases;
    // Draw, file.
    std::vector<std::pair<long, std::string>> shots;
    // Update, width, height.
    std::array<long, 3> dialog{{-1, 0, 0}};
    // Update, chunk.
    std::vector<std::pair<long, std::string>> chunks;
    // Update, typed text.
    std::vector<std::pair<long, std::string>> texts;
    // Update, key code.
    std::vector<std::pair<long, std::string>> keys;
    bool windowed = false;
    const char* seed = nullptr;
    bool hud = false;
    bool sounds = false;
    bool dialogs = false;
    bool noMakers = false;
    std::vector<long> timeUps;
    // Update, item.
    std::vector<std::pair<long, std::string>> entries;
    long pipes = -1;
    bool pipesTurnOnly = false;
    long jigsaw = -1;
    int jigsawOff = 0;
    bool jigsawTurned = false;
    // Step, screen.
    std::vector<std::pair<long, std::string>> holds;
    // The step after which --screenshot is taken (a few draws on); -1 by draw.
    long screenshotStep = -1;
    // Step, puzzle.
    std::pair<long, std::string> puzzle{-1, std::string()};
    // Step, file.
    std::vector<std::pair<long, std::string>> stepShots;
    // Step, file.
    std::pair<long, std::string> bonuses{-1, std::string()};
    KS50::TReplayDriver::TOptions replay;
    long jewels = -1;
    bool jewelsSwapsOnly = false;
    bool rasterReadOnly = false;
    long lateSwap = -1;
};

Options gOptions;
long gUpdates = 0;
// The scripted steps' count: the updates but for those a hold stood still.
long gStep = 0;
// The screen that came in last.
std::string gLastScreen;
long gDraws = 0;
void ReportCounting();
bool gTimeUp = false;
// The replay driver's part of the callbacks (below).
void ReplayInit();
void ReplayUpdate(double wallMs);
void ReplayDraw(double wallMs);
bool ReplayShotDue();
void ReplayFinish();

using host_probes::Line;

using host_probes::Option;

// "N:X:Y".
std::array<long, 3> PointerStep(const char* value) {
    std::array<long, 3> step{{-1, 0, 0}};
    std::sscanf(value, "%ld:%ld:%ld", &step[0], &step[1], &step[2]);
    return step;
}

// "N:CHUNK".
std::pair<long, std::string> LuaStep(const char* value) {
    char* rest = nullptr;
    const long update = std::strtol(value, &rest, 10);
    return std::make_pair(update, std::string(rest && *rest == ':' ? rest + 1 : ""));
}

void ParseOptions(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* value = nullptr;
        if (Option(argv[i], "--updates", &value))
            gOptions.updates = std::atol(value);
        else if (Option(argv[i], "--seconds", &value))
            gOptions.updates = std::lround(std::atof(value) * 60.0);
        else if (Option(argv[i], "--screenshot-draw", &value))
            gOptions.screenshotDraw = std::atol(value);
        else if (Option(argv[i], "--screenshot", &value))
            gOptions.screenshot = value;
        else if (Option(argv[i], "--inject-close", &value))
            gOptions.injectClose = std::atol(value);
        else if (Option(argv[i], "--focus-loss", &value))
            gOptions.focusLoss = std::atol(value);
        else if (Option(argv[i], "--focus-gain", &value))
            gOptions.focusGain = std::atol(value);
        else if (Option(argv[i], "--click", &value))
            gOptions.clicks.push_back(PointerStep(value));
        else if (Option(argv[i], "--move", &value))
            gOptions.moves.push_back(PointerStep(value));
        else if (Option(argv[i], "--press", &value))
            gOptions.presses.push_back(PointerStep(value));
        else if (Option(argv[i], "--release", &value))
            gOptions.releases.push_back(PointerStep(value));
        else if (Option(argv[i], "--shot", &value))
            gOptions.shots.push_back(LuaStep(value));
        else if (Option(argv[i], "--windowed", &value))
            gOptions.windowed = true;
        else if (Option(argv[i], "--dialog", &value))
            gOptions.dialog = PointerStep(value);
        else if (Option(argv[i], "--seed", &value))
            gOptions.seed = value;
        else if (Option(argv[i], "--lua", &value))
            gOptions.chunks.push_back(LuaStep(value));
        else if (Option(argv[i], "--hud", &value))
            gOptions.hud = true;
        else if (Option(argv[i], "--sounds", &value))
            gOptions.sounds = true;
        else if (Option(argv[i], "--dialogs", &value))
            gOptions.dialogs = true;
        else if (Option(argv[i], "--no-makers", &value))
            gOptions.noMakers = true;
        else if (Option(argv[i], "--time-up", &value))
            gOptions.timeUps.push_back(std::atol(value));
        else if (Option(argv[i], "--text", &value))
            gOptions.texts.push_back(LuaStep(value));
        else if (Option(argv[i], "--key", &value))
            gOptions.keys.push_back(LuaStep(value));
        else if (Option(argv[i], "--entry", &value))
            gOptions.entries.push_back(LuaStep(value));
        else if (Option(argv[i], "--pipes", &value))
            gOptions.pipes = std::atol(value);
        else if (Option(argv[i], "--pipes-turn", &value)) {
            gOptions.pipes = std::atol(value);
            gOptions.pipesTurnOnly = true;
        }
        else if (Option(argv[i], "--jigsaw", &value))
            gOptions.jigsaw = std::atol(value);
        else if (Option(argv[i], "--jigsaw-off", &value))
            gOptions.jigsawOff = std::atoi(value);
        else if (Option(argv[i], "--jigsaw-turned", &value))
            gOptions.jigsawTurned = true;
        else if (Option(argv[i], "--hold", &value))
            gOptions.holds.push_back(LuaStep(value));
        else if (Option(argv[i], "--screenshot-step", &value))
            gOptions.screenshotStep = std::atol(value);
        else if (Option(argv[i], "--puzzle", &value))
            gOptions.puzzle = LuaStep(value);
        else if (Option(argv[i], "--step-shot", &value))
            gOptions.stepShots.push_back(LuaStep(value));
        else if (Option(argv[i], "--bonuses", &value))
            gOptions.bonuses = LuaStep(value);
        else if (Option(argv[i], "--replay", &value))
            gOptions.replay.replayFile = value;
        else if (Option(argv[i], "--record", &value))
            gOptions.replay.recordFile = value;
        else if (Option(argv[i], "--shots", &value))
            gOptions.replay.shotsFolder = value;
        else if (Option(argv[i], "--fixed-step", &value))
            gOptions.replay.fixedStep = true;
        else if (Option(argv[i], "--frames-over", &value))
            gOptions.replay.slowFrameMs = std::atof(value);
        else if (Option(argv[i], "--jewels-swaps", &value))
            gOptions.jewelsSwapsOnly = true;
        else if (Option(argv[i], "--jewels", &value))
            gOptions.jewels = std::atol(value);
        else if (Option(argv[i], "--raster-read-only", &value))
            gOptions.rasterReadOnly = true;
        else if (Option(argv[i], "--late-swap", &value))
            gOptions.lateSwap = std::atol(value);
    }
}

// The classes of the game's seven that the wiring gives the window scripts.
std::string RegisteredWindowTypes() {
    std::string names;
    for (const char* name : lantern_works::kGameWindowClasses) {
        if (!lantern_works::GetEntryHooks().GetWindowClass(name)) continue;
        if (!names.empty()) names += ' ';
        names += name;
    }
    return names.empty() ? "none" : names;
}

bool CheckInit(const char* commandLine) {
    host_probes::KeepLoadedLibraries();
    ReplayInit();
    const bool run = lantern_works::InitGame(commandLine);
    Line("title %s", KS50::TPlatform::GetConfig("windowtitle").c_str());
    Line("window-types %s", RegisteredWindowTypes().c_str());
    Line("mainloop %s", lantern_works::IsMainLoopStarted() ? "started" : "failed");
    if (gOptions.windowed) KS50::TPlatform::GetInstance()->SetFullScreen(false);
    return run;
}

int CheckEvent(KS50::TEvent* event) {
    Line("event %u %u %d %d %u", event->type, event->param, event->point.x, event->point.y, event->flags);
    const int result = lantern_works::HandleSystemEvent(event);
    if (event->type == KS50::kEventActivate) {
        Line("running-state %d", lantern_works::GetClockStack()->GetRunningState());
    }
    if (event->type == KS50::kEventCloseRequest) Line("countdown %d", lantern_works::FindHud().GetCountdown());
    return result;
}

// A frame a step asked for (gFrameWanted), read back after the next draw:
// RGB, top row first; empty until then.
bool gFrameWanted = false;
std::string gFrame;

// Whether the coming draw's pixels are read back: a shot's, or a frame a step looks at.
bool NextFrameRead() {
    const long next = gDraws + 1;
    if (gFrameWanted || ReplayShotDue()) return true;
    if (gOptions.screenshot && next == gOptions.screenshotDraw) return true;
    for (const std::pair<long, std::string>& shot : gOptions.shots)
        if (shot.first == next) return true;
    return false;
}

void CheckDraw() {
    if (gOptions.rasterReadOnly) {
        if (KS50::TRenderer* renderer = KS50::TRenderer::PeekInstance())
            renderer->SetFramesRasterized(NextFrameRead());
    }
    const Clock::time_point drawAt = Clock::now();
    lantern_works::DrawGame();
    ReplayDraw(std::chrono::duration<double, std::milli>(Clock::now() - drawAt).count());
    ++gDraws;
    if (gOptions.screenshot && gDraws == gOptions.screenshotDraw &&
        host_probes::WriteScreenshot(gOptions.screenshot)) {
        Line("screenshot %s", gOptions.screenshot);
    }
    for (const std::pair<long, std::string>& shot : gOptions.shots)
        if (gDraws == shot.first && host_probes::WriteScreenshot(shot.second.c_str()))
            Line("screenshot %s", shot.second.c_str());
    if (gFrameWanted) {
        gFrame = host_probes::ReadFrame();
        gFrameWanted = false;
    }
}

// The replay driver's input, as the window system queues it.
void PostMove(int x, int y) { KS50::TReplayDriver::PostMove(x, y); }

// A move to the point, then the left button's events there.
void PostButton(int x, int y, std::initializer_list<Uint32> types) {
    PostMove(x, y);
    for (const Uint32 type : types) KS50::TReplayDriver::PostButton(x, y, type == SDL_MOUSEBUTTONDOWN);
}

void PostText(const std::string& text) {
    KS50::TGLView* view = KS50::TGLView::GetInstance();
    if (!view) return;
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_TEXTINPUT;
    event.text.windowID = view->GetWindowId();
    std::strncpy(event.text.text, text.c_str(), sizeof(event.text.text) - 1);
    SDL_PushEvent(&event);
}

void PostKey(SDL_Keycode code) { KS50::TReplayDriver::PostKey(code); }

void ReportLayers(lantern_works::SurfaceContainer& container);

// Logs what a player would see change: the top modal window, the main menu's
// version and profiles lines, the map's markers, the guide's balloons.
struct ScreenReports {
    std::string modal = "-";
    std::string menu;
    std::string markers;
    std::string pause;
    std::string balloons = "-";
    // The guide's balloon layer.
    static constexpr int32_t kBalloonSlot = 11;

    void Report() {
        ReportPause();
        KS50::TWindowManager* manager = KS50::TWindowManager::GetInstance();
        KS50::TModalWindow* top = manager ? manager->GetTopModalWindow() : nullptr;
        const std::string name = top ? top->GetName().c_str() : "-";
        if (name != modal) Line("modal %s", (modal = name).c_str());
        lantern_works::GameWindow* window = lantern_works::GetGameWindow();
        if (!window) return;
        lantern_works::SurfaceContainer& container = window->GetContainer();
        const lantern_works::ContainerSurfaceType::Type scene = lantern_works::ContainerSurfaceType::kScene;
        // A menu made anew reports its lines again.
        if (auto main = container.GetSurface<lantern_works::MainMenuSurface>(scene, true))
            ReportMenu(*main);
        else
            menu.clear();
        if (auto map = container.GetSurface<lantern_works::MapSurface>(scene, true)) ReportMap(*map);
        ReportBalloons(container);
    }
    static std::string FirstText(lantern_works::VisualItemSurface& surface, const char* set) {
        lantern_works::VisualItemSet* found = surface.GetVisualItemManager()->GetSet(set, true);
        lantern_works::VisualItem* item = found ? found->GetItem(0) : nullptr;
        return item ? item->GetText().c_str() : "";
    }
    void ReportMenu(lantern_works::MainMenuSurface& main) {
        const lantern_works::ItemButton::Ptr profiles =
            lantern_works::FindButton(main.GetButtons(), "profiles", false);
        const std::string lines = FirstText(main, "txtVersionInfo") + " | profiles " +
                                  (profiles && profiles->IsVisible() ? "1 " : "0 ") +
                                  FirstText(main, "txtProfiles");
        if (lines != menu) Line("menu %s", (menu = lines).c_str());
    }
    void ReportPause() {
        std::string state = "-";
        lantern_works::BasicWindow* window = lantern_works::GetPauseWindow();
        if (window &&
            !window->GetContainer().GetSurfaceByType(lantern_works::ContainerSurfaceType::kScene, true))
            state = "no screen";
        const auto screen = window ? window->GetContainer().GetSurface<lantern_works::PauseSurface>(
                                         lantern_works::ContainerSurfaceType::kScene, true)
                                   : boost::shared_ptr<lantern_works::PauseSurface>();
        if (screen)
            state = std::to_string(int(screen->GetVisibility())) + " " + (screen->IsActive() ? "1" : "0") +
                    " " + (screen->IsPaused() ? "1" : "0") + " " + (screen->IsClosing() ? "1" : "0");
        if (state == pause) return;
        // The pause window shows its screen as it comes.
        if (screen && pause == "-") ReportLayers(window->GetContainer());
        Line("pause %s", (pause = state).c_str());
    }
    // The guide's balloons on the screen (appearing or shown), by their words.
    void ReportBalloons(lantern_works::SurfaceContainer& container) {
        const boost::shared_ptr<lantern_works::BalloonSurface> surface =
            container.GetSurface<lantern_works::BalloonSurface>(
                static_cast<lantern_works::ContainerSurfaceType::Type>(kBalloonSlot), true);
        std::string words;
        if (surface) {
            for (const lantern_works::Balloon::Ptr& balloon : surface->GetBalloons()) {
                const lantern_works::SurfaceVisibility::Visibility seen = balloon->GetVisibility();
                if (seen != lantern_works::SurfaceVisibility::kShown &&
                    seen != lantern_works::SurfaceVisibility::kAppearing)
                    continue;
                words += std::string(words.empty() ? "" : " | ") + balloon->GetText().GetText().c_str();
            }
        }
        if (words.empty()) words = "-";
        if (words != balloons) Line("balloons %s", (balloons = words).c_str());
    }
    void ReportMap(lantern_works::MapSurface& map) {
        std::string names;
        for (const auto& entry : map.GetMarkers()) names += std::string(" ") + entry.first.c_str();
        if (names != markers) Line("markers%s", (markers = names).c_str());
    }
};

ScreenReports gScreenReports;
void PostClick(int x, int y) { PostButton(x, y, {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}); }

// "screen NAME" for a surface that came in, and for the surfaces it brings
// under and over it (named by their folder).
void ReportScreen(const lantern_works::BasicSurface::Ptr& surface) {
    Line("screen %s", surface->GetName().c_str());
    for (const lantern_works::BasicSurface::Ptr& part : {surface->GetUnderSurface(), surface->GetOverSurface()}) {
        if (!part) continue;
        std::string root = part->GetSurfaceRoot().c_str();
        while (!root.empty() && root.back() == '/') root.pop_back();
        Line("screen %s", root.substr(root.find_last_of('/') + 1).c_str());
    }
}

// Every layer's surface of a window's container, as the window opens.
void ReportLayers(lantern_works::SurfaceContainer& container) {
    for (const lantern_works::SurfacePair& pair : container.GetPairs())
        if (pair.surface) ReportScreen(pair.surface);
}

// Logs the set reports of the game window's container.
struct SetReports {
    typedef lantern_works::BasicSurface::Ptr Ptr;
    typedef lantern_works::Parametric2Handler<SetReports, Ptr, lantern_works::VisualItemSet*> Handler;

    void Follow(lantern_works::GameWindow* window) {
        if (window == followed || !window) return;
        followed = window;
        lantern_works::SurfaceContainer& container = window->GetContainer();
        lantern_works::Subscribe(container.GetItemSetClickedEvent(), new Handler(this, &SetReports::Clicked));
        lantern_works::Subscribe(container.GetItemSetEnteredEvent(), new Handler(this, &SetReports::Entered));
        lantern_works::Subscribe(container.GetItemSetLeftEvent(), new Handler(this, &SetReports::Left));
        lantern_works::Subscribe(
            container.GetSurfaceExchangedEvent(),
            new lantern_works::ParametricHandler<SetReports, Ptr>(this, &SetReports::Exchanged));
        // The screens the window came with, exchanged before it was followed or never.
        ReportLayers(container);
    }
    void Exchanged(Ptr surface) {
        gLastScreen = surface->GetName().c_str();
        ReportScreen(surface);
        const lantern_works::ZoomInTransition* zoom =
            dynamic_cast<const lantern_works::ZoomInTransition*>(surface->GetAppearTransition());
        if (!zoom) {
            Line("exchanged %s", surface->GetName().c_str());
            return;
        }
        Line("exchanged %s zoom %d %d", surface->GetName().c_str(), int(zoom->GetOrigin().x),
             int(zoom->GetOrigin().y));
    }
    static void Report(const char* what, lantern_works::VisualItemSet* set) {
        Line("set %s %s", what, set ? set->GetName().c_str() : "-");
    }
    void Clicked(Ptr, lantern_works::VisualItemSet* set) { Report("clicked", set); }
    void Entered(Ptr, lantern_works::VisualItemSet* set) { Report("entered", set); }
    void Left(Ptr, lantern_works::VisualItemSet* set) { Report("left", set); }

    lantern_works::GameWindow* followed = nullptr;
};

SetReports gSetReports;

// A dialog of a fixed size that draws nothing: what shows is the layer's own
// dimming and frame.
class CheckDialog : public lantern_works::DialogueContent {
public:
    CheckDialog(int32_t width, int32_t height) : width(width), height(height) {}
    KS50::TRect GetBounds() override { return KS50::TRect(at.x, at.y, at.x + width, at.y + height); }
    void MoveTo(const KS50::TPoint& point) override { at = point; }

private:
    int32_t width;
    int32_t height;
    KS50::TPoint at;
};

// Outlives the game window, whose dialogue layer lists it.
boost::shared_ptr<CheckDialog> gDialog;

// The HUD layer of --hud: a plain picture surface that reports what the
// hidden-object search asks of the HUD.
class CheckHud : public lantern_works::VisualItemSurface, public lantern_works::HudLink {
public:
    typedef boost::shared_ptr<lantern_works::HoContainer> List;

    explicit CheckHud(const KS50::str& root) : VisualItemSurface(root) {}

    // The pointer is the layers' below: the HUD's data names the pictures its
    // strip takes presses on, which the game's HUD hides with itself where no
    // HUD shows, and whose releases it passes on.
    void OnMouseDown(const KS50::TPoint&, bool&) override {}
    void OnMouseUp(const KS50::TPoint&, bool&) override {}

    List CreateHoContainer() override { return boost::make_shared<lantern_works::HoContainer>(); }
    void SetActiveControl(const List& control) override { active = control; }
    List GetActiveControl() override { return active; }
    void PlayPickEffect(lantern_works::VisualItemSet* set) override {
        Line("hud pick %s", set ? set->GetName().c_str() : "-");
    }
    void UpdateScoreCounter() override {
        Line("hud score %d",
             lantern_works::GameState::Exists() ? lantern_works::GameState::Instance().GetScore() : 0);
    }
    void ShowBadClickPenalty() override { Line("hud penalty"); }
    void DisableMapButton() override { Line("hud map-button off"); }
    void SetCounterPaused(bool paused) override {
        counterPaused = paused;
        Line("hud countdown %s", paused ? "paused" : "running");
    }
    bool IsCounterPaused() override { return counterPaused; }
    void RefreshCounters() override { Line("hud refresh-counters"); }
    void SetCountdown(int32_t ms) override { Line("hud countdown %d", ms); }
    void PublishStatusText(const KS50::str& text) override { Line("hud status %s", text.c_str()); }
    void PickToInventory(lantern_works::LogicalItem* item) override {
        Line("hud to-inventory %s", item ? item->GetName().c_str() : "-");
    }
    lantern_works::SubscriberList* GetInventoryEntryClickedEvent() override { return &entryClicked; }

    // A click on the entry of the carried item, as the inventory bar reports it.
    void ClickEntry(const std::string& item) {
        lantern_works::InventoryContainer* inventory = CarriedItems();
        const lantern_works::InventoryContainer::EntryPtr entry =
            inventory ? inventory->FindEntry(item.c_str(), true)
                      : lantern_works::InventoryContainer::EntryPtr();
        if (!entry) {
            Line("hud entry %s missing", item.c_str());
            return;
        }
        lantern_works::FireEvent<const lantern_works::InventoryContainer::EntryPtr&>(entryClicked, entry);
    }

    // The list's looks, when they changed since the last report.
    void ReportList() {
        std::string looks;
        if (active) {
            for (const lantern_works::HoContainer::EntryPtr& entry : active->GetEntries())
                looks += " " + std::string(entry->GetItemName().c_str()) + ":" +
                         std::to_string(entry->GetVisualizationType());
        }
        if (looks == reported) return;
        reported = looks;
        Line("hud list%s", looks.c_str());
    }

    // The carried items, when they changed since the last report.
    void ReportInventory() {
        std::string carried;
        if (lantern_works::InventoryContainer* inventory = CarriedItems()) {
            for (const lantern_works::InventoryContainer::EntryPtr& entry : inventory->GetEntries())
                carried += " " + std::string(entry->GetName().c_str()) + ":" +
                           std::to_string(entry->GetCount()) + "/" + std::to_string(entry->GetTotal()) + ":" +
                           std::to_string(entry->GetPresentationState());
        }
        if (carried == reportedInventory) return;
        reportedInventory = carried;
        Line("inventory%s", carried.c_str());
    }

private:
    static lantern_works::InventoryContainer* CarriedItems() {
        return lantern_works::GameState::Exists() ? lantern_works::GameState::Instance().GetInventory()
                                                  : nullptr;
    }

    lantern_works::SubscriberList entryClicked;
    std::string reportedInventory;
    List active;
    bool counterPaused = false;
    std::string reported;
};

// The dialogs of --dialogs: the info window is a dialog that draws nothing.
class CheckInfo : public CheckDialog {
public:
    CheckInfo() : CheckDialog(501, 301) {}
    void Activate() override { Line("info shown"); }
};

class CheckMakers : public lantern_works::DialogMakers {
public:
    ContentPtr MakeInfoContent(const KS50::str& caption, const KS50::str& /*text*/,
                               const KS50::str& /*portrait*/) override {
        Line("made info %s", caption.c_str());
        return boost::make_shared<CheckInfo>();
    }
};

CheckHud* FindCheckHud() {
    if (!gOptions.hud) return nullptr;
    return dynamic_cast<CheckHud*>(lantern_works::GameWindow::GetHudSurface().get());
}

void ReportHud() {
    if (CheckHud* hud = FindCheckHud()) {
        hud->ReportList();
        hud->ReportInventory();
        return;
    }
    // The game's own HUD: its inventory bar resting open or not.
    static bool barOpen = false;
    const boost::shared_ptr<lantern_works::HudSurface> hud =
        boost::dynamic_pointer_cast<lantern_works::HudSurface>(lantern_works::GameWindow::GetHudSurface());
    const bool open = hud && hud->IsInventoryOpen();
    if (open != barOpen) Line("inventory-bar %s", open ? "open" : "closed");
    barOpen = open;
    // Its status bar's words, as they change.
    static std::string status;
    lantern_works::VisualItemManager* items = hud ? hud->GetVisualItemManager() : nullptr;
    lantern_works::VisualItemSet* bar = items ? items->GetSet("txt_hud_statusbar", true) : nullptr;
    lantern_works::VisualItem* words = bar ? bar->GetItem(0) : nullptr;
    const std::string text = words ? words->GetText().c_str() : "";
    if (text != status) Line("status-bar %s", text.c_str());
    status = text;
}

void RunTimeUp() {
    lantern_works::GameWindow* window = lantern_works::GetGameWindow();
    if (!window) return;
    const boost::shared_ptr<lantern_works::GameplaySurface> scene =
        window->GetContainer().GetSurface<lantern_works::GameplaySurface>(
            lantern_works::ContainerSurfaceType::kScene, true);
    if (!scene) return;
    Line("countdown %d", lantern_works::FindHud().GetCountdown());
    Line("time-up");
    scene->TimeUp();
}

void ShowCheckDialog() {
    lantern_works::GameWindow* window = lantern_works::GetGameWindow();
    if (!window) return;
    lantern_works::SurfaceContainer& container = window->GetContainer();
    const boost::shared_ptr<lantern_works::DialogueSurface> dialogue =
        container.GetSurface<lantern_works::DialogueSurface>(lantern_works::ContainerSurfaceType::kDialogue,
                                                             true);
    if (!dialogue) return;
    gDialog = boost::make_shared<CheckDialog>(int32_t(gOptions.dialog[1]), int32_t(gOptions.dialog[2]));
    dialogue->ShowContent(gDialog.get());
    container.PushActiveSurface(dialogue);
    const KS50::TRect at = dialogue->GetRectangle();
    Line("dialog %d %d %d %d", at.left, at.top, at.right, at.bottom);
}

void EndRound();

// The scene layer's surface as the class, or null.
template <class S>
boost::shared_ptr<S> SceneAs() {
    lantern_works::GameWindow* window = lantern_works::GetGameWindow();
    if (!window) return boost::shared_ptr<S>();
    return boost::dynamic_pointer_cast<S>(
        window->GetContainer().GetSurfaceByType(lantern_works::ContainerSurfaceType::kScene, true));
}

// The question the dialogue layer shows, or null.
lantern_works::YesNoContent* ShownQuestion() {
    lantern_works::GameWindow* window = lantern_works::GetGameWindow();
    if (!window) return nullptr;
    const boost::shared_ptr<lantern_works::DialogueSurface> dialogue =
        window->GetContainer().GetSurface<lantern_works::DialogueSurface>(
            lantern_works::ContainerSurfaceType::kDialogue, true);
    if (!dialogue || dialogue->GetVisibility() != lantern_works::SurfaceVisibility::kShown) return nullptr;
    return dynamic_cast<lantern_works::YesNoContent*>(dialogue->GetContent());
}

void ClickSet(lantern_works::VisualItemSet* set) {
    if (!set || !set->GetCurrentImage()) return;
    const KS50::TVec2 at = set->GetCurrentImage()->GetPosition(false);
    PostClick(int(at.x), int(at.y));
}

// Where the picture file is drawn whole on the frame (RGB, top row first):
// the place where the most of its opaque pixels match the frame's within 8 a
// channel, as long as at most an eighth of them differ (a count may be
// written over it); an empty rectangle when there is none.
KS50::TRect FindDrawn(const std::string& frame, const std::string& picture) {
    const int frameWidth = host_probes::kFrameWidth, frameHeight = host_probes::kFrameHeight;
    uint8_t* pixels = nullptr;
    int width = 0, height = 0, alpha = 0;
    if (frame.size() != size_t(frameWidth) * frameHeight * 3 ||
        !KS50::ReadPngFile(picture.c_str(), &pixels, &width, &height, &alpha))
        return KS50::TRect();
    // Each opaque pixel: its offset from the top left in the frame and its colour.
    struct Pixel {
        size_t offset;
        uint8_t rgb[3];
    };
    std::vector<Pixel> opaque;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* bgra = pixels + (size_t(y) * width + x) * 4;
            if (bgra[3] == 255)
                opaque.push_back({(size_t(y) * frameWidth + x) * 3, {bgra[2], bgra[1], bgra[0]}});
        }
    KS50::FreePngPixels(pixels);
    const auto differs = [&frame](size_t at, const Pixel& pixel) {
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(uint8_t(frame[at + pixel.offset + size_t(c)])) - int(pixel.rgb[c])) > 8)
                return true;
        return false;
    };
    // Every eighth pixel first, so that most places are given up early.
    const size_t sparse = 8;
    const size_t allowed = opaque.size() / 8;
    size_t fewest = allowed + 1;
    KS50::TRect found;
    for (int top = 0; top + height <= frameHeight && !opaque.empty(); ++top)
        for (int left = 0; left + width <= frameWidth; ++left) {
            const size_t at = (size_t(top) * frameWidth + size_t(left)) * 3;
            size_t misses = 0;
            for (size_t i = 0; i < opaque.size() && misses <= allowed / sparse; i += sparse)
                misses += differs(at, opaque[i]) ? 1 : 0;
            if (misses > allowed / sparse) continue;
            misses = 0;
            for (size_t i = 0; i < opaque.size() && misses < fewest; ++i)
                misses += differs(at, opaque[i]) ? 1 : 0;
            if (misses >= fewest) continue;
            fewest = misses;
            found = KS50::TRect(left, top, left + width, top + height);
        }
    return found;
}

// The pipes round: looked at every 10 updates, a step taken once the last
// one has played (its turn settled, its question shown).
struct PipesRound {
    enum Step { kFail, kAwaitFirstQuestion, kAskAgain, kAwaitSecondQuestion, kTurn, kDone };
    Step step = kFail;
    std::vector<lantern_works::PipePiece*> before;

    static void Tint(lantern_works::PipeSurface& pipes) {
        const std::vector<lantern_works::PipePiece*>& traced = pipes.GetBoard().GetTracedPath();
        if (traced.empty()) return;
        const lantern_works::KeyedAnimation::Ptr tint =
            pipes.GetPieceSet(*traced.front())->GetAnimation(lantern_works::AnimationType::atTint);
        if (tint) Line("pipes tint %g %g %g", tint->GetValue().x, tint->GetValue().y, tint->GetValue().z);
    }
    // Every update while the failed valve's tint runs: it lasts 300 ms, which
    // ten slow frames outlast.
    void ProbeFailTint() {
        if (step != kAwaitFirstQuestion || failTintSeen) return;
        const boost::shared_ptr<lantern_works::PipeSurface> pipes = SceneAs<lantern_works::PipeSurface>();
        if (!pipes || pipes->GetBoard().GetTracedPath().empty()) return;
        failTintSeen = true;
        Tint(*pipes);
    }
    bool failTintSeen = false;
    bool clicked = false;
    bool pointerAway = false;
    static bool Settled(lantern_works::PipeSurface& pipes) {
        for (lantern_works::PipePiece* piece : pipes.GetBoard().GetPieces())
            if (!pipes.IsSettled(*piece)) return false;
        return true;
    }
    // A click that turns the piece on (posted), unless it already lies right: on its
    // entry cell's outer corner, off the stroke, where the frame last drawn
    // shows the board's bare ground. False while that frame is still to come
    // (drawn with the pointer moved off the board first, so that it covers nothing).
    bool ClickIfWrong(lantern_works::PipeBoard& board, lantern_works::PipePiece& piece, bool* posted) {
        *posted = false;
        if (piece.GetRotation() == piece.GetSolvedRotation()) return true;
        if (gFrame.empty()) {
            if (!pointerAway) PostMove(1000, 100);
            gFrameWanted = pointerAway;
            pointerAway = true;
            return false;
        }
        pointerAway = false;
        const lantern_works::PipeGeometry& g = board.GetGeometry();
        const lantern_works::PipeEnd& entry = piece.GetEntry();
        const int cx = g.CellX(entry.cell.i), cy = g.CellY(entry.cell.j);
        const int x = cx + (cx < piece.GetX() ? -20 : 20), y = cy + (cy < piece.GetY() ? -20 : 20);
        Line("pipes click %s", OnGround(x, y) ? "off the stroke" : "on the stroke");
        gFrame.clear();
        PostClick(x, y);
        *posted = true;
        return true;
    }
    // The frame's pixel is the background picture's (within 8 a channel).
    static bool OnGround(int x, int y) {
        static std::vector<uint8_t> ground;
        if (ground.empty()) {
            uint8_t* pixels = nullptr;
            int width = 0, height = 0, alpha = 0;
            if (!KS50::ReadPngFile("surfaces/pipes_sample/images/pipes_background.png", &pixels, &width, &height,
                                   &alpha))
                return false;
            if (width == host_probes::kFrameWidth && height >= host_probes::kFrameHeight)
                ground.assign(pixels, pixels + size_t(width) * host_probes::kFrameHeight * 4);
            KS50::FreePngPixels(pixels);
        }
        if (ground.empty() || x < 0 || y < 0 || x >= host_probes::kFrameWidth || y >= host_probes::kFrameHeight)
            return false;
        const size_t at = size_t(y) * host_probes::kFrameWidth + size_t(x);
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(uint8_t(gFrame[at * 3 + size_t(c)])) - int(ground[at * 4 + size_t(2 - c)])) > 8)
                return false;
        return true;
    }
    void Run() {
        const boost::shared_ptr<lantern_works::PipeSurface> pipes = SceneAs<lantern_works::PipeSurface>();
        if (!pipes) return;
        lantern_works::PipeBoard& board = pipes->GetBoard();
        if (gOptions.pipesTurnOnly && step == kFail) step = kTurn;
        switch (step) {
            case kFail:
                // The first path piece put right, so that the failing valve
                // traces something whatever the scramble.
                if (!Settled(*pipes)) return;
                if (!ClickIfWrong(board, *board.GetPath().front(), &clicked) || clicked) return;
                PostClick(784, 304);
                step = kAwaitFirstQuestion;
                return;
            case kAwaitFirstQuestion:
            case kAwaitSecondQuestion: {
                lantern_works::YesNoContent* question = ShownQuestion();
                if (!question) return;
                Line("pipes question");
                const bool yes = step == kAwaitFirstQuestion;
                before = board.GetPieces();
                ClickSet(question->GetItemManager().GetSet(
                    yes ? "common_exit_pr_yesbutton" : "common_exit_pr_nobutton", true));
                step = yes ? kAskAgain : kTurn;
                return;
            }
            case kAskAgain:
                if (board.GetPieces() == before) {
                    bool tinted = false;
                    for (lantern_works::PipePiece* piece : board.GetPieces())
                        tinted = tinted || pipes->GetPieceSet(*piece)->GetAnimation(
                                               lantern_works::AnimationType::atTint);
                    if (!tinted) Line("pipes scrambled");
                }
                if (KS50::TScript* script = lantern_works::GetGameScript()) script->DoLuaString("Reset()");
                step = kAwaitSecondQuestion;
                return;
            case kTurn:
                if (!Settled(*pipes)) return;
                if (!before.empty()) {
                    if (board.GetPieces() != before) Line("pipes rebuilt");
                    before.clear();
                }
                for (lantern_works::PipePiece* piece : board.GetPath())
                    if (!ClickIfWrong(board, *piece, &clicked) || clicked) return;
                Line("pipes solved");
                PostClick(784, 304);
                step = kDone;
                return;
            case kDone:
                Report();
                return;
        }
    }
    // After the winning click: what it left.
    void Report() {
        const boost::shared_ptr<lantern_works::PipeSurface> pipes = SceneAs<lantern_works::PipeSurface>();
        if (!pipes || step != kDone || reported) return;
        reported = true;
        Tint(*pipes);
        Line("pipes finished %d", pipes->IsFinished() ? 1 : 0);
        for (const lantern_works::LwEffect::Ptr& effect : *pipes->GetEffectList())
            if (lantern_works::DelayEffect* delay = dynamic_cast<lantern_works::DelayEffect*>(effect.get()))
                Line("pipes queued %s", delay->GetStatement().c_str());
        if (lantern_works::GameState::Exists())
            Line("pipes jewels %u", lantern_works::GameState::Instance().GetJewels());
        EndRound();
    }
    bool reported = false;
};

// The jigsaw round: the frame found where it is drawn, then the topmost free
// part turned upright with clicks and dragged into its place in the frame (the
// goal's picture cut 3 x 2, row by row); looked at every 10 updates, a step
// taken once no group turns. With --jigsaw-turned a part is dropped there
// turned, then clicked upright where it lies.
struct JigsawRound {
    bool done = false;
    std::set<lantern_works::VisualItemSet*> droppedTurned;
    lantern_works::VisualItemSet* probed = nullptr;
    uint32_t probedSteps = 0;
    bool probeReported = false;
    KS50::TRect frame;
    // Inside the drawn frame's 4-pixel border of its own colour.
    static KS50::TRect FindFrame() {
        static const uint8_t kColour[3] = {235, 215, 150};
        KS50::TRect found(host_probes::kFrameWidth, host_probes::kFrameHeight, -1, -1);
        for (int y = 0; y < host_probes::kFrameHeight; ++y)
            for (int x = 0; x < host_probes::kFrameWidth; ++x) {
                if (!host_probes::FrameHasColour(gFrame, x, y, kColour)) continue;
                found = KS50::TRect(std::min(found.left, x), std::min(found.top, y), std::max(found.right, x),
                                    std::max(found.bottom, y));
            }
        if (found.right - found.left < 9 || found.bottom - found.top < 9) return KS50::TRect();
        return KS50::TRect(found.left + 4, found.top + 4, found.right - 3, found.bottom - 3);
    }
    void Run() {
        const boost::shared_ptr<lantern_works::PuzzleSurface> jigsaw =
            SceneAs<lantern_works::PuzzleSurface>();
        if (!jigsaw || done) return;
        if (frame.IsEmpty()) {
            if (gFrame.empty()) {
                gFrameWanted = jigsaw->GetVisibility() == lantern_works::SurfaceVisibility::kShown;
                return;
            }
            frame = FindFrame();
            gFrame.clear();
            if (frame.IsEmpty()) {
                Line("jigsaw no frame drawn");
                done = true;
                EndRound();
                return;
            }
            Line("jigsaw frame %d %d %d %d", frame.left, frame.top, frame.right, frame.bottom);
            return;
        }
        if (jigsaw->IsFinished() || jigsaw->GetFreeParts().empty()) {
            Line("jigsaw finished %d", jigsaw->IsFinished() ? 1 : 0);
            done = true;
            EndRound();
            return;
        }
        if (probed && !probeReported) {
            // A click on another part while one turned: neither taken nor turned.
            probeReported = true;
            const bool untouched =
                !jigsaw->GetDraggedGroup() && jigsaw->GetParts().at(probed).steps == probedSteps;
            Line("jigsaw click while turning %s", untouched ? "ignored" : "taken");
        }
        if (jigsaw->GetTurningSequencer()->IsRunning() && !probed && jigsaw->GetFreeParts().size() > 1) {
            probed = jigsaw->GetFreeParts().front();
            probedSteps = jigsaw->GetParts().at(probed).steps;
            const KS50::TVec2 at = lantern_works::PuzzleSurface::PicturePosition(*probed, true);
            PostClick(int(at.x), int(at.y));
            return;
        }
        if (jigsaw->GetTurningSequencer()->IsRunning() || jigsaw->GetDraggedGroup()) return;
        lantern_works::VisualItemSet* part = jigsaw->GetFreeParts().back();
        const lantern_works::PuzzleSurface::PuzzlePartInfo& info = jigsaw->GetParts().at(part);
        const KS50::TVec2 at = lantern_works::PuzzleSurface::PicturePosition(*part, true);
        const bool dropTurned = gOptions.jigsawTurned && !droppedTurned.count(part);
        if (dropTurned ? info.steps == 0 : info.steps != 0) {
            Line("jigsaw turn %s", part->GetName().c_str());
            PostClick(int(at.x), int(at.y));
            return;
        }
        // The part's place: its cell of the frame, the press's offset from the
        // part's middle kept.
        const int column = int(info.number - 1) % 3, row = int(info.number - 1) / 3;
        const int cellX = frame.left + (2 * column + 1) * (frame.right - frame.left) / 6;
        const int cellY = frame.top + (2 * row + 1) * (frame.bottom - frame.top) / 4;
        const int toX = cellX + gOptions.jigsawOff, toY = cellY + gOptions.jigsawOff;
        Line("jigsaw drop %s%s", part->GetName().c_str(), dropTurned ? " turned" : "");
        if (dropTurned) droppedTurned.insert(part);
        PostMove(int(at.x), int(at.y));
        PostButton(int(at.x), int(at.y), {SDL_MOUSEBUTTONDOWN});
        PostMove((int(at.x) + toX) / 2, (int(at.y) + toY) / 2);
        PostMove(toX, toY);
        PostButton(toX, toY, {SDL_MOUSEBUTTONUP});
    }
};

PipesRound gPipes;
JigsawRound gJigsaw;
// Once a round is over: the update at which the game is asked to close.
long gCloseAt = -1;

// A screenshot a few draws on (when --screenshot names a file), then the
// close request and the really-exit window's Yes.
void EndRound() {
    gOptions.screenshotDraw = gDraws + 5;
    gCloseAt = gUpdates + 30;
}

// The close-up layer's surface as the class, or null.
template <class S>
boost::shared_ptr<S> ZoomAs() {
    lantern_works::GameWindow* window = lantern_works::GetGameWindow();
    if (!window) return boost::shared_ptr<S>();
    return boost::dynamic_pointer_cast<S>(
        window->GetContainer().GetSurfaceByType(lantern_works::ContainerSurfaceType::kZoomin, true));
}

void PostAt(const KS50::TVec2& at, std::initializer_list<Uint32> types) {
    PostButton(int(at.x), int(at.y), types);
}

// The token, atom, similarity and code-lock rounds: looked at every 10
// steps; the board is drawn to the screenshot first, then each look takes
// one move once the last one has played.
struct PuzzleRound {
    enum Phase { kWait, kShot, kPlay, kDone };
    Phase phase = kWait;
    long shotDraw = 0;
    uint32_t move = 0;

    void Run(const std::string& name) {
        if (phase == kDone) return;
        lantern_works::BasicSurface::Ptr surface;
        if (name == "tokens") surface = SceneAs<lantern_works::TokenPlacingSurface>();
        if (name == "atoms") surface = SceneAs<lantern_works::AtomSlidingSurface>();
        if (name == "similarity") surface = ZoomAs<lantern_works::SimilaritySurface>();
        if (name == "codelock") surface = ZoomAs<lantern_works::CodeSurface>();
        if (phase == kWait) {
            if (!surface || surface->GetVisibility() != lantern_works::SurfaceVisibility::kShown) return;
            Line("puzzle %s ready", name.c_str());
            gOptions.screenshotDraw = shotDraw = gDraws + 2;
            phase = kShot;
            return;
        }
        if (phase == kShot) {
            if (gDraws <= shotDraw) return;
            phase = kPlay;
        }
        // The solved close-up goes: its end is read a look after the last click.
        if (name == "similarity" && move == 12) {
            Line("puzzle similarity won, shown %d",
                 surface && surface->GetVisibility() == lantern_works::SurfaceVisibility::kShown ? 1 : 0);
            Report(nullptr);
            return;
        }
        if (!surface) return;
        if (name == "tokens") Tokens(static_cast<lantern_works::TokenPlacingSurface&>(*surface));
        if (name == "atoms") Atoms(static_cast<lantern_works::AtomSlidingSurface&>(*surface));
        if (name == "similarity") Similarity(static_cast<lantern_works::SimilaritySurface&>(*surface));
        if (name == "codelock") Codelock(static_cast<lantern_works::CodeSurface&>(*surface));
    }

    // Each kind: pressed at its stack, moved out of the tray (drawn at x
    // 56-104) toward the board's middle row, still well off the board, where
    // its shape shows at the board's scale; then moved and let go with the
    // held token on its own cell.
    void Tokens(lantern_works::TokenPlacingSurface& tokens) {
        const uint32_t kind = move / 3;
        if (kind >= tokens.GetKindCount())
            return Won("tokens", tokens.GetEffectList(), tokens.IsInputBlocked());
        if (move % 3 == 0) {
            PostAt(tokens.GetHome(kind), {SDL_MOUSEBUTTONDOWN});
            ++move;
            return;
        }
        const int32_t grabbed = tokens.GetGrabbedInstance();
        if (tokens.GetSelectedKind() != int32_t(kind) || grabbed < 0) {
            move = kind * 3;
            return;
        }
        if (move % 3 == 1) {
            PostMove(200, 296);
            ++move;
            return;
        }
        // Open: each token as far from the held one as their cells are.
        const std::vector<lantern_works::VisualItemSet*>& held = tokens.GetInstances(kind);
        const KS50::TVec2 from = held[size_t(grabbed)]->GetCurrentImage()->GetPosition(false);
        bool open = held.size() > 1;
        for (size_t i = 0; i < held.size(); ++i) {
            const KS50::TVec2 d = held[i]->GetCurrentImage()->GetPosition(false) - from -
                                  (tokens.GetTarget(kind, uint32_t(i)) - tokens.GetTarget(kind, uint32_t(grabbed)));
            open = open && std::fabs(d.x) <= 1 && std::fabs(d.y) <= 1;
        }
        Line("puzzle tokens kind %u out of the tray %s", kind, open ? "open" : "closed");
        const KS50::TVec2 target = tokens.GetTarget(kind, uint32_t(grabbed));
        PostMove(int(target.x), int(target.y));
        PostAt(target, {SDL_MOUSEBUTTONUP});
        Line("puzzle tokens placed kind %u", kind);
        ++move;
    }

    // The bottom right atom selected, pushed up by its arrow, then left; once
    // the word of praise has come in (its end marks the board done), where
    // the frame shows it.
    void Atoms(lantern_works::AtomSlidingSurface& atoms) {
        static const int32_t kCells[][2] = {{4, 5}, {3, 5}, {2, 4}};
        if (atoms.IsMoving() || (atoms.IsInputBlocked() && move < 3)) return;
        if (move == 3) {
            if (!atoms.IsInputBlocked()) return;
            lantern_works::ScriptHelper* helper = lantern_works::ScriptHelper::Current();
            if (!helper || helper->GetLOState("atoms_sample_toggle") != 5000) return;
            if (gFrame.empty()) {
                gFrameWanted = true;
                return;
            }
            const KS50::TRect at = FindDrawn(gFrame, "surfaces/atoms_sample/images/good.png");
            // Its words: pixels of their colour within it.
            static const uint8_t kWords[3] = {255, 250, 220};
            int words = 0;
            for (int y = std::max(0, at.top); y < at.bottom && y < host_probes::kFrameHeight; ++y)
                for (int x = std::max(0, at.left); x < at.right && x < host_probes::kFrameWidth; ++x)
                    words += host_probes::FrameHasColour(gFrame, x, y, kWords) ? 1 : 0;
            gFrame.clear();
            Line("puzzle atoms praise drawn %d %d %d %d %s", at.left, at.top, at.right, at.bottom,
                 words >= 100 ? "with words" : "blank");
            return Won("atoms", atoms.GetEffectList(), true);
        }
        const int32_t* cell = kCells[move];
        if (move > 0 && atoms.GetSelection().IsNone()) return;
        PostAt(atoms.GetCellCentre(cell[0], cell[1]), {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP});
        Line("puzzle atoms press %d %d", cell[0], cell[1]);
        ++move;
    }

    // Each pair: its "a" item into a drawer's upper place, its "b" item into
    // the lower one.
    void Similarity(lantern_works::SimilaritySurface& closeUp) {
        lantern_works::VisualItemManager& manager = *closeUp.GetVisualItemManager();
        const uint32_t pair = move / 4 + 1;
        const bool upper = (move / 2) % 2 == 0;
        if (move % 2 == 0) {
            lantern_works::VisualItemSet* item = manager.GetSet(
                KS50::str::sprintf("similarity_sample_pr_item%u%c", pair, upper ? 'a' : 'b'), true);
            if (!item || !item->GetCurrentImage()) return;
            PostAt(item->GetCurrentImage()->GetPosition(false), {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP});
        } else {
            if (closeUp.GetHeld() == nullptr) {
                --move;
                return;
            }
            lantern_works::VisualItemSet* drawer =
                manager.GetSet(KS50::str::sprintf("similarity_sample_rg_drawer%u", pair), true);
            if (!drawer) return;
            const KS50::TRect r = drawer->GetBoundingRect();
            PostClick((r.left + r.right) / 2, upper ? r.top + 20 : r.bottom - 20);
            Line("puzzle similarity placed pair %u %s", pair, upper ? "upper" : "lower");
        }
        ++move;
    }

    // "12345", then the code.
    void Codelock(lantern_works::CodeSurface& lock) {
        static const char kTyped[] = "1234538617";
        if (move == sizeof(kTyped) - 1) {
            Line("puzzle codelock open %d stars %u", lock.IsOpen() ? 1 : 0,
                 unsigned(lock.GetEntry().GetStarCount()));
            Report(nullptr);
            return;
        }
        lantern_works::VisualItemSet* button = lock.GetVisualItemManager()->FindSetContaining(
            KS50::str::sprintf("button%cna", kTyped[move]), true);
        if (!button) return;
        const KS50::TRect r = button->GetBoundingRect();
        PostClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ++move;
    }

    void Won(const char* name, lantern_works::EffectList* effects, bool blocked) {
        Line("puzzle %s won", name);
        Line("puzzle %s blocked %d", name, blocked ? 1 : 0);
        Report(effects);
    }

    // What the end left: the queued statements, the items, the jewels.
    void Report(lantern_works::EffectList* effects) {
        phase = kDone;
        if (effects)
            for (const lantern_works::LwEffect::Ptr& effect : *effects)
                if (lantern_works::DelayEffect* delay =
                        dynamic_cast<lantern_works::DelayEffect*>(effect.get()))
                    Line("puzzle queued %s", delay->GetStatement().c_str());
        if (lantern_works::ScriptHelper* helper = lantern_works::ScriptHelper::Current())
            for (const char* item : {"tokens_sample_toggle", "e1chapter2end", "fisuspectnamevic1"})
                Line("puzzle state %s %u", item, helper->GetLOState(item));
        if (lantern_works::GameState::Exists())
            Line("puzzle jewels %u", lantern_works::GameState::Instance().GetJewels());
        gCloseAt = gUpdates + 30;
    }
};

PuzzleRound gPuzzle;

// The dialogue layer's visibility; hidden without a game window.
lantern_works::SurfaceVisibility::Visibility DialogueVisibility() {
    lantern_works::GameWindow* window = lantern_works::GetGameWindow();
    const boost::shared_ptr<lantern_works::DialogueSurface> dialogue =
        window ? window->GetContainer().GetSurface<lantern_works::DialogueSurface>(
                     lantern_works::ContainerSurfaceType::kDialogue, true)
               : boost::shared_ptr<lantern_works::DialogueSurface>();
    return dialogue ? dialogue->GetVisibility() : lantern_works::SurfaceVisibility::kHidden;
}

// "dialogue shown" each time the dialogue layer has come in in full: a check
// driving real input waits for it rather than for a time.
void ReportDialogueShown() {
    static bool shown = false;
    const bool now = DialogueVisibility() == lantern_works::SurfaceVisibility::kShown;
    if (now && !shown) Line("dialogue shown");
    shown = now;
}

// Whether the Lua expression is true in the window script.
bool LuaHolds(const std::string& expression) {
    KS50::TScript* script = lantern_works::GetGameScript();
    if (!script) return false;
    script->DoLuaString(("gamecheck_hold = (" + expression + ") and 1 or 0").c_str());
    std::unique_ptr<KS50::TLuaTable> globals(script->GetGlobalTable("_G"));
    return globals && globals->GetNumber("gamecheck_hold", 0) != 0;
}

// Whether "SCREEN@MS" has come true: SCREEN is the scene layer and its own
// clock reads MS or more.
bool SceneClockPassed(const std::string& condition) {
    const size_t at = condition.find('@');
    const lantern_works::BasicSurface::Ptr scene = SceneAs<lantern_works::BasicSurface>();
    if (!scene || !scene->GetClock() || scene->GetName() != condition.substr(0, at).c_str()) return false;
    return scene->GetClock()->GetTime() >= std::strtoul(condition.c_str() + at + 1, nullptr, 10);
}

// The scene layer is a scrolling puzzle whose run is on.
bool ScrollingPuzzleRunning() {
    const lantern_works::BasicSurface::Ptr scene = SceneAs<lantern_works::BasicSurface>();
    auto* puzzle = dynamic_cast<lantern_works::ScrollingPuzzleServices*>(scene.get());
    return puzzle && puzzle->IsPuzzleRunning();
}

// The dialogue layer shows a chapter tally that has counted its total.
bool TallyFinished() {
    lantern_works::GameWindow* window = lantern_works::GetGameWindow();
    const boost::shared_ptr<lantern_works::DialogueSurface> dialogue =
        window ? window->GetContainer().GetSurface<lantern_works::DialogueSurface>(
                     lantern_works::ContainerSurfaceType::kDialogue, true)
               : boost::shared_ptr<lantern_works::DialogueSurface>();
    auto* tally = dynamic_cast<lantern_works::ChapterTallyContent*>(dialogue ? dialogue->GetContent() : nullptr);
    return tally && tally->GetPhase() == lantern_works::kTallyFinished;
}

// Clicks the middle of where the frame shows the HUD's picture, with the
// pointer moved off first so that it covers nothing, an update a stage; the
// log names the picture's place with the prefix ("<prefix> drawn <picture>
// <left> <top> <right> <bottom>", or "<prefix> not drawn <picture>").
struct DrawnClick {
    // How far the click is: 0 not begun, then the pointer moved off, the
    // frame asked for, the frame read.
    int looking = 0;

    // True once clicked (or found nowhere).
    bool Run(const char* prefix, const char* picture) {
        switch (looking++) {
            case 0:
                PostMove(512, 600);
                return false;
            case 1:
                // The move is taken in the next update, before its draw.
                return false;
            case 2:
                gFrame.clear();
                gFrameWanted = true;
                return false;
            default:
                break;
        }
        if (gFrame.empty()) return false;
        looking = 0;
        const KS50::TRect at = FindDrawn(gFrame, std::string("surfaces/hud/images/") + picture);
        if (at.IsEmpty()) {
            Line("%s not drawn %s", prefix, picture);
            return true;
        }
        Line("%s drawn %s %d %d %d %d", prefix, picture, at.left, at.top, at.right, at.bottom);
        PostClick((at.left + at.right) / 2, (at.top + at.bottom) / 2);
        return true;
    }
    bool Begun() const { return looking != 0; }
};

// The jewel-board bonus round (--bonuses=N:FILE) on "jb_sample", played at
// the HUD as a player sees it: with 100 jewels the shop's buy buttons are
// clicked for one of each bonus and a second quadrant, the shop is closed,
// the quadrant chosen while the board fills (it comes back) and the sixth
// earned as a gold group earns it. The board is then left by the HUD's Map
// button and its question's Yes and, once the map is there, entered again;
// its shop closed, each bonus is chosen on the HUD and used on the board.
// Every HUD button is clicked in the middle of where the frame shows its
// picture, not where its set says it is. Each step waits for the last one's
// outcome:
//   bonuses shop <jewels> <buttons enabled, 1 or 0 each>   the shop shown
//   bonuses bought <n> <jewels> <counts> <buttons>         after each purchase
//   bonuses drawn <picture> <left> <top> <right> <bottom>  found on the frame, clicked
//   bonuses not drawn <picture>                            not found on the frame
//   bonuses early quadrant <counts> armed <n> marks <n>    chosen during "ready"/"go"
//   bonuses granted 6 <counts>                             a gold group's special
//   bonuses leave asked | bonuses away <counts> | bonuses back <counts> <buttons>
//   bonuses armed <n> <counts> pattern <mode>              a HUD button clicked
//   bonuses used <n> <ok | fail what> <counts> gold <cells> score <points>
//   bonuses done <jewels> <counts>
// Its first screenshot (FILE) is the shop, the second (FILE with "_hud") the
// HUD's buttons once the board is first in play.
struct BonusRound {
    enum Step {
        kShop,
        kBuy,
        kClose,
        kClosing,
        kEarly,
        kEarlyCheck,
        kGrant,
        kLeave,
        kLeaveAsked,
        kAway,
        kBack,
        kPlay,
        kChoose,
        kArm,
        kSecond,
        kCheck,
        kDone
    };
    Step step = kShop;
    size_t bought = 0;
    size_t used = 0;
    // Steps to let pass before the next look.
    int wait = 0;
    int bonus = 0;
    lantern_works::JewelRules before;
    int32_t scoreBefore = 0;
    std::vector<lantern_works::BoardCell> expected;
    lantern_works::BoardCell swapA, swapB;
    bool hudShot = false;
    bool returned = false;
    DrawnClick drawn;

    static std::string Counts() {
        std::vector<int32_t> counts = lantern_works::GameState::Instance().GetBonusCounts();
        counts.resize(6, 0);
        std::string text;
        for (const int32_t count : counts) text += (text.empty() ? "" : ",") + std::to_string(count);
        return text;
    }
    static boost::shared_ptr<lantern_works::DialogueSurface> Dialogue() {
        lantern_works::GameWindow* window = lantern_works::GetGameWindow();
        return window ? window->GetContainer().GetSurface<lantern_works::DialogueSurface>(
                            lantern_works::ContainerSurfaceType::kDialogue, true)
                      : boost::shared_ptr<lantern_works::DialogueSurface>();
    }
    static std::string Buttons(lantern_works::UpgradesContent& shop) {
        std::string text;
        for (int n = 1; n <= 5; ++n)
            text += lantern_works::FindButton(shop.GetButtons(), KS50::str::getFormatted("Bonus%i", n), true)
                            ->IsEnabled()
                        ? '1'
                        : '0';
        return text;
    }
    bool ClickDrawn(const char* picture) { return drawn.Run("bonuses", picture); }
    bool ClickHudBonus(int n) { return ClickDrawn(KS50::str::getFormatted("jbbonus%i.png", n).c_str()); }
    static void ClickCell(lantern_works::JBSurface& board, const lantern_works::BoardCell& cell) {
        ClickSet(board.Board(cell.row, cell.column).picture);
    }
    static bool Uncovered(const lantern_works::JewelCell& cell) {
        return cell.kind == 2 && !cell.iced && !cell.buried;
    }
    static int GoldCells(const lantern_works::JewelRules& rules) {
        int gold = 0;
        for (const auto& row : rules.cells)
            for (const lantern_works::JewelCell& cell : row) gold += cell.gold ? 1 : 0;
        return gold;
    }
    // The first uncovered jewel, rows first, that is not gold; any uncovered
    // jewel when all are.
    static lantern_works::BoardCell FreshJewel(const lantern_works::JewelRules& rules) {
        lantern_works::BoardCell any;
        for (int32_t r = 0; r < rules.Rows(); ++r) {
            for (int32_t c = 0; c < rules.Columns(); ++c) {
                const lantern_works::JewelCell& cell = rules.At(r, c);
                if (!Uncovered(cell) || cell.jewel == lantern_works::JewelRules::kNoJewel ||
                    rules.PowerAt({r, c}) != lantern_works::JewelRules::kPlain)
                    continue;
                if (!cell.gold) return {r, c};
                if (!any.IsSet()) any = {r, c};
            }
        }
        return any;
    }
    // Two neighbours whose swap makes no line: only the free swap takes it.
    static bool FindDeadSwap(lantern_works::JewelRules rules, lantern_works::BoardCell& a,
                             lantern_works::BoardCell& b) {
        for (int32_t r = 0; r < rules.Rows(); ++r) {
            for (int32_t c = 0; c + 1 < rules.Columns(); ++c) {
                const lantern_works::JewelCell& left = rules.At(r, c);
                const lantern_works::JewelCell& right = rules.At(r, c + 1);
                if (!Uncovered(left) || !Uncovered(right) || left.jewel == right.jewel ||
                    left.jewel == lantern_works::JewelRules::kNoJewel ||
                    right.jewel == lantern_works::JewelRules::kNoJewel)
                    continue;
                if (rules.TrySwap({r, c}, {r, c + 1}, false, false) != lantern_works::JewelRules::kNoSwap) {
                    rules.swapOrigin = lantern_works::BoardCell();
                    continue;
                }
                a = {r, c};
                b = {r, c + 1};
                return true;
            }
        }
        return false;
    }
    // Clicks the board for the armed bonus and notes what must follow.
    void Use(lantern_works::JBSurface& board) {
        lantern_works::JewelRules& rules = board.GetRules();
        before = rules;
        scoreBefore = lantern_works::GameState::Instance().GetScore();
        expected.clear();
        const lantern_works::BoardCell target = FreshJewel(rules);
        switch (bonus) {
            case 1:
                for (const lantern_works::BoardCell& cell : rules.SameTypeGroup(rules.At(target).jewel))
                    if (Uncovered(rules.At(cell))) expected.push_back(cell);
                break;
            case 2:
                for (const lantern_works::BoardCell& cell :
                     rules.PatternGroup(target.row, target.column, board.GetPatternMode()))
                    if (Uncovered(rules.At(cell))) expected.push_back(cell);
                break;
            case 3:
                if (!FindDeadSwap(rules, swapA, swapB)) {
                    Line("bonuses used 3 fail no dead swap");
                    step = kCheck;
                    return;
                }
                ClickCell(board, swapA);
                step = kSecond;
                return;
            case 5:
                for (int32_t c = 0; c < rules.Columns(); ++c)
                    if (Uncovered(rules.At(target.row, c))) expected.push_back({target.row, c});
                break;
            case 6:
                expected.push_back(target);
                break;
            default:
                break;
        }
        if (bonus != 4) ClickCell(board, target);
        step = kCheck;
    }
    std::string Outcome(lantern_works::JBSurface& board) {
        lantern_works::JewelRules& rules = board.GetRules();
        const lantern_works::GameState& state = lantern_works::GameState::Instance();
        if (state.GetArmedBonus() != 0) return "fail still armed";
        if (bonus == 3) {
            if (rules.At(swapA).jewel != before.At(swapB).jewel ||
                rules.At(swapB).jewel != before.At(swapA).jewel)
                return "fail not swapped";
            return "ok";
        }
        if (bonus == 4)
            return rules.marked.empty() ? "fail no marks" : "ok " + std::to_string(rules.marked.size());
        if (expected.empty()) return "fail nothing to check";
        for (const lantern_works::BoardCell& cell : expected)
            if (before.PowerAt(cell) == lantern_works::JewelRules::kPlain && !rules.At(cell).gold)
                return "fail " + std::to_string(cell.row) + "," + std::to_string(cell.column) + " not gold";
        if (state.GetScore() <= scoreBefore) return "fail no score";
        return "ok";
    }
    // The leave question's Yes, once the dialogue layer shows it.
    static bool AnswerYes() {
        const boost::shared_ptr<lantern_works::DialogueSurface> dialogue = Dialogue();
        if (!dialogue || dialogue->GetVisibility() != lantern_works::SurfaceVisibility::kShown) return false;
        auto* question = dynamic_cast<lantern_works::QuestionContent*>(dialogue->GetContent());
        if (!question) return false;
        ClickSet(question->GetItemManager().GetSet(
            KS50::str::getFormatted("%s_pr_yesbutton", question->GetStyle().prefix), true));
        return true;
    }
    // The steps away from the board: the map comes, and the board again.
    bool RunAway() {
        const boost::shared_ptr<lantern_works::BasicSurface> scene = SceneAs<lantern_works::BasicSurface>();
        if (step != kAway || !scene || scene->GetName() != "map") return step == kAway;
        Line("bonuses away %s", Counts().c_str());
        // As the shore's boat takes the player out to it.
        if (KS50::TScript* script = lantern_works::GetGameScript())
            script->DoLuaString("PrecacheAndSwitchTo('jb_sample')");
        returned = true;
        step = kBack;
        return true;
    }
    void Run(const std::string& file) {
        if (wait > 0) {
            --wait;
            return;
        }
        if (RunAway()) return;
        const boost::shared_ptr<lantern_works::JBSurface> board = SceneAs<lantern_works::JBSurface>();
        const boost::shared_ptr<lantern_works::DialogueSurface> dialogue = Dialogue();
        if (!board || !dialogue || !lantern_works::GameState::Exists()) return;
        lantern_works::GameState& state = lantern_works::GameState::Instance();
        lantern_works::UpgradesContent& shop = *board->GetUpgradesContent();
        const bool shopShown = dialogue->GetVisibility() == lantern_works::SurfaceVisibility::kShown &&
                               dialogue->GetContent() == &shop;
        const bool playing =
            board->GetState() == lantern_works::JBSurface::kPlaying && !board->IsInputBlocked();
        static const int kPurchases[] = {5, 1, 2, 4, 3, 4};
        static const int kUses[] = {1, 2, 3, 4, 5, 6};
        wait = 5;
        switch (step) {
            case kShop:
                if (!shopShown) return;
                // As the cheat window's jewel key refreshes it.
                state.SetJewels(100);
                board->UpdateTexts();
                board->UpdatePurchaseButtons();
                Line("bonuses shop %u %s", state.GetJewels(), Buttons(shop).c_str());
                gOptions.shots.emplace_back(gDraws + 3, file);
                step = kBuy;
                return;
            case kBuy:
                if (bought > 0)
                    Line("bonuses bought %d %u %s %s", kPurchases[bought - 1], state.GetJewels(),
                         Counts().c_str(), Buttons(shop).c_str());
                if (bought == sizeof(kPurchases) / sizeof(kPurchases[0])) {
                    step = kClose;
                    return;
                }
                ClickSet(shop.GetItemManager().GetSet(
                    KS50::str::getFormatted("upgrades_pr_bonus%ipurchase", kPurchases[bought++]), false));
                return;
            case kClose: {
                // The frame's close button, below the middle of the shop.
                const KS50::TRect at = dialogue->GetRectangle();
                PostClick((at.left + at.right) / 2, at.bottom + 6);
                step = kClosing;
                return;
            }
            case kClosing:
                if (dialogue->GetVisibility() == lantern_works::SurfaceVisibility::kHidden)
                    step = returned ? kPlay : kEarly;
                return;
            case kEarly:
                wait = 0;
                if (!drawn.Begun() && board->GetState() != lantern_works::JBSurface::kFilling) return;
                if (ClickHudBonus(4)) step = kEarlyCheck;
                return;
            case kEarlyCheck:
                Line("bonuses early quadrant %s armed %u marks %u", Counts().c_str(), state.GetArmedBonus(),
                     unsigned(board->GetRules().marked.size()));
                step = kGrant;
                return;
            case kGrant:
                wait = 0;
                if (!playing) return;
                if (!hudShot) {
                    // Drawn before the sixth is earned, the pointer off the buttons.
                    PostMove(512, 600);
                    std::string hud = file;
                    const size_t dot = hud.rfind(".ppm");
                    hud.insert(dot == std::string::npos ? hud.size() : dot, "_hud");
                    gOptions.shots.emplace_back(gDraws + 3, hud);
                    hudShot = true;
                    wait = 10;
                    return;
                }
                if (KS50::TScript* script = lantern_works::GetGameScript())
                    script->DoLuaString("SpecialAdded()");
                Line("bonuses granted 6 %s", Counts().c_str());
                step = kLeave;
                return;
            case kLeave:
                wait = 0;
                if (ClickDrawn("map.png")) step = kLeaveAsked;
                return;
            case kLeaveAsked:
                if (!AnswerYes()) return;
                Line("bonuses leave asked");
                step = kAway;
                return;
            case kAway:
                return;
            case kBack:
                if (!shopShown) return;
                Line("bonuses back %s %s", Counts().c_str(), Buttons(shop).c_str());
                step = kClose;
                return;
            case kPlay:
                wait = 0;
                if (!playing) return;
                if (used == sizeof(kUses) / sizeof(kUses[0])) {
                    step = kDone;
                    return;
                }
                bonus = kUses[used++];
                step = kChoose;
                return;
            case kChoose:
                wait = 0;
                if (!ClickHudBonus(bonus)) return;
                wait = 5;
                if (bonus != 4) {
                    step = kArm;
                    return;
                }
                before = board->GetRules();
                scoreBefore = state.GetScore();
                step = kCheck;
                // Before the re-rolled jewels' check, a second on.
                wait = 1;
                return;
            case kArm:
                Line("bonuses armed %u %s pattern %d", state.GetArmedBonus(), Counts().c_str(),
                     int(board->GetPatternMode()));
                Use(*board);
                return;
            case kSecond:
                ClickCell(*board, swapB);
                step = kCheck;
                return;
            case kCheck:
                Line("bonuses used %d %s %s gold %d score %d", bonus, Outcome(*board).c_str(),
                     Counts().c_str(), GoldCells(board->GetRules()), int(state.GetScore() - scoreBefore));
                step = kPlay;
                return;
            case kDone:
                Line("bonuses done %u %s", state.GetJewels(), Counts().c_str());
                gCloseAt = gUpdates + 30;
                step = kShop;
                wait = 1 << 30;
                return;
        }
    }
};

BonusRound gBonuses;

// The jewel board's last second (--late-swap=N), from the Nth step: once the
// board takes input its clock is put at one second, as if the round had been
// played that long. Under 150 ms a swap the board refuses is clicked where its
// jewels are drawn, so that the clock runs out while they move; then the
// HUD's Map (clicked where the frame shows it) and the question's No. The
// time-out follows, its words drawn (the screenshot), then the shop. Lines:
//   late swap <row>,<column> to <row>,<column> at <ms> ms
//   late swap time out while resolving <0|1>
//   late swap drawn map.png <left> <top> <right> <bottom>
//   late swap leave asked
//   late swap stayed <HUD timer text> <countdown ms> ms
//   late swap time-out ran, attempts <n>
//   late swap shop
struct LateSwapRound {
    enum Step { kPlay, kLastSecond, kSecondJewel, kOut, kMap, kAsked, kAnswered, kTimeOut, kShop, kDone };
    Step step = kPlay;
    lantern_works::BoardCell first, second;
    DrawnClick drawn;

    static std::string HudTimerText() {
        const lantern_works::BasicSurface::Ptr hud = lantern_works::GameWindow::GetHudSurface();
        auto* surface = dynamic_cast<lantern_works::VisualItemSurface*>(hud.get());
        lantern_works::VisualItemSet* set =
            surface ? surface->GetVisualItemManager()->GetSet("txt_hud_timer", true) : nullptr;
        lantern_works::VisualItem* item = set ? set->GetItem(0) : nullptr;
        return item ? item->GetText().c_str() : "";
    }
    void Run() {
        const boost::shared_ptr<lantern_works::JBSurface> board = SceneAs<lantern_works::JBSurface>();
        if (!board) return;
        lantern_works::HudLink& hud = lantern_works::FindHud();
        switch (step) {
            case kPlay:
                if (board->GetState() != lantern_works::JBSurface::kPlaying || board->IsInputBlocked() ||
                    DialogueVisibility() != lantern_works::SurfaceVisibility::kHidden)
                    return;
                if (!BonusRound::FindDeadSwap(board->GetRules(), first, second)) {
                    Line("late swap fail no refused swap");
                    step = kDone;
                    return;
                }
                hud.SetCountdown(1000);
                step = kLastSecond;
                return;
            case kLastSecond:
                if (hud.GetCountdown() > 150) return;
                Line("late swap %d,%d to %d,%d at %d ms", first.row, first.column, second.row, second.column,
                     hud.GetCountdown());
                BonusRound::ClickCell(*board, first);
                step = kSecondJewel;
                return;
            case kSecondJewel:
                BonusRound::ClickCell(*board, second);
                step = kOut;
                return;
            case kOut: {
                if (hud.GetCountdown() > 0) return;
                const bool waits =
                    board->GetState() == lantern_works::JBSurface::kResolving && board->IsTimeUpPending();
                Line("late swap time out while resolving %d", waits ? 1 : 0);
                step = kMap;
                return;
            }
            case kMap:
                if (drawn.Run("late swap", "map.png")) step = kAsked;
                return;
            case kAsked: {
                if (DialogueVisibility() != lantern_works::SurfaceVisibility::kShown) return;
                auto* question =
                    dynamic_cast<lantern_works::QuestionContent*>(BonusRound::Dialogue()->GetContent());
                if (!question) return;
                Line("late swap leave asked");
                ClickSet(question->GetItemManager().GetSet(
                    KS50::str::getFormatted("%s_pr_nobutton", question->GetStyle().prefix), true));
                step = kAnswered;
                return;
            }
            case kAnswered:
                // The board is back under the closing question, its jewels still moving.
                if (!board->IsActive()) return;
                Line("late swap stayed %s %d ms", HudTimerText().c_str(), hud.GetCountdown());
                step = kTimeOut;
                return;
            case kTimeOut:
                if (board->GetAttempts() == 0) return;
                Line("late swap time-out ran, attempts %u", board->GetAttempts());
                // The words have risen over the board.
                gOptions.screenshotDraw = gDraws + 35;
                step = kShop;
                return;
            case kShop:
                if (DialogueVisibility() != lantern_works::SurfaceVisibility::kShown ||
                    BonusRound::Dialogue()->GetContent() !=
                        static_cast<lantern_works::DialogueContent*>(board->GetUpgradesContent()))
                    return;
                Line("late swap shop");
                gCloseAt = gUpdates + 30;
                step = kDone;
                return;
            case kDone:
                return;
        }
    }
};

LateSwapRound gLateSwap;

// The jewel board played with real drags (--jewels=N): whenever the board
// takes input, the move that looks best on the board's own model is dragged
// as a player drags it: pressed on the first jewel, moved over to the second
// cell in the replay's steps, let go, an update each. Swaps that make a group
// are scored by what their groups would do (cells turned gold, ice melted,
// rock broken, specials that fall off the board), then by the cells not yet
// gold that a swap could reach once the jewels above have fallen, then by how
// near the groups lie to those cells. A step into an empty slot is taken when
// it fills a slot no fall reaches, or when no swap is left; never up, where
// the fall would bring the jewel straight back. Lines:
//   jewels move <row>,<column> to <row>,<column> score <n>
//   jewels won after <moves> moves, <board's clock> ms, <item> <state>
struct JewelRound {
    typedef lantern_works::BoardCell Cell;
    typedef lantern_works::JewelRules Rules;
    typedef lantern_works::JewelCell JewelCell;

    bool done = false;
    int moves = 0;
    // The drag under way: its phase (-1 none) and its ends.
    int phase = -1;
    std::array<int, 2> from{{0, 0}}, to{{0, 0}};
    // Updates to let pass before the next look at a board without a move.
    int idle = 0;
    static const int kUsefulStep = 500;
    static const long long kAboveLastResort = 1000000000LL;

    static bool Unfinished(const JewelCell& cell) { return cell.kind == 2 && (!cell.gold || cell.iced); }
    static std::array<Cell, 4> Neighbours(const Cell& at) {
        return {{{at.row + 1, at.column},
                 {at.row - 1, at.column},
                 {at.row, at.column + 1},
                 {at.row, at.column - 1}}};
    }
    // Resolves the swap's groups as the board does (the swapped cell's group,
    // then the largest until none is left): what they do (10 a cell turned
    // gold, 30 ice melted, 5 rock broken), and the cells they emptied. -1
    // when the swap makes no group.
    static int Resolve(Rules& probe, const Cell& a, const Cell& b, std::vector<Cell>& emptied) {
        if (probe.TrySwap(a, b, false, false) != Rules::kSwap) return -1;
        probe.SwapJewels(a, b);
        int gain = 0;
        for (int round = 0; round < 20; ++round) {
            probe.group.clear();
            if (probe.swapOrigin.IsSet()) {
                probe.FindMatchesAt(probe.swapOrigin.row, probe.swapOrigin.column, true, false);
                probe.IsResultGroup();
            } else if (!probe.FindLargestGroup()) {
                break;
            }
            probe.swapOrigin = Cell();
            for (const lantern_works::CellOutcome& outcome : probe.ProcessGroup()) {
                JewelCell& cell = probe.At(outcome.cell);
                if (outcome.action == lantern_works::CellOutcome::kBreakCover) gain += outcome.iced ? 30 : 5;
                if (outcome.scored && cell.kind == 2 && !cell.gold) gain += 10;
                cell.gold = cell.gold || outcome.scored;
                if (outcome.action != lantern_works::CellOutcome::kBreakCover)
                    emptied.push_back(outcome.cell);
            }
        }
        probe.scored.clear();
        return gain;
    }
    // The specials the fall after the groups takes off the board: the fall
    // runs in the probe, the new jewels not known yet.
    static int FallAndDropOut(Rules& probe) {
        int left = 0;
        for (int pass = 0; pass < 2; ++pass) {
            for (const Cell& cell : probe.FindDropOuts()) {
                probe.At(cell).jewel = Rules::kNoJewel;
                ++left;
            }
            probe.Fall(false);
        }
        return left;
    }
    // The cells not yet gold (or iced) that some swap on the fallen board
    // would reach.
    static int Reachable(Rules& probe) {
        std::vector<bool> reached(size_t(probe.Rows() * probe.Columns()), false);
        for (int32_t row = 0; row < probe.Rows(); ++row) {
            for (int32_t column = 0; column < probe.Columns(); ++column) {
                const Cell a{row, column};
                if (!probe.IsPlayable(row, column) || probe.At(a).jewel == Rules::kNoJewel) continue;
                // Each pair once: below and right.
                for (const Cell& other : {Cell{row + 1, column}, Cell{row, column + 1}}) {
                    if (!probe.OnBoard(other.row, other.column) || probe.At(other).jewel == Rules::kNoJewel ||
                        probe.TrySwap(a, other, false, false) != Rules::kSwap)
                        continue;
                    probe.swapOrigin = Cell();
                    probe.SwapJewels(a, other);
                    for (const Cell& at : {a, other}) {
                        probe.group.clear();
                        probe.FindMatchesAt(at.row, at.column, true, false);
                        for (const Cell& cell : probe.group)
                            if (Unfinished(probe.At(cell)))
                                reached[size_t(cell.row * probe.Columns() + cell.column)] = true;
                    }
                    probe.group.clear();
                    probe.SwapJewels(a, other);
                }
            }
        }
        int count = 0;
        for (const bool cell : reached) count += cell ? 1 : 0;
        return count;
    }
    // How far the emptied cells lie from the nearest unfinished cell.
    static int Distance(const Rules& rules, const std::vector<Cell>& emptied) {
        int best = 99;
        for (int32_t row = 0; row < rules.Rows(); ++row)
            for (int32_t column = 0; column < rules.Columns(); ++column)
                if (Unfinished(rules.At(row, column)))
                    for (const Cell& cell : emptied)
                        best = std::min(best, std::abs(cell.row - row) + std::abs(cell.column - column));
        return best;
    }
    static int SwapScore(const Rules& rules, const Cell& a, const Cell& b) {
        Rules probe = rules;
        std::vector<Cell> emptied;
        const int gain = Resolve(probe, a, b, emptied);
        if (gain < 0) return -1;
        // A special that stays takes a cell no line can use: its leaving
        // counts for a third of a cell.
        const int left = FallAndDropOut(probe);
        return (gain * 10 + left * 30 + Reachable(probe) * 10) * 100 + 99 - Distance(rules, emptied);
    }
    // A step of the cell's jewel into an empty neighbour beside or below (a
    // step up falls straight back): from a gold cell into a slot not yet gold
    // it fills a cell that no fall reaches, and counts above a swap that does
    // nothing useful; any other step is a last resort.
    static int StepScore(const Rules& rules, const Cell& a, const Cell& b) {
        if (b.row < a.row) return -1;
        const JewelCell& from = rules.At(a);
        const JewelCell& into = rules.At(b);
        if (from.jewel == Rules::kNoJewel || from.iced || from.buried) return -1;
        if (!Rules::IsEmptySlot(into) || into.iced || into.buried) return -1;
        if (Unfinished(into) && !Unfinished(from)) return kUsefulStep;
        return Unfinished(into) ? 2 : 1;
    }
    void Run() {
        const boost::shared_ptr<lantern_works::JBSurface> board = SceneAs<lantern_works::JBSurface>();
        if (done || !board) return;
        if (phase >= 0) return Drag();
        if (board->IsWon()) {
            lantern_works::ScriptHelper* helper = lantern_works::ScriptHelper::Current();
            const KS50::str item = board->GetName() + "_minigame";
            Line("jewels won after %d moves, %u ms, %s %u", moves,
                 board->GetClock() ? unsigned(board->GetClock()->GetTime()) : 0u, item.c_str(),
                 helper ? helper->GetLOState(item) : 0u);
            done = true;
            return;
        }
        if (board->GetState() == lantern_works::JBSurface::kLost) return PlayAgain();
        if (answered) return CloseShop();
        if (board->GetState() != lantern_works::JBSurface::kPlaying || board->IsInputBlocked() ||
            board->IsBoardPaused() || DialogueVisibility() != lantern_works::SurfaceVisibility::kHidden)
            return;
        if (idle > 0) {
            --idle;
            return;
        }
        const Rules& rules = board->GetRules();
        if (gOptions.jewelsSwapsOnly) ReportEmpty(rules);
        Cell bestA, bestB;
        long long best = -1;
        // Rows from the bottom: among equal moves the lower one stirs more
        // of the board.
        for (int32_t row = rules.Rows() - 1; row >= 0; --row) {
            for (int32_t column = 0; column < rules.Columns(); ++column) {
                if (!rules.IsPlayable(row, column)) continue;
                const Cell a{row, column};
                for (const Cell& other : Neighbours(a)) {
                    if (!rules.OnBoard(other.row, other.column)) continue;
                    int score = SwapScore(rules, a, other);
                    // A new player only swaps jewels into lines.
                    if (score < 0 && gOptions.jewelsSwapsOnly) continue;
                    const bool lastResort = score < 0 && (score = StepScore(rules, a, other)) < kUsefulStep;
                    if (score < 0) continue;
                    const long long rank = score + (lastResort ? 0 : kAboveLastResort);
                    if (rank <= best) continue;
                    best = rank;
                    bestA = a;
                    bestB = other;
                }
            }
        }
        if (best < 0) {
            idle = 10;
            return;
        }
        ++moves;
        Line("jewels move %d,%d to %d,%d score %lld", bestA.row, bestA.column, bestB.row, bestB.column,
             best % kAboveLastResort);
        const KS50::TVec2 a = board->Board(bestA.row, bestA.column).picture->GetCenter();
        const KS50::TVec2 b = board->Board(bestB.row, bestB.column).picture->GetCenter();
        from = {{int(a.x), int(a.y)}};
        to = {{int(b.x), int(b.y)}};
        phase = 0;
        Drag();
    }
    // No move was left and no bonus: the question's Yes, where it is drawn,
    // plays the board again.
    void PlayAgain() {
        if (answered || DialogueVisibility() != lantern_works::SurfaceVisibility::kShown) return;
        lantern_works::GameWindow* window = lantern_works::GetGameWindow();
        const boost::shared_ptr<lantern_works::DialogueSurface> dialogue =
            window ? window->GetContainer().GetSurface<lantern_works::DialogueSurface>(
                         lantern_works::ContainerSurfaceType::kDialogue, true)
                   : boost::shared_ptr<lantern_works::DialogueSurface>();
        auto* question =
            dynamic_cast<lantern_works::QuestionContent*>(dialogue ? dialogue->GetContent() : nullptr);
        if (!question) return;
        Line("jewels no move left, play again");
        ClickSet(question->GetItemManager().GetSet(
            KS50::str::getFormatted("%s_pr_yesbutton", question->GetStyle().prefix), true));
        answered = true;
    }
    // The shop that opens as the board starts again, closed with its Close
    // where the border draws it.
    void CloseShop() {
        if (DialogueVisibility() != lantern_works::SurfaceVisibility::kShown) return;
        lantern_works::GameWindow* window = lantern_works::GetGameWindow();
        const boost::shared_ptr<lantern_works::DialogueSurface> dialogue =
            window->GetContainer().GetSurface<lantern_works::DialogueSurface>(
                lantern_works::ContainerSurfaceType::kDialogue, true);
        if (!dialogue || !dynamic_cast<lantern_works::UpgradesContent*>(dialogue->GetContent())) return;
        const lantern_works::BasicSurface::Ptr over = dialogue->GetOverSurface();
        auto* border = dynamic_cast<lantern_works::BorderSurface*>(over.get());
        if (!border) return;
        ClickSet(border->GetVisualItemManager()->GetSet("border_pr_buttonclose", false));
        answered = false;
    }
    bool answered = false;
    // The playable cells without a jewel while the board takes input, once
    // for each change of them.
    void ReportEmpty(const Rules& rules) {
        std::string cells;
        for (int32_t row = 0; row < rules.Rows(); ++row)
            for (int32_t column = 0; column < rules.Columns(); ++column)
                if (rules.IsPlayable(row, column) && rules.At(row, column).jewel == Rules::kNoJewel)
                    cells += " " + std::to_string(row) + "," + std::to_string(column);
        if (cells == reportedEmpty) return;
        reportedEmpty = cells;
        if (!cells.empty()) Line("jewels empty%s", cells.c_str());
    }
    std::string reportedEmpty;
    // The replay's own drag, one phase an update.
    void Drag() {
        if (KS50::TReplayDriver::PostDragPhase(from[0], from[1], to[0], to[1], phase++)) phase = -1;
    }
};

JewelRound gJewels;

// Whether the step just taken waits for its screen.
bool Held() {
    for (const std::pair<long, std::string>& hold : gOptions.holds) {
        if (gStep != hold.first) continue;
        if (hold.second == "dialogue") {
            if (DialogueVisibility() != lantern_works::SurfaceVisibility::kShown) return true;
        } else if (hold.second == "-dialogue") {
            if (DialogueVisibility() != lantern_works::SurfaceVisibility::kHidden) return true;
        } else if (hold.second[0] == '=') {
            if (!LuaHolds(hold.second.substr(1))) return true;
        } else if (hold.second.find('@') != std::string::npos) {
            if (!SceneClockPassed(hold.second)) return true;
        } else if (hold.second == "scrolling") {
            if (!ScrollingPuzzleRunning()) return true;
        } else if (hold.second == "tally") {
            if (!TallyFinished()) return true;
        } else if (hold.second == "loaded") {
            // The loader works on the wall clock: without a fixed step a busy machine runs
            // many updates before the pictures are there.
            KS50::TLoader* loader = KS50::TLoader::GetInstance();
            if (loader && loader->IsUsable() && loader->GetQueueLength() > 0) return true;
        } else if (gLastScreen != hold.second) {
            // The first screen may have come in before the container was followed.
            const lantern_works::BasicSurface::Ptr scene = SceneAs<lantern_works::BasicSurface>();
            if (!scene || hold.second != scene->GetName().c_str()) return true;
        }
    }
    return false;
}

// What the options put on the step.
void RunSteps() {
    if (gStep == gOptions.injectClose) host_probes::PostWindowEvent(SDL_WINDOWEVENT_CLOSE);
    if (gStep == gOptions.screenshotStep) gOptions.screenshotDraw = gDraws + 5;
    if (gStep == gOptions.focusLoss) host_probes::PostWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    if (gStep == gOptions.focusGain) host_probes::PostWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    for (const std::array<long, 3>& click : gOptions.clicks)
        if (gStep == click[0]) PostClick(int(click[1]), int(click[2]));
    for (const std::array<long, 3>& move : gOptions.moves)
        if (gStep == move[0]) PostMove(int(move[1]), int(move[2]));
    for (const std::array<long, 3>& press : gOptions.presses)
        if (gStep == press[0]) PostButton(int(press[1]), int(press[2]), {SDL_MOUSEBUTTONDOWN});
    for (const std::array<long, 3>& release : gOptions.releases)
        if (gStep == release[0]) PostButton(int(release[1]), int(release[2]), {SDL_MOUSEBUTTONUP});
    if (gStep == gOptions.dialog[0]) ShowCheckDialog();
    for (long timeUp : gOptions.timeUps)
        if (gStep == timeUp) RunTimeUp();
    for (const std::pair<long, std::string>& entry : gOptions.entries)
        if (gStep == entry.first)
            if (CheckHud* hud = FindCheckHud()) hud->ClickEntry(entry.second);
    if (gOptions.pipes >= 0 && gStep >= gOptions.pipes && (gStep - gOptions.pipes) % 10 == 0)
        gPipes.Run();
    if (gOptions.pipes >= 0) gPipes.ProbeFailTint();
    if (gOptions.jigsaw >= 0 && gStep >= gOptions.jigsaw && (gStep - gOptions.jigsaw) % 10 == 0)
        gJigsaw.Run();
    if (gOptions.puzzle.first >= 0 && gStep >= gOptions.puzzle.first &&
        (gStep - gOptions.puzzle.first) % 10 == 0)
        gPuzzle.Run(gOptions.puzzle.second);
    for (const std::pair<long, std::string>& shot : gOptions.stepShots)
        if (gStep == shot.first) gOptions.shots.emplace_back(gDraws + 1, shot.second);
    if (gOptions.bonuses.first >= 0 && gStep >= gOptions.bonuses.first) gBonuses.Run(gOptions.bonuses.second);
    if (gOptions.lateSwap >= 0 && gStep >= gOptions.lateSwap) gLateSwap.Run();
}

// Steps that must follow the HUD's report of the update.
void RunLateSteps() {
    for (const std::pair<long, std::string>& chunk : gOptions.chunks)
        if (gStep == chunk.first)
            if (KS50::TScript* script = lantern_works::GetGameScript())
                script->DoLuaString(chunk.second.c_str());
    for (const std::pair<long, std::string>& text : gOptions.texts)
        if (gStep == text.first) PostText(text.second);
    for (const std::pair<long, std::string>& key : gOptions.keys)
        if (gStep == key.first) PostKey(SDL_Keycode(std::atol(key.second.c_str())));
}

void CheckUpdate(float elapsed) {
    ++gUpdates;
    if (gUpdates == 1) {
        const std::string window = host_probes::DescribeWindow();
        if (!window.empty()) Line("%s", window.c_str());
    }
    const Clock::time_point updateAt = Clock::now();
    lantern_works::UpdateGame(elapsed);
    const double updateMs = std::chrono::duration<double, std::milli>(Clock::now() - updateAt).count();
    const bool stepped = !Held();
    if (stepped) {
        ++gStep;
        RunSteps();
    }
    // Held steps do not stop the board's play.
    if (gOptions.jewels >= 0 && gStep >= gOptions.jewels) gJewels.Run();
    if (gCloseAt >= 0 && gUpdates == gCloseAt) host_probes::PostWindowEvent(SDL_WINDOWEVENT_CLOSE);
    if (gCloseAt >= 0 && gUpdates == gCloseAt + 20) PostClick(412, 464);
    ReportHud();
    if (stepped) RunLateSteps();
    gSetReports.Follow(lantern_works::GetGameWindow());
    gScreenReports.Report();
    ReportDialogueShown();
    ReportCounting();
    ReplayUpdate(updateMs);
    if (gOptions.updates >= 0 && gUpdates >= gOptions.updates && !gTimeUp) {
        // Said, so a check can tell a run that ended by its budget from one the game ended.
        gTimeUp = true;
        Line("time up");
        std::fprintf(stderr, "time up: the budget of %ld updates ran out\n", gOptions.updates);
        KS50::TPlatform::GetInstance()->Quit();
    }
}

// The counting dialogs on the game window's dialogue layer, each change one line:
//   evaluation <count> <bill shown 0|1> <total>   the scrolling puzzle's evaluation
//   tally <phase> <chapter score line>             the chapter tally
void ReportCounting() {
    static std::string last;
    lantern_works::GameWindow* window = lantern_works::GetGameWindow();
    const boost::shared_ptr<lantern_works::DialogueSurface> dialogue =
        window ? window->GetContainer().GetSurface<lantern_works::DialogueSurface>(
                     lantern_works::ContainerSurfaceType::kDialogue, true)
               : boost::shared_ptr<lantern_works::DialogueSurface>();
    lantern_works::DialogueContent* content = dialogue ? dialogue->GetContent() : nullptr;
    const auto text = [](lantern_works::VisualItemContent& of, const char* set) {
        lantern_works::VisualItemSet* found = of.GetItemManager().GetSet(set, true);
        lantern_works::VisualItem* item = found ? found->GetItem(0) : nullptr;
        return std::string(item ? item->GetText().c_str() : "");
    };
    std::string line;
    if (auto* evaluation = dynamic_cast<lantern_works::ScrollingPuzzleEvaluationContent*>(content)) {
        lantern_works::VisualItemSet* bill = evaluation->GetItemManager().GetSet("evaluation_total_count", true);
        line = "evaluation " + text(*evaluation, "evaluation_counter") + " " +
               (bill && bill->IsEnabled() ? "1 " : "0 ") + text(*evaluation, "evaluation_total_count");
    } else if (auto* tally = dynamic_cast<lantern_works::ChapterTallyContent*>(content)) {
        line = "tally " + std::to_string(int(tally->GetPhase())) + " " + text(*tally, "chapter_score");
    }
    if (line.empty() || line == last) return;
    last = line;
    Line("%s", line.c_str());
}

// The locations the game state marks visited.
void ReportVisited() {
    if (!lantern_works::GameState::Exists()) return;
    const lantern_works::GameState& state = lantern_works::GameState::Instance();
    std::string names;
    const std::vector<KS50::str>& locations = state.GetLocationNames();
    for (uint32_t i = 0; i < locations.size() && i < 64; ++i)
        if (!state.IsFirstVisit(i)) names += std::string(" ") + locations[i].c_str();
    Line("visited%s", names.c_str());
    Line("chapter-timer %u", state.GetTimer(1));
}

// What the replay driver asks of the game: the front screen of the active
// window (the pause window's while it is open), its transitions and dialogs.
class GameProbe : public KS50::TReplayProbe {
public:
    typedef lantern_works::ContainerSurfaceType Layer;

    std::string CurrentScreen() override {
        lantern_works::SurfaceContainer* container = ActiveContainer();
        if (!container) return std::string();
        const lantern_works::BasicSurface::Ptr zoom = container->GetSurfaceByType(Layer::kZoomin, true);
        if (zoom && zoom->GetVisibility() != lantern_works::SurfaceVisibility::kHidden)
            return zoom->GetName().c_str();
        const lantern_works::BasicSurface::Ptr scene = container->GetSurfaceByType(Layer::kScene, true);
        return scene ? scene->GetName().c_str() : std::string();
    }
    bool IsTransitionRunning() override {
        lantern_works::SurfaceContainer* container = ActiveContainer();
        if (!container) return true;
        if (container->IsTransitionRunning() || !container->GetPendingExchanges().empty()) return true;
        for (const Layer::Type type : {Layer::kScene, Layer::kZoomin}) {
            const lantern_works::BasicSurface::Ptr surface = container->GetSurfaceByType(type, true);
            const lantern_works::SurfaceVisibility::Visibility seen =
                surface ? surface->GetVisibility() : lantern_works::SurfaceVisibility::kHidden;
            if (seen == lantern_works::SurfaceVisibility::kAppearing ||
                seen == lantern_works::SurfaceVisibility::kDisappearing)
                return true;
        }
        return false;
    }
    std::string OpenDialog() override {
        lantern_works::SurfaceContainer* container = ActiveContainer();
        const boost::shared_ptr<lantern_works::DialogueSurface> dialogue =
            container ? container->GetSurface<lantern_works::DialogueSurface>(Layer::kDialogue, true)
                      : boost::shared_ptr<lantern_works::DialogueSurface>();
        lantern_works::DialogueContent* content = dialogue ? dialogue->GetContent() : nullptr;
        if (content && dialogue->GetVisibility() == lantern_works::SurfaceVisibility::kShown)
            return ContentName(*content);
        return DialogWindow();
    }

    // A dialog content's name: its specialization's, or "content".
    static std::string ContentName(lantern_works::DialogueContent& content) {
        const std::string name = content.GetContentName().c_str();
        return name.empty() ? "content" : name;
    }
    // The top modal window when it is a dialog of its own, not the one the game's windows live in.
    static std::string DialogWindow() {
        KS50::TWindowManager* manager = KS50::TWindowManager::GetInstance();
        KS50::TModalWindow* top = manager ? manager->GetTopModalWindow() : nullptr;
        if (!top) return std::string();
        lantern_works::BasicWindow* active = ActiveWindow();
        for (KS50::TWindow* window = active; window; window = window->GetParent())
            if (window == top) return std::string();
        return top->GetName().c_str();
    }
    // Where the dialogue layer's border draws its Close button, while it shows one.
    static void ReportCloseButton() {
        lantern_works::SurfaceContainer* container = ActiveContainer();
        const boost::shared_ptr<lantern_works::DialogueSurface> dialogue =
            container ? container->GetSurface<lantern_works::DialogueSurface>(Layer::kDialogue, true)
                      : boost::shared_ptr<lantern_works::DialogueSurface>();
        const lantern_works::BasicSurface::Ptr over = dialogue ? dialogue->GetOverSurface() : nullptr;
        auto* border = dynamic_cast<lantern_works::BorderSurface*>(over.get());
        if (!border || !border->IsCloseVisible()) return;
        lantern_works::VisualItemSet* button =
            border->GetVisualItemManager()->GetSet("border_pr_buttonclose", false);
        lantern_works::VisualItem* item = button ? button->GetItem(0) : nullptr;
        if (!item) return;
        const KS50::TRect at = item->GetImageRect();
        Line("close %d %d %d %d", at.left, at.top, at.right, at.bottom);
    }

    // The words of a question's two answer buttons, as its content shows them.
    static void ReportAnswerButtons(lantern_works::DialogueContent& content) {
        auto* shown = dynamic_cast<lantern_works::VisualItemContent*>(&content);
        if (!shown) return;
        const auto words = [shown](const char* name) {
            lantern_works::VisualItemSet* set = shown->GetItemManager().GetSet(name, true);
            lantern_works::VisualItem* item = set ? set->GetItem(0) : nullptr;
            return item ? std::string(item->GetText().c_str()) : std::string();
        };
        const std::string yes = words("txtYes"), no = words("txtNo");
        if (!yes.empty() || !no.empty()) Line("buttons %s | %s", yes.c_str(), no.c_str());
    }

private:
    static lantern_works::BasicWindow* ActiveWindow() {
        if (!lantern_works::GetGameWindow() && !lantern_works::GetPauseWindow()) return nullptr;
        return lantern_works::GetActiveWindow();
    }
    static lantern_works::SurfaceContainer* ActiveContainer() {
        lantern_works::BasicWindow* window = ActiveWindow();
        return window ? &window->GetContainer() : nullptr;
    }
};

GameProbe gProbe;
KS50::TReplayDriver gDriver(gProbe);
std::string gDialogWindow;

// Seeds for the host's generators, apart from the game's so that these do
// not move the game's draws.
KS50::TMersenneTwister gHostSeeds;

void ReplayInit() {
    if (!gOptions.seed) return;
    auto* record = dynamic_cast<KS50::TPlatformData*>(KS50::TPlatform::GetInstance()->GetPlatformData());
    const uint32_t platformSeed = gHostSeeds.NextUInt32();
    if (record) record->SeedGenerators(platformSeed, gHostSeeds.NextUInt32());
}

void ReplayUpdate(double wallMs) {
    // Dialog windows are traced as they come in front; the contents by the dialogue layer.
    const std::string window = GameProbe::DialogWindow();
    if (window != gDialogWindow && !window.empty()) Line("dialog %s", window.c_str());
    gDialogWindow = window;
    gDriver.OnUpdate(wallMs);
}

void ReplayDraw(double wallMs) { gDriver.OnDraw(wallMs); }

bool ReplayShotDue() { return gDriver.IsShotDue(); }

void ReplayFinish() { gDriver.Finish(); }

void CheckShutdown() {
    host_probes::KeepLoadedLibraries();
    ReportVisited();
    ReplayFinish();
    lantern_works::ShutdownGame();
    gDialog.reset();
    // On the error stream, so a check's budget can be sized from what a run took.
    std::fprintf(stderr, "gamecheck: %ld updates, %ld steps, %ld draws\n", gUpdates, gStep, gDraws);
    Line("shutdown");
}

}  // namespace

int main(int argc, char** argv) {
    KS50::PrepareProcess();
    // Scripts print to the same log, a line at a time.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ParseOptions(argc, argv);
    if (gOptions.seed) {
        static KS50::TMersenneTwister seeds;
        seeds.Seed(static_cast<uint32_t>(std::strtoul(gOptions.seed, nullptr, 10)));
        lantern_works::SetSeedSource([] { return seeds.NextUInt32(); });
        Line("seed %s", gOptions.seed);
        gHostSeeds.Seed(static_cast<uint32_t>(std::strtoul(gOptions.seed, nullptr, 10)) ^ 0x5eed5eedu);
        const uint32_t particleSeed = gHostSeeds.NextUInt32();
        KS50::SetParticleRandomSeed(&particleSeed);
    }
    lantern_works::SetContentShownListener([](lantern_works::DialogueContent& content) {
        Line("dialog %s", GameProbe::ContentName(content).c_str());
        GameProbe::ReportCloseButton();
        GameProbe::ReportAnswerButtons(content);
    });
    std::string replayError;
    if (!gDriver.Start(gOptions.replay, replayError)) {
        Line("replay failed: %s", replayError.c_str());
        return 1;
    }
    KS50::TPlatform::LoadSettings();
    lantern_works::PreInitSettings();
    static lantern_works::GameWiring wiring;
    wiring.Install();
    if (gOptions.hud) {
        lantern_works::SurfaceFactory::RegisterSurfaceType("hud_surface", [](const KS50::str& root) {
            return lantern_works::BasicSurface::Ptr(boost::make_shared<CheckHud>(root));
        });
    }
    if (gOptions.hud || gOptions.sounds) {
        lantern_works::SetSoundPlayListener(
            [](const KS50::str& name, bool, float, uint32_t) { Line("sound %s", name.c_str()); });
    }
    static CheckMakers makers;
    static lantern_works::DialogMakers none;
    if (gOptions.dialogs) lantern_works::InstallDialogMakers(&makers);
    if (gOptions.noMakers) lantern_works::InstallDialogMakers(&none);
    const int code =
        KS50::MacMain(argc, argv, &CheckInit, &CheckEvent, &CheckDraw, &CheckUpdate, &CheckShutdown);
    gDriver.Finish();
    return gDriver.HasFailed() ? 1 : code;
}
