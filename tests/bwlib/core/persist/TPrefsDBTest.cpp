#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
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
        std::remove(DbPath().c_str());
        return {{"garbage", garbage},
                {"foreign", foreign},
                {"cut in half", whole.substr(0, whole.size() / 2)},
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

// The start clears the journal's name; a pipe put there later, between two
// commits, goes with one line at the next, and blocks no read or write.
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
        ASSERT_EQ(LogCount(), 1);
        EXPECT_TRUE(TPlatformTestEnv::Logged("was a pipe, no file; it was removed"));
        EXPECT_FALSE(guard.Finish()) << "hang guard: a read or write blocked on the pipe";
    }
    TPrefsDB prefs(true);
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
// each: what blocks the place is moved aside when it can be; what cannot be
// moved, or a folder or disk that takes no writes, leaves the session in memory.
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
         false, false, true, true, ".damaged"},
        {"a folder holding a file at the journal's name",
         [this] {
             MakeDatabase();
             Put("user/prefsdb.dat-journal/kept", "someone's");
         },
         false, false, false, true, "-journal.damaged"},
        {"a damaged file, all but the last aside name taken",
         [&] {
             damaged();
             takeAsideNames(19);
         },
         false, false, true, true, ".damaged-20"},
        {"a damaged file beside the journal of a file set aside before",
         [&] {
             damaged();
             Put("user/prefsdb.dat.damaged-journal", "older");
         },
         false, false, true, true, ".damaged-2"},
        {"a damaged file, every aside name taken",
         [&] {
             damaged();
             takeAsideNames(20);
         },
         false, false, true, false, nullptr},
        {"an unreadable file",
         [this] {
             MakeDatabase();
             ASSERT_EQ(chmod(DbPath().c_str(), 0), 0);
         },
         false, false, true, true, ".damaged"},
        {"a read-only file",
         [this] {
             MakeDatabase();
             ASSERT_EQ(chmod(DbPath().c_str(), 0400), 0);
         },
         false, false, false, false, nullptr},
        {"no file in a read-only folder", [] {}, true, false, false, false, nullptr},
        {"a database in a read-only folder", database, true, false, false, false, nullptr},
        {"a damaged file in a read-only folder", damaged, true, false, true, false, nullptr},
        {"no file on a full disk", [] {}, false, true, false, false, nullptr},
        {"a database on a full disk", database, false, true, false, false, nullptr},
        {"a damaged file on a full disk", damaged, false, true, true, false, ".damaged"},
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
                EXPECT_EQ(prefs.CannotKeep(), !blocker.kept);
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
                if (!blocker.kept) {
                    EXPECT_TRUE(TPlatformTestEnv::Logged("kept in memory only"));
                }
            }
        }
        chmod(Work("user").c_str(), 0700);

        std::vector<std::string> expectedAside = asideBefore;
        if (blocker.aside) expectedAside.push_back(std::string("prefsdb.dat") + blocker.aside);
        std::sort(expectedAside.begin(), expectedAside.end());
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

