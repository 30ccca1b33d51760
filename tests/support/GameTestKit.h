#pragma once
// What the game's tests share: a fatal-error handler that throws instead of
// alerting and aborting, a facade whose timer the test drives, one with a
// string table, and fixture files served to the engine as memory files.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>

#include "core/files/TFile.h"
#include "core/files/TStringTable.h"
#include "core/foundation/TPlatform.h"
#include "engine/core/Common.h"
#include "platform/TPlatformData.h"
#include "support/PlatformTestEnv.h"

namespace game_test {

// What RaiseFatalError hands the throwing handler.
struct FatalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline void ThrowFatalError(const KS50::str& message) { throw FatalError(message.c_str()); }

// The throwing handler, for the lifetime of the trap.
class FatalErrorTrap {
public:
    FatalErrorTrap() : mPrevious(lantern_works::SetFatalErrorHandler(&ThrowFatalError)) {}
    ~FatalErrorTrap() { lantern_works::SetFatalErrorHandler(mPrevious); }
    FatalErrorTrap(const FatalErrorTrap&) = delete;
    FatalErrorTrap& operator=(const FatalErrorTrap&) = delete;

private:
    lantern_works::FatalErrorHandler mPrevious;
};

// The message of the fatal error that call raises; "(none)" when it returns.
template <class F>
std::string FatalMessageOf(F&& call) {
    try {
        call();
    } catch (const FatalError& error) {
        return error.what();
    }
    return "(none)";
}

inline uint64_t& NowUs() {
    static uint64_t now = 0;
    return now;
}
inline uint64_t Now() { return NowUs(); }

// A bare facade (no record) whose millisecond timer moves only by Advance.
class DrivenTime {
public:
    DrivenTime() {
        KS50::TPlatformData::SetTimeSource(&Now);
        NowUs() = 1000000;
        mPlatform.GetTimer();  // fixes the origin
    }
    ~DrivenTime() { KS50::TPlatformData::SetTimeSource(nullptr); }
    DrivenTime(const DrivenTime&) = delete;
    DrivenTime& operator=(const DrivenTime&) = delete;

    void Advance(uint32_t ms) { NowUs() += uint64_t{ms} * 1000u; }

private:
    KS50::TPlatform mPlatform{nullptr};
};

inline std::string ReadFixture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Serves bytes under an engine file name for the rest of the program (or
// until served again).
inline void ServeFile(const std::string& name, const std::string& bytes) {
    static std::map<std::string, std::string> kept;
    std::string& copy = kept[name];
    copy = bytes;
    KS50::AddMemoryFile(name.c_str(), copy.data(), copy.size());
}

// A facade over a throw-away home and resources folder whose string table
// holds the rows of the given spreadsheet file.
class FacadeWithStrings {
public:
    explicit FacadeWithStrings(const std::string& stringsFile) {
        std::filesystem::create_directories(mEnv.Path("res/assets"));
        std::filesystem::copy_file(stringsFile, mEnv.Path("res/assets/strings.xml"));
        mFacade = new KS50::TPlatform(new KS50::TPlatformData(nullptr, nullptr, new KS50::TStringTable()));
    }
    ~FacadeWithStrings() { delete mFacade; }
    FacadeWithStrings(const FacadeWithStrings&) = delete;
    FacadeWithStrings& operator=(const FacadeWithStrings&) = delete;

private:
    TPlatformTestEnv mEnv;
    KS50::TPlatform* mFacade = nullptr;
};

}  // namespace game_test
