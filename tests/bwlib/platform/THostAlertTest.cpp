#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "core/foundation/THostServices.h"
#include "core/foundation/TPlatform.h"

using namespace KS50;

// The alert blocks until dismissed, so it is never shown here: these are the
// cases in which the host declines to show it.
TEST(HostAlert, NotShownWithoutVideoOrWithNoWindow) {
    TPlatform::ClearConfig();
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_FALSE(HostShowAlert("!!CRASH!!", "no video"));

    const char* driver = getenv("SDL_VIDEODRIVER");
    const std::string previous = driver ? driver : "";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    TPlatform::SetConfig("nowindow", "1");
    EXPECT_FALSE(HostShowAlert("!!CRASH!!", "no window"));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    TPlatform::ClearConfig();
    if (driver) {
        setenv("SDL_VIDEODRIVER", previous.c_str(), 1);
    } else {
        unsetenv("SDL_VIDEODRIVER");
    }
}
