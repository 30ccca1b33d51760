#pragma once

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/TPlatformData.h"
#include "support/HangGuard.h"

// Takes the place of the desktop's URL opener while it lives: a script in the
// given folder that writes its argument count and first argument to a file.
class UrlOpenerStandIn {
public:
    explicit UrlOpenerStandIn(const std::string& folder)
        : mScript(folder + "/opener.sh"), mOutput(folder + "/opened.txt") {
        std::ofstream(mScript) << "#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$1\" > '" << mOutput
                               << ".tmp' && mv '" << mOutput << ".tmp' '" << mOutput << "'\n";
        chmod(mScript.c_str(), 0700);
        KS50::TPlatformData::SetUrlOpener(mScript.c_str());
    }
    ~UrlOpenerStandIn() { KS50::TPlatformData::SetUrlOpener(nullptr); }
    UrlOpenerStandIn(const UrlOpenerStandIn&) = delete;
    UrlOpenerStandIn& operator=(const UrlOpenerStandIn&) = delete;

    const std::string& Script() const { return mScript; }

    // "<count>\n<first argument>" once the opener has run (it runs detached, as long as it takes;
    // wall time only guards against one that never runs).
    std::string WaitForOutput() const {
        THangGuard guard("the URL opener's run");
        while (guard.Holds()) {
            std::ifstream in(mOutput, std::ios::binary);
            if (in) {
                std::stringstream text;
                text << in.rdbuf();
                return text.str();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "<opener never ran>";
    }

private:
    std::string mScript;
    std::string mOutput;
};
