// A ".bwp" pack: its table read as the start-up scan reads it, then every
// entry read through its window of the pack.
#include "FuzzInput.h"
#include "core/files/TFlatFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TFuzzFile pack("fuzz.bwp", data, size);
    // One name for every run: the pack list keeps a copy of it per pack read.
    static const KS50::str kName("fuzz.bwp");
    KS50::TResourceMap entries;
    KS50::ReadPack(entries, kName);

    int opened = 0;
    for (const auto& entry : entries) {
        if (++opened > 64) break;
        const KS50::TFileLocation& location = entry.second;
        KS50::TFlatFile file;
        if (!file.OpenEntry(location.pack, location.offset, location.size, KS50::kFileRead)) continue;
        uint8_t buffer[512];
        long total = 0;
        for (int got; (got = file.Read(buffer, sizeof(buffer))) > 0;) total += got;
        if (total != file.GetLength()) fuzz::Fail("an entry reads other than its length");
        file.Seek(-1, KS50::kSeekEnd);
        file.UngetChar();
        file.Read(buffer, 2);
    }
    return 0;
}
