// An XML document as the engine loads one by name (plain or in the "ZXML"
// container, as settings and animation descriptions are), as the model reader
// loads one, and as a text handed straight to the parser (as the hi-score
// reader does) with nothing readable after its end.
#include "FuzzInput.h"
#include "core/files/TiXmlDocument.h"
#include "support/GuardedBytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TFuzzFile file("fuzz.xml", data, size);

    KS50::TiXmlDocument document;
    if (document.LoadFileByName("fuzz.xml", TIXML_ENCODING_UTF8)) (void)document.PrintToString();

    BW_STD::TiXmlDocument standard;
    KS50::TFile* handle = KS50::OpenFile("fuzz.xml", KS50::kFileRead);
    standard.LoadFile(handle);
    KS50::CloseFile(handle);

    const GuardedBytes text(data, size, true);
    if (!text.Data()) fuzz::Fail("cannot map the guarded text");
    KS50::TiXmlDocument parsed;
    parsed.Parse(text.Data(), nullptr, TIXML_ENCODING_UTF8);
    return 0;
}
