// Writes the seeds of the fuzz targets, made by the engine's own writers where
// it has them (XML printing, the hi-score store, the preferences database,
// the cipher) and by the pack tool's writers:
//   fuzzseeds OUTDIR      one folder per target below OUTDIR (tests/fuzz/seeds)
// Reproducers of fixed defects are written beside the seeds, so the replay in
// CI keeps them fixed.

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/anim/AnimationReaders.h"
#include "core/files/TFile.h"
#include "core/files/TiXmlDocument.h"
#include "core/foundation/TPlatform.h"
#include "core/persist/TBwHiscores.h"
#include "core/persist/TCipher.h"
#include "core/persist/TPrefsDB.h"
#include "tools/makemodel/ColumnDae.h"
#include "tools/makemodel/ColumnModel.h"
#include "tools/packtool/AnmWriter.h"
#include "tools/packtool/PackWriter.h"

namespace fs = std::filesystem;
using KS50::str;

namespace {

// The keys the targets use.
const char kHiscoreKey[] = "lanternsWXYZ";
const char kPrefsKey[] = "prefskeyTEST";
const char kCipherKey[] = "fuzzKEY12345";
// main registers this as the fallback key, and SettingsXml writes the same text as a setting's
// value.
const char kFallbackKey[] = "QWERTYUIOPAS";

// Set at the start of main, before the first call to Seed, which puts its folders below it.
fs::path gOut;
// Failures are counted instead of ending the run, so the remaining seeds are still tried; main
// turns any count above zero into exit status 1.
int gFailures = 0;

// Makes the target's folder when needed and replaces a seed of the same name. The length comes
// from bytes, so binary seeds may hold zero bytes, but a plain literal passed here is cut at its
// first zero byte.
void Seed(const char* target, const char* name, const std::string& bytes) {
    const fs::path folder = gOut / target;
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "fuzzseeds: cannot write %s/%s\n", target, name);
        ++gFailures;
    }
}

