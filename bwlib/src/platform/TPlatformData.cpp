/*
 * Joins the engine to the host: it supplies the clock, the resource and user data folders, URL
 * opening and display settings, and runs the game's start-up callbacks for init, update, draw,
 * events and shutdown. Construction enters the resources folder and makes the data folders. Each
 * callback runs inside a scope that makes the engine's OpenGL context current and lets it go
 * afterwards. A second context, for the loader thread, is prepared on the main thread, taken up
 * and released on the loader's, and finally destroyed on the main thread.
 */
#include "platform/TPlatformData.h"

#include <GL/gl.h>
#include <errno.h>
#include <limits.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "core/foundation/ConsoleOutput.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/TBundleInfo.h"
#include "core/foundation/TEvent.h"
#include "core/foundation/THostServices.h"
#include "core/foundation/TPlatform.h"
#include "core/foundation/TTaskList.h"
#include "core/sound/TSoundManager.h"
#include "core/text/TFontCache.h"
#include "core/window/TWindowManager.h"
#include "core/winscript/TWindowScript.h"
#include "platform/MacMain.h"
#include "platform/TDisplay.h"
#include "platform/TKeyInputView.h"
#include "platform/TQuitSignals.h"

#ifndef KS50_BUNDLE_VERSION
#define KS50_BUNDLE_VERSION ""
#endif

extern char** environ;

namespace KS50 {

namespace {

// The monotonic clock does not jump when the system time is set. 2 s and 500000 ns give 2000500.
uint64_t MonotonicMicroseconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

std::atomic<TPlatformData::TTimeSource> gTimeSource{&MonotonicMicroseconds};
std::atomic<bool> gHaveOrigin{false};
std::atomic<uint64_t> gOrigin{0};
std::mutex gOriginMutex;

}  // namespace

// A null source brings the monotonic clock back. Clearing the origin makes the next GetTimeMs
// start again from 0, since readings of two sources cannot be subtracted from each other.
void TPlatformData::SetTimeSource(TTimeSource source) {
    InstallHostServices();
    std::lock_guard<std::mutex> lock(gOriginMutex);
    gTimeSource.store(source ? source : &MonotonicMicroseconds);
    gHaveOrigin.store(false);
}

uint32_t TPlatformData::GetTimeMs() {
    uint64_t now = gTimeSource.load()();
    // The first caller's reading becomes the origin, so it gets 0. The release store comes after
    // gOrigin is written; a thread that sees the flag set therefore also sees the origin. The
    // second test under the lock keeps a later thread from replacing it.
    if (!gHaveOrigin.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(gOriginMutex);
        if (!gHaveOrigin.load(std::memory_order_relaxed)) {
            gOrigin.store(now);
            gHaveOrigin.store(true, std::memory_order_release);
        }
    }
    // Fractions are dropped after the subtraction; a source that reads below
    // the origin gives 0 and the value saturates instead of wrapping.
    double ms = (static_cast<double>(now) - static_cast<double>(gOrigin.load())) / 1000.0;
    if (ms <= 0.0) return 0;
    // 4294967295 ms is about 49.7 days; from then on the value stands still.
    if (ms >= 4294967295.0) return 4294967295u;
    return static_cast<uint32_t>(ms);
}

void TPlatformData::Sleep(uint32_t milliseconds) { HostSleep(milliseconds); }

namespace {

const char* const kDefaultGameName = "Kestrel App";
const char* const kDefaultPublisher = "Brightwell";

// A local static is built on first use, so the name is ready even if it is asked for during static
// initialisation.
std::string& UrlOpener() {
    static std::string opener = "xdg-open";
    return opener;
}

// An unset variable and an empty one give the same empty string, and callers treat them alike.
std::string EnvValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// HOME wins over the user database. The path found there points into the local buffer, and the
// return copies it into a string before the buffer goes away.
std::string HomeFolder() {
    std::string home = EnvValue("HOME");
    if (!home.empty()) return home;
    passwd entry;
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found && found->pw_dir) {
        return found->pw_dir;
    }
    return std::string();
}

// A relative value of an XDG variable is to be ignored, as if it were unset.
std::string XdgFolder(const char* variable, const std::string& home, const char* belowHome) {
    std::string value = EnvValue(variable);
    if (!value.empty() && value[0] == '/') return value;
    // With home /home/user and "/.config" this gives /home/user/.config.
    return home.empty() ? std::string() : home + belowHome;
}

// Reads the desktop entry of user-dirs.dirs by hand, without a shell. The last usable line wins,
// and home + "/Desktop" stands when there is none. With home /home/user, the value "$HOME/Work"
// gives /home/user/Work.
std::string DesktopFolder(const std::string& configHome, const std::string& home) {
    std::string fallback = home.empty() ? std::string() : home + "/Desktop";
    if (configHome.empty()) return fallback;
    std::ifstream in(configHome + "/user-dirs.dirs");
    std::string line;
    const std::string prefix = "XDG_DESKTOP_DIR=\"";
    while (std::getline(in, line)) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, prefix.size(), prefix) != 0) continue;
        std::string value;
        bool closed = false;
        for (size_t i = start + prefix.size(); i < line.size(); ++i) {
            // A backslash takes the next character literally, so an escaped quote does not end the
            // value.
            if (line[i] == '\\' && i + 1 < line.size()) {
                value += line[++i];
            } else if (line[i] == '"') {
                closed = true;
                break;
            } else {
                value += line[i];
            }
        }
        if (!closed) continue;
        // $HOME must be the whole first level of the path: "$HOMEX/a" is not expanded, and the
        // test for a leading slash below then drops it.
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
            if (home.empty()) continue;
            value = home + value.substr(5);
        }
        if (!value.empty() && value[0] == '/') fallback = value;
    }
    return fallback;
}

