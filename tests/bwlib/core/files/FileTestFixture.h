#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/files/TFile.h"
#include "support/PlatformTestEnv.h"

// A working folder holding "assets", "user", "common" and "desktop", made the
// current folder, with the file layer's roots pointing at it and its map empty.
class FileLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"work", "work/assets", "work/user", "work/common", "work/desktop"}) {
            mkdir(mEnv.Path(folder).c_str(), 0700);
        }
        ASSERT_EQ(chdir(Work().c_str()), 0);
        KS50::SetRootDirectories(Work("user").c_str(), Work("common").c_str(), Work("desktop").c_str());
        KS50::SetEarlyLookFileList(false);
        KS50::ParseIgnoreList("-*", true);
        KS50::ShutdownFileSystem();
    }

    void TearDown() override {
        KS50::ShutdownFileSystem();
        KS50::ParseIgnoreList("-*", true);
        KS50::SetEarlyLookFileList(false);
        KS50::SetRootDirectories("", "", "");
    }

    std::string Work(const std::string& below = "") const {
        return below.empty() ? mEnv.Path("work") : mEnv.Path("work/" + below);
    }

    // Writes a file below the working folder, making its folders.
    void Put(const std::string& below, const std::string& bytes) {
        std::filesystem::path path(Work(below));
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::string Slurp(const std::string& below) {
        std::ifstream in(Work(below), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

    // The whole file read through the engine, or "<closed>" when it does not open.
    static std::string ReadName(const KS50::str& name) {
        KS50::TFile file;
        if (!file.Open(name, KS50::kFileRead)) return "<closed>";
        std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
        bytes.resize(static_cast<size_t>(file.Read(&bytes[0], static_cast<int>(bytes.size()))));
        return bytes;
    }

    TPlatformTestEnv mEnv;
};
