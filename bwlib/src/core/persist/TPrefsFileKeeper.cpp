#include "core/persist/TPrefsFileKeeper.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/files/WholeFile.h"
#include "core/foundation/LogLine.h"

namespace KS50 {

namespace {

// Names a file is kept aside at; with all of them taken the oldest gives way.
const int kMaxSetAsideNames = 20;
// The longest name SQLite makes beside the database ("-journal"), with room to spare.
const int kCompanionRoom = 16;
// The largest journal looked at whole for a zeroed one; SQLite zeroes only a header.
const long kMaxZeroedBytes = 1024 * 1024;
// Files taken from the name in one write before the write waits for the next.
const int kSwapRounds = 5;
// How long the start's read waits for another program's lock on the file.
const int kReadBusyTimeoutMs = 1000;
// A new file's names beside the database: ".<name>.new-<pid>-<n>" while it is
// written, and ".<name>.out-<pid>-<n>" too when it is swapped in, which is
// then where what it took the place of lies until it is looked at.
const char* const kNewMark = ".new-";
const char* const kOutMark = ".out-";

// The files SQLite opens by their own names beside the database.
const char* const kCompanions[] = {"-journal", "-wal", "-shm"};
// In the header's application field of every list written whole: "KS50".
const uint32_t kWrittenWhole = 0x4b533530;

std::function<int(TPrefsFileKeeper::TStep)>& StepHook() {
    static std::function<int(TPrefsFileKeeper::TStep)> hook;
    return hook;
}

// 0 to go on, or the errno value the step fails with.
int BeforeStep(TPrefsFileKeeper::TStep step) {
    // A copy: the hook may take itself away.
    const std::function<int(TPrefsFileKeeper::TStep)> hook = StepHook();
    return hook ? hook(step) : 0;
}

// SQLite's own open, which a pipe swapped in at a name between the look at it
// and the open would block for ever: it never waits, and a pipe or socket
// does not open.
sqlite3_syscall_ptr gSqliteOpen = nullptr;

int OpenWithoutWaiting(const char* path, int flags, int mode) {
    using TOpen = int (*)(const char*, int, int);
    const int fd = reinterpret_cast<TOpen>(gSqliteOpen)(path, flags | O_NONBLOCK | O_NOCTTY, mode);
    if (fd < 0) return fd;
    struct stat info;
    if (fstat(fd, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) {
        close(fd);
        errno = ENXIO;
        return -1;
    }
    if ((flags & O_NONBLOCK) == 0) {
        const int now = fcntl(fd, F_GETFL);
        if (now != -1) fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
    }
    return fd;
}

void InstallOpenWithoutWaiting() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Every file system SQLite has for this system shares the one open.
        sqlite3_vfs* system = sqlite3_vfs_find("unix");
        if (!system || system->iVersion < 3 || !system->xGetSystemCall || !system->xSetSystemCall) return;
        gSqliteOpen = system->xGetSystemCall(system, "open");
        if (gSqliteOpen)
            system->xSetSystemCall(system, "open",
                                   reinterpret_cast<sqlite3_syscall_ptr>(&OpenWithoutWaiting));
    });
}

// What lies at a name that is no regular file, for the log.
const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISLNK(mode)) return "a link";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISSOCK(mode)) return "a socket";
    return "a device";
}

// The name of the attempt'th place aside of name.
std::string AsideName(const std::string& name, int attempt) {
    return attempt == 1 ? name + ".damaged" : name + ".damaged-" + std::to_string(attempt);
}

// The path with its folder's links resolved; empty when the folder is missing.
str ResolvedFolderPath(const str& path) {
    const std::string whole = path.c_str();
    const size_t slash = whole.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : whole.substr(0, slash);
    char* resolved = realpath(folder.c_str(), nullptr);
    if (!resolved) return str();
    std::string out = resolved;
    std::free(resolved);
    if (out != "/") out += '/';
    out += slash == std::string::npos ? whole : whole.substr(slash + 1);
    return str(out.c_str());
}