// The names become single folder levels: a name that is empty or would climb
// out of its parent falls back to the default.
str FolderName(const char* key, const char* defaultName, const char* warning, bool logged) {
    str name = TPlatform::GetConfig(key, defaultName);
    // A setting equal to the default cannot be told from one never made, so both give the warning.
    if (name == defaultName) {
        if (logged) LogLine(warning);
        return name;
    }
    if (name.byteLength() == 0 || name == "." || name == ".." || name.find('/') >= 0) {
        if (logged) {
            LogLine(str::getFormatted("Setting \"%s\" = \"%s\" cannot name a folder; using \"%s\".", key,
                                      name, defaultName));
        }
        return str(defaultName);
    }
    return name;
}

// Where the user, common and desktop data go; empty where there is no home.
struct TDataFolders {
    std::string user;
    std::string common;
    std::string desktop;
    // Set only when the desktop folder is the game's own; the user's real desktop folder is used
    // as found and not created.
    bool makeDesktop = false;
};

// Problems with the names are logged only when logged is set, so that
// finding the folders again says nothing twice.
TDataFolders FindDataFolders(bool logged) {
    TDataFolders folders;
    const str game =
        FolderName("gamename", kDefaultGameName,
                   "kGameName not set when creating user data directories.  They will have the name "
                   "Kestrel App.  Please set kGameName in bwPreInit.",
                   logged);
    const str publisher =
        FolderName("publisher", kDefaultPublisher,
                   "kPublisherName not set when creating user data directories.  They will have "
                   "the name Brightwell.  Please set kPublisherName in bwPreInit.",
                   logged);

    const std::string home = HomeFolder();
    const std::string configHome = XdgFolder("XDG_CONFIG_HOME", home, "/.config");
    const std::string dataHome = XdgFolder("XDG_DATA_HOME", home, "/.local/share");
    // A home is not strictly needed: with XDG_DATA_HOME set, the common folder can still be named
    // without one.
    if (home.empty() && dataHome.empty()) {
        if (logged) LogLine("No home folder: the user data folders are left unset.");
        return folders;
    }

    const std::string dataBase =
        dataHome.empty() ? std::string() : dataHome + "/" + publisher.c_str() + "/" + game.c_str();
    // This setting puts all three folders below one base, for example
    // /home/user/.local/share/Brightwell/Kestrel App/user. Otherwise the user folder goes below
    // the configuration folder, without the publisher's name, and the desktop is the user's own.
    if (GetBoolSetting("usemacstorepaths")) {
        if (dataBase.empty()) return folders;
        folders.user = dataBase + "/user";
        folders.common = dataBase + "/common";
        folders.desktop = dataBase + "/desktop";
        folders.makeDesktop = true;
    } else {
        folders.user = configHome.empty() ? std::string() : configHome + "/" + game.c_str();
        folders.common = dataBase;
        folders.desktop = DesktopFolder(configHome, home);
    }
    return folders;
}

