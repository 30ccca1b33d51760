/*
 * Opens and closes the process's OpenAL output, with both ends serialised by one mutex. The
 * current context is the sole record of what is open: closing finds the device through it.
 */
#include "core/sound/SoundDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

#include "core/foundation/LogLine.h"
#include "core/foundation/TMutex.h"
#include "core/sound/TSoundManager.h"

namespace KS50 {

TMutex& OpenALMutex() {
    // Never destroyed: sounds may still be stopped while the process ends.
    static TMutex* const mutex = new TMutex();
    return *mutex;
}

bool OpenDefaultSoundContext() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return false;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        // Reached with a context when it could not be made current; it has to go before its
        // device.
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return false;
    }
    return true;
}

void OpenSoundDevice(TSoundDeviceOpener opener) {
    TMutexLocker lock(OpenALMutex());
    if (!opener || !opener()) LogLine("OpenSoundDevice: no sound device could be opened; sound stays silent.");
    // Sounds play as they are, wherever their source stands.
    alDistanceModel(AL_NONE);
    alGetError();
}

void CloseSoundDevice() {
    // Runs before the lock, because the sound manager's mutex must be taken ahead of the OpenAL
    // one.
    if (TSoundManager* manager = TSoundManager::GetInstance()) manager->StopAll(-1);
    TMutexLocker lock(OpenALMutex());
    ALCcontext* context = alcGetCurrentContext();
    if (!context) return;
    ALCdevice* device = alcGetContextsDevice(context);
    // A context must not be current when it is destroyed.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    if (device) alcCloseDevice(device);
}

}  // namespace KS50