bool Exists(int folder, const std::string& name, struct stat& info) {
    return fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

bool Exists(int folder, const std::string& name) {
    struct stat info;
    return Exists(folder, name, info);
}

// The whole of a regular file at name, not following a link, of at most
// kMaxWholeFileBytes; false when it cannot be read.
bool ReadAll(int folder, const std::string& name, std::string& bytes) {
    const int fd = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    bool whole = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxWholeFileBytes;
    if (whole) {
        bytes.assign(static_cast<size_t>(info.st_size), '\0');
        size_t done = 0;
        while (whole && done < bytes.size()) {
            const ssize_t got = pread(fd, &bytes[done], bytes.size() - done, static_cast<off_t>(done));
            if (got < 0 && errno == EINTR) continue;
            whole = got > 0;
            if (whole) done += static_cast<size_t>(got);
        }
    }
    close(fd);
    return whole;
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            if (put == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

// Never over what is at to, which may be a player's too.
bool RenameNoReplace(int folder, const std::string& from, const std::string& to) {
    if (renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (Exists(folder, to)) {
        errno = EEXIST;
        return false;
    }
    return renameat(folder, from.c_str(), folder, to.c_str()) == 0;
}

// Moves name to the first of its places aside that is free; the place, or
// empty when none took it.
std::string MoveToFreeAsideName(int folder, const std::string& name) {
    for (int attempt = 1; attempt <= kMaxSetAsideNames; ++attempt) {
        const std::string aside = AsideName(name, attempt);
        if (!Exists(folder, aside) && RenameNoReplace(folder, name, aside)) return aside;
    }
    return std::string();
}

// A connection to a database held in bytes that stay the caller's.
sqlite3* OpenBytes(std::string& bytes) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    if (!bytes.empty() && sqlite3_deserialize(db, "main", reinterpret_cast<unsigned char*>(&bytes[0]),
                                              static_cast<sqlite3_int64>(bytes.size()),
                                              static_cast<sqlite3_int64>(bytes.size()),
                                              SQLITE_DESERIALIZE_READONLY) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

uint64_t Hash(const std::string& bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

std::string PrefsContents(sqlite3* db) {
    // Each with the table it reads, which a list may lack.
    static const char* const kTables[][2] = {
        // What the file is made of, not only its rows: a trigger or an index
        // added by another program changes what the game's writes do.
        {nullptr, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name"},
        {nullptr, "PRAGMA user_version"},
        {"metaglobals", "SELECT key, value FROM metaglobals ORDER BY key"},
        {"install", "SELECT id, key FROM install ORDER BY id"},
        {"globals", "SELECT install, key, value FROM globals ORDER BY install, key"},
        {"users", "SELECT id, install FROM users ORDER BY id"},
        {"user_values", "SELECT user, key, value FROM user_values ORDER BY user, key"},
    };
    {
        sqlite3_stmt* count = nullptr;
        int tables = -1;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table'", -1, &count,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(count) == SQLITE_ROW)
            tables = sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
        if (tables < 0) return std::string();
        if (tables == 0) return "empty";
    }
    std::string out;
    for (const auto& table : kTables) {
        if (table[0]) {
            sqlite3_stmt* find = nullptr;
            bool present = false;
            if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", -1, &find,
                                   nullptr) == SQLITE_OK) {
                sqlite3_bind_text(find, 1, table[0], -1, SQLITE_STATIC);
                present = sqlite3_step(find) == SQLITE_ROW;
            }
            sqlite3_finalize(find);
            if (!present) {
                out += "-|";
                continue;
            }
        }
        const char* query = table[1];
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, query, -1, &statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement);
            return std::string();
        }
        int code = SQLITE_ROW;
        while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                const int type = sqlite3_column_type(statement, i);
                const void* bytes = sqlite3_column_blob(statement, i);
                const int size = sqlite3_column_bytes(statement, i);
                out += static_cast<char>('0' + type);
                out += std::to_string(size);
                out += ':';
                if (bytes && size > 0) out.append(static_cast<const char*>(bytes), static_cast<size_t>(size));
            }
        }
        sqlite3_finalize(statement);
        if (code != SQLITE_DONE) return std::string();
        out += '|';
    }
    return out;
}

// ---------------------------------------------------------------------------
// TRegularFilesVfs

struct TRegularFilesVfs {
    // First, so that the pointer SQLite hands back is the whole record's.
    sqlite3_vfs vfs;
    sqlite3_vfs* base;
    char name[48];
    // The short name of a folder whose path is too long ("/proc/self/fd/N/"), or empty.
    char alias[48];

    static int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        sqlite3_vfs* base = reinterpret_cast<TRegularFilesVfs*>(vfs)->base;
        struct stat info;
        if (name && lstat(name, &info) == 0 && !S_ISREG(info.st_mode)) {
            file->pMethods = nullptr;
            return SQLITE_CANTOPEN;
        }
        // A journal is made anew, never written into a file already there,
        // which may be a link to a file elsewhere.
        if ((flags & SQLITE_OPEN_MAIN_JOURNAL) && (flags & SQLITE_OPEN_CREATE))
            flags |= SQLITE_OPEN_EXCLUSIVE;
        return base->xOpen(base, name, file, flags, outFlags);
    }

    // A name below the short one is used as it is: resolving that link would
    // give the long path back.
    static int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
        TRegularFilesVfs* self = reinterpret_cast<TRegularFilesVfs*>(vfs);
        const size_t prefix = std::strlen(self->alias);
        if (prefix > 0 && std::strncmp(name, self->alias, prefix) == 0) {
            const size_t length = std::strlen(name);
            if (length >= static_cast<size_t>(size)) return SQLITE_CANTOPEN;
            std::memcpy(out, name, length + 1);
            return SQLITE_OK;
        }
        return self->base->xFullPathname(self->base, name, size, out);
    }
};

// ---------------------------------------------------------------------------
// TPrefsFileKeeper

