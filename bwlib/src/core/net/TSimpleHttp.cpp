/*
 * Runs HTTP requests through libcurl without blocking the caller. TSimpleHttp keeps the prepared
 * request in a THttpData, and Start gives it a TConnectionDelegate whose Begin adds one easy
 * handle to the shared gMulti. Transfers move only when GetStatus or WaitSlice reaches Drive,
 * which advances all of them, passes ended ones to OnDone and then checks time-outs. Replies
 * collect in memory or in a temporary file that is renamed on success. The set of live delegates
 * decides how long gMulti exists.
 */
#include "core/net/TSimpleHttp.h"

#include <curl/curl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/files/TFile.h"
#include "core/files/TFileLocation.h"
#include "core/foundation/LogLine.h"

namespace KS50 {

namespace {

// Counts from the first call, which fixes the origin and so reads about 0.
uint32_t MonotonicMs() {
    static const std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - origin)
            .count();
    return elapsed >= static_cast<long long>(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(elapsed);
}

// Never null, because SetClock puts MonotonicMs back for a null argument; callers use it
// unchecked.
TSimpleHttp::TClockFn gClock = &MonotonicMs;

// Every running transfer shares one multi handle so that one wait covers all
// their sockets. Main thread only.
CURLM* gMulti = nullptr;

// Begin inserts a delegate and its destructor erases it. Drive looks owners up here, and gMulti is
// released when the set becomes empty.
std::set<TConnectionDelegate*>& LiveDelegates() {
    static std::set<TConnectionDelegate*> live;
    return live;
}

// libcurl's global set-up has to come before any handle is created, so Begin calls this first.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl refuses blanks and control characters in a URL; everything else
// stays as the caller wrote it.
std::string TransmittableUrl(const str& url) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    const char* bytes = url.c_str();
    const int length = url.byteLength();
    out.reserve(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and pass the <= 0x20
        // test below.
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c <= 0x20 || c == 0x7F) {
            // A space, 0x20, becomes "%20": the high four bits pick '2' and the low four pick '0'.
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Compares by length because libcurl's header data has no terminating zero.
bool StartsWith(const char* data, size_t size, const char* prefix) {
    const size_t n = strlen(prefix);
    return size >= n && memcmp(data, prefix, n) == 0;
}

}  // namespace

// The running transfer of one request: its status, reply and stop-watch.
class TConnectionDelegate {
public:
    TConnectionDelegate() = default;
    ~TConnectionDelegate();
    TConnectionDelegate(const TConnectionDelegate&) = delete;
    TConnectionDelegate& operator=(const TConnectionDelegate&) = delete;

    // False when the transfer cannot be created.
    bool Begin(const str& urlText, bool post, const str& body, const str& header, const str& outputFile);

    int NetworkStatus();
    void CheckTimeout(uint32_t now);
    void OnDone(CURLcode result);

    static void Drive();

    // Leaves kRunning once, through OnDone or Fail, and then stays as it is.
    int mStatus = TSimpleHttp::kRunning;
    // -1 while the current reply has announced no length.
    int mDownloadLength = -1;
    str mRedirectedUrl;
    std::vector<char> mReceivedData;
    // Counts file output only: -1 until the first body bytes are written, 0 after a failure or a
    // finished empty reply.
    long long mDownloadedSoFar = -1;

private:
    static size_t HeaderCallback(char* data, size_t size, size_t count, void* user);
    static size_t WriteCallback(char* data, size_t size, size_t count, void* user);

    void OnReplyBegins();
    void OnHeadersEnd();
    void RecordFinalUrl();
    void Fail();
    void Detach();
    void DiscardTempFile();
    // A name the file layer recorded for this transfer must not outlive it
    // when no file came of it.
    void ForgetNameIfAbsent();