// A commit while another program holds the file's write lock waits for the
// next commit; nothing is lost.
TEST_F(TPrefsDBTest, ACommitBlockedByAnotherProgramsLockWaitsForTheNextCommit) {
    { TPrefsDB prefs(true); }
    {
        TPrefsDB prefs(true);
        prefs.SetStrPreference("first", "1", -1, false);
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(DbPath().c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        TPlatformTestEnv::Log().clear();
        prefs.SetStrPreference("second", "2", -1, true);
        EXPECT_TRUE(TPlatformTestEnv::Logged("locked by another program; the changes stay uncommitted"));
        EXPECT_EQ(prefs.GetStrPreference("first", "none", -1), "1");
        EXPECT_EQ(prefs.GetChangesNotKept(), 0);
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        prefs.SetStrPreference("third", "3", -1, true);
    }
    TPrefsDB prefs(true);
    for (const char* key : {"first", "second", "third"})
        EXPECT_NE(prefs.GetStrPreference(key, "none", -1), "none") << key;
}

// A commit that fails on a full disk is logged once, with its cause; the
// session keeps the change, and the next commit that can makes it.
TEST_F(TPrefsDBTest, AWriteOnAFullDiskIsLoggedOnceWithItsCauseAndMadeByTheNextCommit) {
    TFullDisk disk;
    {
        TPrefsDB prefs(true);
        prefs.SetStrPreference("kept", "1", -1, true);
        TPlatformTestEnv::Log().clear();
        disk.Fill(true);
        prefs.SetStrPreference("waited", "2", -1, true);
        ASSERT_EQ(LogCount(), 1);
        EXPECT_TRUE(TPlatformTestEnv::Logged("could not be written (database or disk is full)"));
        EXPECT_EQ(prefs.GetStrPreference("waited", "none", -1), "2");
        EXPECT_EQ(prefs.GetChangesNotKept(), 1);
        disk.Fill(false);
        prefs.SetStrPreference("later", "3", -1, true);
        EXPECT_EQ(LogCount(), 1);
    }
    TPrefsDB prefs(true);
    EXPECT_EQ(prefs.GetStrPreference("kept", "none", -1), "1");
    EXPECT_EQ(prefs.GetStrPreference("waited", "none", -1), "2");
    EXPECT_EQ(prefs.GetStrPreference("later", "none", -1), "3");
}

// The player's folder as a first start killed in the database's first commit
// leaves it: an empty file, with its journal or not, or a database whose
// commit its journal undoes. None of it was ever a list of players.
TEST_F(TPrefsDBFolderTest, AFirstStartKilledInItsFirstCommitIsAFreshStartWithoutANotice) {
    std::vector<std::map<std::string, std::string>> kills;
    {
        TFullDisk disk;
        disk.BeforeEachChange([&] { kills.push_back(PrefsFiles()); });
        TPrefsDB prefs(true);
    }
    ASSERT_GE(kills.size(), 3u);
    EXPECT_EQ(kills.front()["prefsdb.dat"], "") << "the first change is the journal's";
    // Killed before the journal was made.
    kills.push_back({{"prefsdb.dat", ""}});
    // A write-ahead log of another database beside the empty file.
    Put("elsewhere/w.dat", "");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Work("elsewhere/w.dat").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE t(x); INSERT INTO t VALUES(1);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        kills.push_back({{"prefsdb.dat", ""}, {"prefsdb.dat-wal", Slurp("elsewhere/w.dat-wal")}});
        sqlite3_close(db);
    }
    ASSERT_GT(kills.back()["prefsdb.dat-wal"].size(), 0u);
    for (size_t kill = 0; kill < kills.size(); ++kill) {
        SCOPED_TRACE(kill);
        std::filesystem::remove_all(Work("user"));
        for (const auto& file : kills[kill]) Put("user/" + file.first, file.second);
        TPlatformTestEnv::Log().clear();
        {
            TPrefsDB prefs(true);
            EXPECT_FALSE(prefs.LostStoredValues());
            EXPECT_FALSE(prefs.CannotKeep());
            EXPECT_EQ(prefs.GetSetAsidePath(), "");
            EXPECT_EQ(prefs.GetNumUsers(), 0);
            prefs.SetStrPreference("name", "Ann", 0, true);
        }
        EXPECT_EQ(LogCount(), 0) << TPlatformTestEnv::Log().front();
        EXPECT_TRUE(AsideNames().empty());
        EXPECT_EQ(PrefsFiles().size(), 1u) << "no journal is left";
        TPrefsDB again(true);
        EXPECT_EQ(again.GetStrPreference("name", "", 0), "Ann");
    }
}