// Opened by the folder's path for each operation, as the game's saves are
// written: a folder moved and made again is the new one. Names below it are
// reached whatever the length of the folder's path.
class TPrefsFileKeeper::TFolder {
public:
    explicit TFolder(const std::string& path) : mFd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~TFolder() {
        if (mFd >= 0) close(mFd);
    }
    TFolder(const TFolder&) = delete;
    TFolder& operator=(const TFolder&) = delete;
    int Fd() const { return mFd; }

private:
    int mFd;
};

TPrefsFileKeeper::TPrefsFileKeeper() : mVfs(new TRegularFilesVfs()) {
    // The default file system of the moment, so that one a test installs is the one used.
    mVfs->base = sqlite3_vfs_find(nullptr);
    mVfs->vfs = *mVfs->base;
    std::snprintf(mVfs->name, sizeof(mVfs->name), "ks50prefs-%p", static_cast<void*>(this));
    mVfs->alias[0] = '\0';
    mVfs->vfs.zName = mVfs->name;
    mVfs->vfs.xOpen = &TRegularFilesVfs::Open;
    mVfs->vfs.xFullPathname = &TRegularFilesVfs::FullPathname;
    sqlite3_vfs_register(&mVfs->vfs, 0);
    InstallOpenWithoutWaiting();
}

TPrefsFileKeeper::~TPrefsFileKeeper() {
    sqlite3_vfs_unregister(&mVfs->vfs);
    if (mFolderFd >= 0) close(mFolderFd);
}

void TPrefsFileKeeper::SetStepHook(std::function<int(TStep)> hook) { StepHook() = std::move(hook); }

bool TPrefsFileKeeper::SetPath(const str& path) {
    mPath = path;
    const std::string whole = path.c_str();
    const size_t slash = whole.rfind('/');
    mBase = slash == std::string::npos ? whole : whole.substr(slash + 1);
    mFolder = slash == std::string::npos ? "." : slash == 0 ? "/" : whole.substr(0, slash);
    ChooseOpenPath();
    return mOpenPath.byteLength() > 0;
}

void TPrefsFileKeeper::ChooseOpenPath() {
    if (mFolderFd >= 0) close(mFolderFd);
    mFolderFd = -1;
    mVfs->alias[0] = '\0';
    mOpenPath = ResolvedFolderPath(mPath);
    // SQLite keeps a database's full path, and the names it makes beside it,
    // in buffers of its own size: a longer folder is reached through a
    // descriptor of it held open.
    if (mOpenPath.byteLength() == 0 || mOpenPath.byteLength() + kCompanionRoom < mVfs->vfs.mxPathname) return;
    const std::string whole = mOpenPath.c_str();
    const size_t slash = whole.rfind('/');
    const std::string folder = slash == 0 ? "/" : whole.substr(0, slash);
    mFolderFd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (mFolderFd < 0) {
        LogLine(str::getFormatted("ERROR: The folder of the preferences file \"%1%\" cannot be opened (%2%).",
                                  mPath, std::strerror(errno)));
        mOpenPath = str();
        return;
    }
    std::snprintf(mVfs->alias, sizeof(mVfs->alias), "/proc/self/fd/%d/", mFolderFd);
    mOpenPath = str(mVfs->alias) + str(whole.substr(slash + 1).c_str());
}

bool TPrefsFileKeeper::Stat(const str& suffix, struct stat& info) const {
    TFolder folder(mFolder);
    if (folder.Fd() < 0) return false;
    return Exists(folder.Fd(), mBase + suffix.c_str(), info);
}