// Folders get mode 0755 under the user's umask: the shared data folder is
// not made writable for every user of the machine.
void CreateFolderTree(const std::string& path) {
    // Makes the levels from the top down: /a/b/c makes /a, /a/b and /a/b/c. The search starts at 1
    // to pass over the leading slash, and the last round, with no slash left, takes the whole
    // path. A level that exists is accepted; another failure ends the walk, since the levels below
    // could not be made either.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            LogLine(str::getFormatted("Cannot create the folder %s: %s", part.c_str(), std::strerror(errno)));
            return;
        }
        if (slash == std::string::npos) return;
    }
}

void StorePath(char (&field)[TPlatformData::kPathSize], const std::string& path, bool create) {
    field[0] = 0;
    if (path.empty()) return;
    // The size must stay below kPathSize to leave room for the terminator. A path that is too long
    // is left out, not cut, because a shortened path would name another folder.
    if (path.size() >= TPlatformData::kPathSize) {
        LogLine(str::getFormatted("A data folder path of %d bytes is too long; it is left unset.",
                                  static_cast<int>(path.size())));
        return;
    }
    std::memcpy(field, path.c_str(), path.size() + 1);
    if (create) CreateFolderTree(path);
}

// Where the data were last sought ("<resources>/assets"); empty for the
// working folder's. Settings are read on the loader's thread as well.
std::mutex gDataFolderMutex;
std::string gDataFolder;

void SetDataFolder(const std::string& resources) {
    std::lock_guard<std::mutex> lock(gDataFolderMutex);
    // The root folder is treated apart so that "/" gives "/assets" and not "//assets".
    gDataFolder = resources.empty() ? std::string() : (resources == "/" ? std::string() : resources) + "/assets";
}

std::string DataFolder() {
    // Returns a copy made under the lock, so the caller's string is unaffected when another thread
    // changes the folder.
    std::lock_guard<std::mutex> lock(gDataFolderMutex);
    return gDataFolder;
}

// A folder named relative to the working folder, as a full path for messages.
std::string FullPath(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof(cwd))) return path;
    const std::string base(cwd);
    return base + (base == "/" ? "" : "/") + path;
}

// A folder given in KS50_RESOURCES is final: if it cannot be resolved the result is empty, and the
// program's own folder is not tried. Without it, the folder holding the running program is used.
std::string ResourcesFolder() {
    std::string configured = EnvValue("KS50_RESOURCES");
    if (!configured.empty()) {
        char* resolved = realpath(configured.c_str(), nullptr);
        if (!resolved) {
            LogLine(str::getFormatted("The resources folder %s cannot be found: %s", configured.c_str(),
                                      std::strerror(errno)));
            // Messages about missing data name the folder the player gave.
            SetDataFolder(FullPath(configured));
            return std::string();
        }
        std::string folder(resolved);
        // realpath allocated this buffer, so it is freed once the string holds a copy.
        std::free(resolved);
        return folder;
    }
    char exe[TPlatformData::kPathSize];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe));
    // readlink adds no terminator and cuts silently. A result that fills the buffer may have been
    // cut, so it counts as a failure.
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof(exe))) {
        LogLine("The folder of the running program cannot be found.");
        return std::string();
    }
    std::string folder(exe, static_cast<size_t>(n));
    size_t slash = folder.rfind('/');
    // /opt/game/app gives /opt/game; /app keeps its slash and gives "/" instead of an empty
    // string, which would mean failure.
    return slash == std::string::npos ? std::string() : folder.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

