// An XML animation description with its timelines and key frames, read with
// the old-script part on, then each timeline measured and searched.
#include "FuzzInput.h"
#include "core/anim/AnimationReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TFuzzFile file("fuzz.xml", data, size);
    KS50::TAnimDescription description;
    if (!KS50::ReadXml("fuzz.xml", "fuzz", description, boost::weak_ptr<KS50::TAsset>(), true)) return 0;
    for (const auto& timeline : description.timelines) {
        timeline.second->GetDuration();
        int searched = 0;
        for (const KS50::T2dKeyFrame& keyFrame : timeline.second->GetKeyFrames()) {
            if (++searched > 64) break;
            timeline.second->FindFrame(keyFrame.argument);
        }
    }
    return 0;
}