int TPrefsFileKeeper::OpenReader(sqlite3** db, bool write) const {
    const int flags = (write ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOFOLLOW;
    const int code = sqlite3_open_v2(mOpenPath.c_str(), db, flags, mVfs->name);
    if (code == SQLITE_OK) sqlite3_busy_timeout(*db, kReadBusyTimeoutMs);
    return code;
}

bool TPrefsFileKeeper::Live(int folder, const std::string& name, const char* suffix) const {
    // SQLite plays a journal, or reads a log, only from a header of its own:
    // one zeroed, or bytes of anything else, are passed over.
    static const unsigned char kJournal[] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    static const unsigned char kLog[] = {0x37, 0x7f, 0x06, 0x82};
    static const unsigned char kLogBigEndian[] = {0x37, 0x7f, 0x06, 0x83};
    const bool journal = std::strcmp(suffix, "-journal") == 0;
    if (!journal && std::strcmp(suffix, "-wal") != 0) return false;
    struct stat info;
    if (!Exists(folder, name + suffix, info) || !S_ISREG(info.st_mode)) return false;
    // A log's header alone holds no change.
    if (info.st_size < (journal ? 8 : 33)) return false;
    const int fd = openat(folder, (name + suffix).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return true;
    unsigned char header[8] = {};
    const bool read = pread(fd, header, sizeof(header), 0) == static_cast<ssize_t>(sizeof(header));
    close(fd);
    if (!read) return true;
    return journal ? std::memcmp(header, kJournal, sizeof(kJournal)) == 0
                   : std::memcmp(header, kLog, sizeof(kLog)) == 0 ||
                         std::memcmp(header, kLogBigEndian, sizeof(kLogBigEndian)) == 0;
}

bool TPrefsFileKeeper::AnyLive(int folder, const std::string& name) const {
    return Live(folder, name, "-journal") || Live(folder, name, "-wal");
}

void TPrefsFileKeeper::MoveCompanions(int folder, const std::string& from, const std::string& to) {
    for (const char* suffix : kCompanions) {
        struct stat info;
        if (!Exists(folder, from + suffix, info) || !S_ISREG(info.st_mode)) continue;
        if (!RenameNoReplace(folder, from + suffix, to + suffix))
            LogLine(str::getFormatted("ERROR: The preferences' journal \"%1%\" could not be moved to \"%2%\".",
                                      str((mFolder + "/" + from + suffix).c_str()),
                                      str((mFolder + "/" + to + suffix).c_str())));
    }
}

void TPrefsFileKeeper::RemoveCompanions(int folder, const std::string& name) {
    for (const char* suffix : kCompanions) {
        struct stat info;
        if (!Exists(folder, name + suffix, info) || !S_ISREG(info.st_mode)) continue;
        if (unlinkat(folder, (name + suffix).c_str(), 0) == 0)
            LogLine(str::getFormatted("\"%1%\", beside a file that holds no one's list, was removed.",
                                      str((mFolder + "/" + name + suffix).c_str())));
    }
}

void TPrefsFileKeeper::KeepForeignJournalsAside() {
    TFolder folder(mFolder);
    if (folder.Fd() < 0) return;
    char header[100] = {};
    const int fd = openat(folder.Fd(), mBase.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat info;
    const bool read = fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                      pread(fd, header, sizeof(header), 0) == static_cast<ssize_t>(sizeof(header));
    if (fd >= 0) close(fd);
    uint32_t mark = 0;
    for (int i = 0; i < 4; ++i) mark = (mark << 8) | static_cast<unsigned char>(header[68 + i]);
    if (!read || std::memcmp(header, "SQLite format 3", 16) != 0 || mark != kWrittenWhole) return;
    for (const char* suffix : {"-journal", "-wal"}) {
        if (!Live(folder.Fd(), mBase, suffix)) continue;
        const std::string aside = MoveToFreeAsideName(folder.Fd(), mBase + suffix);
        if (aside.empty()) continue;
        // A log's memory goes with it.
        if (std::strcmp(suffix, "-wal") == 0) RenameNoReplace(folder.Fd(), mBase + "-shm", aside + "-shm");
        LogLine(str::getFormatted("ERROR: \"%1%\" was left by another program, not by the writes of the list "
                                  "beside it; it was kept as \"%2%\" and not played into the list.",
                                  mPath + suffix, str((mFolder + "/" + aside).c_str())));
    }
}

bool TPrefsFileKeeper::ClearCompanions() {
    TFolder folder(mFolder);
    if (folder.Fd() < 0) return false;
    bool clear = true;
    for (const char* suffix : kCompanions) {
        const std::string name = mBase + suffix;
        const str path = mPath + suffix;
        struct stat info;
        if (!Exists(folder.Fd(), name, info)) continue;
        if (S_ISREG(info.st_mode)) {
            // What SQLite would play, or read, is the file's: SQLite decides on it.
            if (Live(folder.Fd(), mBase, suffix)) continue;
            // An empty log beside the memory of a program reading it is that program's.
            if (info.st_size == 0 && std::strcmp(suffix, "-wal") == 0 && Exists(folder.Fd(), mBase + "-shm"))
                continue;
            std::string bytes;
            const bool zeroed =
                info.st_size == 0 || (info.st_size <= kMaxZeroedBytes && ReadAll(folder.Fd(), name, bytes) &&
                                      bytes.find_first_not_of('\0') == std::string::npos);
            // Empty or zeroed (as SQLite leaves a journal it keeps), it holds
            // nothing; linked, its bytes stay at the other name; either way
            // SQLite's own journal is made anew in its place.
            if (!zeroed && info.st_nlink <= 1) continue;
            if (unlinkat(folder.Fd(), name.c_str(), 0) != 0) {
                LogLine(
                    str::getFormatted("ERROR: The preferences' journal \"%1%\" could not be removed.", path));
                clear = false;
            } else if (info.st_nlink > 1) {
                LogLine(str::getFormatted(
                    "The preferences' journal \"%1%\" was a link to a file elsewhere; it was removed.",
                    path));
            }
            continue;
        }
        const char* kind = KindOf(info.st_mode);
        // A pipe, socket, device node, link or empty folder holds nothing of the
        // player's; a link's target stays as it is.
        const bool isFolder = S_ISDIR(info.st_mode);
        if (unlinkat(folder.Fd(), name.c_str(), isFolder ? AT_REMOVEDIR : 0) == 0) {
            LogLine(str::getFormatted("The preferences' journal \"%1%\" was %2%, no file; it was removed.",
                                      path, kind));
            continue;
        }
        // A folder that holds something is kept beside, under a name of its own.
        const std::string aside = isFolder ? MoveToFreeAsideName(folder.Fd(), name) : std::string();
        if (!aside.empty()) {
            LogLine(str::getFormatted(
                "The preferences' journal \"%1%\" was %2%, no file; it was moved to \"%3%\".", path, kind,
                str((mFolder + "/" + aside).c_str())));
            continue;
        }
        LogLine(str::getFormatted(
            "ERROR: The preferences' journal \"%1%\" is %2%, no file, and could not be removed.", path,
            kind));
        clear = false;
    }
    return clear;
}

std::string TPrefsFileKeeper::FreeAsideName(int folder) {
    const auto free = [&](const std::string& name) {
        if (Exists(folder, name)) return false;
        for (const char* companion : kCompanions)
            if (Exists(folder, name + companion)) return false;
        return true;
    };
    for (int attempt = 1; attempt <= kMaxSetAsideNames; ++attempt) {
        const std::string name = AsideName(mBase, attempt);
        if (free(name)) return name;
    }
    // The one kept aside longest gives way: moved there, its change time
    // tells when. A folder stays, with whatever it holds.
    std::string oldest;
    struct timespec oldestTime = {};
    for (int attempt = 1; attempt <= kMaxSetAsideNames; ++attempt) {
        const std::string name = AsideName(mBase, attempt);
        struct stat info;
        if (!Exists(folder, name, info) || S_ISDIR(info.st_mode)) continue;
        const bool older =
            oldest.empty() || info.st_ctim.tv_sec < oldestTime.tv_sec ||
            (info.st_ctim.tv_sec == oldestTime.tv_sec && info.st_ctim.tv_nsec < oldestTime.tv_nsec);
        if (!older) continue;
        oldest = name;
        oldestTime = info.st_ctim;
    }
    if (oldest.empty()) return std::string();
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        struct stat info;
        const std::string name = oldest + suffix;
        if (Exists(folder, name, info) && !S_ISDIR(info.st_mode) && unlinkat(folder, name.c_str(), 0) != 0) {
            LogLine(str::getFormatted("ERROR: \"%1%\", kept aside, could not be removed to make room (%2%).",
                                      str((mFolder + "/" + name).c_str()), std::strerror(errno)));
            return std::string();
        }
    }
    LogLine(
        str::getFormatted("Every name for a file kept aside beside \"%1%\" was taken: \"%2%\", kept the "
                          "longest, was removed to make room.",
                          mPath, str((mFolder + "/" + oldest).c_str())));
    return free(oldest) ? oldest : std::string();
}

str TPrefsFileKeeper::KeepAside(int folder, const std::string& from, const str& why) {
    struct stat info;
    if (!Exists(folder, from, info)) return str();
    // A journal or log beside it is kept with it.
    bool companions = false;
    for (const char* suffix : kCompanions) {
        struct stat companion;
        companions = companions || (Exists(folder, from + suffix, companion) && S_ISREG(companion.st_mode));
    }
    // The same bytes put there again and again are kept once.
    if (S_ISREG(info.st_mode) && !companions) {
        std::string bytes;
        if (ReadAll(folder, from, bytes)) {
            for (int attempt = 1; attempt <= kMaxSetAsideNames; ++attempt) {
                const std::string kept = AsideName(mBase, attempt);
                std::string keptBytes;
                if (kept == from || !ReadAll(folder, kept, keptBytes) || keptBytes != bytes) continue;
                const str keptPath((mFolder + "/" + kept).c_str());
                if (unlinkat(folder, from.c_str(), 0) != 0) break;
                LogLine(str::getFormatted("What took the place of the preferences file \"%1%\" holds what "
                                          "\"%2%\", kept aside before, holds; it was removed.",
                                          mPath, keptPath));
                return keptPath;
            }
        }
    }
    const std::string aside = FreeAsideName(folder);
    if (aside.empty()) {
        LogLine(str::getFormatted("ERROR: What took the place of the preferences file \"%1%\" (%2%) could not "
                                  "be kept aside (no name is free).",
                                  mPath, why));
        return str();
    }
    // The journals first: whenever this stops, no journal lies beside a
    // file it does not belong to.
    MoveCompanions(folder, from, aside);
    if (!RenameNoReplace(folder, from, aside)) {
        LogLine(str::getFormatted("ERROR: What took the place of the preferences file \"%1%\" (%2%) could not "
                                  "be kept aside (%3%).",
                                  mPath, why, std::strerror(errno)));
        MoveCompanions(folder, aside, from);
        return str();
    }
    return str((mFolder + "/" + aside).c_str());
}

str TPrefsFileKeeper::MoveAsideWithCompanions() {
    TFolder folder(mFolder);
    if (folder.Fd() < 0) return str();
    return KeepAside(folder.Fd(), mBase, "it is not usable");
}

std::vector<std::string> TPrefsFileKeeper::Unfinished(int folder, const char* mark) const {
    std::vector<std::string> names;
    // A description of its own: a copy of the folder's would share its place in the listing.
    const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listing >= 0 ? fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0) close(listing);
        return names;
    }
    const std::string prefix = "." + mBase + mark;
    while (const dirent* entry = readdir(dir)) {
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0) continue;
        // The write's own names end in its numbers; a journal's beside one is no write's.
        const char* rest = entry->d_name + prefix.size();
        if (*rest && std::strspn(rest, "0123456789-") == std::strlen(rest)) names.push_back(entry->d_name);
    }
    closedir(dir);
    return names;
}

