/*
 * Checks URL encoding and runs TSimpleHttp requests against a small socket server on the loopback
 * interface. The test thread starts a request and polls its status, while the server's own thread
 * reads the request, records it, lets the case's handler write the reply and then closes the
 * connection. The two threads share the recorded requests, guarded by a mutex, and an atomic stop
 * flag. The fixture installs a clock that stands still until a test moves it, and a temporary root
 * folder, before any request is made; it takes both out again afterwards.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/files/TFile.h"
#include "core/net/TSimpleHttp.h"
#include "platform/TPlatformData.h"
#include "platform/TSdlApplication.h"
#include "support/HangGuard.h"

using namespace KS50;

namespace {

// One request as the server read it.
struct TRequest {
    std::string line;     // "GET /path HTTP/1.1"
    std::string headers;  // the header lines, as sent
    std::string body;
};

// A tiny HTTP/1.1 server on the loopback interface, one connection at a time.
// The reply handler writes whatever the case needs to the socket, or nothing.
class TLoopbackServer {
public:
    using THandler = std::function<void(int socket, const TRequest& request, TLoopbackServer& server)>;

    // Opens the listener on a free port and starts the server thread. Since the port is known when
    // the constructor returns, Url can be used at once, and connections that come before the first
    // accept wait in the listen queue.
    explicit TLoopbackServer(THandler handler) : mHandler(std::move(handler)) {
        mListener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        // The zeroed address asks for port 0, so the kernel picks a free one. getsockname then
        // writes the chosen port into the same struct, from which mPort is taken.
        if (bind(mListener, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(mListener, 8) != 0 ||
            getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            // A fatal assertion returns from its function and cannot be used in a constructor, so
            // this one records the failure and goes on.
            ADD_FAILURE() << "no loopback listener";
        }
        mPort = ntohs(address.sin_port);
        // Started in the body rather than the initializer list because Serve uses mMutex and
        // mRequests, which are declared after mThread and so are constructed later.
        mThread = std::thread([this] { Serve(); });
    }
    // The flag must be set before the join, since Serve, ReadSome and Stall loop until they see
    // it. The listener is closed after the join, so the thread does not poll a descriptor that is
    // already closed.
    ~TLoopbackServer() {
        mStop = true;
        mThread.join();
        close(mListener);
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(mPort) + path;
    }
    bool Stopping() const { return mStop; }

    // Returns a copy made under the lock, so a test can look through it while the server thread
    // adds further requests.
    std::vector<TRequest> Requests() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mRequests;
    }

    // Repeats because send may take just a part of the bytes. MSG_NOSIGNAL turns a connection
    // closed by the client into an error return instead of a SIGPIPE, which would end the whole
    // test program. An error just ends the sending; the test sees the effect on the client's side.
    static void Send(int socket, const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }
    // The length is counted from the body, so the reply is complete by its own header. Text in
    // extra must be whole header lines, each with its closing CRLF, such as "Location: /new\r\n",
    // because the blank line that ends the headers follows directly.
    static std::string Reply(const std::string& status, const std::string& body,
                             const std::string& extra = "") {
        return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n" + extra + "\r\n" + body;
    }
    // Holds the connection open until the test ends.
    void Stall() {
        while (!mStop) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

private:
    // Serves one connection to its end before it accepts the next, so a handler that stalls keeps
    // later connections waiting in the listen queue. Polling in steps of 10 ms lets the loop
    // notice mStop when nobody connects.
    void Serve() {
        while (!mStop) {
            pollfd waiting{mListener, POLLIN, 0};
            if (poll(&waiting, 1, 10) <= 0) continue;
            const int connection = accept(mListener, nullptr, nullptr);
            if (connection < 0) continue;
            TRequest request;
            if (ReadRequest(connection, request)) {
                {
                    // The request is stored before the handler answers, so a client that has its
                    // reply also finds the request in Requests. The lock ends before the handler
                    // runs; otherwise a stalled handler would block Requests until the server
                    // stops.
                    std::lock_guard<std::mutex> lock(mMutex);
                    mRequests.push_back(request);
                }
                mHandler(connection, request, *this);
            }
            close(connection);
        }
    }

    // Collects bytes until the blank line after the headers, then until the announced body is
    // there. It returns false when the client closes early or the server stops, and such a request
    // is neither recorded nor answered.
    bool ReadRequest(int connection, TRequest& request) {
        std::string data;
        char buffer[4096];
        size_t headerEnd;
        while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
            if (!ReadSome(connection, buffer, sizeof(buffer), data)) return false;
        }
        const size_t lineEnd = data.find("\r\n");
        request.line = data.substr(0, lineEnd);
        // The length runs two characters past headerEnd, so the last header keeps its CRLF and can
        // be searched for like the others. For "GET / HTTP/1.1\r\nA: b\r\n\r\n" lineEnd is 14 and
        // headerEnd 20, which gives six characters from 16: "A: b\r\n".
        request.headers = data.substr(lineEnd + 2, headerEnd - lineEnd);
        size_t length = 0;
        std::istringstream lines(request.headers);
        for (std::string header; std::getline(lines, header);) {
            // Header names are compared without regard to case, as HTTP asks. stoul skips the
            // blank after the colon and stops at the carriage return that getline leaves. Without
            // this header the length stays 0, as for a GET.
            if (strncasecmp(header.c_str(), "Content-Length:", 15) == 0)
                length = std::stoul(header.substr(15));
        }
        // The 4 is the blank line's "\r\n\r\n". A part of the body, or all of it, may have come
        // along with the headers, so the loop counts what data holds already before it waits for
        // more.
        while (data.size() < headerEnd + 4 + length) {
            if (!ReadSome(connection, buffer, sizeof(buffer), data)) return false;
        }
        request.body = data.substr(headerEnd + 4, length);
        return true;
    }

    // Appends what one recv gives, however little, so callers loop until they have enough. False
    // means that the client closed, an error came up or the server is stopping; the short poll
    // keeps a silent client from blocking the destructor.
    bool ReadSome(int connection, char* buffer, size_t size, std::string& data) {
        pollfd readable{connection, POLLIN, 0};
        while (!mStop) {
            if (poll(&readable, 1, 10) <= 0) continue;
            const ssize_t n = recv(connection, buffer, size, 0);
            if (n <= 0) return false;
            data.append(buffer, static_cast<size_t>(n));
            return true;
        }
        return false;
    }

    // Runs on the server thread, so what a handler captures must outlive the server or be copied,
    // as the timeout case does with its flag.
    THandler mHandler;
    int mListener = -1;
    int mPort = 0;
    std::atomic<bool> mStop{false};
    std::thread mThread;
    std::mutex mMutex;
    std::vector<TRequest> mRequests;
};

// Milliseconds as TSimpleHttp reads them through FakeClock. A test moves them by hand, which makes
// a 15 s timeout exact and immediate.
std::atomic<uint32_t> gFakeNow{1000};
uint32_t FakeClock() { return gFakeNow; }

class SimpleHttp : public ::testing::Test {
protected:
    void SetUp() override {
        // Requests to the loopback server must not go through a proxy.
        for (const char* name :
             {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
        // The clock is global, so each test puts it back to the same start.
        gFakeNow = 1000;
        TSimpleHttp::SetClock(&FakeClock);
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/ks50-http-XXXXXX";
        mFolder = mkdtemp(pattern);
        // The first root is where names with "user:" end up: the file tests write "user:reply.txt"
        // and read it back from mFolder.
        SetRootDirectories(mFolder.c_str(), "", "");
        ShutdownFileSystem();
    }
    // The roots are taken off the folder before the folder is deleted, and the fake clock is
    // removed so that it does not reach tests outside this fixture.
    void TearDown() override {
        ShutdownFileSystem();
        SetRootDirectories("", "", "");
        TSimpleHttp::SetClock(nullptr);
        std::filesystem::remove_all(mFolder);
    }

    // Polls as the metrics code does; wall time only guards a request that never ends.
    static int Finish(TSimpleHttp& http) {
        THangGuard guard("the request's end");
        int status;
        // If the guard gives up first, the result is still kRunning, which fails the caller's
        // comparison instead of hanging the test run.
        while ((status = http.GetStatus()) == TSimpleHttp::kRunning && guard.Holds())
            TSimpleHttp::WaitSlice(200);
        return status;
    }

    std::string PathOf(const std::string& name) const { return mFolder + "/" + name; }
    // A missing file reads as an empty string, so a test that expects contents fails on its
    // comparison.
    std::string ReadFile(const std::string& name) const {
        std::ifstream in(PathOf(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The temporary stream is closed at the end of the statement, so the file is complete when
    // this returns.
    void WriteFile(const std::string& name, const std::string& bytes) const {
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
    }
    // Counts files whatever their names, so the tests find a leftover partial reply without
    // knowing what it is called.
    int FileCount() const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(mFolder))
            count += entry.is_regular_file();
        return count;
    }

    std::string mFolder;
};

}  // namespace

TEST(UrlEncode, ReplacesExactlyTheReservedCharacters) {
    const char* const kReserved[][2] = {
        {" ", "%20"}, {"\"", "%22"}, {"#", "%23"}, {"$", "%24"}, {"%", "%25"}, {"&", "%26"},
        {"+", "%2B"}, {",", "%2C"},  {"/", "%2F"}, {":", "%3A"}, {";", "%3B"}, {"<", "%3C"},
        {"=", "%3D"}, {">", "%3E"},  {"?", "%3F"}, {"@", "%40"}, {"[", "%5B"}, {"\\", "%5C"},
        {"]", "%5D"}, {"^", "%5E"},  {"`", "%60"}, {"{", "%7B"}, {"|", "%7C"}, {"}", "%7D"},
    };
    std::string all;
    std::string encoded;
    for (const auto& pair : kReserved) {
        EXPECT_EQ(std::string(THttpData::UrlEncode(pair[0]).c_str()), pair[1]) << pair[0];
        all += pair[0];
        encoded += pair[1];
    }
    // All reserved characters in one string: 24 characters go in and 72 come out, so the result
    // must grow to three times the input's length.
    EXPECT_EQ(std::string(THttpData::UrlEncode(all.c_str()).c_str()), encoded);

    // Characters outside the table pass unchanged, including punctuation such as ~ ! ' ( ) * that
    // some encoders replace.
    const char* const kCases[][2] = {
        {"a b&c=d+e", "a%20b%26c%3Dd%2Be"},
        {"~x_y.z!", "~x_y.z!"},
        {"AZaz09!'()*-._~", "AZaz09!'()*-._~"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},  // UTF-8 bytes copied
        {"tab\there\nline", "tab\there\nline"},      // control characters copied
        {"", ""},
    };
    for (const auto& pair : kCases)
        EXPECT_EQ(std::string(THttpData::UrlEncode(pair[0]).c_str()), pair[1]) << pair[0];
}

// Without a request, AddParam and Start do no more than leave the object in kFailed. The same
// object must then work normally once SetRequest gives it an address.
TEST_F(SimpleHttp, NoRequestFailsAndAddParamNeedsOne) {
    TSimpleHttp http;
    // If this were kept for the next request, the line the server reads below would be "GET
    // /plain?a=1 HTTP/1.1".
    http.AddParam("a", "1");
    EXPECT_EQ(http.GetStatus(), TSimpleHttp::kFailed);
    http.Start();
    EXPECT_EQ(http.GetStatus(), TSimpleHttp::kFailed);
    EXPECT_EQ(http.GetReplyData(), nullptr);
    EXPECT_EQ(http.GetReplyLength(), 0);

    TLoopbackServer server([](int s, const TRequest&, TLoopbackServer&) {
        TLoopbackServer::Send(s, TLoopbackServer::Reply("200 OK", "ok"));
    });
    http.SetRequest(server.Url("/plain").c_str(), TSimpleHttp::kGet);
    EXPECT_EQ(http.GetStatus(), TSimpleHttp::kRunning);  // prepared, not started
    http.Start();
    ASSERT_EQ(Finish(http), TSimpleHttp::kFinished);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].line, "GET /plain HTTP/1.1");  // the earlier AddParam left nothing
}

// Sends the same two parameters with both methods: GET puts them behind a question mark in the
// URL, and POST puts them in the body and leaves the URL alone.
TEST_F(SimpleHttp, GetAsksWithQueryAndPostSendsFormBody) {
    TLoopbackServer server([](int s, const TRequest&, TLoopbackServer&) {
        TLoopbackServer::Send(s, TLoopbackServer::Reply("200 OK", "reply body"));
    });
    for (int method : {TSimpleHttp::kGet, TSimpleHttp::kPost}) {
        TSimpleHttp http;
        http.SetRequest(server.Url("/form").c_str(), method);
        http.AddParam("a", "1");
        http.AddParam("b", "2");
        http.Start();
        ASSERT_EQ(Finish(http), TSimpleHttp::kFinished);
        EXPECT_EQ(std::string(http.GetReplyData(), static_cast<size_t>(http.GetReplyLength())), "reply body");
        // "reply body" is 10 bytes long; the expected length comes from Content-Length, and the
        // received length must reach it.
        EXPECT_EQ(http.GetExpectedLength(), 10);
        EXPECT_EQ(http.GetReceivedLength(), 10);
        EXPECT_EQ(std::string(http.GetFinalUrl().c_str()),
                  server.Url(method == TSimpleHttp::kGet ? "/form?a=1&b=2" : "/form"));
    }
    // Both loop turns used the same server, so entry 0 is the GET and entry 1 the POST.
    const std::vector<TRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].line, "GET /form?a=1&b=2 HTTP/1.1");
    EXPECT_EQ(requests[0].body, "");
    EXPECT_EQ(requests[1].line, "POST /form HTTP/1.1");
    EXPECT_EQ(requests[1].body, "a=1&b=2");
    EXPECT_NE(requests[1].headers.find("Content-Type: application/x-www-form-urlencoded\r\n"),
              std::string::npos)
        << requests[1].headers;
    // With an Expect header the client would wait for an interim reply before sending the body,
    // and this server does not send one.
    EXPECT_EQ(requests[1].headers.find("Expect:"), std::string::npos);
}

// A query already in the URL keeps its "?", "=" and "&", while the blank becomes %20 and the tab
// %09. UrlEncode differs here: it copies a tab unchanged.
TEST_F(SimpleHttp, BlanksAndControlCharactersInTheUrlAreSentEncoded) {
    TLoopbackServer server([](int s, const TRequest&, TLoopbackServer&) {
        TLoopbackServer::Send(s, TLoopbackServer::Reply("200 OK", ""));
    });
    TSimpleHttp http;
    http.SetRequest((server.Url("/q") + "?game=My Game&x=a\tb").c_str(), TSimpleHttp::kGet);
    http.Start();
    ASSERT_EQ(Finish(http), TSimpleHttp::kFinished);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].line, "GET /q?game=My%20Game&x=a%09b HTTP/1.1");
}

TEST_F(SimpleHttp, RedirectGivesTheFinalUrlAndStartSendsAgain) {
    TLoopbackServer server([](int s, const TRequest& request, TLoopbackServer& self) {
        // Tests for a prefix; the blank after the path keeps a longer path such as /older from
        // matching.
        if (request.line.rfind("GET /old ", 0) == 0)
            TLoopbackServer::Send(s, TLoopbackServer::Reply("302 Found", "moved", "Location: /new\r\n"));
        else
            TLoopbackServer::Send(s, TLoopbackServer::Reply("200 OK", "here"));
        (void)self;
    });
    TSimpleHttp http;
    http.SetRequest(server.Url("/old").c_str(), TSimpleHttp::kGet);
    http.Start();
    ASSERT_EQ(Finish(http), TSimpleHttp::kFinished);
    EXPECT_EQ(std::string(http.GetReplyText().c_str()), "here");
    EXPECT_EQ(std::string(http.GetFinalUrl().c_str()), server.Url("/new"));

    http.Start();
    ASSERT_EQ(Finish(http), TSimpleHttp::kFinished);
    EXPECT_EQ(std::string(http.GetReplyText().c_str()), "here");
    // Two requests for each Start, /old and then /new. Had the second Start gone on from the final
    // URL, there would be just three.
    EXPECT_EQ(server.Requests().size(), 4u);
}

// Nobody calls GetStatus or WaitSlice until the request has ended, so the run loop must do all the
// work.
TEST_F(SimpleHttp, PumpRunLoopDrivesRequestsAndEndsWithThem) {
    TLoopbackServer server([](int s, const TRequest&, TLoopbackServer&) {
        TLoopbackServer::Send(s, TLoopbackServer::Reply("200 OK", "pumped"));
    });
    TSimpleHttp http;
    http.SetRequest(server.Url("/pump").c_str(), TSimpleHttp::kGet);
    http.Start();
    // The run loop's slices alone drive the request, as many as the server's thread takes to answer.
    THangGuard guard("the pumped request's end");
    while (TSimpleHttp::RunningCount() > 0 && guard.Holds()) TSdlApplication::PumpRunLoop();
    // The loop above also ends when the guard gives up, so the count is checked again.
    EXPECT_EQ(TSimpleHttp::RunningCount(), 0);
    EXPECT_EQ(http.GetStatus(), TSimpleHttp::kFinished);
    EXPECT_EQ(std::string(http.GetReplyText().c_str()), "pumped");
    // The slices go on without it: nothing is sent again, and what it got stays.
    TSdlApplication::PumpRunLoop();
    EXPECT_EQ(TSimpleHttp::RunningCount(), 0);
    EXPECT_EQ(http.GetStatus(), TSimpleHttp::kFinished);
    EXPECT_EQ(std::string(http.GetReplyText().c_str()), "pumped");
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(SimpleHttp, RefusedConnectionFails) {
    // A bound socket that does not listen refuses connections on its port.
    const int reserved = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    // Port 0 again lets the kernel choose, and the next line reads the choice back for the URL.
    ASSERT_EQ(bind(reserved, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(getsockname(reserved, reinterpret_cast<sockaddr*>(&address), &size), 0);

    TSimpleHttp http;
    http.SetRequest(("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/").c_str(),
                    TSimpleHttp::kGet);
    http.Start();
    EXPECT_EQ(Finish(http), TSimpleHttp::kFailed);
    // Closed after the request has ended, because until then the open socket keeps another program
    // from taking the port and answering.
    close(reserved);
}

TEST_F(SimpleHttp, SilenceAndStalledRepliesTimeOutOnTheInjectedClock) {
    // 15 s from Start until a status line arrives, then 15 s from that reply's start.
    for (const bool replies : {false, true}) {
        SCOPED_TRACE(replies ? "stalled reply" : "no reply");
        TLoopbackServer server([replies](int s, const TRequest&, TLoopbackServer& self) {
            // Promises 100 bytes and sends the 10 of "first part", so the reply has begun but
            // cannot finish.
            if (replies) TLoopbackServer::Send(s, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst part");
            self.Stall();
        });
        TSimpleHttp http;
        http.SetRequest(server.Url("/wait").c_str(), TSimpleHttp::kGet);
        http.Start();
        // The clock runs on from one loop turn to the next, so all times are taken relative to
        // this start.
        const uint32_t started = gFakeNow;
        // The clock moves before the client is polled again, so the reply's start is noted at 500
        // and its deadline becomes 500 + 15000 = 15500.
        gFakeNow = started + 500;  // when the reply, if any, begins
        THangGuard guard(replies ? "the reply's start" : "the request");
        // Waits in real time until the case is set up: the 10 bytes have arrived, or the server
        // has read the request. Moving the clock earlier could time out a request that is still
        // connecting.
        while ((replies ? http.GetReceivedLength() < 10 : server.Requests().empty()) && guard.Holds())
            TSimpleHttp::WaitSlice(20);
        ASSERT_EQ(http.GetStatus(), TSimpleHttp::kRunning);

        // One millisecond before the first deadline both cases still run. At 15000 the silent one
        // fails, while the one with a reply goes on until 15500.
        gFakeNow = started + 14999;
        EXPECT_EQ(http.GetStatus(), TSimpleHttp::kRunning);
        gFakeNow = started + 15000;
        EXPECT_EQ(http.GetStatus(), replies ? TSimpleHttp::kRunning : TSimpleHttp::kFailed);
        gFakeNow = started + 15500;
        EXPECT_EQ(http.GetStatus(), TSimpleHttp::kFailed);
        // The 10 bytes received before the timeout are dropped, so a failed request shows no
        // partial reply.
        EXPECT_EQ(http.GetReplyLength(), 0);
        EXPECT_EQ(http.GetReceivedLength(), 0);
    }
}

// The reply goes into a file that exists already, and the old contents may go just when the whole
// reply has come.
TEST_F(SimpleHttp, FileReplyReplacesOnlyWhenComplete) {
    TLoopbackServer server([](int s, const TRequest& request, TLoopbackServer&) {
        if (request.line.rfind("GET /ok ", 0) == 0) {
            TLoopbackServer::Send(s, TLoopbackServer::Reply("200 OK", "new contents"));
        } else if (request.line.rfind("GET /missing ", 0) == 0) {
            TLoopbackServer::Send(s, TLoopbackServer::Reply("404 Not Found", "not here"));
        } else {
            // Announces 1000 bytes, sends 9 and returns, whereupon Serve closes the connection.
            // The client must take that as a failure, not as the end of the reply.
            TLoopbackServer::Send(s, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\ncut short");
        }
    });
    // A 404 counts as finished and its body replaces the file: the status tells whether the
    // transfer was complete, not whether the server agreed.
    const struct {
        const char* path;
        int status;
        const char* contents;
    } cases[] = {
        {"/ok", TSimpleHttp::kFinished, "new contents"},
        {"/missing", TSimpleHttp::kFinished, "not here"},
        {"/cut", TSimpleHttp::kFailed, "old contents"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Written anew for each case, because a finished case before it has replaced the contents.
        WriteFile("reply.txt", "old contents");
        TSimpleHttp http;
        // This overload takes the file name before the method; the next test uses the one that
        // takes it last.
        http.SetRequest(server.Url(c.path).c_str(), "user:reply.txt", TSimpleHttp::kGet);
        http.Start();
        EXPECT_EQ(Finish(http), c.status);
        EXPECT_EQ(ReadFile("reply.txt"), c.contents);
        EXPECT_EQ(http.GetReplyLength(), 0);  // a file reply is not kept in memory
        if (c.status == TSimpleHttp::kFinished) {
            EXPECT_EQ(http.GetReceivedLength(), static_cast<int>(strlen(c.contents)));
        }
        EXPECT_EQ(FileCount(), 1);  // no partial file left beside it
    }
}

TEST_F(SimpleHttp, FileTransferTimeOutOrCancelKeepsTheOldFile) {
    TLoopbackServer server([](int s, const TRequest&, TLoopbackServer& self) {
        // The 7 bytes of "partial" are what the loop below waits for, so that a partial file
        // exists when the time runs out.
        TLoopbackServer::Send(s, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial");
        self.Stall();
    });
    WriteFile("reply.txt", "old contents");
    {
        TSimpleHttp http;
        http.SetRequest(server.Url("/slow").c_str(), TSimpleHttp::kGet, "user:reply.txt");
        http.Start();
        THangGuard guard("the reply's start");
        while (http.GetReceivedLength() < 7 && guard.Holds()) TSimpleHttp::WaitSlice(20);
        EXPECT_EQ(FileCount(), 2);  // the partial reply sits beside the output
        // The clock has not moved since Start, so the reply also began at 1000, and 16000 reaches
        // its deadline exactly.
        gFakeNow = gFakeNow + 15000;
        EXPECT_EQ(http.GetStatus(), TSimpleHttp::kFailed);
        EXPECT_EQ(ReadFile("reply.txt"), "old contents");
        EXPECT_EQ(FileCount(), 1);

        // The server is still stalled on the first connection, so this request cannot finish. The
        // end of the block destroys it while it runs, and the checks after it show that this too
        // leaves the old file and no partial one.
        http.Start();  // then dropped while it runs
        EXPECT_EQ(http.GetStatus(), TSimpleHttp::kRunning);
    }
    EXPECT_EQ(ReadFile("reply.txt"), "old contents");
    EXPECT_EQ(FileCount(), 1);
}

// The output name has no place on disk. The status is asked right after Start with no waiting in
// between, so the failure cannot come from the network.
TEST_F(SimpleHttp, FileTransferWithoutDiskLocationFailsAtOnce) {
    TSimpleHttp http;
    http.SetRequest("http://127.0.0.1:9/", TSimpleHttp::kGet, "&0,0");
    http.Start();
    EXPECT_EQ(http.GetStatus(), TSimpleHttp::kFailed);
}

// Checks just the lower bound, since a busy machine may wake the thread later than asked.
TEST_F(SimpleHttp, WaitSliceWithNothingRunningWaitsItsLength) {
    const auto before = std::chrono::steady_clock::now();
    TSimpleHttp::WaitSlice(30);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(30));
}
