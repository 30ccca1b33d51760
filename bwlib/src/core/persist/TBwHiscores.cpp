/*
 * Holds the players, score tables and medal lists in memory and carries them to and from one
 * enciphered file. Saving prints each entry as its own top-level XML element, enciphers the joined
 * text and appends an enciphered checksum of that ciphertext. Loading goes the other way and
 * compares the checksum before it deciphers the text. The maps handed out are the live store, so
 * changes made through them reach the file only with the next save. The cipher is keyed once at
 * construction and shared by loading and saving, and the medal queries depend on the current
 * player, which is not part of the file.
 */
#include "core/persist/TBwHiscores.h"

#include <climits>
#include <cstring>
#include <string>

#include "core/files/SafeSave.h"
#include "core/files/TiXmlDocument.h"
#include "core/files/WholeFile.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/TPlatform.h"
#include "core/persist/TCipher.h"

namespace KS50 {

namespace {

const char kFileName[] = "user:hiscore.dat";
const char kDeclaration[] = "<?xml version=\"1.0\"?>\n";
// The four checksum bytes are padded to one full cipher block, so the trailer takes 8 bytes.
constexpr long kTrailerSize = 8;

// The length of the well-formed UTF-8 sequence at bytes, or 0 when it is not one.
int SequenceLength(const unsigned char* bytes) {
    const unsigned char lead = bytes[0];
    if (lead < 0x80) return 1;
    int length = 0;
    // Narrower second-byte ranges shut out longer-than-needed encodings (after E0 and F0),
    // surrogates (after ED) and values above U+10FFFF (after F4). C0 and C1 could only start
    // longer-than-needed encodings, so they are not accepted as lead bytes at all.
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The terminating zero is outside every continuation range, so a sequence cut off by the end
    // of the text fails here before any byte behind it is read.
    if (bytes[1] < low || bytes[1] > high) return 0;
    for (int i = 2; i < length; ++i) {
        if (bytes[i] < 0x80 || bytes[i] > 0xBF) return 0;
    }
    return length;
}

// The parser takes a lead byte's whole sequence, closing quote and all, so a
// stored text that is not UTF-8 would swallow the rows after it. Each byte that
// starts no well-formed sequence becomes U+FFFD, on saving and on loading alike,
// so that what is loaded saves and loads back the same.
str ValidText(const char* text) {
    std::string out;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    bool changed = false;
    for (size_t i = 0; bytes[i];) {
        const int length = SequenceLength(bytes + i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            changed = true;
            // Only the one byte is skipped, so the bytes after it are judged afresh. For E2 82
            // followed by a quote, both bytes are replaced in turn and the quote survives.
            ++i;
        } else {
            out.append(text + i, static_cast<size_t>(length));
            i += static_cast<size_t>(length);
        }
    }
    return changed ? str(out.c_str(), static_cast<int>(out.size())) : str(text);
}

// A missing attribute reads as an empty text, which is why saving may leave out empty ones.
str Attribute(const TiXmlElement* element, const char* name) {
    const char* value = element->Attribute(name);
    return value ? ValidText(value) : str();
}

// The value is taken up to its first zero byte, as a C string.
void SetText(TiXmlElement* element, const char* name, const str& value) {
    element->SetAttribute(name, ValidText(value.c_str()).c_str());
}

int IntAttribute(const TiXmlElement* element, const char* name) { return Attribute(element, name).toInt(); }

// Deciphers raw bytes; empty when the cipher produces nothing.
std::string Decipher(TCipher& cipher, const uint8_t* bytes, int length) {
    // The first call has no destination and only returns the plain length; the second fills a
    // buffer of exactly that size and returns 0 when it has delivered.
    const int needed = cipher.DecryptBuffer(bytes, length, nullptr, 0, false);
    if (needed <= 0) return std::string();
    std::string plain(static_cast<size_t>(needed), '\0');
    if (cipher.DecryptBuffer(bytes, length, reinterpret_cast<uint8_t*>(&plain[0]), needed, false) != 0) {
        return std::string();
    }
    return plain;
}

// Appends the raw encipherment of the bytes; false when the cipher does not deliver it.
bool AppendEnciphered(TCipher& cipher, const void* bytes, int length, std::vector<uint8_t>& out) {
    // The source must not lie inside the output vector, because growing the vector can move its
    // storage. On a failure in the second call the vector stays grown, so the caller has to
    // discard it.
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    const int needed = cipher.EncryptBuffer(source, length, nullptr, 0, false);
    if (needed <= 0) return false;
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(needed));
    return cipher.EncryptBuffer(source, length, out.data() + start, needed, false) == 0;
}

// Linking hands the element to the document, which deletes it with all its children on return. The
// caller must not touch the element afterwards.
str PrintDocumentOf(TiXmlElement* element) {
    KS50::TiXmlDocument document;
    document.LinkEndChild(element);
    return document.PrintToString();
}

void AppendText(std::string& text, const str& part) {
    text.append(part.c_str(), static_cast<size_t>(part.byteLength()));
}

void SetTextIfAny(TiXmlElement* element, const char* name, const str& value) {
    if (value.byteLength() > 0) SetText(element, name, value);
}

}  // namespace