void TPrefsFileKeeper::TakeBackUnfinished() {
    TFolder folder(mFolder);
    if (folder.Fd() < 0) return;
    const auto removed = [&](const std::string& name) {
        if (unlinkat(folder.Fd(), name.c_str(), 0) == 0)
            LogLine(str::getFormatted("\"%1%\", left by a write cut short, was removed.",
                                      str((mFolder + "/" + name).c_str())));
    };
    // The game's new files, by what they are: a second name of one is the game's too.
    const std::vector<std::string> freshNames = Unfinished(folder.Fd(), kNewMark);
    std::set<std::pair<dev_t, ino_t>> fresh;
    std::string newest;
    struct timespec newestTime = {};
    for (const std::string& name : freshNames) {
        struct stat info;
        if (!Exists(folder.Fd(), name, info) || !S_ISREG(info.st_mode)) continue;
        fresh.insert({info.st_dev, info.st_ino});
        std::string bytes;
        const bool whole = ReadAll(folder.Fd(), name, bytes) && !bytes.empty();
        const std::string contents = whole ? Contents(bytes) : std::string();
        if (contents.empty() || contents == "empty") continue;
        if (newest.empty() || info.st_mtim.tv_sec > newestTime.tv_sec ||
            (info.st_mtim.tv_sec == newestTime.tv_sec && info.st_mtim.tv_nsec > newestTime.tv_nsec)) {
            newest = name;
            newestTime = info.st_mtim;
        }
    }
    // A whole list of the game's that a kill kept from the name takes it
    // where the name holds nothing: the newest there is.
    struct stat atName;
    if (!newest.empty() && !Exists(folder.Fd(), mBase, atName) && RenameNoReplace(folder.Fd(), newest, mBase))
        LogLine(str::getFormatted("The preferences file \"%1%\", written whole by a session cut short before it "
                                  "took its name, was put at its name.",
                                  mPath));
    for (const std::string& out : Unfinished(folder.Fd(), kOutMark)) {
        struct stat info;
        if (!Exists(folder.Fd(), out, info) || !S_ISREG(info.st_mode)) continue;
        if (fresh.count({info.st_dev, info.st_ino})) {
            removed(out);
            continue;
        }
        // What a swap took from the name, not yet looked at: the journals
        // beside the name were its own.
        MoveCompanions(folder.Fd(), mBase, out);
    }
    for (const std::string& name : freshNames) {
        struct stat info;
        if (Exists(folder.Fd(), name, info) && S_ISREG(info.st_mode)) removed(name);
    }
}

