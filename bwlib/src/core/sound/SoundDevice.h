#pragma once

namespace KS50 {

class TMutex;

// Every OpenAL call of the process is made while holding this mutex. It is
// taken after the sound manager's and a spooler's, never before them.
TMutex& OpenALMutex();

// Opens a device and makes a context on it current; false when none could be
// made. The default one opens the system's default output; tests open
// OpenAL's loopback device instead.
using TSoundDeviceOpener = bool (*)();
bool OpenDefaultSoundContext();

// Runs the opener under the OpenAL mutex. Without a device or a context the
// engine plays silently: one log line, and every later OpenAL call fails
// quietly.
void OpenSoundDevice(TSoundDeviceOpener opener = &OpenDefaultSoundContext);
// Stops every playing sound, then destroys the current context and closes
// its device.
void CloseSoundDevice();

// Holds the device open from construction to destruction.
class TSoundDeviceGuard {
public:
    explicit TSoundDeviceGuard(TSoundDeviceOpener opener) { OpenSoundDevice(opener); }
    ~TSoundDeviceGuard() { CloseSoundDevice(); }
    TSoundDeviceGuard(const TSoundDeviceGuard&) = delete;
    TSoundDeviceGuard& operator=(const TSoundDeviceGuard&) = delete;
};

}  // namespace KS50
