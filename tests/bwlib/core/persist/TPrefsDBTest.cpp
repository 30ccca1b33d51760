#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bwlib/core/files/FileTestFixture.h"
#include "core/persist/TCipher.h"
#include "core/persist/TPrefsDB.h"
#include "support/FifoHangGuard.h"
#include "support/FullDiskVfs.h"
#include "support/PermissionsBind.h"

using KS50::str;
using KS50::TPrefsDB;

namespace {

const char* const kPrefsKey = "prefskeyTEST";
const char* const kNoKeyLine = "ERROR: No encryption key set before TPrefsDB construction!";

using TRows = std::vector<std::vector<std::string>>;

class TPrefsDBTest : public FileLayerTest {
protected:
    void SetUp() override {
        FileLayerTest::SetUp();
        KS50::TPlatform::SetConfig("encryptionfallbackkey", "FALLBACKKEYS");
        KS50::TPlatform::SetConfig("encryptionkey", kPrefsKey);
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
        KS50::TCipher cipher(kPrefsKey);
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
// database, a cut file, a pipe.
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
        // An index that disagrees with its table where no read looks: a key
        // changed in the index alone, the page still well formed.
        std::string mismatch = whole;
        {
            sqlite3* db = nullptr;
            EXPECT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
            sqlite3_stmt* page = nullptr;
            EXPECT_EQ(sqlite3_prepare_v2(db,
                                         "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM "
                                         "sqlite_master WHERE name = 'sqlite_autoindex_metaglobals_1'",
                                         -1, &page, nullptr),
                      SQLITE_OK);
            EXPECT_EQ(sqlite3_step(page), SQLITE_ROW);
            const size_t size = static_cast<size_t>(sqlite3_column_int64(page, 1));
            const size_t offset = static_cast<size_t>(sqlite3_column_int64(page, 0) - 1) * size;
            sqlite3_finalize(page);
            sqlite3_close(db);
            const size_t key = mismatch.find("lastkey", offset);
            EXPECT_LT(key, offset + size);
            if (key < offset + size) mismatch[key + 6] = 'z';
        }
        std::remove(DbPath().c_str());
        return {{"garbage", garbage},
                {"foreign", foreign},
                {"cut in half", whole.substr(0, whole.size() / 2)},
                {"an index that disagrees with its table", mismatch},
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
            prefs.NoticesTold();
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
        if (damage.pipe) {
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

TEST_F(TPrefsDBTest, AMissingFolderIsNeitherMadeNorUsedAndOnlyTheGamesOwnDatabaseSaysSo) {
    KS50::ShutdownFileSystem();
    KS50::SetRootDirectories(Work("user/missing/deeper").c_str(), Work("common").c_str(),
                             Work("desktop").c_str());
    for (bool commitEnabled : {true, false}) {
        SCOPED_TRACE(commitEnabled);
        TPlatformTestEnv::Log().clear();
        {
            TPrefsDB prefs(commitEnabled);
            EXPECT_EQ(prefs.CannotKeep(), commitEnabled);
            EXPECT_FALSE(prefs.LostStoredValues());
            EXPECT_EQ(prefs.GetStrPreference("volume", "5", -1), "5");
            prefs.SetStrPreference("volume", "9", -1, true);
            EXPECT_EQ(prefs.GetStrPreference("volume", "5", -1), "9");
        }
        EXPECT_EQ(LogCount(), commitEnabled ? 1 : 0);
    }
    EXPECT_FALSE(Exists(Work("user/missing")));
}

// Keeps an open that blocks on a pipe in the folder from hanging the suite.
// Wall time only guards the hang: 30 s after it is made, and until Finish,
// the guard keeps opening the pipe's other end, which lets a blocked open
// return; Finish then says so and the test fails.
class TPipeHangGuard {
public:
    explicit TPipeHangGuard(std::string pipe) : mPipe(std::move(pipe)), mThread([this] { Watch(); }) {}
    ~TPipeHangGuard() { Finish(); }
    TPipeHangGuard(const TPipeHangGuard&) = delete;
    TPipeHangGuard& operator=(const TPipeHangGuard&) = delete;

    // True when an open blocked and the guard had to let it go.
    bool Finish() {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mDone = true;
        }
        mWake.notify_all();
        if (mThread.joinable()) mThread.join();
        return mReleased;
    }

private:
    void Watch() {
        std::unique_lock<std::mutex> lock(mMutex);
        if (mWake.wait_for(lock, std::chrono::seconds(30), [this] { return mDone; })) return;
        mReleased = true;
        while (!mDone) {
            lock.unlock();
            const int fd = open(mPipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) close(fd);
            lock.lock();
            mWake.wait_for(lock, std::chrono::milliseconds(100), [this] { return mDone; });
        }
    }

    std::string mPipe;
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mDone = false;
    bool mReleased = false;
    std::thread mThread;
};

// A database with a global value and one user, as a player's folder holds it.
class TPrefsDBFolderTest : public TPrefsDBTest {
protected:
    static std::string ReadFixture(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void MakeDatabase() {
        TPrefsDB prefs(true);
        prefs.SetStrPreference("volume", "7", -1, false);
        prefs.SetStrPreference("name", "Ann", 0, false);
        prefs.SetCurrentUser(0);
    }
    static void ExpectStored(TPrefsDB& prefs) {
        EXPECT_EQ(prefs.GetStrPreference("volume", "none", -1), "7");
        EXPECT_EQ(prefs.GetNumUsers(), 1);
        EXPECT_EQ(prefs.GetStrPreference("name", "", -2), "Ann");
    }
    std::vector<std::string> AsideNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Work("user"))) {
            const std::string name = entry.path().filename().string();
            if (name.find(".damaged") != std::string::npos) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // The database's files in the player's folder, by name.
    std::map<std::string, std::string> PrefsFiles() {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(Work("user"))) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("prefsdb.dat", 0) == 0) files[name] = Slurp("user/" + name);
        }
        return files;
    }
    static std::string LinkTarget(const std::string& path) {
        std::error_code error;
        return std::filesystem::read_symlink(path, error).string();
    }
};

TEST_F(TPrefsDBFolderTest, WhatLiesAtAJournalsNameButIsNoFileGoesWithOneLineAndTheDatabaseIsUsed) {
    Put("elsewhere/journal", "a file outside the player's folder");
    struct TOdd {
        const char* name;
        std::function<void(const std::string&)> place;
        const char* movedTo;  // null: removed
    };
    const TOdd odds[] = {
        {"pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, nullptr},
        {"empty folder", [](const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); }, nullptr},
        {"folder holding a file",
         [](const std::string& path) {
             ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
             std::ofstream(path + "/kept") << "someone's";
         },
         ".damaged"},
        {"link to a file elsewhere",
         [this](const std::string& path) {
             ASSERT_EQ(symlink(Work("elsewhere/journal").c_str(), path.c_str()), 0);
         },
         nullptr},
        {"link to nothing",
         [this](const std::string& path) { ASSERT_EQ(symlink(Work("nothing").c_str(), path.c_str()), 0); },
         nullptr},
        // The game's writes to it would reach the file elsewhere.
        {"hard link to a file elsewhere",
         [this](const std::string& path) {
             ASSERT_EQ(link(Work("elsewhere/journal").c_str(), path.c_str()), 0);
         },
         nullptr},
    };
    for (const char* companion : {"-journal", "-wal", "-shm"}) {
        for (const TOdd& odd : odds) {
            SCOPED_TRACE(std::string(companion) + ": " + odd.name);
            std::filesystem::remove_all(Work("user"));
            std::filesystem::create_directories(Work("user"));
            MakeDatabase();
            const std::string path = DbPath() + companion;
            odd.place(path);
            TPlatformTestEnv::Log().clear();
            TPipeHangGuard guard(path);
            {
                TPrefsDB prefs(true);
                ExpectStored(prefs);
                EXPECT_FALSE(prefs.CannotKeep());
                EXPECT_FALSE(prefs.LostStoredValues());
                EXPECT_EQ(prefs.GetSetAsidePath(), "");
                prefs.SetStrPreference("volume", "8", -1, true);
            }
            ASSERT_EQ(LogCount(), 1);
            EXPECT_NE(TPlatformTestEnv::Log()[0].find(path), std::string::npos) << TPlatformTestEnv::Log()[0];
            struct stat info;
            EXPECT_TRUE(lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode));
            if (odd.movedTo) {
                EXPECT_EQ(Slurp(std::string("user/prefsdb.dat") + companion + odd.movedTo + "/kept"),
                          "someone's");
            }
            EXPECT_EQ(Slurp("elsewhere/journal"), "a file outside the player's folder");
            {
                TPrefsDB again(true);
                EXPECT_EQ(again.GetStrPreference("volume", "none", -1), "8");
            }
            EXPECT_FALSE(guard.Finish()) << "hang guard: an open blocked on the pipe";
        }
    }
}

// The start clears the journal's name; a pipe put there later blocks no read
// or write (the game opens no journal of the file while it runs), and the
// next start clears it with one line.
TEST_F(TPrefsDBFolderTest, APipePutAtTheJournalsNameWhileTheGameRunsBlocksNoReadOrWrite) {
    MakeDatabase();
    const std::string journal = DbPath() + "-journal";
    {
        TPrefsDB prefs(true);
        prefs.SetStrPreference("volume", "8", -1, true);
        ASSERT_EQ(mkfifo(journal.c_str(), 0600), 0);
        TPipeHangGuard guard(journal);
        TPlatformTestEnv::Log().clear();
        EXPECT_EQ(prefs.GetStrPreference("volume", "none", -1), "8");
        prefs.SetStrPreference("volume", "9", -1, true);
        prefs.SetStrPreference("name", "Bob", 0, true);
        EXPECT_EQ(LogCount(), 0);
        EXPECT_FALSE(guard.Finish()) << "hang guard: a read or write blocked on the pipe";
    }
    TPipeHangGuard guard(journal);
    TPlatformTestEnv::Log().clear();
    TPrefsDB prefs(true);
    EXPECT_EQ(LogCount(), 1);
    EXPECT_TRUE(TPlatformTestEnv::Logged("was a pipe, no file; it was removed"));
    EXPECT_FALSE(guard.Finish()) << "hang guard: the start blocked on the pipe";
    EXPECT_EQ(prefs.GetStrPreference("volume", "none", -1), "9");
    EXPECT_EQ(prefs.GetStrPreference("name", "", 0), "Bob");
}

