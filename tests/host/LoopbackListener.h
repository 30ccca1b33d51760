/*
 * Serves canned answers to a client under test and keeps what it asked for later checks. The
 * constructor binds, listens and then starts the thread, which passes one connection at a time
 * from Serve to Handle until the destructor stops it. The test's thread and the listener's share
 * the recorded requests under mMutex and the stop flag as an atomic; the socket and port are set
 * before the thread starts and do not change while it runs.
 */
#pragma once

// A tiny HTTP/1.1 server on 127.0.0.1 for tests: one thread accepts one
// request per connection, answers 200 with the body the reply function gives
// (called on the listener thread) and records the request before it answers. Only what the engine's client
// sends is understood: a request line, header lines and a body of Content-Length bytes.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TLoopbackListener {
public:
    struct TRequest {
        std::string method;
        std::string target;
        std::string headers;  // every header line, each ending in "\r\n"
        std::string body;
    };
    using TReply = std::function<std::string(const TRequest&)>;

    // On failure at any step the object stays usable but idle: no thread runs, the port stays 0
    // and the destructor has nothing left to close.
    explicit TLoopbackListener(TReply reply) : mReply(std::move(reply)) {
        mSocket = socket(AF_INET, SOCK_STREAM, 0);
        if (mSocket < 0) return;
        const int yes = 1;
        setsockopt(mSocket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, so listeners in parallel tests do not collide;
        // getsockname below reads the choice back.
        address.sin_port = 0;
        socklen_t length = sizeof(address);
        if (bind(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(mSocket, 16) != 0 ||
            getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            close(mSocket);
            mSocket = -1;
            return;
        }
        mPort = ntohs(address.sin_port);
        // Started last, when the socket listens and the port is known. A client may connect as
        // soon as the constructor returns, as the backlog holds it until the thread accepts.
        mThread = std::thread([this] { Serve(); });
    }

    // The order matters: the flag ends the loop, the join waits for a request still in hand, and
    // only then is the socket closed, so the thread cannot poll a closed descriptor.
    ~TLoopbackListener() {
        mStop = true;
        if (mThread.joinable()) mThread.join();
        if (mSocket >= 0) close(mSocket);
    }

    // The thread holds this object's address, so a copy could not take it over.
    TLoopbackListener(const TLoopbackListener&) = delete;
    TLoopbackListener& operator=(const TLoopbackListener&) = delete;

    // 0 when the listener could not start.
    int Port() const { return mPort; }
    std::string Site() const { return "127.0.0.1:" + std::to_string(mPort); }

    // Returns a copy made under the lock, so the caller can walk it while new requests arrive.
    std::vector<TRequest> Requests() const {
        std::lock_guard<std::mutex> lock(mMutex);
        return mRequests;
    }

    static std::string PercentDecode(const std::string& text) {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            // An escape needs two hex digits after the sign: "a%2Fb" gives "a/b", while "%4" and
            // "%zz" pass through unchanged. A plus sign is not turned into a space.
            if (text[i] == '%' && i + 2 < text.size() &&
                std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
                out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
                i += 2;
            } else {
                out += text[i];
            }
        }
        return out;
    }

    // The raw (still encoded) value of one field of a form body; "<none>" when absent.
    static std::string FormField(const std::string& body, const std::string& name) {
        size_t start = 0;
        while (start <= body.size()) {
            size_t end = body.find('&', start);
            if (end == std::string::npos) end = body.size();
            const std::string pair = body.substr(start, end - start);
            // Comparing with the "=" included keeps "id" from matching "id2=5". In "a=1&bc=2" the
            // pair at 0 fails for "bc" and the one at 4 gives "2". The first of several equal
            // names wins, and an empty value gives an empty string.
            if (pair.compare(0, name.size() + 1, name + "=") == 0) return pair.substr(name.size() + 1);
            start = end + 1;
        }
        return "<none>";
    }

private:
    void Serve() {
        while (!mStop) {
            pollfd ready = {mSocket, POLLIN, 0};
            // The 20 ms limit bounds how long an idle thread takes to notice mStop.
            if (poll(&ready, 1, 20) <= 0) continue;
            const int connection = accept(mSocket, nullptr, nullptr);
            if (connection < 0) continue;
            Handle(connection);
            close(connection);
        }
    }

    // Reads until the connection has nothing more within a second.
    static bool ReadMore(int connection, std::string& data) {
        pollfd ready = {connection, POLLIN, 0};
        if (poll(&ready, 1, 1000) <= 0) return false;
        char buffer[8192];
        const ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
        if (got <= 0) return false;
        data.append(buffer, static_cast<size_t>(got));
        return true;
    }

    void Handle(int connection) {
        std::string data;
        size_t headersEnd;
        while ((headersEnd = data.find("\r\n\r\n")) == std::string::npos) {
            // A client that closes or falls silent before the blank line gets no answer and leaves
            // no record.
            if (!ReadMore(connection, data)) return;
        }
        TRequest request;
        // Keeps the line end before the blank line, so the last header also ends in "\r\n".
        const std::string head = data.substr(0, headersEnd + 2);
        const size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const size_t space1 = requestLine.find(' ');
        const size_t space2 = requestLine.find(' ', space1 + 1);
        request.method = requestLine.substr(0, space1);
        // For "POST /a HTTP/1.1" the spaces are at 4 and 7, so the target is the 2 characters from
        // 5.
        request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
        request.headers = head.substr(lineEnd + 2);

        size_t contentLength = 0;
        // Header names are matched in lower case on a copy; the recorded headers keep their case.
        std::string lower = request.headers;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const size_t field = lower.find("content-length:");
        if (field != std::string::npos) contentLength = std::strtoul(lower.c_str() + field + 15, nullptr, 10);
        const size_t bodyStart = headersEnd + 4;
        // Part of the body may have come with the headers, so only the rest is awaited. If the
        // client stops early, the body is what arrived.
        while (data.size() < bodyStart + contentLength) {
            if (!ReadMore(connection, data)) break;
        }
        request.body = data.substr(bodyStart, contentLength);

        // Called without the lock, so the reply function may itself call Requests(), which does
        // not yet hold this request.
        const std::string body = mReply ? mReply(request) : std::string();
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mRequests.push_back(request);
        }
        const std::string reply =
            "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\nConnection: close\r\n\r\n" + body;
        size_t sent = 0;
        // send may take only part of the reply, so the rest is offered again from where it
        // stopped.
        while (sent < reply.size()) {
            const ssize_t wrote = send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0) break;
            sent += static_cast<size_t>(wrote);
        }
    }

    TReply mReply;
    int mSocket = -1;
    int mPort = 0;
    std::atomic<bool> mStop{false};
    std::thread mThread;
    mutable std::mutex mMutex;
    std::vector<TRequest> mRequests;
};
