/*
 * Listens to the game's state changes, keeps the latest value and a timer per key, and turns
 * scripted blocks into comma-separated lines of a metrics file. OnSetState first offers a key to
 * the block machine; keys it does not take update the paths, or the timers and states. Values are
 * looked up when a record is written, not when they are added to a block. Timed blocks have no
 * clock of their own: the handler's callbacks poll for them through WriteDueBlocks. Lines are
 * appended only once the user data folder is known, and the total play time is carried between
 * sessions in "time.dat".
 */
#include "core/metrics/TMetricsGameStateHandler.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "core/files/SafeSave.h"
#include "core/files/TDiskFileData.h"
#include "core/files/TiXmlDocument.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/OwnFile.h"
#include "core/foundation/TPlatform.h"
#include "core/foundation/THostServices.h"

namespace KS50 {

namespace {

TMetricsTimer gTimer = nullptr;
TMetricsWallClock gWallClock = nullptr;

constexpr unsigned kMsPerMinute = 60000;

bool HasPrefix(const str& text, const char* prefix) {
    return std::strncmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

// Doubles every quote; encloses the field unless it starts with a digit and
// holds nothing that would split the record (a comma or a line break).
str QuoteField(const str& value) {
    // For example 42 stays bare, 3,5 becomes "3,5", a"b becomes "a""b", and an empty value becomes
    // a pair of quotes because its first byte is not a digit.
    const char* bytes = value.c_str();
    const bool bare = bytes[0] >= '0' && bytes[0] <= '9' && !std::strpbrk(bytes, ",\r\n");
    str field;
    if (!bare) field += str("\"");
    field += str(value).replace(str("\""), str("\"\""), str::kAll);
    if (!bare) field += str("\"");
    return field;
}

// Timers count in 64 bits but are printed with %d, so larger values stop at the int limits instead
// of wrapping.
int ClampToInt(long long value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// A file or path component that climbs out of the user data folder.
bool ClimbsOut(const str& name) {
    // Compares whole components between slashes: "a/../b" is caught, while "a..b" is an ordinary
    // name.
    const char* bytes = name.c_str();
    for (const char* part = bytes; part;) {
        const char* end = std::strchr(part, '/');
        const size_t length = end ? static_cast<size_t>(end - part) : std::strlen(part);
        if (length == 2 && part[0] == '.' && part[1] == '.') return true;
        part = end ? end + 1 : nullptr;
    }
    return false;
}

}  // namespace

void SetMetricsClocks(TMetricsTimer timer, TMetricsWallClock wallClock) {
    gTimer = timer;
    gWallClock = wallClock;
}

uint32_t MetricsTimerNow() { return gTimer ? gTimer() : HostTimeMs(); }

bool MetricsLocalTime(struct tm& out) {
    const time_t now = gWallClock ? gWallClock() : std::time(nullptr);
    // On failure the fields are zeroed, so callers that ignore the result still read defined
    // values.
    if (localtime_r(&now, &out)) return true;
    std::memset(&out, 0, sizeof(out));
    return false;
}

str TStatusValue::GetValue(const TMetricsGameStateHandler& handler) const {
    return handler.GetLatestState(mText);
}

str TElapsedTimeValue::GetValue(const TMetricsGameStateHandler& handler) const {
    return str::sprintf("%d", ClampToInt(handler.GetTimerMs(mText) / 1000));
}

TMetricsGameStateHandler::TMetricsGameStateHandler()
    : mStartTime(MetricsTimerNow()), mOutputName("/metrics.txt") {}

TMetricsGameStateHandler::~TMetricsGameStateHandler() = default;

uint32_t TMetricsGameStateHandler::GetTotalPlayMs() const {
    // The unsigned subtraction stays right when the millisecond counter wraps once: from
    // 0xFFFFFF00 to 0x100 it gives 0x200, or 512 ms.
    return mEarlierPlayMs + (MetricsTimerNow() - mStartTime);
}

str TMetricsGameStateHandler::GetLatestState(const str& key) const {
    auto it = mStates.find(key);
    return it == mStates.end() ? str() : it->second;
}

long long TMetricsGameStateHandler::GetTimerMs(const str& name) const {
    auto it = mTimers.find(name);
    if (it == mTimers.end()) return 0;
    const TTimer& timer = it->second;
    // A running timer holds its earlier total minus its start time, so adding the current time
    // gives the elapsed time. With 500 ms collected and a start at 2000 it holds -1500, and at
    // 2600 it reads 1100.
    return timer.mRunning ? timer.mValue + MetricsTimerNow() : timer.mValue;
}

void TMetricsGameStateHandler::WriteDueBlocks() {
    // While recording is disabled the blocks stay queued and are not lost.
    if (!mEnabled) return;
    const unsigned playedMinutes = GetTotalPlayMs() / kMsPerMinute;
    while (!mTimedBlocks.empty()) {
        // The map is ordered by minutes, so the first entry is the earliest and the loop can stop
        // at the first one not due. With blocks at 5 and 10 and 7 minutes played, only the first
        // is written.
        auto first = mTimedBlocks.begin();
        if (playedMinutes < first->first) break;
        // A block still being filled is written once its end key closes it.
        if (mCurrent == &first->second) break;
        // The block leaves the map before it is written, so each one is written once.
        TStatusBlock block = std::move(first->second);
        mTimedBlocks.erase(first);
        WriteRecord(block);
    }
}

bool TMetricsGameStateHandler::OnSetState(const str& key, const str& value) {
    // Runs before the change is stored, so a block already due reports the states as they were
    // until now.
    WriteDueBlocks();

    bool used = false;
    RunBlockMachine(key, value, used);
    // While a block is open, even keys the machine does not know are swallowed and reach neither
    // the states nor the timers. The second WriteDueBlocks covers an end key that has just closed
    // a timed block already due.
    if (used || mBlockState != kIdle) {
        WriteDueBlocks();
        return true;
    }

    // The path keys return before the timer and state updates, so they leave no entry in either
    // map.
    if (key == "commondatadir") return false;
    if (key == "userdatadir") {
        SetDirectory(value);
        return false;
    }
    if (key == "outputfile") {
        SetOutputName(value);
        return false;
    }
    UpdateTimers(key, value);
    mStates[key] = value;
    return false;
}

void TMetricsGameStateHandler::RunBlockMachine(const str& key, const str& value, bool& used) {
    switch (mBlockState) {
        case kIdle:
            if (key == "begin-status") {
                mStatusBlock.reset(new TStatusBlock());
                mStatusBlock->mName = value;
                mCurrent = mStatusBlock.get();
                mBlockState = kStatus;
                used = true;
            } else if (key == "begin-session") {
                // Beginning a session block under a name already present reopens it, and new
                // values follow the old ones. The pointer stays valid while other blocks are added
                // because map nodes do not move.
                TStatusBlock& block = mSessionBlocks[value];
                block.mName = value;
                mCurrent = &block;
                mBlockState = kSession;
                used = true;
            } else if (HasPrefix(key, "begin-elapsed")) {
                OpenElapsedBlock(key, value);
                used = true;
            }
            return;
        case kSession:
        case kStatus:
        case kElapsed:
            // The rest of the end key is not compared with the opening key: whatever block is open
            // gets closed.
            if (HasPrefix(key, "end-")) {
                if (mBlockState == kStatus && mStatusBlock) {
                    // A status block is written as soon as it closes, and ownership moves to a
                    // local first so that the handler no longer refers to it. Session blocks wait
                    // in their map for Finish, and elapsed blocks for their minute.
                    std::unique_ptr<TStatusBlock> block = std::move(mStatusBlock);
                    mCurrent = nullptr;
                    WriteRecord(*block);
                }
                mCurrent = nullptr;
                mBlockState = kIdle;
                used = true;
            } else if (key == "add-state") {
                AddValue(new TStatusValue(value));
                used = true;
            } else if (key == "add-timer") {
                AddValue(new TElapsedTimeValue(value));
                used = true;
            } else if (key == "add-value") {
                AddValue(new TConstValue(value));
                used = true;
            }
            return;
        case kSkip:
            if (HasPrefix(key, "end-")) {
                mCurrent = nullptr;
                mBlockState = kIdle;
            }
            // Everything inside a skipped block counts as used, so its body cannot leak into the
            // states or timers.
            used = true;
            return;
    }
}

void TMetricsGameStateHandler::OpenElapsedBlock(const str& key, const str& value) {
    // "begin-elapsed" and one separator, then the minute count.
    const int minutes = key.substr(14).toInt();
    if (minutes <= 0) {
        WriteErrorLine(key);
        // The body of a rejected block is read past like that of a skipped one.
        mSkipBlock.mValues.clear();
        mCurrent = &mSkipBlock;
        mBlockState = kSkip;
        return;
    }
    const unsigned count = static_cast<unsigned>(minutes);
    // Compares with earlier sessions only, so a mark passed before this session is not recorded
    // again. With 45 minutes played earlier, blocks for 30 and 45 are skipped and one for 60 is
    // kept.
    if (count > mEarlierPlayMs / kMsPerMinute) {
        TStatusBlock& block = mTimedBlocks[count];
        block.mName = value;
        mCurrent = &block;
        mBlockState = kElapsed;
    } else {
        mCurrent = &mSkipBlock;
        mBlockState = kSkip;
    }
}

void TMetricsGameStateHandler::WriteErrorLine(const str& key) {
    TStatusBlock error;
    error.mName = "TEarlyLookHandlerError";
    error.mValues.push_back(
        boost::shared_ptr<TGameStateValue>(new TConstValue(str("Incorrect time value in: ") + key)));
    WriteRecord(error);
}

void TMetricsGameStateHandler::AddValue(TGameStateValue* value) {
    // Takes ownership before the check, so the value is freed even when no block is open.
    boost::shared_ptr<TGameStateValue> owned(value);
    if (mCurrent) mCurrent->mValues.push_back(owned);
}

TMetricsGameStateHandler::TTimer& TMetricsGameStateHandler::TimerFor(const str& key) { return mTimers[key]; }

void TMetricsGameStateHandler::UpdateTimers(const str& key, const str& value) {
    const long long now = MetricsTimerNow();
    // This lookup creates the timer on first use, stopped at 0. The reference survives the second
    // lookup below because inserting into a map does not move its entries.
    TTimer& own = TimerFor(key);
    if (HasPrefix(key, "elapsed-time")) {
        // A negative count is a running timer in the stored form.
        TTimer& named = TimerFor(key.substr(13));
        named.mValue = value.toInt();
        named.mRunning = named.mValue < 0;
        return;
    }
    // "0" pauses, a value beginning with "restart" starts again from zero, and other values start
    // a stopped timer but leave a running one alone. Started at 1000 it holds -1000, paused at
    // 4000 it holds 3000, and started again at 10000 it holds -7000, so at 10500 it reads 3500.
    if (value == "0") {
        if (own.mRunning) {
            own.mValue += now;
            own.mRunning = false;
        }
    } else if (HasPrefix(value, "restart")) {
        own.mValue = -now;
        own.mRunning = true;
    } else if (!own.mRunning) {
        own.mValue -= now;
        own.mRunning = true;
    }
}

str TMetricsGameStateHandler::OnGetState(const str& key, const str& value) {
    WriteDueBlocks();
    // Other keys get the offered value back unchanged. For a timer key, the name begins after the
    // 12 letters of "elapsed-time" and one separator.
    if (!HasPrefix(key, "elapsed-time")) return value;
    const str name = key.substr(13);
    TimerFor(name);
    // The number is right-aligned to 12 characters, so 1500 is preceded by eight spaces.
    return str::sprintf("%12d", ClampToInt(GetTimerMs(name)));
}

bool TMetricsGameStateHandler::QueryRestartMode() {
    // Being asked is used as an occasion to write due blocks, and the answer is a constant false.
    // The three queries below do the same.
    WriteDueBlocks();
    return false;
}

bool TMetricsGameStateHandler::QueryJumpToMenu() {
    WriteDueBlocks();
    return false;
}

bool TMetricsGameStateHandler::QueryMuteGame() {
    WriteDueBlocks();
    return false;
}

bool TMetricsGameStateHandler::QueryReserved() {
    WriteDueBlocks();
    return false;
}

void TMetricsGameStateHandler::Finish() {
    WriteDueBlocks();
    for (const auto& entry : mSessionBlocks) WriteRecord(entry.second);
    mSessionBlocks.clear();
    // An open session block lived in the map just cleared, so the current pointer must be dropped
    // with it. Open status and elapsed blocks are stored elsewhere and stay open.
    if (mBlockState == kSession) {
        mCurrent = nullptr;
        mBlockState = kIdle;
    }
    TGameStateHandler::Finish();
}

void TMetricsGameStateHandler::SetDirectory(const str& directory) {
    mDirectory = directory;
    mMetricsPath = mDirectory + mOutputName;
    mTimePath = mDirectory + str("/time.dat");
    TPlatform::SetConfig("collectspecs", mDirectory);
    // The time path has to be set first, since the reader opens it to pick up the play time of
    // earlier sessions.
    ReadTimeFile();
    mEnabled = mDirectory.byteLength() > 0;
}

void TMetricsGameStateHandler::SetOutputName(const str& name) {
    if (name.byteLength() == 0 || ClimbsOut(name)) {
        LogLine(str::getFormatted("TEarlyLookHandler: ignoring the output file name '%s'", name));
        return;
    }
    // The name is kept even while no folder is known, and SetDirectory joins the two later.
    // "log.txt" is stored as "/log.txt" because paths are built by plain concatenation.
    mOutputName = name.c_str()[0] == '/' ? name : str("/") + name;
    // Until the user data folder is known there is nowhere to write.
    if (mDirectory.byteLength() == 0) return;
    mMetricsPath = mDirectory + mOutputName;
    ReadTimeFile();
    mEnabled = true;
}

void TMetricsGameStateHandler::ReadTimeFile() {
    if (mTimePath.byteLength() == 0) return;
    FILE* file = OpenDiskStream(mTimePath, kFileRead);
    if (!file) return;
    unsigned char bytes[4];
    // The total is stored low byte first whatever the machine's byte order: 10 27 00 00 in
    // hexadecimal reads as 10000 ms. A file shorter than four bytes leaves the current value
    // alone.
    if (std::fread(bytes, 1, 4, file) == 4) {
        mEarlierPlayMs = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    }
    std::fclose(file);
}

void TMetricsGameStateHandler::WriteTimeFile() const {
    if (mTimePath.byteLength() == 0) return;
    // Stores the sum of earlier sessions and this one, which the next session reads back as its
    // earlier play time.
    const uint32_t total = GetTotalPlayMs();
    const unsigned char bytes[4] = {static_cast<unsigned char>(total), static_cast<unsigned char>(total >> 8),
                                    static_cast<unsigned char>(total >> 16),
                                    static_cast<unsigned char>(total >> 24)};
    SaveDiskFileSafely(mTimePath, bytes, sizeof(bytes));
}

void TMetricsGameStateHandler::AppendLine(const str& name, const std::vector<str>& fields) const {
    if (!mEnabled || mMetricsPath.byteLength() == 0) return;
    struct tm local;
    MetricsLocalTime(local);
    str line = name;
    // After 61 seconds of play, a record "Quit" with the field ok becomes
    // Quit,07.03.2024,09:05:00,61,"ok" and a line break.
    line += str::sprintf(",%02d.%02d.%04d,%02d:%02d:%02d,%u", local.tm_mday, local.tm_mon + 1,
                         local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                         GetTotalPlayMs() / 1000);
    for (const str& field : fields) {
        line += str(",");
        line += QuoteField(field);
    }
    line += str("\r\n");

    // The player's folder: a link or a FIFO at the name is replaced, not written through or waited on.
    FILE* file = OpenOwnFile(mMetricsPath.c_str(), true);
    if (!file) return;
    std::fwrite(line.c_str(), 1, static_cast<size_t>(line.byteLength()), file);
    std::fclose(file);
}

void TMetricsGameStateHandler::WriteComputerSpecs() {
    TPlatform::SetConfig("getspecs", mDirectory);
    const str specs = TPlatform::GetConfig("specs");
    if (specs.byteLength() == 0) return;

    KS50::TiXmlDocument document;
    document.Parse(specs.c_str());
    if (document.Error()) {
        LogLine(str::getFormatted("TEarlyLookHandler: the setting \"specs\" is not valid XML: %s",
                                  document.ErrorDesc()));
        return;
    }
    const TiXmlElement* root = document.FirstChildElement();
    if (!root) return;
    // Both lists grow together, so a name and its text share a column. A child without text adds
    // an empty string to keep the columns aligned.
    std::vector<str> names;
    std::vector<str> texts;
    for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
        names.push_back(str(child->Value()));
        const char* text = child->GetText();
        texts.push_back(str(text ? text : ""));
    }
    AppendLine("ComputerSpecFields", names);
    AppendLine("ComputerSpecs", texts);
}

void TMetricsGameStateHandler::WriteShutdownRecords() {
    // The flag makes a repeated call harmless, and it is set before anything is written.
    if (mShutdownWritten) return;
    mShutdownWritten = true;
    WriteDueBlocks();
    WriteTimeFile();
    // Timed blocks not due yet go unwritten.
    mCurrent = nullptr;
    mBlockState = kIdle;
    mStatusBlock.reset();
    // Session blocks that Finish has not written by now are dropped without a record.
    mSessionBlocks.clear();
    mTimedBlocks.clear();
    mSkipBlock.mValues.clear();
    WriteComputerSpecs();
}

TEarlyLookHandler::~TEarlyLookHandler() { WriteShutdownRecords(); }

void TEarlyLookHandler::WriteRecord(const TStatusBlock& block) {
    std::vector<str> fields;
    fields.reserve(block.mValues.size());
    // Each value is evaluated here, against the states and timers of this moment, and list order
    // becomes column order.
    for (const auto& value : block.mValues) fields.push_back(value->GetValue(*this));
    AppendLine(block.mName, fields);
}

}  // namespace KS50