std::string ReadWhole(const fs::path& path) {
    // A file that cannot be opened reads as an empty string, with no failure counted here.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A settings document, printed by the engine's XML writer.
std::string SettingsXml() {
    // LinkEndChild hands each node to its parent, which deletes it, so the nodes made with new are
    // not freed here.
    KS50::TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    document.LinkEndChild(new TiXmlComment("window and sound"));
    TiXmlElement* root = new TiXmlElement("settings");
    root->SetAttribute("version", 2);
    // The values hold an ampersand, quotes and two-byte UTF-8 letters, so the printer has to
    // escape some characters and pass others through.
    for (const auto& [name, value] : {std::pair<const char*, const char*>{"nowindow", "1"},
                                      {"title", "Lantern & \"Works\""},
                                      {"encryptionkey", "QWERTYUIOPAS"},
                                      {"gamename", "Lantern \xC3\xA9t\xC3\xA9"}}) {
        TiXmlElement* setting = new TiXmlElement(name);
        setting->LinkEndChild(new TiXmlText(value));
        root->LinkEndChild(setting);
    }
    root->LinkEndChild(new TiXmlElement("empty"));
    document.LinkEndChild(root);
    return document.PrintToString().c_str();
}

void PackSeeds() {
    const std::string two =
        packtool::MakePack({{"scripts/main.lua", "print(1)\n"}, {"images/B.txt", "hello"}});
    Seed("fuzz_pack", "two-entries.bwp", two);
    Seed("fuzz_pack", "empty.bwp", packtool::MakePack({}));
    // The second entry claims more bytes than the file holds.
    std::string past = two;
    // Offset of the second entry's size. Past the 8 bytes at the front, an entry has a length
    // byte, its name and two 4-byte fields, the size being the second: 8 + 1 + 16 + 8 + 1 + 12 + 4
    // = 50. The names must match those given to MakePack above, or the patch lands on another
    // byte.
    const size_t sizeField =
        8 + 1 + std::strlen("scripts/main.lua") + 8 + 1 + std::strlen("images/B.txt") + 4;
    past[sizeField] = '\x7F';
    Seed("fuzz_pack", "entry-past-the-end.bwp", past);
}

void XmlSeeds() {
    const std::string settings = SettingsXml();
    Seed("fuzz_xml", "settings.xml", settings);
    Seed("fuzz_xml", "settings.zxml", packtool::MakeZxml(settings));
    // Starts with the UTF-8 byte order mark and mixes CR LF with a lone CR, so the reader meets
    // both kinds of line ending in one text.
    Seed("fuzz_xml", "mark-and-crlf.xml", "\xEF\xBB\xBF<a>\r\n<b c='d'>e</b>\r</a>\r\n");
    // Texts cut inside a UTF-8 sequence once read past their end.
    Seed("fuzz_xml", "cut-sequence-in-text.xml", "<a>\xF0");
    // 0xF0 announces a four-byte sequence, but the text ends right after it, here with the
    // attribute's quote and the tag still open.
    Seed("fuzz_xml", "cut-sequence-in-attribute.xml", "<a b=\"\xF0");
    Seed("fuzz_settings", "settings.xml", settings);
}

void StringTableSeeds() {
    std::string sheet = "<?xml version=\"1.0\"?>\n<Workbook><Worksheet><Table>\n";
    // Numbered and named placeholders, a doubled percent sign, and further down a text that ends
    // in a single one. "&amp;lt;" should decode once, to "&lt;", and not a second time to "<".
    for (const auto& [label, text] : {std::pair<const char*, const char*>{"L", "%1% of %2%, %A% and %%"},
                                      {"A", "a &lt; b &amp;lt; &#233; &#x263A;"},
                                      {"B", "ends in %"},
                                      {"FLASH_1", "movie=%LABEL%"},
                                      {"flash01_02", "p"}}) {
        // Label and text go in unescaped, so the entities in the table above reach the file as
        // written. A new entry with a bare "<" or "&" would break the sheet.
        sheet += std::string("<Row><Cell><Data ss:Type=\"String\">") + label +
                 "</Data></Cell><Cell><Data ss:Type=\"String\">" + text + "</Data></Cell></Row>\n";
    }
    // A row with a label but no text cell, for the reader's handling of short rows.
    sheet += "<Row><Cell><Data>lonely</Data></Cell></Row>\n</Table></Worksheet></Workbook>\n";
    Seed("fuzz_stringtable", "strings.xml", sheet);
    Seed("fuzz_stringtable", "strings.zxml", packtool::MakeZxml(sheet));
}

// Builds a two-frame animation file by hand. The version decides the layout: version 1 has four
// extra floats after the image sizes, while later versions have one extra float in each frame. The
// writer adds fields in call order, so a call moved or left out shifts all that follows.
std::string Anm(int32_t version, bool script) {
    packtool::TAnmWriter w;
    w.Tag("ANIM").Int(0).Int(version).Str("walk").Str("walk.src");
    w.Tag("IMGN").Int(3).Int(4).Int(16).Int(8);
    if (version == 1) w.Float(0).Float(0).Float(0).Float(0);
    w.Str("walk.png").Str("");
    // This count must equal the number of frames written below.
    w.Tag("FRMS").Int(2);
    w.Int(5).Int(6).Int(0).Int(0).Int(8).Int(8);
    if (version > 1) w.Float(0.5f);
    w.Float(1).Float(0).Float(0).Float(1).Float(5).Float(7);
    // After the frame's name comes the number of anchors, here one, at 2, 3 and named "hand"; the
    // second frame writes 0 and so has none.
    w.Str("first").Int(1).Int(2).Int(3).Str("hand");
    w.Int(0).Int(0).Int(8).Int(0).Int(8).Int(8);
    if (version > 1) w.Float(1);
    // kNoTransform in the first of the six transform floats marks a frame without one. The other
    // five are still written, so both frames take the same space.
    w.Float(KS50::TAnimFrame::kNoTransform).Float(0).Float(0).Float(0).Float(0).Float(0);
    w.Str("second").Int(0);
    // The file closes with either a script block or the end tag, so both endings get a seed.
    if (script) {
        w.Tag("SCRP").Str("play()");
    } else {
        w.Tag("ENDS");
    }
    return w.Bytes();
}

// Sets frames with and without optional attributes beside keyframes that carry a name, a time, a
// script call, a pause or a jump. The names must agree: "start" is the keyframe that jumpto looks
// for, and "walk" the timeline that the unnamed second one switches to.
const char kWalkXml[] =
    "<sequence name=\"walk\" source=\"walk.src\">\n"
    "<img name=\"walk.png\" regx=\"1\" regy=\"2\" w=\"16\" h=\"8\"/>\n"
    "<framelist>\n"
    "<frame name=\"a\" x=\"0\" y=\"0\" w=\"8\" h=\"8\" regx=\"4\" regy=\"4\" alpha=\"0.5\" xform=\"1 0 0 1 5 "
    "7\">"
    "<anchor name=\"hand\" x=\"2\" y=\"3\"/></frame>\n"
    "<frame name=\"b\" x=\"8\" y=\"0\" w=\"8\" h=\"8\"/>\n"
    "<frame name=\"c\" x=\"4\" y=\"4\" w=\"4\" h=\"4\" regx=\"0\" regy=\"0\"/>\n"
    "</framelist>\n"
    "<timeline name=\"walk\" frametime=\"40\">"
    "<keyframe frame=\"1\" name=\"start\"/><keyframe frame=\"2\" time=\"80\"/>"
    "<keyframe lua=\"step()\"/><keyframe comment=\"loop\" time=\"pause\"/>"
    "<keyframe jumpto=\"start\"/></timeline>\n"
    "<timeline><keyframe frame=\"3\"/><keyframe switchtotimeline=\"walk\"/></timeline>\n"
    "<script luascript=\"\">walk()</script>\n"
    "</sequence>\n";

void AnimationSeeds() {
    Seed("fuzz_anm", "version1.anm", Anm(1, true));
    Seed("fuzz_anm", "version2.anm", Anm(2, true));
    Seed("fuzz_anm", "no-script.anm", Anm(2, false));
    Seed("fuzz_animxml", "walk.xml", kWalkXml);
    Seed("fuzz_animxml", "walk.zxml", packtool::MakeZxml(kWalkXml));

    // The same document serves a second target, which gets it in plain form only.
    Seed("fuzz_animtexture", "walk.xml", kWalkXml);
    // The picture is named as its own mask, so one file is asked for in both roles.
    Seed("fuzz_animtexture", "masked.xml",
         "<sequence><img name=\"walk.png\" mask=\"walk.png\"/><framelist>"
         "<frame x=\"0\" y=\"0\" w=\"16\" h=\"8\"/></framelist></sequence>");
    // Frame sums that overflow, negative sizes, frames outside the image.
    Seed("fuzz_animtexture", "frames-outside.xml",
         "<sequence><img name=\"walk.png\"/><framelist>"
         "<frame x=\"0\" y=\"0\" w=\"8\" h=\"8\"/>"
         "<frame x=\"2147483647\" y=\"0\" w=\"1\" h=\"1\"/>"
         "<frame x=\"0\" y=\"2000000000\" w=\"1\" h=\"2000000000\"/>"
         "<frame x=\"4\" y=\"0\" w=\"-5\" h=\"4\"/>"
         "<frame x=\"16\" y=\"0\" w=\"4\" h=\"4\"/>"
         "<frame x=\"12\" y=\"4\" w=\"8\" h=\"8\"/>"
         "</framelist></sequence>");
}

// Model files: the sample column, written by the engine's own objects, and
// variants the reader must refuse or repair.
void ModelSeeds() {
    const KsProtoBuf::P3dFile sample = makemodel::MakeColumnModel();
    const std::string bytes = sample.SerializeAsString();
    Seed("fuzz_p3d", "column.p3d", bytes);
    Seed("fuzz_p3d", "empty.p3d", "");
    // Half of the encoded bytes, so the data stops before the message is complete.
    Seed("fuzz_p3d", "cut.p3d", bytes.substr(0, bytes.size() / 2));

    // A plain mesh whose indices are written one varint each instead of packed.
    KsProtoBuf::Mesh mesh = sample.skins(0).mesh();
    mesh.set_name("unpacked");
    // The indices are copied out first, because the next line empties the field they come from.
    std::vector<uint32_t> indices(mesh.indices().begin(), mesh.indices().end());
    mesh.clear_indices();
    std::string meshBytes = mesh.SerializeAsString();
    // 4 << 3 is the protobuf tag for field 4 with wire type 0, a single varint. Index 5 becomes
    // the bytes 0x20 0x05; an index of 128 or more would need a second value byte, which this line
    // does not write.
    for (uint32_t index : indices) meshBytes += std::string{char(4 << 3), char(index)};  // all below 128
    // 3 << 3 | 2 is 0x1A, field 3 with wire type 2, whose length and bytes follow. Protobuf fields
    // may simply be appended to a finished message, so the mesh joins the sample without encoding
    // it again.
    std::string unpacked = bytes + char(3 << 3 | 2);
    // Writes the length as a varint, seven bits at a time with the lowest first, and the top bit
    // set on each byte but the last. A length of 300 gives 0xAC and then 0x02.
    for (size_t length = meshBytes.size();; length >>= 7) {
        if (length < 0x80) {
            unpacked += char(length);
            break;
        }
        unpacked += char(0x80 | (length & 0x7F));
    }
    Seed("fuzz_p3d", "unpacked-indices.p3d", unpacked + meshBytes);

    KsProtoBuf::P3dFile badParent = sample;
    // Makes bone 1 the parent of bone 0, so the parent comes after its child in the list.
    badParent.mutable_models(0)->mutable_skeleton()->mutable_bones(0)->set_parent(1);
    Seed("fuzz_p3d", "bad-parent.p3d", badParent.SerializeAsString());

    KsProtoBuf::P3dFile pastVertices = sample;
    // Works as long as the column has fewer than 1000 vertices; a larger sample would make 999 a
    // valid index.
    pastVertices.mutable_skins(0)->mutable_mesh()->set_indices(0, 999);
    Seed("fuzz_p3d", "index-past-vertices.p3d", pastVertices.SerializeAsString());
}

// COLLADA documents: the sample column and small documents the reader must
// refuse in part.
void DaeSeeds() {
    Seed("fuzz_dae", "column.dae", makemodel::MakeColumnDae());
    // XML names are case-sensitive, so this root is not the COLLADA element.
    Seed("fuzz_dae", "lower-case-root.dae", "<collada><library_geometries/></collada>");
    // A sound source of three vertices, nine floats read three at a time. The seeds that use it
    // are wrong only in their triangles, so the reader gets past the positions first.
    const std::string positions =
        "<source id=\"p\"><float_array id=\"pa\" count=\"9\">0 0 0 1 0 0 0 1 0</float_array>"
        "<technique_common><accessor source=\"#pa\" count=\"3\" stride=\"3\"><param name=\"X\" "
        "type=\"float\"/>"
        "<param name=\"Y\" type=\"float\"/><param name=\"Z\" "
        "type=\"float\"/></accessor></technique_common></source>"
        "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>";
    // Wraps the given sources and primitive in the smallest document around one mesh, so each seed
    // below spells out only the part that matters.
    auto geometry = [&](const std::string& sources, const std::string& primitive) {
        return "<COLLADA><library_geometries><geometry id=\"g\"><mesh>" + sources + primitive +
               "</mesh></geometry></library_geometries></COLLADA>";
    };
    // The count promises two billion floats where the text has three, so a reader that reserves by
    // the count alone would ask for about 8 GB.
    Seed("fuzz_dae", "count-above-text.dae",
         geometry("<source id=\"p\"><float_array id=\"pa\" count=\"2000000000\">0 0 0</float_array></source>",
                  ""));
    // The accessor claims 9 * 3 = 27 floats from an array of 3, and the triangle uses indices 4
    // and 8, which lie inside the claimed count but past the real data.
    Seed("fuzz_dae", "accessor-past-array.dae",
         geometry("<source id=\"p\"><float_array id=\"pa\" count=\"3\">0 0 0</float_array><technique_common>"
                  "<accessor source=\"#pa\" count=\"9\" stride=\"3\"><param name=\"X\" type=\"float\"/>"
                  "</accessor></technique_common></source><vertices id=\"v\"><input semantic=\"POSITION\" "
                  "source=\"#p\"/></vertices>",
                  "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>0 4 "
                  "8</p></triangles>"));
    // An offset of 3 means four numbers for each corner, while the list holds three numbers in
    // all, less than one corner.
    Seed("fuzz_dae", "offset-past-stride.dae",
         geometry(positions,
                  "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"3\"/>"
                  "<p>0 1 2</p></triangles>"));
    // The triangles name a normal but no VERTEX input, so nothing links them to positions.
    Seed("fuzz_dae", "no-vertex-input.dae",
         geometry(positions,
                  "<triangles count=\"1\"><input semantic=\"NORMAL\" source=\"#p\" offset=\"0\"/>"
                  "<p>0 1 2</p></triangles>"));
    std::string vcount = makemodel::MakeColumnDae();
    const size_t at = vcount.find("<vcount>");
    // 8 is the length of "<vcount>", so a polygon of 40 corners is put first and the counts ask
    // for 40 more corners than the index list has. Without the check, a missing tag would make
    // npos + 8 wrap round to 7 and the text would land near the start of the document.
    if (at != std::string::npos) vcount.insert(at + 8, "40 ");
    Seed("fuzz_dae", "vcount-past-v.dae", vcount);
}

KS50::TBwHiscoreRow Row(int rank, int score, const char* name, const char* gameData, bool submitted) {
    KS50::TBwHiscoreRow row;
    row.rank = rank;
    row.score = score;
    row.name = name;
    row.gameData = gameData;
    row.version = "1.0";
    row.guid = "g-1";
    row.submitted = submitted;
    return row;
}

// The text a hi-score file holds after deciphering, trailer dropped.
std::string Deciphered(const std::string& file) {
    KS50::TCipher cipher(kHiscoreKey);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(file.data());
    // The last 8 bytes are the trailer and are not part of the enciphered text.
    const int length = static_cast<int>(file.size()) - 8;
    // The first call has no output buffer and only returns the size; the second fills a string of
    // that size. A result of zero or less gives an empty text.
    const int size = cipher.DecryptBuffer(bytes, length, nullptr, 0, false);
    std::string plain(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size > 0) cipher.DecryptBuffer(bytes, length, reinterpret_cast<uint8_t*>(&plain[0]), size, false);
    return plain;
}

void HiscoreSeeds(const fs::path& user) {
    // The key is set before the store is made, and it is the one Deciphered uses, so the saved
    // file can be read back below.
    KS50::TPlatform::SetConfig("encryptionkey", kHiscoreKey);
    {
        KS50::TBwHiscores store(true);
        // The angle brackets, ampersand and apostrophe need escaping in XML, and the next user's
        // name has a two-byte letter, so the saved text covers both.
        store.Users()["Ann"] = KS50::TBwHiscoreUserInfo{"Ann", "Ann <A&B>", "p'w"};
        store.Users()["Zo\xC3\xAB"] = KS50::TBwHiscoreUserInfo{"Zo\xC3\xAB", "Zo\xC3\xAB", ""};
        KS50::TBwHiscoreTable& table = store.Tables()["chapter1"];
        table.name = "chapter1";
        table.rows = {Row(1, 300, "Ann", "lvl=3", true), Row(2, 250, "Zo\xC3\xAB", "", false)};
        KS50::TBwMedal medal;
        medal.medalName = "gold";
        medal.type = "game";
        medal.mode = "easy";
        store.Medals()["Ann"].medals = {medal};
        // A failed save is counted, but the function goes on with whatever the file then holds.
        if (!store.Save()) {
            std::fprintf(stderr, "fuzzseeds: the hi-score store did not save\n");
            ++gFailures;
        }
    }
    // main makes this folder the user root, which is where the store is expected to have saved its
    // file.
    const std::string file = ReadWhole(user / "hiscore.dat");
    Seed("fuzz_hiscore", "hiscore.dat", file);
    const std::string text = Deciphered(file);
    Seed("fuzz_hiscore_text", "hiscore.txt", text);
    // A text ending in a lone lead byte, stored as it was, swallowed the rows after it.
    Seed("fuzz_hiscore_text", "stored-text-cut-in-a-sequence.txt",
         text.substr(0, text.size() - 1) + "Ann\xF0");
    // Deleting by the name of the only row holding it freed the name while it was read.
    Seed("fuzz_hiscore_text", "delete-by-own-name.txt",
         "<?xml version=\"1.0\"?>\n"
         "<score name=\"a\"><row rank=\"1\" score=\"9\" name=\"Annabel of the Lanterns\" /></score>\n"
         "<score name=\"b\"><row rank=\"1\" score=\"8\" name=\"Annabel of the Lanterns\" /></score>\n"
         "<medals user=\"Annabel of the Lanterns\"><medal medalname=\"gold\" /></medals>\n");
}

void CipherSeeds() {
    KS50::TCipher cipher(kCipherKey);
    Seed("fuzz_cipher", "string.txt", cipher.EncryptString("hello, lantern").c_str());
    const uint8_t raw[] = {0, 1, 2, 250, 'a', 'b', 'c', 'd', 'e', 'f', 'g'};
    // Called without a buffer to learn the size, then again to fill a string of exactly that size.
    // The raw bytes start with a zero, so their length is passed and not searched for.
    const int needed = cipher.EncryptBuffer(raw, sizeof(raw), nullptr, 0, false);
    std::string sealed(static_cast<size_t>(needed), '\0');
    cipher.EncryptBuffer(raw, sizeof(raw), reinterpret_cast<uint8_t*>(&sealed[0]), needed, false);
    Seed("fuzz_cipher", "raw.bin", sealed);
    // A very short text with two padding characters at its end, the most that base64 uses.
    Seed("fuzz_cipher", "padding.txt", "QQ==");
}

void PrefsSeeds(const fs::path& user) {
    // Small pages keep the seed small; the engine fills the file as it always does.
    const std::string path = (user / "prefsdb.dat").string();
    sqlite3* db = nullptr;
    // The page size of a new database takes effect when its first page is written; VACUUM rebuilds
    // the file, so the setting applies at once and stays when the engine opens it later.
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA page_size=512; VACUUM;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "fuzzseeds: cannot make the preferences file\n");
        ++gFailures;
    }
    // Runs after a failure too: SQLite may hand back a handle even when opening fails, and closing
    // a null one does nothing.
    sqlite3_close(db);
    // Replaces the hi-score key in the shared settings, so it has to come after HiscoreSeeds has
    // finished and before the preferences are opened.
    KS50::TPlatform::SetConfig("encryptionkey", kPrefsKey);
    {
        KS50::TPrefsDB prefs(true);
        prefs.SetStrPreference("volume", "7", -1, false);
        // The same preference name is stored under 0 and 1 with different values, so the file has
        // two rows that only this number tells apart.
        prefs.SetStrPreference("name", "Ann", 0, false);
        prefs.SetStrPreference("name", "Zo\xC3\xAB", 1, false);
        prefs.SetCurrentUser(1);
        // The changes must be committed, and the object gone at the end of the block, before the
        // file is copied as a seed.
        prefs.Commit();
    }
    Seed("fuzz_prefs", "prefsdb.dat", ReadWhole(path));
    // The same database as another program may leave it, in write-ahead mode:
    // SQLite then opens the "-wal" and "-shm" files beside it as well.
    db = nullptr;
    // The journal mode is kept in the database file itself, so it outlives this connection.
    // Closing the last connection normally moves the log into the main file, so copying that one
    // file is enough.
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "fuzzseeds: cannot make the write-ahead preferences file\n");
        ++gFailures;
    }
    sqlite3_close(db);
    Seed("fuzz_prefs", "prefsdb-write-ahead.dat", ReadWhole(path));
}