TEST_F(TPrefsDBFolderTest, ALinkAtTheDatabasesNameIsMovedAsideAndWhatItPointsAtIsUntouched) {
    MakeDatabase();
    const std::string database = Slurp("user/prefsdb.dat");
    struct TTarget {
        const char* name;
        std::string bytes;  // empty: the link points at nothing
    };
    const TTarget targets[] = {
        {"another preferences database", database},
        {"a file of another program", "not the game's"},
        {"nothing", ""},
    };
    for (const TTarget& target : targets) {
        SCOPED_TRACE(target.name);
        for (const std::string& name : AsideNames()) std::filesystem::remove(Work("user/" + name));
        std::remove(DbPath().c_str());
        std::filesystem::remove_all(Work("elsewhere"));
        const std::string pointed = Work("elsewhere/prefs.dat");
        if (!target.bytes.empty()) Put("elsewhere/prefs.dat", target.bytes);
        ASSERT_EQ(symlink(pointed.c_str(), DbPath().c_str()), 0);
        TPlatformTestEnv::Log().clear();
        {
            TPrefsDB prefs(true);
            EXPECT_EQ(prefs.GetSetAsidePath(), (DbPath() + ".damaged").c_str());
            EXPECT_TRUE(prefs.LostStoredValues());
            EXPECT_FALSE(prefs.CannotKeep());
            EXPECT_EQ(prefs.GetNumUsers(), 0);
            prefs.NoticesTold();
            prefs.SetStrPreference("volume", "9", -1, true);
            prefs.SetStrPreference("name", "Cy", 0, true);
        }
        ASSERT_EQ(LogCount(), 1);
        EXPECT_NE(TPlatformTestEnv::Log()[0].find("a link"), std::string::npos) << TPlatformTestEnv::Log()[0];
        EXPECT_EQ(LinkTarget(DbPath() + ".damaged"), pointed);
        struct stat info;
        ASSERT_EQ(lstat(DbPath().c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        if (target.bytes.empty()) {
            EXPECT_FALSE(Exists(pointed));
        } else {
            EXPECT_EQ(Slurp("elsewhere/prefs.dat"), target.bytes);
        }
        EXPECT_FALSE(Exists(pointed + "-journal"));
        TPrefsDB again(true);
        EXPECT_EQ(again.GetStrPreference("volume", "none", -1), "9");
        EXPECT_EQ(again.GetSetAsidePath(), "");
    }
}

TEST_F(TPrefsDBFolderTest, AFolderReachedThroughALinkIsUsedInPlace) {
    ASSERT_EQ(symlink(Work("user").c_str(), Work("linked").c_str()), 0);
    KS50::ShutdownFileSystem();
    KS50::SetRootDirectories(Work("linked").c_str(), Work("common").c_str(), Work("desktop").c_str());
    MakeDatabase();
    TPrefsDB prefs(true);
    ExpectStored(prefs);
    EXPECT_FALSE(prefs.CannotKeep());
    EXPECT_EQ(prefs.GetSetAsidePath(), "");
    EXPECT_TRUE(AsideNames().empty());
}

// What can stand where the database should be, and what the game does with
// each: what blocks the place is moved aside when it can be, the oldest file
// kept aside giving way when every name is taken; what cannot be moved leaves
// the session in memory; a folder or disk that takes no writes keeps the
// changes in the session, to be written when it does.
TEST_F(TPrefsDBFolderTest, ADatabaseThatCannotBeUsedIsMovedAsideOrTheSessionKeepsNothingAndSaysSo) {
    std::string garbage(2048, '\0');
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>('!' + i % 90);
    struct TBlocker {
        const char* name;
        std::function<void()> place;
        bool readOnlyFolder;
        bool fullDisk;
        bool lost;          // what the old database held is gone from this session
        bool kept;          // this session's changes reach the disk
        bool memoryOnly;    // nothing is ever written in this session
        const char* aside;  // where the blocker went, or null when it stays
    };
    const auto takeAsideNames = [this](int count) {
        for (int n = 1; n <= count; ++n)
            Put(n == 1 ? "user/prefsdb.dat.damaged" : "user/prefsdb.dat.damaged-" + std::to_string(n),
                "older");
    };
    const std::function<void()> database = [this] { MakeDatabase(); };
    const std::function<void()> damaged = [&] { Put("user/prefsdb.dat", garbage); };
    const TBlocker blockers[] = {
        {"a folder holding a file",
         [this] {
             ASSERT_EQ(mkdir(DbPath().c_str(), 0700), 0);
             Put("user/prefsdb.dat/kept", "someone's");
         },
         false, false, true, true, false, ".damaged"},
        {"a folder holding a file at the journal's name",
         [this] {
             MakeDatabase();
             Put("user/prefsdb.dat-journal/kept", "someone's");
         },
         false, false, false, true, false, "-journal.damaged"},
        {"a damaged file, all but the last aside name taken",
         [&] {
             damaged();
             takeAsideNames(19);
         },
         false, false, true, true, false, ".damaged-20"},
        {"a damaged file beside the journal of a file set aside before",
         [&] {
             damaged();
             Put("user/prefsdb.dat.damaged-journal", "older");
         },
         false, false, true, true, false, ".damaged-2"},
        // The oldest kept aside, the first name's, gives way.
        {"a damaged file, every aside name taken",
         [&] {
             damaged();
             takeAsideNames(20);
         },
         false, false, true, true, false, ".damaged"},
        {"an unreadable file",
         [this] {
             MakeDatabase();
             ASSERT_EQ(chmod(DbPath().c_str(), 0), 0);
         },
         false, false, true, true, false, ".damaged"},
        {"no file in a read-only folder", [] {}, true, false, false, false, false, nullptr},
        {"a database in a read-only folder", database, true, false, false, false, false, nullptr},
        {"a damaged file in a read-only folder", damaged, true, false, true, false, true, nullptr},
        {"no file on a full disk", [] {}, false, true, false, false, false, nullptr},
        {"a database on a full disk", database, false, true, false, false, false, nullptr},
        {"a damaged file on a full disk", damaged, false, true, true, false, false, ".damaged"},
    };
    for (const TBlocker& blocker : blockers) {
        SCOPED_TRACE(blocker.name);
        chmod(Work("user").c_str(), 0700);
        std::filesystem::remove_all(Work("user"));
        std::filesystem::create_directories(Work("user"));
        blocker.place();
        struct stat before;
        const bool present = lstat(DbPath().c_str(), &before) == 0;
        const std::string bytes = present && S_ISREG(before.st_mode) ? Slurp("user/prefsdb.dat") : "";
        const std::vector<std::string> asideBefore = AsideNames();
        if (blocker.readOnlyFolder) {
            ASSERT_EQ(chmod(Work("user").c_str(), 0500), 0);
        }

        // Two starts: the second finds what the first left.
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start);
            TPlatformTestEnv::Log().clear();
            {
                TPermissionsBind bind;
                if (blocker.readOnlyFolder) {
                    ASSERT_FALSE(TPermissionsBind::CanCreateIn(Work("user"))) << "the folder takes writes";
                }
                TFullDisk disk;
                disk.Fill(blocker.fullDisk);
                TPrefsDB prefs(true);
                // What stays in the place is found again, and so is a file set aside
                // with none in its place; a fresh file is not.
                EXPECT_EQ(prefs.LostStoredValues(),
                          start == 1 ? blocker.lost : blocker.lost && !blocker.kept);
                EXPECT_EQ(prefs.CannotKeep(), blocker.memoryOnly);
                prefs.NoticesTold();
                if (!prefs.LostStoredValues() && present && start == 1) ExpectStored(prefs);
                if (start == 2 && blocker.kept) {
                    EXPECT_EQ(prefs.GetStrPreference("volume", "none", -1), "3");
                }
                prefs.SetStrPreference("volume", "3", -1, true);
                EXPECT_EQ(prefs.GetStrPreference("volume", "none", -1), "3");
            }
            if (start == 1) {
                ASSERT_FALSE(TPlatformTestEnv::Log().empty());
                EXPECT_LE(LogCount(), 2);
                for (const std::string& line : TPlatformTestEnv::Log())
                    EXPECT_NE(line.find(DbPath()), std::string::npos) << line;
                if (blocker.memoryOnly) {
                    EXPECT_TRUE(TPlatformTestEnv::Logged("kept in memory only"));
                } else if (!blocker.kept) {
                    EXPECT_TRUE(TPlatformTestEnv::Logged("could not be written"));
                    EXPECT_FALSE(TPlatformTestEnv::Logged("kept in memory only"));
                }
            }
        }
        chmod(Work("user").c_str(), 0700);

        std::vector<std::string> expectedAside = asideBefore;
        if (blocker.aside) expectedAside.push_back(std::string("prefsdb.dat") + blocker.aside);
        std::sort(expectedAside.begin(), expectedAside.end());
        expectedAside.erase(std::unique(expectedAside.begin(), expectedAside.end()), expectedAside.end());
        EXPECT_EQ(AsideNames(), expectedAside) << "one aside name at most, and only at the first start";
        if (blocker.aside) {
            const std::string aside = DbPath() + blocker.aside;
            if (std::filesystem::is_directory(aside)) {
                EXPECT_EQ(ReadFixture(aside + "/kept"), "someone's");
            } else {
                EXPECT_EQ(ReadFixture(aside), bytes);
            }
        }
        if (!blocker.kept) {
            if (present && !blocker.aside) {
                EXPECT_EQ(ReadFixture(DbPath()), bytes) << "what could not be moved stays as it was";
            } else {
                EXPECT_FALSE(Exists(DbPath())) << "a file made and never committed";
            }
        }
        if (blocker.kept) {
            TPrefsDB prefs(true);
            EXPECT_EQ(prefs.GetStrPreference("volume", "none", -1), "3");
        }
    }
    chmod(Work("user").c_str(), 0700);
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

// A commit that fails on a full disk is logged once, with its cause; the
// session keeps the change, and the next commit that can makes it, and says so.
TEST_F(TPrefsDBTest, AWriteOnAFullDiskIsLoggedOnceWithItsCauseAndMadeByTheNextCommit) {
    TFullDisk disk;
    {
        TPrefsDB prefs(true);
        prefs.SetStrPreference("kept", "1", -1, true);
        TPlatformTestEnv::Log().clear();
        disk.Fill(true);
        prefs.SetStrPreference("waited", "2", -1, true);
        ASSERT_EQ(LogCount(), 1);
        EXPECT_TRUE(TPlatformTestEnv::Logged("could not be written (No space left on device)"));
        EXPECT_EQ(prefs.GetStrPreference("waited", "none", -1), "2");
        EXPECT_EQ(prefs.GetChangesNotKept(), 1);
        prefs.SetStrPreference("again", "2", -1, true);
        EXPECT_EQ(prefs.GetChangesNotKept(), 2);
        EXPECT_EQ(LogCount(), 1) << "a run of failures is logged once";
        disk.Fill(false);
        prefs.SetStrPreference("later", "3", -1, true);
        EXPECT_EQ(LogCount(), 2);
        EXPECT_TRUE(TPlatformTestEnv::Logged("was written again"));
        EXPECT_EQ(prefs.GetLastWriteError(), 0);
    }
    TPrefsDB prefs(true);
    EXPECT_EQ(prefs.GetStrPreference("kept", "none", -1), "1");
    EXPECT_EQ(prefs.GetStrPreference("waited", "none", -1), "2");
    EXPECT_EQ(prefs.GetStrPreference("later", "none", -1), "3");
}

// The player's folder as a first start cut short leaves it: killed at each
// step of its first write, or, by an earlier version, in SQLite's first
// commit (an empty file, with another database's log beside it, or a file
// whose commit its journal undoes). None of it was ever a list of players:
// the next start is a fresh one, told nothing, keeping nothing aside.
TEST_F(TPrefsDBFolderTest, AFirstStartCutShortIsAFreshStartWithoutANotice) {
    struct TCut {
        const char* name;
        std::function<void()> cut;
    };
    using TStep = KS50::TPrefsFileKeeper::TStep;
    const auto killedAt = [](TStep step) {
        return [step] {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                KS50::TPrefsFileKeeper::SetStepHook([step](TStep now) {
                    if (now == step) raise(SIGKILL);
                    return 0;
                });
                TPrefsDB prefs(true);
                _exit(3);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status)) << "killed in its first write";
        };
    };
    const TCut cuts[] = {
        {"killed before its first file is written", killedAt(KS50::TPrefsFileKeeper::kWriteNew)},
        {"killed before its first file is flushed", killedAt(KS50::TPrefsFileKeeper::kFlushNew)},
        {"killed before its first file is swapped in", killedAt(KS50::TPrefsFileKeeper::kSwapIn)},
        {"an empty file", [this] { Put("user/prefsdb.dat", ""); }},
        {"an empty file with another database's log beside it",
         [this] {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(Work("elsewhere/w.dat").c_str(), &db), SQLITE_OK);
             ASSERT_EQ(
                 sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE t(x); INSERT INTO t VALUES(1);",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
             Put("user/prefsdb.dat-wal", Slurp("elsewhere/w.dat-wal"));
             sqlite3_close(db);
             Put("user/prefsdb.dat", "");
             ASSERT_GT(Slurp("user/prefsdb.dat-wal").size(), 33u);
         }},
        {"SQLite's first commit killed half-way",
         [this] {
             const pid_t child = fork();
             ASSERT_GE(child, 0);
             if (child == 0) {
                 sqlite3* db = nullptr;
                 sqlite3_open(DbPath().c_str(), &db);
                 sqlite3_exec(
                     db,
                     "PRAGMA cache_size = 1; BEGIN; CREATE TABLE metaglobals(key TEXT PRIMARY KEY, value "
                     "BLOB); INSERT INTO metaglobals VALUES('pad', zeroblob(20000));",
                     nullptr, nullptr, nullptr);
                 _exit(0);
             }
             int status = 0;
             ASSERT_EQ(waitpid(child, &status, 0), child);
             ASSERT_GT(Slurp("user/prefsdb.dat-journal").size(), 0u);
         }},
    };
    for (const TCut& cut : cuts) {
        SCOPED_TRACE(cut.name);
        std::filesystem::remove_all(Work("user"));
        std::filesystem::remove_all(Work("elsewhere"));
        std::filesystem::create_directories(Work("user"));
        std::filesystem::create_directories(Work("elsewhere"));
        cut.cut();
        TPlatformTestEnv::Log().clear();
        {
            TPrefsDB prefs(true);
            EXPECT_FALSE(prefs.LostStoredValues());
            EXPECT_FALSE(prefs.CannotKeep());
            EXPECT_EQ(prefs.GetSetAsidePath(), "");
            EXPECT_EQ(prefs.GetReplacedAsidePath(), "");
            EXPECT_EQ(prefs.GetNumUsers(), 0);
            prefs.SetStrPreference("name", "Ann", 0, true);
        }
        for (const std::string& line : TPlatformTestEnv::Log())
            EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
        EXPECT_TRUE(AsideNames().empty());
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(Work("user")))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"prefsdb.dat"}) << "no journal or new file is left";
        TPrefsDB again(true);
        EXPECT_EQ(again.GetStrPreference("name", "", 0), "Ann");
    }
}