// The three managers passed in are kept but not deleted by the destructor; the font cache and the
// task list are made here and belong to this object. Settings that name the folders must be in
// place before this runs, since the user folders are made here.
TPlatformData::TPlatformData(TWindowManager* windowManager, TAssetManager* assetManager,
                             TStringTable* stringTable)
    : mWindowManager(windowManager), mAssetManager(assetManager), mStringTable(stringTable) {
    mFontCache = new TFontCache();
    mTaskList = new TTaskList();
    std::srand(static_cast<unsigned>(time(nullptr)));
    GetAssetsPath();
    CreateUserDirectories();
    std::snprintf(mVersion, sizeof(mVersion), "%s", KS50_BUNDLE_VERSION);
}

// Replaces the time-based seed from the constructor. Fixed values make both mRandom and the C
// library's rand repeat their sequences.
void TPlatformData::SeedGenerators(uint32_t platformSeed, unsigned cSeed) {
    mRandom.Seed(platformSeed);
    std::srand(cSeed);
}

TPlatformData::~TPlatformData() {
    if (mTaskList) mTaskList->Clear();
    delete mTaskList;
    delete mFontCache;
}

// Besides returning the path, this changes the working folder of the whole process to the
// resources folder, so relative paths are read from there. An empty result means the folder was
// not found or not entered.
str TPlatformData::GetAssetsPath() {
    // Forgets the old folder first, so a failed search does not leave it behind.
    SetDataFolder(std::string());
    std::string folder = ResourcesFolder();
    if (folder.empty()) return str();
    // Stored before the checks below, so that DataFolder names the place that was tried even if it
    // cannot be entered.
    SetDataFolder(folder);
    // 7 is the length of "/assets"; the comparison also leaves room for a terminator within
    // kPathSize.
    if (folder.size() + 7 >= static_cast<size_t>(kPathSize)) {
        LogLine("The resources folder path is too long.");
        return str();
    }
    if (chdir(folder.c_str()) != 0) {
        LogLine(str::getFormatted("Cannot enter the resources folder %s: %s", folder.c_str(),
                                  std::strerror(errno)));
        return str();
    }
    return str(DataFolder().c_str());
}

void TPlatformData::EnterAssetsFolder() { GetAssetsPath(); }

std::string TPlatformData::GetDataFolder() { return DataFolder(); }

void TPlatformData::CreateUserDirectories() {
    mUserDir[0] = mCommonDir[0] = mDesktopDir[0] = 0;
    const TDataFolders folders = FindDataFolders(true);
    StorePath(mUserDir, folders.user, true);
    StorePath(mCommonDir, folders.common, true);
    StorePath(mDesktopDir, folders.desktop, folders.makeDesktop);
}

// Works the folder out again instead of reading mUserDir, so it follows settings and environment
// as they are now. It creates the folder as well, and returns an empty string if there is none or
// the path is too long.
std::string TPlatformData::MakeUserFolder() {
    const std::string folder = FindDataFolders(false).user;
    if (folder.empty() || folder.size() >= static_cast<size_t>(kPathSize)) return std::string();
    CreateFolderTree(folder);
    return folder;
}

void TPlatformData::SetUrlOpener(const char* program) {
    UrlOpener() = program && *program ? program : "xdg-open";
}