// Particle descriptions: every command of the language, and statements the
// system must refuse without leaving the record or the value stack.
void ParticleSeeds() {
    // One script chains the commands, so an error raised by an early line would keep the later
    // ones from running. New commands are best put where the lines before them are known to
    // succeed.
    Seed("fuzz_particles", "every-command.lua",
         "pVelocity = Allocate(2) pLife = Allocate(1) SetNumParticles(16)\n"
         "SetBlendMode(kBlendAdditiveAlpha) SetRendererOption2('blendmode', 1, 2) SetTexture('spark.xml')\n"
         "pPosition:Init(Vec2(fRange(0, 10), 100) + f2dRadius(5, Vec2(0, 0)))\n"
         "pVelocity:Init({fPick(1, 2, 3), fSelect(1, -4, -6)})\n"
         "pUp:Init(f2dRotation(fRange(0, 6.28)))\n"
         "pColor:Init(fHsl(Color(0.1, 1, 0.5, 1)))\n"
         "pScale:Init(fOpenCycle(0.5, 1.5, 4) + fClosedCycle(0, 1, 3))\n"
         "SetUpGravity(50)\n"
         "pPosition:Anim(pPosition + fTimeScale(pVelocity) * 1 / 1 - Vec2(0, 0))\n"
         "pLife:Anim(pLife + fAge() / 1000)\n"
         "pColor:Anim(fAlpha(pColor, fFade(pLife, 1, 0.5, 0.5, 0.5, 0)))\n"
         "pFrame:Anim(fVec(pLife * 2))\n"
         "Init(pColor[2]) Anim(-(pUp + Vec2(1, 1))[2])\n"
         "Anim(fDebug(fDistance(pPosition, Vec2(0, 0)), fLess(pLife, 1), fLessEqual(1, pLife)))\n"
         "Anim(fExpire(fGreater(pLife, 1))) Anim(fExpire(fGreaterEqual(pLife, 2)))\n"
         "Anim(CreateValue('newindex', {5, 4, 0.5}))\n"
         "local rate, timeout = NewParticleGenerator(), NewTimeout(1)\n"
         "function Update(dt) if not timeout(dt) then CreateParticles(rate(60, dt * 1000)) else Done() end "
         "Spawn(GetParticleCount() % 2) end\n"
         "function Create() gMade = (gMade or 0) + 1 end\n");
    // Among the values are wrong vector sizes, indices out of range, and particle counts that are
    // negative, not a number or 1e30. pcall keeps an error from Allocate(300) from ending the
    // script.
    Seed("fuzz_particles", "refused-statements.lua",
         "SetNumParticles(4) CreateParticles(2)\n"
         "pScale:Anim(CreateValue('fNothing', {pScale, 2}))\n"
         "CompileParameters({CreateValue('assign', {Vec2(1, 2), 1000, 2})}) AccumulateAnimStream()\n"
         "Anim(pFrame[2]) Anim(pPosition[0]) Anim(2 * pPosition) Anim(fHsl(Vec3(0, 1, 0.5)))\n"
         "Anim(fSelect(5, 1)) Anim(fAlpha(1)) Anim(CreateValue('newindex', {9, 2, 1}))\n"
         "Anim(fTimeScale({1, 2, 3, 4, 5})) Anim(Value(3) + {1, 2, 3, 4, 5, 6})\n"
         "Anim(CreateValue('fPick', {})) Anim(CreateValue('index', {-3, 1}))\n"
         "pExtra = Allocate(3) pExtra:Anim(Vec3(1, 2, 3)) CreateParticles(0/0) SetNumParticles(-1)\n"
         "SetNumParticles(2) CreateParticles(1e30) pcall(Allocate, 300)\n");
}

}  // namespace