// The cipher takes its key and settings when this is built; changing the configuration later does
// not rekey it. The saving flag holds back only writing, so a store with saving off still loads
// the file.
struct TBwHiscores::TData {
    explicit TData(const str& key, bool saving) : cipher(key), keyText(key), savingEnabled(saving) {}

    TCipher cipher;
    str keyText;
    bool savingEnabled;
    str currentPlayer;
    TUserMap users;
    TTableMap tables;
    TMedalMap medals;
};

TBwHiscores::TBwHiscores(bool savingEnabled) {
    const str key = TPlatform::GetConfig("encryptionkey");
    // An empty key is logged but does not stop construction. The data must exist before the load,
    // which uses its cipher and fills its maps.
    if (key.byteLength() == 0) LogLine("ERROR: No encryption key set before TBwHiscores construction!");
    mData.reset(new TData(key, savingEnabled));
    Load();
}

// Defined here because the owning pointer can delete the data only where its type is complete.
TBwHiscores::~TBwHiscores() = default;

// Other kinds are ignored. The choice is kept in memory only and survives a reload.
void TBwHiscores::SetUserField(int kind, const str& value) {
    if (kind == kUserFieldCurrentPlayer) mData->currentPlayer = value;
}

const str& TBwHiscores::GetCurrentPlayer() const { return mData->currentPlayer; }

// References into these maps end with the entry: a reload clears all three, and deleting a player
// replaces the row lists it changes.
TBwHiscores::TUserMap& TBwHiscores::Users() { return mData->users; }
TBwHiscores::TTableMap& TBwHiscores::Tables() { return mData->tables; }
TBwHiscores::TMedalMap& TBwHiscores::Medals() { return mData->medals; }

uint32_t TBwHiscores::XorChecksum(const uint8_t* bytes, size_t length) {
    uint8_t sum[4] = {0, 0, 0, 0};
    // Bytes 01 02 03 04 05 give 04 02 03 04, since the fifth byte folds onto the first. Null or
    // empty data gives 0.
    for (size_t i = 0; bytes && i < length; ++i) sum[i % 4] ^= bytes[i];
    uint32_t value;
    std::memcpy(&value, sum, sizeof(value));
    return value;
}

