#include "core/persist/TPrefsFileKeeper.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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
// A new file's names beside the database: ".<name>.new-<pid>-<n>-<hash>" while
// it is written, the hash being that of the list it is to replace, and
// ".<name>.out-<pid>-<n>" too when it is swapped in, which is then where what
// it took the place of lies until it is looked at.
const char* const kNewMark = ".new-";
const char* const kOutMark = ".out-";
// The start's copy of the list and its journals, played to see what SQLite reads.
const char* const kPlayMark = ".play-";
// Where what is kept aside is to be told: ".<name>.told", holding its path
// from before it is moved until the list carries the notice.
const char* const kToldMark = ".told";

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

// Removes a name a write made; true when it is gone.
bool RemoveName(int folder, const std::string& name, TPrefsFileKeeper::TStep step) {
    const int refused = BeforeStep(step);
    if (refused != 0) {
        errno = refused;
        return false;
    }
    return unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT;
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

// PrefsContents of a connection's database when it passes the whole-file
// check; empty when not.
std::string WholeContents(sqlite3* db) {
    // Damage where the rows are not read (an index) is damage too.
    sqlite3_stmt* check = nullptr;
    bool whole = false;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW) {
        const unsigned char* answer = sqlite3_column_text(check, 0);
        whole = answer && std::strcmp(reinterpret_cast<const char*>(answer), "ok") == 0;
    }
    sqlite3_finalize(check);
    return whole ? PrefsContents(db) : std::string();
}

// Whether contents (PrefsContents) are those of a whole database with tables.
bool IsList(const std::string& contents) { return !contents.empty() && contents != "empty"; }

// The hash a new file's name carries, or 0 when it carries none.
uint64_t ReplacedHash(const std::string& name) {
    // ".<name>.new-<pid>-<n>-<hash>": the third number.
    const size_t mark = name.rfind(kNewMark);
    if (mark == std::string::npos) return 0;
    const std::string rest = name.substr(mark + std::strlen(kNewMark));
    const size_t first = rest.find('-');
    const size_t second = first == std::string::npos ? std::string::npos : rest.find('-', first + 1);
    if (second == std::string::npos || second + 1 >= rest.size()) return 0;
    return std::strtoull(rest.c_str() + second + 1, nullptr, 10);
}

uint32_t Read32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