// What cannot be written is counted each time and handed on once for each
// run of failures; the session keeps what it made, and every later commit,
// the last one included, tries again.
TEST_F(TPrefsDBFolderTest, AChangeThatCannotBeKeptIsHandedOnAndKeptInTheSession) {
    enum TBlock { kFullDisk, kReadOnlyFolder, kFolderInTheWay };
    struct TCase {
        const char* name;
        TBlock block;
        bool keptByTheLastCommit;  // the way is clear again when the game ends
    };
    const TCase cases[] = {
        {"a full disk, with room at the end", kFullDisk, true},
        {"a read-only folder, writable at the end", kReadOnlyFolder, true},
        {"a folder that cannot be moved aside in the place of a file moved away", kFolderInTheWay, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        chmod(Work("user").c_str(), 0700);
        std::filesystem::remove_all(Work("user"));
        std::filesystem::create_directories(Work("user"));
        MakeDatabase();
        int told = 0;
        {
            TFullDisk disk;
            TPermissionsBind bind;
            TPrefsDB prefs(true);
            prefs.SetChangeNotKeptHandler([&told] { ++told; });
            if (c.block == kFullDisk) {
                disk.Fill(true);
            } else if (c.block == kReadOnlyFolder) {
                ASSERT_EQ(chmod(Work("user").c_str(), 0500), 0);
            } else {
                ASSERT_EQ(std::rename(DbPath().c_str(), Work("user/moved").c_str()), 0);
                ASSERT_EQ(mkdir(DbPath().c_str(), 0700), 0);
                ASSERT_EQ(chmod(Work("user").c_str(), 0500), 0);
            }
            prefs.SetStrPreference("name", "Bea", 1, true);
            prefs.SetStrPreference("volume", "2", -1, true);
            EXPECT_EQ(prefs.GetChangesNotKept(), 2);
            EXPECT_EQ(told, 1) << "once for the run of failures";
            EXPECT_NE(prefs.GetLastWriteError(), 0);
            EXPECT_EQ(prefs.GetNumUsers(), 2) << "the session keeps what it made";
            EXPECT_EQ(prefs.GetStrPreference("name", "", -2), "Ann");
            if (c.keptByTheLastCommit) {
                disk.Fill(false);
                ASSERT_EQ(chmod(Work("user").c_str(), 0700), 0);
            }
            told = 0;
        }
        EXPECT_EQ(told, 0) << "nobody is told at the close";
        if (c.block == kFolderInTheWay) {
            ASSERT_EQ(chmod(Work("user").c_str(), 0700), 0);
            std::filesystem::remove(DbPath());
            ASSERT_EQ(std::rename(Work("user/moved").c_str(), DbPath().c_str()), 0);
        }
        TPrefsDB again(true);
        EXPECT_EQ(again.GetNumUsers(), c.keptByTheLastCommit ? 2 : 1);
        EXPECT_EQ(again.GetStrPreference("name", "", 0), "Ann");
    }
}

// The last commit tells what it could not keep, and nothing is written after it.
TEST_F(TPrefsDBFolderTest, TheLastCommitSaysWhetherEveryChangeIsKept) {
    MakeDatabase();
    {
        TFullDisk disk;
        TPrefsDB prefs(true);
        prefs.SetStrPreference("name", "Bea", 1, false);
        EXPECT_EQ(prefs.CommitLast(), 0);
        prefs.SetStrPreference("name", "Cy", 2, true);
    }
    {
        TPrefsDB prefs(true);
        EXPECT_EQ(prefs.GetNumUsers(), 2) << "nothing is written after the last commit";
        TFullDisk disk;
        disk.Fill(true);
        prefs.SetStrPreference("name", "Cy", 2, false);
        EXPECT_EQ(prefs.CommitLast(), ENOSPC);
    }
    TPrefsDB again(true);
    EXPECT_EQ(again.GetNumUsers(), 2);
}

// What other programs leave beside the game's own list that SQLite would not
// play into it (a journal whose header was zeroed, an empty log) or a switch
// of the list to a log with nothing else changed, at the start or while the
// game runs: the list is still the game's, nothing is set aside, nothing is
// told, and every player stays.
TEST_F(TPrefsDBFolderTest, WhatLeavesTheGamesOwnListAsItWasIsNoOtherFile) {
    const auto switchToLog = [this] {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    };
    struct TCase {
        const char* name;
        std::function<void()> put;
    };
    const TCase cases[] = {
        {"switched to a write-ahead log", switchToLog},
        {"a journal whose header was zeroed",
         [this] { Put("user/prefsdb.dat-journal", std::string(512, '\0')); }},
        {"an empty log", [this] { Put("user/prefsdb.dat-wal", ""); }},
    };
    for (const TCase& c : cases) {
        for (bool running : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (running ? ", while the game runs" : ", before the start"));
            std::filesystem::remove_all(Work("user"));
            std::filesystem::create_directories(Work("user"));
            MakeDatabase();
            if (!running) c.put();
            TPlatformTestEnv::Log().clear();
            std::vector<std::string> told;
            {
                TPrefsDB prefs(true);
                prefs.SetReplacedHandler([&told](const str& aside) {
                    told.push_back(aside.c_str());
                    return true;
                });
                ExpectStored(prefs);
                if (running) c.put();
                prefs.SetStrPreference("name", "Bea", 1, true);
                EXPECT_EQ(prefs.GetReplacedAsidePath(), "");
                EXPECT_FALSE(prefs.LostStoredValues());
            }
            for (const std::string& line : TPlatformTestEnv::Log())
                EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
            EXPECT_TRUE(told.empty());
            EXPECT_TRUE(AsideNames().empty());
            TPrefsDB again(true);
            EXPECT_EQ(again.GetNumUsers(), 2);
            EXPECT_EQ(again.GetStrPreference("name", "", 1), "Bea");
            EXPECT_EQ(again.GetStrPreference("volume", "none", -1), "7");
        }
    }
}

// A journal with a second name elsewhere (a backup's hard link) is never
// written: a journal SQLite would play is played at the start, its bytes left
// under the other name; one that holds nothing goes at the next start.
TEST_F(TPrefsDBFolderTest, AJournalLinkedFromElsewhereIsPlayedOrRemovedButNeverWritten) {
    // The game's list as a commit killed half-way leaves it.
    const auto killInACommit = [this] {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            sqlite3* db = nullptr;
            sqlite3_open(DbPath().c_str(), &db);
            sqlite3_exec(
                db,
                "PRAGMA cache_size = 1; BEGIN; INSERT INTO metaglobals VALUES('pad', zeroblob(20000));"
                "DELETE FROM user_values;",
                nullptr, nullptr, nullptr);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
    };
    {
        SCOPED_TRACE("a journal to play, linked from a backup");
        MakeDatabase();
        // A list as the earlier version wrote it, in place: no mark of a whole write.
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db, "PRAGMA application_id = 0", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        killInACommit();
        const std::string journal = Slurp("user/prefsdb.dat-journal");
        ASSERT_GT(journal.size(), 512u);
        ASSERT_EQ(link((DbPath() + "-journal").c_str(), Work("elsewhere-backup").c_str()), 0);
        {
            TPrefsDB prefs(true);
            ExpectStored(prefs);
            EXPECT_FALSE(prefs.LostStoredValues());
        }
        EXPECT_EQ(Slurp("elsewhere-backup"), journal);
        EXPECT_TRUE(AsideNames().empty());
        std::remove(Work("elsewhere-backup").c_str());
    }
    {
        SCOPED_TRACE("a link made while the game runs");
        std::filesystem::remove_all(Work("user"));
        std::filesystem::create_directories(Work("user"));
        Put("elsewhere/outside", "");
        MakeDatabase();
        {
            TPrefsDB prefs(true);
            ASSERT_EQ(link(Work("elsewhere/outside").c_str(), (DbPath() + "-journal").c_str()), 0);
            prefs.SetStrPreference("name", "Bea", 1, true);
            EXPECT_EQ(prefs.GetChangesNotKept(), 0);
        }
        TPrefsDB again(true);
        EXPECT_EQ(again.GetStrPreference("name", "", 1), "Bea");
        EXPECT_EQ(Slurp("elsewhere/outside"), "") << "nothing of the game's is written elsewhere";
        EXPECT_FALSE(Exists(DbPath() + "-journal"));
    }
}

// A program that puts copies of one file at the name again and again (a
// backup tool restoring the same copy) leaves one of them aside, however
// often; the game's list is at the name at the end.
TEST_F(TPrefsDBFolderTest, CopiesOfOneFilePutAtTheNameAgainAndAgainAreKeptAsideOnce) {
    {
        TPrefsDB prefs(true);
        prefs.SetStrPreference("name", "Someone", 0, false);
    }
    const std::string theirs = Slurp("user/prefsdb.dat");
    std::filesystem::remove(DbPath());
    MakeDatabase();
    {
        TPrefsDB prefs(true);
        // More copies than there are names to keep them under.
        for (int round = 0; round < 25; ++round) {
            Put("elsewhere/next", theirs);
            ASSERT_EQ(std::rename(Work("elsewhere/next").c_str(), DbPath().c_str()), 0);
            prefs.SetIntPreference("round", round, -1, true);
        }
        EXPECT_FALSE(prefs.CannotKeep());
        EXPECT_EQ(prefs.GetChangesNotKept(), 0);
    }
    EXPECT_EQ(AsideNames(), std::vector<std::string>{"prefsdb.dat.damaged"});
    EXPECT_EQ(Slurp("user/prefsdb.dat.damaged"), theirs);
    TPrefsDB again(true);
    EXPECT_EQ(again.GetIntPreference("round", -1, -1), 24);
}

