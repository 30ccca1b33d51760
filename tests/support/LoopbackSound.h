#pragma once

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/foundation/TMutex.h"
#include "core/sound/SoundDevice.h"

// OpenAL Soft's loopback device as the sound manager's device: it needs no
// sound card and mixes only when asked, into memory, stereo 16-bit 44,100 Hz.
// Expect about 45 frames of onset latency and +-1 of dither in silence.
class LoopbackSound {
public:
    static constexpr int kRate = 44100;

    // A TSoundDeviceOpener.
    static bool Open() {
        auto openLoopback =
            reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        if (!openLoopback) return false;
        ALCdevice* device = openLoopback(nullptr);
        if (!device) return false;
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                     ALC_SHORT_SOFT,           ALC_FREQUENCY,   kRate,
                                     0};
        ALCcontext* context = alcCreateContext(device, attributes);
        if (!context || !alcMakeContextCurrent(context)) {
            if (context) alcDestroyContext(context);
            alcCloseDevice(device);
            return false;
        }
        Device() = device;
        return true;
    }

    // A TSoundDeviceOpener that finds no device.
    static bool OpenNothing() { return false; }

    // The next frames of the mix, interleaved left and right.
    static std::vector<int16_t> Render(int frames) {
        std::vector<int16_t> samples(size_t(frames) * 2, 0);
        KS50::TMutexLocker lock(KS50::OpenALMutex());
        ALCcontext* context = alcGetCurrentContext();
        if (!context || alcGetContextsDevice(context) != Device()) return samples;
        static auto render =
            reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(Device(), "alcRenderSamplesSOFT"));
        if (render) render(Device(), samples.data(), frames);
        return samples;
    }

    // The frame at which the mix first leaves silence, or -1.
    static int Onset(const std::vector<int16_t>& samples, int from = 0) {
        for (size_t i = size_t(from) * 2; i < samples.size(); ++i) {
            if (std::abs(samples[i]) > 100) return int(i / 2);
        }
        return -1;
    }

    // The largest left-channel magnitude over frames [from, to).
    static int Peak(const std::vector<int16_t>& samples, int from, int to) {
        int peak = 0;
        for (int i = from; i < to && size_t(i) * 2 < samples.size(); ++i) {
            const int value = std::abs(samples[size_t(i) * 2]);
            if (value > peak) peak = value;
        }
        return peak;
    }

private:
    static ALCdevice*& Device() {
        static ALCdevice* device = nullptr;
        return device;
    }
};