// Starts the opener directly, not through a shell, so the text arrives as one argument whatever
// spaces or quotes it holds. Failures are logged and not returned to the caller.
void TPlatformData::OpenURL(const str& text) {
    if (text.byteLength() == 0) {
        LogLine("OpenURL: nothing to open.");
        return;
    }
    // The opener would take such a text for one of its options.
    if (text.c_str()[0] == '-') {
        LogLine(str::getFormatted("OpenURL refused \"%s\": it starts with '-'.", text));
        return;
    }
    // The copy keeps the characters argv points to alive until the spawn is done.
    const std::string opener = UrlOpener();
    char* const argv[] = {const_cast<char*>(opener.c_str()), const_cast<char*>(text.c_str()), nullptr};
    // The game's own ignoring of SIGPIPE, SIGXFSZ and SIGTTOU is not the opener's.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // Ignored signals are inherited by a started program. The ones that had their default action
    // when the game started get it back; one that was already ignored then stays ignored.
    if (TQuitSignals::PipeSignalWasDefault()) sigaddset(&defaults, SIGPIPE);
    if (TQuitSignals::FileSizeSignalWasDefault()) sigaddset(&defaults, SIGXFSZ);
    if (TQuitSignals::TerminalStopSignalWasDefault()) sigaddset(&defaults, SIGTTOU);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    // Nor is the console's pipe, which ends with the game: the opener writes where the game was
    // started to write.
    posix_spawn_file_actions_t descriptors;
    posix_spawn_file_actions_init(&descriptors);
    for (const int descriptor : {STDOUT_FILENO, STDERR_FILENO}) {
        const int destination = ConsoleDestination(descriptor);
        if (destination != descriptor) posix_spawn_file_actions_adddup2(&descriptors, destination, descriptor);
    }
    pid_t pid = 0;
    // posix_spawnp returns its error number instead of setting errno, hence strerror(error).
    int error = posix_spawnp(&pid, opener.c_str(), &descriptors, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&descriptors);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        LogLine(str::getFormatted("OpenURL: cannot start %s: %s", opener.c_str(), std::strerror(error)));
        return;
    }
    // Reaped off the main thread so the caller never waits for the handler.
    try {
        std::thread([pid] {
            int status = 0;
            // A signal can interrupt the wait, and then it is repeated; otherwise the opener would
            // remain a zombie. The pid is captured by value because the thread outlives this call.
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        LogLine("OpenURL: no thread to reap the opener; it stays a zombie until the program ends.");
    }
}

void TPlatformData::OnSettingChanged(const str& key, const str& value) {
    if (key != "windowtitle") return;
    str title = value;
    // The cheat mode is looked up when the title changes: "Puzzle" becomes "Puzzle - CHEAT".
    // Changing cheatmode alone does not touch the title.
    if (TPlatform::GetConfig("cheatmode") == "1") title += str(" - CHEAT");
    mWindowTitle = title;
    GetDisplay()->SetWindowTitle(title);
}

bool TPlatformData::CanRunWindowed() { return GetDisplay()->CanRunWindowed(); }

// The last two outputs may be null when the caller does not need them. depth receives the sample
// count, just as SetDisplayMode passes its depth on as samples.
void TPlatformData::GetDisplayMode(int& width, int& height, bool& fullScreen, bool* letterbox, int* depth) {
    const TDisplayModeRecord mode = GetDisplay()->GetCurrentMode();
    width = mode.width;
    height = mode.height;
    fullScreen = mode.fullScreen;
    if (letterbox) *letterbox = mode.letterbox;
    if (depth) *depth = mode.samples;
}

bool TPlatformData::IsFullScreen() { return GetDisplay()->GetCurrentMode().fullScreen; }

bool TPlatformData::IsLetterbox() { return GetDisplay()->GetCurrentMode().letterbox; }

void TPlatformData::SetDisplayMode(int width, int height, bool fullScreen, bool letterbox, int depth) {
    TDisplay* display = GetDisplay();
    // A windowed request becomes a full-screen one when the desktop cannot hold the window at its
    // current size. The requested size is tested later, by the display itself.
    if (!fullScreen && !display->CanRunWindowed()) fullScreen = true;
    TDisplayModeRecord mode;
    mode.fullScreen = fullScreen;
    mode.letterbox = letterbox;
    mode.width = width;
    mode.height = height;
    mode.samples = depth;
    display->SetDisplayMode(mode);
}

namespace {

// The facade's path also pauses the loader; without a facade the mode goes
// straight to the display. A mode never set asks for the window's default
// size: the facade hands the size to the renderer, and -1 x -1 there clips
// every later draw away, whether or not the display takes the mode.
void ApplyDisplayMode(TPlatformData& record, TDisplayModeRecord mode) {
    if (mode.width <= 0 || mode.height <= 0) {
        mode.width = kDefaultModeWidth;
        mode.height = kDefaultModeHeight;
    }
    if (TPlatform* platform = TPlatform::GetInstance()) {
        platform->SetDisplayMode(mode.width, mode.height, mode.fullScreen, mode.letterbox, mode.samples);
    } else {
        record.SetDisplayMode(mode.width, mode.height, mode.fullScreen, mode.letterbox, mode.samples);
    }
}

}  // namespace

bool TPlatformData::SetFullScreen(bool fullScreen) {
    TDisplay* display = GetDisplay();
    // Asked before anything changes, so a refusal leaves the mode alone and gives the input code
    // the false it reports to the game.
    if (!fullScreen && !display->CanRunWindowed()) return false;
    TDisplayModeRecord mode = display->GetCurrentMode();
    if (mode.fullScreen == fullScreen) return true;
    mode.fullScreen = fullScreen;
    ApplyDisplayMode(*this, mode);
    // A switch the display could not make (no exact screen mode) is reported.
    return display->GetCurrentMode().fullScreen == fullScreen;
}

// Sends the whole current mode again with the new flag. In full screen the display compares this
// flag as well, so the request is not dismissed as a repeat.
bool TPlatformData::SetLetterbox(bool letterbox) {
    TDisplayModeRecord mode = GetDisplay()->GetCurrentMode();
    mode.letterbox = letterbox;
    ApplyDisplayMode(*this, mode);
    return true;
}

void TPlatformData::ShowCursor(bool show) { GetDisplay()->ShowCursor(show); }

void TPlatformData::AddTask(TTask* task) { mTaskList->Add(task); }

bool TPlatformData::RemoveTask(TTask* task) { return mTaskList->Remove(task); }

str TPlatformData::GetBundleName() { return KS50::GetBundleName(); }

}  // namespace KS50

