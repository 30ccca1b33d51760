#pragma once
// Shared by the fuzz targets: the input bytes as an engine memory file or as a
// disk file in a folder of the target's own, and the checks a target makes.

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/files/TFile.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/TPlatform.h"

namespace fuzz {

inline void DropLogLine(const char*) {}

// Every target's first step. Failures log on every bad input: the fuzzer's
// own output is what matters. Cipher keys are completed as the seed maker's were.
inline void Setup() {
    static const bool done = (KS50::SetLogHook(&DropLogLine),
                              KS50::TPlatform::SetConfig("encryptionfallbackkey", "QWERTYUIOPAS"), true);
    (void)done;
}

// A failed check: the fuzzer keeps the input as a crash.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// Registers the bytes under name for the life of the object.
class TFuzzFile {
public:
    TFuzzFile(const char* name, const uint8_t* data, size_t size) : mName(name) {
        Setup();
        static const uint8_t kEmpty = 0;
        KS50::AddMemoryFile(name, size ? data : &kEmpty, size);
    }
    ~TFuzzFile() { KS50::AddMemoryFile(mName, nullptr, 0); }
    TFuzzFile(const TFuzzFile&) = delete;
    TFuzzFile& operator=(const TFuzzFile&) = delete;

private:
    const char* mName;
};

// A folder of the process's own, removed when it ends, holding "user",
// "common" and "desktop" made the file layer's roots. In memory when the
// system offers a memory file system: saves flush to disk every time.
class TFuzzFolder {
public:
    static const TFuzzFolder& Get() {
        static const TFuzzFolder folder;
        return folder;
    }

    std::string Path(const std::string& below) const { return mRoot + "/" + below; }

    // Makes the folder's "user", "common" and "desktop" the file layer's roots
    // again, after a platform facade set its own.
    void UseRoots() const {
        KS50::SetRootDirectories(Path("user").c_str(), Path("common").c_str(), Path("desktop").c_str());
    }

    static void Write(const std::string& path, const uint8_t* data, size_t size) {
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) Fail("cannot write the input file");
        if (size > 0 && std::fwrite(data, 1, size, file) != size) Fail("cannot write the input file");
        std::fclose(file);
    }

private:
    TFuzzFolder() {
        Setup();
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/ks50-fuzz-XXXXXX";
        if (!mkdtemp(&pattern[0])) Fail("cannot make the fuzz folder");
        mRoot = pattern;
        for (const char* root : {"user", "common", "desktop", "assets"}) mkdir(Path(root).c_str(), 0700);
        UseRoots();
    }
    ~TFuzzFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(mRoot, ignored);
    }

    std::string mRoot;
};

}  // namespace fuzz
