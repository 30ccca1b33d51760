/*
 * Builds small spreadsheet XML files in a temporary resource folder, loads them into a
 * TStringTable and compares the texts that come back. Rows go through Sheet and Cell to Write,
 * which returns the "::" name that Load or Reload takes; Get then looks a label up. Messages are
 * read from the test environment's log, which is cleared before the lookups and loads whose
 * logging is judged. String test mode outlives a single table, so the fixture resets it before and
 * after a test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/files/TStringTable.h"
#include "core/foundation/TBwVectorList.h"
#include "support/PlatformTestEnv.h"
#include "tools/packtool/PackWriter.h"

using namespace KS50;

namespace {

using TRows = std::vector<std::pair<std::string, std::string>>;

// The text is pasted in as it stands, so a test can hand over broken entities; a caller that wants
// a plain "<" has to pass "&lt;".
std::string Cell(const std::string& text) {
    return "<Cell ss:StyleID=\"s1\"><Data ss:Type=\"String\">" + text + "</Data></Cell>";
}

// The spreadsheet's XML form; cell texts are given already escaped.
std::string Sheet(const TRows& rows, const std::string& extra = std::string()) {
    // The extra text lands after the rows but still inside the table, which lets a test add rows
    // that TRows cannot express.
    std::string text =
        "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
        "<Worksheet ss:Name=\"Strings\"><Table>\n";
    for (const auto& row : rows) text += "<Row>" + Cell(row.first) + Cell(row.second) + "</Row>\n";
    return text + extra + "</Table></Worksheet></Workbook>\n";
}

class StringTable : public ::testing::Test {
protected:
    void SetUp() override {
        // Files are written by full path but named to the loader without a folder, as "::name", so
        // the process has to stand in res before anything is loaded.
        ASSERT_EQ(chdir(mEnv.Path("res").c_str()), 0);
        TStringTable::ResetStringTestMode();
    }
    void TearDown() override { TStringTable::ResetStringTestMode(); }

    // The stream is a temporary destroyed at the end of its statement, so the bytes are flushed
    // and the file closed before the name is returned. An existing file of that name is replaced.
    str Write(const std::string& name, const std::string& bytes) {
        std::ofstream(mEnv.Path("res/" + name), std::ios::binary) << bytes;
        return str(("::" + name).c_str());
    }
    std::string Get(const char* label, const char* arg1 = "", const char* arg2 = "") {
        return mTable.GetString(label, arg1, arg2, "", "", "").c_str();
    }

    TPlatformTestEnv mEnv;
    TStringTable mTable;
};

}  // namespace

TEST_F(StringTable, CellsAreDecodedOnce) {
    // Decoding must make a single pass: "&amp;lt;" becomes "&lt;", and a second pass would turn
    // that into "<". Numeric references become UTF-8, so &#xe9; gives the bytes C3 A9. An
    // ampersand that starts no known entity, or ends the text, stays as written.
    const struct {
        const char* cell;
        const char* stored;
    } cases[] = {
        {"a &lt; b", "a < b"},
        {"&amp;lt;", "&lt;"},
        {"&quot;&apos;&gt;", "\"'>"},
        {"&#65;&#x42;&#xe9;&#x20AC;", "AB\xC3\xA9\xE2\x82\xAC"},
        {"AT&T; &bogus; &#xZZ;", "AT&T; &bogus; &#xZZ;"},
        {"tail &", "tail &"},
    };
    TRows rows;
    for (size_t i = 0; i < std::size(cases); ++i) rows.push_back({"L" + std::to_string(i), cases[i].cell});
    // Labels are decoded like texts, so this row is found under "<label>".
    rows.push_back({"&lt;label&gt;", "x"});
    ASSERT_TRUE(mTable.Load(Write("strings.xml", Sheet(rows))));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Get(("L" + std::to_string(i)).c_str()), cases[i].stored) << cases[i].cell;
    }
    EXPECT_EQ(Get("<label>"), "x");
}

TEST_F(StringTable, LaterFilesWinAndReloadKeepsOnlyItsLabels) {
    const str first = Write("first.xml", Sheet({{"A", "one"}, {"B", "two"}}));
    // This file is packed while the first is plain, so both forms go through the same Load.
    const str second = Write("second.xml", packtool::MakeZxml(Sheet({{"A", "uno"}, {"C", "tres"}})));
    ASSERT_TRUE(mTable.Load(first));
    ASSERT_TRUE(mTable.Load(second));
    EXPECT_EQ(Get("A"), "uno");
    EXPECT_EQ(Get("B"), "two");
    EXPECT_FALSE(mTable.Load("::absent.xml"));
    // A, B and C: the second file's A replaced the first one's instead of adding a fourth entry,
    // and the failed load took nothing away.
    EXPECT_EQ(mTable.GetCount(), 3);

    // Unlike Load, Reload drops what was there before. B came from the first file only, so it now
    // gives the marker for a missing string.
    ASSERT_TRUE(mTable.Reload(second));
    EXPECT_EQ(Get("A"), "uno");
    EXPECT_EQ(Get("C"), "tres");
    EXPECT_EQ(Get("B"), "#####");
    mTable.Clear();
    EXPECT_EQ(mTable.GetCount(), 0);
}

TEST_F(StringTable, EscapesExpandArgumentsAndLabels) {
    ASSERT_TRUE(mTable.Load(Write("strings.xml", Sheet({
                                                     {"count", "%1% of %2%"},
                                                     {"sixth", "%6%"},
                                                     {"zeroth", "%0%"},
                                                     {"percent", "100%% sure"},
                                                     {"tail", "50 %"},
                                                     {"quote", "&lt;%1%&gt;"},
                                                     {"ref", "[%other%]"},
                                                     {"other", "in %1% there"},
                                                     {"broken", "see %nothing%"},
                                                 }))));
    // Arguments are expanded too, but one level deep: with "%other%" the text "<%1%>" becomes "<in
    // %1% there>", the inner %1% left alone. A lone percent in the stored text "50 %" is kept and
    // logged, while in an argument it makes the whole lookup fail. GetString has five arguments,
    // so "%0%" and "%6%" name none of them.
    const struct {
        const char* label;
        const char* arg1;
        const char* arg2;
        const char* expected;
        // Null means the lookup must log nothing at all. When a nested label is missing, the
        // message names the label asked for: "broken", not "nothing".
        const char* logged;
    } cases[] = {
        {"count", "7", "10", "7 of 10", nullptr},
        {"sixth", "", "", "#####", " ##### : Missing string for label 'sixth'"},
        {"zeroth", "", "", "#####", "Missing string for label 'zeroth'"},
        {"percent", "", "", "100% sure", nullptr},
        {"tail", "", "", "50 %", "Non-matched percent (%) escape found in string tail, '50 %'"},
        {"quote", "plain", "", "<plain>", nullptr},
        {"quote", "%other%", "", "<in %1% there>", nullptr},
        {"quote", "%%", "", "<%>", nullptr},
        {"quote", "%x", "", "#####", "Missing string for label 'quote'"},
        {"quote", "%", "", "#####", "Missing string for label 'quote'"},
        {"quote", "%absent%", "", "#####", "Missing string for label 'quote'"},
        {"ref", "", "", "[in %1% there]", nullptr},
        {"broken", "", "", "#####", "Missing string for label 'broken'"},
        {"unknown", "", "", "#####", " ##### : Missing string for label 'unknown'"},
    };
    for (const auto& c : cases) {
        // The log gathers across lookups, so a message left from an earlier case could satisfy or
        // spoil the check.
        mEnv.Log().clear();
        EXPECT_EQ(Get(c.label, c.arg1, c.arg2), c.expected) << c.label << " " << c.arg1;
        if (c.logged) {
            EXPECT_TRUE(mEnv.Logged(c.logged)) << c.label << " " << c.arg1;
        } else {
            EXPECT_TRUE(mEnv.Log().empty()) << c.label << " " << c.arg1;
        }
    }
}

TEST_F(StringTable, StringTestMasksEveryCharacterButBlanksAndIsReadOnce) {
    // The second text is five bytes but three characters, so a mask counted in bytes would give
    // five x's instead of three.
    ASSERT_TRUE(
        mTable.Load(Write("strings.xml", Sheet({{"words", "ab cde"}, {"accent", "\xC3\xA9t\xC3\xA9"}}))));
    // Set after the load and still effective: the setting is picked up by a lookup, not by Load.
    TPlatform::SetConfig("stringtest", "1");
    EXPECT_EQ(Get("words"), "xx xxx");
    EXPECT_EQ(Get("accent"), "xxx");
    TPlatform::SetConfig("stringtest", "0");
    // Still masked although the setting is now "0", because the first answer is kept. This is why
    // the fixture has to reset the mode around each test.
    EXPECT_EQ(Get("words"), "xx xxx");
    EXPECT_EQ(Get("missing"), "#####");
}

TEST_F(StringTable, MalformedRowsAddNothingAndLoneLabelsGetEmptyTexts) {
    // Three odd rows: a label without a text cell, a cell without data, and a text cell whose Data
    // element carries a prefix and nested markup.
    const std::string extra = "<Row>" + Cell("lonely") +
                              "</Row>\n"
                              "<Row><Cell></Cell></Row>\n"
                              "<Row ss:Height=\"3\">" +
                              Cell("rich") + "<Cell><ss:Data><B>bold</B> rest</ss:Data></Cell></Row>\n";
    ASSERT_TRUE(mTable.Load(Write("strings.xml", Sheet({{"first", "1"}}, extra))));
    EXPECT_EQ(mTable.GetCount(), 3);
    EXPECT_EQ(Get("lonely"), "");
    EXPECT_EQ(Get("first"), "1");
}

TEST_F(StringTable, TruncatedAndDamagedFilesAddWhatTheyCan) {
    TRows rows;
    for (int i = 0; i < 8; ++i) rows.push_back({"label" + std::to_string(i), "text " + std::to_string(i)});
    const std::string sheet = Sheet(rows);
    const std::string packed = packtool::MakeZxml(sheet);

    // Plain text is cut at lengths 0, 7, 14 and so on, the packed file at every length. Load
    // succeeds even on an empty file; it is a file that does not exist that makes it return false.
    for (size_t cut = 0; cut <= sheet.size(); cut += 7) {
        TStringTable table;
        EXPECT_TRUE(table.Load(Write("cut.xml", sheet.substr(0, cut))));
    }
    for (size_t cut = 0; cut <= packed.size(); ++cut) {
        TStringTable table;
        EXPECT_TRUE(table.Load(Write("cut.xml", packed.substr(0, cut))));
    }

    TStringTable table;
    // The cut falls just before the label of the sixth row, so rows 0 to 4 are complete and have
    // to survive.
    ASSERT_TRUE(table.Load(Write("cut.xml", sheet.substr(0, sheet.find("label5")))));
    EXPECT_EQ(table.GetString("label3", "", "", "", "", ""), "text 3");

    std::string lying = packed;
    // Bytes 4 to 11 hold the packed size and the text size, both now 0xFFFFFFFF. The stream behind
    // them is untouched, so all eight rows are still recovered, with a log line about the damage.
    for (int i = 0; i < 8; ++i) lying[4 + i] = static_cast<char>(0xFF);
    mEnv.Log().clear();
    ASSERT_TRUE(table.Reload(Write("lying.xml", lying)));
    EXPECT_EQ(table.GetCount(), 8);
    EXPECT_TRUE(mEnv.Logged("is damaged"));
}

TEST_F(StringTable, FlashLabelsPreferTheNamedForm) {
    ASSERT_TRUE(
        mTable.Load(Write("strings.xml", Sheet({{"flash01_02", "p"}, {"FLASH_b", "b"}, {"FLASH_a", "a"}}))));
    TBwVectorList<str> labels;
    mTable.GetFlashLabels(labels);
    std::vector<std::string> got;
    for (const str& label : labels) got.push_back(label.c_str());
    // The named labels come back sorted, though the rows had b before a, and they push out the
    // numbered "flash01_02".
    EXPECT_EQ(got, (std::vector<std::string>{"FLASH_a", "FLASH_b"}));

    // Reload rather than Load: with FLASH_a and FLASH_b still in the table, the named form would
    // win again.
    ASSERT_TRUE(mTable.Reload(Write(
        "numbered.xml",
        Sheet(
            {{"flash02_01", "x"}, {"flash07", "y"}, {"flashy", "z"}, {"flash01_01", "w"}, {"other", "v"}}))));
    TBwVectorList<str> numbered;
    mTable.GetFlashLabels(numbered);
    got.clear();
    for (const str& label : numbered) got.push_back(label.c_str());
    // The second number is optional, as in "flash07", while "flashy" has no number and is left
    // out.
    EXPECT_EQ(got, (std::vector<std::string>{"flash01_01", "flash02_01", "flash07"}));
}
