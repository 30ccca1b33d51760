#pragma once

#include <tinyxml.h>

#include "core/foundation/str.h"

namespace KS50 {

class TFile;

// The XML document model loaded and saved through engine files. Any XML file
// may also be stored in the compressed "ZXML" container, which loads like the
// plain text.
class TiXmlDocument : public ::TiXmlDocument {
public:
    TiXmlDocument() = default;
    explicit TiXmlDocument(const str& name) : ::TiXmlDocument(name.c_str()) {}

    // A null handle fails with the library's "Failed to open file".
    bool LoadFromFile(TFile* file, TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);
    // Remembers the name as the document's value, so LoadFile can load it again.
    bool LoadFileByName(const str& name, TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);
    bool LoadFile(TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);
    // False when the handle is not open or a write falls short.
    bool SaveFile(TFile* file) const;
    str PrintToString() const;

    // Notes whether the text starts with a UTF-8 byte-order mark before the
    // library parses it; saving writes the mark back. The library parses a
    // copy, so a text cut inside a UTF-8 sequence never reads past its end.
    const char* Parse(const char* text, TiXmlParsingData* data = nullptr,
                      TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING) override;
    bool HasByteOrderMark() const { return mByteOrderMark; }

private:
    void Fail(int errorId, TiXmlEncoding encoding);

    // The library keeps its own mark flag private.
    bool mByteOrderMark = false;
};

}  // namespace KS50

namespace BW_STD {

// The document on standard strings: plain XML text through an engine file,
// never the compressed container.
class TiXmlDocument : public ::TiXmlDocument {
public:
    using ::TiXmlDocument::TiXmlDocument;

    bool LoadFile(KS50::TFile* file, TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);
    // As the engine document's: the library parses a copy of the text.
    const char* Parse(const char* text, TiXmlParsingData* data = nullptr,
                      TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING) override;
};

}  // namespace BW_STD