void TPrefsFileKeeper::ClearUnfinished() {
    TFolder folder(mFolder);
    if (folder.Fd() < 0) return;
    for (const std::string& out : Unfinished(folder.Fd(), kOutMark)) {
        struct stat info;
        if (!Exists(folder.Fd(), out, info) || !S_ISREG(info.st_mode)) continue;
        const str path((mFolder + "/" + out).c_str());
        str why;
        if (Disposable(folder.Fd(), out, why)) {
            RemoveCompanions(folder.Fd(), out);
            if (unlinkat(folder.Fd(), out.c_str(), 0) == 0)
                LogLine(str::getFormatted("\"%1%\", left by a write cut short, was removed.", path));
            continue;
        }
        const str aside = KeepAside(folder.Fd(), out, why);
        if (aside.byteLength() > 0)
            LogLine(str::getFormatted("\"%1%\", taken from the name of the preferences file by a write cut "
                                      "short (%2%), was kept as \"%3%\".",
                                      path, why, aside));
    }
}

bool TPrefsFileKeeper::AnySetAside() const {
    TFolder folder(mFolder);
    if (folder.Fd() < 0) return false;
    for (int attempt = 1; attempt <= kMaxSetAsideNames; ++attempt) {
        if (Exists(folder.Fd(), AsideName(mBase, attempt))) return true;
    }
    return false;
}

str TPrefsFileKeeper::Unusable(const struct stat& info) {
    if (!S_ISREG(info.st_mode)) return KindOf(info.st_mode);
    if (info.st_size > kMaxWholeFileBytes) return str::sprintf("larger than %ld bytes", kMaxWholeFileBytes);
    return str();
}

