#pragma once

#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "core/assets/TAssetManager.h"
#include "core/foundation/TPlatform.h"
#include "core/lua/LuaState.h"
#include "core/lua/TScript.h"
#include "core/lua/TScriptCode.h"
#include "support/LogCapture.h"
#include "tests/bwlib/core/files/FileTestFixture.h"
#include "tools/packtool/PackWriter.h"

// A data folder for scripts and packs, an asset manager that caches compiled
// scripts, the log, and the "nojit" setting read afresh by every test.
class LuaTest : public FileLayerTest {
protected:
    void SetUp() override {
        FileLayerTest::SetUp();
        KS50::ResetJitSettingForTests();
        KS50::RegisterScriptCodeCreator();
        LogCapture::Clear();
    }
    void TearDown() override {
        KS50::ResetJitSettingForTests();
        FileLayerTest::TearDown();
    }

    static void SetNoJit() {
        KS50::TPlatform::SetConfig("nojit", "1");
        KS50::ResetJitSettingForTests();
    }

    // Writes the files below the working folder and maps the data folder again.
    void Files(const std::vector<std::pair<std::string, std::string>>& files) {
        for (const auto& file : files) Put(file.first, file.second);
        KS50::InitFileSystem();
    }

    // Runs the code in the script's current state and answers the global
    // "result" as text ("" when nil).
    static std::string Eval(KS50::TScript& script, const std::string& code) {
        script.DoLuaString(code.c_str());
        return script.GetGlobalString("result").c_str();
    }

    static std::vector<std::string> LinesStarting(const std::string& prefix) {
        std::vector<std::string> found;
        for (const std::string& line : LogCapture::Get()) {
            if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
        }
        return found;
    }

    KS50::TAssetManager mAssets;
    LogCapture mLog;
};