    CURL* mEasy = nullptr;
    curl_slist* mHeaders = nullptr;
    bool mInMulti = false;
    std::string mUrl;
    // libcurl keeps a pointer to the POST body instead of copying it, so it must live as long as
    // the transfer.
    std::string mBody;
    bool mToFile = false;
    str mOutputName;
    std::string mOutputPath;
    // Set when resolving the output name made the file layer record it; cleared once
    // ForgetNameIfAbsent has dealt with it.
    bool mForgetNameIfAbsent = false;
    // Non-empty only while there is a temporary file left to unlink.
    std::string mTempPath;
    FILE* mTempFile = nullptr;
    uint32_t mStartMs = 0;
    uint32_t mReplyStartMs = 0;
    bool mReplyBegun = false;
};

// Also cleans up after a Begin that stopped halfway, so each step copes with parts that were never
// created. The easy handle must leave gMulti before it is cleaned up, and the header list is freed
// after the handle that refers to it.
TConnectionDelegate::~TConnectionDelegate() {
    Detach();
    if (mEasy) curl_easy_cleanup(mEasy);
    if (mHeaders) curl_slist_free_all(mHeaders);
    DiscardTempFile();
    ForgetNameIfAbsent();
    LiveDelegates().erase(this);
    // The last delegate takes the shared multi handle with it; the next Begin creates a new one.
    if (LiveDelegates().empty() && gMulti) {
        curl_multi_cleanup(gMulti);
        gMulti = nullptr;
    }
}

// Prepares the output, configures the easy handle and adds it to gMulti. Nothing is sent until
// Drive runs. After false the caller must delete the delegate, whose destructor releases whatever
// was already set up.
bool TConnectionDelegate::Begin(const str& urlText, bool post, const str& body, const str& header,
                                const str& outputFile) {
    InitCurlOnce();
    LiveDelegates().insert(this);
    if (!gMulti) gMulti = curl_multi_init();
    if (!gMulti) return false;

    if (!outputFile.c_str()[0]) {
        mToFile = false;
    } else {
        mToFile = true;
        TFileLocation location;
        bool stored = false;
        // Pack entries and memory blocks are never written.
        if (!ResolveLocation(outputFile, false, location, &stored) || location.kind != TFileLocation::kDisk ||
            location.IsEmpty()) {
            LogLine(str::getFormatted("TSimpleHttp: no disk location for \"%s\"", outputFile));
            return false;
        }
        mOutputName = outputFile;
        mOutputPath.assign(location.path.c_str(), static_cast<size_t>(location.path.byteLength()));
        mForgetNameIfAbsent = stored;
        CreateFoldersFor(location.path);
        // The reply goes beside the output and replaces it only once complete.
        std::string pattern = mOutputPath + ".partXXXXXX";
        // mkstemp replaces the X characters in place, so pattern then holds the real name. Being
        // in the output's own folder lets OnDone move the file with a plain rename.
        const int fd = mkstemp(&pattern[0]);
        if (fd < 0 || !(mTempFile = fdopen(fd, "w+b"))) {
            // mTempPath is not set yet, so the destructor would not know of this file; it has to
            // be closed and removed here.
            if (fd >= 0) {
                close(fd);
                unlink(pattern.c_str());
            }
            LogLine(str::getFormatted("TSimpleHttp: cannot write beside \"%s\"", mOutputPath.c_str()));
            ForgetNameIfAbsent();
            return false;
        }
        mTempPath = pattern;
    }

    mEasy = curl_easy_init();
    if (!mEasy) return false;

    mUrl = TransmittableUrl(urlText);
    curl_easy_setopt(mEasy, CURLOPT_URL, mUrl.c_str());
    // Keeps libcurl from using signals for its own time-outs.
    curl_easy_setopt(mEasy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(mEasy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(mEasy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(mEasy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // A longer redirect chain ends the transfer with an error, which OnDone turns into kFailed.
    curl_easy_setopt(mEasy, CURLOPT_MAXREDIRS, 20L);

    if (post) {
        mBody.assign(body.c_str(), static_cast<size_t>(body.byteLength()));
        curl_easy_setopt(mEasy, CURLOPT_POST, 1L);
        // The explicit size stops libcurl from measuring the body up to its first zero byte.
        curl_easy_setopt(mEasy, CURLOPT_POSTFIELDSIZE, static_cast<long>(mBody.size()));
        curl_easy_setopt(mEasy, CURLOPT_POSTFIELDS, mBody.c_str());
    } else {
        curl_easy_setopt(mEasy, CURLOPT_HTTPGET, 1L);
    }

    const std::string line = header.c_str();
    const size_t colon = line.find(':');
    // A header line needs a name before its colon, otherwise it is left out. "A:b" is sent as "A:
    // b", while "A:" becomes "A;", libcurl's notation for a header with an empty value.
    if (colon != std::string::npos && colon > 0) {
        const std::string value = line.substr(colon + 1);
        const std::string field = line.substr(0, colon) + (value.empty() ? ";" : ": " + value);
        mHeaders = curl_slist_append(mHeaders, field.c_str());
    }
    // Only the request's own header goes out: no waiting for "100 Continue".
    if (curl_slist* withExpect = curl_slist_append(mHeaders, "Expect:")) mHeaders = withExpect;
    curl_easy_setopt(mEasy, CURLOPT_HTTPHEADER, mHeaders);

    curl_easy_setopt(mEasy, CURLOPT_HEADERFUNCTION, &HeaderCallback);
    curl_easy_setopt(mEasy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(mEasy, CURLOPT_WRITEFUNCTION, &WriteCallback);
    curl_easy_setopt(mEasy, CURLOPT_WRITEDATA, this);
    // Lets Drive get from a finished easy handle back to its delegate.
    curl_easy_setopt(mEasy, CURLOPT_PRIVATE, this);

    mReceivedData.reserve(1024);
    // This start time counts until the first status line arrives; OnReplyBegins then starts the
    // second one.
    mStartMs = gClock();
    if (curl_multi_add_handle(gMulti, mEasy) != CURLM_OK) return false;
    mInMulti = true;
    return true;
}

// libcurl calls this once per header line. A status line opens a new reply and a blank line closes
// its headers; other lines are ignored. Returning fewer bytes than given would abort the transfer.
size_t TConnectionDelegate::HeaderCallback(char* data, size_t size, size_t count, void* user) {
    TConnectionDelegate* self = static_cast<TConnectionDelegate*>(user);
    const size_t bytes = size * count;
    if (StartsWith(data, bytes, "HTTP/")) {
        self->OnReplyBegins();
    } else if ((bytes == 2 && data[0] == '\r' && data[1] == '\n') || (bytes == 1 && data[0] == '\n')) {
        self->OnHeadersEnd();
    }
    return bytes;
}

size_t TConnectionDelegate::WriteCallback(char* data, size_t size, size_t count, void* user) {
    TConnectionDelegate* self = static_cast<TConnectionDelegate*>(user);
    const size_t bytes = size * count;
    if (self->mToFile) {
        if (!self->mTempFile || fwrite(data, 1, bytes, self->mTempFile) != bytes) return 0;  // aborts
        // The first chunk lifts the count from -1: 500 bytes give max(-1, 0) + 500 = 500, and 300
        // more give 800.
        self->mDownloadedSoFar = std::max(self->mDownloadedSoFar, 0LL) + static_cast<long long>(bytes);
    } else {
        self->mReceivedData.insert(self->mReceivedData.end(), data, data + bytes);
    }
    return bytes;
}

void TConnectionDelegate::OnReplyBegins() {
    // Every reply restarts the stop-watch and the body; redirects and interim
    // replies come before the final one.
    mReplyBegun = true;
    mReplyStartMs = gClock();
    mDownloadLength = -1;
    mReceivedData.clear();
    if (mTempFile && mDownloadedSoFar > 0) {
        // Buffered bytes must be flushed before the cut, or they would land in the file
        // afterwards. The rewind is needed because truncating does not move the write position.
        fflush(mTempFile);
        if (ftruncate(fileno(mTempFile), 0) != 0) LogLine("TSimpleHttp: cannot reset the partial reply");
        rewind(mTempFile);
    }
    mDownloadedSoFar = -1;
    RecordFinalUrl();
}

// Runs at the blank line and once more from OnDone. libcurl reports -1 for an unknown length,
// which leaves mDownloadLength alone; lengths beyond int are capped.
void TConnectionDelegate::OnHeadersEnd() {
    curl_off_t length = -1;
    if (curl_easy_getinfo(mEasy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
        mDownloadLength = length > INT_MAX ? INT_MAX : static_cast<int>(length);
    RecordFinalUrl();
}

void TConnectionDelegate::RecordFinalUrl() {
    char* url = nullptr;
    if (curl_easy_getinfo(mEasy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url) mRedirectedUrl = url;
}

// May be called repeatedly; only the first call after a successful Begin removes the handle.
void TConnectionDelegate::Detach() {
    if (mInMulti && gMulti) curl_multi_remove_handle(gMulti, mEasy);
    mInMulti = false;
}

void TConnectionDelegate::DiscardTempFile() {
    if (mTempFile) {
        fclose(mTempFile);
        mTempFile = nullptr;
    }
    if (!mTempPath.empty()) {
        unlink(mTempPath.c_str());
        mTempPath.clear();
    }
}

void TConnectionDelegate::ForgetNameIfAbsent() {
    // A file that exists at the output path, even from an earlier download, keeps its recorded
    // name.
    if (mForgetNameIfAbsent && access(mOutputPath.c_str(), F_OK) != 0)
        ForgetResolvedName(mOutputName, str(mOutputPath.c_str()));
    mForgetNameIfAbsent = false;
}

// Ends the transfer and drops any partial reply. It leaves LiveDelegates alone, so Drive can call
// it through CheckTimeout while looping over that set.
void TConnectionDelegate::Fail() {
    Detach();
    mReceivedData.clear();
    mDownloadedSoFar = 0;
    DiscardTempFile();
    ForgetNameIfAbsent();
    mStatus = TSimpleHttp::kFailed;
}

// Judges the transfer, not the HTTP status: a 404 reply arrives with CURLE_OK and finishes
// normally.
void TConnectionDelegate::OnDone(CURLcode result) {
    if (result != CURLE_OK) {
        Fail();
        return;
    }
    Detach();
    OnHeadersEnd();
    if (mToFile) {
        // Closing flushes the last bytes, so a full disk can show up only here. The stream is gone
        // even when fclose fails, hence the pointer is cleared either way.
        const bool flushed = fclose(mTempFile) == 0;
        mTempFile = nullptr;
        if (!flushed || rename(mTempPath.c_str(), mOutputPath.c_str()) != 0) {
            LogLine(str::getFormatted("TSimpleHttp: cannot save the reply as \"%s\"", mOutputPath.c_str()));
            Fail();
            return;
        }
        // After the rename the temporary name no longer exists, so nothing is left to unlink.
        mTempPath.clear();
        if (mDownloadedSoFar < 0) mDownloadedSoFar = 0;
    }
    mStatus = TSimpleHttp::kFinished;
}

void TConnectionDelegate::CheckTimeout(uint32_t now) {
    if (mStatus != TSimpleHttp::kRunning) return;
    const uint32_t since = mReplyBegun ? mReplyStartMs : mStartMs;
    // With a limit of 15000, 14999 ms passes and 15000 ms fails. Body data does not restart the
    // count, so a reply must be complete within that time of its status line. The difference is
    // unsigned, so now must not lie before since.
    if (now - since > TSimpleHttp::kTimeoutMs - 1) Fail();
}

// Does one round of work without waiting. Ended transfers are handled before the time-outs, so one
// that completes in this round is not failed for being late.
void TConnectionDelegate::Drive() {
    if (!gMulti) return;
    int running = 0;
    curl_multi_perform(gMulti, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(gMulti, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        void* owner = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
        TConnectionDelegate* delegate = static_cast<TConnectionDelegate*>(owner);
        // Copied first because OnDone removes the handle from gMulti, after which the message is
        // no longer valid.
        const CURLcode result = message->data.result;
        if (delegate && LiveDelegates().count(delegate)) delegate->OnDone(result);
    }
    const uint32_t now = gClock();
    for (TConnectionDelegate* delegate : LiveDelegates()) delegate->CheckTimeout(now);
}

// Advances every running transfer, not just this one; an ended one answers from its stored status.
int TConnectionDelegate::NetworkStatus() {
    if (mStatus == TSimpleHttp::kRunning) Drive();
    return mStatus;
}

// ---------------------------------------------------------------------------

THttpData::THttpData(const str& url, int method, const str& outputFile)
    : mUrl(url),
      mOutputFile(outputFile),
      mMethod(method),
      mHeader("Content-Type:application/x-www-form-urlencoded") {}

THttpData::~THttpData() { ReleaseTransfer(); }

// Deleting the delegate also discards its reply and any temporary file. The pointer is cleared so
// that a later Start or the destructor can call this again.
void THttpData::ReleaseTransfer() {
    delete mDelegate;
    mDelegate = nullptr;
}

str THttpData::UrlEncode(const str& text) {
    static const char kReserved[] = " \"#$%&+,/:;<=>?@[\\]^`{|}";
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    const char* bytes = text.c_str();
    const int length = text.byteLength();
    out.reserve(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) {
        const char c = bytes[i];
        // strchr also matches the terminating zero, so a zero byte is excluded first. '&' is 0x26
        // and becomes "%26".
        if (c != '\0' && strchr(kReserved, c)) {
            const unsigned char u = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0x0F];
        } else {
            out += c;
        }
    }
    return str(out.data(), static_cast<int>(out.size()));
}

// ---------------------------------------------------------------------------

TSimpleHttp::~TSimpleHttp() { delete mData; }

void TSimpleHttp::SetRequest(const str& url, int method, const str& outputFile) {
    delete mData;
    mData = new THttpData(url, method, outputFile);
}

void TSimpleHttp::AddParam(const str& name, const str& value) {
    if (!mData) return;
    // Separates pairs but never leads: a=1 followed by b="x y" gives "a=1&b=x%20y".
    if (mData->mFormData.byteLength() > 0) mData->mFormData += "&";
    mData->mFormData += name;
    mData->mFormData += "=";
    mData->mFormData += THttpData::UrlEncode(value);
}

// The old transfer is released first, while URL, form data and header stay, so the same request
// can run again.
void TSimpleHttp::Start() {
    if (!mData) return;
    mData->ReleaseTransfer();
    mData->mStartFailed = false;

    const bool post = mData->mMethod == kPost;
    str urlText = mData->mUrl;
    // GET carries the form data in the URL; POST leaves the URL alone and sends it as the body.
    if (!post && mData->mFormData.byteLength() > 0) urlText = urlText + "?" + mData->mFormData;

    TConnectionDelegate* delegate = new TConnectionDelegate();
    if (!delegate->Begin(urlText, post, mData->mFormData, mData->mHeader, mData->mOutputFile)) {
        delete delegate;
        // With no delegate kept, this flag is what tells a failed start from a request not yet
        // started.
        mData->mStartFailed = true;
        return;
    }
    mData->mDelegate = delegate;
}

int TSimpleHttp::GetStatus() {
    if (!mData || mData->mStartFailed) return kFailed;
    if (!mData->mDelegate) return kRunning;
    return mData->mDelegate->NetworkStatus();
}

// The pointer leads into the delegate's buffer. It stops being valid when more data arrives, a new
// reply begins or the transfer is released.
const char* TSimpleHttp::GetReplyData() const {
    if (!mData || !mData->mDelegate || mData->mDelegate->mReceivedData.empty()) return nullptr;
    return mData->mDelegate->mReceivedData.data();
}

int TSimpleHttp::GetReplyLength() const {
    if (!mData || !mData->mDelegate) return 0;
    const size_t size = mData->mDelegate->mReceivedData.size();
    return size > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
}

str TSimpleHttp::GetReplyText() const {
    const char* data = GetReplyData();
    // The length is passed along because the buffer has no terminating zero.
    return data ? str(data, GetReplyLength()) : str();
}

str TSimpleHttp::GetFinalUrl() const {
    if (!mData || !mData->mDelegate) return str();
    return mData->mDelegate->mRedirectedUrl;
}

int TSimpleHttp::GetExpectedLength() const {
    if (!mData || !mData->mDelegate) return 0;
    return std::max(mData->mDelegate->mDownloadLength, 0);
}

int TSimpleHttp::GetReceivedLength() const {
    if (!mData || !mData->mDelegate) return 0;
    if (!mData->mOutputFile.c_str()[0]) return GetReplyLength();
    const long long written = mData->mDelegate->mDownloadedSoFar;
    return written <= 0 ? 0 : (written > INT_MAX ? INT_MAX : static_cast<int>(written));
}

// With transfers running, each pass polls for the time left, then drives them once. Socket
// activity after 50 of 200 ms leaves about 150 ms for the next pass. Zero or negative times still
// drive once without waiting.
void TSimpleHttp::WaitSlice(int milliseconds) {
    if (milliseconds < 0) milliseconds = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    const int runningAtStart = RunningCount();
    if (runningAtStart == 0) {
        std::this_thread::sleep_until(deadline);
        return;
    }
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left > 0) curl_multi_poll(gMulti, nullptr, 0, static_cast<int>(left), nullptr);
        TConnectionDelegate::Drive();
        // Compares with the count at entry, so any transfer that finishes, fails or times out ends
        // the wait.
        if (left <= 0 || RunningCount() < runningAtStart) return;
    }
}

int TSimpleHttp::RunningCount() {
    int running = 0;
    for (TConnectionDelegate* delegate : LiveDelegates())
        if (delegate->mStatus == kRunning) ++running;
    return running;
}

void TSimpleHttp::SetClock(TClockFn clock) { gClock = clock ? clock : &MonotonicMs; }

uint32_t TSimpleHttp::NowMs() { return gClock(); }

}  // namespace KS50
