/*
 * Gives a benchmark a private folder under /tmp and makes it the process's working directory until
 * the destructor goes back and deletes it. The working directory and the KS50 file system state
 * are process-wide, so only one such folder can be current at a time.
 */
#pragma once

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/files/TFile.h"

// A throw-away working folder with an "assets" folder, current while it lives.
class TBenchFolder {
public:
    TBenchFolder() {
        char pattern[] = "/tmp/ks50-bench-XXXXXX";
        mRoot = mkdtemp(pattern);
        std::filesystem::create_directories(mRoot + "/assets");
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof(cwd))) mCwd = cwd;
        if (chdir(mRoot.c_str()) != 0) perror("chdir");
        KS50::SetRootDirectories("", "", "");
        KS50::ShutdownFileSystem();
    }
    ~TBenchFolder() {
        KS50::ShutdownFileSystem();
        if (!mCwd.empty() && chdir(mCwd.c_str()) != 0) perror("chdir");
        std::error_code ignored;
        std::filesystem::remove_all(mRoot, ignored);
    }
    void Put(const std::string& below, const std::string& bytes) {
        std::filesystem::path path(mRoot + "/" + below);
        // An ofstream makes no folders, so "assets/folder0/file7.txt" needs assets/folder0 first.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

private:
    std::string mRoot;
    std::string mCwd;
};
