/*
 * Plays a script of steps into the game as SDL events, or writes the player's own input down as
 * such a script, and keeps frame times per screen. Start opens the files, then OnUpdate and OnDraw
 * come in turn for each frame, and Finish closes the recording and prints the times. In a replay
 * OnUpdate hands the current step to RunStep until it is complete; a picture is asked for there
 * but written in OnDraw. In a recording SDL's event watch feeds Record, which holds back moves and
 * typed text until FlushPending writes them. Both may run at once.
 */
#include "platform/TReplayDriver.h"

#include <GL/gl.h>
#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "core/foundation/ConsoleOutput.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/THostServices.h"
#include "core/foundation/TPlatform.h"
#include "core/texture/ImageCodecs.h"
#include "platform/TGLView.h"
#include "platform/TReplayProbe.h"
#include "platform/TSdlApplication.h"

namespace KS50 {

namespace {

// A drag's moves between its press and its release, one an update.
constexpr int kDragMoves = 4;
// How long the pointer rests before the recording keeps its place (host time).
constexpr uint32_t kRestMs = 300;

// The engine's log is watched from any thread; the driver reads what was
// seen on the main thread.
std::atomic<bool> gLogError{false};
std::mutex gLogMutex;
// Guarded by gLogMutex and filled before gLogError is set, so whoever sees the flag finds the text
// complete.
std::string gLogErrorText;

// The folder as an absolute path: the host changes the working folder when it starts.
std::string Absolute(const std::string& path) {
    // With the working folder /work, "shots" becomes "/work/shots", while "" and "." both become
    // "/work".
    if (!path.empty() && path[0] == '/') return path;
    char cwd[4096];
    const std::string here = getcwd(cwd, sizeof(cwd)) ? cwd : ".";
    return path.empty() || path == "." ? here : here + "/" + path;
}

// The folder and those above it that are missing.
bool MakeFolders(const std::string& path) {
    // The search starts at 1 to pass over a leading slash: "/a/b/c" makes "/a" and "/a/b" here,
    // and the last folder after the loop.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        if (mkdir(path.substr(0, slash).c_str(), 0755) != 0 && errno != EEXIST) return false;
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

void Say(const std::string& line) {
    const std::string text = line + "\n";
    WriteConsole(STDOUT_FILENO, text.data(), text.size());
}

uint32_t WindowId() {
    TGLView* view = TGLView::GetInstance();
    return view ? view->GetWindowId() : 0;
}

// Whether the key may type a character of its own: the text that follows
// it stands for it in the recording, as a replayed text presses it again.
bool TypesText(const SDL_Keysym& key) {
    // Without text input on, SDL sends no text event, so the key itself has to be recorded. The
    // same holds for Ctrl, Alt and GUI combinations below; Shift is left out of that test because
    // a shifted key still types.
    if (!SDL_IsTextInputActive()) return false;
    if (key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return false;
    return key.sym >= 32 && key.sym < 127;
}

// Keys that only change others; what they change is recorded.
bool IsModifier(SDL_Keycode key) {
    switch (key) {
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_LGUI:
        case SDLK_RGUI:
        case SDLK_CAPSLOCK:
        case SDLK_MODE:
            return true;
        default:
            return false;
    }
}

}  // namespace

TReplayDriver::TReplayDriver(TReplayProbe& probe) : mProbe(probe) {}

// Also serves a driver that never came to Finish. Finish clears mRecord, so the file is not closed
// twice, and removing a watch that is not there does nothing. Only Finish writes out input still
// pending.
TReplayDriver::~TReplayDriver() {
    if (mRecord) std::fclose(mRecord);
    SDL_DelEventWatch(&TReplayDriver::RecordEvent, this);
    SetLogWatcher(nullptr);
}

// On false, error says why and the replay must not go on. The script and the recording are opened
// here, so their relative paths count from the folder the process was started in.
bool TReplayDriver::Start(const TOptions& options, std::string& error) {
    mOptions = options;
    if (!mOptions.replayFile.empty()) {
        std::ifstream in(mOptions.replayFile, std::ios::binary);
        if (!in) {
            error = "the script " + mOptions.replayFile + " cannot be read";
            return false;
        }
        std::ostringstream text;
        text << in.rdbuf();
        if (!TReplayScript::Parse(text.str(), mSteps, error)) return false;
        for (const TReplayStep& step : mSteps) {
            // Key names are checked for the whole script at once, so a misspelt one stops the
            // start and not a replay already half way through.
            if (step.kind == TReplayStep::kKey && SDL_GetKeyFromName(step.text.c_str()) == SDLK_UNKNOWN) {
                error = "line " + std::to_string(step.line) + ": unknown key \"" + step.text + "\"";
                return false;
            }
        }
        mReplaying = true;
        SetLogWatcher(&TReplayDriver::WatchLog);
    }
    // Now, before the host enters its resources folder.
    mShotsPath = Absolute(mOptions.shotsFolder);
    if (!mOptions.shotsFolder.empty()) {
        if (!MakeFolders(mShotsPath)) {
            error = "the shots folder " + mShotsPath + " cannot be made";
            return false;
        }
    }
    if (!mOptions.recordFile.empty()) {
        mRecord = std::fopen(mOptions.recordFile.c_str(), "w");
        if (!mRecord) {
            error = "the recording " + mOptions.recordFile + " cannot be written";
            return false;
        }
        std::fprintf(mRecord, "# Recorded input: each line's comment names the screen it happened on.\n");
        // Sent to the file at once, as WriteLine does with its lines, so that a game that dies
        // later leaves what was recorded so far.
        std::fflush(mRecord);
    }
    if (mOptions.fixedStep) TSdlApplication::SetFixedStep(true);
    mFrameTimes.SetSlowLimitMs(mOptions.slowFrameMs);
    return true;
}

void TReplayDriver::WatchLog(const char* text) {
    // The tags may follow the name of the reporting call ("DoLuaString Lua Error: ...").
    if (!std::strstr(text, "Lua Error:") && !std::strstr(text, "ERROR:")) return;
    std::lock_guard<std::mutex> lock(gLogMutex);
    // The first error is kept: later ones are often only its consequences, and the main thread may
    // already be reporting this text.
    if (gLogError.load()) return;
    // Its first line: the message names the step on one line.
    gLogErrorText = std::string(text).substr(0, std::strcspn(text, "\n"));
    // Set last, after the text: OnUpdate tests the flag without the lock.
    gLogError.store(true);
}

// Does the frame's bookkeeping, then the recording's, then at most one input of the replay. The
// update's time is kept for OnDraw, which adds the draw's to it. The screen is noted before any
// step runs, so the frame counts for the screen it had at this point.
void TReplayDriver::OnUpdate(double wallMs) {
    mUpdateMs = wallMs;
    mFrameScreen = mProbe.CurrentScreen();
    mFrameExchanging = mProbe.IsTransitionRunning();
    if (!mActivityStarted) {
        TFrameActivity::SetFrameThread();
        // The first reading is the base for the first OnDraw, which counts the activity since the
        // reading before it.
        mActivityAt = TFrameActivity::Read();
    }
    mActivityStarted = true;
    const uint32_t now = HostTimeMs();
    if (mRecord) {
        // From the first update on SDL stands, and the watch stays until it quits.
        if (!mWatching) SDL_AddEventWatch(&TReplayDriver::RecordEvent, this);
        mWatching = true;
        // While one screen gives way to another the name counts as empty, so mSeenScreen stays at
        // the last settled screen and the change is timed from the end of the transition.
        const std::string screen = mProbe.IsTransitionRunning() ? std::string() : mFrameScreen;
        const std::string dialog = mProbe.OpenDialog();
        // WriteLine counts its waits from this moment. A dialog's closing counts as a change as
        // well as its opening.
        if ((!screen.empty() && screen != mSeenScreen) || dialog != mSeenDialog) mStateChangeMs = now;
        if (!screen.empty()) mSeenScreen = screen;
        mSeenDialog = dialog;
        // A pointer at rest may be showing something (a hint, a hover): its place is kept.
        if (mMovePending && !mPressed && now - mMoveMs >= kRestMs) FlushPending();
    }
    if (!mReplaying || mFailed || mFinished) return;
    // Looked at before the steps and before the script's end, so an error during the wait for the
    // game to quit still fails the replay.
    if (gLogError.load()) {
        std::lock_guard<std::mutex> lock(gLogMutex);
        const size_t at = std::min(mNext, mSteps.size() - (mSteps.empty() ? 0 : 1));
        Fail(mSteps.empty() ? 0 : mSteps[at].line, "the engine logged \"" + gLogErrorText + "\"");
        return;
    }
    if (mScriptDone) {
        // Reached only when the script ended with an input: EndScript has already asked for the
        // quit in the other cases.
        if (!mQuitAsked && now - mScriptDoneMs >= kQuitGraceMs) {
            mQuitAsked = true;
            if (TPlatform* platform = TPlatform::GetInstance()) platform->Quit();
        }
        return;
    }
    // Steps that are no input run on within one update: a wait that is met and the click after it
    // share one, and the loop stops after the click. When RunStep returns false, the same step
    // goes on in the next update with its phase and start time kept.
    while (mNext < mSteps.size()) {
        const TReplayStep& step = mSteps[mNext];
        // A phase of -1 marks a step not begun yet. Its clock starts when its turn comes, so time
        // spent in earlier steps does not count against its limit.
        if (mStepPhase < 0) {
            mStepPhase = 0;
            mStepStartMs = now;
        }
        if (!RunStep(step) || mFailed) return;
        ++mNext;
        mStepPhase = -1;
        // The game takes each input in an update of its own.
        if (step.IsInput()) break;
    }
    if (mNext == mSteps.size()) EndScript();
}

// Returns true once the step is complete. Called again each update until then; mStepPhase tells
// the drag and the shot how far they have come.
bool TReplayDriver::RunStep(const TReplayStep& step) {
    switch (step.kind) {
        case TReplayStep::kWaitScreen:
            // An empty name during a transition keeps the wait from ending on a screen that does
            // not stand yet.
            return WaitFor(step, mProbe.IsTransitionRunning() ? std::string() : mProbe.CurrentScreen());
        case TReplayStep::kWaitDialog:
            return WaitFor(step, mProbe.OpenDialog());
        case TReplayStep::kWaitMs:
            return HostTimeMs() - mStepStartMs >= step.ms;
        case TReplayStep::kMove:
            PostMove(step.x1, step.y1);
            return true;
        case TReplayStep::kClick:
            // The pointer goes there first, as a real one would, so the game can see it over the
            // target before the press.
            PostMove(step.x1, step.y1);
            PostButton(step.x1, step.y1, true);
            PostButton(step.x1, step.y1, false);
            return true;
        case TReplayStep::kDrag:
            // The phase is passed as it was and then counted up, so PostDragPhase sees 0, 1, 2 and
            // so on, one an update.
            return PostDragPhase(step.x1, step.y1, step.x2, step.y2, mStepPhase++);
        case TReplayStep::kKey:
            PostKey(SDL_GetKeyFromName(step.text.c_str()));
            return true;
        case TReplayStep::kType:
            PostText(step.text);
            return true;
        case TReplayStep::kShot:
            // Asked in one update, written after the draw that follows.
            if (mStepPhase++ == 0) {
                mShotDue = true;
                return false;
            }
            // OnDraw clears mShotDue. Until then mNext stays on this step, which is how OnDraw
            // finds the picture's name.
            return !mShotDue;
    }
    return true;
}

bool TReplayDriver::WaitFor(const TReplayStep& step, const std::string& seen) {
    // Compared before the time is looked at, so a screen that comes in the very update the limit
    // runs out still counts. With a limit of 2000 ms and a start at 1000, the first update at 3000
    // or later without a match fails.
    if (seen == step.text) return true;
    const uint32_t limit = step.ms != 0 ? step.ms : TReplayScript::kDefaultWaitLimitMs;
    if (HostTimeMs() - mStepStartMs < limit) return false;
    const bool screen = step.kind == TReplayStep::kWaitScreen;
    Fail(step.line, std::string(screen ? "no screen " : "no dialog ") + step.text + " within " +
                        std::to_string(limit) + " ms (" + (screen ? "screen " : "dialog ") +
                        (seen.empty() ? "-" : seen) + ")");
    return false;
}

void TReplayDriver::Fail(int line, const std::string& message) {
    // Only the first failure is told. The flag also stops OnUpdate's steps and OnDraw's pictures
    // while the game quits.
    if (mFailed) return;
    mFailed = true;
    const std::string text = "replay failed: line " + std::to_string(line) + ": " + message;
    Say(text);
    const std::string said = text + "\n";
    WriteConsole(STDERR_FILENO, said.data(), said.size());
    if (TPlatform* platform = TPlatform::GetInstance()) platform->Quit();
}

void TReplayDriver::EndScript() {
    mScriptDone = true;
    mScriptDoneMs = HostTimeMs();
    Say("replay done");
    // Input last may be what ends the game (an exit confirmed): it gets the time to.
    if (!mSteps.empty() && mSteps.back().IsInput()) return;
    mQuitAsked = true;
    if (TPlatform* platform = TPlatform::GetInstance()) platform->Quit();
}

// An update of 6 ms and a draw of 9 ms make a frame of 15 ms. Needs an OnUpdate before the first
// call, for the activity's base.
void TReplayDriver::OnDraw(double wallMs) {
    TFrameTimes::TFrame frame;
    frame.screen = mFrameScreen;
    frame.ms = mUpdateMs + wallMs;
    frame.exchanging = mFrameExchanging;
    const TFrameActivity::TSnapshot activity = TFrameActivity::Read();
    frame.activity = activity.Since(mActivityAt);
    mActivityAt = activity;
    mFrameTimes.Add(std::move(frame));
    // Cleared so that a second draw without an update between does not count the same update
    // again.
    mUpdateMs = 0.0;
    if (!mShotDue || mFailed) return;
    // Cleared before writing: a picture is tried once, and a failure ends the replay.
    mShotDue = false;
    const TReplayStep& step = mSteps[mNext];
    if (!WriteShot(step.text)) Fail(step.line, "the shot " + step.text + " could not be written");
}

// Reads the frame from OpenGL, so it needs the window's context current on the calling thread.
// Returns false without a window or with an empty drawable.
bool TReplayDriver::WriteShot(const std::string& name) {
    TGLView* view = TGLView::GetInstance();
    if (!view || !view->GetWindow()) return false;
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(view->GetWindow(), &width, &height);
    if (width <= 0 || height <= 0) return false;
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> pixels(row * height);
    // Rows must lie close together to fit the buffer: 3 pixels are 12 bytes, which an alignment of
    // 8 set elsewhere would pad to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL's rows run bottom up; the picture's alpha would be the frame buffer's.
    std::vector<uint8_t> picture(pixels.size());
    // With a height of 3, the picture's row 0 comes from the read row 2.
    for (int y = 0; y < height; ++y) std::memcpy(&picture[y * row], &pixels[(height - 1 - y) * row], row);
    // Alpha is the fourth byte of each BGRA pixel; 255 makes the picture opaque whatever the frame
    // buffer held.
    for (size_t i = 3; i < picture.size(); i += 4) picture[i] = 255;
    const std::string path = mShotsPath + "/" + name + ".png";
    // The engine's files write below their roots, or to a raw path ("::") that exists.
    FILE* made = std::fopen(path.c_str(), "wb");
    if (!made) return false;
    std::fclose(made);
    const std::string raw = "::" + path;
    if (!WritePngFile(raw.c_str(), picture.data(), width, height, static_cast<int>(row))) return false;
    Say("shot " + path);
    return true;
}

void TReplayDriver::Finish() {
    // A second call does nothing, and the flag stops OnUpdate's steps as well.
    if (mFinished) return;
    mFinished = true;
    // A game that quits before the script is through has failed the replay, even with no step at
    // fault. Unlike Fail, this asks for no quit and writes to standard output alone.
    if (mReplaying && !mFailed && !mScriptDone) {
        const int line = mNext < mSteps.size() ? mSteps[mNext].line : 0;
        mFailed = true;
        Say("replay failed: line " + std::to_string(line) + ": the game ended before this step");
    }
    if (mRecord) {
        // Text or a move still held back would be lost otherwise. It has to come before the close,
        // as WriteLine writes to mRecord unchecked.
        FlushPending();
        std::fclose(mRecord);
        // Makes Record ignore events that still arrive.
        mRecord = nullptr;
    }
    SDL_DelEventWatch(&TReplayDriver::RecordEvent, this);
    const std::string table = mFrameTimes.Format();
    if (table.empty()) return;
    Say("frame times per screen (update + draw, wall time)");
    WriteConsole(STDOUT_FILENO, table.data(), table.size());
    // mShotsPath is the starting folder when none was named, and no table is to be dropped there
    // unasked.
    if (mOptions.shotsFolder.empty()) return;
    const std::string path = mShotsPath + "/frame-times.txt";
    if (FILE* file = std::fopen(path.c_str(), "w")) {
        std::fputs(table.c_str(), file);
        std::fclose(file);
    }
}

void TReplayDriver::PostMove(int x, int y) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = WindowId();
    event.motion.x = x;
    event.motion.y = y;
    // SDL shows pushed events to its event watches too, so a recording made during a replay takes
    // them in like the player's.
    SDL_PushEvent(&event);
}

// Takes kDragMoves + 2 updates. From x 100 to 200 the press is at 100, phases 1 to 4 move to 120,
// 140, 160 and 180, and phase 5 releases at 200. The last move uses the end point itself, so the
// division's rounding cannot shift it.
bool TReplayDriver::PostDragPhase(int x1, int y1, int x2, int y2, int phase) {
    if (phase == 0) {
        PostMove(x1, y1);
        PostButton(x1, y1, true);
        return false;
    }
    if (phase <= kDragMoves) {
        PostMove(x1 + (x2 - x1) * phase / (kDragMoves + 1), y1 + (y2 - y1) * phase / (kDragMoves + 1));
        return false;
    }
    PostMove(x2, y2);
    PostButton(x2, y2, false);
    return true;
}

void TReplayDriver::PostButton(int x, int y, bool down) {
    SDL_Event event;
    SDL_zero(event);
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = WindowId();
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Each press is a single click, so two script clicks in quick succession do not make a double
    // click.
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

void TReplayDriver::PostKey(int32_t keyCode) { PostKeyEvents(keyCode, KMOD_NONE, std::string()); }

void TReplayDriver::PostKeyEvents(int32_t keyCode, uint16_t modifiers, const std::string& typed) {
    SDL_Event event;
    // SDLK_UNKNOWN stands for a character without a key: only its text is sent.
    if (keyCode != SDLK_UNKNOWN) {
        SDL_zero(event);
        event.type = SDL_KEYDOWN;
        event.key.windowID = WindowId();
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = keyCode;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(keyCode);
        // The modifiers are told on the event alone; no press of Shift itself is posted.
        event.key.keysym.mod = modifiers;
        SDL_PushEvent(&event);
    }
    if (!typed.empty()) {
        SDL_zero(event);
        event.type = SDL_TEXTINPUT;
        event.text.windowID = WindowId();
        // Cut to leave the last byte zero, as the text must end in one and the event was cleared
        // above.
        std::memcpy(event.text.text, typed.data(), std::min(typed.size(), sizeof(event.text.text) - 1));
        SDL_PushEvent(&event);
    }
    if (keyCode == SDLK_UNKNOWN) return;
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    SDL_PushEvent(&event);
}

void TReplayDriver::PostText(const std::string& text) {
    // As a keyboard types: a character's key goes down, its text comes, the
    // key goes up; characters without a key of their own come as text alone.
    size_t at = 0;
    while (at < text.size()) {
        size_t length = 1;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so "é" (C3 A9) is taken as one
        // piece of length 2 and never split over two events.
        while (at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80)
            ++length;
        const unsigned char c = static_cast<unsigned char>(text[at]);
        const bool keyed = length == 1 && c >= 32 && c < 127;
        const bool capital = std::isupper(c) != 0;
        // SDL names letter keys by their small letters: "A" is sent as the key "a" with Shift, and
        // its text stays "A".
        PostKeyEvents(keyed ? std::tolower(c) : SDLK_UNKNOWN, capital ? KMOD_LSHIFT : KMOD_NONE,
                      text.substr(at, length));
        at += length;
    }
}

int TReplayDriver::RecordEvent(void* driver, SDL_Event* event) {
    static_cast<TReplayDriver*>(driver)->Record(*event);
    // SDL ignores what an event watch returns; the event goes on to the game either way.
    return 0;
}

void TReplayDriver::Record(const SDL_Event& event) {
    if (!mRecord) return;
    TReplayStep step;
    switch (event.type) {
        case SDL_MOUSEMOTION:
            // A drag keeps only its two ends, so the moves within it are dropped. Outside one,
            // each move replaces the last, and only the latest place and its time are held.
            if (mPressed) return;
            mMovePending = true;
            mMoveX = event.motion.x;
            mMoveY = event.motion.y;
            mMoveMs = HostTimeMs();
            return;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button != SDL_BUTTON_LEFT) return;
            // The click's or drag's own move takes the pointer there.
            mMovePending = false;
            mPressed = true;
            mPressX = event.button.x;
            mPressY = event.button.y;
            return;
        case SDL_MOUSEBUTTONUP:
            // A release whose press was not seen, perhaps because it came before the watch was
            // set, has no start and is left out.
            if (event.button.button != SDL_BUTTON_LEFT || !mPressed) return;
            mPressed = false;
            step.x1 = mPressX;
            step.y1 = mPressY;
            // One pixel's difference already makes a drag: a press at 40,50 and a release at
            // 41,50. Either is recorded at the time of the release.
            if (event.button.x == mPressX && event.button.y == mPressY) {
                step.kind = TReplayStep::kClick;
            } else {
                step.kind = TReplayStep::kDrag;
                step.x2 = event.button.x;
                step.y2 = event.button.y;
            }
            RecordLine(step);
            return;
        case SDL_KEYDOWN:
            // A held key's repeats are left out, as a replay presses and releases the key once.
            if (event.key.repeat || IsModifier(event.key.keysym.sym)) return;
            step.kind = TReplayStep::kKey;
            step.text = SDL_GetKeyName(event.key.keysym.sym);
            // A key without a name could not be found again by the replay.
            if (step.text.empty()) return;
            if (!TypesText(event.key.keysym)) {
                RecordLine(step);
                return;
            }
            // Kept until it is known whether text follows.
            mPendingKey = step.text;
            mPendingKeyMs = HostTimeMs();
            return;
        case SDL_TEXTINPUT:
            // The text has come, so it stands for the key, which must not be recorded a second
            // time.
            mPendingKey.clear();
            // The first piece of a run writes out an earlier move, so that it comes before the
            // text, and sets the run's time. Later pieces are added to it, so a word becomes one
            // line.
            if (mTyped.empty()) {
                FlushPending();
                mTypedMs = HostTimeMs();
            }
            mTyped += event.text.text;
            return;
        default:
            return;
    }
}

// Writes what is held back, text first, then the move, then the key, and leaves nothing pending.
// The recording must be open.
void TReplayDriver::FlushPending() {
    const auto write = [this](TReplayStep::Kind kind, std::string& text, uint32_t at) {
        TReplayStep step;
        step.kind = kind;
        // The swap also empties the member that was passed in, so nothing is written twice.
        step.text.swap(text);
        step.x1 = mMoveX;
        step.y1 = mMoveY;
        WriteLine(step, at);
    };
    std::string none;
    if (!mTyped.empty()) write(TReplayStep::kType, mTyped, mTypedMs);
    if (mMovePending) write(TReplayStep::kMove, none, mMoveMs);
    mMovePending = false;
    if (!mPendingKey.empty()) write(TReplayStep::kKey, mPendingKey, mPendingKeyMs);
}

void TReplayDriver::RecordLine(TReplayStep step) {
    if (step.kind == TReplayStep::kClick || step.kind == TReplayStep::kDrag) mMovePending = false;
    // Earlier input goes out first, so the lines stay in the order things happened.
    FlushPending();
    WriteLine(step, HostTimeMs());
}

void TReplayDriver::WriteLine(TReplayStep step, uint32_t at) {
    // The waits a replay needs to find the game where the player was.
    TReplayStep wait;
    // A wait is written only when the screen differs from the last one recorded, so several inputs
    // on one screen share one wait.
    if (!mSeenScreen.empty() && mSeenScreen != mRecordedScreen) {
        wait.kind = TReplayStep::kWaitScreen;
        wait.text = mRecordedScreen = mSeenScreen;
        std::fprintf(mRecord, "%s\n", TReplayScript::Format(wait).c_str());
    }
    if (!mSeenDialog.empty() && mSeenDialog != mRecordedDialog) {
        wait.kind = TReplayStep::kWaitDialog;
        wait.text = mSeenDialog;
        std::fprintf(mRecord, "%s\n", TReplayScript::Format(wait).c_str());
    }
    // Set even when no dialog is open: if an input is recorded while it is closed, the same dialog
    // gets a new wait when it opens again.
    mRecordedDialog = mSeenDialog;
    // The replay's wait for a screen or dialog already covers the time up to the change. With the
    // last line at 1000, a change at 1800 and an input at 2500, the wait is 700 ms and not 1500.
    const uint32_t since = std::max(mLastRecordMs, mStateChangeMs);
    if (at > since) {
        wait.kind = TReplayStep::kWaitMs;
        wait.ms = at - since;
        std::fprintf(mRecord, "%s\n", TReplayScript::Format(wait).c_str());
    }
    // Never goes back: an input held since 1500 and written after a change at 1800 gets no wait,
    // and the next one counts from 1800.
    mLastRecordMs = std::max(at, since);
    step.comment = mSeenScreen.empty() ? "-" : mSeenScreen;
    if (!mSeenDialog.empty()) step.comment += ", dialog " + mSeenDialog;
    std::fprintf(mRecord, "%s\n", TReplayScript::Format(step).c_str());
    std::fflush(mRecord);
}

}  // namespace KS50