void TPrefsFileKeeper::NoteRead(std::string contents) { mReadContents = std::move(contents); }

const std::string& TPrefsFileKeeper::CurrentContents() {
    if (!mHaveCurrentContents) {
        mCurrentContents = Contents(mCurrent);
        mHaveCurrentContents = true;
    }
    return mCurrentContents;
}

std::string TPrefsFileKeeper::Contents(std::string bytes) {
    // A file another program switched to a log reads as the same rows.
    if (bytes.size() >= 100 && bytes[18] == 2 && bytes[19] == 2) bytes[18] = bytes[19] = 1;
    sqlite3* copy = OpenBytes(bytes);
    std::string contents;
    if (copy) {
        // Damage where the rows are not read (an index) is damage too.
        sqlite3_stmt* check = nullptr;
        bool whole = false;
        if (sqlite3_prepare_v2(copy, "PRAGMA integrity_check(1)", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW) {
            const unsigned char* answer = sqlite3_column_text(check, 0);
            whole = answer && std::strcmp(reinterpret_cast<const char*>(answer), "ok") == 0;
        }
        sqlite3_finalize(check);
        if (whole) contents = PrefsContents(copy);
    }
    sqlite3_close(copy);
    return contents;
}

bool TPrefsFileKeeper::Known(const std::string& bytes) {
    if (!mCurrent.empty() && bytes == mCurrent) return true;
    if (mWritten.count(Hash(bytes))) return true;
    const std::string contents = Contents(bytes);
    if (contents.empty()) return false;
    // A database without tables holds no one's list.
    if (contents == "empty" || contents == mReadContents) return true;
    return !mCurrent.empty() && contents == CurrentContents();
}

bool TPrefsFileKeeper::Disposable(int folder, const std::string& name, str& why) {
    struct stat info;
    why = str();
    if (!Exists(folder, name, info)) return true;
    if (!S_ISREG(info.st_mode)) {
        why = KindOf(info.st_mode);
        return false;
    }
    if (info.st_size == 0) {
        // Holds nothing; SQLite itself drops a journal or log beside an empty file.
        why = "an empty file";
        return true;
    }
    if (AnyLive(folder, name)) {
        why = "a journal of another program beside it";
        return false;
    }
    std::string bytes;
    if (!ReadAll(folder, name, bytes)) {
        why = "it cannot be read";
        return false;
    }
    if (Known(bytes)) return true;
    why = "another file";
    return false;
}

bool TPrefsFileKeeper::HoldsCurrent() {
    TFolder folder(mFolder);
    std::string bytes;
    if (folder.Fd() < 0 || !ReadAll(folder.Fd(), mBase, bytes)) return false;
    // What SQLite would read there is the file with its journals.
    for (const char* suffix : kCompanions)
        if (Exists(folder.Fd(), mBase + suffix)) return false;
    if (!mCurrent.empty()) return bytes == mCurrent || Contents(bytes) == CurrentContents();
    return !mReadContents.empty() && Contents(bytes) == mReadContents;
}

void TPrefsFileKeeper::TellKeptAside(const str& why, const str& aside) {
    LogLine(str::getFormatted("ERROR: Another file took the place of the preferences file \"%1%\" (%2%); it was "
                              "kept as \"%3%\" and this session's preferences were written in its place.",
                              mPath, why, aside));
    if (mOnSetAside) mOnSetAside(aside);
}

void TPrefsFileKeeper::Judge(int folder, const std::string& out) {
    // What lay beside the name belonged to what the swap took from it.
    MoveCompanions(folder, mBase, out);
    str why;
    if (Disposable(folder, out, why)) {
        // A copy of the game's own list, or a file that holds nothing:
        // nothing of anyone's goes with it.
        if (why.byteLength() > 0)
            LogLine(str::getFormatted("What took the place of the preferences file \"%1%\" (%2%) holds no one's "
                                      "list; it was removed.",
                                      mPath, why));
        RemoveCompanions(folder, out);
        unlinkat(folder, out.c_str(), 0);
        return;
    }
    str aside = KeepAside(folder, out, why);
    // Kept where the swap left it rather than lost.
    if (aside.byteLength() == 0) aside = str((mFolder + "/" + out).c_str());
    TellKeptAside(why, aside);
}

bool TPrefsFileKeeper::PlaceWithoutExchange(int folder, const std::string& out) {
    struct stat info;
    if (!Exists(folder, mBase, info)) return RenameNoReplace(folder, out, mBase);
    str why;
    if (Disposable(folder, mBase, why)) {
        RemoveCompanions(folder, mBase);
        return renameat(folder, out.c_str(), folder, mBase.c_str()) == 0;
    }
    const str aside = KeepAside(folder, mBase, why);
    if (aside.byteLength() == 0) return false;
    TellKeptAside(why, aside);
    BeforeStep(kTakenOut);
    return false;
}

TPrefsFileKeeper::TWrite TPrefsFileKeeper::Write(const std::string& database, int& error) {
    error = 0;
    // Read and written without a log, whatever another program switched the
    // list to, and marked as written whole (see KeepForeignJournalsAside).
    std::string image = database;
    if (image.size() >= 100) {
        image[18] = image[19] = 1;
        for (int i = 0; i < 4; ++i) image[68 + i] = static_cast<char>(kWrittenWhole >> (24 - 8 * i));
    }
    TFolder folder(mFolder);
    if (folder.Fd() < 0) {
        error = errno;
        return kFailed;
    }
    const int dir = folder.Fd();
    // The mode of the list there is kept, never open to others' writes; a
    // list of the game's that its owner made read-only stays as it is.
    mode_t mode = 0644;
    struct stat atName;
    if (Exists(dir, mBase, atName) && S_ISREG(atName.st_mode)) {
        mode = (atName.st_mode & 0755) | 0600;
        std::string bytes;
        if (faccessat(dir, mBase.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES && ReadAll(dir, mBase, bytes) &&
            !bytes.empty() && Known(bytes)) {
            error = EACCES;
            return kFailed;
        }
    }
    // The new file is written whole under a name of its own, then takes a
    // second name to be swapped in under: what a kill leaves at both names
    // is the game's own, and at the second alone what the swap took out.
    std::string fresh;
    int fd = -1;
    do {
        fresh = "." + mBase + kNewMark + std::to_string(getpid()) + "-" + std::to_string(++mSwapNames);
        fd = openat(dir, fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EEXIST);
    if (fd < 0) {
        error = errno;
        return kFailed;
    }
    std::string out;
    const auto failed = [&](int why) {
        error = why;
        if (fd >= 0) close(fd);
        // Only what this write made goes.
        if (!out.empty()) unlinkat(dir, out.c_str(), 0);
        unlinkat(dir, fresh.c_str(), 0);
        return kFailed;
    };
    // A file system without modes (a memory card's) keeps its own.
    fchmod(fd, mode);
    if ((error = BeforeStep(kWriteNew)) != 0) return failed(error);
    if (!WriteAll(fd, image)) return failed(errno);
    if ((error = BeforeStep(kFlushNew)) != 0) return failed(error);
    if (fsync(fd) != 0) return failed(errno);
    close(fd);
    fd = -1;
    if ((error = BeforeStep(kSwapIn)) != 0) return failed(error);
    // What is swapped in: the new file under its second name.
    std::string source;
    bool exchangeRefused = false;
    for (;;) {
        const std::string name = "." + mBase + kOutMark + std::to_string(getpid()) + "-" + std::to_string(++mSwapNames);
        const int refused = BeforeStep(kLink);
        if (refused != 0) {
            errno = refused;
        } else if (linkat(dir, fresh.c_str(), dir, name.c_str(), 0) == 0) {
            out = name;
            source = out;
            break;
        }
        if (errno == EEXIST) continue;
        // A file system without links (a memory card's): the new file goes in
        // under its first name, and never by an exchange, which would leave
        // what it took out at a name of the game's own.
        source = fresh;
        exchangeRefused = true;
        break;
    }

    bool placed = false;
    for (int round = 0; round < kSwapRounds && !placed; ++round) {
        if (exchangeRefused) {
            placed = PlaceWithoutExchange(dir, source);
            continue;
        }
        if (renameat2(dir, source.c_str(), dir, mBase.c_str(), RENAME_NOREPLACE) == 0) {
            placed = true;
            if (!mCurrent.empty() || !mReadContents.empty())
                LogLine(str::getFormatted("The preferences file \"%1%\" was moved or deleted while the game ran; "
                                          "this session's preferences were written at its name again.",
                                          mPath));
            break;
        }
        if (errno == EINVAL || errno == ENOSYS) {
            exchangeRefused = true;
            --round;
            continue;
        }
        if (errno != EEXIST) return failed(errno);
        // Swapped, not replaced: what was there is looked at before it goes.
        const int refused = BeforeStep(kExchange);
        const int exchanged =
            refused != 0 ? (errno = refused, -1) : renameat2(dir, source.c_str(), dir, mBase.c_str(), RENAME_EXCHANGE);
        if (exchanged == 0) {
            placed = true;
            BeforeStep(kTakenOut);
            Judge(dir, source);
            break;
        }
        if (errno == ENOENT) continue;
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return failed(errno);
        exchangeRefused = true;
        --round;
    }
    if (!placed) {
        failed(0);
        LogLine(str::getFormatted("ERROR: Other files kept taking the place of the preferences file \"%1%\" while "
                                  "it was written; the changes are kept for the next write.",
                                  mPath));
        return kChanging;
    }
    unlinkat(dir, fresh.c_str(), 0);
    mCurrent = image;
    mHaveCurrentContents = false;
    mWritten.insert(Hash(image));
    // The swap reaches the disk with the folder.
    if (BeforeStep(kFlushFolder) == 0) fsync(dir);
    return kWritten;
}

}  // namespace KS50
