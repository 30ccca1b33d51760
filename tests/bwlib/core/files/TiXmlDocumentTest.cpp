/*
 * Loads XML into KS50::TiXmlDocument from plain files, from the packed ZXML container and straight
 * from memory, and checks that the results agree or that the right error is set. Printed is the
 * usual yardstick: it writes bytes to a file, loads them and prints the document, so two inputs
 * count as equal when their prints match. BW_STD::TiXmlDocument runs beside it to show where the
 * two differ. White space condensing is a setting shared by all documents, so the fixture turns it
 * off for a test and on again afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "core/files/TFile.h"
#include "core/files/TiXmlDocument.h"
#include "support/GuardedBytes.h"
#include "support/PlatformTestEnv.h"
#include "tools/packtool/PackWriter.h"

using namespace KS50;

namespace {

// The title holds a line break so that line end handling reaches a text node, not just the space
// between elements. It is an array rather than a pointer because sizeof minus one serves as the
// text's length further down.
const char kDocument[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<settings version=\"2\">\n"
    "  <nowindow>1</nowindow>\n"
    "  <title>two\nlines</title>\n"
    "</settings>\n";

class XmlDocuments : public ::testing::Test {
protected:
    // Kept white space shows whether a CR survived into a text node.
    void SetUp() override {
        ASSERT_EQ(chdir(mEnv.Path("res").c_str()), 0);
        TiXmlBase::SetCondenseWhiteSpace(false);
    }
    void TearDown() override { TiXmlBase::SetCondenseWhiteSpace(true); }

    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(mEnv.Path("res/" + name), std::ios::binary) << bytes;
    }
    // Loads "::<name>" after writing the bytes to it.
    bool Load(KS50::TiXmlDocument& document, const std::string& bytes) {
        // The same file is overwritten on each call, so one document can be loaded repeatedly with
        // different bytes under one name.
        Write("doc.xml", bytes);
        return document.LoadFileByName("::doc.xml", TIXML_ENCODING_UTF8);
    }
    std::string Printed(const std::string& bytes) {
        KS50::TiXmlDocument document;
        // A failed load is recorded but does not stop the function, so a caller still gets a
        // string to compare.
        EXPECT_TRUE(Load(document, bytes)) << document.ErrorDesc();
        return document.PrintToString().c_str();
    }

    TPlatformTestEnv mEnv;
};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text. When "\n" becomes "\r\n", starting again at the
    // same place would find the new "\n" and never end: in "a\nb" the match is at 1 and the next
    // search starts at 3.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

TEST_F(XmlDocuments, ContainerLoadsLikeThePlainText) {
    const std::string plain = Printed(kDocument);
    // Guards the comparison below, which two equally empty prints would also pass.
    ASSERT_NE(plain.find("<nowindow>1</nowindow>"), std::string::npos) << plain;
    EXPECT_EQ(Printed(packtool::MakeZxml(kDocument)), plain);

    KS50::TiXmlDocument document;
    ASSERT_TRUE(Load(document, packtool::MakeZxml(kDocument)));
    EXPECT_STREQ(document.RootElement()->FirstChildElement("title")->GetText(), "two\nlines");
}

TEST_F(XmlDocuments, LineEndsAreNormalised) {
    const std::string expected = Printed(kDocument);
    // CRLF must give one line break, not two, and a lone CR counts as a break as well. The packed
    // case shows that this happens after unpacking.
    for (const std::string& bytes : {Replace(kDocument, "\n", "\r\n"), Replace(kDocument, "\n", "\r"),
                                     packtool::MakeZxml(Replace(kDocument, "\n", "\r\n"))}) {
        EXPECT_EQ(Printed(bytes), expected);
    }
}

TEST_F(XmlDocuments, ByteOrderMarkIsPrintedOnlyWhenTheTextHadOne) {
    const std::string mark = "\xEF\xBB\xBF";
    const std::string without = Printed(kDocument);
    EXPECT_NE(without.compare(0, 3, mark), 0);
    EXPECT_EQ(Printed(mark + kDocument), mark + without);
    // The mark sits inside the packed text, so it can only be noticed once the container is open;
    // the file itself starts with the magic.
    EXPECT_EQ(Printed(packtool::MakeZxml(mark + kDocument)), mark + without);
}

TEST_F(XmlDocuments, ShortAndEmptyFilesReachTheRightError) {
    KS50::TiXmlDocument document;
    // Shorter than the container's magic: read as text and handed to the parser.
    EXPECT_FALSE(Load(document, "<x>"));
    EXPECT_EQ(document.ErrorId(), TiXmlBase::TIXML_ERROR_READING_ELEMENT_VALUE);

    // The document is reused on purpose: each load has to replace the error of the one before, and
    // the successful one at the end has to clear it.
    EXPECT_FALSE(Load(document, ""));
    EXPECT_EQ(document.ErrorId(), TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY);
    EXPECT_STREQ(document.ErrorDesc(), "Error document empty.");

    EXPECT_TRUE(Load(document, "<a/>"));
    EXPECT_FALSE(document.Error());
}

TEST_F(XmlDocuments, MissingNamesFailToOpenAndLoadFileUsesTheStoredName) {
    KS50::TiXmlDocument document;
    EXPECT_FALSE(Load(document, ""));  // an earlier error must not mask the next one
    EXPECT_FALSE(document.LoadFileByName("::absent.xml", TIXML_ENCODING_UTF8));
    EXPECT_EQ(document.ErrorId(), TiXmlBase::TIXML_ERROR_OPENING_FILE);
    EXPECT_STREQ(document.ErrorDesc(), "Failed to open file");
    // The name is stored even though the file could not be opened, and LoadFile below depends on
    // that.
    EXPECT_STREQ(document.Value(), "::absent.xml");

    EXPECT_FALSE(document.LoadFromFile(nullptr));
    EXPECT_EQ(document.ErrorId(), TiXmlBase::TIXML_ERROR_OPENING_FILE);

    // Creating the file now makes the stored name "::absent.xml" valid, so LoadFile succeeds
    // without being given a name. The null stream in between did not disturb it.
    Write("absent.xml", "<late/>");
    EXPECT_TRUE(document.LoadFile(TIXML_ENCODING_UTF8));
    EXPECT_STREQ(document.RootElement()->Value(), "late");
}

TEST_F(XmlDocuments, DamagedContainersFailLikeUnreadableFiles) {
    const std::string good = packtool::MakeZxml(kDocument);
    // Overwrites four bytes at the offset with the value, lowest byte first: 0x7FFFFFFF is stored
    // as FF FF FF 7F. Without bytes of its own it patches a copy of the good container.
    auto withField = [&](size_t offset, uint32_t value, std::string bytes = std::string()) {
        if (bytes.empty()) bytes = good;
        for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    std::string corrupt = good;
    // Starts at 16, past the 12 header bytes, so both sizes stay correct and the fault lies in the
    // stream alone.
    for (size_t i = 16; i < corrupt.size() - 4; i += 3) corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
    const uint32_t textSize = sizeof(kDocument) - 1;
    // The header takes 12 bytes, so the true packed size is the file size less 12, and less 11 is
    // one too many. The truncated case loses 6 bytes at the end and states 18 less, so its header
    // agrees with the file and only the stream is incomplete.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"packed size beyond the file", withField(4, 0x7FFFFFFF)},
        {"packed size one past the file", withField(4, static_cast<uint32_t>(good.size() - 11))},
        {"huge text size", withField(8, 0xFFFFFFFF)},
        {"text size too small", withField(8, textSize - 1)},
        {"text size too large", withField(8, textSize + 1)},
        {"corrupt stream", corrupt},
        {"truncated stream",
         withField(4, static_cast<uint32_t>(good.size() - 18), good.substr(0, good.size() - 6))},
        {"header cut short", good.substr(0, 10)},
        {"magic only", "ZXML"},
    };
    for (const auto& c : cases) {
        KS50::TiXmlDocument document;
        EXPECT_FALSE(Load(document, c.bytes)) << c.what;
        EXPECT_EQ(document.ErrorId(), TiXmlBase::TIXML_ERROR_OPENING_FILE) << c.what;
        // A failed load must leave no partial tree behind.
        EXPECT_EQ(document.RootElement(), nullptr) << c.what;
    }
    // The log is not cleared between cases, so this covers them all: the document reports damage
    // through its error alone.
    EXPECT_TRUE(mEnv.Log().empty());
}

TEST_F(XmlDocuments, SavedDocumentsLoadAgain) {
    KS50::TiXmlDocument document;
    ASSERT_TRUE(Load(document, "\xEF\xBB\xBF" + std::string(kDocument)));
    EXPECT_FALSE(document.SaveFile(nullptr));
    Write("saved.xml", "");  // raw names open existing files only
    TFile* out = OpenFile("::saved.xml", kFileWrite);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(document.SaveFile(out));
    // Closed before the file is read back, so that everything written has reached it.
    CloseFile(out);

    KS50::TiXmlDocument again;
    ASSERT_TRUE(again.LoadFileByName("::saved.xml", TIXML_ENCODING_UTF8));
    // The mark has to survive the round trip, although the text is held without its packed or raw
    // form.
    EXPECT_TRUE(again.HasByteOrderMark());
    EXPECT_EQ(again.PrintToString(), document.PrintToString());
}

TEST_F(XmlDocuments, StandardDocumentReadsPlainTextOnly) {
    Write("plain.xml", Replace(kDocument, "\n", "\r\n"));
    Write("packed.xml", packtool::MakeZxml(kDocument));

    BW_STD::TiXmlDocument document;
    TFile* file = OpenFile("::plain.xml", kFileRead);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(document.LoadFile(file, TIXML_ENCODING_UTF8)) << document.ErrorDesc();
    // LoadFile reads from a stream the caller opened, and closing it stays with the caller.
    CloseFile(file);
    EXPECT_STREQ(document.RootElement()->FirstChildElement("title")->GetText(), "two\nlines");

    file = OpenFile("::packed.xml", kFileRead);
    ASSERT_NE(file, nullptr);
    // The same container loads through KS50::TiXmlDocument; here its bytes are taken as text and
    // fail to parse.
    EXPECT_FALSE(document.LoadFile(file, TIXML_ENCODING_UTF8));
    CloseFile(file);

    EXPECT_FALSE(document.LoadFile(nullptr, TIXML_ENCODING_UTF8));
    EXPECT_EQ(document.ErrorId(), TiXmlBase::TIXML_ERROR_OPENING_FILE);
}

// Texts cut inside a UTF-8 sequence, handed over with nothing readable after
// their end: the parser must stop at the end, whichever way the text arrives.
TEST_F(XmlDocuments, TextsCutInsideAUtf8SequenceEndWhereTheyEnd) {
    // F0 opens a four-byte sequence, E0 a three-byte and C3 a two-byte one, so a parser that
    // trusts the lead byte would step past the end. The cuts fall in element text and in an
    // attribute value, and the last text also declares its encoding.
    const char* const cut[] = {
        "<a>\xF0",
        "<a>\xE0\x80",
        "<a>\xC3",
        "<a b=\"\xF0",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>x\xF0",
    };
    for (const char* text : cut) {
        // The length leaves out the literal's closing zero, so the copy holds just the cut text.
        const GuardedBytes guarded(text, std::strlen(text), true);
        ASSERT_NE(guarded.Data(), nullptr);
        for (TiXmlEncoding encoding : {TIXML_ENCODING_UTF8, TIXML_DEFAULT_ENCODING}) {
            KS50::TiXmlDocument document;
            document.Parse(guarded.Data(), nullptr, encoding);
            EXPECT_TRUE(document.Error()) << text;
            BW_STD::TiXmlDocument standard;
            standard.Parse(guarded.Data(), nullptr, encoding);
            EXPECT_TRUE(standard.Error()) << text;
        }
        // The third way in: the same bytes from a file, where the loader supplies the buffer.
        KS50::TiXmlDocument loaded;
        EXPECT_FALSE(Load(loaded, text)) << text;
    }
}
