#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bwlib/core/files/FileTestFixture.h"
#include "core/persist/TCipher.h"
#include "core/persist/TPrefsDB.h"

using KS50::str;
using KS50::TPrefsDB;

namespace {

const char* const kKey = "prefskeyTEST";
const char* const kNoKeyLine = "ERROR: No encryption key set before TPrefsDB construction!";

using TRows = std::vector<std::vector<std::string>>;

class TPrefsDBTest : public FileLayerTest {
protected:
    void SetUp() override {
        FileLayerTest::SetUp();
        KS50::TPlatform::SetConfig("encryptionfallbackkey", "FALLBACKKEYS");
        KS50::TPlatform::SetConfig("encryptionkey", kKey);
    }

    void TearDown() override {
        KS50::AddMemoryFile("install.txt", nullptr, 0);
        FileLayerTest::TearDown();
    }

    std::string DbPath() const { return Work("user/prefsdb.dat"); }

    // Rows of a query run on the file by a reader of its own; each column as bytes.
    TRows Query(const char* sql) const {
        TRows rows;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(DbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
                while (sqlite3_step(statement) == SQLITE_ROW) {
                    std::vector<std::string> row;
                    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                        const char* bytes = static_cast<const char*>(sqlite3_column_blob(statement, i));
                        row.emplace_back(bytes ? bytes : "",
                                         static_cast<size_t>(sqlite3_column_bytes(statement, i)));
                    }
                    rows.push_back(row);
                }
            }
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return rows;
    }

    static std::string Enciphered(const char* text) {
        KS50::TCipher cipher(kKey);
        return cipher.EncryptString(text).c_str();
    }

    static void SetInstallText(const char* text) {
        KS50::AddMemoryFile("install.txt", text, std::strlen(text));
    }

    static int LogCount() { return static_cast<int>(TPlatformTestEnv::Log().size()); }
};

TEST_F(TPrefsDBTest, InstallKeyChoosesTheInstallRowAndLastKey) {
    struct TCase {
        const char* installText;  // null: no "install.txt"
        const char* setting;
        std::string expectedKey;
    };
    const TCase cases[] = {
        {nullptr, "", Enciphered("unknown")},
        {nullptr, "MyKey", Enciphered("mykey")},
        {"ABC", "ignored", Enciphered("abc")},
        // An empty file with no previous run keeps the plain text apart from the enciphered one.
        {"", "", "unknown"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.expectedKey);
        std::remove(DbPath().c_str());
        KS50::AddMemoryFile("install.txt", nullptr, 0);
        if (c.installText) SetInstallText(c.installText);
        KS50::TPlatform::SetConfig("installkey", c.setting);
        { TPrefsDB prefs(true); }
        EXPECT_EQ(Query("SELECT key FROM install"), TRows({{c.expectedKey}}));
        EXPECT_EQ(Query("SELECT value FROM metaglobals WHERE key = 'lastkey'"),
                  TRows({{c.expectedKey + std::string(1, '\0')}}));
    }
}

TEST_F(TPrefsDBTest, EachInstallKeepsItsOwnValuesAndAnEmptyInstallFileReusesTheLastOne) {
    SetInstallText("ABC");
    {
        TPrefsDB prefs(true);
        prefs.SetStrPreference("volume", "7", -1, false);
        prefs.SetStrPreference("name", "Ann", 0, false);
    }
    SetInstallText("xyz");
    {
        TPrefsDB prefs(true);
        EXPECT_EQ(prefs.GetStrPreference("volume", "none", -1), "none");
        EXPECT_EQ(prefs.GetNumUsers(), 0);
        prefs.SetStrPreference("volume", "3", -1, false);
    }
    SetInstallText("Abc");
    {
        TPrefsDB prefs(true);
        EXPECT_EQ(prefs.GetStrPreference("volume", "none", -1), "7");
        EXPECT_EQ(prefs.GetStrPreference("name", "", 0), "Ann");
    }
    SetInstallText("");
    {
        TPrefsDB prefs(true);
        EXPECT_EQ(prefs.GetStrPreference("volume", "none", -1), "7");
    }
    EXPECT_EQ(Query("SELECT key FROM install ORDER BY id"),
              TRows({{Enciphered("abc")}, {Enciphered("xyz")}}));
}

