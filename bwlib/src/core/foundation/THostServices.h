#pragma once

#include <cstdint>
#include <string>

namespace KS50 {

// What the engine core asks of the application host. The host installs its
// services when it starts; until then, and in programs without a host, the
// core's own defaults answer: a monotonic clock, a plain sleep, the current
// folder as it is, no display mode, no OpenGL context, no alert.
struct THostServices {
    // Milliseconds since the clock's first reading; any thread.
    uint32_t (*timeMs)() = nullptr;
    void (*sleep)(uint32_t milliseconds) = nullptr;
    // Makes the application's resources folder the working folder.
    void (*enterAssetsFolder)() = nullptr;
    // The folder the data were sought in, as a full path; empty for the
    // working folder's "assets".
    std::string (*dataFolder)() = nullptr;
    // The current display mode's size; -1 where none is set.
    void (*displaySize)(int& width, int& height) = nullptr;
    // Known graphics hardware whose drivers need special handling.
    uint32_t (*gpuQuirks)() = nullptr;
    // Identity of the OpenGL context current on the calling thread, or null.
    void* (*currentGLContext)() = nullptr;
    // Shows a blocking alert of error level with one button (UTF-8 texts);
    // false when none could be shown.
    bool (*showAlert)(const char* title, const char* message) = nullptr;
};

enum : uint32_t {
    kGpuQuirkX1600 = 1u << 0,
    kGpuQuirkGMA950 = 1u << 1,
    kGpuQuirkGeForce7300 = 1u << 2,
};

// Null members put the core's default back.
void SetHostServices(const THostServices& services);

uint32_t HostTimeMs();
void HostSleep(uint32_t milliseconds);
void HostEnterAssetsFolder();
std::string HostDataFolder();
void HostDisplaySize(int& width, int& height);
uint32_t HostGpuQuirks();
void* HostCurrentGLContext();
bool HostShowAlert(const char* title, const char* message);

}  // namespace KS50