// The script-facing targets: mark-up text (its first byte picks the box),
// item tables and scripts, with the reproductions of the defects they found.
void ScriptSeeds() {
    // Three lines of size 1e9 and a pad of 2e9 come to 5e9, above the 2147483647 that a 32-bit int
    // can hold.
    Seed("fuzz_markup", "font-huge-lines.txt",
         "\xC5"
         "<font size='1000000000'>W<br>W<br pad='2000000000'>W</font>");
    // Besides the negative size, the text stops in the middle of the closing tag.
    Seed("fuzz_markup", "font-negative.txt",
         "\x80"
         "<font size='-2000000000'>W</fo");
    // Valid mark-up for comparison: nested styles, a link, a centred line, a backslash before "<",
    // a soft hyphen (0xC2 0xAD) and the caret.
    Seed("fuzz_markup", "ordinary.txt",
         "\x06"
         "<b><i><u>Hello</u></i></b> <a id='go' color='#ff0000'>link</a><br><center>mid</center>\\<soft\xC2"
         "\xAD"
         "hyphen<cursor>");
    // "nan" can pass as a number in common text-to-float conversions, so a size may be neither
    // small nor large. The second outline is also never closed.
    Seed("fuzz_markup", "outline-huge.txt",
         "\x81"
         "<outline size='1e9' track='wide'>WW</outline><outline size='nan'>x");
    // 600000000 fits a 32-bit int, but four times that, 2400000000, does not, so even a small
    // scale applied to the position overflows.
    Seed("fuzz_markup", "tab-far.txt",
         "\x80"
         "<tab pos='600000000'>x");
    // An index of 1e12 is a valid Lua number but far outside 32 bits.
    Seed("fuzz_items", "index-huge.lua",
         "Textures = {{image = 'back.png', width = 64, height = 32}},\n"
         "Items = {{name = 'door', index = 1e12, image = {image = 'back.png'}}}\n");
    // Well-formed tables, including two items that share the name 'b', the second with its own
    // index and placed after 'a'.
    Seed("fuzz_items", "ordinary.lua",
         "Textures = {{image = 'back.png', width = 64, height = 32}, {image = 'strip.png', width = 100, "
         "height = 20}},\n"
         "Items = {\n"
         "  {name = 'a', selectable = true, image = {image = 'back.png', x = 10, y = 5, alpha_treshold = "
         "0}},\n"
         "  {name = 'b', image = {image = 'strip.png', x = 100}, clipping_rectangle = {x = 0, y = 0, width = "
         "50, height = 50}},\n"
         "  {name = 'b', index = 1, image = {image = 'back.png', scale_x = 2}, insert_after = 'a'},\n"
         "}\n");
    // Positions of 1e10 and scales of 1e30 exceed the range of an int, in both directions, while
    // the last item tries 65535 as index and -1 as layers.
    Seed("fuzz_items", "position-huge.lua",
         "Textures = {{image = 'back.png', width = 64, height = 32}, {image = 'strip.png', width = 100, "
         "height = 20}},\n"
         "Items = {\n"
         "  {name = 'far', image = {image = 'back.png', x = 1e10, y = -1e10}},\n"
         "  {name = 'wide_pr_', image = {image = 'strip.png', scale_x = 1e30, scale_y = -1e30}, mask = "
         "{image = 'back.png'}},\n"
         "  {name = 'near', index = 65535, visibility_layers = -1, image = {image = 'back.png', "
         "source_rectangle = {x = 1e10, width = -1e10}}},\n"
         "}\n");
    // In Lua 0/0 is not a number. Comparisons with it are false, so a range check written as "too
    // small or too large" lets it through.
    Seed("fuzz_items", "position-nan.lua",
         "Textures = {{image = 'back.png', width = 64, height = 32}},\n"
         "Items = {{name = 'door', image = {image = 'back.png', x = 0/0, y = 3}}}\n");
    // The functions are stored in locals before the profile calls and used after them, so they
    // must not rely on game state from the time they were fetched.
    Seed("fuzz_scriptapi", "kept-game-state.lua",
         "local f = SetGameCompleted; NewProfileDialogOKStartGame(); f(true)\n"
         "local g, r = IsGameComplete, RaiseChapter; NewProfileDialogOK('kept'); r(); return g()\n");
    // The script runs the finalizer by hand and then reads the object; the collector will finalize
    // it again later, so the finalizer has to stand being run twice.
    Seed("fuzz_scriptapi", "message-gc.lua",
         "local m = CreateNamedMessage(1, \"x\"); getmetatable(m).__gc(m); print(m.name)\n");
    // One save name is plain and the other contains "../", which would lead out of the save folder
    // if it were used as a path unchanged.
    Seed("fuzz_scriptapi", "saves.lua",
         "SaveGame('slot'); SaveGame('../x'); SaveBugReport('report'); SaveBugReport('logfile')\n"
         "SetGameCompleted(true); RaiseChapter(); RaiseChapter()\n");
    // Sends the extreme sizes, pads and tab positions through the script functions that measure
    // and show text, not straight to the mark-up reader.
    Seed("fuzz_scriptapi", "text-numbers.lua",
         "GetRequesterTextHeight('<tab pos=\"600000000\">x<font size=\"-2000000000\">W</fo', 1e9, -1e9, 12, "
         "'', 1e9)\n"
         "GetRequesterLocalizedTextHeight('a<br pad=\"-2000000000\">b<outline size=\"1e9\">W', 300, 200, 0, "
         "'', -2e9)\n"
         "PushModal('d') MakeDialog{ Text{ name = 't', w = 1e9, h = -1e9, label = '<font "
         "size=\"2000000000\">W' } }\n"
         "SetLabel('t', '<tab pos=\"2147483647\">x<font size=\"-2000000000\">W</fo')\n");
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzzseeds OUTDIR\n");
        return 2;
    }
    // Made absolute once, so the seeds still go to the same place if the working directory changes
    // during the run.
    gOut = fs::absolute(argv[1]);
    char pattern[] = "/tmp/fuzzseeds-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::fprintf(stderr, "fuzzseeds: cannot make a work folder\n");
        return 1;
    }
    const fs::path work = pattern;
    fs::create_directories(work / "user");
    // The roots must be set before the seeds that save through the engine, which otherwise would
    // not write into the work folder. Only the user folder is created here; the other two are just
    // names below it.
    KS50::SetRootDirectories((work / "user").c_str(), (work / "common").c_str(), (work / "desktop").c_str());
    KS50::TPlatform::SetConfig("encryptionfallbackkey", kFallbackKey);

    PackSeeds();
    XmlSeeds();
    StringTableSeeds();
    AnimationSeeds();
    HiscoreSeeds(work / "user");
    CipherSeeds();
    PrefsSeeds(work / "user");
    ParticleSeeds();
    ModelSeeds();
    DaeSeeds();
    ScriptSeeds();

    std::error_code ignored;
    // Safe to drop by now, as the seeds were copied to OUTDIR as they were made. A failed removal
    // does not change the exit status.
    fs::remove_all(work, ignored);
    return gFailures == 0 ? 0 : 1;
}