void TBwHiscores::Load() {
    // Clearing comes first so that each early return below leaves an empty store instead of the
    // old contents.
    mData->users.clear();
    mData->tables.clear();
    mData->medals.clear();

    std::vector<uint8_t> bytes;
    // A refused file is logged by the reader and ignored as a damaged one is.
    if (ReadWholeFile(kFileName, bytes) != TWholeFile::kRead) return;
    const long length = static_cast<long>(bytes.size());
    // From here on there is at least one byte of text in front of the trailer, so the size below
    // is positive.
    if (length <= kTrailerSize) return;

    const int textSize = static_cast<int>(length - kTrailerSize);
    // The sum covers the enciphered bytes as they lie in the file, so the text need not be
    // deciphered to check it. Of a 72-byte file, the first 64 are summed and the last 8 hold the
    // stored sum.
    const uint32_t computed = XorChecksum(bytes.data(), static_cast<size_t>(textSize));
    const std::string trailer =
        Decipher(mData->cipher, bytes.data() + textSize, static_cast<int>(kTrailerSize));
    uint32_t stored = 0;
    // The stored sum is copied back in the same byte order in which saving copied it out.
    if (trailer.size() >= 4) std::memcpy(&stored, trailer.data(), sizeof(stored));
    if (trailer.size() < 4 || stored != computed) {
        LogLine("HiScores: Checksum did not match! Ignoring saved score data.");
        return;
    }

    // Bounded by the deciphered length, so a text without its zero byte ends there.
    const std::string text = Decipher(mData->cipher, bytes.data(), textSize);
    KS50::TiXmlDocument document;
    // Parsing ends at the zero byte that saving enciphered along with the text. An error does not
    // end the load: elements already parsed are still read below.
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error()) {
        LogLine(
            str::getFormatted("HiScores: the saved score data is damaged (%1%); reading what precedes it.",
                              document.ErrorDesc()));
    }

    for (const TiXmlElement* element = document.FirstChildElement("user"); element;
         element = element->NextSiblingElement("user")) {
        TBwHiscoreUserInfo user;
        user.player = Attribute(element, "player");
        user.name = Attribute(element, "name");
        user.pass = Attribute(element, "pass");
        // A later element for the same player replaces the earlier one.
        mData->users[user.player] = user;
    }

    for (const TiXmlElement* element = document.FirstChildElement("score"); element;
         element = element->NextSiblingElement("score")) {
        TBwHiscoreTable table;
        table.name = Attribute(element, "name");
        for (const TiXmlElement* row = element->FirstChildElement("row"); row;
             row = row->NextSiblingElement("row")) {
            TBwHiscoreRow entry;
            // The rank is taken as stored and not worked out from the scores; only deleting a
            // player re-ranks a table.
            entry.rank = IntAttribute(row, "rank");
            entry.score = IntAttribute(row, "score");
            entry.submitted = IntAttribute(row, "submit") > 0;
            entry.guid = Attribute(row, "guid");
            entry.name = Attribute(row, "name");
            entry.gameData = Attribute(row, "gameData");
            entry.version = Attribute(row, "version");
            table.rows.push_back(entry);
        }
        // A table without rows is not kept, so an empty one that was saved is gone after the next
        // load. It also cannot replace an earlier table of the same name.
        if (table.rows.empty()) continue;
        mData->tables[table.name] = table;
    }

    for (const TiXmlElement* element = document.FirstChildElement("medals"); element;
         element = element->NextSiblingElement("medals")) {
        const str user = Attribute(element, "user");
        // An empty name stands for no current player, so a list filed under it could not be
        // queried. Unlike a table, a list without medals is kept for its user.
        if (user.byteLength() == 0) continue;
        TBwMedalsTable list;
        for (const TiXmlElement* medal = element->FirstChildElement("medal"); medal;
             medal = medal->NextSiblingElement("medal")) {
            TBwMedal entry;
            entry.medalName = Attribute(medal, "medalname");
            entry.type = Attribute(medal, "type");
            entry.mode = Attribute(medal, "mode");
            entry.gameData = Attribute(medal, "gameData");
            entry.submitted = IntAttribute(medal, "submit") > 0;
            list.medals.push_back(entry);
        }
        mData->medals[user] = list;
    }
}

bool TBwHiscores::Save() {
    if (!mData->savingEnabled) return false;

    // The declaration is written once. The elements follow side by side without a common root, and
    // loading looks for them directly under the document.
    std::string text = kDeclaration;
    for (const auto& entry : mData->users) {
        const TBwHiscoreUserInfo& user = entry.second;
        TiXmlElement* element = new TiXmlElement("user");
        // The player field is written, not the map key, and loading files the entry under it. The
        // two must agree for the entry to return under the same key; the same holds for a table's
        // name.
        SetText(element, "player", user.player);
        SetText(element, "name", user.name);
        SetText(element, "pass", user.pass);
        AppendText(text, PrintDocumentOf(element));
    }
    for (const auto& entry : mData->tables) {
        const TBwHiscoreTable& table = entry.second;
        TiXmlElement* element = new TiXmlElement("score");
        SetText(element, "name", table.name);
        for (const TBwHiscoreRow& row : table.rows) {
            TiXmlElement* rowElement = new TiXmlElement("row");
            rowElement->SetAttribute("rank", row.rank);
            rowElement->SetAttribute("score", row.score);
            rowElement->SetAttribute("submit", row.submitted ? 1 : 0);
            // Empty texts are left out of the rows and load back as empty.
            SetTextIfAny(rowElement, "guid", row.guid);
            SetTextIfAny(rowElement, "name", row.name);
            SetTextIfAny(rowElement, "gameData", row.gameData);
            SetTextIfAny(rowElement, "version", row.version);
            element->LinkEndChild(rowElement);
        }
        AppendText(text, PrintDocumentOf(element));
    }
    for (const auto& entry : mData->medals) {
        TiXmlElement* element = new TiXmlElement("medals");
        // Medal lists do not carry their owner, so here the map key itself is written.
        SetText(element, "user", entry.first);
        for (const TBwMedal& medal : entry.second.medals) {
            TiXmlElement* medalElement = new TiXmlElement("medal");
            SetText(medalElement, "medalname", medal.medalName);
            SetText(medalElement, "type", medal.type);
            SetText(medalElement, "mode", medal.mode);
            SetText(medalElement, "gameData", medal.gameData);
            medalElement->SetAttribute("submit", medal.submitted ? 1 : 0);
            element->LinkEndChild(medalElement);
        }
        AppendText(text, PrintDocumentOf(element));
    }

    // The text goes out with its terminating zero byte.
    std::vector<uint8_t> bytes;
    // The margin of 16 leaves room within an int for the zero byte and up to 8 bytes of padding,
    // so the cast below cannot overflow.
    if (text.size() >= static_cast<size_t>(INT_MAX) - 16 ||
        !AppendEnciphered(mData->cipher, text.c_str(), static_cast<int>(text.size()) + 1, bytes)) {
        LogLine("HiScores: the score data could not be enciphered; the saved file is kept.");
        return false;
    }
    // The sum must be taken before the trailer is appended to the same vector, because loading
    // sums only the part in front of the trailer.
    const uint32_t checksum = XorChecksum(bytes.data(), bytes.size());
    uint8_t checksumBytes[4];
    std::memcpy(checksumBytes, &checksum, sizeof(checksumBytes));
    if (!AppendEnciphered(mData->cipher, checksumBytes, 4, bytes)) {
        LogLine("HiScores: the score data could not be enciphered; the saved file is kept.");
        return false;
    }
    return SaveFileSafely(kFileName, bytes.data(), bytes.size());
}