// The game's list is only ever replaced whole, and what is the game's is told
// by what it holds. Each route plays one session on ada and bob's list (zed
// and his option are made and kept, then whatever the route does, then one
// last change, then the end) and ends in two starts that list exactly the
// game's players with their options: what was at the name and is no list of
// the game's is kept aside byte for byte (with its journal or log), the player
// is told once of it, and a copy of the game's own list is neither kept nor
// told of, whatever its inode, mode, second name or journal mode.
TEST_F(TPrefsDBFolderTest, TheGamesListIsOnlyEverReplacedWholeAndACopyOfItIsTheGamesOwn) {
    using TStep = KS50::TPrefsFileKeeper::TStep;
    std::function<int(TStep)> onStep;
    // A file system that refuses to exchange two names (what is at the name is
    // looked at before the rename), and one that refuses links too (a memory card's).
    enum TSystem { kExchanges, kNoExchange, kNoLinks };
    TSystem system = kExchanges;
    KS50::TPrefsFileKeeper::SetStepHook([&](TStep step) {
        // A copy: a step's own hook may take itself away.
        const std::function<int(TStep)> now = onStep;
        const int answer = now ? now(step) : 0;
        if (answer != 0) return answer;
        if (system != kExchanges && step == KS50::TPrefsFileKeeper::kExchange) return EINVAL;
        if (system == kNoLinks && step == KS50::TPrefsFileKeeper::kLink) return EPERM;
        return 0;
    });
    struct TStepHookReset {
        ~TStepHookReset() { KS50::TPrefsFileKeeper::SetStepHook(nullptr); }
    } stepHookReset;

    const auto makePlayers = [this](std::vector<const char*> names) {
        chmod(Work("user").c_str(), 0700);
        std::filesystem::remove_all(Work("user"));
        std::filesystem::remove_all(Work("user.old"));
        std::filesystem::create_directories(Work("user"));
        {
            TPrefsDB prefs(true);
            for (size_t i = 0; i < names.size(); ++i)
                prefs.SetStrPreference("name", names[i], static_cast<int>(i), false);
            prefs.SetCurrentUser(0);
        }
        return Slurp("user/prefsdb.dat");
    };
    // Another player's list, and 25 lists of players of their own.
    const std::string other = makePlayers({"carl", "dora", "eve"});
    std::vector<std::string> lists;
    for (int i = 0; i < 25; ++i) {
        const std::string name = "p" + std::to_string(i);
        lists.push_back(makePlayers({name.c_str()}));
    }
    const std::string garbage(3000, 'x');
    // A process killed inside an SQLite commit of path: its pages written,
    // their old contents in a hot journal beside it.
    const auto killInACommit = [](const std::string& path,
                                  const char* statements =
                                      "PRAGMA cache_size = 1; BEGIN; INSERT INTO metaglobals VALUES('pad', "
                                      "zeroblob(20000)); UPDATE users SET install = install; UPDATE user_values "
                                      "SET value = zeroblob(300);",
                                  bool atItsJournalsEnd = false) {
        const pid_t child = fork();
        if (child == 0) {
            if (atItsJournalsEnd) {
                // Killed as the commit, whole in the file, would remove its journal.
                static sqlite3_vfs killer = *sqlite3_vfs_find(nullptr);
                killer.zName = "killed-at-the-journal's-end";
                killer.xDelete = [](sqlite3_vfs*, const char*, int) {
                    raise(SIGKILL);
                    return SQLITE_OK;
                };
                sqlite3_vfs_register(&killer, 1);
            }
            sqlite3* db = nullptr;
            sqlite3_open(path.c_str(), &db);
            sqlite3_exec(db, statements, nullptr, nullptr, nullptr);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
    };
    std::filesystem::create_directories(Work("elsewhere"));
    std::map<std::string, std::string> killed;
    {
        Put("elsewhere/killed.dat", other);
        killInACommit(Work("elsewhere/killed.dat"));
        killed = {{"", Slurp("elsewhere/killed.dat")}, {"-journal", Slurp("elsewhere/killed.dat-journal")}};
        ASSERT_GT(killed["-journal"].size(), 512u);
        ASSERT_NE(killed[""], other) << "the killed commit wrote pages into the file";
    }
    // The journal of a commit whose cache spilled twice before it changed the
    // first page: that page's old contents lie in its third segment.
    std::string spilledJournal;
    {
        Put("elsewhere/spilled.dat", other);
        killInACommit(Work("elsewhere/spilled.dat"),
                      "PRAGMA cache_size = 2; BEGIN; DELETE FROM user_values; DELETE FROM users;"
                      "CREATE TABLE junk(b); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                      "WHERE i < 300) INSERT INTO junk SELECT zeroblob(1000) FROM n;");
        spilledJournal = Slurp("elsewhere/spilled.dat-journal");
        // Segments by their headers, each at a sector's start: the first holds no record of page 1.
        const auto read32 = [&](size_t at) {
            uint32_t value = 0;
            for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(spilledJournal[at + i]);
            return value;
        };
        ASSERT_GT(spilledJournal.size(), 28u);
        const size_t sector = read32(20);
        const size_t page = read32(24);
        const size_t records = read32(8);
        ASSERT_GT(spilledJournal.size(), sector + records * (page + 8)) << "more than one segment";
        for (size_t i = 0; i < records; ++i) {
            ASSERT_NE(read32(sector + i * (page + 8)), 1u);
        }
    }
    // Another player's list with changes in its write-ahead log, and a log's header alone.
    std::map<std::string, std::string> logged;
    std::string logHeader;
    {
        Put("elsewhere/logged.dat", other);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Work("elsewhere/logged.dat").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode = WAL; INSERT INTO metaglobals VALUES('pad', x'01');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        logged = {{"", Slurp("elsewhere/logged.dat")}, {"-wal", Slurp("elsewhere/logged.dat-wal")}};
        sqlite3_close(db);
        ASSERT_GT(logged["-wal"].size(), 33u);
        logHeader = logged["-wal"].substr(0, 32);
    }
    std::filesystem::remove_all(Work("elsewhere"));

    // Put at the name as sync tools do: a new file renamed over it, journals first.
    const auto renameOver = [this](const std::map<std::string, std::string>& files) {
        for (auto file = files.rbegin(); file != files.rend(); ++file) {
            Put("elsewhere/next", file->second);
            ASSERT_EQ(std::rename(Work("elsewhere/next").c_str(), (DbPath() + file->first).c_str()), 0);
        }
    };
    // A change in place as another program makes it: a global copied under a key of its own.
    const auto copyGlobal = [](const char* to, const char* from) {
        return std::string("INSERT INTO globals(install, key, value) SELECT install, '") + to +
               "', value FROM globals WHERE key = '" + from + "'";
    };
    const auto sql = [this](const char* statements) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    };
    // Another program's connection held across the rest of the session.
    sqlite3* held = nullptr;
    const auto hold = [this, &held](const char* statements) {
        ASSERT_EQ(sqlite3_open(DbPath().c_str(), &held), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(held, statements, nullptr, nullptr, nullptr), SQLITE_OK);
    };
    const auto heldUsers = [&held] {
        sqlite3_stmt* count = nullptr;
        int users = -1;
        if (sqlite3_prepare_v2(held, "SELECT count(*) FROM users", -1, &count, nullptr) == SQLITE_OK &&
            sqlite3_step(count) == SQLITE_ROW)
            users = sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
        return users;
    };
    const auto release = [&held] {
        sqlite3_exec(held, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(held);
        held = nullptr;
    };
    // A sync tool that copies what is at the name and renames the copy over
    // it, as fast as it can; the test waits for a number of its copies.
    std::atomic<bool> copying{false};
    std::atomic<int> copies{0};
    std::thread copier;
    const auto waitForCopies = [&copies](int more) {
        // Wall time only guards a copier that stopped: 60 s.
        const int until = copies + more;
        for (int i = 0; i < 60000 && copies < until; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GE(copies.load(), until) << "hang guard: the copier stopped";
    };
    std::string copied;  // what a route put there that the game's file held
    bool full = false;

    enum TLast { kKept, kLost, kMayBeLost };
    using TKept = std::vector<std::map<std::string, std::string>>;
    struct TRoute {
        const char* name;
        std::function<void()> before;           // on ada and bob's list, before the session
        std::function<void(TPrefsDB&)> during;  // once zed and his option are kept
        std::function<void()> atEnd;            // after the last change
        std::function<void()> after;            // once the session is over
        int killAt = -1;                        // the session is killed before this step of the last write
        TLast last = kKept;                     // the last change at the next start
        std::function<TKept()> kept;            // what is kept aside, by suffix, read as the route ends
        int replaced = 0;                       // the player is told another file took the place
        int notKept = 0;                        // the player is told a write failed
        bool byExchange = false;                // it needs links (which the exchange comes with)
        std::function<void()> beforeKill;       // just before the kill
        bool killAtStart = false;               // killAt is a step of the session's first write, at its start
        bool repair = false;                    // the list is lost: the start lists ada and bob from their saves
        std::vector<std::string> names;         // the players at the next start, when not ada, bob and zed
        int lost = 0;                           // the next starts tell the list was lost
        std::function<void(TPrefsDB&, int)> check;  // at each of the next starts, by its number
        std::function<void()> end;              // once the next starts are over
        bool unseen = false;                    // the session ends before the player sees what its start tells
        bool killAfterTold = false;             // killAt is a step of the first write after the start told
        std::function<void()> started;          // right after the session's start, before anything is told
    };
    const std::map<std::string, std::string> otherFile = {{"", other}};
    const auto killAt = [](TStep step, TLast last) {
        TRoute route;
        route.killAt = step;
        route.last = last;
        return route;
    };
    std::vector<TRoute> routes;
    const auto add = [&routes](const char* name, TRoute route) {
        route.name = name;
        routes.push_back(std::move(route));
    };
    // A whole list of the game's that a kill kept from the name takes it at the next start.
    add("killed before the new file is written", killAt(KS50::TPrefsFileKeeper::kWriteNew, kLost));
    add("killed before the new file is flushed", killAt(KS50::TPrefsFileKeeper::kFlushNew, kKept));
    add("killed before the swap", killAt(KS50::TPrefsFileKeeper::kSwapIn, kKept));
    {
        TRoute route = killAt(KS50::TPrefsFileKeeper::kExchange, kKept);
        route.byExchange = true;
        add("killed before the exchange", route);
    }
    {
        TRoute route = killAt(KS50::TPrefsFileKeeper::kSwapIn, kKept);
        route.beforeKill = [&] { renameOver(otherFile); };
        route.kept = [&] { return TKept{otherFile}; };
        route.replaced = 1;
        add("another player's list renamed over it, the game killed after its new list was flushed", route);
    }
    {
        TRoute route = killAt(KS50::TPrefsFileKeeper::kTakenOut, kKept);
        route.during = [&](TPrefsDB&) {
            onStep = [&, once = std::make_shared<bool>(true)](TStep step) {
                if (step == KS50::TPrefsFileKeeper::kSwapIn && *once) {
                    *once = false;
                    renameOver(otherFile);
                }
                return 0;
            };
        };
        route.kept = [&] { return TKept{otherFile}; };
        route.replaced = 1;
        add("another player's list renamed over it, the game killed just after the swap", route);
    }
    const std::pair<TStep, const char*> repairSteps[] = {
        {KS50::TPrefsFileKeeper::kWriteNew,
         "the start listing the players again from their saves, killed before its list is written"},
        {KS50::TPrefsFileKeeper::kFlushNew,
         "the start listing the players again from their saves, killed before its list is flushed"},
        {KS50::TPrefsFileKeeper::kSwapIn,
         "the start listing the players again from their saves, killed before its list is swapped in"},
        {KS50::TPrefsFileKeeper::kLink,
         "the start listing the players again from their saves, killed before its list is linked"},
        {KS50::TPrefsFileKeeper::kFlushFolder,
         "the start listing the players again from their saves, killed before the folder is flushed"},
    };
    for (const auto& repairStep : repairSteps) {
        // The list lost beside the players' saves: they are listed again in the start's one write.
        TRoute route = killAt(repairStep.first, kLost);
        route.killAtStart = true;
        route.repair = true;
        route.before = [&] { renameOver({{"", garbage}}); };
        route.names = {"ada", "bob"};
        route.lost = 1;
        route.kept = [&] { return TKept{{{"", garbage}}}; };
        add(repairStep.second, route);
    }
    {
        // Nothing was read: a file that is no list is not taken for the list read.
        TRoute route;
        route.before = [&] { ASSERT_EQ(std::remove(DbPath().c_str()), 0); };
        route.during = [&](TPrefsDB&) { renameOver({{"", garbage}}); };
        route.names = {"", "", "zed"};
        route.kept = [&] { return TKept{{{"", garbage}}}; };
        route.replaced = 1;
        add("a first start, then garbage renamed over it", route);
    }
    {
        TRoute route;
        route.during = [&](TPrefsDB& prefs) {
            onStep = [&full](TStep step) {
                return full && step == KS50::TPrefsFileKeeper::kWriteNew ? ENOSPC : 0;
            };
            for (const char* volume : {"8", "9"}) {
                full = true;
                prefs.SetStrPreference("volume", volume, -1, true);
                prefs.SetStrPreference("round", volume, -1, true);
                full = false;
                prefs.SetStrPreference("volume", "7", -1, true);
                EXPECT_EQ(prefs.GetLastWriteError(), 0);
            }
        };
        route.notKept = 2;
        add("the disk full at two writes, then room, twice", route);
    }
    {
        // What an exchange took out would lie under the write's own name.
        TRoute route = killAt(KS50::TPrefsFileKeeper::kTakenOut, kKept);
        route.during = [&](TPrefsDB&) {
            onStep = [](TStep step) { return step == KS50::TPrefsFileKeeper::kLink ? EPERM : 0; };
            renameOver(otherFile);
        };
        route.kept = [&] { return TKept{otherFile}; };
        route.replaced = 1;
        add("links refused where exchange is not, killed once what was at the name is taken out", route);
    }
    {
        TRoute route;
        route.after = [&] {
            Put("user/prefsdb.dat-wal", "");
            Put("user/prefsdb.dat-shm", std::string(32768, '\0'));
        };
        route.check = [this](TPrefsDB&, int start) {
            if (start == 1) {
                EXPECT_TRUE(Exists(DbPath() + "-wal")) << "a reader's log is left to it";
            }
        };
        add("an empty log beside another program's log memory at the start", route);
    }
    {
        TRoute route;
        route.repair = true;
        route.before = [&] { sql("DELETE FROM user_values; DELETE FROM users"); };
        // In the start's own write, not left to a later one.
        route.started = [this] {
            EXPECT_EQ(Query("SELECT id FROM users").size(), 2u) << "the file lists the players again";
        };
        route.lost = 1;
        add("a list without players beside the players' saves", route);
    }
    add("killed before the folder is flushed", killAt(KS50::TPrefsFileKeeper::kFlushFolder, kKept));
    {
        TRoute route;
        route.during = [&](TPrefsDB&) {
            copying = true;
            copier = std::thread([&] {
                while (copying) {
                    std::ifstream in(DbPath(), std::ios::binary);
                    const std::string bytes((std::istreambuf_iterator<char>(in)),
                                            std::istreambuf_iterator<char>());
                    if (!in.good() && !in.eof()) continue;
                    { std::ofstream(Work("elsewhere/sync"), std::ios::binary | std::ios::trunc) << bytes; }
                    if (std::rename(Work("elsewhere/sync").c_str(), DbPath().c_str()) == 0) ++copies;
                }
            });
            waitForCopies(3);
        };
        // Through the end: copies go on across the last commit and after it.
        route.atEnd = [&] { waitForCopies(3); };
        route.after = [&] {
            waitForCopies(3);
            copying = false;
            copier.join();
        };
        route.last = kMayBeLost;
        add("a copier renaming copies over it as fast as it can, through the end", route);
    }
    {
        TRoute route;
        route.during = [&](TPrefsDB&) {
            copied = Slurp("user/prefsdb.dat");
            renameOver({{"", copied}});
        };
        add("a byte-identical copy renamed over it", route);
    }
    {
        TRoute route;
        route.before = [&] { copied = Slurp("user/prefsdb.dat"); };
        route.during = [&](TPrefsDB&) { renameOver({{"", copied}}); };
        add("a copy of the list the session read renamed over it", route);
    }
    {
        TRoute route;
        route.during = [&](TPrefsDB&) {
            copied = Slurp("user/prefsdb.dat");
            ASSERT_EQ(link(DbPath().c_str(), Work("elsewhere/snapshot").c_str()), 0);
        };
        route.after = [&] { EXPECT_EQ(Slurp("elsewhere/snapshot"), copied) << "the snapshot is as it was"; };
        add("a hard-link snapshot", route);
    }
    {
        TRoute route;
        route.during = [&](TPrefsDB&) { ASSERT_EQ(chmod(DbPath().c_str(), 0400), 0); };
        route.last = kLost;
        route.notKept = 1;
        add("made read-only by its owner: left as it is", route);
    }
    {
        TRoute route;
        route.during = [&](TPrefsDB&) { ASSERT_EQ(chmod(DbPath().c_str(), 0600), 0); };
        route.after = [&] {
            struct stat info;
            ASSERT_EQ(stat(DbPath().c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0600u) << "the list stays private";
        };
        add("made private", route);
    }
    {
        TRoute route;
        route.during = [&](TPrefsDB&) { hold("BEGIN IMMEDIATE"); };
        route.after = release;
        add("another program's write lock held across the end", route);
    }
    {
        TRoute route;
        route.during = [&](TPrefsDB&) { hold("BEGIN; SELECT count(*) FROM users"); };
        route.after = [&] {
            EXPECT_EQ(heldUsers(), 3) << "the reader reads on what it read";
            release();
        };
        add("a reader's lock held across the end", route);
    }
    {
        TRoute route;
        route.during = [&](TPrefsDB&) {
            hold("PRAGMA journal_mode = WAL; BEGIN; SELECT count(*) FROM users");
        };
        route.after = [&] {
            EXPECT_EQ(heldUsers(), 3) << "the reader reads on what it read";
            release();
        };
        add("a reader through its own log held across the end", route);
    }
    {
        TRoute route;
        route.during = [&](TPrefsDB&) {
            Put("user/prefsdb.dat-wal", logHeader);
            Put("user/prefsdb.dat-shm", std::string(32768, '\0'));
        };
        // It belonged to the file the write took out, and went with it.
        route.after = [&] { EXPECT_FALSE(Exists(DbPath() + "-wal")) << "the log is beside the game's new list"; };
        add("a log of 32 bytes, its header alone, beside it", route);
    }
    {
        TRoute route;
        route.during = [&](TPrefsDB&) { Put("user/prefsdb.dat-journal", std::string(4096, '\0')); };
        // Were it left, another program's commit cut short later would make it one to play into the new list.
        route.after = [&] {
            EXPECT_FALSE(Exists(DbPath() + "-journal")) << "the journal is beside the game's new list";
        };
        add("a journal of another program's commit under way, its header still zeroed", route);
    }
    {
        TRoute route = killAt(KS50::TPrefsFileKeeper::kTakenOut, kKept);
        route.during = [&](TPrefsDB&) { renameOver(killed); };
        route.kept = [&] { return TKept{killed}; };
        route.replaced = 1;
        add("another player's list with a live journal, the game killed before it looked at what it took out",
            route);
    }
    {
        TRoute route;
        route.during = [&](TPrefsDB&) {
            copied = Slurp("user/prefsdb.dat");
            Put("user/prefsdb.dat-wal", logHeader + "x");
        };
        route.kept = [&] { return TKept{{{"", copied}, {"-wal", logHeader + "x"}}}; };
        route.replaced = 1;
        add("a log of 33 bytes beside it", route);
    }
    {
        TRoute route;
        route.before = [&] {
            // A list as the earlier version wrote it, in place: no mark of a whole write.
            sql("PRAGMA application_id = 0");
            killInACommit(DbPath());
        };
        route.after = [&] { EXPECT_FALSE(Exists(DbPath() + "-journal")); };
        add("a hot journal of a commit killed by an earlier version, at the start", route);
    }
    {
        // SQLite makes no journal beside a file that was moved, but one may
        // still come there (copied back with the list, say): one the game's
        // whole writes did not leave is not played into them.
        TRoute route;
        route.after = [&] { Put("user/prefsdb.dat-journal", killed["-journal"]); };
        route.kept = [&] { return TKept{{{"", killed["-journal"]}}}; };
        route.replaced = 1;
        add("a live journal of another file beside the game's list after its last write", route);
    }
    {
        TRoute route;
        route.after = [&] { Put("user/prefsdb.dat-journal", spilledJournal); };
        route.kept = [&] { return TKept{{{"", spilledJournal}}}; };
        route.replaced = 1;
        add("a live journal of another list of the game's, its first page in a later segment", route);
    }
    // What others leave at the game's own temporary names is judged by what it holds.
    std::string foreignDb;
    {
        std::filesystem::create_directories(Work("elsewhere"));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Work("elsewhere/notes.db").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE notes(t); INSERT INTO notes VALUES('mine');", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        foreignDb = Slurp("elsewhere/notes.db");
        std::filesystem::remove_all(Work("elsewhere"));
    }
    {
        TRoute route;
        route.after = [&] { Put("user/.prefsdb.dat.new-77-1", garbage); };
        route.kept = [&] { return TKept{{{"", garbage}}}; };
        route.replaced = 1;
        add("garbage at a new file's name", route);
    }
    {
        TRoute route;
        route.after = [&] { Put("user/.prefsdb.dat.new-77-1-0", foreignDb); };
        route.kept = [&] { return TKept{{{"", foreignDb}}}; };
        route.replaced = 1;
        add("another program's database at a new file's name", route);
    }
    {
        // Restored from a backup: the list the session started from, older than the one at the name.
        TRoute route;
        route.before = [&] { copied = Slurp("user/prefsdb.dat"); };
        route.after = [&] { Put("user/.prefsdb.dat.new-77-1-0", copied); };
        route.kept = [&] { return TKept{{{"", copied}}}; };
        route.replaced = 1;
        add("an older list of the game's at a new file's name", route);
    }
    {
        // A write cut short before its swap, another player's list at the name since: the start that
        // finishes the write is killed before its own write, after it kept the other list aside.
        TRoute route = killAt(KS50::TPrefsFileKeeper::kWriteNew, kLost);
        route.killAtStart = true;
        route.before = [&] {
            {
                // One write more than the other player's list.
                TPrefsDB prefs(true);
                prefs.SetStrPreference("volume", "3", -1, true);
            }
            Put("user/.prefsdb.dat.new-1-1-5", Slurp("user/prefsdb.dat"));
            renameOver(otherFile);
        };
        route.names = {"ada", "bob"};
        route.kept = [&] { return TKept{otherFile}; };
        route.replaced = 1;
        add("a start finishing a cut write over another player's list, killed before its own write", route);
    }
    {
        TRoute route;
        route.before = [&] { Put("user/.prefsdb.dat.new-77-1", garbage); };
        route.unseen = true;
        route.kept = [&] { return TKept{{{"", garbage}}}; };
        route.replaced = 1;
        add("what the start kept aside, the session over before the player saw it", route);
    }
    {
        TRoute route = killAt(KS50::TPrefsFileKeeper::kWriteNew, kLost);
        route.killAfterTold = true;
        route.before = [&] { Put("user/.prefsdb.dat.new-77-1", garbage); };
        route.names = {"ada", "bob"};
        route.kept = [&] { return TKept{{{"", garbage}}}; };
        route.replaced = 1;
        add("what the start kept aside, seen, the session killed before its next write", route);
    }
    // What a write of the game's left at its first name, and that name; empty when it left none.
    const auto leftByAWrite = [this](std::string& name) {
        name.clear();
        for (const auto& entry : std::filesystem::directory_iterator(Work("user"))) {
            const std::string file = entry.path().filename().string();
            if (file.rfind(".prefsdb.dat.new-", 0) != 0) continue;
            EXPECT_TRUE(name.empty()) << "one write's file: " << name << ", " << file;
            name = file;
        }
        return name.empty() ? std::string() : Slurp("user/" + name);
    };
    std::string cut;  // what a write of the game's left
    std::string cutName;
    // A list changed in place after a write was cut short before its swap (by another SQLite program, or
    // by the game's earlier version, which wrote in place) is newer than that write: one commit, the least.
    const struct {
        const char* name;
        std::string before;  // in place, before the session, whose first write is then cut short; or none
        std::string after;   // in place, after the kill
    } inPlace[] = {
        {"killed after its new list was flushed, then the list changed in place by another program", "",
         copyGlobal("theirs", "curuser")},
        {"killed after its new list was flushed, then the list changed in place through a log", "",
         "PRAGMA journal_mode = WAL; " + copyGlobal("theirs", "curuser")},
        {"the list changed in place, then the session's first write cut short, then the list changed again",
         copyGlobal("before", "curuser"), copyGlobal("theirs", "curuser")},
    };
    for (const auto& change : inPlace) {
        TRoute route = killAt(KS50::TPrefsFileKeeper::kSwapIn, kLost);
        if (!change.before.empty()) {
            route.before = [&, change] { sql(change.before.c_str()); };
            route.killAfterTold = true;
            route.names = {"ada", "bob"};
        }
        route.after = [&, change] {
            cut = leftByAWrite(cutName);
            ASSERT_FALSE(cut.empty());
            sql(change.after.c_str());
        };
        // The player chosen when the list was changed.
        const char* const current = change.before.empty() ? "2" : "0";
        route.check = [current](TPrefsDB& prefs, int) {
            EXPECT_EQ(prefs.GetStrPreference("theirs", "none", -1), current);
        };
        route.kept = [&] { return TKept{{{"", cut}}}; };
        route.replaced = 1;
        add(change.name, route);
    }
    {
        // Undone when read, the commit leaves the list the write was made to replace.
        TRoute route = killAt(KS50::TPrefsFileKeeper::kSwapIn, kKept);
        std::shared_ptr<TKept> undone = std::make_shared<TKept>();
        route.after = [&, undone] {
            killInACommit(DbPath(), copyGlobal("theirs", "curuser").c_str(), true);
            ASSERT_TRUE(Exists(DbPath() + "-journal"));
            *undone = {{{"", Slurp("user/prefsdb.dat")}, {"-journal", Slurp("user/prefsdb.dat-journal")}}};
        };
        route.kept = [undone] { return *undone; };
        route.replaced = 1;
        add("killed after its new list was flushed, then another program's commit into the list killed after "
            "it was written, before its journal went",
            route);
    }
    // A list as the earlier versions left it, which counted no writes: the session's first write, cut short,
    // takes the name from it, unless it was changed since.
    for (const bool changed : {false, true}) {
        TRoute route = killAt(KS50::TPrefsFileKeeper::kSwapIn, kLost);
        route.killAfterTold = true;
        route.before = [&] {
            sql("PRAGMA application_id = 0; DELETE FROM metaglobals WHERE key = 'writes'");
        };
        route.after = [&, changed] {
            cut = leftByAWrite(cutName);
            ASSERT_FALSE(cut.empty());
            if (changed) sql(copyGlobal("theirs", "curuser").c_str());
        };
        route.names = {"ada", "bob"};
        if (!changed) route.names.push_back("zed");
        if (changed) {
            route.kept = [&] { return TKept{{{"", cut}}}; };
            route.replaced = 1;
        }
        add(changed ? "a list as an earlier version left it, its session's first write cut short, then the "
                      "list changed in place"
                    : "a list as an earlier version left it, its session's first write cut short",
            route);
    }
    // The new file's first name left after its swap by an I/O error: what is written after it is newer.
    const auto removalFailsOnce = [&](TPrefsDB& prefs) {
        onStep = [once = std::make_shared<bool>(true)](TStep step) {
            if (step != KS50::TPrefsFileKeeper::kRemoveFirstName || !*once) return 0;
            *once = false;
            return EIO;
        };
        prefs.SetStrPreference("volume", "8", -1, true);
        cut = leftByAWrite(cutName);
        ASSERT_FALSE(cut.empty());
    };
    const auto volumeKept = [](TPrefsDB& prefs, int) {
        EXPECT_EQ(prefs.GetStrPreference("volume", "none", -1), "8");
    };
    {
        TRoute route;
        route.during = removalFailsOnce;
        route.check = volumeKept;
        route.kept = [&] { return TKept{{{"", cut}}}; };
        route.replaced = 1;
        route.byExchange = true;
        add("a new file's first name left after its swap by an I/O error", route);
    }
    {
        TRoute route = killAt(KS50::TPrefsFileKeeper::kSwapIn, kKept);
        route.during = [&](TPrefsDB& prefs) {
            removalFailsOnce(prefs);
            // Its list is no longer at the name.
            prefs.SetStrPreference("round", "1", -1, true);
        };
        // A sync tool touched it since: a file's time says nothing of what it holds.
        const time_t later = time(nullptr) + 3600;
        route.beforeKill = [&, later] {
            struct timespec times[2] = {{0, UTIME_OMIT}, {later, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, Work("user/" + cutName).c_str(), times, 0), 0);
        };
        // The session was a process of its own: the older file is the one touched.
        route.after = [&, later] {
            cut.clear();
            for (const auto& entry : std::filesystem::directory_iterator(Work("user"))) {
                struct stat info;
                if (entry.path().filename().string().rfind(".prefsdb.dat.new-", 0) == 0 &&
                    stat(entry.path().c_str(), &info) == 0 && info.st_mtime == later)
                    cut = Slurp("user/" + entry.path().filename().string());
            }
            ASSERT_FALSE(cut.empty());
        };
        route.check = volumeKept;
        route.kept = [&] { return TKept{{{"", cut}}}; };
        route.replaced = 1;
        route.byExchange = true;
        add("a new file's first name left after its swap, then killed before a later swap, the older file "
            "touched since",
            route);
    }
    {
        // Each write is whole at its names, and the newest of them is found there by the next start.
        TRoute route;
        route.during = [&](TPrefsDB&) {
            onStep = [](TStep step) {
                const bool fails = step == KS50::TPrefsFileKeeper::kExchange ||
                                   step == KS50::TPrefsFileKeeper::kRemoveSecondName;
                return fails ? EIO : 0;
            };
        };
        route.notKept = 1;
        route.byExchange = true;
        add("every write after the last kept failing at its swap, and at the removal of its second name",
            route);
    }
    {
        TRoute route = killAt(KS50::TPrefsFileKeeper::kSwapIn, kLost);
        route.after = [&] {
            cut = leftByAWrite(cutName);
            ASSERT_GE(cut.size(), 100u);
            cut.replace(68, 4, std::string(4, '\0'));
            Put("user/" + cutName, cut);
        };
        route.kept = [&] { return TKept{{{"", cut}}}; };
        route.replaced = 1;
        add("a whole list without the game's mark at the name of a write cut short before its swap", route);
    }
    {
        TRoute route = killAt(KS50::TPrefsFileKeeper::kSwapIn, kLost);
        route.after = [&] {
            cut = leftByAWrite(cutName);
            ASSERT_GE(cut.size(), 200u);
            Put("user/" + cutName, cut.substr(0, cut.size() / 2));
        };
        add("a write of the game's cut to half its length before its swap", route);
    }
    {
        TRoute route;
        route.after = [&] {
            Put("user/.prefsdb.dat.play-notes.txt", "my notes");
            Put("user/.prefsdb.dat.play-1", "x");
        };
        route.end = [&] {
            EXPECT_EQ(Slurp("user/.prefsdb.dat.play-notes.txt"), "my notes");
            EXPECT_EQ(Slurp("user/.prefsdb.dat.play-1"), "x");
            std::remove(Work("user/.prefsdb.dat.play-notes.txt").c_str());
            std::remove(Work("user/.prefsdb.dat.play-1").c_str());
        };
        add("files of others at a start's copy's names", route);
    }
    for (const bool empty : {false, true}) {
        // The journal beside the name is the list's: nothing shows it was made for the file at the swap's name.
        TRoute route;
        route.after = [&, empty] {
            killInACommit(DbPath(), "PRAGMA cache_size = 2; BEGIN; DELETE FROM user_values; DELETE FROM users;"
                                    "CREATE TABLE junk(b); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                    "FROM n WHERE i < 300) INSERT INTO junk SELECT zeroblob(1000) FROM n;");
            ASSERT_TRUE(Exists(DbPath() + "-journal"));
            Put("user/.prefsdb.dat.out-5-5", empty ? "" : garbage);
        };
        if (!empty) {
            route.kept = [&] { return TKept{{{"", garbage}}}; };
            route.replaced = 1;
        }
        add(empty ? "another program's commit into it killed mid-way, an empty file at a swap's name"
                  : "another program's commit into it killed mid-way, garbage at a swap's name",
            route);
    }
    {
        // Read as SQLite reads it: the journal is played, the commit undone.
        TRoute route;
        route.after = [&] { killInACommit(DbPath()); };
        add("another program's commit into it killed mid-way after the session", route);
    }
    {
        // Its first page in the file counts one commit more than the journal's copy of it.
        TRoute route;
        route.after = [&] {
            const std::string before = Slurp("user/prefsdb.dat");
            killInACommit(DbPath(), copyGlobal("theirs", "music").c_str(), true);
            ASSERT_TRUE(Exists(DbPath() + "-journal"));
            ASSERT_NE(Slurp("user/prefsdb.dat").substr(24, 4), before.substr(24, 4))
                << "its first page written";
        };
        route.check = [](TPrefsDB& prefs, int) {
            EXPECT_EQ(prefs.GetStrPreference("theirs", "none", -1), "none");
        };
        add("another program's commit into it killed after it was written, before its journal went", route);
    }
    {
        TRoute route;
        route.after = [&] {
            killInACommit(DbPath(),
                          "PRAGMA journal_mode = WAL; PRAGMA cache_size = 1; BEGIN;"
                          "INSERT INTO metaglobals VALUES('pad', zeroblob(20000)); DELETE FROM users;");
            ASSERT_TRUE(Exists(DbPath() + "-wal"));
        };
        add("another program's commit through its log killed mid-way after the session", route);
    }
    {
        // A commit in the log not yet copied into the list is part of it.
        TRoute route;
        route.after = [&] {
            // Its process ends without closing, so the log stays beside the list uncopied.
            killInACommit(DbPath(),
                          "PRAGMA journal_mode = WAL; INSERT INTO globals(install, key, value) "
                          "SELECT install, 'theirs', value FROM globals WHERE key = 'music';");
            ASSERT_TRUE(Exists(DbPath() + "-wal"));
        };
        route.check = [](TPrefsDB& prefs, int) {
            EXPECT_EQ(prefs.GetStrPreference("theirs", "none", -1), "5");
        };
        add("another program's committed log not yet copied into it", route);
    }
    {
        // cp or cat > name: the file emptied, then, a moment later, written.
        TRoute route;
        route.during = [&](TPrefsDB& prefs) {
            const int writer = open(DbPath().c_str(), O_WRONLY | O_TRUNC);
            ASSERT_GE(writer, 0);
            prefs.SetStrPreference("volume", "6", -1, true);
            ASSERT_EQ(write(writer, other.data(), other.size()), static_cast<ssize_t>(other.size()));
            close(writer);
        };
        route.kept = [&] { return TKept{otherFile}; };
        route.replaced = 1;
        add("another program writing its list in place, pausing between emptying it and writing", route);
    }
    {
        TRoute route;
        route.during = [&](TPrefsDB& prefs) {
            copied = Slurp("user/prefsdb.dat");
            const int writer = open(DbPath().c_str(), O_WRONLY | O_TRUNC);
            ASSERT_GE(writer, 0);
            prefs.SetStrPreference("volume", "6", -1, true);
            ASSERT_EQ(write(writer, copied.data(), copied.size()), static_cast<ssize_t>(copied.size()));
            close(writer);
        };
        add("a copy of the game's own list written in place, pausing between emptying it and writing", route);
    }
    {
        // The second empty file is kept under a name of its own while the first waits aside.
        TRoute route;
        route.during = [&](TPrefsDB& prefs) {
            int writers[2] = {-1, -1};
            for (int i = 0; i < 2; ++i) {
                writers[i] = open(DbPath().c_str(), O_WRONLY | O_TRUNC);
                ASSERT_GE(writers[i], 0);
                prefs.SetIntPreference("volume", 6 + i, -1, true);
            }
            const std::string* theirs[] = {&other, &lists[0]};
            for (int i = 0; i < 2; ++i) {
                EXPECT_EQ(write(writers[i], theirs[i]->data(), theirs[i]->size()),
                          static_cast<ssize_t>(theirs[i]->size()));
                close(writers[i]);
            }
        };
        route.kept = [&] { return TKept{otherFile, {{"", lists[0]}}}; };
        route.replaced = 1;
        add("two programs writing their lists in place, each pausing between emptying it and writing", route);
    }
    {
        TRoute route;
        route.during = [&](TPrefsDB& prefs) {
            full = true;
            onStep = [&full](TStep step) {
                return full && step == KS50::TPrefsFileKeeper::kWriteNew ? ENOSPC : 0;
            };
            prefs.SetStrPreference("volume", "9", -1, true);
            EXPECT_EQ(prefs.GetLastWriteError(), ENOSPC);
            full = false;
        };
        route.notKept = 1;
        add("the disk full at a write, then room", route);
    }
    {
        TRoute route;
        route.before = [&] { ASSERT_EQ(chmod(Work("user").c_str(), 0500), 0); };
        route.during = [&](TPrefsDB& prefs) {
            EXPECT_EQ(prefs.GetLastWriteError(), EACCES);
            ASSERT_EQ(chmod(Work("user").c_str(), 0700), 0);
        };
        route.notKept = 1;
        add("the folder read-only at the start, then writable", route);
    }
    {
        TRoute route;
        route.during = [&](TPrefsDB&) { renameOver(otherFile); };
        route.kept = [&] { return TKept{otherFile}; };
        route.replaced = 1;
        add("another player's list renamed over it", route);
    }
    {
        TRoute route;
        route.atEnd = [&] { renameOver(otherFile); };
        route.kept = [&] { return TKept{otherFile}; };
        route.replaced = 1;
        add("another player's list renamed over it as the game ends", route);
    }
    for (const TStep step : {KS50::TPrefsFileKeeper::kSwapIn, KS50::TPrefsFileKeeper::kExchange}) {
        TRoute route;
        route.during = [&, step](TPrefsDB&) {
            onStep = [&, step](TStep now) {
                if (now == step) {
                    onStep = nullptr;
                    renameOver(otherFile);
                }
                return 0;
            };
        };
        route.kept = [&] { return TKept{otherFile}; };
        route.replaced = 1;
        route.byExchange = step == KS50::TPrefsFileKeeper::kExchange;
        add(step == KS50::TPrefsFileKeeper::kSwapIn
                ? "another player's list renamed over it during the write"
                : "another player's list renamed over it just before the swap",
            route);
    }
    {
        TRoute route;
        route.during = [&](TPrefsDB&) {
            std::ofstream(DbPath(), std::ios::binary | std::ios::trunc) << other;
        };
        route.kept = [&] { return TKept{otherFile}; };
        route.replaced = 1;
        add("another player's list copied into it in place", route);
    }
    {
        TRoute route;
        route.during = [&](TPrefsDB&) {
            sql("DELETE FROM user_values");
            copied = Slurp("user/prefsdb.dat");
        };
        route.kept = [&] { return TKept{{{"", copied}}}; };
        route.replaced = 1;
        add("another program's commit into it", route);
    }
    {
        TRoute route;
        route.during = [&](TPrefsDB&) {
            sql("CREATE TRIGGER wipe AFTER UPDATE ON globals BEGIN DELETE FROM users; END");
            copied = Slurp("user/prefsdb.dat");
        };
        route.kept = [&] { return TKept{{{"", copied}}}; };
        route.replaced = 1;
        add("a trigger another program added to it", route);
    }
    {
        TRoute route;
        route.during = [&](TPrefsDB&) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
            sqlite3_stmt* page = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db,
                                         "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM "
                                         "sqlite_master WHERE type = 'index' AND tbl_name = 'install'",
                                         -1, &page, nullptr),
                      SQLITE_OK);
            ASSERT_EQ(sqlite3_step(page), SQLITE_ROW);
            const long offset = (sqlite3_column_int64(page, 0) - 1) * sqlite3_column_int64(page, 1);
            sqlite3_finalize(page);
            sqlite3_close(db);
            std::fstream file(DbPath(), std::ios::binary | std::ios::in | std::ios::out);
            file.seekp(offset + 8);
            file << std::string(64, 'x');
            file.close();
            copied = Slurp("user/prefsdb.dat");
        };
        route.kept = [&] { return TKept{{{"", copied}}}; };
        route.replaced = 1;
        add("garbage written over an index, in place", route);
    }
    {
        TRoute route;
        route.during = [&](TPrefsDB&) { renameOver(killed); };
        route.kept = [&] { return TKept{killed}; };
        route.replaced = 1;
        add("another player's list with the journal of a commit cut short", route);
    }
    {
        TRoute route;
        route.during = [&](TPrefsDB&) { renameOver(logged); };
        route.kept = [&] { return TKept{logged}; };
        route.replaced = 1;
        add("another player's list with its write-ahead log", route);
    }
    {
        TRoute route;
        route.during = [&](TPrefsDB&) { renameOver({{"", garbage}}); };
        route.kept = [&] { return TKept{{{"", garbage}}}; };
        route.replaced = 1;
        add("garbage", route);
    }
    {
        TRoute route;
        route.during = [&](TPrefsDB&) { renameOver({{"", ""}}); };
        add("an empty file, which holds nothing of anyone's", route);
    }
    {
        TRoute route;
        route.during = [&](TPrefsDB&) {
            ASSERT_EQ(std::remove(DbPath().c_str()), 0);
            Put("user/prefsdb.dat/inside", "someone's");
        };
        route.kept = [&] { return TKept{{{"", "a folder holding someone's"}}}; };
        route.replaced = 1;
        add("a folder", route);
    }
    {
        TRoute route;
        route.during = [&](TPrefsDB&) {
            ASSERT_EQ(std::remove(DbPath().c_str()), 0);
            ASSERT_EQ(mkfifo(DbPath().c_str(), 0600), 0);
        };
        route.kept = [&] { return TKept{{{"", "a pipe"}}}; };
        route.replaced = 1;
        add("a pipe", route);
    }
    {
        TRoute route;
        route.during = [&](TPrefsDB&) {
            Put("elsewhere/theirs", other);
            ASSERT_EQ(std::remove(DbPath().c_str()), 0);
            ASSERT_EQ(symlink(Work("elsewhere/theirs").c_str(), DbPath().c_str()), 0);
        };
        route.after = [&] {
            EXPECT_EQ(Slurp("elsewhere/theirs"), other) << "what the link points at is untouched";
        };
        route.kept = [&] { return TKept{{{"", "a link to " + Work("elsewhere/theirs")}}}; };
        route.replaced = 1;
        add("a link to another player's file", route);
    }
    {
        TRoute route;
        route.during = [&](TPrefsDB&) {
            ASSERT_EQ(std::rename(DbPath().c_str(), Work("elsewhere/synced").c_str()), 0);
            copied = Slurp("elsewhere/synced");
            ASSERT_EQ(symlink(Work("elsewhere/synced").c_str(), DbPath().c_str()), 0);
        };
        route.after = [&] {
            EXPECT_EQ(Slurp("elsewhere/synced"), copied) << "nothing is written through the link";
        };
        route.kept = [&] { return TKept{{{"", "a link to " + Work("elsewhere/synced")}}}; };
        route.replaced = 1;
        add("moved out and a link left to it", route);
    }
    {
        TRoute route;
        route.during = [&](TPrefsDB&) {
            ASSERT_EQ(std::rename(DbPath().c_str(), Work("elsewhere/moved").c_str()), 0);
        };
        add("moved away", route);
    }
    {
        TRoute route;
        route.during = [&](TPrefsDB&) {
            ASSERT_EQ(std::rename(Work("user").c_str(), Work("user.old").c_str()), 0);
            std::filesystem::create_directories(Work("user"));
        };
        add("moved away with its folder, and the folder made again", route);
    }
    {
        TRoute route;
        route.during = [&](TPrefsDB& prefs) {
            for (int i = 0; i < 25; ++i) {
                renameOver({{"", lists[static_cast<size_t>(i)]}});
                prefs.SetIntPreference("round", i, -1, true);
            }
        };
        route.kept = [&] {
            TKept files;
            for (int i = 5; i < 25; ++i) files.push_back({{"", lists[static_cast<size_t>(i)]}});
            return files;
        };
        route.replaced = 1;
        add("25 different files in turn: the oldest kept gives way", route);
    }
    {
        TRoute route;
        route.during = [&](TPrefsDB& prefs) {
            renameOver(otherFile);
            prefs.SetStrPreference("volume", "8", -1, true);
            ASSERT_EQ(std::remove((DbPath() + ".damaged").c_str()), 0);
            renameOver(otherFile);
            prefs.SetStrPreference("volume", "9", -1, true);
        };
        route.kept = [&] { return TKept{otherFile}; };
        route.replaced = 1;
        add("an aside name freed between two copies of one file", route);
    }

    for (const TSystem each : {kExchanges, kNoExchange, kNoLinks})
        for (const TRoute& route : routes) {
            SCOPED_TRACE(route.name);
            SCOPED_TRACE(each == kExchanges ? "exchange" : each == kNoExchange ? "exchange refused" : "links refused");
            system = each;
            if (each == kNoLinks && route.byExchange) continue;
            makePlayers({"ada", "bob"});
            std::filesystem::remove_all(Work("elsewhere"));
            std::filesystem::create_directories(Work("elsewhere"));
            onStep = nullptr;
            if (route.before) route.before();
            // Each notice as it is given, in a file of its own: a session killed later has given it.
            std::remove(Work("told").c_str());
            const auto tell = [this](char what) { std::ofstream(Work("told"), std::ios::app) << what; };
            const auto told = [this](char what) {
                const std::string all = Slurp("told");
                return static_cast<int>(std::count(all.begin(), all.end(), what));
            };
            // The players' saves, listed again as ada and bob.
            const auto relist = [&route](TPrefsDB& prefs) -> str {
                if (!route.repair) return str();
                prefs.SetStrPreference("name", "ada", prefs.GetNumUsers(), false);
                prefs.SetStrPreference("name", "bob", prefs.GetNumUsers(), false);
                prefs.SetCurrentUser(0);
                return "ada, bob";
            };
            const auto saves = [&route] { return route.repair; };
            const auto killer = [&] {
                onStep = [&route, earlier = onStep](TStep step) {
                    if (step == route.killAt) {
                        if (route.beforeKill) route.beforeKill();
                        raise(SIGKILL);
                    }
                    return earlier ? earlier(step) : 0;
                };
            };
            const auto play = [&] {
                TPermissionsBind bind;
                TPipeHangGuard guard(DbPath());
                {
                    if (route.killAtStart) killer();
                    TPrefsDB prefs(true, saves, relist);
                    if (route.started) route.started();
                    prefs.SetReplacedHandler([&tell](const str&) {
                        tell('r');
                        return true;
                    });
                    prefs.SetChangeNotKeptHandler([&tell] { tell('n'); });
                    if (!route.unseen) {
                        if (prefs.LostStoredValues()) tell('l');
                        if (prefs.GetReplacedAsidePath().byteLength() > 0) tell('r');
                        prefs.NoticesTold();
                    }
                    if (route.killAfterTold) killer();
                    prefs.SetStrPreference("name", "zed", 2, true);
                    prefs.SetCurrentUser(2);
                    prefs.SetStrPreference("soundoff", "1", 2, true);
                    if (route.during) route.during(prefs);
                    if (route.killAt >= 0 && !route.killAtStart && !route.killAfterTold) killer();
                    prefs.SetStrPreference("music", "5", -1, true);
                    if (route.atEnd) route.atEnd();
                    EXPECT_EQ(prefs.GetNumUsers(), 3);
                }
                onStep = nullptr;
                EXPECT_FALSE(guard.Finish()) << "hang guard: an open blocked on the pipe";
            };
            if (route.killAt >= 0) {
                const pid_t child = fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    play();
                    _exit(3);
                }
                int status = 0;
                ASSERT_EQ(waitpid(child, &status, 0), child);
                ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the session was killed";
            } else {
                play();
            }
            if (route.after) route.after();
            chmod(Work("user").c_str(), 0700);

            for (int start = 1; start <= 2; ++start) {
                SCOPED_TRACE(start);
                TPrefsDB again(true, saves, relist);
                std::vector<std::string> names;
                for (int i = 0; i < again.GetNumUsers(); ++i)
                    names.push_back(again.GetStrPreference("name", "", i).c_str());
                if (!route.names.empty()) {
                    EXPECT_EQ(names, route.names);
                } else {
                    EXPECT_EQ(names, (std::vector<std::string>{"ada", "bob", "zed"}));
                    EXPECT_EQ(again.GetStrPreference("name", "", -2), "zed");
                    EXPECT_EQ(again.GetStrPreference("soundoff", "0", 2), "1");
                }
                const std::string music = again.GetStrPreference("music", "none", -1).c_str();
                if (route.last == kKept) {
                    EXPECT_EQ(music, "5");
                } else if (route.last == kLost) {
                    EXPECT_EQ(music, "none");
                }
                if (route.check) route.check(again, start);
                if (again.LostStoredValues()) tell('l');
                if (again.GetReplacedAsidePath().byteLength() > 0) tell('r');
                again.NoticesTold();
            }
            if (route.end) route.end();
            EXPECT_EQ(told('l'), route.lost) << "the player is told once the list was lost, and only then";
            const int replaced = told('r');
            const int notKept = told('n');
            // What is kept aside, by name, once the starts have cleared what a kill left: files as bytes,
            // anything else described.
            std::map<std::string, std::map<std::string, std::string>> aside;
            for (const auto& entry : std::filesystem::directory_iterator(Work("user"))) {
                const std::string name = entry.path().filename().string();
                const size_t at = name.find(".damaged");
                if (at == std::string::npos) continue;
                const size_t dash = name.find('-', at);
                std::string base = name;
                if (dash != std::string::npos)
                    base = std::isdigit(static_cast<unsigned char>(name[dash + 1]))
                               ? name.substr(0, name.find_first_not_of("0123456789", dash + 1))
                               : name.substr(0, dash);
                const std::string suffix = name.substr(base.size());
                struct stat info;
                ASSERT_EQ(lstat(entry.path().c_str(), &info), 0);
                std::string what;
                if (S_ISREG(info.st_mode)) {
                    what = ReadFixture(entry.path().string());
                } else if (S_ISLNK(info.st_mode)) {
                    what = "a link to " + LinkTarget(entry.path().string());
                } else if (S_ISFIFO(info.st_mode)) {
                    what = "a pipe";
                } else if (S_ISDIR(info.st_mode)) {
                    what = "a folder holding " + ReadFixture(entry.path().string() + "/inside");
                }
                aside[base][suffix] = what;
            }
            std::vector<std::map<std::string, std::string>> kept;
            for (const auto& group : aside) kept.push_back(group.second);
            TKept expected = route.kept ? route.kept() : TKept();
            std::sort(kept.begin(), kept.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_TRUE(kept == expected)
                << "kept aside: " << kept.size() << ", expected " << expected.size();

            EXPECT_EQ(replaced, route.replaced) << "the player is told once of another file, and only then";
            EXPECT_EQ(notKept, route.notKept);
            for (const auto& entry : std::filesystem::directory_iterator(Work("user"))) {
                const std::string name = entry.path().filename().string();
                EXPECT_TRUE(name.rfind(".prefsdb", 0) != 0 && name != "prefsdb.dat-journal")
                    << name << " is left";
            }
        }
}

