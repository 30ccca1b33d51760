// Arbitrary bytes as a location's logical state file, decoded from memory and
// read as the profile's file. Neither may read past the bytes or keep more
// entries than the bytes can hold, and what is kept must encode and decode
// back to itself. Replayed into a location, no entry may make the start fatal.
#include "FuzzFlow.h"
#include "FuzzInput.h"
#include "engine/lo/LogicalStateLog.h"

namespace {

// The smallest entry: its length, an empty name's zero byte and its state.
constexpr size_t kSmallestEntry = 9;

bool SameLog(const lantern_works::StateLog& a, const lantern_works::StateLog& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].state != b[i].state) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::TFuzzFolder& folder = fuzz::TFuzzFolder::Get();
    lantern_works::StateLog decoded;
    lantern_works::DecodeStateLog(data, size, decoded);
    if (decoded.size() > size / kSmallestEntry) fuzz::Fail("more entries than bytes");

    const std::string again = lantern_works::EncodeStateLog(decoded);
    lantern_works::StateLog redecoded;
    if (!lantern_works::DecodeStateLog(reinterpret_cast<const unsigned char*>(again.data()), again.size(),
                                       redecoded) ||
        !SameLog(decoded, redecoded)) {
        fuzz::Fail("the kept entries do not encode back to themselves");
    }

    fuzz::TFuzzFolder::Write(folder.Path("user/default_lostate.dat"), data, size);
    lantern_works::StateLog read;
    if (!lantern_works::ReadStateLogFile("user:default_lostate.dat", read))
        fuzz::Fail("the file did not open");
    if (!SameLog(decoded, read)) fuzz::Fail("the file reads other entries than its bytes");
    fuzz::RestoreFlow();
    return 0;
}