// ---- Frame entry points (start-up, tick, draw, events, activation, shutdown) ----

namespace KS50 {

namespace {

// The game's callbacks run with the engine's context current, and nothing
// after them may find it still current, exceptions included; only the host
// loop, while it runs, keeps it current from one callback to the next.
class TCurrentContextScope {
public:
    // The number of exceptions in flight is kept so that the destructor can recognise one thrown
    // inside the scope. With 0 on entry and 1 on exit a callback threw, and the context is cleared
    // outright; otherwise the host loop may go on holding it.
    TCurrentContextScope() : mExceptions(std::uncaught_exceptions()) { MakeGLContextCurrent(); }
    ~TCurrentContextScope() {
        if (std::uncaught_exceptions() > mExceptions) {
            ClearCurrentGLContext();
        } else {
            ReleaseGLContextUnlessHeld();
        }
    }
    TCurrentContextScope(const TCurrentContextScope&) = delete;
    TCurrentContextScope& operator=(const TCurrentContextScope&) = delete;

private:
    int mExceptions;
};

void RequestQuitThroughFacade(TPlatformData& record) {
    if (TPlatform* platform = TPlatform::GetInstance()) {
        platform->Quit();
    } else {
        record.RequestQuit();
    }
}

}  // namespace

bool TPlatformData::Init() {
    TCurrentContextScope context;
    const TStartupRecord& startup = GetStartupRecord();
    // A game without an init callback counts as having started; one whose callback returns false
    // is asked to quit.
    bool run = !startup.init || startup.init(startup.commandLine.c_str());
    // "1" runs the game's start-up alone; other values only leave the window out.
    if (TPlatform::GetConfig("nowindow") == "1") run = false;
    if (!run) RequestQuitThroughFacade(*this);
    return run;
}

void TPlatformData::Update(float elapsedSeconds) {
    if (TSoundManager* sound = TSoundManager::GetInstance()) sound->Tick();
    TCurrentContextScope context;
    // Tasks run before the game's update callback, and the redraw is requested after both, so the
    // next Draw shows the state they leave.
    mTaskList->RunTasks(0);
    const TStartupRecord& startup = GetStartupRecord();
    if (startup.update) startup.update(elapsedSeconds);
    GetDisplay()->RequestRedraw();
    SetFrameReady();
}

void TPlatformData::Draw() {
    TCurrentContextScope context;
    if (IsFrameReady()) {
        const TStartupRecord& startup = GetStartupRecord();
        if (startup.draw) startup.draw();
        return;
    }
    // Until a frame is ready the game's draw callback is not called, and the picture is cleared to
    // black.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFlush();
    glClear(GL_COLOR_BUFFER_BIT);
}

void TPlatformData::DispatchEvent(TEvent& event) {
    TCurrentContextScope context;
    const TStartupRecord& startup = GetStartupRecord();
    if (startup.event) startup.event(&event);
}

void TPlatformData::SetActive(bool active) {
    // Repeated notices of the same state are dropped, so the game gets one activation event per
    // change. mActive is set before the event goes out, so a nested call with the same state ends
    // here too.
    if (active == mActive) return;
    mActive = active;
    TEvent event = MakeTEvent(kEventActivate, active ? 1 : 0, TPoint(0, 0), 0);
    DispatchEvent(event);
    if (TSoundManager* sound = TSoundManager::GetInstance()) sound->SetPaused(!active);
    if (active) {
        // Full screen comes back last, after the game has heard that it is active and the sound
        // runs again.
        if (TKeyInputView* input = TKeyInputView::GetInstance()) input->OnAppRestore();
    }
}

void TPlatformData::Shutdown() {
    TCurrentContextScope context;
    // The movie is closed before the game's shutdown callback runs, while the window manager and
    // the context are still there.
    if (mWindowManager && mWindowManager->GetScript()) mWindowManager->GetScript()->CloseMovie();
    const TStartupRecord& startup = GetStartupRecord();
    if (startup.shutdown) startup.shutdown();
}

}  // namespace KS50

