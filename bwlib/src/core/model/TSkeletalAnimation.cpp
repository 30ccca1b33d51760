/*
 * Answers how a node is posed at a given time by blending the two nearest keys of the channel that
 * bears its name. CreateFromMessage builds the animation from its stored message, keeping the
 * channels that Sample can read, and WriteMessage is the way back. Sample turns the clamped time
 * into a key position through GetFrameRate and mixes rotation, translation and scale with one
 * shared fraction. The object counts as loaded from construction, so no later step has to fill it.
 */
#include "core/model/TSkeletalAnimation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/foundation/LogLine.h"
#include "core/model/QuatMatrix.h"
#include "core/model/SubAssetNames.h"
#include "core/p3dfile/P3dConverters.h"
#include "skeletalanimation.pb.h"

namespace KS50 {

TSkeletalAnimation::TSkeletalAnimation(const str& name, const std::vector<TAnimationChannel>& channels,
                                       float duration)
    : T3dAnimation(name), mChannels(channels), mDuration(duration) {
    SetLoadState(kLoaded);
}

TSkeletalAnimation::~TSkeletalAnimation() = default;

bool TSkeletalAnimation::IsKindOf(TClassIdFn id) const {
    return id == ClassIdOf<TSkeletalAnimation>() || T3dAnimation::IsKindOf(id);
}

bool TSkeletalAnimation::IsKindOf(TClassIdInt id) const {
    return id == AsClassIdInt(ClassIdOf<TSkeletalAnimation>()) || T3dAnimation::IsKindOf(id);
}

// The key count itself is divided, not the count less one: 4 keys over 2 seconds give 2 keys a
// second, and the last key is held for the final half second. This one rate serves all channels,
// so a channel with fewer keys than the first stays on its last key sooner.
float TSkeletalAnimation::GetFrameRate() const {
    for (const TAnimationChannel& channel : mChannels)
        if (channel.rotations.size() > 1) return static_cast<float>(channel.rotations.size()) / mDuration;
    return 0.0f / mDuration;
}

bool TSkeletalAnimation::Sample(const str& name, float time, TQuat& rotation, TVec3& translation,
                                TVec3& scale) const {
    const float duration = GetDuration();
    time = std::min(std::max(time, 0.0f), duration);
    const TAnimationChannel* channel = nullptr;
    // The first channel of that name wins. The failing returns come before the outputs are
    // written, so the caller's values survive a false answer.
    for (const TAnimationChannel& candidate : mChannels) {
        if (candidate.name == name) {
            channel = &candidate;
            break;
        }
    }
    if (!channel) return false;
    const size_t n = channel->rotations.size();
    // A channel built in memory may carry fewer translations or scales than keys.
    if (n == 0 || channel->translations.size() < n || channel->scales.size() < n) return false;
    auto key = [&](size_t k) {
        rotation = channel->rotations[k];
        translation = channel->translations[k];
        scale = channel->scales[k];
        return true;
    };
    // Without a usable duration there is no time axis to place the keys on.
    if (n < 2 || !(duration > 0.0f) || !std::isfinite(duration)) return key(0);
    const float rate = GetFrameRate();
    float f = rate * time;
    // Converting a float that is negative, not a number or too large for size_t is undefined, so f
    // is bounded before the cast and k is then cut to the last key.
    if (!(f > 0.0f)) f = 0.0f;
    size_t k = f >= static_cast<float>(std::numeric_limits<size_t>::max())
                   ? std::numeric_limits<size_t>::max()
                   : static_cast<size_t>(f);
    k = std::min(k, n - 1);
    const size_t k1 = std::min(k + 1, n - 1);
    if (k1 == k) return key(k);
    // With 4 keys over 2 seconds, time 0.75 gives f = 1.5, so keys 1 and 2 are mixed with a = 0.5.
    // From time 1.5 on, key 3 has already been returned above.
    const float a = rate * time - static_cast<float>(k);
    rotation = SlerpQuat(channel->rotations[k], channel->rotations[k1], a);
    translation = channel->translations[k1] * a + channel->translations[k] * (1 - a);
    scale = channel->scales[k1] * a + channel->scales[k] * (1 - a);
    return true;
}

void TSkeletalAnimation::WriteMessage(KsProtoBuf::SkeletalAnimation& message) const {
    message.set_name(WriteStringToProto(GetName()));
    message.set_duration(GetDuration());
    for (const TAnimationChannel& channel : mChannels) {
        KsProtoBuf::SkeletalAnimation_AnimationChannel& out = *message.add_channels();
        // Storing the shortest of the three lists keeps the keys whole, so CreateFromMessage
        // accepts the channel again: 5 rotations with 4 translations and 4 scales are written as 4
        // keys.
        out.set_node_id(WriteStringToProto(channel.name));
        const size_t keys =
            std::min(channel.rotations.size(), std::min(channel.translations.size(), channel.scales.size()));
        for (size_t k = 0; k < keys; ++k) {
            WriteQuatToProto(channel.rotations[k], *out.add_rotations());
            WriteVec3ToProto(channel.translations[k], *out.add_translations());
            WriteVec3ToProto(channel.scales[k], *out.add_scales());
        }
    }
}

boost::shared_ptr<TAnimation> TSkeletalAnimation::CreateFromMessage(
    const str& baseName, const KsProtoBuf::SkeletalAnimation& message) {
    const str name = ReadStringFromProto(message.name());
    std::vector<TAnimationChannel> channels;
    for (const KsProtoBuf::SkeletalAnimation_AnimationChannel& in : message.channels()) {
        TAnimationChannel channel;
        channel.name = ReadStringFromProto(in.node_id());
        const int keys = in.rotations_size();
        // Sampling reads one translation and one scale per rotation key.
        if (in.translations_size() < keys || in.scales_size() < keys) {
            LogLine(
                str::sprintf("TSkeletalAnimation : channel '%s' of animation '%s' has fewer translations or "
                             "scales than rotations and is left out",
                             channel.name.c_str(), name.c_str()));
            continue;
        }
        // The rotations set the key count; surplus translations or scales in the message are not
        // read.
        channel.rotations.resize(keys);
        channel.translations.resize(keys);
        channel.scales.resize(keys);
        for (int k = 0; k < keys; ++k) {
            ReadQuatFromProto(in.rotations(k), channel.rotations[k]);
            ReadVec3FromProto(in.translations(k), channel.translations[k]);
            ReadVec3FromProto(in.scales(k), channel.scales[k]);
        }
        channels.push_back(channel);
    }
    boost::shared_ptr<TAnimation> animation(new TSkeletalAnimation(name, channels, message.duration()));
    RegisterSubAsset(baseName, name, animation);
    return animation;
}

}  // namespace KS50