TEST_F(TPrefsDBTest, ValuesAreEncipheredBlobsAndSurviveANewConstruction) {
    {
        TPrefsDB prefs(true);
        prefs.SetStrPreference("eight", "12345678", -1, true);
        prefs.SetIntPreference("level", -42, 1, true);
        prefs.SetCurrentUser(1);
        prefs.Commit();
    }
    const TRows stored = Query("SELECT typeof(value), length(value) FROM globals WHERE key = 'eight'");
    EXPECT_EQ(stored, TRows({{"blob", "16"}}));

    TPrefsDB prefs(true);
    EXPECT_EQ(prefs.GetStrPreference("eight", "", -1), "12345678");
    EXPECT_EQ(prefs.GetIntPreference("level", 0, 1), -42);
    EXPECT_EQ(prefs.GetIntPreference("level", 0, -2), -42);
    EXPECT_EQ(prefs.GetCurrentUser(), 1);
    EXPECT_EQ(prefs.GetNumUsers(), 2);
    EXPECT_EQ(prefs.GetIntPreference("absent", 5, 0), 5);
    EXPECT_EQ(prefs.GetStrPreference("level", "default", 9), "default");
}

TEST_F(TPrefsDBTest, UncommittedWritesReadBackAndAreCommittedByTheDestructor) {
    {
        TPrefsDB prefs(true);
        prefs.SetStrPreference("pending", "yes", -1, false);
        EXPECT_EQ(prefs.GetStrPreference("pending", "no", -1), "yes");
        EXPECT_TRUE(Query("SELECT key FROM globals").empty());
    }
    EXPECT_EQ(Query("SELECT key FROM globals"), TRows({{"pending"}}));
    TPrefsDB prefs(true);
    EXPECT_EQ(prefs.GetStrPreference("pending", "no", -1), "yes");
}

TEST_F(TPrefsDBTest, WithCommitsDisabledTheFileIsReadButNeverWritten) {
    {
        TPrefsDB prefs(true);
        prefs.SetStrPreference("kept", "old", -1, false);
        prefs.SetStrPreference("name", "Ann", 0, false);
        prefs.SetStrPreference("name", "Bob", 1, false);
    }
    const std::string before = Slurp("user/prefsdb.dat");
    {
        TPrefsDB prefs(false);
        EXPECT_EQ(prefs.GetStrPreference("kept", "", -1), "old");
        prefs.SetStrPreference("kept", "new", -1, true);
        prefs.SetStrPreference("name", "Cy", 4, true);
        prefs.DeleteUser(0);
        prefs.Commit();
        EXPECT_EQ(prefs.GetStrPreference("kept", "", -1), "new");
        EXPECT_EQ(prefs.GetStrPreference("name", "", 0), "Bob");
    }
    EXPECT_EQ(Slurp("user/prefsdb.dat"), before);
    EXPECT_FALSE(Exists(DbPath() + "-journal"));

    TPrefsDB prefs(true);
    EXPECT_EQ(prefs.GetStrPreference("kept", "", -1), "old");
    EXPECT_EQ(prefs.GetNumUsers(), 2);
}