// A change committed before the file went, or before a copy of the game's
// list was put back, is in what the session writes again; the copy is the
// game's own, neither kept aside nor told of.
TEST_F(TPrefsDBFolderTest, AChangeCommittedBeforeTheFileWentIsNotMadeAgain) {
    struct TCase {
        const char* name;
        bool copyBeforeTheDelete;  // the copy renamed over the file was taken before the delete
        bool moveAway;             // the file moved away instead
        std::vector<std::string> asides;
    };
    const TCase cases[] = {
        {"moved away", false, true, {}},
        {"a copy of it renamed over it", false, false, {}},
        {"a copy from before the delete renamed over it", true, false, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(Work("user"));
        std::filesystem::create_directories(Work("user"));
        {
            TPrefsDB prefs(true);
            for (const char* name : {"ada", "bob", "cid"})
                prefs.SetStrPreference("name", name, prefs.GetNumUsers(), false);
        }
        const std::string beforeDelete = Slurp("user/prefsdb.dat");
        std::vector<std::string> asides;
        {
            TPrefsDB prefs(true);
            prefs.SetReplacedHandler([&asides](const str& aside) {
                asides.push_back(std::filesystem::path(aside.c_str()).filename().string());
                return true;
            });
            prefs.DeleteUser(0);
            if (c.moveAway) {
                ASSERT_EQ(std::rename(DbPath().c_str(), Work("user/moved").c_str()), 0);
            } else {
                Put("user/copy", c.copyBeforeTheDelete ? beforeDelete : Slurp("user/prefsdb.dat"));
                ASSERT_EQ(std::rename(Work("user/copy").c_str(), DbPath().c_str()), 0);
            }
            prefs.SetStrPreference("name", "dan", 2, true);
            EXPECT_EQ(prefs.GetChangesNotKept(), 0);
        }
        EXPECT_EQ(asides, c.asides);
        TPrefsDB again(true);
        std::vector<std::string> names;
        for (int i = 0; i < again.GetNumUsers(); ++i)
            names.push_back(again.GetStrPreference("name", "", i).c_str());
        EXPECT_EQ(names, (std::vector<std::string>{"bob", "cid", "dan"}));
    }
}

// SQLite keeps a database's path, and its journal's, in buffers of 512 bytes:
// the player's folder may be deeper than that. The table holds the database's
// path one byte either side of where the short name takes over, and of where
// the journal's path and the database's own reach SQLite's limit. The folder
// moved and made again while the game runs is found by its path, as the saves
// are written, at every depth.
TEST_F(TPrefsDBTest, APlayersFolderOfAnyDepthKeepsThePreferences) {
    for (size_t length : {size_t{495}, size_t{496}, size_t{504}, size_t{505}, size_t{511}, size_t{512},
                          size_t{620}, size_t{3300}}) {
        SCOPED_TRACE(length);
        const std::string file = "/prefsdb.dat";
        std::string folder = Work("deep");
        // Folder names of about 200 bytes each, for the path's exact length.
        const size_t extra = length - file.size() - folder.size();
        const size_t parts = (extra + 200) / 201;
        for (size_t i = 0; i < parts; ++i) {
            const size_t part = extra / parts + (i < extra % parts ? 1 : 0);
            folder += "/" + std::string(part - 1, 'd');
        }
        ASSERT_EQ((folder + file).size(), length);
        std::filesystem::remove_all(Work("deep"));
        std::filesystem::create_directories(folder);
        KS50::SetRootDirectories(folder.c_str(), Work("common").c_str(), Work("desktop").c_str());
        KS50::ShutdownFileSystem();
        const std::string database = folder + file;
        TPlatformTestEnv::Log().clear();
        {
            TPrefsDB prefs(true);
            EXPECT_FALSE(prefs.CannotKeep());
            EXPECT_FALSE(prefs.LostStoredValues());
            prefs.SetStrPreference("name", "Ann", 0, true);
            prefs.SetStrPreference("volume", "7", -1, true);
            ASSERT_EQ(std::rename(folder.c_str(), (folder + ".old").c_str()), 0);
            std::filesystem::create_directories(folder);
            prefs.SetStrPreference("name", "Bea", 1, true);
            EXPECT_EQ(prefs.GetChangesNotKept(), 0);
        }
        for (const std::string& line : TPlatformTestEnv::Log())
            EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
        EXPECT_TRUE(Exists(database));
        EXPECT_FALSE(Exists(database + "-journal"));
        TPrefsDB again(true);
        EXPECT_EQ(again.GetNumUsers(), 2);
        EXPECT_EQ(again.GetStrPreference("name", "", 0), "Ann");
        EXPECT_EQ(again.GetStrPreference("name", "", 1), "Bea");
        EXPECT_EQ(again.GetStrPreference("volume", "", -1), "7");
    }
    KS50::SetRootDirectories(Work("user").c_str(), Work("common").c_str(), Work("desktop").c_str());
    KS50::ShutdownFileSystem();
}

// A player's folder just short of the system's path limit, where the file's
// own path is past it: what lies at the name is looked at from the folder,
// so a damaged file is kept aside, not lost, and the list kept there is found.
TEST_F(TPrefsDBTest, AFolderJustShortOfThePathLimitKeepsADamagedFileAside) {
    std::string folder = Work("deep");
    while (folder.size() + 201 < PATH_MAX - 6) folder += "/" + std::string(200, 'd');
    folder += "/" + std::string(PATH_MAX - 6 - folder.size() - 1, 'e');
    ASSERT_EQ(folder.size(), static_cast<size_t>(PATH_MAX - 6));
    ASSERT_GE(folder.size() + std::strlen("/prefsdb.dat"), static_cast<size_t>(PATH_MAX));
    std::filesystem::create_directories(folder);
    KS50::SetRootDirectories(folder.c_str(), Work("common").c_str(), Work("desktop").c_str());
    KS50::ShutdownFileSystem();
    const int below = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(below, 0);
    const auto read = [below](const char* name) {
        std::string bytes;
        const int fd = openat(below, name, O_RDONLY | O_CLOEXEC);
        char buffer[4096];
        ssize_t got = 0;
        while (fd >= 0 && (got = ::read(fd, buffer, sizeof(buffer))) > 0)
            bytes.append(buffer, static_cast<size_t>(got));
        if (fd >= 0) close(fd);
        return fd >= 0 ? bytes : std::string("(none)");
    };
    const std::string garbage(3000, 'x');
    {
        const int fd = openat(below, "prefsdb.dat", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, garbage.data(), garbage.size()), static_cast<ssize_t>(garbage.size()));
        close(fd);
    }
    {
        TPrefsDB prefs(true);
        EXPECT_EQ(prefs.GetLoss(), KS50::TPrefsLoss::kDamaged);
        EXPECT_FALSE(prefs.CannotKeep());
        EXPECT_EQ(prefs.GetSetAsidePath(), (folder + "/prefsdb.dat.damaged").c_str());
        prefs.NoticesTold();
        prefs.SetStrPreference("name", "Ann", 0, true);
    }
    EXPECT_EQ(read("prefsdb.dat.damaged"), garbage);
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        TPrefsDB again(true);
        EXPECT_EQ(again.GetLoss(), KS50::TPrefsLoss::kNone);
        EXPECT_EQ(again.GetStrPreference("name", "", 0), "Ann");
    }
    close(below);
    KS50::SetRootDirectories(Work("user").c_str(), Work("common").c_str(), Work("desktop").c_str());
    KS50::ShutdownFileSystem();
}

