// A stand-in metrics server for the engine host checks:
//
//   metricslistener <port file> <request log> <switch reply file>
//
// Listens on 127.0.0.1 on a free port and writes the port number to the port
// file once it accepts. Every request adds the line "<n> <method> <target>" to
// the request log and its body to "<request log>.<n>.body". Requests for the
// switch servlet are answered with the reply file's current contents, any
// other with "OK". Runs until SIGTERM or SIGINT, or until the check that
// started it has gone; never ends on the clock, which on a busy machine could
// take the server away in the middle of the check.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "LoopbackListener.h"

namespace {

volatile sig_atomic_t gStop = 0;

void OnSignal(int) { gStop = 1; }

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <port file> <request log> <switch reply file>\n", argv[0]);
        return 2;
    }
    const std::string portFile = argv[1];
    const std::string logFile = argv[2];
    const std::string replyFile = argv[3];
    signal(SIGTERM, &OnSignal);
    signal(SIGINT, &OnSignal);

    int count = 0;
    TLoopbackListener listener([&](const TLoopbackListener::TRequest& request) {
        ++count;
        std::ofstream(logFile, std::ios::app)
            << count << ' ' << request.method << ' ' << request.target << '\n';
        std::ofstream(logFile + "." + std::to_string(count) + ".body", std::ios::binary) << request.body;
        if (request.target.rfind("/servlet/postSettings", 0) == 0) return ReadAll(replyFile);
        return std::string("OK");
    });
    if (listener.Port() == 0) {
        std::perror("metricslistener: cannot listen");
        return 1;
    }
    // Written whole under another name first, so a reader never sees half a number.
    const std::string partial = portFile + ".part";
    std::ofstream(partial) << listener.Port() << '\n';
    if (std::rename(partial.c_str(), portFile.c_str()) != 0) return 1;

    const pid_t check = getppid();
    while (!gStop && getppid() == check) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return 0;
}