TEST_F(TPrefsDBTest, KeysAndValuesHoldingSqlAreStoredAsThemselves) {
    const str hostile = "a'); DROP TABLE globals;--";
    KS50::TPlatform::SetConfig("installkey", "x'); DROP TABLE install;--");
    {
        TPrefsDB prefs(true);
        prefs.SetStrPreference(hostile, hostile, -1, false);
        prefs.SetStrPreference(hostile, "user", 0, false);
        EXPECT_EQ(prefs.GetStrPreference(hostile, "", -1), hostile);
    }
    EXPECT_EQ(Query("SELECT key FROM globals"), TRows({{hostile.c_str()}}));
    EXPECT_EQ(Query("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                    "('metaglobals', 'install', 'globals', 'users', 'user_values')"),
              TRows({{"5"}}));
    TPrefsDB prefs(true);
    EXPECT_EQ(prefs.GetStrPreference(hostile, "", -1), hostile);
    EXPECT_EQ(prefs.GetStrPreference(hostile, "", 0), "user");
}

// The damaged files a player's folder can hold: other bytes, another program's
// database, a cut or emptied file, a pipe.
class TPrefsDBDamageTest : public TPrefsDBTest {
protected:
    struct TDamage {
        const char* name;
        std::string bytes;  // empty with pipe set: a FIFO in place of the file
        bool pipe = false;
    };

    std::vector<TDamage> Damages() {
        std::string garbage(2048, '\0');
        for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>('!' + i % 90);
        {
            sqlite3* db = nullptr;
            EXPECT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
            // A database of another program whose "globals" has other columns.
            EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE globals(x)", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        const std::string foreign = Slurp("user/prefsdb.dat");
        std::remove(DbPath().c_str());
        {
            TPrefsDB prefs(true);
            for (int user = 0; user < 3; ++user) prefs.SetStrPreference("name", "someone", user, false);
        }
        const std::string whole = Slurp("user/prefsdb.dat");
        std::remove(DbPath().c_str());
        return {{"garbage", garbage},
                {"foreign", foreign},
                {"cut in half", whole.substr(0, whole.size() / 2)},
                {"empty", ""},
                {"pipe", "", true}};
    }

    void Place(const TDamage& damage) {
        std::remove(DbPath().c_str());
        if (damage.pipe) {
            ASSERT_EQ(mkfifo(DbPath().c_str(), 0600), 0);
        } else {
            Put("user/prefsdb.dat", damage.bytes);
        }
    }
};

TEST_F(TPrefsDBDamageTest, TheGameMovesADamagedFileAsideAndStartsAFreshOne) {
    for (const TDamage& damage : Damages()) {
        SCOPED_TRACE(damage.name);
        Place(damage);
        for (const char* stale : {".damaged", ".damaged-journal", ".damaged-2"})
            std::remove((DbPath() + stale).c_str());
        Put("user/prefsdb.dat-journal", "a journal of the damaged file");
        TPlatformTestEnv::Log().clear();
        {
            TPrefsDB prefs(true);
            EXPECT_EQ(prefs.GetSetAsidePath(), (DbPath() + ".damaged").c_str());
            EXPECT_EQ(prefs.GetNumUsers(), 0);
            prefs.SetStrPreference("volume", "9", -1, true);
        }
        const std::vector<std::string>& log = TPlatformTestEnv::Log();
        ASSERT_FALSE(log.empty());
        EXPECT_NE(log.back().find(DbPath() + ".damaged"), std::string::npos) << log.back();
        EXPECT_LE(log.size(), 2u) << "a refused file adds its own line";
        struct stat info;
        ASSERT_EQ(lstat((DbPath() + ".damaged").c_str(), &info), 0);
        if (!damage.pipe) {
            EXPECT_EQ(Slurp("user/prefsdb.dat.damaged"), damage.bytes);
        }
        // A file never opened keeps its journal beside it; the fresh one starts without.
        if (damage.pipe || damage.bytes.empty()) {
            EXPECT_EQ(Slurp("user/prefsdb.dat.damaged-journal"), "a journal of the damaged file");
        }
        EXPECT_FALSE(Exists(DbPath() + "-journal"));
        // Play is saved again.
        TPrefsDB again(true);
        EXPECT_EQ(again.GetSetAsidePath(), "");
        EXPECT_EQ(again.GetStrPreference("volume", "5", -1), "9");
    }
}

TEST_F(TPrefsDBDamageTest, ASecondDamagedFileKeepsTheFirstOneAside) {
    const std::vector<TDamage> damages = Damages();
    Place(damages[0]);
    { TPrefsDB prefs(true); }
    Place(damages[1]);
    TPrefsDB prefs(true);
    EXPECT_EQ(prefs.GetSetAsidePath(), (DbPath() + ".damaged-2").c_str());
    EXPECT_EQ(Slurp("user/prefsdb.dat.damaged"), damages[0].bytes);
    EXPECT_EQ(Slurp("user/prefsdb.dat.damaged-2"), damages[1].bytes);
}

TEST_F(TPrefsDBDamageTest, WithCommitsDisabledADamagedFileIsUsedInMemoryAndKept) {
    for (const TDamage& damage : Damages()) {
        SCOPED_TRACE(damage.name);
        Place(damage);
        TPlatformTestEnv::Log().clear();
        {
            TPrefsDB prefs(false);
            EXPECT_EQ(prefs.GetSetAsidePath(), "");
            EXPECT_EQ(prefs.GetStrPreference("volume", "5", -1), "5");
            EXPECT_EQ(prefs.GetCurrentUser(), -1);
            prefs.SetStrPreference("volume", "9", -1, true);
            prefs.SetStrPreference("name", "Ann", 2, true);
            prefs.DeleteUser(0);
            EXPECT_EQ(prefs.GetStrPreference("volume", "5", -1), "9");
            EXPECT_EQ(prefs.GetNumUsers(), 2);
        }
        ASSERT_EQ(LogCount(), 1);
        EXPECT_NE(TPlatformTestEnv::Log()[0].find(DbPath()), std::string::npos) << TPlatformTestEnv::Log()[0];
        if (!damage.pipe) {
            EXPECT_EQ(Slurp("user/prefsdb.dat"), damage.bytes);
        }
        EXPECT_FALSE(Exists(DbPath() + ".damaged"));
    }
}

TEST_F(TPrefsDBTest, UnusablePlaceWorksInMemorySilently) {
    struct TCase {
        const char* name;
        std::string userRoot;
    };
    const TCase cases[] = {
        {"folder in place of the file", Work("user")},
        {"missing folder", Work("user/missing/deeper")},
    };
    ASSERT_EQ(mkdir(DbPath().c_str(), 0700), 0);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        KS50::ShutdownFileSystem();
        KS50::SetRootDirectories(c.userRoot.c_str(), Work("common").c_str(), Work("desktop").c_str());
        TPlatformTestEnv::Log().clear();
        for (bool commitEnabled : {true, false}) {
            TPrefsDB prefs(commitEnabled);
            EXPECT_EQ(prefs.GetStrPreference("volume", "5", -1), "5");
            prefs.SetStrPreference("volume", "9", -1, true);
            EXPECT_EQ(prefs.GetStrPreference("volume", "5", -1), "9");
        }
        EXPECT_EQ(LogCount(), 0);
    }
    EXPECT_FALSE(Exists(Work("user/missing")));
    EXPECT_TRUE(std::filesystem::is_directory(DbPath()));
}

TEST_F(TPrefsDBTest, MissingEncryptionKeyIsLoggedAndValuesStillWork) {
    KS50::TPlatform::SetConfig("encryptionkey", "");
    TPrefsDB prefs(true);
    EXPECT_TRUE(TPlatformTestEnv::Logged(kNoKeyLine));
    prefs.SetStrPreference("volume", "9", -1, true);
    EXPECT_EQ(prefs.GetStrPreference("volume", "5", -1), "9");
}

TEST_F(TPrefsDBTest, CurrentUserDefaultsAndNegativeIndices) {
    TPrefsDB prefs(true);
    EXPECT_EQ(prefs.GetIntPreference("curuser", -1, -1), -1);
    EXPECT_EQ(prefs.GetCurrentUser(), -1);
    prefs.SetCurrentUser(-2);
    EXPECT_EQ(prefs.GetIntPreference("curuser", -1, -1), -1);
    prefs.SetCurrentUser(-7);
    EXPECT_EQ(prefs.GetCurrentUser(), -1);

    // Without a current user, -2 means the globals.
    prefs.SetStrPreference("volume", "4", -2, false);
    EXPECT_EQ(prefs.GetStrPreference("volume", "", -1), "4");
    EXPECT_EQ(prefs.GetNumUsers(), 0);

    // Indices below -2 name nobody: writes do nothing, reads answer the default.
    for (int current : {-1, 0}) {
        prefs.SetCurrentUser(current);
        prefs.SetStrPreference("volume", "8", -3, true);
        prefs.SetIntPreference("volume", 8, -1000, true);
        EXPECT_EQ(prefs.GetStrPreference("volume", "", -1), "4");
        EXPECT_EQ(prefs.GetStrPreference("volume", "d", -3), "d");
        EXPECT_EQ(prefs.GetNumUsers(), 0);
    }
}

TEST_F(TPrefsDBTest, CurrentUserCacheFollowsTheCurrentUser) {
    TPrefsDB prefs(true);
    prefs.SetStrPreference("name", "Ann", 0, false);
    prefs.SetStrPreference("name", "Bob", 1, false);
    prefs.SetCurrentUser(0);
    EXPECT_EQ(prefs.GetStrPreference("name", "", -2), "Ann");

    // A write to the current user by index or through -2 reaches both ways of reading it.
    prefs.SetStrPreference("name", "Amy", 0, false);
    EXPECT_EQ(prefs.GetStrPreference("name", "", -2), "Amy");
    prefs.SetStrPreference("name", "Ada", -2, false);
    EXPECT_EQ(prefs.GetStrPreference("name", "", 0), "Ada");
    EXPECT_EQ(prefs.GetStrPreference("name", "", 1), "Bob");

    prefs.SetCurrentUser(1);
    EXPECT_EQ(prefs.GetStrPreference("name", "", -2), "Bob");

    // A global write makes the next read of the current user go to the storage again.
    prefs.SetIntPreference("curuser", 0, -1, false);
    EXPECT_EQ(prefs.GetCurrentUser(), 0);
    EXPECT_EQ(prefs.GetStrPreference("name", "", -2), "Ada");
}

TEST_F(TPrefsDBTest, UsersAreCreatedUpToAnIndexAndDeletingMovesLaterOnesDown) {
    TPrefsDB prefs(true);
    prefs.SetStrPreference("name", "D", 3, false);
    EXPECT_EQ(prefs.GetNumUsers(), 4);
    EXPECT_EQ(prefs.GetStrPreference("name", "none", 2), "none");
    prefs.DeleteUser(3);
    for (int i = 0; i < 3; ++i) prefs.SetStrPreference("name", str::sprintf("U%d", i), i, false);

    for (int outOfRange : {-2, -1, 3, 50}) prefs.DeleteUser(outOfRange);
    EXPECT_EQ(prefs.GetNumUsers(), 3);

    prefs.DeleteUser(1);
    EXPECT_EQ(prefs.GetNumUsers(), 2);
    EXPECT_EQ(prefs.GetStrPreference("name", "", 0), "U0");
    EXPECT_EQ(prefs.GetStrPreference("name", "", 1), "U2");
    // Deleting committed: another reader sees two users and only their values.
    EXPECT_EQ(Query("SELECT count(*) FROM users"), TRows({{"2"}}));
    EXPECT_EQ(Query("SELECT count(*) FROM user_values"), TRows({{"2"}}));

    // A new user comes after the survivors, not in a freed place.
    prefs.SetStrPreference("name", "New", 2, false);
    EXPECT_EQ(prefs.GetStrPreference("name", "", 1), "U2");
    EXPECT_EQ(prefs.GetStrPreference("name", "", 2), "New");
}

TEST_F(TPrefsDBTest, AWriteBlockedByAnotherWriterIsLoggedAndDropped) {
    {
        TPrefsDB first(true);
        first.SetStrPreference("first", "1", -1, false);
        {
            TPrefsDB second(true);
            EXPECT_EQ(second.GetStrPreference("first", "none", -1), "none");
            second.SetStrPreference("second", "2", -1, true);
        }
        EXPECT_TRUE(TPlatformTestEnv::Logged("locked by another program"));
    }
    TPrefsDB prefs(true);
    EXPECT_EQ(prefs.GetStrPreference("first", "none", -1), "1");
    EXPECT_EQ(prefs.GetStrPreference("second", "none", -1), "none");
}

// SQLite's own file system with a disk that can fill up: while full, every
// write to any file fails the way a full disk fails it.
class FullDisk {
public:
    FullDisk() {
        sBase = sqlite3_vfs_find(nullptr);
        mVfs = *sBase;
        mVfs.zName = "fulldisk";
        mVfs.xOpen = &Open;
        sqlite3_vfs_register(&mVfs, 1);
    }
    ~FullDisk() {
        sqlite3_vfs_register(sBase, 1);
        sqlite3_vfs_unregister(&mVfs);
        sFull = false;
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    void Fill(bool full) { sFull = full; }

private:
    // The base's methods with the write replaced; the base opens main files and
    // journals with different sets.
    struct TMethods {
        sqlite3_io_methods methods;
        const sqlite3_io_methods* real;
    };

    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        const int code = sBase->xOpen(sBase, name, file, flags, outFlags);
        if (code != SQLITE_OK || !file->pMethods) return code;
        static std::map<const sqlite3_io_methods*, TMethods> patched;
        TMethods& methods = patched[file->pMethods];
        if (!methods.real) {
            methods.methods = *file->pMethods;
            methods.methods.xWrite = &Write;
            methods.real = file->pMethods;
        }
        file->pMethods = &methods.methods;
        return code;
    }
    static int Write(sqlite3_file* file, const void* bytes, int count, sqlite3_int64 offset) {
        if (sFull) return SQLITE_FULL;
        const TMethods* methods = reinterpret_cast<const TMethods*>(file->pMethods);
        return methods->real->xWrite(file, bytes, count, offset);
    }

    static inline sqlite3_vfs* sBase = nullptr;
    static inline bool sFull = false;
    sqlite3_vfs mVfs{};
};

// A write that fails on a full disk ends the transaction; the commit after it
// has nothing to commit and must not log a second, misleading line.
TEST_F(TPrefsDBTest, AWriteOnAFullDiskIsLoggedOnceWithItsCause) {
    FullDisk disk;
    {
        TPrefsDB prefs(true);
        prefs.SetStrPreference("kept", "1", -1, true);
        TPlatformTestEnv::Log().clear();
        disk.Fill(true);
        prefs.SetStrPreference("lost", "2", -1, true);
        ASSERT_EQ(LogCount(), 1);
        EXPECT_TRUE(TPlatformTestEnv::Logged("could not be written (database or disk is full)"));
        disk.Fill(false);
        prefs.SetStrPreference("later", "3", -1, true);
        EXPECT_EQ(LogCount(), 1);
    }
    TPrefsDB prefs(true);
    EXPECT_EQ(prefs.GetStrPreference("kept", "none", -1), "1");
    EXPECT_EQ(prefs.GetStrPreference("lost", "none", -1), "none");
    EXPECT_EQ(prefs.GetStrPreference("later", "none", -1), "3");
}

}  // namespace
