#include "core/persist/TPrefsFileKeeper.h"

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
#include <string>

#include "core/files/WholeFile.h"
#include "core/foundation/LogLine.h"

namespace KS50 {

namespace {

// Names tried for a file moved aside; with all of them taken it stays in place.
const int kMaxSetAsideNames = 20;
// The longest name SQLite makes beside the database ("-journal"), with room to spare.
const int kCompanionRoom = 16;
// The largest journal looked at whole for a zeroed one; SQLite zeroes only a header.
const long kMaxZeroedBytes = 1024 * 1024;
// Times another file is moved from the name in one commit before the commit waits for the next.
const int kPlaceRounds = 3;

// The files SQLite opens by their own names beside the database.
const char* const kCompanions[] = {"-journal", "-wal", "-shm"};

std::function<void()>& PlacedHook() {
    static std::function<void()> hook;
    return hook;
}

bool IsBusy(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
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

// The name of the attempt'th move aside of name.
str AsideName(const str& name, int attempt) {
    return attempt == 1 ? name + ".damaged" : str::sprintf("%s.damaged-%d", name.c_str(), attempt);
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

// The whole of a file of at most kMaxWholeFileBytes; false when it cannot be read.
bool ReadAll(int fd, std::string& bytes) {
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxWholeFileBytes) return false;
    bytes.assign(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = pread(fd, &bytes[done], bytes.size() - done, static_cast<off_t>(done));
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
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

}  // namespace

std::string PrefsContents(sqlite3* db) {
    static const char* const kTables[] = {
        // What the file is made of, not only its rows: a trigger or an index
        // added by another program changes what the game's writes do.
        "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name",
        "PRAGMA user_version",
        "SELECT key, value FROM metaglobals ORDER BY key",
        "SELECT id, key FROM install ORDER BY id",
        "SELECT install, key, value FROM globals ORDER BY install, key",
        "SELECT id, install FROM users ORDER BY id",
        "SELECT user, key, value FROM user_values ORDER BY user, key",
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
    for (const char* query : kTables) {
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
    CloseDisk();
    sqlite3_vfs_unregister(&mVfs->vfs);
    if (mFolderFd >= 0) close(mFolderFd);
}

void TPrefsFileKeeper::SetPlacedHook(std::function<void()> hook) { PlacedHook() = std::move(hook); }

void TPrefsFileKeeper::SetBusyTimeout(int ms) {
    mBusyTimeoutMs = ms;
    if (mDisk) sqlite3_busy_timeout(mDisk, ms);
}

void TPrefsFileKeeper::SetLastCommit(int busyTimeoutMs) {
    mLastCommit = true;
    SetBusyTimeout(busyTimeoutMs);
}

bool TPrefsFileKeeper::SetPath(const str& path) {
    mPath = path;
    const std::string whole = path.c_str();
    const size_t slash = whole.rfind('/');
    mBase = str((slash == std::string::npos ? whole : whole.substr(slash + 1)).c_str());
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

TPrefsFileKeeper::TAt TPrefsFileKeeper::At(const str& suffix) const {
    // By the folder's path, as the game's saves are written, unless the path
    // is too long for the system: then below the folder held open.
    if (mPath.byteLength() + suffix.byteLength() < PATH_MAX || mFolderFd < 0)
        return {AT_FDCWD, (mPath + suffix).c_str()};
    return {mFolderFd, (mBase + suffix).c_str()};
}

bool TPrefsFileKeeper::Stat(const str& suffix, struct stat& info) const {
    const TAt at = At(suffix);
    return fstatat(at.folder, at.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

bool TPrefsFileKeeper::Rename(const str& from, const str& to) const {
    const TAt source = At(from);
    const TAt target = At(to);
    // Never over something already there, which may be a player's too.
    if (renameat2(source.folder, source.name.c_str(), target.folder, target.name.c_str(), RENAME_NOREPLACE) ==
        0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    struct stat info;
    return !Stat(to, info) &&
           renameat(source.folder, source.name.c_str(), target.folder, target.name.c_str()) == 0;
}

bool TPrefsFileKeeper::Remove(const str& suffix, bool folder) const {
    const TAt at = At(suffix);
    return unlinkat(at.folder, at.name.c_str(), folder ? AT_REMOVEDIR : 0) == 0;
}

str TPrefsFileKeeper::MoveAside(const str& suffix, bool withCompanions) {
    struct stat info;
    for (int attempt = 1; attempt <= kMaxSetAsideNames; ++attempt) {
        const str aside = AsideName(suffix, attempt);
        // A name whose journal's names are taken too would pair the file with someone else's journal.
        bool taken = Stat(aside, info);
        for (const char* companion : kCompanions)
            taken = taken || (withCompanions && Stat(aside + companion, info));
        if (taken) continue;
        if (!Rename(suffix, aside)) return str();
        if (withCompanions) {
            // A hot journal left beside the old file would be played into the new one.
            for (const char* companion : kCompanions) {
                if (Stat(suffix + companion, info) && !Rename(suffix + companion, aside + companion))
                    LogLine(str::getFormatted(
                        "ERROR: The preferences' journal \"%1%\" could not be moved to \"%2%\".",
                        mPath + suffix + companion, mPath + aside + companion));
            }
        }
        return aside;
    }
    return str();
}

bool TPrefsFileKeeper::ClearCompanions(bool running) {
    bool clear = true;
    for (const char* suffix : kCompanions) {
        const str name = mPath + suffix;
        struct stat info;
        if (!Stat(suffix, info)) continue;
        if (S_ISREG(info.st_mode)) {
            // What SQLite would play, or read, is the file's; only the file's
            // own keeper decides on it.
            if (Live(suffix, info)) continue;
            struct stat shared;
            // An empty log beside the memory of a program reading it is that program's.
            if (info.st_size == 0 && suffix == str("-wal") && Stat("-shm", shared)) continue;
            // Empty or zeroed (as SQLite leaves a journal it keeps), it holds
            // nothing; linked, its bytes stay at the other name; either way the
            // game's own journal is made anew in its place.
            if (HoldsNothing(suffix, info) || info.st_nlink > 1) {
                if (!Remove(suffix, false)) {
                    LogLine(str::getFormatted("ERROR: The preferences' journal \"%1%\" could not be removed.",
                                              name));
                    clear = false;
                } else if (info.st_nlink > 1) {
                    LogLine(str::getFormatted(
                        "The preferences' journal \"%1%\" was a link to a file elsewhere; it was removed.",
                        name));
                }
                continue;
            }
            // Bytes that are no journal SQLite would play stay with a file set
            // aside; beside the game's own, they make room for its journal.
            if (!running || suffix == str("-shm")) continue;
            const str aside = MoveAside(suffix, false);
            if (aside.byteLength() > 0) {
                LogLine(
                    str::getFormatted("The preferences' journal \"%1%\" was no journal SQLite would play; it "
                                      "was moved to \"%2%\".",
                                      name, mPath + aside));
            } else {
                LogLine(str::getFormatted("ERROR: The preferences' journal \"%1%\" could not be moved aside.",
                                          name));
                clear = false;
            }
            continue;
        }
        const char* kind = KindOf(info.st_mode);
        // A pipe, socket, device node, link or empty folder holds nothing of the
        // player's; a link's target stays as it is.
        const bool folder = S_ISDIR(info.st_mode);
        if (Remove(suffix, folder)) {
            LogLine(str::getFormatted("The preferences' journal \"%1%\" was %2%, no file; it was removed.",
                                      name, kind));
            continue;
        }
        const str aside = folder ? MoveAside(suffix, false) : str();
        if (aside.byteLength() > 0) {
            LogLine(str::getFormatted(
                "The preferences' journal \"%1%\" was %2%, no file; it was moved to \"%3%\".", name, kind,
                mPath + aside));
            continue;
        }
        LogLine(
            str::getFormatted("ERROR: The preferences' journal \"%1%\" is %2%, no file, and could not be "
                              "removed.",
                              name, kind));
        clear = false;
    }
    return clear;
}

bool TPrefsFileKeeper::HoldsNothing(const str& suffix, const struct stat& info) const {
    if (info.st_size == 0) return true;
    if (info.st_size > kMaxZeroedBytes) return false;
    const TAt at = At(suffix);
    const int fd = openat(at.folder, at.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    std::string bytes;
    const bool read = fd >= 0 && ReadAll(fd, bytes);
    if (fd >= 0) close(fd);
    return read && bytes.find_first_not_of('\0') == std::string::npos;
}

bool TPrefsFileKeeper::Live(const str& suffix, const struct stat& info) const {
    // SQLite plays a journal, or reads a log, only from a header of its own:
    // one zeroed, or bytes of anything else, are passed over.
    static const unsigned char kJournal[] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    static const unsigned char kLog[] = {0x37, 0x7f, 0x06, 0x82};
    static const unsigned char kLogBigEndian[] = {0x37, 0x7f, 0x06, 0x83};
    const bool journal = suffix == str("-journal");
    if (!journal && suffix != str("-wal")) return false;
    // A log's header alone holds no change.
    if (info.st_size < (journal ? 8 : 33)) return false;
    const TAt at = At(suffix);
    const int fd = openat(at.folder, at.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return true;
    unsigned char header[8] = {};
    const bool read = pread(fd, header, sizeof(header), 0) == static_cast<ssize_t>(sizeof(header));
    close(fd);
    if (!read) return true;
    return journal ? std::memcmp(header, kJournal, sizeof(kJournal)) == 0
                   : std::memcmp(header, kLog, sizeof(kLog)) == 0 ||
                         std::memcmp(header, kLogBigEndian, sizeof(kLogBigEndian)) == 0;
}

bool TPrefsFileKeeper::ForeignCompanion() const {
    for (const char* suffix : {"-journal", "-wal"}) {
        struct stat info;
        if (Stat(suffix, info) && S_ISREG(info.st_mode) && Live(suffix, info)) return true;
    }
    return false;
}

str TPrefsFileKeeper::MoveAsideWithCompanions() {
    const str aside = MoveAside(str(), true);
    return aside.byteLength() > 0 ? mPath + aside : aside;
}

void TPrefsFileKeeper::RemoveUnfinished() {
    for (const char* suffix : {"", "-journal"}) {
        struct stat info;
        if (Stat(suffix, info) && S_ISREG(info.st_mode) && !Remove(suffix, false))
            LogLine(str::getFormatted("ERROR: The unfinished preferences file \"%1%\" could not be removed.",
                                      mPath + suffix));
    }
}

bool TPrefsFileKeeper::AnySetAside() const {
    struct stat info;
    for (int attempt = 1; attempt <= kMaxSetAsideNames; ++attempt) {
        if (Stat(AsideName(str(), attempt), info)) return true;
    }
    return false;
}

str TPrefsFileKeeper::Unusable(const struct stat& info) {
    if (!S_ISREG(info.st_mode)) return KindOf(info.st_mode);
    if (info.st_size > kMaxWholeFileBytes) return str::sprintf("larger than %ld bytes", kMaxWholeFileBytes);
    return str();
}

bool TPrefsFileKeeper::OpenDisk(int& code) {
    CloseDisk();
    code = sqlite3_open_v2(mOpenPath.c_str(), &mDisk,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, mVfs->name);
    if (code != SQLITE_OK) {
        CloseDisk();
        return false;
    }
    // SQLite quietly falls back to reading a file it may not write.
    if (sqlite3_db_readonly(mDisk, "main") == 1) {
        CloseDisk();
        code = SQLITE_OK;
        return false;
    }
    sqlite3_busy_timeout(mDisk, mBusyTimeoutMs);
    if (!NoteIdentity()) {
        CloseDisk();
        code = SQLITE_CANTOPEN;
        return false;
    }
    return true;
}

int TPrefsFileKeeper::OpenReader(sqlite3** db) const {
    const int code =
        sqlite3_open_v2(mOpenPath.c_str(), db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, mVfs->name);
    if (code == SQLITE_OK) sqlite3_busy_timeout(*db, mBusyTimeoutMs);
    return code;
}

void TPrefsFileKeeper::CloseDisk() {
    sqlite3_close(mDisk);
    mDisk = nullptr;
    mHaveIdentity = false;
}

int TPrefsFileKeeper::UseRollbackJournal() {
    // The game's commits leave no log beside the file; one another program
    // switched to a log is switched back, its log played into it. A read
    // first: the connection learns of the switch only when it reads.
    int code = sqlite3_exec(mDisk, "SELECT count(*) FROM sqlite_master; PRAGMA journal_mode = DELETE",
                            nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) return sqlite3_extended_errcode(mDisk);
    // Another program reading the log holds the switch back.
    sqlite3_stmt* mode = nullptr;
    code = sqlite3_prepare_v2(mDisk, "PRAGMA journal_mode", -1, &mode, nullptr);
    const bool journal =
        code == SQLITE_OK && sqlite3_step(mode) == SQLITE_ROW && sqlite3_column_text(mode, 0) &&
        std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "delete") == 0;
    sqlite3_finalize(mode);
    return journal ? SQLITE_OK : SQLITE_BUSY;
}

bool TPrefsFileKeeper::NoteIdentity() {
    mHaveIdentity = false;
    struct stat atName;
    struct stat opened;
    if (!Stat(str(), atName) || !S_ISREG(atName.st_mode)) return false;
    if (lstat(mOpenPath.c_str(), &opened) != 0 || opened.st_dev != atName.st_dev ||
        opened.st_ino != atName.st_ino)
        return false;
    // SQLite's own descriptor against the file at its path now.
    int moved = 1;
    if (sqlite3_file_control(mDisk, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved != 0)
        return false;
    mDevice = atName.st_dev;
    mInode = atName.st_ino;
    mHaveIdentity = true;
    return true;
}

void TPrefsFileKeeper::SetCommitted(std::string image, std::string contents) {
    mImage = std::move(image);
    mContents = std::move(contents);
    mHaveCommitted = true;
}

TPrefsFileKeeper::TAtName TPrefsFileKeeper::Look(str& why) {
    struct stat info;
    if (!Stat(str(), info)) {
        if (errno == ENOENT) return kMissing;
        why = std::strerror(errno);
        return kUnreachable;
    }
    if (!S_ISREG(info.st_mode)) {
        why = KindOf(info.st_mode);
        return kOther;
    }
    if (!mDisk || !mHaveIdentity || info.st_dev != mDevice || info.st_ino != mInode) {
        why = info.st_size == 0 ? "an empty file" : "another file";
        return kOther;
    }
    // Written in place, it would be written wherever its other names are.
    if (info.st_nlink > 1) {
        why = "it has another name";
        return kOther;
    }
    // As at the start, a file the player may not write is left as it is.
    const TAt at = At(str());
    if (faccessat(at.folder, at.name.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EROFS)) {
        why = "it was made read-only";
        return kUnreachable;
    }
    // Between its commits the game leaves no journal: one there is someone else's.
    if (!ClearCompanions(true) || ForeignCompanion()) {
        why = "a journal of another program beside it";
        return kOther;
    }
    return HoldsCommitted(why) ? kOurs : kOther;
}

bool TPrefsFileKeeper::HoldsCommitted(str& why) {
    if (!mHaveCommitted) return true;
    sqlite3_file* file = nullptr;
    sqlite3_int64 size = 0;
    if (sqlite3_file_control(mDisk, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods || file->pMethods->xFileSize(file, &size) != SQLITE_OK) {
        why = "it cannot be read";
        return false;
    }
    if (size > kMaxWholeFileBytes) {
        why = str::sprintf("larger than %ld bytes", kMaxWholeFileBytes);
        return false;
    }
    // Read as bytes, through the descriptor the game opened: SQLite's own read
    // would play a journal or log beside it.
    std::string bytes(static_cast<size_t>(size), '\0');
    if (size > 0 && file->pMethods->xRead(file, &bytes[0], static_cast<int>(size), 0) != SQLITE_OK) {
        why = "it cannot be read";
        return false;
    }
    if (Contents(bytes) == mContents) return true;
    why = size == 0 ? "an empty file" : "other contents";
    return false;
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

bool TPrefsFileKeeper::SameAsKept(const str& aside, str& kept) const {
    const auto read = [this](const str& suffix, std::string& bytes) {
        const TAt at = At(suffix);
        const int fd = openat(at.folder, at.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        const bool whole = fd >= 0 && ReadAll(fd, bytes);
        if (fd >= 0) close(fd);
        return whole;
    };
    std::string bytes;
    if (!read(aside, bytes)) return false;
    for (const str& earlier : mKeptAside) {
        std::string keptBytes;
        if (earlier == aside || !read(earlier, keptBytes) || keptBytes != bytes) continue;
        kept = earlier;
        return true;
    }
    return false;
}

TPrefsFileKeeper::TPlaced TPrefsFileKeeper::Place(TAtName at, str& aside) {
    // The game's connection has no transaction between commits: closing it writes nothing.
    CloseDisk();
    if (at == kOther) {
        struct stat info;
        const bool regular = Stat(str(), info) && S_ISREG(info.st_mode);
        const str moved = MoveAside(str(), true);
        if (moved.byteLength() == 0) {
            LogLine(str::getFormatted(
                "ERROR: Another file took the place of the preferences file \"%1%\" and could not be moved "
                "aside; preferences are kept in memory only.",
                mPath));
            return kCannotPlace;
        }
        aside = mPath + moved;
        // Copies of one file put there again and again are kept once; the
        // copy is compared where no other program puts anything.
        str kept;
        bool alone = regular;
        for (const char* companion : kCompanions) alone = alone && !Stat(moved + companion, info);
        if (alone && SameAsKept(moved, kept) && Remove(moved, false)) {
            LogLine(str::getFormatted("\"%1%\" holds what \"%2%\", kept aside before, holds; it was removed.",
                                      aside, mPath + kept));
            aside = mPath + kept;
        } else if (regular) {
            mKeptAside.push_back(moved);
        }
    } else {
        // Journals of a file that went would be played into the new one.
        for (const char* suffix : kCompanions) {
            struct stat info;
            if (!Stat(suffix, info) || !S_ISREG(info.st_mode) || !Live(suffix, info)) continue;
            const str moved = MoveAside(suffix, false);
            LogLine(str::getFormatted(
                "The preferences' journal \"%1%\" was left without its file; it was moved to \"%2%\".",
                mPath + suffix, moved.byteLength() > 0 ? mPath + moved : str()));
        }
    }
    // The folder may have moved, taking a descriptor held for it along.
    ChooseOpenPath();
    if (mOpenPath.byteLength() == 0 || !ClearCompanions(true)) {
        LogLine(str::getFormatted(
            "ERROR: The preferences file \"%1%\" cannot be written again (%2%); preferences are kept in "
            "memory "
            "only.",
            mPath, mOpenPath.byteLength() == 0 ? "its folder is missing" : "its journal is in the way"));
        return kCannotPlace;
    }
    // Made here and now, so that nothing another program put at the name, a
    // link to a file elsewhere least of all, is written.
    struct stat made;
    {
        const TAt name = At(str());
        const int fd = openat(name.folder, name.name.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            const int error = errno;
            if (error == EEXIST) return kChanged;
            LogLine(str::getFormatted(
                "ERROR: The preferences file \"%1%\" cannot be written again (%2%); preferences are kept in "
                "memory only.",
                mPath, std::strerror(error)));
            return kCannotPlace;
        }
        const bool known = fstat(fd, &made) == 0;
        close(fd);
        if (!known) return kChanged;
    }
    int code = SQLITE_OK;
    if (!OpenDisk(code) || mDevice != made.st_dev || mInode != made.st_ino) {
        CloseDisk();
        return kChanged;
    }
    if (!WriteCommitted()) {
        CloseDisk();
        RemoveUnfinished();
        return kCannotPlace;
    }
    // A copy: the hook may take itself away.
    const std::function<void()> hook = PlacedHook();
    if (hook) hook();
    return kPlaced;
}

bool TPrefsFileKeeper::WriteCommitted() {
    sqlite3* from = OpenBytes(mImage);
    int code = from ? SQLITE_OK : SQLITE_NOMEM;
    if (from) {
        sqlite3_backup* backup = sqlite3_backup_init(mDisk, "main", from, "main");
        code = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(mDisk);
        sqlite3_backup_finish(backup);
    }
    sqlite3_close(from);
    if (code == SQLITE_DONE) return true;
    LogLine(
        str::getFormatted("ERROR: The preferences file \"%1%\" cannot be written again (%2%); preferences "
                          "are kept in memory only.",
                          mPath, sqlite3_errstr(code)));
    return false;
}

TPrefsFileKeeper::TCommit TPrefsFileKeeper::Commit(const std::function<int(sqlite3*)>& apply,
                                                   const std::function<void()>& committed, int& code,
                                                   str& error) {
    code = SQLITE_OK;
    error = str();
    bool done = false;
    str lockedWhy;
    // After the commit the name is looked at once more: a file moved under it
    // took the commit along, and the game's database goes back to the name.
    for (int round = 0;; ++round) {
        str why = lockedWhy;
        const TAtName at = lockedWhy.byteLength() > 0 ? kOther : Look(why);
        lockedWhy = str();
        if (at == kOurs) {
            if (done) return kCommitted;
            code = UseRollbackJournal();
            if (code == SQLITE_OK) code = sqlite3_exec(mDisk, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            if (code == SQLITE_OK) {
                code = apply(mDisk);
                if (code == SQLITE_OK || code == SQLITE_DONE)
                    code = sqlite3_exec(mDisk, "COMMIT", nullptr, nullptr, nullptr);
            }
            if (code == SQLITE_OK) {
                done = true;
                committed();
                continue;
            }
            if (code != SQLITE_BUSY) code = sqlite3_extended_errcode(mDisk);
            error = sqlite3_errmsg(mDisk);
            // A commit that could not finish leaves its transaction open.
            if (!sqlite3_get_autocommit(mDisk)) sqlite3_exec(mDisk, "ROLLBACK", nullptr, nullptr, nullptr);
            if (round >= kPlaceRounds)
                return IsBusy(code) || code == SQLITE_READONLY_DBMOVED ? kBusy : kFailed;
            switch (code & 0xff) {
                // Something at the file's name or its journal's changed between
                // the look and the write: they are looked at again.
                case SQLITE_READONLY:
                case SQLITE_CANTOPEN:
                case SQLITE_IOERR:
                    continue;
                case SQLITE_BUSY:
                case SQLITE_LOCKED:
                    // Nothing waits for the last commit: the file another program
                    // holds is kept aside as it is, and the game's written anew.
                    if (!mLastCommit) return kBusy;
                    lockedWhy = "locked by another program";
                    continue;
                default:
                    return kFailed;
            }
        }
        if (at == kUnreachable) {
            LogLine(
                str::getFormatted("ERROR: The preferences file \"%1%\" cannot be written (%2%); preferences "
                                  "are kept in memory only.",
                                  mPath, why));
            CloseDisk();
            return kNotKept;
        }
        if (round >= kPlaceRounds) {
            LogLine(
                str::getFormatted("ERROR: The preferences file \"%1%\" kept changing while it was written; "
                                  "the changes are kept "
                                  "for the next commit.",
                                  mPath));
            return done ? kCommitted : kBusy;
        }
        str aside;
        const TPlaced placed = Place(at, aside);
        if (aside.byteLength() > 0) {
            LogLine(str::getFormatted(
                "ERROR: Another file took the place of the preferences file \"%1%\" (%2%); it was moved to "
                "\"%3%\" and this session's preferences were written in its place.",
                mPath, why, aside));
            if (mOnSetAside) mOnSetAside(aside);
        } else if (at == kMissing && placed == kPlaced) {
            LogLine(str::getFormatted(
                "The preferences file \"%1%\" was moved or deleted while the game ran; this session's "
                "preferences were written at its name again.",
                mPath));
        }
        if (placed == kCannotPlace) return kNotKept;
    }
}

}  // namespace KS50