void TBwHiscores::DeleteUser(const str& player) {
    // The name may be a row's own, which the first table it is dropped from frees.
    const str name = player;
    for (auto& entry : mData->tables) {
        std::vector<TBwHiscoreRow>& rows = entry.second.rows;
        std::vector<TBwHiscoreRow> kept;
        kept.reserve(rows.size());
        for (const TBwHiscoreRow& row : rows) {
            if (row.name != name) kept.push_back(row);
        }
        // A table the player is not in keeps its rows and stored ranks untouched.
        if (kept.size() == rows.size()) continue;

        // Equal scores share a rank; the next lower score skips the shared places.
        int rank = 0;
        // Counts the rows that repeated the current rank. Scores 90, 80, 80, 70 get ranks 1, 2, 2,
        // 4: the second 80 raises this to 1, so 70 moves on by 2. Equal scores must stand next to
        // each other, which holds while the rows are in rank order.
        int ties = 0;
        int previousScore = -1;
        for (TBwHiscoreRow& row : kept) {
            if (row.score != previousScore) {
                rank += ties + 1;
                ties = 0;
            } else {
                ++ties;
            }
            previousScore = row.score;
            row.rank = rank;
        }
        rows.swap(kept);
    }
    mData->medals.erase(name);
    // The result is not passed on: the player is gone from memory even when saving is off or
    // fails.
    Save();
}

// The pointer leads into the medal map and holds only until that entry is erased or the store is
// reloaded.
const TBwMedalsTable* TBwHiscores::CurrentMedals() const {
    if (mData->currentPlayer.byteLength() == 0) return nullptr;
    auto found = mData->medals.find(mData->currentPlayer);
    return found == mData->medals.end() ? nullptr : &found->second;
}

int TBwHiscores::NumEarnedMedals() const {
    const TBwMedalsTable* list = CurrentMedals();
    return list ? static_cast<int>(list->medals.size()) : 0;
}

int TBwHiscores::NumMedalsToSubmit() const {
    const TBwMedalsTable* list = CurrentMedals();
    if (!list) return 0;
    int count = 0;
    for (const TBwMedal& medal : list->medals) {
        // A medal counts until its submitted flag is set, and the flag is saved with it.
        if (!medal.submitted) ++count;
    }
    return count;
}

bool TBwHiscores::GetMedal(int index, str* medalName, int* typeFlag, str* mode, str* gameData) const {
    const TBwMedalsTable* list = CurrentMedals();
    // The index follows the order of the list. On a refusal the outputs keep what the caller had
    // in them.
    if (!list || index < 0 || index >= static_cast<int>(list->medals.size())) return false;
    const TBwMedal& medal = list->medals[static_cast<size_t>(index)];
    if (medalName) *medalName = medal.medalName;
    if (typeFlag) *typeFlag = medal.type == "game" ? 0 : 1;
    if (mode) *mode = medal.mode;
    if (gameData) *gameData = medal.gameData;
    return true;
}

}  // namespace KS50