// What cannot be kept is counted and handed on each time; the session keeps
// what it made, and a later commit that can write makes it in the file.
TEST_F(TPrefsDBFolderTest, AChangeThatCannotBeKeptIsHandedOnAndKeptInTheSession) {
    enum TBlock { kFullDisk, kFolderInTheWay, kReadOnlyFile };
    struct TCase {
        const char* name;
        TBlock block;
        bool keptByTheLastCommit;  // the disk has room again when the game ends
    };
    const TCase cases[] = {
        {"a full disk", kFullDisk, true},
        {"a folder that cannot be moved aside in the place of a file moved away", kFolderInTheWay, false},
        // As at the start, a file the player may not write is left as it is.
        {"the file made read-only", kReadOnlyFile, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(Work("user"));
        std::filesystem::create_directories(Work("user"));
        MakeDatabase();
        int told = 0;
        std::string before;
        {
            TFullDisk disk;
            TPermissionsBind bind;
            TPrefsDB prefs(true);
            before = Slurp("user/prefsdb.dat");
            prefs.SetChangeNotKeptHandler([&told] { ++told; });
            if (c.block == kFullDisk) {
                disk.Fill(true);
            } else if (c.block == kFolderInTheWay) {
                ASSERT_EQ(std::rename(DbPath().c_str(), Work("user/moved").c_str()), 0);
                ASSERT_EQ(mkdir(DbPath().c_str(), 0700), 0);
                ASSERT_EQ(chmod(Work("user").c_str(), 0500), 0);
            } else {
                ASSERT_EQ(chmod(DbPath().c_str(), 0400), 0);
            }
            prefs.SetStrPreference("name", "Bea", 1, true);
            EXPECT_GE(prefs.GetChangesNotKept(), 1);
            EXPECT_EQ(told, prefs.GetChangesNotKept());
            EXPECT_EQ(prefs.GetNumUsers(), 2) << "the session keeps what it made";
            EXPECT_EQ(prefs.GetStrPreference("name", "", -2), "Ann");
            disk.Fill(false);
            told = 0;
        }
        EXPECT_EQ(told, 0) << "nobody is told at the close";
        if (c.block == kFolderInTheWay) {
            ASSERT_EQ(chmod(Work("user").c_str(), 0700), 0);
            std::filesystem::remove(DbPath());
            ASSERT_EQ(std::rename(Work("user/moved").c_str(), DbPath().c_str()), 0);
        } else if (c.block == kReadOnlyFile) {
            EXPECT_EQ(Slurp("user/prefsdb.dat"), before) << "the read-only file is not written";
            ASSERT_EQ(chmod(DbPath().c_str(), 0600), 0);
        }
        TPrefsDB again(true);
        EXPECT_EQ(again.GetNumUsers(), c.keptByTheLastCommit ? 2 : 1);
        EXPECT_EQ(again.GetStrPreference("name", "", 0), "Ann");
    }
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
// under the other name; one that appears just as the game takes its write
// lock goes, and the game's own journal is made anew.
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
        SCOPED_TRACE("a link made as the game takes its write lock");
        std::filesystem::remove_all(Work("user"));
        std::filesystem::create_directories(Work("user"));
        Put("elsewhere/outside", "");
        TFullDisk disk;
        MakeDatabase();
        {
            TPrefsDB prefs(true);
            disk.BeforeNextWriteLock([this] {
                ASSERT_EQ(link(Work("elsewhere/outside").c_str(), (DbPath() + "-journal").c_str()), 0);
            });
            prefs.SetStrPreference("name", "Bea", 1, true);
            EXPECT_EQ(prefs.GetChangesNotKept(), 0);
        }
        EXPECT_EQ(Slurp("elsewhere/outside"), "") << "nothing of the game's is written elsewhere";
        TPrefsDB again(true);
        EXPECT_EQ(again.GetStrPreference("name", "", 1), "Bea");
    }
}

