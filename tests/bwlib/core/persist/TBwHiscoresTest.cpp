/*
 * Tests that the high-score store, made of users, score tables and medals, survives a trip through
 * its enciphered file and reacts as expected to changed or odd files. A typical test fills a
 * store, saves it, builds a second one with Reload and compares the two as text from Dump. The
 * fixture also enciphers and deciphers the file itself with the same key settings, so tests can
 * read the plain XML or plant a file of their own. The file is the enciphered text followed by an
 * eight-byte enciphered checksum of that enciphered text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bwlib/core/files/FileTestFixture.h"
#include "core/persist/TBwHiscores.h"
#include "core/persist/TCipher.h"

using namespace KS50;

namespace {

// Shared by the store, through the encryptionkey setting, and by Decipher and Encipher; if they
// differed, the tests could not read what the store writes.
const char kHiscoresKey[] = "lanternsWXYZ";
const char kChecksumLine[] = "HiScores: Checksum did not match!";

TBwHiscoreRow Row(int rank, int score, const char* name, const char* guid = "", const char* gameData = "",
                  const char* version = "", bool submitted = false) {
    TBwHiscoreRow row;
    row.rank = rank;
    row.score = score;
    row.name = name;
    row.guid = guid;
    row.gameData = gameData;
    row.version = version;
    row.submitted = submitted;
    return row;
}

TBwMedal Medal(const char* name, const char* type, const char* mode, const char* gameData, bool submitted) {
    TBwMedal medal;
    medal.medalName = name;
    medal.type = type;
    medal.mode = mode;
    medal.gameData = gameData;
    medal.submitted = submitted;
    return medal;
}

// Puts the name in both the map key and the table itself, which Dump prints side by side, and
// replaces rows already there under that name.
void AddTable(TBwHiscores& store, const char* name, std::vector<TBwHiscoreRow> rows) {
    TBwHiscoreTable& table = store.Tables()[name];
    table.name = name;
    table.rows = std::move(rows);
}

// Everything the store holds, one line per record.
std::string Dump(TBwHiscores& store) {
    std::ostringstream out;
    for (const auto& [key, user] : store.Users()) {
        out << "user " << key.c_str() << "|" << user.player.c_str() << "|" << user.name.c_str() << "|"
            << user.pass.c_str() << "\n";
    }
    for (const auto& [key, table] : store.Tables()) {
        out << "table " << key.c_str() << "|" << table.name.c_str() << "|" << table.GetRowCount() << "\n";
        for (const TBwHiscoreRow& row : table.rows) {
            out << "  " << row.rank << "|" << row.score << "|" << row.name.c_str() << "|"
                << row.gameData.c_str() << "|" << row.version.c_str() << "|" << row.submitted << "|"
                << row.guid.c_str() << "\n";
        }
    }
    for (const auto& [key, list] : store.Medals()) {
        out << "medals " << key.c_str() << "\n";
        for (const TBwMedal& medal : list.medals) {
            out << "  " << medal.medalName.c_str() << "|" << medal.type.c_str() << "|" << medal.mode.c_str()
                << "|" << medal.gameData.c_str() << "|" << medal.submitted << "\n";
        }
    }
    return out.str();
}

class Hiscores : public FileLayerTest {
protected:
    void SetUp() override {
        FileLayerTest::SetUp();
        TPlatform::SetConfig("encryptionfallbackkey", "QWERTYUIOPAS");
        TPlatform::SetConfig("encryptionkey", kHiscoresKey);
    }

    std::unique_ptr<TBwHiscores> Reload() {
        // The log is cleared after the shutdown, so later checks see just the messages of the load
        // itself.
        ShutdownFileSystem();
        mEnv.Log().clear();
        return std::make_unique<TBwHiscores>(true);
    }

    std::string File() { return Slurp("user/hiscore.dat"); }
    void SetFile(const std::string& bytes) { Put("user/hiscore.dat", bytes); }

    // Deciphers in two passes: a null destination makes DecryptBuffer return the size needed, then
    // the second call fills a string of that size. The second pass is left out when the size is 0.
    static std::string Decipher(const std::string& raw) {
        TCipher cipher(kHiscoresKey);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(raw.data());
        const int size = cipher.DecryptBuffer(bytes, static_cast<int>(raw.size()), nullptr, 0, false);
        std::string plain(static_cast<size_t>(size), '\0');
        if (size > 0)
            cipher.DecryptBuffer(bytes, static_cast<int>(raw.size()), reinterpret_cast<uint8_t*>(&plain[0]),
                                 size, false);
        return plain;
    }

    static std::string Encipher(const std::string& plain) {
        TCipher cipher(kHiscoresKey);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(plain.data());
        const int size = cipher.EncryptBuffer(bytes, static_cast<int>(plain.size()), nullptr, 0, false);
        std::string raw(static_cast<size_t>(size), '\0');
        cipher.EncryptBuffer(bytes, static_cast<int>(plain.size()), reinterpret_cast<uint8_t*>(&raw[0]), size,
                             false);
        return raw;
    }

    // A file as the store writes it, from any plain bytes.
    static std::string FileOf(const std::string& plain) {
        const std::string text = Encipher(plain);
        // The sum is taken over the enciphered bytes, so it can be checked before the text is
        // deciphered.
        const uint32_t sum =
            TBwHiscores::XorChecksum(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        std::string sumBytes(4, '\0');
        std::memcpy(&sumBytes[0], &sum, 4);
        // Four bytes are filled up to one block of eight, which is why the trailer has a fixed
        // size of 8.
        return text + Encipher(sumBytes);
    }

    // The plain text of the saved file, after checking its trailer.
    std::string SavedText() {
        const std::string raw = File();
        EXPECT_GT(raw.size(), 8u);
        // Stops before the subtraction below, which would wrap around for a size under 8 since
        // sizes are unsigned.
        if (raw.size() <= 8) return std::string();
        const std::string text = raw.substr(0, raw.size() - 8);
        const uint32_t sum =
            TBwHiscores::XorChecksum(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        const std::string trailer = Decipher(raw.substr(raw.size() - 8));
        EXPECT_EQ(trailer.size(), 4u);
        if (trailer.size() == 4) {
            EXPECT_EQ(std::memcmp(trailer.data(), &sum, 4), 0);
        }
        return Decipher(text);
    }
};

TEST_F(Hiscores, SaveThenLoadReproducesTheStore) {
    TBwHiscores store(true);
    EXPECT_TRUE(store.Users().empty());
    store.Users()["Ann"] = TBwHiscoreUserInfo{"Ann", "Ann <A&B> \"q\"", "p'w"};
    store.Users()["Zoë"] = TBwHiscoreUserInfo{"Zoë", "Zoë", ""};
    AddTable(store, "chapter1", {Row(1, 300, "Ann", "g-1", "lvl=3", "1.2", true), Row(2, 250, "Zoë")});
    AddTable(store, "chapter2", {Row(1, -5, "Ann", "", "line\tbreak")});
    AddTable(store, "unplayed", {});
    store.Medals()["Ann"].medals = {Medal("gold", "game", "easy", "", true),
                                    Medal("fast", "time", "", "x", false)};
    store.Medals()["Zoë"].medals = {};
    ASSERT_TRUE(store.Save());

    // A table without rows is not there after loading, so it is taken out of the expected side
    // too. The empty medal list of Zoë does come back.
    store.Tables().erase("unplayed");
    EXPECT_EQ(Dump(*Reload()), Dump(store));
    EXPECT_TRUE(mEnv.Log().empty());
}

TEST_F(Hiscores, OneChangedByteLoadsAnEmptyStore) {
    {
        TBwHiscores store(true);
        store.Users()["Ann"] = TBwHiscoreUserInfo{"Ann", "Ann", ""};
        AddTable(store, "main", {Row(1, 10, "Ann")});
        ASSERT_TRUE(store.Save());
    }
    const std::string good = File();
    const size_t text = good.size() - 8;
    // These are the first, middle and last byte of the text, then the first and last byte of the
    // trailer; for a file of 72 bytes, offsets 0, 32, 63, 64 and 71.
    for (size_t at : {size_t{0}, text / 2, text - 1, text, good.size() - 1}) {
        SCOPED_TRACE(at);
        std::string bad = good;
        bad[at] = static_cast<char>(bad[at] ^ 0x01);
        SetFile(bad);
        auto store = Reload();
        EXPECT_EQ(Dump(*store), "");
        EXPECT_TRUE(mEnv.Logged(kChecksumLine));
    }
}

TEST_F(Hiscores, PlainTextIsTheDeclarationAndOneDocumentPerEntry) {
    TBwHiscores store(true);
    store.Users()["ann"] = TBwHiscoreUserInfo{"ann", "Ann", "pw"};
    AddTable(store, "main", {Row(1, 300, "ann", "g1", "d", "1.0")});
    store.Medals()["ann"].medals = {Medal("gold", "game", "easy", "", true)};
    ASSERT_TRUE(store.Save());
    // The store saves a terminating zero byte after the last document, hence the extra character
    // at the end. The medal's empty gameData is written out, unlike the empty texts of a score
    // row.
    EXPECT_EQ(SavedText(),
              std::string("<?xml version=\"1.0\"?>\n"
                          "<user player=\"ann\" name=\"Ann\" pass=\"pw\" />\n"
                          "<score name=\"main\">\n"
                          "    <row rank=\"1\" score=\"300\" submit=\"0\" guid=\"g1\" name=\"ann\" "
                          "gameData=\"d\" version=\"1.0\" />\n"
                          "</score>\n"
                          "<medals user=\"ann\">\n"
                          "    <medal medalname=\"gold\" type=\"game\" mode=\"easy\" gameData=\"\" "
                          "submit=\"1\" />\n"
                          "</medals>\n") +
                  std::string(1, '\0'));
}

// guid, name, gameData and version are left out when they are empty, while rank, score and submit
// stay.
TEST_F(Hiscores, RowWithEmptyTextsKeepsOnlyItsNumbers) {
    TBwHiscores store(true);
    AddTable(store, "main", {Row(2, 5, "", "", "", "", true)});
    ASSERT_TRUE(store.Save());
    EXPECT_NE(
        SavedText().find("<score name=\"main\">\n    <row rank=\"2\" score=\"5\" submit=\"1\" />\n</score>"),
        std::string::npos);
}

// Entries with nothing to store are passed over: the medals have an empty user and the score table
// has no rows, so neither shows in the dump. The user bob has no name or pass and loads with both
// empty.
TEST_F(Hiscores, TextWithoutItsZeroByteIsReadToItsEnd) {
    SetFile(
        FileOf("<?xml version=\"1.0\"?>\n<user player=\"ann\" name=\"Ann\" pass=\"\" />\n"
               "<medals user=\"\"><medal medalname=\"lost\" /></medals>\n"
               "<score name=\"none\" />\n<user player=\"bob\" />"));
    auto store = Reload();
    EXPECT_EQ(Dump(*store), "user ann|ann|Ann|\nuser bob|bob||\n");
    EXPECT_TRUE(mEnv.Log().empty());
}

TEST_F(Hiscores, DeletingAPlayerReranksTheOthersAndSaves) {
    {
        TBwHiscores store(true);
        store.Users()["Ann"] = TBwHiscoreUserInfo{"Ann", "Ann", ""};
        // Ranks are counted anew from the scores, with ties sharing one. Without Ann, Bob and Cid
        // at 200 both get 1, and Dan at 100 gets 3, as two rows are ahead of him.
        AddTable(store, "a",
                 {Row(1, 300, "Ann"), Row(2, 200, "Bob"), Row(2, 200, "Cid"), Row(4, 100, "Dan")});
        // Names match by exact case, so ann keeps a row. The rows at 90 take rank 2 after Eve, and
        // Gus, with three rows ahead, takes 4.
        AddTable(
            store, "b",
            {Row(1, 100, "Eve"), Row(2, 90, "ann"), Row(3, 90, "Ann"), Row(4, 90, "Fay"), Row(5, 80, "Gus")});
        AddTable(store, "c", {Row(1, 50, "Ann"), Row(1, 40, "Ann")});
        // Ann has no row here, so the table is not ranked again and keeps its 7 and 7, although
        // the scores differ.
        AddTable(store, "d", {Row(7, 50, "Bob"), Row(7, 60, "Cid")});
        store.Medals()["Ann"].medals = {Medal("gold", "game", "", "", false)};
        store.Medals()["Bob"].medals = {Medal("silver", "game", "", "", false)};
        store.DeleteUser("Ann");
    }
    auto store = Reload();
    // The user record of Ann stays; her rows and medals are what goes. Table c lost all its rows,
    // so it is written as an empty element and is absent after loading.
    EXPECT_EQ(Dump(*store),
              "user Ann|Ann|Ann|\n"
              "table a|a|3\n  1|200|Bob|||0|\n  1|200|Cid|||0|\n  3|100|Dan|||0|\n"
              "table b|b|4\n  1|100|Eve|||0|\n  2|90|ann|||0|\n  2|90|Fay|||0|\n  4|80|Gus|||0|\n"
              "table d|d|2\n  7|50|Bob|||0|\n  7|60|Cid|||0|\n"
              "medals Bob\n  silver|game|||0\n");
    EXPECT_TRUE(SavedText().find("<score name=\"c\" />") != std::string::npos);
}

TEST_F(Hiscores, DeletingByARowsOwnNameDropsThatPlayerEverywhere) {
    TBwHiscores store(true);
    AddTable(store, "a", {Row(1, 300, "Annabel of the Lanterns"), Row(2, 200, "Bob")});
    AddTable(store, "b", {Row(1, 90, "Annabel of the Lanterns"), Row(2, 80, "Cid")});
    store.Medals()["Annabel of the Lanterns"].medals = {Medal("gold", "game", "", "", false)};
    // The only holder of the name is the row that the first table drops.
    store.DeleteUser(store.Tables()["a"].rows[0].name);
    EXPECT_EQ(Dump(store),
              "table a|a|1\n  1|200|Bob|||0|\n"
              "table b|b|1\n  1|80|Cid|||0|\n");
}

// Texts that are not UTF-8 (cut sequences, stray continuation bytes, overlong
// forms) are stored with U+FFFD in place of each bad byte, so every row after
// them survives, and what is loaded saves and loads back the same.
TEST_F(Hiscores, TextsThatAreNotUtf8LoadBackWithTheRowsAfterThem) {
    // The fifth text is an encoded surrogate and the sixth lies above U+10FFFF; both have the
    // shape of a full sequence, yet each byte counts as bad, giving three and four marks. In the
    // last one the valid ë is kept and the two bytes of the cut sequence are replaced.
    const std::string bad[] = {
        "Ann\xF0", "Bo\xC3", "\x80x", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "Zo\xC3\xAB\xE2\x82"};
    const std::string good[] = {"Ann\uFFFD",           "Bo\uFFFD",           "\uFFFDx",
                                "\uFFFD\uFFFD",        "\uFFFD\uFFFD\uFFFD", "\uFFFD\uFFFD\uFFFD\uFFFD",
                                "Zo\u00EB\uFFFD\uFFFD"};
    {
        TBwHiscores store(true);
        std::vector<TBwHiscoreRow> rows;
        for (size_t i = 0; i < std::size(bad); ++i) {
            const char* text = bad[i].c_str();
            store.Users()[text] = TBwHiscoreUserInfo{text, text, text};
            rows.push_back(Row(static_cast<int>(i) + 1, 100 - static_cast<int>(i), text, text, text, text));
            store.Medals()[text].medals = {Medal(text, text, text, text, false)};
        }
        AddTable(store, bad[0].c_str(), rows);
        ASSERT_TRUE(store.Save());
    }
    auto loaded = Reload();
    ASSERT_EQ(loaded->Tables().size(), 1u);
    const TBwHiscoreTable& table = loaded->Tables().begin()->second;
    EXPECT_EQ(std::string(table.name.c_str()), good[0]);
    ASSERT_EQ(table.rows.size(), std::size(good));
    for (size_t i = 0; i < std::size(good); ++i) {
        const TBwHiscoreRow& row = table.rows[i];
        for (const str* text : {&row.name, &row.guid, &row.gameData, &row.version})
            EXPECT_EQ(std::string(text->c_str()), good[i]) << i;
        EXPECT_EQ(loaded->Users().count(good[i].c_str()), 1u) << i;
        EXPECT_EQ(loaded->Medals().count(good[i].c_str()), 1u) << i;
    }
    EXPECT_EQ(loaded->Users().size(), std::size(good));
    EXPECT_TRUE(mEnv.Log().empty());

    const std::string once = Dump(*loaded);
    ASSERT_TRUE(loaded->Save());
    EXPECT_EQ(Dump(*Reload()), once);
}

// FileOf gives the file a matching checksum, so the damage comes to light while the text is read,
// and the user before the cut is kept.
TEST_F(Hiscores, ATextCutInsideASequenceLoadsWhatPrecedesIt) {
    SetFile(FileOf("<?xml version=\"1.0\"?>\n<user player=\"ann\" />\n<user player=\"b\xF0"));
    auto store = Reload();
    EXPECT_EQ(store->Users().count("ann"), 1u);
    EXPECT_TRUE(mEnv.Logged("HiScores: the saved score data is damaged"));
}

TEST_F(Hiscores, MedalQueriesFollowTheCurrentPlayer) {
    TBwHiscores store(true);
    store.Medals()["Ann"].medals = {Medal("gold", "game", "hard", "g", false),
                                    Medal("fast", "games", "easy", "f", true),
                                    Medal("calm", "", "", "", false)};
    EXPECT_EQ(store.NumEarnedMedals(), 0);
    EXPECT_FALSE(store.GetMedal(0));

    store.SetUserField(2, "Ann");
    EXPECT_EQ(store.GetCurrentPlayer(), "");
    store.SetUserField(TBwHiscores::kUserFieldCurrentPlayer, "Ann");
    EXPECT_EQ(store.NumEarnedMedals(), 3);
    EXPECT_EQ(store.NumMedalsToSubmit(), 2);
    // The flag does not follow submitted, which is false for both gold and calm. It is 0 for the
    // type game and 1 for games and for an empty type.
    const int expectedFlags[] = {0, 1, 1};
    for (int i = 0; i < 3; ++i) {
        int flag = -1;
        EXPECT_TRUE(store.GetMedal(i, nullptr, &flag));
        EXPECT_EQ(flag, expectedFlags[i]);
    }
    str name = "untouched", mode, data;
    int flag = -1;
    ASSERT_TRUE(store.GetMedal(0, &name, &flag, &mode, &data));
    EXPECT_EQ(std::string(name.c_str()) + "|" + mode.c_str() + "|" + data.c_str(), "gold|hard|g");
    name = "untouched";
    // Valid indexes run from 0 to 2 here; outside them the call returns false and leaves name as
    // it was.
    EXPECT_FALSE(store.GetMedal(3, &name, &flag));
    EXPECT_FALSE(store.GetMedal(-1, &name, &flag));
    EXPECT_EQ(name, "untouched");

    store.SetUserField(TBwHiscores::kUserFieldCurrentPlayer, "Bob");
    EXPECT_EQ(store.NumEarnedMedals(), 0);
    EXPECT_EQ(store.NumMedalsToSubmit(), 0);
}

// The trailer alone takes 8 bytes, so a file this short holds no text. It counts as no saved data,
// without the checksum message.
TEST_F(Hiscores, FilesOfAtMostEightBytesAreIgnoredSilently) {
    for (size_t size = 0; size <= 8; ++size) {
        SCOPED_TRACE(size);
        SetFile(std::string(size, '\x5a'));
        auto store = Reload();
        EXPECT_EQ(Dump(*store), "");
        EXPECT_TRUE(mEnv.Log().empty());
    }
}

TEST_F(Hiscores, ASaveThatCannotBeWrittenKeepsThePreviousFile) {
    TBwHiscores store(true);
    store.Users()["Ann"] = TBwHiscoreUserInfo{"Ann", "Ann", ""};
    AddTable(store, "main", {Row(1, 10, "Ann"), Row(2, 5, "Bob")});
    ASSERT_TRUE(store.Save());
    const std::string saved = File();

    // A directory in the place of the temporary file makes the write fail. DeleteUser changes the
    // store in memory, yet the file on disk still has both rows.
    mkdir(Work("user/hiscore.dat.tmp").c_str(), 0700);
    store.DeleteUser("Ann");
    EXPECT_EQ(File(), saved);
    EXPECT_EQ(Reload()->Tables()["main"].GetRowCount(), 2);
}

TEST_F(Hiscores, DisabledSavingNeverWrites) {
    // With false, neither Save nor the save that DeleteUser makes creates a file.
    TBwHiscores store(false);
    store.Users()["Ann"] = TBwHiscoreUserInfo{"Ann", "Ann", ""};
    EXPECT_FALSE(store.Save());
    store.DeleteUser("Ann");
    EXPECT_FALSE(Exists(Work("user/hiscore.dat")));
}

TEST_F(Hiscores, AMissingKeyIsLogged) {
    // The constructor makes this check, so the setting has to change before the store is built.
    TPlatform::SetConfig("encryptionkey", "");
    TBwHiscores store(true);
    EXPECT_TRUE(mEnv.Logged("ERROR: No encryption key set before TBwHiscores construction!"));
}

}  // namespace
