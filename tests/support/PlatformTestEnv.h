/*
 * Gives a test a temporary folder tree and points the environment variables and the platform
 * settings at it. The constructor saves the environment and working directory before it changes
 * anything, then hooks the log; the destructor restores them and deletes the tree. The settings
 * map is emptied at both ends rather than saved, and logged lines go to a static list that the
 * next instance clears.
 */
#pragma once

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/foundation/LogLine.h"
#include "core/foundation/TPlatform.h"

// A throw-away home, resources folder and settings map for tests that build
// the platform record; everything it changes is put back on destruction.
class TPlatformTestEnv {
public:
    TPlatformTestEnv() {
        char pattern[] = "/tmp/ks50-platform-XXXXXX";
        mRoot = mkdtemp(pattern);
        mkdir(Path("home").c_str(), 0700);
        mkdir(Path("res").c_str(), 0700);
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof(cwd))) mCwd = cwd;
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "KS50_RESOURCES"}) {
            const char* value = getenv(name);
            mSavedEnv[name] =
                value ? std::make_pair(true, std::string(value)) : std::make_pair(false, std::string());
        }
        setenv("HOME", Path("home").c_str(), 1);
        // With these unset, a lookup that follows the XDG convention falls back to folders below
        // HOME, which is now the temporary one.
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
        setenv("KS50_RESOURCES", Path("res").c_str(), 1);
        KS50::TPlatform::ClearConfig();
        KS50::TPlatform::SetConfig("gamename", "Game");
        KS50::TPlatform::SetConfig("publisher", "Pub");
        Log().clear();
        mPreviousHook = KS50::SetLogHook(&Capture);
    }

    ~TPlatformTestEnv() {
        KS50::SetLogHook(mPreviousHook);
        KS50::TPlatform::ClearConfig();
        // Goes back before the tree is removed, since a test may have changed into it. An empty
        // mCwd means getcwd failed, so there is nowhere to return to.
        if (!mCwd.empty() && chdir(mCwd.c_str()) != 0) perror("chdir");
        for (const auto& [name, saved] : mSavedEnv) {
            if (saved.first) {
                setenv(name.c_str(), saved.second.c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        std::error_code ignored;
        std::filesystem::remove_all(mRoot, ignored);
    }

    std::string Path(const std::string& below) const { return mRoot + "/" + below; }
    std::string Home() const { return Path("home"); }

    static std::vector<std::string>& Log() {
        static std::vector<std::string> lines;
        return lines;
    }
    static bool Logged(const std::string& part) {
        for (const std::string& line : Log()) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

private:
    static void Capture(const char* text) { Log().push_back(text); }

    std::string mRoot;
    std::string mCwd;
    // The flag tells an unset variable from one set to an empty string, so the first is unset
    // again and the second restored as empty.
    std::map<std::string, std::pair<bool, std::string>> mSavedEnv;
    KS50::TLogHook mPreviousHook = nullptr;
};
