#include <SDL.h>

#include "core/foundation/LogLine.h"
#include "core/foundation/THostServices.h"
#include "core/foundation/TPlatform.h"
#include "platform/TDisplay.h"
#include "platform/TPlatformData.h"

namespace KS50 {

namespace {

void DisplaySize(int& width, int& height) {
    const TDisplayModeRecord mode = GetDisplay()->GetCurrentMode();
    width = mode.width;
    height = mode.height;
}

uint32_t GpuQuirks() {
    TDisplay* display = GetDisplay();
    uint32_t quirks = 0;
    if (display->IsGPUX1600()) quirks |= kGpuQuirkX1600;
    if (display->IsGPUGMA950()) quirks |= kGpuQuirkGMA950;
    if (display->IsGPUGeForce7300()) quirks |= kGpuQuirkGeForce7300;
    return quirks;
}

void* CurrentGLContext() { return SDL_GL_GetCurrentContext(); }

// Only where there is a screen to show it on: with "nowindow" set or no video
// up, the caller's own log line is all there is.
bool ShowAlert(const char* title, const char* message) {
    if (GetBoolSetting("nowindow") || SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, message, nullptr) != 0) {
        LogLine(str::getFormatted("The alert could not be shown: %s", SDL_GetError()));
        return false;
    }
    return true;
}

// The host's services are in place before main, so settings read first thing
// in the process already find the resources folder.
[[maybe_unused]] const bool gInstalled = (InstallHostServices(), true);

}  // namespace

void InstallHostServices() {
    THostServices services;
    services.timeMs = &TPlatformData::GetTimeMs;
    services.enterAssetsFolder = &TPlatformData::EnterAssetsFolder;
    services.dataFolder = &TPlatformData::GetDataFolder;
    services.displaySize = &DisplaySize;
    services.gpuQuirks = &GpuQuirks;
    services.currentGLContext = &CurrentGLContext;
    services.showAlert = &ShowAlert;
    SetHostServices(services);
}

}  // namespace KS50