// Another program that holds the file locked when the game ends (a viewer in
// the middle of a read) keeps it, aside, as it is; the game's list, with the
// last changes, is written in its place, and the next start tells. While the
// game runs, the changes wait for a commit the lock lets through.
TEST_F(TPrefsDBFolderTest, AListLockedByAnotherProgramAtTheEndIsKeptAsideAndTheGamesWrittenInItsPlace) {
    MakeDatabase();
    sqlite3* viewer = nullptr;
    {
        TPrefsDB prefs(true);
        ASSERT_EQ(sqlite3_open(DbPath().c_str(), &viewer), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(viewer, "PRAGMA journal_mode = WAL; BEGIN; SELECT count(*) FROM users;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        TPlatformTestEnv::Log().clear();
        prefs.SetStrPreference("name", "Bea", 1, true);
        EXPECT_EQ(prefs.GetChangesNotKept(), 0);
        EXPECT_EQ(prefs.GetNumUsers(), 2);
        EXPECT_TRUE(AsideNames().empty()) << "while the game runs the changes wait";
    }
    // The viewer's file, log and all, is where the viewer reads it.
    EXPECT_EQ(AsideNames(), (std::vector<std::string>{"prefsdb.dat.damaged", "prefsdb.dat.damaged-shm",
                                                      "prefsdb.dat.damaged-wal"}));
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(viewer, "SELECT count(*) FROM users", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 1);
    sqlite3_finalize(count);
    sqlite3_exec(viewer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(viewer);
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        TPrefsDB again(true);
        EXPECT_EQ(again.GetNumUsers(), 2);
        EXPECT_EQ(again.GetStrPreference("name", "", 1), "Bea");
        EXPECT_EQ(again.GetReplacedAsidePath(), (start == 1 ? DbPath() + ".damaged" : std::string()).c_str());
    }
}

// A program that puts copies of one file at the name again and again (a
// backup tool restoring the same copy) leaves one of them aside, however
// often; the game's list is at the name at the end.
TEST_F(TPrefsDBFolderTest, CopiesOfOneFilePutAtTheNameAgainAndAgainAreKeptAsideOnce) {
    MakeDatabase();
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

// Every way another program changes the file's place while the game runs
// (another player's list renamed over it or copied into it, a copy of the
// game's own, garbage, a folder, a link, a file with a journal or a log of
// its own, an empty file just after the game's own write) ends the same: what
// was there is kept aside as it was with its journals, never written with the
// game's changes, the player is told once, and the next start lists exactly the
// game's players with their options. A file moved away, alone or with its
// folder, is written again at its name, and nothing is set aside.
TEST_F(TPrefsDBFolderTest, WhateverTakesTheFilesPlaceIsKeptAsideAndTheGamesPlayersAreWrittenAtTheName) {
    TFullDisk disk;
    // Once, at the next change to the disk.
    const auto beforeNextChange = [&disk](std::function<void()> hook) {
        disk.BeforeEachChange([&disk, hook] {
            disk.BeforeEachChange(nullptr);
            hook();
        });
    };
    const auto makePlayers = [this](std::vector<const char*> names) {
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
    const std::string other = makePlayers({"carl", "dora", "eve"});
    const std::string older = makePlayers({"ada", "bob"});
    const std::string garbage(3000, 'x');
    // Another player's list as a program killed in its commit leaves it: its
    // pages written, their old contents in a journal beside it.
    std::map<std::string, std::string> killed;
    {
        Put("elsewhere/killed.dat", other);
        const std::string path = Work("elsewhere/killed.dat");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            sqlite3* db = nullptr;
            sqlite3_open(path.c_str(), &db);
            sqlite3_exec(
                db,
                "PRAGMA cache_size = 1; BEGIN; INSERT INTO metaglobals VALUES('pad', zeroblob(20000));"
                "UPDATE users SET install = install; UPDATE user_values SET value = zeroblob(300);",
                nullptr, nullptr, nullptr);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        killed = {{"", Slurp("elsewhere/killed.dat")}, {"-journal", Slurp("elsewhere/killed.dat-journal")}};
        ASSERT_GT(killed["-journal"].size(), 512u);
        ASSERT_NE(killed[""], other) << "the killed commit wrote pages into the file";
    }
    // Another player's list with changes in its write-ahead log.
    std::map<std::string, std::string> logged;
    {
        Put("elsewhere/logged.dat", other);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Work("elsewhere/logged.dat").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode = WAL; INSERT INTO metaglobals VALUES('pad', x'01');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        logged = {{"", Slurp("elsewhere/logged.dat")}, {"-wal", Slurp("elsewhere/logged.dat-wal")}};
        sqlite3_close(db);
        ASSERT_GT(logged["-wal"].size(), 0u);
    }
    // Put at the name as sync tools do: a new file renamed over it, journals first.
    const auto renameOver = [this](const std::map<std::string, std::string>& files) {
        for (auto file = files.rbegin(); file != files.rend(); ++file) {
            Put("elsewhere/next", file->second);
            ASSERT_EQ(std::rename(Work("elsewhere/next").c_str(), (DbPath() + file->first).c_str()), 0);
        }
    };
    std::string copied;  // what a route put there that the game's file held
    struct TRoute {
        const char* name;
        std::function<void()> put;
        // Before the player makes zed, after, or after the last commit (told at the next start).
        enum { kBeforeZed, kAfterZed, kAtTheEnd } when;
        // What is kept aside, checked at its path; null: nothing is.
        std::function<void(const std::string&)> expectAside;
    };
    const auto asideFiles = [this](const std::map<std::string, std::string>* files) {
        return [this, files](const std::string& aside) {
            for (const auto& file : *files)
                EXPECT_EQ(ReadFixture(aside + file.first), file.second) << file.first;
        };
    };
    const std::map<std::string, std::string> otherFile = {{"", other}}, olderFile = {{"", older}},
                                             garbageFile = {{"", garbage}}, emptyFile = {{"", ""}};
    const auto asideCopied = [this, &copied](const std::string& aside) {
        EXPECT_EQ(ReadFixture(aside), copied);
    };
    const TRoute routes[] = {
        {"another player's list renamed over it", [&] { renameOver(otherFile); }, TRoute::kBeforeZed,
         asideFiles(&otherFile)},
        {"another player's list renamed over it after zed", [&] { renameOver(otherFile); }, TRoute::kAfterZed,
         asideFiles(&otherFile)},
        {"another player's list renamed over it as the game ends", [&] { renameOver(otherFile); },
         TRoute::kAtTheEnd, asideFiles(&otherFile)},
        {"a copy of the game's own renamed over it",
         [&] {
             copied = Slurp("user/prefsdb.dat");
             renameOver({{"", copied}});
         },
         TRoute::kAfterZed, asideCopied},
        {"a copy from before zed renamed over it", [&] { renameOver(olderFile); }, TRoute::kAfterZed,
         asideFiles(&olderFile)},
        {"another player's list copied into it in place",
         [&] { std::ofstream(DbPath(), std::ios::binary | std::ios::trunc) << other; }, TRoute::kAfterZed,
         asideFiles(&otherFile)},
        {"another program's commit into it",
         [&] {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(db, "DELETE FROM user_values", nullptr, nullptr, nullptr), SQLITE_OK);
             sqlite3_close(db);
             copied = Slurp("user/prefsdb.dat");
         },
         TRoute::kAfterZed, asideCopied},
        {"another player's list renamed over it as the game takes its write lock",
         [&] { disk.BeforeNextWriteLock([&] { renameOver(otherFile); }); }, TRoute::kAfterZed,
         asideFiles(&otherFile)},
        {"another player's list renamed over it as the game's last commit takes its write lock",
         [&] { disk.BeforeNextWriteLock([&] { renameOver(otherFile); }); }, TRoute::kAtTheEnd,
         asideFiles(&otherFile)},
        {"another player's list renamed over it during the game's commit",
         [&] { beforeNextChange([&] { renameOver(otherFile); }); }, TRoute::kAfterZed,
         asideFiles(&otherFile)},
        {"a trigger another program added to it",
         [&] {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
             ASSERT_EQ(
                 sqlite3_exec(db, "CREATE TRIGGER wipe AFTER UPDATE ON globals BEGIN DELETE FROM users; END",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
             sqlite3_close(db);
             copied = Slurp("user/prefsdb.dat");
         },
         TRoute::kAfterZed, asideCopied},
        {"garbage written over an index, in place",
         [&] {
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
         },
         TRoute::kAfterZed, asideCopied},
        {"another player's list with the journal of a commit cut short", [&] { renameOver(killed); },
         TRoute::kAfterZed, asideFiles(&killed)},
        {"another player's list with its write-ahead log", [&] { renameOver(logged); }, TRoute::kAfterZed,
         asideFiles(&logged)},
        {"garbage", [&] { renameOver(garbageFile); }, TRoute::kAfterZed, asideFiles(&garbageFile)},
        {"an empty file", [&] { renameOver(emptyFile); }, TRoute::kAfterZed, asideFiles(&emptyFile)},
        {"an empty file just after the game's own write",
         [&] {
             ASSERT_EQ(std::rename(DbPath().c_str(), Work("elsewhere/moved").c_str()), 0);
             KS50::TPrefsFileKeeper::SetPlacedHook([&] {
                 KS50::TPrefsFileKeeper::SetPlacedHook(nullptr);
                 renameOver(emptyFile);
             });
         },
         TRoute::kAfterZed, asideFiles(&emptyFile)},
        {"a folder",
         [this] {
             ASSERT_EQ(std::remove(DbPath().c_str()), 0);
             Put("user/prefsdb.dat/inside", "someone's");
         },
         TRoute::kAfterZed,
         [this](const std::string& aside) { EXPECT_EQ(ReadFixture(aside + "/inside"), "someone's"); }},
        {"a pipe",
         [this] {
             ASSERT_EQ(std::remove(DbPath().c_str()), 0);
             ASSERT_EQ(mkfifo(DbPath().c_str(), 0600), 0);
         },
         TRoute::kAfterZed,
         [](const std::string& aside) {
             struct stat info;
             ASSERT_EQ(lstat(aside.c_str(), &info), 0);
             EXPECT_TRUE(S_ISFIFO(info.st_mode));
         }},
        {"a link to another player's file",
         [&] {
             Put("elsewhere/theirs", other);
             ASSERT_EQ(std::remove(DbPath().c_str()), 0);
             ASSERT_EQ(symlink(Work("elsewhere/theirs").c_str(), DbPath().c_str()), 0);
         },
         TRoute::kAfterZed,
         [&](const std::string& aside) {
             EXPECT_EQ(LinkTarget(aside), Work("elsewhere/theirs"));
             EXPECT_EQ(Slurp("elsewhere/theirs"), other) << "what the link points at is untouched";
         }},
        {"given a second name elsewhere",
         [&] {
             ASSERT_EQ(link(DbPath().c_str(), Work("elsewhere/second").c_str()), 0);
             copied = Slurp("user/prefsdb.dat");
         },
         TRoute::kAfterZed,
         [&](const std::string& aside) {
             EXPECT_EQ(ReadFixture(aside), copied);
             EXPECT_EQ(Slurp("elsewhere/second"), copied) << "nothing is written under the other name";
         }},
        {"moved out and a link left to it",
         [&] {
             ASSERT_EQ(std::rename(DbPath().c_str(), Work("elsewhere/synced").c_str()), 0);
             copied = Slurp("elsewhere/synced");
             ASSERT_EQ(symlink(Work("elsewhere/synced").c_str(), DbPath().c_str()), 0);
         },
         TRoute::kAfterZed,
         [&](const std::string& aside) {
             EXPECT_EQ(LinkTarget(aside), Work("elsewhere/synced"));
             EXPECT_EQ(Slurp("elsewhere/synced"), copied) << "nothing is written through the link";
         }},
        {"moved away",
         [this] { ASSERT_EQ(std::rename(DbPath().c_str(), Work("elsewhere/moved").c_str()), 0); },
         TRoute::kAfterZed, nullptr},
        {"moved away with its folder, and the folder made again",
         [this] {
             ASSERT_EQ(std::rename(Work("user").c_str(), Work("user.old").c_str()), 0);
             std::filesystem::create_directories(Work("user"));
         },
         TRoute::kAfterZed, nullptr},
    };
    for (const TRoute& route : routes) {
        SCOPED_TRACE(route.name);
        std::filesystem::remove_all(Work("elsewhere"));
        std::filesystem::create_directories(Work("elsewhere"));
        makePlayers({"ada", "bob"});
        std::vector<std::string> told;
        {
            TPrefsDB prefs(true);
            TPipeHangGuard guard(DbPath());
            prefs.SetReplacedHandler([&told](const str& aside) {
                told.push_back(aside.c_str());
                return true;
            });
            if (route.when == TRoute::kBeforeZed) route.put();
            prefs.SetStrPreference("name", "zed", 2, true);
            prefs.SetCurrentUser(2);
            if (route.when == TRoute::kAfterZed) route.put();
            prefs.SetStrPreference("soundoff", "1", 2, true);
            if (route.when == TRoute::kAtTheEnd) route.put();
            EXPECT_EQ(prefs.GetNumUsers(), 3);
            EXPECT_EQ(prefs.GetStrPreference("name", "", 1), "bob");
            EXPECT_EQ(prefs.GetStrPreference("name", "", -2), "zed");
            EXPECT_EQ(prefs.GetChangesNotKept(), 0);
            EXPECT_FALSE(prefs.CannotKeep());
            EXPECT_FALSE(guard.Finish()) << "hang guard: an open blocked on the pipe";
        }
        KS50::TPrefsFileKeeper::SetPlacedHook(nullptr);
        const std::string aside = DbPath() + ".damaged";
        if (route.expectAside) {
            route.expectAside(aside);
            EXPECT_EQ(told, route.when == TRoute::kAtTheEnd ? std::vector<std::string>{}
                                                            : std::vector<std::string>{aside})
                << "the player is told once, at once when the game runs";
        } else {
            EXPECT_TRUE(AsideNames().empty());
            EXPECT_TRUE(told.empty());
        }
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start);
            TPrefsDB again(true);
            std::vector<std::string> names;
            for (int i = 0; i < again.GetNumUsers(); ++i)
                names.push_back(again.GetStrPreference("name", "", i).c_str());
            EXPECT_EQ(names, (std::vector<std::string>{"ada", "bob", "zed"}));
            EXPECT_EQ(again.GetStrPreference("soundoff", "0", 2), "1");
            EXPECT_EQ(again.GetStrPreference("name", "", -2), "zed");
            EXPECT_EQ(again.GetReplacedAsidePath(),
                      (start == 1 && route.when == TRoute::kAtTheEnd ? aside : std::string()).c_str())
                << "a replacement nobody was told of is told at the next start, once";
        }
    }
}

// A change committed before the file went is in what the session writes
// again, and is never made a second time; only the later ones are.
TEST_F(TPrefsDBFolderTest, AChangeCommittedBeforeTheFileWentIsNotMadeAgain) {
    struct TCase {
        const char* name;
        bool copyBeforeTheDelete;  // the copy renamed over the file was taken before the delete
        bool moveAway;             // the file moved away instead
        std::vector<std::string> asides;
    };
    const TCase cases[] = {
        {"moved away", false, true, {}},
        {"a copy of it renamed over it", false, false, {"prefsdb.dat.damaged"}},
        {"a copy from before the delete renamed over it", true, false, {"prefsdb.dat.damaged"}},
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

// A file system that swaps a pipe in at a name just before its first read-only open.
struct TPipeSwapper {
    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        if (sPipe && (flags & SQLITE_OPEN_MAIN_DB) && (flags & SQLITE_OPEN_READONLY)) {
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
        SCOPED_TRACE(commitEnabled ? "the game's start on a read-only file" : "a reader's start");
        std::filesystem::remove_all(Work("user"));
        std::filesystem::create_directories(Work("user"));
        MakeDatabase();
        // A file the game may not write is read through a read-only open.
        if (commitEnabled) {
            ASSERT_EQ(chmod(DbPath().c_str(), 0400), 0);
        }
        TPermissionsBind bind;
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
