/*
 * Holds the game's settings in an in-memory SQLite database and writes it to disk as one whole
 * image. TPrefsDB answers by key and user index, keeps the current user's values in a cache and
 * passes storage on to TPrefsDBData, which enciphers values and reaches rows through prepared
 * statements. Open must come first: it loads the file or starts an empty list, picks the install's
 * row and lists its users. Changes touch the memory copy and mark it dirty; a commit serializes it
 * and hands the image to the file keeper. After CommitLast nothing more is written.
 */
#include "core/persist/TPrefsDB.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/files/TFile.h"
#include "core/files/TFileLocation.h"
#include "core/files/WholeFile.h"
#include "core/foundation/TPlatform.h"
#include "core/persist/TCipher.h"

namespace KS50 {

namespace {

const char* const kPrefsFileName = "user:prefsdb.dat";
// Joined to the user directory when the resolver gives no location for the name above.
const char* const kPrefsDiskName = "prefsdb.dat";
// Key of the metaglobals row with the install key used last, stored with its closing zero byte.
// SelectInstall falls back on it when install.txt is empty.
const char* const kLastKey = "lastkey";
// Where another file that took the database's place was kept, until a start
// has told the player.
const char* const kReplacedKey = "replaced";
// How the list the start found was lost ("<TPrefsLoss>\n<aside>\n<names listed
// again>"), until a start has told the player.
const char* const kLostKey = "lost";

// Runs on loaded and on new databases alike, hence IF NOT EXISTS. AUTOINCREMENT keeps the id of a
// deleted user from being given out again, and ids that only rise keep new users at the end of the
// ordered list. No foreign key ties user_values to users, so DeleteUser removes both itself.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS metaglobals(key TEXT PRIMARY KEY, value BLOB);"
    "CREATE TABLE IF NOT EXISTS install(id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE);"
    "CREATE TABLE IF NOT EXISTS globals(install INTEGER, key TEXT, value BLOB, PRIMARY KEY(install, key));"
    "CREATE TABLE IF NOT EXISTS users(id INTEGER PRIMARY KEY AUTOINCREMENT, install INTEGER);"
    "CREATE TABLE IF NOT EXISTS user_values(user INTEGER, key TEXT, value BLOB, PRIMARY KEY(user, key));";

// In the order of TPrefsDBData::TStatement.
const char* const kStatementText[] = {
    "SELECT value FROM metaglobals WHERE key = ?",
    "INSERT INTO metaglobals(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
    "DELETE FROM metaglobals WHERE key = ?",
    "SELECT id FROM install WHERE key = ?",
    "INSERT INTO install(key) VALUES(?)",
    "SELECT value FROM globals WHERE install = ? AND key = ?",
    "INSERT INTO globals(install, key, value) VALUES(?, ?, ?) "
    "ON CONFLICT(install, key) DO UPDATE SET value = excluded.value",
    "SELECT id FROM users WHERE install = ? ORDER BY id",
    "INSERT INTO users(install) VALUES(?)",
    "DELETE FROM users WHERE id = ?",
    "DELETE FROM user_values WHERE user = ?",
    "SELECT value FROM user_values WHERE user = ? AND key = ?",
    "INSERT INTO user_values(user, key, value) VALUES(?, ?, ?) "
    "ON CONFLICT(user, key) DO UPDATE SET value = excluded.value",
};
// Close compares this with kStatementCount at compile time. That catches a missing text or
// enumerator, but not two entries in the wrong order.
constexpr int kStatementTexts = static_cast<int>(sizeof(kStatementText) / sizeof(kStatementText[0]));

// Resets a statement when a use of it ends, so that it never holds a read open
// or points at a bound text that has gone.
class TStatementUse {
public:
    explicit TStatementUse(sqlite3_stmt* statement) : mStatement(statement) {}
    ~TStatementUse() {
        if (mStatement) {
            // The reset ends the read; clearing the bindings makes a parameter that the next use
            // leaves unbound NULL instead of an old value.
            sqlite3_reset(mStatement);
            sqlite3_clear_bindings(mStatement);
        }
    }
    // A copy would reset the statement a second time, perhaps in the middle of another use.
    TStatementUse(const TStatementUse&) = delete;
    TStatementUse& operator=(const TStatementUse&) = delete;

private:
    // Borrowed: Close finalizes the statement.
    sqlite3_stmt* mStatement;
};

// Copied, so that a temporary text may be bound.
void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// SQLite wants the length in bytes, so byteLength is passed and not a count of characters.
void BindText(sqlite3_stmt* statement, int index, const str& text) {
    sqlite3_bind_text(statement, index, text.c_str(), text.byteLength(), SQLITE_TRANSIENT);
}

void BindBytes(sqlite3_stmt* statement, int index, const void* data, int size) {
    // A zero-length blob must still bind as a blob, not as NULL.
    if (size == 0) {
        // The data pointer of an empty vector may be null, and sqlite3_bind_blob turns a null
        // pointer into NULL.
        sqlite3_bind_zeroblob(statement, index, 0);
    } else {
        sqlite3_bind_blob(statement, index, data, size, SQLITE_TRANSIENT);
    }
}

// The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
// 0xff is 5, SQLITE_BUSY.
bool IsBusy(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

}  // namespace

// ---------------------------------------------------------------------------
// TPrefsDBData

TPrefsDBData::TPrefsDBData() = default;

// The last commit needs both the database and the keeper, so they go after it. If CommitLast has
// already run, mStopped is set and no second write is tried.
TPrefsDBData::~TPrefsDBData() {
    if (!mStopped) CommitLast();
    Close();
    mKeeper.reset();
}

// Sets all state back, then tries the path in the mode asked for. When that fails, or there is no
// path, an empty database in memory takes over, so the caller can read and set values either way.
void TPrefsDBData::Open(const str& path, bool commitEnabled, TPrefsDB* owner,
                        std::function<bool()> playerData, std::function<str(TPrefsDB&)> relist) {
    // Close does not commit: changes of an earlier Open that were not committed are dropped here.
    Close();
    mKeeper.reset();
    mOwner = owner;
    mPlayerData = std::move(playerData);
    mRelist = std::move(relist);
    mRecovered = str();
    mNoticesKept = false;
    mCommitEnabled = commitEnabled;
    mPath = path;
    mInstall = 0;
    mUserIds.clear();
    mSetAsidePath = str();
    mLoss = TPrefsLoss::kNone;
    mReplacedAside = str();
    mToldReplaced = false;
    mCannotKeep = false;
    mDirty = false;
    mStopped = false;
    mFailing = false;
    mLastError = 0;
    mChangesNotKept = 0;

    bool ready = false;
    // While this is set, OnSetAside only notes the path in mReplacedAside, and StartInstall puts
    // it into the list.
    mOpening = true;
    if (mPath.byteLength() > 0) {
        mKeeper.reset(new TPrefsFileKeeper());
        mKeeper->SetSetAsideHandler([this](const str& aside) { OnSetAside(aside); });
        mKeeper->SetPath(mPath);
        ready = mCommitEnabled ? OpenToKeep() : OpenToRead();
    } else {
        // Without a path nothing can be kept, which counts as a failure only in a session meant to
        // commit.
        mCannotKeep = mCommitEnabled;
    }
    // Without its row the install answers defaults and keeps nothing.
    int code = SQLITE_OK;
    // OpenEmpty closes whatever the failed attempt left. The result of SetUpInstall is not looked
    // at, because a failure leaves mInstall at 0, which the getters and setters test.
    if (!ready && OpenEmpty()) SetUpInstall(code);
    mOpening = false;
}

// mCannotKeep starts out true, so each early return leaves the file unwritten for the session. It
// is cleared once the list has been read or an empty one opened, and StartInstall sets it again if
// the install cannot be set up.
bool TPrefsDBData::OpenToKeep() {
    mCannotKeep = true;
    if (mKeeper->OpenPath().byteLength() == 0) {
        LogLine(
            str::getFormatted("ERROR: The folder of the preferences file \"%1%\" is missing; preferences are "
                              "kept in memory only.",
                              mPath));
        return false;
    }
    // Comes before Stat, so that the decisions below rest on what this step leaves at the name.
    mKeeper->TakeBackUnfinished();
    // Judged before ClearCompanions is called; the verdict is still needed further down, when the
    // journal may be gone.
    const TPrefsFileKeeper::TCompanions companions = mKeeper->JudgeCompanions();
    const bool companionsClear = mKeeper->ClearCompanions();

    struct stat info;
    const bool present = mKeeper->Stat(str(), info);
    const bool inTheWay = present && !S_ISREG(info.st_mode);
    // An empty text means nothing speaks against the file yet. The tests below fill it only while
    // it is empty, and a filled one sends the file to SetAside.
    str why = present ? TPrefsFileKeeper::Unusable(info) : str();
    // A half-written file is no list: it goes aside with its journal.
    if (present && why.byteLength() == 0 && companions == TPrefsFileKeeper::kUnreadable)
        why = "it reads whole neither with its journal nor without it";
    // An empty file or none is what a first start leaves, or finds; beside
    // what a player left it is a list of players lost.
    const bool empty = present && why.byteLength() == 0 && info.st_size == 0;
    // A file of 0 bytes with nothing of a player beside it keeps the text empty, skips both the
    // read and the move, and reaches OpenEmpty as a first start. Beside a player's saves the same
    // file is moved aside and counted as damaged.
    if (empty && !NothingOfAPlayerBeside()) why = "it is empty";
    // There is no file to move here, so only the loss is noted and the way goes on to OpenEmpty.
    if (!present && !NothingOfAPlayerBeside()) {
        mLoss = TPrefsLoss::kMissing;
        LogLine(str::getFormatted(
            "ERROR: The preferences file \"%1%\" is missing beside a player's saves; a new one is started.",
            mPath));
    }
    if (present && why.byteLength() == 0 && !empty) {
        // Checked before ReadFile, which opens the file for writing first and could have SQLite
        // play that journal into it.
        if (!companionsClear) {
            LogLine(
                str::getFormatted("ERROR: The journal of the preferences file \"%1%\" is in the way; "
                                  "preferences are kept in memory only.",
                                  mPath));
            return false;
        }
        int code = SQLITE_OK;
        if (ReadFile(code)) {
            // Cleared before StartInstall, because SetUpInstall takes up earlier notices and
            // KeepNotices stores new ones only while this is false.
            mCannotKeep = false;
            mKeeper->NoteRead(mReadContents);
            mKeeper->ClearUnfinished();
            return StartInstall();
        }
        const int primary = code & 0xff;
        // A locked file may be a good list in use elsewhere, so it stays at its name and is not
        // counted as damaged.
        if (IsBusy(code)) {
            LogLine(
                str::getFormatted("ERROR: The preferences file \"%1%\" is locked by another program; "
                                  "preferences are kept in memory only.",
                                  mPath));
            return false;
        }
        // A file that cannot be opened or read as a database blocks the place like a damaged one.
        if (!IsDamage(code) && primary != SQLITE_CANTOPEN && primary != SQLITE_PERM &&
            primary != SQLITE_AUTH) {
            // The codes left over, such as SQLITE_IOERR or SQLITE_NOMEM, prove nothing about the
            // contents, so the file is not replaced on their account.
            LogLine(
                str::getFormatted("ERROR: The preferences file \"%1%\" cannot be read (%2%); preferences are "
                                  "kept in memory only.",
                                  mPath, sqlite3_errstr(code)));
            return false;
        }
        why = primary == SQLITE_CANTOPEN ? str("it cannot be opened") : str(sqlite3_errstr(code));
    }
    // The loss is noted before the move and stands even if the move fails. In that case the return
    // leaves mCannotKeep true, so that no write goes over the file still at the name.
    if (why.byteLength() > 0) {
        mLoss = inTheWay ? TPrefsLoss::kInTheWay : TPrefsLoss::kDamaged;
        // The player's old file is kept beside the fresh one.
        if (!SetAside(why)) return false;
    }
    // Reached with no file, with an empty one, or after the old one was moved. The new list is in
    // memory only; the rows SetUpInstall adds mark it dirty, and StartInstall then writes it.
    if (!OpenEmpty()) return false;
    mCannotKeep = false;
    mKeeper->ClearUnfinished();
    return StartInstall();
}

// Finishes a start that may write: install row, check for lost players, relisting, notices, then
// the write, so that one image carries them all. False sends Open back to an empty database in
// memory.
bool TPrefsDBData::StartInstall() {
    int code = SQLITE_OK;
    if (!SetUpInstall(code)) {
        LogLine(str::getFormatted(
            "ERROR: The preferences could not be set up (%1%); they are kept in memory only.",
            sqlite3_errstr(code)));
        // Set before returning, so that the second set-up, which Open runs in memory, leaves
        // notices alone and no commit reaches the file.
        mCannotKeep = true;
        return false;
    }
    // A list without players beside their saves lost them, as a missing one.
    if (mLoss == TPrefsLoss::kNone && mUserIds.empty() && mPlayerData && mPlayerData()) {
        mLoss = TPrefsLoss::kMissing;
        LogLine(str::getFormatted(
            "ERROR: The preferences file \"%1%\" lists no players beside a player's saves.", mPath));
    }
    // Listed again in the start's own write, with the notice.
    if (mLoss != TPrefsLoss::kNone && mRecovered.byteLength() == 0 && mRelist) mRecovered = mRelist(*mOwner);
    // Follows the relisting because the stored notice includes mRecovered.
    KeepNotices();
    // A first start, a fresh list or a new install is written at once.
    const str toldBefore = mReplacedAside;
    if (mDirty) WriteOut();
    // Another file the start's write took from the name is told by the list too.
    if (mReplacedAside != toldBefore) {
        // The keeper called OnSetAside during the write, and that changed mReplacedAside. A second
        // write follows only if a notice row changed or the first write failed.
        KeepNotices();
        if (mDirty) WriteOut();
    }
    return true;
}

// Puts the notices into metaglobals, unenciphered, so that they survive if the program ends before
// the player was told. NoticesTold takes them out again.
void TPrefsDBData::KeepNotices() {
    if (!mCommitEnabled || mCannotKeep) return;
    // Compares before it writes: a notice already stored as it is must not mark the database dirty
    // and cause a write at each start.
    const auto put = [this](const char* key, const str& value) {
        const TPrefsBytes bytes = StoB(value.c_str());
        const std::string stored(static_cast<const char*>(bytes.data), static_cast<size_t>(bytes.size));
        {
            sqlite3_stmt* get = mStatements[kGetMeta];
            TStatementUse use(get);
            BindText(get, 1, std::string(key));
            // The stored bytes include a closing zero and so number at least 1; equal sizes
            // therefore mean a non-null blob for memcmp.
            if (sqlite3_step(get) == SQLITE_ROW && static_cast<size_t>(sqlite3_column_bytes(get, 0)) == stored.size() &&
                std::memcmp(sqlite3_column_blob(get, 0), stored.data(), stored.size()) == 0)
                return;
        }
        const int code = Change(kPutMeta, [&](sqlite3_stmt* statement) {
            BindText(statement, 1, std::string(key));
            BindBytes(statement, 2, stored.data(), static_cast<int>(stored.size()));
        });
        if (code != SQLITE_OK) LogDropped(code);
    };
    // SetUpInstall splits this text at its first two line breaks, so the names in the third field
    // may contain line breaks. An empty set-aside path still leaves its own empty line, which
    // keeps the fields in place.
    if (mLoss != TPrefsLoss::kNone)
        put(kLostKey, str::sprintf("%d\n", static_cast<int>(mLoss)) + mSetAsidePath + "\n" + mRecovered);
    if (mReplacedAside.byteLength() > 0) put(kReplacedKey, mReplacedAside);
    mNoticesKept = mLoss != TPrefsLoss::kNone || mReplacedAside.byteLength() > 0;
}

// Does nothing unless this session stored or took up a notice. The rows go from the memory copy;
// the caller commits.
void TPrefsDBData::ClearNotices() {
    if (!mNoticesKept || !mDb) return;
    mNoticesKept = false;
    for (const char* key : {kLostKey, kReplacedKey}) {
        {
            // A DELETE that matches no row also ends with SQLITE_DONE, and Change would mark the
            // database dirty for it. An absent key is therefore skipped.
            sqlite3_stmt* get = mStatements[kGetMeta];
            TStatementUse use(get);
            BindText(get, 1, std::string(key));
            if (sqlite3_step(get) != SQLITE_ROW) continue;
        }
        const int code = Change(kDeleteMeta, [key](sqlite3_stmt* remove) { BindText(remove, 1, std::string(key)); });
        if (code != SQLITE_OK) LogDropped(code);
    }
}

// A file set aside earlier counts as a trace of a player as much as saves do. Without a callback
// it is the only trace looked for.
bool TPrefsDBData::NothingOfAPlayerBeside() {
    if (mKeeper->AnySetAside()) return false;
    return !(mPlayerData && mPlayerData());
}

// The way in for a session that does not commit: the file is opened read-only and neither moved
// nor replaced. On false, Open starts an empty list in memory.
bool TPrefsDBData::OpenToRead() {
    struct stat info;
    // An empty file holds no database yet, as a missing one.
    if (!mKeeper->Stat(str(), info) || (S_ISREG(info.st_mode) && info.st_size == 0)) return false;
    const str why = TPrefsFileKeeper::Unusable(info);
    int code = SQLITE_OK;
    if (why.byteLength() == 0 && mKeeper->OpenPath().byteLength() > 0) {
        sqlite3* file = nullptr;
        code = mKeeper->OpenReader(&file, false);
        const bool loaded = code == SQLITE_OK && Load(file, code);
        // Load has copied everything, so the file is not needed any longer. SQLite can hand out a
        // handle even when an open fails, and closing null does nothing, so this runs in each
        // case.
        sqlite3_close(file);
        // The set-up may add an install row or a new last key to the memory copy. Commit returns
        // early in this mode, so they do not reach the file.
        if (loaded && SetUpInstall(code)) return true;
    }
    Close();
    if (why.byteLength() > 0) {
        LogLine(
            str::getFormatted("ERROR: The preferences file \"%1%\" is not a usable database (%2%); "
                              "preferences are kept in memory only.",
                              mPath, why));
        return false;
    }
    // SQLITE_OK arrives here when the keeper gave no path to open and no read was tried.
    switch (code & 0xff) {
        // Missing, unreadable or unwritable files are expected on some machines and not reported.
        case SQLITE_OK:
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_AUTH:
            return false;
        default:
            break;
    }
    LogLine(str::getFormatted(IsBusy(code)
                                  ? "ERROR: The preferences file \"%1%\" is locked by another program; "
                                    "preferences are kept in memory only."
                                  : "ERROR: The preferences file \"%1%\" is not a usable database (%2%); "
                                    "preferences are kept in memory only.",
                              mPath, sqlite3_errstr(code)));
    return false;
}

bool TPrefsDBData::ReadFile(int& code) {
    // Opened to write, SQLite plays a journal that a crash left beside the
    // file before anything is read; a folder that takes no writes is read as it is.
    sqlite3* file = nullptr;
    code = mKeeper->OpenReader(&file, true);
    // Refusals that may come from asking to write are tried again without it. Other codes, such as
    // busy or damaged, go back to the caller, which treats them differently.
    const int primary = code & 0xff;
    if (primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY || primary == SQLITE_PERM ||
        primary == SQLITE_AUTH) {
        // The handle of the failed try must be closed before the variable is used again, or it
        // would leak.
        sqlite3_close(file);
        file = nullptr;
        code = mKeeper->OpenReader(&file, false);
    }
    const bool loaded = code == SQLITE_OK && Load(file, code);
    sqlite3_close(file);
    return loaded;
}

// Copies the file page by page into a new memory database, checks the copy and prepares it. On
// failure mDb is null and code says why, which OpenToKeep uses to choose between leaving the file
// and moving it.
bool TPrefsDBData::Load(sqlite3* db, int& code) {
    Close();
    code = sqlite3_open_v2(":memory:", &mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(mDb, "main", db, "main");
        if (backup) {
            // With -1 all pages are copied in one step, so full success is SQLITE_DONE, turned
            // into SQLITE_OK below. Another code, such as busy, stays as the error.
            code = sqlite3_backup_step(backup, -1);
            // Needed after a failed step too: it frees the backup and releases mDb, which must not
            // be used until then.
            sqlite3_backup_finish(backup);
            if (code == SQLITE_DONE) code = SQLITE_OK;
        } else {
            // When the backup cannot start, SQLite leaves the error in the destination handle, not
            // in the source.
            code = sqlite3_errcode(mDb);
        }
    }
    // A cut file can still open and answer its first pages, and an index can
    // disagree with its table where no read looks.
    if (code == SQLITE_OK) code = IntegrityCheck();
    if (code != SQLITE_OK) {
        Close();
        return false;
    }
    // As read, before the game's tables are made in the copy.
    mReadContents = PrefsContents(mDb);
    return Prepare(code);
}

// Serves both the first start and the memory-only fallback. On failure mDb stays null, Open leaves
// mInstall at 0, reads answer their defaults and Commit returns early.
bool TPrefsDBData::OpenEmpty() {
    Close();
    int code = sqlite3_open_v2(":memory:", &mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code == SQLITE_OK && Prepare(code)) return true;
    LogLine(str::getFormatted("ERROR: The preferences could not be kept even in memory (%1%).",
                              sqlite3_errstr(code)));
    Close();
    return false;
}

// Chooses the install key, remembers it, finds or adds its row, lists its users and takes up
// waiting notices. mInstall is filled only after the row is known, so a failure on the way leaves
// it 0. The statements must have been prepared.
bool TPrefsDBData::SetUpInstall(int& code) {
    mInstall = 0;
    mUserIds.clear();
    // Runs before the last key is overwritten below, since SelectInstall may have to read the old
    // one.
    const str installKey = SelectInstall();
    const TPrefsBytes lastKey = StoB(installKey.c_str());
    const std::string lastKeyBytes(static_cast<const char*>(lastKey.data), static_cast<size_t>(lastKey.size));
    bool sameKey = false;
    {
        sqlite3_stmt* get = mStatements[kGetMeta];
        TStatementUse use(get);
        BindText(get, 1, std::string(kLastKey));
        if (sqlite3_step(get) == SQLITE_ROW) {
            const void* stored = sqlite3_column_blob(get, 0);
            const int size = sqlite3_column_bytes(get, 0);
            sameKey = stored && static_cast<size_t>(size) == lastKeyBytes.size() &&
                      std::memcmp(stored, lastKeyBytes.data(), lastKeyBytes.size()) == 0;
        }
    }
    code = SQLITE_OK;
    // The same key is not stored again, so a start that changes nothing leaves the database as it
    // was and needs no write.
    if (!sameKey) {
        code = Change(kPutMeta, [&](sqlite3_stmt* put) {
            BindText(put, 1, std::string(kLastKey));
            BindBytes(put, 2, lastKeyBytes.data(), static_cast<int>(lastKeyBytes.size()));
        });
        if (code != SQLITE_OK) return false;
    }
    // 0 stands for "not found": SQLite numbers the rows it adds from 1.
    int64_t install = 0;
    {
        sqlite3_stmt* find = mStatements[kFindInstall];
        TStatementUse use(find);
        BindText(find, 1, installKey);
        code = sqlite3_step(find);
        if (code == SQLITE_ROW)
            install = sqlite3_column_int64(find, 0);
        else if (code != SQLITE_DONE)
            return false;
    }
    if (install == 0) {
        code = Change(kAddInstall, [&](sqlite3_stmt* add) { BindText(add, 1, installKey); });
        if (code != SQLITE_OK) return false;
        // Must directly follow the insert, because any later insert on this connection changes the
        // answer.
        install = sqlite3_last_insert_rowid(mDb);
    }
    code = SQLITE_OK;
    mInstall = install;
    ListUsers();
    // Notices are taken up only by a session that can also clear them from the file; others leave
    // them for a later start.
    if (mCommitEnabled && !mCannotKeep) {
        // Notices an earlier session or start could not give: this start gives them.
        sqlite3_stmt* get = mStatements[kGetMeta];
        TStatementUse use(get);
        BindText(get, 1, std::string(kReplacedKey));
        if (sqlite3_step(get) == SQLITE_ROW && mReplacedAside.byteLength() == 0) {
            mReplacedAside = BtoS({sqlite3_column_blob(get, 0), sqlite3_column_bytes(get, 0)});
            mNoticesKept = true;
        }
        // Marked before a file was moved aside by a session or start that ended before the list carried it.
        if (mReplacedAside.byteLength() == 0 && mKeeper) mReplacedAside = mKeeper->MarkedNotice();
        // The statement is used for a second key, and SQLite refuses to bind to one that has been
        // stepped and not reset.
        sqlite3_reset(get);
        BindText(get, 1, std::string(kLostKey));
        if (sqlite3_step(get) == SQLITE_ROW && mLoss == TPrefsLoss::kNone) {
            const std::string lost = BtoS({sqlite3_column_blob(get, 0), sqlite3_column_bytes(get, 0)}).c_str();
            const size_t first = lost.find('\n');
            const size_t second = first == std::string::npos ? std::string::npos : lost.find('\n', first + 1);
            // Reads the number in front of the first line break, and gives 0 for text that starts
            // with no digits. The range test rejects a number outside kDamaged to kMissing before
            // it is cast.
            const int kind = std::atoi(lost.c_str());
            if (second != std::string::npos && kind >= static_cast<int>(TPrefsLoss::kDamaged) &&
                kind <= static_cast<int>(TPrefsLoss::kMissing)) {
                mLoss = static_cast<TPrefsLoss>(kind);
                // For "2", a line break, "a/b", a line break and "Ann", the breaks stand at 1 and
                // 5: the path is the 3 characters from position 2, and the names start at 6.
                mSetAsidePath = str(lost.substr(first + 1, second - first - 1).c_str());
                mRecovered = str(lost.substr(second + 1).c_str());
            }
            // Set even if the text could not be split, so that ClearNotices removes the row.
            mNoticesKept = true;
        }
    }
    return true;
}

// The user index callers pass is a position in this vector, not a row id. The order by id keeps
// positions the same from one start to the next.
void TPrefsDBData::ListUsers() {
    mUserIds.clear();
    sqlite3_stmt* list = mStatements[kListUsers];
    TStatementUse use(list);
    sqlite3_bind_int64(list, 1, mInstall);
    while (sqlite3_step(list) == SQLITE_ROW) mUserIds.push_back(sqlite3_column_int64(list, 0));
}

// The tables must exist before the statements are prepared, since SQLite checks names at that
// point. After a failure nothing stays open.
bool TPrefsDBData::Prepare(int& code) {
    code = sqlite3_exec(mDb, kSchema, nullptr, nullptr, nullptr);
    for (int i = 0; code == SQLITE_OK && i < kStatementTexts; ++i)
        code = sqlite3_prepare_v3(mDb, kStatementText[i], -1, SQLITE_PREPARE_PERSISTENT, &mStatements[i],
                                  nullptr);
    if (code == SQLITE_OK) return true;
    // Read before Close frees the connection that holds it.
    code = sqlite3_extended_errcode(mDb);
    Close();
    return false;
}

// Asks for at most one problem, as one is enough to refuse the copy. A sound database answers a
// single row "ok"; any other answer becomes SQLITE_CORRUPT, which IsDamage recognises. A code
// other than SQLITE_ROW is passed on and counts as failure too.
int TPrefsDBData::IntegrityCheck() {
    sqlite3_stmt* check = nullptr;
    int code = sqlite3_prepare_v2(mDb, "PRAGMA integrity_check(1)", -1, &check, nullptr);
    if (code == SQLITE_OK) {
        code = sqlite3_step(check);
        const unsigned char* answer = code == SQLITE_ROW ? sqlite3_column_text(check, 0) : nullptr;
        if (code == SQLITE_ROW)
            code = answer && std::strcmp(reinterpret_cast<const char*>(answer), "ok") == 0 ? SQLITE_OK
                                                                                           : SQLITE_CORRUPT;
    }
    // The answer's text belongs to the statement, so it is compared before this call.
    sqlite3_finalize(check);
    return code;
}

// The statements go first, because sqlite3_close refuses a connection that still has some. Null
// pointers are accepted by both calls, so this may run twice or after Prepare got only part of the
// way.
void TPrefsDBData::Close() {
    static_assert(kStatementCount == kStatementTexts, "one text per statement");
    for (sqlite3_stmt*& statement : mStatements) {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
    sqlite3_close(mDb);
    mDb = nullptr;
}

// Tells codes that speak of the contents from those about access or resources. SQLITE_ERROR
// belongs here because a table of the right name with other columns passes the schema and then
// fails in prepare. Extended codes are reduced first: SQLITE_CORRUPT_INDEX, 779, gives 11,
// SQLITE_CORRUPT.
bool TPrefsDBData::IsDamage(int code) {
    switch (code & 0xff) {
        case SQLITE_ERROR:
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
        case SQLITE_SCHEMA:
        case SQLITE_MISMATCH:
            return true;
        default:
            return false;
    }
}

// mSetAsidePath is filled only after a move that worked. False tells OpenToKeep that the old file
// is still at its name and must not be written over.
bool TPrefsDBData::SetAside(const str& why) {
    const str aside = mKeeper->MoveAsideWithCompanions();
    if (aside.byteLength() == 0) {
        LogLine(str::getFormatted(
            "ERROR: The preferences file \"%1%\" is not usable (%2%) and could not be moved "
            "aside; preferences are kept in memory only.",
            mPath, why));
        return false;
    }
    mSetAsidePath = aside;
    LogLine(
        str::getFormatted("ERROR: The preferences file \"%1%\" is not usable (%2%); it was moved to \"%3%\" "
                          "and a new one was started.",
                          mPath, why, aside));
    return true;
}

// The path for every change to a row: bind, step, mark dirty. A finished step marks the database
// dirty even if it altered nothing, which is why callers compare or look first. Without an open
// database the statement is null and the answer is SQLITE_MISUSE.
int TPrefsDBData::Change(TStatement which, const std::function<void(sqlite3_stmt*)>& bind) {
    sqlite3_stmt* statement = mStatements[which];
    if (!statement) return SQLITE_MISUSE;
    TStatementUse use(statement);
    bind(statement);
    const int code = sqlite3_step(statement);
    if (code != SQLITE_DONE && code != SQLITE_ROW) return sqlite3_extended_errcode(mDb);
    mDirty = true;
    return SQLITE_OK;
}

// Compares in plain text. The id is the install for globals and the user's row id for user values.
// A missing row is never equal, not even to an empty value, so setting a key to an empty text for
// the first time still stores a row.
bool TPrefsDBData::Holds(TStatement get, int64_t id, const str& key, const str& value) {
    sqlite3_stmt* statement = mStatements[get];
    TStatementUse use(statement);
    sqlite3_bind_int64(statement, 1, id);
    BindText(statement, 2, key);
    if (sqlite3_step(statement) != SQLITE_ROW) return false;
    return Decipher(sqlite3_column_blob(statement, 0), sqlite3_column_bytes(statement, 0)) == value;
}

// Such a change is missing from the memory copy too and is not tried again, unlike a failed file
// write, which stays dirty for the next commit.
void TPrefsDBData::LogDropped(int code) {
    LogLine(str::getFormatted("ERROR: A change to the preferences \"%1%\" was dropped (%2%).", mPath,
                              sqlite3_errmsg(mDb) ? str(sqlite3_errmsg(mDb)) : str(sqlite3_errstr(code))));
}

void TPrefsDBData::WriteOut() {
    // A file taken from the name at the end is told at the next start by a
    // change of its own, written at once: at most one write more.
    for (int round = 0; round < 2; ++round) {
        // The list carries the stamp of its write: how new it is, for a start that finds two.
        const TPrefsFileKeeper::TStamp stamp = mKeeper->NextStamp();
        const std::string stampText = stamp.Text();
        // Stored before the database is serialized, so that the image holds the same stamp that is
        // passed to Write.
        const int stamped = Change(kPutMeta, [&](sqlite3_stmt* put) {
            BindText(put, 1, std::string(TPrefsFileKeeper::kStampKey));
            BindBytes(put, 2, stampText.data(), static_cast<int>(stampText.size()));
        });
        if (stamped != SQLITE_OK) {
            LogDropped(stamped);
            return;
        }
        sqlite3_int64 size = 0;
        // With flags 0 this returns an allocated copy that sqlite3_free must release. On null the
        // database is still dirty, because the stamp has just changed it, and a later commit tries
        // again.
        unsigned char* bytes = sqlite3_serialize(mDb, "main", &size, 0);
        if (!bytes) {
            LogLine(str::getFormatted("ERROR: The preferences \"%1%\" could not be copied to be written.",
                                      mPath));
            return;
        }
        const std::string image(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
        sqlite3_free(bytes);
        // Cleared before Write, not after: during it the keeper may call OnSetAside, which stores
        // a notice and sets this again. Clearing it later would lose that notice's write.
        mDirty = false;
        int error = 0;
        const TPrefsFileKeeper::TWrite outcome = mKeeper->Write(image, stamp, error);
        if (outcome == TPrefsFileKeeper::kWritten) {
            // The list carries the notice now, to the start that tells it.
            if (HoldsMeta(kReplacedKey)) mKeeper->ClearNoticeMark();
            if (mFailing)
                LogLine(str::getFormatted("The preferences file \"%1%\" was written again.", mPath));
            mFailing = false;
            mLastError = 0;
            // Dirty again means a notice was stored during the write, so one more round takes it
            // to the file. If that happens in the second round as well, the change waits for the
            // next commit.
            if (!mDirty) return;
            continue;
        }
        // Counts failed writes, not single settings. Three failed commits in a row add 3 but call
        // the handler once, because mFailing holds back the log line and the call until a write
        // succeeds.
        mDirty = true;
        ++mChangesNotKept;
        // For kChanging, EBUSY takes the place of the keeper's error number, so that CommitLast
        // has a reason to return.
        mLastError = outcome == TPrefsFileKeeper::kChanging ? EBUSY : error;
        if (mFailing) return;
        mFailing = true;
        if (outcome == TPrefsFileKeeper::kFailed)
            LogLine(
                str::getFormatted("ERROR: The preferences file \"%1%\" could not be written (%2%); the "
                                  "changes are kept and written at the next commit.",
                                  mPath, std::strerror(error)));
        if (mOnChangeNotKept) mOnChangeNotKept();
        return;
    }
}

// The keeper calls this, through the handler set in Open, with the path to which it moved another
// file found at the name. The notice goes to the start in progress, to the running game, or into
// the list for the next start.
void TPrefsDBData::OnSetAside(const str& aside) {
    if (mToldReplaced) {
        // Told once a session: the notice given, or carried by the list, stands for this one too.
        if (!mOpening && !HoldsMeta(kReplacedKey)) mKeeper->ClearNoticeMark();
        return;
    }
    mToldReplaced = true;
    // Found by the start's own write: the start tells it.
    if (mOpening) {
        // StartInstall compares this with its value before the write and stores the notice if it
        // changed.
        mReplacedAside = aside;
        return;
    }
    // The handler answers true only if the player was told. A false answer, or no handler, leads
    // to the row below.
    if (mOnReplaced && mOnReplaced(aside)) {
        mKeeper->ClearNoticeMark();
        return;
    }
    // Nobody can be told now: the file tells the next start.
    const TPrefsBytes path = StoB(aside.c_str());
    // Change marks the database dirty, so a WriteOut in progress goes round once more and writes
    // the row.
    const int code = Change(kPutMeta, [&](sqlite3_stmt* put) {
        BindText(put, 1, std::string(kReplacedKey));
        BindBytes(put, 2, path.data, path.size);
    });
    if (code != SQLITE_OK) LogDropped(code);
}

// Does nothing in a session that cannot or may not write, and nothing after CommitLast.
void TPrefsDBData::Commit() {
    if (!mDb || !mKeeper || !mCommitEnabled || mCannotKeep || mStopped) return;
    // Nothing to write unless another file, or an older copy of the list, took its place.
    if (!mDirty && mKeeper->HoldsCurrent()) return;
    WriteOut();
}

// To be called once the player has seen the notices. The rows are removed before the commit so
// that the new image lacks them; if the program ends in between, the rows on disk bring the
// notices up again.
void TPrefsDBData::NoticesTold() {
    if (!mDb || !mKeeper || !mCommitEnabled || mCannotKeep || mStopped) return;
    ClearNotices();
    mKeeper->ClearNoticeMark();
    Commit();
}

bool TPrefsDBData::HoldsMeta(const char* key) {
    sqlite3_stmt* get = mStatements[kGetMeta];
    if (!get) return false;
    TStatementUse use(get);
    BindText(get, 1, std::string(key));
    return sqlite3_step(get) == SQLITE_ROW;
}

// Returns 0 if everything was kept or the session keeps nothing anyway, otherwise an errno value.
int TPrefsDBData::CommitLast() {
    // An empty file taken from the name goes now, or, filled since, is told.
    if (mKeeper && mDb && mCommitEnabled && !mCannotKeep && !mStopped) mKeeper->SettleEmpties();
    Commit();
    // Set after the commit, which would refuse to run with it. From here on Commit and NoticesTold
    // do nothing.
    mStopped = true;
    if (!mCommitEnabled || mCannotKeep || !mDirty) return 0;
    // EIO covers changes left over without a recorded write error, as when the database could not
    // be serialized.
    return mLastError != 0 ? mLastError : EIO;
}

// Yields the key that separates one install's settings from another's. Text in install.txt comes
// first; an empty install.txt means the key used last; without the file the setting "installkey"
// decides.
str TPrefsDBData::SelectInstall() {
    if (TFile* file = OpenFile("install.txt", kFileRead)) {
        str key;
        const long length = file->GetLength();
        if (length > 0) {
            std::string text(static_cast<size_t>(length), '\0');
            // Read takes an int, so a longer file is cut to the largest one.
            const int read = file->Read(&text[0], static_cast<int>(std::min<long>(length, INT32_MAX)));
            // Cuts the buffer to what was really read; an error count below 0 leaves it empty.
            text.resize(read > 0 ? static_cast<size_t>(read) : 0);
            // Lowers A to Z only, so that "ABC" and "abc" lead to the same install.
            for (char& c : text) {
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
            }
            key = Encrypt(text.c_str());
        } else {
            key = "unknown";
            sqlite3_stmt* get = mStatements[kGetMeta];
            if (get) {
                TStatementUse use(get);
                BindText(get, 1, std::string(kLastKey));
                if (sqlite3_step(get) == SQLITE_ROW) {
                    // Taken as stored: the last key was saved in its final form, and enciphering
                    // it again would name another install.
                    key = BtoS({sqlite3_column_blob(get, 0), sqlite3_column_bytes(get, 0)});
                }
            }
        }
        CloseFile(file);
        return key;
    }
    str setting = TPlatform::GetConfig("installkey");
    setting.toLower();
    if (setting.byteLength() == 0) setting = "unknown";
    return Encrypt(setting.c_str());
}

// The cipher works in ECB mode, so the same text and key give the same result each time. The
// lookup of the install by equality depends on that.
str TPrefsDBData::Encrypt(const char* text) { return mOwner->mCipher->EncryptString(text); }

// The first call has no destination and returns the size needed; the second fills the buffer and
// returns 0. With padding of 1 to 8 bytes, 5 bytes of text become 8 and 8 become 16. A failure
// gives an empty vector.
std::vector<uint8_t> TPrefsDBData::Encipher(const str& value) {
    TCipher& cipher = *mOwner->mCipher;
    const uint8_t* source = reinterpret_cast<const uint8_t*>(value.c_str());
    const int length = value.byteLength();
    const int size = cipher.EncryptBuffer(source, length, nullptr, 0, false);
    if (size <= 0) return {};
    std::vector<uint8_t> out(static_cast<size_t>(size));
    if (cipher.EncryptBuffer(source, length, out.data(), size, false) != 0) return {};
    return out;
}

// Reverses Encipher with the same two calls. Missing bytes and failed deciphering both give an
// empty text, so callers cannot tell them from a stored empty value.
str TPrefsDBData::Decipher(const void* bytes, int size) {
    if (!bytes || size <= 0) return str();
    TCipher& cipher = *mOwner->mCipher;
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    const int plainSize = cipher.DecryptBuffer(source, size, nullptr, 0, false);
    if (plainSize <= 0) return str();
    std::vector<uint8_t> plain(static_cast<size_t>(plainSize));
    if (cipher.DecryptBuffer(source, size, plain.data(), plainSize, false) != 0) return str();
    return BtoS({plain.data(), plainSize});
}

// The default is for a missing row only; a row that cannot be deciphered gives an empty text. The
// caller binds the statement and resets it through its TStatementUse.
str TPrefsDBData::ReadValue(sqlite3_stmt* statement, const str& defaultValue) {
    if (sqlite3_step(statement) != SQLITE_ROW) return defaultValue;
    return Decipher(sqlite3_column_blob(statement, 0), sqlite3_column_bytes(statement, 0));
}

str TPrefsDBData::GetGlobal(const str& key, const str& defaultValue) {
    if (mInstall == 0) return defaultValue;
    sqlite3_stmt* get = mStatements[kGetGlobal];
    TStatementUse use(get);
    sqlite3_bind_int64(get, 1, mInstall);
    BindText(get, 2, key);
    return ReadValue(get, defaultValue);
}

// An equal value is not stored again, which keeps the database from becoming dirty. The change
// stays in memory until a commit.
void TPrefsDBData::SetGlobal(const str& key, const str& value) {
    if (mInstall == 0 || Holds(kGetGlobal, mInstall, key, value)) return;
    const std::vector<uint8_t> bytes = Encipher(value);
    const int code = Change(kPutGlobal, [&](sqlite3_stmt* put) {
        sqlite3_bind_int64(put, 1, mInstall);
        BindText(put, 2, key);
        BindBytes(put, 3, bytes.data(), static_cast<int>(bytes.size()));
    });
    if (code != SQLITE_OK) LogDropped(code);
}

// An index past the end of the list gives the default and, unlike SetUserValue, adds no user.
str TPrefsDBData::GetUserValue(int user, const str& key, const str& defaultValue) {
    if (user < 0 || user >= GetNumUsers()) return defaultValue;
    sqlite3_stmt* get = mStatements[kGetUserValue];
    TStatementUse use(get);
    sqlite3_bind_int64(get, 1, mUserIds[static_cast<size_t>(user)]);
    BindText(get, 2, key);
    return ReadValue(get, defaultValue);
}

void TPrefsDBData::SetUserValue(int user, const str& key, const str& value) {
    if (user < 0 || mInstall == 0) return;
    int code = SQLITE_OK;
    // Adds users until the index exists: with one user listed, setting a value for index 3 adds
    // three rows, for 1, 2 and 3. A failed insert ends the loop, and the users added before it
    // stay.
    while (code == SQLITE_OK && GetNumUsers() <= user) {
        code = Change(kAddUser, [this](sqlite3_stmt* add) { sqlite3_bind_int64(add, 1, mInstall); });
        if (code == SQLITE_OK) mUserIds.push_back(sqlite3_last_insert_rowid(mDb));
    }
    // The 0 is a filler for the failed case; both steps below are skipped then.
    const int64_t id = code == SQLITE_OK ? mUserIds[static_cast<size_t>(user)] : 0;
    if (code == SQLITE_OK && !Holds(kGetUserValue, id, key, value)) {
        const std::vector<uint8_t> bytes = Encipher(value);
        code = Change(kPutUserValue, [&](sqlite3_stmt* put) {
            sqlite3_bind_int64(put, 1, id);
            BindText(put, 2, key);
            BindBytes(put, 3, bytes.data(), static_cast<int>(bytes.size()));
        });
    }
    if (code != SQLITE_OK) LogDropped(code);
}

// Later users move down one place, so index 2 becomes 1 when 1 is deleted. Their row ids stay, and
// so do their values. The deletion is committed at once.
void TPrefsDBData::DeleteUser(int user) {
    if (user < 0 || user >= GetNumUsers()) return;
    const int64_t id = mUserIds[static_cast<size_t>(user)];
    int code = SQLITE_OK;
    // Values go first: if the second delete fails, a user without values is left, not values
    // without a user.
    for (TStatement which : {kDeleteUserValues, kDeleteUser}) {
        if (code == SQLITE_OK)
            code = Change(which, [id](sqlite3_stmt* remove) { sqlite3_bind_int64(remove, 1, id); });
    }
    if (code != SQLITE_OK) {
        LogDropped(code);
        return;
    }
    mUserIds.erase(mUserIds.begin() + user);
    Commit();
}

// Borrows the text, which must outlive the result. The closing zero is counted, so "abc" gives 4
// bytes.
TPrefsBytes TPrefsDBData::StoB(const char* text) { return {text, static_cast<int>(std::strlen(text)) + 1}; }

// Ends the text at the first zero, or takes all bytes if there is none: "abc" stored in 3 or in 4
// bytes reads the same.
str TPrefsDBData::BtoS(TPrefsBytes bytes) {
    if (!bytes.data || bytes.size <= 0) return str();
    const char* text = static_cast<const char*>(bytes.data);
    const void* zero = std::memchr(text, 0, static_cast<size_t>(bytes.size));
    const int length = zero ? static_cast<int>(static_cast<const char*>(zero) - text) : bytes.size;
    return str(text, length);
}

// ---------------------------------------------------------------------------
// TPrefsDB

TPrefsDB::TPrefsDB(bool commitEnabled, std::function<bool()> playerData, std::function<str(TPrefsDB&)> relist)
    : mCommitEnabled(commitEnabled) {
    mKeyText = TPlatform::GetConfig("encryptionkey");
    // Must exist before Open, which enciphers the install key through this object.
    mCipher.reset(new TCipher(mKeyText));
    if (mKeyText.byteLength() == 0) LogLine("ERROR: No encryption key set before TPrefsDB construction!");

    // Stays empty if the location is not on disk or no user directory is known; Open then works in
    // memory.
    str path;
    TFileLocation location;
    if (ResolveLocation(kPrefsFileName, false, location, nullptr)) {
        if (location.kind == TFileLocation::kDisk) path = location.path;
    } else if (GetUserDirectory().byteLength() > 0) {
        // The resolver refuses a folder at the name; it is in the way like any other blocker.
        path = GetUserDirectory() + "/" + kPrefsDiskName;
    }
    mPath = path;
    // Players listed again at the open set values through this object.
    mCurrentUserKey = "curuser";
    // -2 means "not read yet", as -1 already stands for no current user.
    mCachedCurrentUser = -2;
    // Assigned before Open is called, because the relist callback sets values through this object
    // while Open is still running.
    mData.reset(new TPrefsDBData());
    mData->Open(path, mCommitEnabled, this, std::move(playerData), std::move(relist));
    // Drops what the callback caused to be cached, so that the first read afterwards asks the
    // storage.
    mCachedCurrentUser = -2;
    mUserCache.clear();
}

TPrefsDB::~TPrefsDB() {
    // Nobody is told at the close what its last commit could not keep.
    mData->SetChangeNotKeptHandler(nullptr);
    // With no handler, a file found by the last commit is noted in the list for the next start.
    mData->SetReplacedHandler(nullptr);
    // The storage needs the cipher until it is gone.
    mData.reset();
    mUserCache.clear();
    mCipher.reset();
}

void TPrefsDB::Commit() {
    if (mCommitEnabled) mData->Commit();
}

// User -1 means the globals, -2 the current user, and 0 or more an index. If there is no current
// user, -2 reads the globals too. Only the current user's values go through the cache.
str TPrefsDB::GetStrPreference(const str& key, const str& defaultValue, int user) {
    if (user == -1) return mData->GetGlobal(key, defaultValue);
    if (user < -2) return defaultValue;

    const int current = GetCurrentUser();
    if (user != -2 && user != current) return mData->GetUserValue(user, key, defaultValue);
    if (current == -1) return mData->GetGlobal(key, defaultValue);

    if (key != mCurrentUserKey) {
        // An empty cached text is not used: the storage is asked again, so that the default of
        // this call can apply.
        auto cached = mUserCache.find(key);
        if (cached != mUserCache.end() && cached->second.byteLength() > 0) return cached->second;
    }
    str value = mData->GetUserValue(current, key, defaultValue);
    mUserCache[key] = value;
    return value;
}

// The default travels as text and back: 5 becomes "5" and then 5 again.
int TPrefsDB::GetIntPreference(const str& key, int defaultValue, int user) {
    return GetStrPreference(key, str::sprintf("%d", defaultValue), user).toInt();
}

void TPrefsDB::SetStrPreference(const str& key, const str& value, int user, bool commit) {
    // No user lives below -2.
    if (user < -2) return;

    // Stays true for -1, and for -2 when no user is current; both end in the globals.
    bool global = true;
    if (user != -1) {
        const int current = GetCurrentUser();
        if (user != -2 && user != current) {
            mData->SetUserValue(user, key, value);
            global = false;
        } else if (current != -1) {
            mData->SetUserValue(current, key, value);
            // Kept in step with the storage, or the next read would return the old value.
            mUserCache[key] = value;
            global = false;
        }
    }
    if (global) {
        // The key set may be the current user's own, so the index is read again at its next use,
        // which also empties the cache.
        mCachedCurrentUser = -2;
        mData->SetGlobal(key, value);
    }
    if (commit && mCommitEnabled) mData->Commit();
}

void TPrefsDB::SetIntPreference(const str& key, int value, int user, bool commit) {
    SetStrPreference(key, str::sprintf("%d", value), user, commit);
}

int TPrefsDB::GetCurrentUser() {
    if (mCachedCurrentUser == -2) {
        // Asks with user -1, which goes straight to the globals; -2 would call this method again
        // without end.
        const int stored = GetIntPreference(mCurrentUserKey, -1, -1);
        // Anything below -1 names no user.
        mCachedCurrentUser = stored < -1 ? -1 : stored;
        // The cache has no user in its key, so it must not outlive a change of user.
        mUserCache.clear();
    }
    return mCachedCurrentUser;
}

// Leaves the commit to the caller. An index past the list is accepted; the first value set for it
// adds the user.
void TPrefsDB::SetCurrentUser(int index) {
    if (index < -1) index = -1;
    SetIntPreference(mCurrentUserKey, index, -1, false);
    // Follows SetIntPreference, which puts -2 here as it does for any global.
    mCachedCurrentUser = index;
    mUserCache.clear();
}

// Commits by itself, unlike the setters without their commit flag. Indexes above the deleted one
// drop by one, so those a caller holds must be renewed.
void TPrefsDB::DeleteUser(int index) {
    if (index >= 0 && index < GetNumUsers()) mData->DeleteUser(index);
}

int TPrefsDB::GetNumUsers() const { return mData->GetNumUsers(); }

str TPrefsDB::GetSetAsidePath() const { return mData->GetSetAsidePath(); }

bool TPrefsDB::LostStoredValues() const { return mData->LostStoredValues(); }

TPrefsLoss TPrefsDB::GetLoss() const { return mData->GetLoss(); }

str TPrefsDB::GetRecovered() const { return mData->GetRecovered(); }

str TPrefsDB::GetReplacedAsidePath() const { return mData->GetReplacedAsidePath(); }

bool TPrefsDB::CannotKeep() const { return mData->CannotKeep(); }

int TPrefsDB::GetChangesNotKept() const { return mData->GetChangesNotKept(); }

int TPrefsDB::GetLastWriteError() const { return mData->GetLastWriteError(); }

int TPrefsDB::CommitLast() { return mCommitEnabled ? mData->CommitLast() : 0; }

void TPrefsDB::NoticesTold() {
    if (mCommitEnabled) mData->NoticesTold();
}

// Called at the first failed write of a run, and again only after a write has succeeded in
// between.
void TPrefsDB::SetChangeNotKeptHandler(std::function<void()> handler) {
    mData->SetChangeNotKeptHandler(std::move(handler));
}

// The handler gets the path of the file moved aside and must return true only if the player was
// told; otherwise the notice is stored for the next start.
void TPrefsDB::SetReplacedHandler(std::function<bool(const str&)> handler) {
    mData->SetReplacedHandler(std::move(handler));
}

}  // namespace KS50