// ---------------------------------------------------------------------------
// The loader thread's OpenGL context

#include <SDL.h>

#include <algorithm>

#include "core/assets/TLoader.h"
#include "core/render/TFrameBuffer.h"
#include "core/render/TRenderer.h"
#include "platform/TGLView.h"

namespace KS50 {

namespace {

// Hands the loader's window and context from the main thread to the loader thread. The mutex
// guards both pointers, and the calls follow the order prepare, create, release, destroy.
struct TWorkerGLContext {
    std::mutex mutex;
    // Made and destroyed on the main thread.
    SDL_Window* window = nullptr;
    // Made on the main thread, current on the loader thread, deleted by
    // whichever ends it.
    SDL_GLContext context = nullptr;
};

TWorkerGLContext& Worker() {
    static TWorkerGLContext worker;
    return worker;
}

std::atomic<uint32_t> gWorkerDelayMs{1000};

constexpr uint32_t kDelayStepMs = 10;

bool LoaderStopping() {
    // With no loader there is nothing to stop, so the waits in CreateWorkerGLContext go on.
    TLoader* loader = TLoader::GetInstance();
    return loader && loader->IsStopRequested();
}

void RestoreCurrentContext(SDL_Window* window, SDL_GLContext context) {
    if (context) {
        // If nothing was current before and nothing is now, SDL is not called at all.
        SDL_GL_MakeCurrent(window, context);
    } else if (SDL_GL_GetCurrentContext()) {
        SDL_GL_MakeCurrent(nullptr, nullptr);
    }
}

}  // namespace

void TPlatformData::SetWorkerContextDelay(uint32_t milliseconds) { gWorkerDelayMs.store(milliseconds); }

// Must run before the loader thread calls CreateWorkerGLContext, which only takes up what is made
// here. A context that already exists is kept, and the caller's current context is put back at the
// end.
bool TPlatformData::PrepareWorkerGLContext() {
    TWorkerGLContext& worker = Worker();
    std::lock_guard<std::mutex> lock(worker.mutex);
    if (worker.context) return true;

    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    if (!MakeGLContextCurrent()) {
        LogLine("The loader's OpenGL context cannot be made: the engine has no context to share with.");
        return false;
    }
    // Read after MakeGLContextCurrent, because SDL shares objects with whichever context is
    // current when the new one is created.
    SDL_Window* shareWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext share = SDL_GL_GetCurrentContext();

    // A window of its own: EGL refuses a surface that is current in another
    // thread. One left from an earlier loader is made anew with the context.
    if (worker.window) SDL_DestroyWindow(worker.window);
    worker.window = nullptr;
    // Tries 32 first and falls back to 24. The format must be applied before the window is made,
    // since SDL picks the window's pixel format at that moment, so each try needs a new window.
    for (int depth : {32, 24}) {
        // A failed attempt may have changed what is current.
        SDL_GL_MakeCurrent(shareWindow, share);
        TGLView::ApplyPixelFormat(0, depth, true);
        worker.window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!worker.window) continue;
        worker.context = SDL_GL_CreateContext(worker.window);
        if (worker.context) break;
        SDL_DestroyWindow(worker.window);
        worker.window = nullptr;
    }
    // SDL keeps this attribute until it is changed; left on, contexts made later would share with
    // whatever was current.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (!worker.context) {
        LogLine(str::sprintf("The loader's OpenGL context cannot be made: %s", SDL_GetError()));
    }
    RestoreCurrentContext(previousWindow, previousContext);
    return worker.context != nullptr;
}

