/*
 * Loads label and text pairs from spreadsheet XML and answers lookups with the escapes in the text
 * filled in. Loading reads the whole file, unpacks it if it carries the container mark, then scans
 * for rows and takes the first two data cells of each as label and text. A lookup copies the
 * stored text, replacing each escape with an argument, another label's text or a percent sign. One
 * failed escape makes the whole lookup return the missing marker. A process-wide test setting,
 * read once and kept, can mask the finished text.
 */
#include "core/files/TStringTable.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/files/TFile.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/TPlatform.h"

namespace KS50 {

namespace {

// Four bytes of mark, then the packed size and the text size as 32-bit little-endian numbers.
constexpr size_t kZxmlHeaderSize = 12;
constexpr uint32_t kMaxTextSize = 64u * 1024u * 1024u;
// Deflate cannot expand one byte into more than 1032.
constexpr uint64_t kMaxDeflateRatio = 1032;
constexpr char kMissing[] = "#####";

int gStringTestMode = -1;  // -1 until the first successful lookup reads the setting

// Each byte is widened before its shift, so the top byte never reaches a sign bit. The bytes 0C 01
// 00 00 give 12 + 256 = 268.
uint32_t LittleEndian32(const unsigned char* bytes) {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// What a damaged container still holds: the sizes are clamped to the file and
// whatever the stream gives up before it breaks is kept.
std::string Unpack(const std::string& file, bool& damaged) {
    if (file.size() < kZxmlHeaderSize) {
        damaged = true;
        return std::string();
    }
    const unsigned char* header = reinterpret_cast<const unsigned char*>(file.data());
    uint64_t packedSize = LittleEndian32(header + 4);
    uint64_t textSize = LittleEndian32(header + 8);
    const uint64_t available = file.size() - kZxmlHeaderSize;
    if (packedSize > available) {
        damaged = true;
        packedSize = available;
    }
    // The header's text size is bounded before memory is set aside for it: 10 packed bytes allow
    // at most 10320 bytes of text, and no input allows more than kMaxTextSize. The packed size has
    // to be clamped first, as the limit is derived from it.
    const uint64_t limit = std::min<uint64_t>(kMaxTextSize, packedSize * kMaxDeflateRatio);
    if (textSize > limit) {
        damaged = true;
        textSize = limit;
    }
    std::string text(static_cast<size_t>(textSize) + 1, '\0');
    uLongf produced = static_cast<uLongf>(textSize);
    uLong consumed = static_cast<uLong>(packedSize);
    const int result = uncompress2(reinterpret_cast<Bytef*>(&text[0]), &produced,
                                   reinterpret_cast<const Bytef*>(file.data() + kZxmlHeaderSize), &consumed);
    // After an error, produced still tells how many bytes came out, so the text is cut to those.
    if (result != Z_OK) damaged = true;
    text.resize(std::min<uint64_t>(produced, textSize));
    return text;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // Setting bit 0x20 turns "A" to "F" into lower case, so "B" and "b" both give 11. The caller
    // has already checked that c is a hex digit.
    return (c | 0x20) - 'a' + 10;
}

// The code point of "#123" or "#x7B"; 0 when it is not a valid reference.
int CharacterReference(const char* name, size_t length) {
    if (length < 2 || name[0] != '#') return 0;
    const bool hex = name[1] == 'x';
    size_t i = hex ? 2 : 1;
    if (i >= length) return 0;
    long value = 0;
    for (; i < length; ++i) {
        if (hex ? !IsHexDigit(name[i]) : !IsDigit(static_cast<unsigned char>(name[i]))) return 0;
        value = value * (hex ? 16 : 10) + (hex ? HexValue(name[i]) : name[i] - '0');
        // Checked at each digit, so a long run of digits stops here before value can overflow.
        // "#x7B" runs through 7 and then 7 * 16 + 11 = 123.
        if (value > 0x10FFFF) return 0;
    }
    return static_cast<int>(value);
}

// XML character data: the five predefined entities and character references
// become their characters; every other byte, a stray "&" included, is kept.
std::string DecodeCharacterData(const char* bytes, size_t count) {
    static const struct {
        const char* name;
        char value;
    } kEntities[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    std::string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] != '&') {
            out.push_back(bytes[i]);
            continue;
        }
        const void* semicolon = std::memchr(bytes + i + 1, ';', count - i - 1);
        if (!semicolon) {
            out.push_back('&');
            continue;
        }
        const char* name = bytes + i + 1;
        const size_t nameLength = static_cast<const char*>(semicolon) - name;
        bool decoded = false;
        for (const auto& entity : kEntities) {
            if (std::strlen(entity.name) == nameLength && std::memcmp(entity.name, name, nameLength) == 0) {
                out.push_back(entity.value);
                decoded = true;
                break;
            }
        }
        if (!decoded) {
            char utf8[4];
            const int codePoint = CharacterReference(name, nameLength);
            const int utf8Length = codePoint > 0 ? EncodeUtf8(codePoint, utf8) : 0;
            if (utf8Length > 0) {
                out.append(utf8, static_cast<size_t>(utf8Length));
                decoded = true;
            }
        }
        if (decoded) {
            // Moves to the semicolon, and the loop's own step passes it: for "&lt;" at 0 the name
            // length is 2, so i becomes 3 and then 4. Decoded characters are not looked at again,
            // so "&amp;lt;" becomes "&lt;".
            i += nameLength + 1;
        } else {
            // Only the ampersand is consumed; the bytes after it go through the loop as ordinary
            // text.
            out.push_back('&');
        }
    }
    return out;
}

// One cell's text, searching for its "<Data" from "from": the bytes after the
// first ">" that follows it, up to the next "<". End is where that "<" stands.
bool ReadCell(const std::string& text, size_t from, size_t rowEnd, std::string& cell, size_t& end) {
    if (from >= text.size()) return false;
    const size_t data = text.find("<Data", from);
    // A cell that starts in the next row does not belong to this one, so a short row cannot borrow
    // its neighbour's text.
    if (data == std::string::npos || data >= rowEnd) return false;
    const size_t open = text.find('>', data);
    if (open == std::string::npos) return false;
    const size_t close = text.find('<', open + 1);
    if (close == std::string::npos) return false;
    cell = DecodeCharacterData(text.data() + open + 1, close - open - 1);
    end = close;
    return true;
}

bool StringTestMode() {
    if (gStringTestMode < 0) gStringTestMode = GetBoolSetting("stringtest") ? 1 : 0;
    return gStringTestMode == 1;
}

// Every character but the blank becomes "x".
std::string MaskCharacters(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // UTF-8 continuation bytes are dropped, so a character of several bytes gives a single "x"
        // and the masked text keeps its length in characters.
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;
        out.push_back(c == ' ' ? ' ' : 'x');
    }
    return out;
}

}  // namespace