// A file system that swaps a pipe in at a name just before its first open.
struct TPipeSwapper {
    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        if (sPipe && (flags & SQLITE_OPEN_MAIN_DB)) {
            std::remove(sPipe->c_str());
            mkfifo(sPipe->c_str(), 0600);
            sPipe = nullptr;
        }
        return sBase->xOpen(sBase, name, file, flags, outFlags);
    }
    static inline sqlite3_vfs* sBase = nullptr;
    static inline const std::string* sPipe = nullptr;
};

// A pipe swapped in at the database's name between the look at the name and
// its open: the open does not wait for a writer that never comes.
TEST_F(TPrefsDBFolderTest, APipeSwappedInAtTheNameJustBeforeItsOpenBlocksNoStart) {
    for (bool commitEnabled : {false, true}) {
        SCOPED_TRACE(commitEnabled ? "the game's start" : "a reader's start");
        std::filesystem::remove_all(Work("user"));
        std::filesystem::create_directories(Work("user"));
        MakeDatabase();
        const std::string pipe = DbPath();
        TPipeSwapper::sBase = sqlite3_vfs_find(nullptr);
        sqlite3_vfs swapper = *TPipeSwapper::sBase;
        swapper.zName = "swapper";
        swapper.xOpen = &TPipeSwapper::Open;
        sqlite3_vfs_register(&swapper, 1);
        TPipeSwapper::sPipe = &pipe;
        const bool returned =
            ReturnsWithoutWaitingOnFifo(pipe, [commitEnabled] { TPrefsDB prefs(commitEnabled); });
        sqlite3_vfs_register(TPipeSwapper::sBase, 1);
        sqlite3_vfs_unregister(&swapper);
        EXPECT_EQ(TPipeSwapper::sPipe, nullptr) << "the pipe was swapped in";
        TPipeSwapper::sPipe = nullptr;
        EXPECT_TRUE(returned) << "hang guard: the open waited on the pipe";
    }
}

}  // namespace

