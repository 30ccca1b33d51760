/*
 * Routes the core's requests to the host through one atomic function pointer per service. Every
 * slot starts at a local default, so the Host functions can call what they load without a null
 * test. SetHostServices replaces the pointers, and the next call through each slot uses the new
 * one.
 */
#include "core/foundation/THostServices.h"

#include <time.h>

#include <atomic>
#include <chrono>

namespace KS50 {

namespace {

uint32_t DefaultTimeMs() {
    // Set by the first call, so the clock counts from there; the 32-bit result wraps after about
    // 49.7 days.
    static const auto origin = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::steady_clock::now() - origin;
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void DefaultSleep(uint32_t milliseconds) {
    // Split because nanosleep wants the nanoseconds below one second: 2500 ms becomes 2 s and
    // 500000000 ns.
    timespec request{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    // A signal can end nanosleep early; it then writes the time left into request, and the loop
    // sleeps just that remainder.
    while (nanosleep(&request, &request) != 0) {
    }
}

void DefaultEnterAssetsFolder() {}

std::string DefaultDataFolder() { return std::string(); }

void DefaultDisplaySize(int& width, int& height) { width = height = -1; }

uint32_t DefaultGpuQuirks() { return 0; }

void* DefaultCurrentGLContext() { return nullptr; }

bool DefaultShowAlert(const char*, const char*) { return false; }

// Read from any thread (the loader's clock and sleeps), so each is atomic;
// constant-initialised, so they answer before any static constructor runs.
std::atomic<uint32_t (*)()> gTimeMs{&DefaultTimeMs};
std::atomic<void (*)(uint32_t)> gSleep{&DefaultSleep};
std::atomic<void (*)()> gEnterAssetsFolder{&DefaultEnterAssetsFolder};
std::atomic<std::string (*)()> gDataFolder{&DefaultDataFolder};
std::atomic<void (*)(int&, int&)> gDisplaySize{&DefaultDisplaySize};
std::atomic<uint32_t (*)()> gGpuQuirks{&DefaultGpuQuirks};
std::atomic<void* (*)()> gCurrentGLContext{&DefaultCurrentGLContext};
std::atomic<bool (*)(const char*, const char*)> gShowAlert{&DefaultShowAlert};

template <typename F>
void Install(std::atomic<F>& slot, F given, F fallback) {
    // Never stores null, which the Host functions rely on when they call the loaded pointer
    // directly.
    slot.store(given ? given : fallback);
}

}  // namespace

// Sets all eight slots, so a member left null drops an earlier host function instead of keeping
// it. The slots change one by one, and a thread calling meanwhile may meet old and new services
// together.
void SetHostServices(const THostServices& services) {
    Install(gTimeMs, services.timeMs, &DefaultTimeMs);
    Install(gSleep, services.sleep, &DefaultSleep);
    Install(gEnterAssetsFolder, services.enterAssetsFolder, &DefaultEnterAssetsFolder);
    Install(gDataFolder, services.dataFolder, &DefaultDataFolder);
    Install(gDisplaySize, services.displaySize, &DefaultDisplaySize);
    Install(gGpuQuirks, services.gpuQuirks, &DefaultGpuQuirks);
    Install(gCurrentGLContext, services.currentGLContext, &DefaultCurrentGLContext);
    Install(gShowAlert, services.showAlert, &DefaultShowAlert);
}

// The pointer is loaded once per call, so a call already under way finishes in the old function
// after a replacement.
uint32_t HostTimeMs() { return gTimeMs.load()(); }

void HostSleep(uint32_t milliseconds) { gSleep.load()(milliseconds); }

void HostEnterAssetsFolder() { gEnterAssetsFolder.load()(); }

std::string HostDataFolder() { return gDataFolder.load()(); }

void HostDisplaySize(int& width, int& height) { gDisplaySize.load()(width, height); }

uint32_t HostGpuQuirks() { return gGpuQuirks.load()(); }

void* HostCurrentGLContext() { return gCurrentGLContext.load()(); }

bool HostShowAlert(const char* title, const char* message) { return gShowAlert.load()(title, message); }

}  // namespace KS50
