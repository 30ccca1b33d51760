#pragma once

#include <cstdint>

#include "core/foundation/str.h"

namespace KS50 {

class TConnectionDelegate;

// One prepared request: where it goes, how, what it sends and where the reply
// is kept, plus the transfer that runs it.
class THttpData {
public:
    THttpData(const str& url, int method, const str& outputFile);
    virtual ~THttpData();
    THttpData(const THttpData&) = delete;
    THttpData& operator=(const THttpData&) = delete;

    // Form encoding: the 24 characters that carry meaning in a URL or a form
    // become %XX; everything else (control characters and UTF-8 bytes too) is
    // copied unchanged.
    static str UrlEncode(const str& text);

    // Cancels and releases the running transfer, if any.
    void ReleaseTransfer();

    str mUrl;
    str mOutputFile;  // engine file name; empty keeps the reply in memory
    int mMethod;      // 1 POST, anything else GET
    str mFormData;
    str mHeader;
    TConnectionDelegate* mDelegate = nullptr;
    bool mStartFailed = false;
};

// One HTTP request at a time on the main thread. Nothing blocks: Start sends,
// GetStatus lets the transfer progress and answers, WaitSlice waits on the
// sockets of every running request.
class TSimpleHttp {
public:
    static constexpr int kGet = 0;
    static constexpr int kPost = 1;

    static constexpr int kRunning = 0;
    static constexpr int kFinished = 1;
    static constexpr int kFailed = 2;  // also timed out

    // Both for the wait before a reply's status line and for the reply itself.
    static constexpr uint32_t kTimeoutMs = 15000;

    TSimpleHttp() = default;
    virtual ~TSimpleHttp();
    TSimpleHttp(const TSimpleHttp&) = delete;
    TSimpleHttp& operator=(const TSimpleHttp&) = delete;

    // Replaces (and cancels) any previous request. An empty output file keeps
    // the reply in memory. Both argument orders are accepted.
    void SetRequest(const str& url, int method, const str& outputFile = str());
    void SetRequest(const str& url, const str& outputFile, int method) {
        SetRequest(url, method, outputFile);
    }

    // Appends name=UrlEncode(value) to the form data; nothing without a request.
    void AddParam(const str& name, const str& value);

    // Sends the request, anew when it ran before.
    void Start();

    // kRunning, kFinished or kFailed; kFailed when there is no request or it
    // could not start, kRunning before Start. HTTP error replies finish too.
    int GetStatus();

    // The in-memory reply body (null and 0 when none).
    const char* GetReplyData() const;
    int GetReplyLength() const;
    str GetReplyText() const;

    // The reply's URL after redirects; empty until the reply begins.
    str GetFinalUrl() const;
    // The announced content length, 0 while unknown.
    int GetExpectedLength() const;
    // Bytes received so far, in memory or written to the file.
    int GetReceivedLength() const;

    // Waits up to the given milliseconds on the sockets of every running
    // request, lets them progress, and returns early once one has ended.
    // Needs neither the platform record nor a window.
    static void WaitSlice(int milliseconds = 200);
    // Requests started and not yet ended, over every client.
    static int RunningCount();

    // The millisecond counter the time-outs read; null restores the built-in
    // monotonic one.
    using TClockFn = uint32_t (*)();
    static void SetClock(TClockFn clock);
    static uint32_t NowMs();

private:
    THttpData* mData = nullptr;
};

}  // namespace KS50