void Write32(std::string& bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

// The first page of the database as a journal or log holds it from before its
// changes; empty when it holds none. SQLite's own layouts: a journal's
// records follow its header's sector, a log's frames its 32 bytes. A
// journal whose cache spilled holds several segments, each a header at a
// sector's start and its own count of records.
std::string FirstPageIn(const std::string& companion, bool journal) {
    if (journal) {
        static const char kMagic[] = "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7";
        if (companion.size() < 28) return std::string();
        const uint32_t sector = Read32(companion, 20);
        const uint32_t page = Read32(companion, 24);
        if (page < 512 || sector < 28 || sector > 65536) return std::string();
        const size_t record = 4 + static_cast<size_t>(page) + 4;
        for (size_t header = 0; header + 28 <= companion.size() && companion.compare(header, 8, kMagic, 8) == 0;) {
            const uint32_t count = Read32(companion, header + 8);
            // No count (0, or all ones when unsynced): records run to the end.
            const bool toEnd = count == 0 || count == 0xffffffffu;
            size_t at = header + sector;
            for (uint32_t i = 0; (toEnd || i < count) && at + record <= companion.size(); ++i, at += record)
                if (Read32(companion, at) == 1) return companion.substr(at + 4, page);
            if (toEnd) break;
            header = (at + sector - 1) / sector * sector;
        }
        return std::string();
    }
    if (companion.size() < 32) return std::string();
    const uint32_t page = Read32(companion, 8);
    if (page < 512) return std::string();
    std::string last;
    for (size_t at = 32; at + 24 + page <= companion.size(); at += 24 + page) {
        // A frame of this log carries its salts.
        if (companion.compare(at + 8, 8, companion, 16, 8) != 0) break;
        if (Read32(companion, at) == 1) last = companion.substr(at + 24, page);
    }
    return last;
}

// Whether bytes begin as a list the game writes: SQLite's header with the game's mark.
bool Marked(const std::string& bytes) {
    return bytes.size() >= 100 && bytes.compare(0, 16, std::string("SQLite format 3\0", 16)) == 0 &&
           Read32(bytes, 68) == kWrittenWhole;
}

// Whether name is a write's own: ".<name>.new-<pid>-<n>-<hash>", three numbers.
bool WriteName(const std::string& name) {
    const size_t mark = name.rfind(kNewMark);
    if (mark == std::string::npos) return false;
    const std::string rest = name.substr(mark + std::strlen(kNewMark));
    int numbers = 0;
    for (size_t at = 0; at <= rest.size();) {
        const size_t dash = std::min(rest.find('-', at), rest.size());
        if (dash == at || rest.find_first_not_of("0123456789", at) < dash) return false;
        ++numbers;
        at = dash + 1;
    }
    return numbers == 3;
}

// Whether a journal's or log's first page (FirstPageIn) was taken from
// file: the change counter it holds is the file's, or one apart.
bool MadeFor(const std::string& first, const std::string& file) {
    if (first.size() < 100 || file.size() < 100 || first.compare(0, 16, file, 0, 16) != 0) return false;
    const uint32_t held = Read32(first, 24);
    const uint32_t counter = Read32(file, 24);
    return held == counter || held + 1 == counter || held == counter + 1;
}

uint64_t Hash(const std::string& bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// A connection to a database's bytes, read as it is whatever journal mode
// another program switched it to; null when they hold none.
sqlite3* OpenList(std::string& bytes) {
    // A file another program switched to a log reads as the same rows.
    if (bytes.size() >= 100 && bytes[18] == 2 && bytes[19] == 2) bytes[18] = bytes[19] = 1;
    return OpenBytes(bytes);
}

// How new a list of the game's is, by what it holds (TPrefsFileKeeper::TStamp).
struct TAge {
    bool counted = false;
    uint64_t writes = 0;
    // Commits SQLite made in it in place since its write.
    uint32_t inPlace = 0;
};

TAge AgeOf(std::string bytes) {
    TAge age;
    if (bytes.size() < 100) return age;
    const uint32_t counter = Read32(bytes, 24);
    sqlite3* db = OpenList(bytes);
    sqlite3_stmt* get = nullptr;
    if (db && sqlite3_prepare_v2(db, "SELECT value FROM metaglobals WHERE key = ?", -1, &get, nullptr) ==
                  SQLITE_OK) {
        sqlite3_bind_text(get, 1, TPrefsFileKeeper::kStampKey, -1, SQLITE_STATIC);
        if (sqlite3_step(get) == SQLITE_ROW) {
            const char* text = static_cast<const char*>(sqlite3_column_blob(get, 0));
            const std::string stamp(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(get, 0)));
            unsigned long long writes = 0;
            unsigned long stamped = 0;
            char rest = 0;
            if (std::sscanf(stamp.c_str(), "%llu %lu%c", &writes, &stamped, &rest) == 2 &&
                stamped <= UINT32_MAX) {
                age.counted = true;
                age.writes = writes;
                // SQLite moves the counter on by one at each commit in place.
                age.inPlace = counter - static_cast<uint32_t>(stamped);
            }
        }
    }
    sqlite3_finalize(get);
    sqlite3_close(db);
    return age;
}

// Whether list a is newer than list b: it counts more changes, each write
// of the game's and each commit made in place counting one. Without counts
// neither is.
bool Newer(const TAge& a, const TAge& b) {
    return a.counted && b.counted && a.writes + a.inPlace > b.writes + b.inPlace;
}

// Whether a database's bytes hold the game's tables, as the versions of the
// game that wrote in place left them without the mark.
bool HoldsGamesTables(std::string bytes) {
    sqlite3* db = OpenList(bytes);
    sqlite3_stmt* count = nullptr;
    int tables = 0;
    if (db &&
        sqlite3_prepare_v2(db,
                           "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                           "('metaglobals', 'install')",
                           -1, &count, nullptr) == SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW)
        tables = sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
    sqlite3_close(db);
    return tables == 2;
}

}  // namespace

