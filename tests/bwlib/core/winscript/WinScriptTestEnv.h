#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/assets/TAssetManager.h"
#include "core/lua/TScriptCode.h"
#include "core/winscript/TWindowScript.h"
#include "tests/bwlib/core/window/WindowTestEnv.h"

namespace KS50 {
namespace test {

// The window system as the engine starts it (manager, facade with the window
// script bound, screen window) over the recording renderer, with the
// test folder's "assets" as the data folder.
class WinScriptTest : public WindowTest {
protected:
    void SetUp() override {
        RegisterScriptCodeCreator();
        // The record makes the resources folder the working folder.
        std::filesystem::copy(KS50_TEST_DIR "/assets", mEnv.Path("res/assets"),
                              std::filesystem::copy_options::recursive);
        WindowTest::SetUp();
        script = manager->GetScript();
        ASSERT_NE(script, nullptr);
        ASSERT_EQ(script->GetStatus(), 0);
    }

    void Lua(const std::string& code) { script->DoLuaString(code.c_str()); }
    // The value of a Lua expression through tostring.
    std::string Eval(const std::string& expression) {
        Lua("__value = tostring(" + expression + ")");
        return script->GetGlobalString("__value").c_str();
    }
    std::string Global(const std::string& name) { return script->GetGlobalString(name.c_str()).c_str(); }
    // A main loop from Lua text that returns the loop's function.
    void MainLoop(const std::string& body) { Lua("return function() " + body + " end"); }

    // One frame after ms have passed.
    void Frame(uint32_t ms = 0) {
        Advance(ms);
        manager->Update();
    }

    TWindow* Named(const std::string& name) {
        TModalWindow* top = manager->GetTopModalWindow();
        return top ? top->FindChildWindow(name.c_str(), -1) : nullptr;
    }
    static TPoint CentreOf(const TWindow* window) {
        const TRect r = window->GetScreenRect();
        return TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // A click as the host sends it, then the frames that deliver what it caused.
    void ClickOn(const std::string& name) {
        TWindow* window = Named(name);
        ASSERT_NE(window, nullptr) << name;
        const TPoint p = CentreOf(window);
        Send(kEventMouseMove, 0, p);
        Send(kEventMouseDown, 0, p);
        Send(kEventMouseUp, 0, p);
        Frame();
        Frame();
    }

    void TearDown() override {
        if (HasFailure()) {
            for (const std::string& line : TPlatformTestEnv::Log()) std::printf("log: %s\n", line.c_str());
        }
        WindowTest::TearDown();
    }

    TAssetManager assets;
    TWindowScript* script = nullptr;
};

}  // namespace test
}  // namespace KS50