namespace {

// A list that lacks one of the game's tables, or has none, is read as it is:
// the game's first write neither keeps it aside nor tells the player of it.
TEST_F(TPrefsDBFolderTest, AListWithoutSomeOfTheGamesTablesIsReadAndWrittenAsTheGamesOwn) {
    const struct {
        const char* name;
        const char* change;
        int users;
    } cases[] = {
        {"without the players' values", "DROP TABLE user_values", 1},
        {"without any table",
         "DROP TABLE user_values; DROP TABLE users; DROP TABLE globals; DROP TABLE install; DROP TABLE metaglobals",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(Work("user"));
        std::filesystem::create_directories(Work("user"));
        MakeDatabase();
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db, c.change, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        std::vector<std::string> told;
        {
            TPrefsDB prefs(true);
            prefs.SetReplacedHandler([&told](const str& aside) {
                told.push_back(aside.c_str());
                return true;
            });
            EXPECT_EQ(prefs.GetNumUsers(), c.users);
            EXPECT_FALSE(prefs.LostStoredValues());
            EXPECT_EQ(prefs.GetReplacedAsidePath(), "");
            prefs.SetStrPreference("name", "Bea", c.users, true);
        }
        EXPECT_TRUE(told.empty());
        EXPECT_TRUE(AsideNames().empty());
        TPrefsDB again(true);
        EXPECT_EQ(again.GetNumUsers(), c.users + 1);
        EXPECT_EQ(again.GetStrPreference("name", "", c.users), "Bea");
    }
}

// Files at the names a write takes for its new file while the game runs are
// another program's: the write takes other names, and they stay as they were.
TEST_F(TPrefsDBFolderTest, FilesAtTheNamesOfAWriteAreLeftAsTheyAre) {
    MakeDatabase();
    std::map<std::string, std::string> theirs;
    {
        TPrefsDB prefs(true);
        for (int n = 1; n <= 12; ++n) {
            for (const char* mark : {".new-", ".out-"}) {
                const std::string name =
                    std::string(".prefsdb.dat") + mark + std::to_string(getpid()) + "-" + std::to_string(n);
                theirs[name] = "theirs " + name;
                Put("user/" + name, theirs[name]);
            }
        }
        for (int round = 0; round < 4; ++round) prefs.SetIntPreference("round", round, -1, true);
        EXPECT_EQ(prefs.GetChangesNotKept(), 0);
    }
    for (const auto& file : theirs) EXPECT_EQ(Slurp("user/" + file.first), file.second) << file.first;
    for (const auto& file : theirs) std::filesystem::remove(Work("user/" + file.first));
    TPrefsDB again(true);
    EXPECT_EQ(again.GetIntPreference("round", -1, -1), 3);
}

// What another program switched to a log is written back without the log's
// mark: a folder that takes no writes still reads it.
TEST_F(TPrefsDBFolderTest, TheListIsWrittenWithoutALogsMark) {
    MakeDatabase();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    ASSERT_EQ(Slurp("user/prefsdb.dat").substr(18, 2), std::string("\x02\x02"));
    {
        TPrefsDB prefs(true);
        prefs.SetStrPreference("name", "Bea", 1, true);
    }
    EXPECT_EQ(Slurp("user/prefsdb.dat").substr(18, 2), std::string("\x01\x01"));
    ASSERT_EQ(chmod(Work("user").c_str(), 0500), 0);
    {
        TPermissionsBind bind;
        ASSERT_FALSE(TPermissionsBind::CanCreateIn(Work("user")));
        TPrefsDB prefs(true);
        EXPECT_EQ(prefs.GetNumUsers(), 2);
        EXPECT_EQ(prefs.GetStrPreference("name", "", 1), "Bea");
    }
    ASSERT_EQ(chmod(Work("user").c_str(), 0700), 0);
}

}  // namespace
