#include "core/files/TiXmlDocument.h"

#include <zlib.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/files/TFile.h"

// Errors are recorded with the library's own SetError, which this library
// version makes public: Error(), ErrorId() and ErrorDesc() are non-virtual, so
// keeping a second error record beside the library's would let the two disagree
// depending on the static type a caller holds. The ids are therefore the
// library's: TIXML_ERROR_OPENING_FILE "Failed to open file" and
// TIXML_ERROR_DOCUMENT_EMPTY "Error document empty.".

namespace {

constexpr char kZxmlMagic[4] = {'Z', 'X', 'M', 'L'};
constexpr long kZxmlHeaderSize = 12;
// No XML file of a game comes near this; a header claiming more is damaged.
constexpr uint32_t kMaxZxmlTextSize = 256u * 1024u * 1024u;
// Deflate cannot expand one byte into more than 1032.
constexpr uint64_t kMaxDeflateRatio = 1032;

uint32_t LittleEndian32(const unsigned char* bytes) {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// CR LF and a lone CR both become LF.
std::string NormaliseLineEnds(const char* bytes, size_t count) {
    std::string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] == '\r') {
            out.push_back('\n');
            if (i + 1 < count && bytes[i + 1] == '\n') ++i;
        } else {
            out.push_back(bytes[i]);
        }
    }
    return out;
}

// The container's header and stream, positioned after the magic. Every size
// is checked against the file before anything is allocated.
bool ReadContainer(KS50::TFile& file, long length, std::string& text) {
    unsigned char header[8];
    if (length < kZxmlHeaderSize || file.Read(header, 8) != 8) return false;
    const uint32_t packedSize = LittleEndian32(header);
    const uint32_t textSize = LittleEndian32(header + 4);
    if (packedSize > static_cast<unsigned long>(length - kZxmlHeaderSize)) return false;
    if (textSize > kMaxZxmlTextSize || textSize > packedSize * kMaxDeflateRatio) return false;

    std::string packed(packedSize, '\0');
    if (packedSize > 0 &&
        file.Read(&packed[0], static_cast<int>(packedSize)) != static_cast<int>(packedSize)) {
        return false;
    }
    std::string unpacked(static_cast<size_t>(textSize) + 1, '\0');
    uLongf unpackedSize = textSize;
    const int result = uncompress(reinterpret_cast<Bytef*>(&unpacked[0]), &unpackedSize,
                                  reinterpret_cast<const Bytef*>(packed.data()), packedSize);
    if (result != Z_OK || unpackedSize != textSize) return false;
    text = NormaliseLineEnds(unpacked.data(), unpackedSize);
    return true;
}

bool ReadPlain(KS50::TFile& file, long length, std::string& text) {
    if (length >= INT_MAX) return false;
    file.Seek(0, KS50::kSeekStart);
    std::string raw(static_cast<size_t>(length), '\0');
    if (file.Read(&raw[0], static_cast<int>(length)) != static_cast<int>(length)) return false;
    text = NormaliseLineEnds(raw.data(), raw.size());
    return true;
}

// Debian's TinyXML takes in a whole UTF-8 sequence once it meets its lead byte,
// even when the text ends inside it, and reads on past the end. Every engine
// parse goes through a copy that ends in more zero bytes than a sequence is
// long, so such a text stops at its end.
constexpr size_t kParseTail = 8;

const char* ParseWithinText(::TiXmlDocument& document, const char* text, TiXmlParsingData* data,
                            TiXmlEncoding encoding) {
    if (!text) return document.::TiXmlDocument::Parse(text, data, encoding);
    const size_t length = std::strlen(text);
    std::string copy(length + kParseTail, '\0');
    std::memcpy(&copy[0], text, length);
    const char* end = document.::TiXmlDocument::Parse(copy.c_str(), data, encoding);
    if (!end) return nullptr;
    // Where the parser stopped, in the caller's text.
    const size_t offset = static_cast<size_t>(end - copy.c_str());
    return text + (offset < length ? offset : length);
}

// The library's printer writes to C streams only; a memory stream keeps its
// exact output.
std::string PrintDocument(const ::TiXmlDocument& document) {
    char* bytes = nullptr;
    size_t count = 0;
    FILE* stream = open_memstream(&bytes, &count);
    if (!stream) {
        TiXmlPrinter printer;
        document.Accept(&printer);
        return printer.Str();
    }
    document.Print(stream, 0);
    std::fclose(stream);
    std::string out(bytes, count);
    std::free(bytes);
    return out;
}

}  // namespace