bool TStringTable::Load(const str& fileName) {
    TFile* file = OpenFile(fileName, kFileRead);
    if (!file) return false;
    file->Seek(0, kSeekEnd);
    const long length = file->Tell();
    file->Seek(0, kSeekStart);
    std::string bytes;
    // Read takes an int count, so a longer file cannot be asked for in one call. In that case, as
    // for an empty file, bytes stays empty and no row is added, but the load still succeeds.
    if (length > 0 && length < INT_MAX) {
        bytes.resize(static_cast<size_t>(length));
        const int read = file->Read(&bytes[0], static_cast<int>(length));
        bytes.resize(read > 0 ? static_cast<size_t>(read) : 0);
    }
    CloseFile(file);

    std::string text;
    if (bytes.compare(0, 4, "ZXML") == 0) {
        bool damaged = false;
        text = Unpack(bytes, damaged);
        if (damaged) {
            LogLine(str::sprintf("String table %s is damaged; only what it still holds is read",
                                 fileName.c_str()));
        }
    } else {
        text.swap(bytes);
    }
    // Cuts the text at its first zero byte, so the searches below do not run into what follows it.
    text.resize(std::strlen(text.c_str()));

    size_t row = text.find("<Row");
    while (row != std::string::npos) {
        const size_t next = text.find("<Row", row + 1);
        const size_t rowEnd = next == std::string::npos ? text.size() : next;
        std::string label;
        size_t labelEnd = 0;
        // A row with no data cell adds nothing, and one with only a label stores an empty text.
        // Cells after the second are ignored. A label seen before, in this file or an earlier one,
        // gets the new text.
        if (ReadCell(text, row + 1, rowEnd, label, labelEnd)) {
            std::string value;
            size_t valueEnd = 0;
            if (!ReadCell(text, labelEnd + 2, rowEnd, value, valueEnd)) value.clear();
            mStrings[str(label.data(), static_cast<int>(label.size()))] =
                str(value.data(), static_cast<int>(value.size()));
        }
        row = next;
    }
    return true;
}

bool TStringTable::Reload(const str& fileName) {
    // The old texts go first, so the table stays empty if the file does not open.
    Clear();
    return Load(fileName);
}

void TStringTable::Clear() { mStrings.clear(); }

void TStringTable::ResetStringTestMode() { gStringTestMode = -1; }