// Runs on the loader thread. True can also mean that a stop was requested during a wait, perhaps
// before the context was taken up; ReleaseWorkerGLContext copes with both cases.
bool TPlatformData::CreateWorkerGLContext() {
    // The engine's own start-up goes first; a stopping loader is not held up.
    const uint32_t delay = gWorkerDelayMs.load();
    for (uint32_t waited = 0; waited < delay; waited += kDelayStepMs) {
        if (LoaderStopping()) return true;
        // Sleeping in short steps lets a stop be noticed soon. A delay of 25 is slept as 10, 10
        // and 5.
        Sleep(std::min(kDelayStepMs, delay - waited));
    }

    TWorkerGLContext& worker = Worker();
    {
        std::lock_guard<std::mutex> lock(worker.mutex);
        if (!worker.context) return false;
        if (SDL_GL_MakeCurrent(worker.window, worker.context) != 0) {
            LogLine(str::sprintf("The loader's OpenGL context cannot be made current: %s", SDL_GetError()));
            // On this failure path the thread's SDL data is freed here, as SDL did not start the
            // thread.
            SDL_TLSCleanup();
            return false;
        }
    }

    // The mutex is no longer held during this wait, so the main thread can use the worker record
    // while it makes the renderer.
    while (!TRenderer::PeekInstance()) {
        if (LoaderStopping()) return true;
        Sleep(1);
    }
    // Called for its effect: the thread's frame buffer state has to be made while this context is
    // current.
    TFrameBuffer::GetThreadState();
    return true;
}

void TPlatformData::ReleaseWorkerGLContext() {
    // The thread's frame buffer lives in this context: it goes first.
    TFrameBuffer::ReleaseThreadState();
    TWorkerGLContext& worker = Worker();
    std::lock_guard<std::mutex> lock(worker.mutex);
    SDL_GLContext current = SDL_GL_GetCurrentContext();
    if (current) {
        // The context is unbound before it is deleted. Clearing the shared pointer keeps
        // DestroyWorkerGLContext from deleting it a second time, while the window is left to the
        // main thread.
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(current);
        if (current == worker.context) worker.context = nullptr;
    }
    // SDL frees what it keeps per thread only for threads it started itself.
    SDL_TLSCleanup();
}

// Also handles a context the loader never took up or released. It must not still be current on the
// loader thread, so that thread has to be finished with it first. The context goes before the
// window it was made for, and a repeated call finds both null.
void TPlatformData::DestroyWorkerGLContext() {
    TWorkerGLContext& worker = Worker();
    std::lock_guard<std::mutex> lock(worker.mutex);
    if (worker.context) {
        if (SDL_GL_GetCurrentContext() == worker.context) SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(worker.context);
        worker.context = nullptr;
    }
    if (worker.window) SDL_DestroyWindow(worker.window);
    worker.window = nullptr;
}

}  // namespace KS50
