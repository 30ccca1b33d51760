// A string table file (plain or "ZXML"), then lookups of the labels the seeds
// use and of the Flash labels it holds, with plain, label and percent arguments.
#include "FuzzInput.h"
#include "core/files/TStringTable.h"
#include "core/foundation/TBwVectorList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TFuzzFile file("strings.xml", data, size);
    KS50::TStringTable table;
    table.Load("strings.xml");

    TBwVectorList<KS50::str> labels;
    table.GetFlashLabels(labels);
    for (const char* label : {"L", "A", "B", "FLASH_1"}) labels.push_back(label);
    int looked = 0;
    for (const KS50::str& label : labels) {
        if (++looked > 64) break;
        table.GetString(label, "7", "%A%", "%%", "%", "%B");
    }
    return 0;
}