// Adds the named label's text as stored. Escapes inside it are not expanded, so labels that name
// each other cannot cause endless recursion.
bool TStringTable::AppendLabelText(const char* label, size_t length, std::string& out) const {
    auto it = mStrings.find(str(label, static_cast<int>(length)));
    if (it == mStrings.end()) return false;
    out.append(it->second.c_str(), static_cast<size_t>(it->second.byteLength()));
    return true;
}

// Handles what stands between two percent signs: nothing gives a percent sign, digits alone pick
// an argument, and anything else is a label. False means that it could not be resolved.
bool TStringTable::ExpandEscape(const char* content, size_t length, const str* const args[5],
                                std::string& out) const {
    if (length == 0) {
        out.push_back('%');
        return true;
    }
    const bool number = std::all_of(content, content + length, [](char c) { return c >= '0' && c <= '9'; });
    if (!number) return AppendLabelText(content, length, out);

    long index = 0;
    // Stops once the index is out of range, so a long number cannot overflow: "100" ends at 10 and
    // is refused below.
    for (size_t i = 0; i < length && index <= 5; ++i) index = index * 10 + (content[i] - '0');
    if (index < 1 || index > 5) return false;
    const char* arg = args[index - 1]->c_str();
    const size_t argLength = static_cast<size_t>(args[index - 1]->byteLength());
    // An argument that does not start with a percent sign is copied as it is, and an empty one
    // adds nothing yet succeeds. Otherwise it must be "%%", for a percent sign, or "%NAME%", for
    // that label's text; other forms fail the lookup.
    if (argLength == 0 || arg[0] != '%') {
        out.append(arg, argLength);
        return true;
    }
    if (argLength == 2 && arg[1] == '%') {
        out.push_back('%');
        return true;
    }
    if (argLength > 2 && arg[argLength - 1] == '%') return AppendLabelText(arg + 1, argLength - 2, out);
    return false;
}

str TStringTable::GetString(const str& label, const str& arg1, const str& arg2, const str& arg3,
                            const str& arg4, const str& arg5) const {
    const str* const args[5] = {&arg1, &arg2, &arg3, &arg4, &arg5};
    auto it = mStrings.find(label);
    bool found = it != mStrings.end();
    std::string result;
    if (found) {
        const char* text = it->second.c_str();
        const size_t length = static_cast<size_t>(it->second.byteLength());
        size_t i = 0;
        // Any failed escape ends the loop through found, and the partial result is thrown away.
        // With "Bob" as the first argument, "Hi %1%!" finds its escape at 3 and its close at 5,
        // goes on at 6 and gives "Hi Bob!".
        while (found && i < length) {
            if (text[i] != '%') {
                result.push_back(text[i++]);
                continue;
            }
            const char* content = text + i + 1;
            const char* close = static_cast<const char*>(std::memchr(content, '%', length - i - 1));
            if (close) {
                found = ExpandEscape(content, static_cast<size_t>(close - content), args, result);
                i = static_cast<size_t>(close - text) + 1;
            } else {
                // No closing sign follows, so the rest of the text is taken as the escape's
                // content. For a percent sign in last place that content is empty: "100%" is
                // logged and comes out unchanged.
                LogLine(str::sprintf("Non-matched percent (%%) escape found in string %s, '%s'",
                                     label.c_str(), text));
                found = ExpandEscape(content, length - i - 1, args, result);
                ++i;
            }
        }
    }
    if (!found) {
        LogLine(str::sprintf(" ##### : Missing string for label '%s'", label.c_str()));
        return str(kMissing);
    }
    // Masking comes last, so filled-in arguments are masked too, while the missing marker returned
    // above stays readable.
    if (StringTestMode()) result = MaskCharacters(result);
    return str(result.data(), static_cast<int>(result.size()));
}

void TStringTable::GetFlashLabels(TBwList<str>& labels) const {
    bool any = false;
    for (const auto& entry : mStrings) {
        if (std::strncmp(entry.first.c_str(), "FLASH_", 6) == 0) {
            labels.push_back(entry.first);
            any = true;
        }
    }
    // The numbered lower-case labels are a fallback, used only when no label starts with "FLASH_".
    if (any) return;
    for (const auto& entry : mStrings) {
        int movie = 0;
        int parameter = 0;
        // One converted number is enough, so "flash7" qualifies as well as "flash12_03".
        if (std::sscanf(entry.first.c_str(), "flash%2d_%2d", &movie, &parameter) >= 1) {
            labels.push_back(entry.first);
        }
    }
}

}  // namespace KS50
