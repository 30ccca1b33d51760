// The settings file as start-up reads it: "assets/settings.xml" in the
// resources folder, filling the settings map.
#include <cstdlib>

#include "FuzzInput.h"
#include "core/foundation/TPlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::TFuzzFolder& folder = fuzz::TFuzzFolder::Get();
    static const bool resources = (setenv("KS50_RESOURCES", folder.Path("").c_str(), 1), true);
    (void)resources;
    fuzz::TFuzzFolder::Write(folder.Path("assets/settings.xml"), data, size);
    KS50::TPlatform::LoadSettings();
    KS50::TPlatform::GetConfig("nowindow");
    KS50::TPlatform::ClearConfig();
    return 0;
}
