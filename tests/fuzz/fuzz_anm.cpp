// An old binary animation description (".anm"), then its timelines measured.
#include "FuzzInput.h"
#include "core/anim/AnimationReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TFuzzFile file("fuzz.anm", data, size);
    KS50::TAnimDescription description;
    if (!KS50::ReadAnm("fuzz.anm", description, boost::weak_ptr<KS50::TAsset>())) return 0;
    for (const auto& timeline : description.timelines) {
        timeline.second->GetDuration();
        timeline.second->SetFrameTime(40);
    }
    return 0;
}