const char* const TPrefsFileKeeper::kStampKey = "writes";

std::string TPrefsFileKeeper::TStamp::Text() const {
    return std::to_string(writes) + " " + std::to_string(counter);
}

std::string PrefsContents(sqlite3* db) {
    // Each with the table it reads, which a list may lack.
    static const char* const kTables[][2] = {
        // What the file is made of, not only its rows: a trigger or an index
        // added by another program changes what the game's writes do.
        {nullptr, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name"},
        {nullptr, "PRAGMA user_version"},
        // The stamp of a write says how the list came to be, not what it holds.
        {"metaglobals", "SELECT key, value FROM metaglobals WHERE key <> 'writes' ORDER BY key"},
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

void TPrefsFileKeeper::MoveCompanionsMadeFor(int folder, const std::string& to) {
    std::string file;
    std::string atName;
    if (!ReadAll(folder, to, file)) return;
    ReadAll(folder, mBase, atName);
    for (const char* suffix : {"-journal", "-wal"}) {
        std::string companion;
        if (!Live(folder, mBase, suffix) || !ReadAll(folder, mBase + suffix, companion)) continue;
        const std::string first = FirstPageIn(companion, std::strcmp(suffix, "-journal") == 0);
        if (!MadeFor(first, file) || MadeFor(first, atName)) continue;
        if (!RenameNoReplace(folder, mBase + suffix, to + suffix)) {
            LogLine(str::getFormatted("ERROR: The preferences' journal \"%1%\" could not be moved to \"%2%\".",
                                      str((mFolder + "/" + mBase + suffix).c_str()),
                                      str((mFolder + "/" + to + suffix).c_str())));
            continue;
        }
        // A log's memory goes with it.
        if (std::strcmp(suffix, "-wal") == 0) RenameNoReplace(folder, mBase + "-shm", to + "-shm");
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

TPrefsFileKeeper::TCompanions TPrefsFileKeeper::JudgeCompanions() {
    TFolder folder(mFolder);
    if (folder.Fd() < 0) return kNoneLive;
    struct stat info;
    if (!Exists(folder.Fd(), mBase, info) || !S_ISREG(info.st_mode) || info.st_size == 0) return kNoneLive;
    std::vector<const char*> live;
    for (const char* suffix : {"-journal", "-wal"})
        if (Live(folder.Fd(), mBase, suffix)) live.push_back(suffix);
    if (live.empty()) return kNoneLive;
    std::string bytes;
    // What SQLite reads, it reads through the journal or log.
    if (!ReadAll(folder.Fd(), mBase, bytes) || bytes.size() < 100) return kPlayable;
    // A list written whole carries a change counter of its own, which a
    // journal or log made for it holds on its first page (one more or less
    // after another program's change): another list's is not this one's.
    bool foreign = false;
    const uint32_t counter = Read32(bytes, 24);
    for (const char* suffix : live) {
        std::string companion;
        const std::string first = ReadAll(folder.Fd(), mBase + suffix, companion)
                                      ? FirstPageIn(companion, std::strcmp(suffix, "-journal") == 0)
                                      : std::string();
        if (first.size() < 100 || Read32(first, 68) != kWrittenWhole) continue;
        const uint32_t held = Read32(first, 24);
        foreign = foreign || (held != counter && held + 1 != counter && held != counter + 1);
    }
    const std::string played = foreign ? std::string() : PlayOnCopy(folder.Fd(), bytes, live);
    if (played == "-" || IsList(played)) return kPlayable;
    const bool list = IsList(Contents(bytes));
    // A first commit undone leaves a database without tables, never in place of a list.
    if (played == "empty" && !list) return kPlayable;
    if (!list) {
        LogLine(str::getFormatted("ERROR: The preferences file \"%1%\" reads whole neither through the journal "
                                  "beside it nor without it.",
                                  mPath));
        return kUnreadable;
    }
    // Made for another list, or breaking this one when played: another file's.
    for (const char* suffix : live) {
        std::string aside;
        for (int attempt = 1; attempt <= kMaxSetAsideNames && aside.empty(); ++attempt) {
            const std::string free = AsideName(mBase + suffix, attempt);
            if (Exists(folder.Fd(), free)) continue;
            MarkNotice(folder.Fd(), str((mFolder + "/" + free).c_str()));
            if (RenameNoReplace(folder.Fd(), mBase + suffix, free)) aside = free;
        }
        if (aside.empty()) continue;
        // A log's memory goes with it.
        if (std::strcmp(suffix, "-wal") == 0) RenameNoReplace(folder.Fd(), mBase + "-shm", aside + "-shm");
        const str path((mFolder + "/" + aside).c_str());
        LogLine(str::getFormatted("ERROR: \"%1%\" was made for another file: played into the list beside it, "
                                  "it does not read whole. It was kept as \"%2%\".",
                                  mPath + suffix, path));
        if (mOnSetAside) mOnSetAside(path);
    }
    return kKeptAside;
}

std::string TPrefsFileKeeper::PlayOnCopy(int folder, const std::string& bytes,
                                         const std::vector<const char*>& live, std::string* image) {
    // Beside the list, so that nothing is written outside the player's folder.
    const std::string copy = "." + mBase + kPlayMark + std::to_string(getpid());
    // The copy's own name last: the start finds what a kill left by it.
    const auto clear = [&] {
        for (const char* suffix : {"-journal", "-wal", "-shm", ""}) unlinkat(folder, (copy + suffix).c_str(), 0);
    };
    const auto put = [&](const std::string& name, const std::string& what) {
        const int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        const bool written = WriteAll(fd, what);
        close(fd);
        if (!written) unlinkat(folder, name.c_str(), 0);
        return written;
    };
    bool made = put(copy, bytes);
    // What lies at the copy's name already is no copy of this start's.
    if (!made) return "-";
    for (const char* suffix : live) {
        std::string companion;
        made = made && ReadAll(folder, mBase + suffix, companion) && put(copy + suffix, companion);
    }
    // "-": no copy could be made (a folder that takes no writes); SQLite then decides at the read.
    std::string contents = "-";
    if (made) {
        const std::string open = mOpenPath.c_str();
        const std::string path = open.substr(0, open.size() - mBase.size()) + copy;
        sqlite3* db = nullptr;
        contents = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, mVfs->name) ==
                           SQLITE_OK
                       ? WholeContents(db)
                       : std::string();
        sqlite3_int64 size = 0;
        unsigned char* read = image && IsList(contents) ? sqlite3_serialize(db, "main", &size, 0) : nullptr;
        if (read) image->assign(reinterpret_cast<const char*>(read), static_cast<size_t>(size));
        sqlite3_free(read);
        sqlite3_close(db);
    }
    clear();
    return contents;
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

str TPrefsFileKeeper::KeepAside(int folder, const std::string& from, const str& why, bool told) {
    struct stat info;
    if (!Exists(folder, from, info)) return str();
    // A journal or log beside it is kept with it.
    bool companions = false;
    for (const char* suffix : kCompanions) {
        struct stat companion;
        companions = companions || (Exists(folder, from + suffix, companion) && S_ISREG(companion.st_mode));
    }
    // The same bytes put there again and again are kept once.
    if (S_ISREG(info.st_mode) && info.st_size > 0 && !companions) {
        std::string bytes;
        if (ReadAll(folder, from, bytes)) {
            for (int attempt = 1; attempt <= kMaxSetAsideNames; ++attempt) {
                const std::string kept = AsideName(mBase, attempt);
                std::string keptBytes;
                if (kept == from || !ReadAll(folder, kept, keptBytes) || keptBytes != bytes) continue;
                const str keptPath((mFolder + "/" + kept).c_str());
                if (told) MarkNotice(folder, keptPath);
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
    // The notice first: a kill from here on leaves it to the next start.
    if (told) MarkNotice(folder, str((mFolder + "/" + aside).c_str()));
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
    return KeepAside(folder.Fd(), mBase, "it is not usable", false);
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
    const int dir = folder.Fd();
    const auto removed = [&](const std::string& name) {
        if (unlinkat(dir, name.c_str(), 0) == 0)
            LogLine(str::getFormatted("\"%1%\", left by a write cut short, was removed.",
                                      str((mFolder + "/" + name).c_str())));
    };
    // A start's copy a kill left: it goes while it holds what lies at the
    // name (or nothing); its log's memory goes with it.
    for (const std::string& copy : Unfinished(dir, kPlayMark)) {
        for (const char* suffix : {"", "-journal", "-wal"}) {
            std::string bytes;
            std::string original;
            if (!ReadAll(dir, copy + suffix, bytes)) continue;
            if (bytes.empty() || (ReadAll(dir, mBase + suffix, original) && original == bytes))
                removed(copy + suffix);
        }
        if (!Exists(dir, copy) && !Exists(dir, copy + "-wal")) removed(copy + "-shm");
    }
    // An empty file kept aside while another program might still fill it holds nothing now.
    for (int attempt = 1; attempt <= kMaxSetAsideNames; ++attempt) {
        const std::string aside = AsideName(mBase, attempt);
        struct stat info;
        if (!Exists(dir, aside, info) || !S_ISREG(info.st_mode) || info.st_size != 0) continue;
        bool companions = false;
        for (const char* suffix : kCompanions) companions = companions || Exists(dir, aside + suffix);
        if (!companions && unlinkat(dir, aside.c_str(), 0) == 0)
            LogLine(str::getFormatted("\"%1%\", an empty file kept aside, was removed.",
                                      str((mFolder + "/" + aside).c_str())));
    }
    // What lies at the write's names is judged by what it holds, never by
    // the name alone: a list with the game's mark that was made to replace
    // what is at the name finishes its write; a copy of the game's own list,
    // a write of the game's cut short or nothing at all goes; anything else
    // is kept aside and told.
    struct stat atName;
    bool taken = Exists(dir, mBase, atName);
    std::string nameBytes;
    const bool nameRead = taken && ReadAll(dir, mBase, nameBytes);
    // What lies at the name, judged once a write of the game's is found whole.
    bool judged = false;
    uint64_t nameHash = 0;
    bool nameIsGames = false;
    TAge nameAge;
    const auto judgeName = [&] {
        if (judged) return;
        judged = true;
        // What SQLite reads there: with its own journal or log played (a
        // commit of another program cut short is undone).
        std::string asRead = nameBytes;
        std::vector<const char*> live;
        bool own = nameRead;
        for (const char* suffix : {"-journal", "-wal"}) {
            if (!own || !Live(dir, mBase, suffix)) continue;
            live.push_back(suffix);
            std::string journal;
            if (std::strcmp(suffix, "-journal") == 0)
                own = ReadAll(dir, mBase + suffix, journal) && MadeFor(FirstPageIn(journal, true), nameBytes);
        }
        std::string played;
        if (own && !live.empty() && IsList(PlayOnCopy(dir, nameBytes, live, &played))) asRead = played;
        nameHash = nameRead ? Hash(asRead) : 0;
        // Whether it is a whole list of the game's.
        nameIsGames = nameRead && IsList(Contents(asRead)) && (Marked(asRead) || HoldsGamesTables(asRead));
        if (nameIsGames) nameAge = AgeOf(asRead);
    };
    std::vector<std::string> freshNames = Unfinished(dir, kNewMark);
    std::sort(freshNames.begin(), freshNames.end());
    std::set<std::pair<dev_t, ino_t>> fresh;
    std::string newest;
    TAge newestAge;
    for (const std::string& name : freshNames) {
        struct stat info;
        std::string bytes;
        if (!Exists(dir, name, info) || !S_ISREG(info.st_mode) || !ReadAll(dir, name, bytes) || !Marked(bytes))
            continue;
        fresh.insert({info.st_dev, info.st_ino});
        const uint64_t replaced = ReplacedHash(name);
        // What a write of the game's was to replace was a list of the game's.
        if (replaced) mWritten.insert(replaced);
        if (taken && info.st_dev == atName.st_dev && info.st_ino == atName.st_ino) continue;
        if (!IsList(Contents(bytes)) || !WriteName(name)) continue;
        // Judged by what the files hold, never by their times: it takes the
        // name from nothing, from what is no list of the game's, from the list
        // it was made to replace, or from one it counts more writes than; a
        // list changed in place since it was cut short is newer.
        const TAge age = AgeOf(bytes);
        // Whatever this start keeps aside or leaves, this session's writes are newer.
        if (age.counted) mWrites = std::max(mWrites, age.writes + age.inPlace);
        judgeName();
        const bool newer = !taken || !nameIsGames || nameHash == replaced || Newer(age, nameAge);
        if (!newer) continue;
        if (newest.empty() || Newer(age, newestAge)) {
            newest = name;
            newestAge = age;
        }
    }
    for (const std::string& out : Unfinished(dir, kOutMark)) {
        struct stat info;
        if (!Exists(dir, out, info) || !S_ISREG(info.st_mode)) continue;
        if (fresh.count({info.st_dev, info.st_ino})) {
            removed(out);
            continue;
        }
        // What a swap took from the name, not yet looked at: a journal or
        // log beside the name goes with it when it was made for it.
        MoveCompanionsMadeFor(dir, out);
    }
    // The write is finished: the newest whole list of the game's takes the
    // name. A list of the game's there goes with the rename itself, so that
    // no removal that fails leaves it to be read; anything else is kept
    // aside and told first, as the write would have.
    bool placed = false;
    if (!newest.empty()) {
        // Flushed before it takes the name: a kill may have come before its own flush.
        const int fd = openat(dir, newest.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            fsync(fd);
            close(fd);
        }
        struct stat now;
        str why;
        const bool gamesOwn =
            Exists(dir, mBase, now) && S_ISREG(now.st_mode) && now.st_size > 0 && Disposable(dir, mBase, why);
        if (gamesOwn) RemoveCompanions(dir, mBase);
        placed = gamesOwn ? renameat(dir, newest.c_str(), dir, mBase.c_str()) == 0
                          : Settle(dir, mBase) && RenameNoReplace(dir, newest, mBase);
        if (!placed) {
            LogLine(str::getFormatted(
                "ERROR: The preferences file \"%1%\" written whole by a session cut short could "
                "not take its name (%2%); it is left at \"%3%\" for the next start.",
                mPath, std::strerror(errno), str((mFolder + "/" + newest).c_str())));
        } else {
            fsync(dir);
            LogLine(str::getFormatted("The preferences file \"%1%\", written whole by a session cut short before "
                                      "it took its name, was put at its name.",
                                      mPath));
        }
    }
    taken = Exists(dir, mBase, atName);
    nameBytes.clear();
    const std::string nameContents =
        taken && ReadAll(dir, mBase, nameBytes) && !nameBytes.empty() ? Contents(nameBytes) : std::string();
    for (const std::string& name : freshNames) {
        struct stat info;
        std::string bytes;
        if (!Exists(dir, name, info) || !S_ISREG(info.st_mode)) continue;
        const bool read = ReadAll(dir, name, bytes);
        // The newest, which could not take the name: the next start tries again.
        if (name == newest && !placed) continue;
        const bool second = taken && info.st_dev == atName.st_dev && info.st_ino == atName.st_ino;
        // A write of the game's cut short holds its mark and no whole list.
        const bool cut = read && Marked(bytes) && Contents(bytes).empty();
        const bool copy = read && (bytes.empty() || bytes == nameBytes || Known(bytes) ||
                                   (!nameContents.empty() && Contents(bytes) == nameContents));
        if (second || cut || copy) {
            removed(name);
            continue;
        }
        // A whole list of the game's there is older than the one at the name.
        const bool older = read && Marked(bytes) && IsList(Contents(bytes));
        const char* why = older ? "a list of the game's older than the one at its name"
                                : "it lay at a name of the game's own";
        const str aside = KeepAside(dir, name, why, true);
        if (aside.byteLength() > 0) TellKeptAside(why, aside);
    }
}

void TPrefsFileKeeper::ClearUnfinished() {
    TFolder folder(mFolder);
    if (folder.Fd() < 0) return;
    for (const std::string& out : Unfinished(folder.Fd(), kOutMark)) {
        struct stat info;
        if (!Exists(folder.Fd(), out, info) || !S_ISREG(info.st_mode)) continue;
        // Taken from the name by a write cut short.
        Settle(folder.Fd(), out);
    }
}

void TPrefsFileKeeper::SettleEmpties() {
    TFolder folder(mFolder);
    if (folder.Fd() < 0) return;
    for (const TQuietAside& kept : mQuietAside) {
        struct stat info;
        if (!Exists(folder.Fd(), kept.name, info) || info.st_dev != kept.device || info.st_ino != kept.inode)
            continue;
        const str path((mFolder + "/" + kept.name).c_str());
        bool companions = false;
        for (const char* suffix : kCompanions) companions = companions || Exists(folder.Fd(), kept.name + suffix);
        if (S_ISREG(info.st_mode) && info.st_size == 0 && !companions) {
            if (unlinkat(folder.Fd(), kept.name.c_str(), 0) == 0)
                LogLine(str::getFormatted("\"%1%\", an empty file taken from the name of the preferences file, "
                                          "stayed empty; it was removed.",
                                          path));
            continue;
        }
        // Filled since: a copy of the game's own list goes as any other.
        str why;
        if (Disposable(folder.Fd(), kept.name, why)) {
            RemoveCompanions(folder.Fd(), kept.name);
            unlinkat(folder.Fd(), kept.name.c_str(), 0);
            continue;
        }
        TellKeptAside("another program wrote into it after it was taken from the name", path);
    }
    mQuietAside.clear();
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

void TPrefsFileKeeper::NoteRead(std::string contents) {
    mReadContents = std::move(contents);
    TFolder folder(mFolder);
    std::string bytes;
    if (folder.Fd() < 0 || !ReadAll(folder.Fd(), mBase, bytes)) return;
    mPredecessor = Hash(bytes);
    const TAge age = AgeOf(bytes);
    if (age.counted) mWrites = std::max(mWrites, age.writes + age.inPlace);
}

TPrefsFileKeeper::TStamp TPrefsFileKeeper::NextStamp() {
    TStamp stamp;
    // Every write counts one more, a failed one too: what it left is older than what comes after it.
    stamp.writes = ++mWrites;
    // A change counter of its own (and the size's stamp with it): a journal
    // or log made for this list holds it, one made for another list of the
    // game's another.
    struct timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t mixed = (static_cast<uint64_t>(now.tv_sec) << 30) ^ static_cast<uint64_t>(now.tv_nsec) ^
                     (static_cast<uint64_t>(getpid()) << 40) ^ mSwapNames ^ (mWrites << 20);
    mixed = (mixed ^ (mixed >> 31)) * 0x9e3779b97f4a7c15ull;
    stamp.counter = static_cast<uint32_t>(mixed ^ (mixed >> 32));
    return stamp;
}

const std::string& TPrefsFileKeeper::CurrentContents() {
    if (!mHaveCurrentContents) {
        mCurrentContents = Contents(mCurrent);
        mHaveCurrentContents = true;
    }
    return mCurrentContents;
}

std::string TPrefsFileKeeper::Contents(std::string bytes) {
    sqlite3* copy = OpenList(bytes);
    const std::string contents = copy ? WholeContents(copy) : std::string();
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

void TPrefsFileKeeper::MarkNotice(int folder, const str& aside) {
    const std::string name = "." + mBase + kToldMark;
    // The first notice is the one told; one a kill cut short holds nothing.
    std::string held;
    if (ReadAll(folder, name, held) && !held.empty()) return;
    unlinkat(folder, name.c_str(), 0);
    const int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const bool written = WriteAll(fd, std::string(aside.c_str())) && fsync(fd) == 0;
    close(fd);
    if (written) {
        fsync(folder);
    } else {
        unlinkat(folder, name.c_str(), 0);
    }
}

str TPrefsFileKeeper::MarkedNotice() {
    TFolder folder(mFolder);
    std::string held;
    if (folder.Fd() < 0 || !ReadAll(folder.Fd(), "." + mBase + kToldMark, held)) return str();
    // A kill between the mark and the move left nothing aside there: nothing to tell.
    struct stat info;
    if (held.empty() || lstat(held.c_str(), &info) != 0) {
        unlinkat(folder.Fd(), ("." + mBase + kToldMark).c_str(), 0);
        return str();
    }
    return str(held.c_str());
}

void TPrefsFileKeeper::ClearNoticeMark() {
    TFolder folder(mFolder);
    if (folder.Fd() >= 0) unlinkat(folder.Fd(), ("." + mBase + kToldMark).c_str(), 0);
}

void TPrefsFileKeeper::TellKeptAside(const str& why, const str& aside) {
    {
        TFolder folder(mFolder);
        if (folder.Fd() >= 0) MarkNotice(folder.Fd(), aside);
    }
    LogLine(str::getFormatted("ERROR: Another file took the place of the preferences file \"%1%\" (%2%); it was "
                              "kept as \"%3%\" and this session's preferences were written in its place.",
                              mPath, why, aside));
    if (mOnSetAside) mOnSetAside(aside);
}

bool TPrefsFileKeeper::Settle(int folder, const std::string& name) {
    struct stat info;
    if (!Exists(folder, name, info)) return true;
    const str path((mFolder + "/" + name).c_str());
    if (S_ISREG(info.st_mode) && info.st_size == 0) {
        // SQLite drops a journal or log beside an empty file.
        RemoveCompanions(folder, name);
        // Another program writing a list in place empties it first: kept,
        // not unlinked, so that what it writes next has a name.
        const str aside = KeepAside(folder, name, "an empty file", false);
        if (aside.byteLength() == 0) return false;
        const std::string asideName = aside.c_str() + mFolder.size() + 1;
        mQuietAside.push_back({asideName, info.st_dev, info.st_ino});
        LogLine(str::getFormatted("\"%1%\", an empty file taken from the name of the preferences file, was "
                                  "kept as \"%2%\" while another program may be writing it.",
                                  path, aside));
        return true;
    }
    str why;
    if (Disposable(folder, name, why)) {
        // A copy of the game's own list: nothing of anyone's goes with it.
        RemoveCompanions(folder, name);
        unlinkat(folder, name.c_str(), 0);
        return !Exists(folder, name);
    }
    const str aside = KeepAside(folder, name, why, true);
    if (aside.byteLength() == 0) return false;
    TellKeptAside(why, aside);
    return true;
}

void TPrefsFileKeeper::Judge(int folder, const std::string& out) {
    // What lay beside the name belonged to what the swap took from it.
    MoveCompanions(folder, mBase, out);
    // Kept where the swap left it rather than lost.
    if (!Settle(folder, out)) TellKeptAside("it could not be moved aside", str((mFolder + "/" + out).c_str()));
}

bool TPrefsFileKeeper::PlaceWithoutExchange(int folder, const std::string& out) {
    struct stat info;
    if (Exists(folder, mBase, info)) {
        if (!Settle(folder, mBase)) return false;
        BeforeStep(kTakenOut);
    }
    return RenameNoReplace(folder, out, mBase);
}

TPrefsFileKeeper::TWrite TPrefsFileKeeper::Write(const std::string& database, const TStamp& stamp,
                                                 int& error) {
    error = 0;
    // Read and written without a log, whatever another program switched the
    // list to, and marked as written whole (see JudgeCompanions).
    std::string image = database;
    if (image.size() >= 100) {
        image[18] = image[19] = 1;
        Write32(image, 68, kWrittenWhole);
        Write32(image, 24, stamp.counter);
        Write32(image, 92, stamp.counter);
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
        fresh = "." + mBase + kNewMark + std::to_string(getpid()) + "-" + std::to_string(++mSwapNames) + "-" +
                std::to_string(mPredecessor);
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
        // Only what this write made goes; its first name last, so that a
        // whole list a failed removal leaves lies at a write's name, where the
        // next start weighs it.
        if (out.empty() || RemoveName(dir, out, kRemoveSecondName)) RemoveName(dir, fresh, kRemoveFirstName);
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
    RemoveName(dir, fresh, kRemoveFirstName);
    mCurrent = image;
    mHaveCurrentContents = false;
    mPredecessor = Hash(image);
    mWritten.insert(mPredecessor);
    // The swap reaches the disk with the folder.
    if (BeforeStep(kFlushFolder) == 0) fsync(dir);
    return kWritten;
}

}  // namespace KS50