namespace KS50 {

void TiXmlDocument::Fail(int errorId, TiXmlEncoding encoding) {
    // The library keeps the first error of a chain; a new load reports its own.
    ClearError();
    SetError(errorId, nullptr, nullptr, encoding);
}

const char* TiXmlDocument::Parse(const char* text, TiXmlParsingData* data, TiXmlEncoding encoding) {
    mByteOrderMark = text && static_cast<unsigned char>(text[0]) == 0xEF &&
                     static_cast<unsigned char>(text[1]) == 0xBB &&
                     static_cast<unsigned char>(text[2]) == 0xBF;
    return ParseWithinText(*this, text, data, encoding);
}

bool TiXmlDocument::LoadFromFile(TFile* file, TiXmlEncoding encoding) {
    Clear();
    location.Clear();
    ClearError();
    mByteOrderMark = false;
    if (!file) {
        Fail(TIXML_ERROR_OPENING_FILE, encoding);
        return false;
    }
    const long length = file->GetLength();
    if (length < 1) {
        Fail(TIXML_ERROR_DOCUMENT_EMPTY, encoding);
        return false;
    }

    std::string text;
    file->Seek(0, kSeekStart);
    char magic[4];
    bool read;
    if (file->Read(magic, 4) == 4 && std::memcmp(magic, kZxmlMagic, 4) == 0) {
        read = ReadContainer(*file, length, text);
    } else {
        read = ReadPlain(*file, length, text);
    }
    if (!read) {
        Fail(TIXML_ERROR_OPENING_FILE, encoding);
        return false;
    }
    Parse(text.c_str(), nullptr, encoding);
    return !Error();
}

bool TiXmlDocument::LoadFileByName(const str& name, TiXmlEncoding encoding) {
    SetValue(name.c_str());
    TFile* file = OpenFile(name, kFileRead);
    if (!file) {
        Fail(TIXML_ERROR_OPENING_FILE, encoding);
        return false;
    }
    const bool loaded = LoadFromFile(file, encoding);
    CloseFile(file);
    return loaded;
}

bool TiXmlDocument::LoadFile(TiXmlEncoding encoding) {
    // A copy: the value is replaced while the name is in use.
    return LoadFileByName(str(Value()), encoding);
}

bool TiXmlDocument::SaveFile(TFile* file) const {
    if (!file || !file->IsOpen()) return false;
    bool complete = true;
    if (mByteOrderMark) {
        static const unsigned char kMark[3] = {0xEF, 0xBB, 0xBF};
        complete = file->Write(kMark, 3) == 3;
    }
    const std::string text = PrintDocument(*this);
    if (complete && !text.empty()) {
        complete = text.size() < INT_MAX &&
                   file->Write(text.data(), static_cast<int>(text.size())) == static_cast<int>(text.size());
    }
    return complete;
}

str TiXmlDocument::PrintToString() const {
    TFile* file = OpenFile("buffer:", kFileWrite);
    if (!file) return str();
    SaveFile(file);
    const uint8_t* bytes = file->GetBuffer();
    const long length = file->GetLength();
    str text;
    if (bytes && length > 0 && length < INT_MAX) {
        text = str(reinterpret_cast<const char*>(bytes), static_cast<int>(length));
    }
    CloseFile(file);
    return text;
}

}  // namespace KS50

namespace BW_STD {

const char* TiXmlDocument::Parse(const char* text, TiXmlParsingData* data, TiXmlEncoding encoding) {
    return ParseWithinText(*this, text, data, encoding);
}

bool TiXmlDocument::LoadFile(KS50::TFile* file, TiXmlEncoding encoding) {
    Clear();
    location.Clear();
    ClearError();
    if (!file) {
        SetError(TIXML_ERROR_OPENING_FILE, nullptr, nullptr, encoding);
        return false;
    }
    file->Seek(0, KS50::kSeekEnd);
    const long length = file->Tell();
    file->Seek(0, KS50::kSeekStart);
    if (length < 1) {
        SetError(TIXML_ERROR_DOCUMENT_EMPTY, nullptr, nullptr, encoding);
        return false;
    }
    std::string text;
    if (!ReadPlain(*file, length, text)) {
        SetError(TIXML_ERROR_OPENING_FILE, nullptr, nullptr, encoding);
        return false;
    }
    Parse(text.c_str(), nullptr, encoding);
    return !Error();
}

}  // namespace BW_STD
