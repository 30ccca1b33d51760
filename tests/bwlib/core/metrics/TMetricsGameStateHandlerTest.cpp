/*
 * Checks the recorder that turns game state keys into lines of a metrics file. A begin key opens a
 * block, add keys append fields and an end key closes it; a status block is written at its end
 * key, a session block at Finish, and an elapsed block once the total play time reaches its
 * minutes. A destroyed handler leaves the play time in time.dat, and the next one counts on from
 * there. The tests send keys to a handler directly or through the state store, move the timer by
 * hand and read the files back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "MetricsTestKit.h"
#include "core/foundation/TGameState.h"
#include "core/foundation/TPlatform.h"
#include "core/metrics/TMetricsGameStateHandler.h"
#include "support/FileSizeLimit.h"

namespace KS50 {
namespace {

// The date, time and seconds fields of the fixed clock.
std::string Stamp(unsigned seconds) { return ",05.03.2010,14:07:09," + std::to_string(seconds); }

// Builds the content of time.dat: the milliseconds as four bytes, lowest first. 60000 is 0xEA60
// and becomes 60 EA 00 00.
std::string TimeBytes(uint32_t ms) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((ms >> (8 * i)) & 0xFF);
    return bytes;
}

class RecorderTest : public MetricsTest {
protected:
    // A handler that knows its user data folder and can therefore write. Tests destroy it with
    // reset() when they need its shutdown work, such as saving the play time.
    std::unique_ptr<TEarlyLookHandler> Session() {
        std::unique_ptr<TEarlyLookHandler> handler(new TEarlyLookHandler());
        handler->OnSetState("commondatadir", "/nowhere");
        handler->OnSetState("userdatadir", UserDir().c_str());
        return handler;
    }

    // Sends the keys in order; each pair is key then value.
    static void Send(TEarlyLookHandler& handler,
                     const std::vector<std::pair<const char*, const char*>>& keys) {
        for (const auto& [key, value] : keys) handler.OnSetState(key, value);
    }

    // A missing file reads as an empty string too, so comparing with "" covers both "no file" and
    // "nothing written".
    std::string Metrics() const { return Slurp("metrics.txt"); }
};

TEST_F(RecorderTest, StatusBlockIsOneLineAtItsEndKey) {
    // 3,725 seconds of earlier play.
    Put("time.dat", TimeBytes(3725000));
    auto handler = Session();
    EXPECT_EQ(TPlatform::GetConfig("collectspecs"), UserDir().c_str());

    // The state "area" has no value yet, so its field comes out as an empty quoted string instead
    // of being left out.
    Send(*handler, {{"begin-status", "lvl"}, {"add-value", "12"}, {"add-state", "area"}});
    EXPECT_EQ(Metrics(), "");
    // The text after "end-" need not match the block's name; other tests leave it empty.
    EXPECT_TRUE(handler->OnSetState("end-x", ""));
    const std::string first = "lvl" + Stamp(3725) + ",12,\"\"\r\n";
    EXPECT_EQ(Metrics(), first);

    // Outside a block the handler notes the value but returns false, while block keys return true.
    EXPECT_FALSE(handler->OnSetState("area", "Forest"));
    Send(*handler, {{"begin-status", "lvl"}, {"add-value", "12"}, {"add-state", "area"}, {"end-", ""}});
    EXPECT_EQ(Metrics(), first + "lvl" + Stamp(3725) + ",12,\"Forest\"\r\n");
}

TEST_F(RecorderTest, FieldsAreQuotedUnlessTheyStartWithADigit) {
    struct TCase {
        const char* value;
        const char* field;
    };
    // The first character decides: a digit leaves the field bare, anything else, a minus sign or
    // nothing at all included, gets quotes. A comma or line break forces quotes even after a
    // digit, as in 12,5. Inner quotes are doubled in both forms, so 4"2 becomes 4""2.
    const TCase cases[] = {
        {"12,5", "\"12,5\""},
        {"42", "42"},
        {"4\"2", "4\"\"2"},
        {"-3", "\"-3\""},
        {"", "\"\""},
        {"a\"b", "\"a\"\"b\""},
        {"Forest", "\"Forest\""},
        {"0", "0"},
        {"7\r\nX", "\"7\r\nX\""},  // a bare line break would split the record
    };
    auto handler = Session();
    handler->OnSetState("begin-status", "q");
    std::string expected = "q" + Stamp(0);
    for (const TCase& c : cases) {
        handler->OnSetState("add-value", c.value);
        expected += std::string(",") + c.field;
    }
    handler->OnSetState("end-q", "");
    EXPECT_EQ(Metrics(), expected + "\r\n");
}

TEST_F(RecorderTest, SessionBlocksCollectAndAreWrittenAtFinishInNameOrder) {
    auto handler = Session();
    Send(*handler, {{"begin-session", "b"}, {"add-value", "1"}, {"end-", ""}});
    Send(*handler, {{"begin-session", "a"}, {"add-value", "2"}, {"end-", ""}});
    Send(*handler, {{"begin-status", "now"}, {"end-", ""}});
    // Reopening a session name adds to the block collected earlier, which gives b the fields 1 and
    // 3 on one line.
    Send(*handler, {{"begin-session", "b"}, {"add-value", "3"}, {"end-", ""}});
    EXPECT_EQ(Metrics(), "now" + Stamp(0) + "\r\n");

    // Session lines carry the time of writing, not of collecting: 4 seconds, although the blocks
    // were filled at 0.
    Advance(4000);
    handler->Finish();
    EXPECT_TRUE(handler->IsFinished());
    EXPECT_EQ(Metrics(), "now" + Stamp(0) + "\r\n" + "a" + Stamp(4) + ",2\r\n" + "b" + Stamp(4) + ",1,3\r\n");
    const std::string finished = Metrics();
    handler.reset();
    // Deletion writes no session block a second time.
    EXPECT_EQ(Metrics(), finished);
}

TEST_F(RecorderTest, ElapsedBlockWaitsForThePlayTimeAcrossSessions) {
    const auto fiveMinuteBlock = [](TEarlyLookHandler& handler) {
        EXPECT_TRUE(handler.OnSetState("begin-elapsed-5", "five"));
        EXPECT_TRUE(handler.OnSetState("add-value", "v"));
        EXPECT_TRUE(handler.OnSetState("end-", ""));
    };

    // First session: 3 minutes, too short; the block is dropped at shutdown.
    auto first = Session();
    fiveMinuteBlock(*first);
    Advance(180000);
    first->Finish();
    first.reset();
    EXPECT_EQ(Metrics(), "");
    EXPECT_EQ(Slurp("time.dat"), TimeBytes(180000));

    // Second session: written as soon as 5 minutes of play are reached.
    auto second = Session();
    fiveMinuteBlock(*second);
    // 180000 ms from the first session plus 119999 is one millisecond short of five minutes.
    Advance(119999);
    // The key itself does not matter; any call like this gives the handler a chance to write
    // blocks that have fallen due.
    second->OnSetState("tick", "1");
    EXPECT_EQ(Metrics(), "");
    Advance(1);
    // Asking about muting also looks for due blocks, so the line appears without another key.
    EXPECT_FALSE(second->QueryMuteGame());
    EXPECT_EQ(Metrics(), "five" + Stamp(300) + ",\"v\"\r\n");
    Advance(30000);
    second->Finish();
    second.reset();
    EXPECT_EQ(Slurp("time.dat"), TimeBytes(330000));

    // Third session: the count was reached earlier, so the block is skipped.
    auto third = Session();
    // This session starts at 330000 ms, beyond the 300000 the block waits for. Its keys are still
    // swallowed, though no block is opened.
    fiveMinuteBlock(*third);
    EXPECT_EQ(third->GetBlockState(), TMetricsGameStateHandler::kIdle);
    Advance(600000);
    third->OnSetState("tick", "1");
    third->Finish();
    third.reset();
    EXPECT_EQ(Metrics(), "five" + Stamp(300) + ",\"v\"\r\n");
    EXPECT_EQ(Slurp("time.dat"), TimeBytes(930000));
}

TEST_F(RecorderTest, ATimeFileThatCannotBeWrittenWholeKeepsTheEarlierTime) {
    Put("time.dat", TimeBytes(60000));
    auto handler = Session();
    Advance(30000);
    {
        // The time needs four bytes, so a limit of two makes the write fail part way. The inner
        // scope lifts the limit before the next session saves.
        const FileSizeLimit fillsUp(2);
        handler.reset();
    }
    EXPECT_EQ(Slurp("time.dat"), TimeBytes(60000));

    // Starts again from the 60000 ms on file, so the 30 seconds of the failed session are lost and
    // the total becomes 90000.
    handler = Session();
    Advance(30000);
    handler.reset();
    EXPECT_EQ(Slurp("time.dat"), TimeBytes(90000));
}

TEST_F(RecorderTest, ElapsedBlockThatFallsDueWhileOpenKeepsItsValues) {
    Put("time.dat", TimeBytes(180000));
    auto handler = Session();
    Advance(150000);  // 5.5 minutes in total, yet the block is new this session
    // The limit is compared with the play time at the start of the session, 3 minutes, so the
    // block is accepted even though 5.5 have passed by now.
    Send(*handler, {{"begin-elapsed-5", "late"}, {"add-value", "1"}, {"add-value", "2"}});
    EXPECT_EQ(Metrics(), "");
    handler->OnSetState("end-", "");
    // Written at the end key with the time of that moment, 330 seconds, not the 300 at which it
    // fell due.
    EXPECT_EQ(Metrics(), "late" + Stamp(330) + ",1,2\r\n");
}

TEST_F(RecorderTest, ElapsedKeyWithoutAPositiveCountWritesTheErrorLine) {
    // A word, zero, no count at all and a negative count.
    for (const char* key : {"begin-elapsed-x", "begin-elapsed-0", "begin-elapsed", "begin-elapsed--5"}) {
        SCOPED_TRACE(key);
        std::remove((UserDir() + "/metrics.txt").c_str());
        // Without this the 24 hours of the previous pass would carry over and the stamp would not
        // be 0.
        std::remove((UserDir() + "/time.dat").c_str());
        auto handler = Session();
        EXPECT_TRUE(handler->OnSetState(key, "bad"));
        EXPECT_TRUE(handler->OnSetState("add-value", "lost"));
        EXPECT_TRUE(handler->OnSetState("end-", ""));
        Advance(24 * 3600 * 1000);
        handler->Finish();
        handler.reset();
        const std::string metrics = Metrics();
        // Compares the first line alone. If there is no line break, npos + 1 wraps to 0 and the
        // empty text fails the comparison.
        EXPECT_EQ(metrics.substr(0, metrics.find('\n') + 1),
                  "TEarlyLookHandlerError" + Stamp(0) + ",\"Incorrect time value in: " + key + "\"\r\n");
        EXPECT_EQ(metrics.find("lost"), std::string::npos);
    }
}

TEST_F(RecorderTest, KeysInsideAnOpenBlockAreSwallowed) {
    auto handler = Session();
    Send(*handler, {{"begin-status", "s"}, {"add-state", "score"}});
    // Although the block lists score, a value sent while it is open is neither stored nor timed,
    // so the field stays empty.
    EXPECT_TRUE(handler->OnSetState("score", "5"));
    EXPECT_TRUE(handler->OnSetState("begin-session", "other"));
    Advance(5000);
    handler->OnSetState("end-s", "");
    EXPECT_EQ(Metrics(), "s" + Stamp(5) + ",\"\"\r\n");
    EXPECT_EQ(handler->GetLatestState("score"), "");
    EXPECT_EQ(handler->GetTimerMs("score"), 0);
    // Outside a block the same key starts its timer and is recorded.
    EXPECT_FALSE(handler->OnSetState("score", "5"));
    Advance(2000);
    EXPECT_EQ(handler->GetLatestState("score"), "5");
    EXPECT_EQ(handler->GetTimerMs("score"), 2000);
}

TEST_F(RecorderTest, StateTimersReadThroughTheStore) {
    TPlatform platform{nullptr};
    TGameState* store = TGameState::GetInstance();
    ASSERT_NE(store, nullptr);
    TEarlyLookHandler* handler = new TEarlyLookHandler();
    store->AddHandler(handler);
    store->SetState("userdatadir", UserDir().c_str());

    store->SetState("music", "1");
    Advance(2000);
    // The value 0 stops the timer, so the 5 seconds that follow are not counted.
    store->SetState("music", "0");
    Advance(5000);
    // The count is in milliseconds, right-aligned in twelve characters.
    EXPECT_EQ(store->GetState("elapsed-time:music"), "        2000");
    store->SetState("music", "on");  // resumes, keeping the 2 s
    Advance(500);
    EXPECT_EQ(store->GetState("elapsed-time:music"), "        2500");
    // Starts again from zero while running: 300 ms afterwards, not 2800.
    store->SetState("music", "restart");
    Advance(300);
    EXPECT_EQ(store->GetState("elapsed-time:music"), "         300");
    store->SetState("music", "0");

    // A count set while the platform time is below it still resumes from it.
    store->SetState("elapsed-time:boss", "100000");
    // The clock reads 8800 ms here, so a start time worked out as now minus 100000 would lie below
    // zero.
    store->SetState("boss", "1");
    Advance(1000);
    EXPECT_EQ(store->GetState("elapsed-time:boss"), "      101000");
    EXPECT_EQ(store->GetState("elapsed-time:never"), "           0");

    store->SetState("begin-status", "t");
    for (const char* timer : {"music", "boss", "unknown"}) store->SetState("add-timer", timer);
    store->SetState("end-", "");
    TGameState::DestroyInstance();
    // Fields and stamp are whole seconds, rounded down: 300 ms of music gives 0, 101000 ms of boss
    // gives 101, an unknown timer 0, and 8.8 seconds of play 8.
    EXPECT_EQ(Metrics(), "t" + Stamp(8) + ",0,101,0\r\n");
}

TEST_F(RecorderTest, ComputerSpecLinesAtShutdownWhenTheSettingHoldsThem) {
    auto handler = Session();
    handler.reset();
    EXPECT_EQ(Metrics(), "");
    EXPECT_EQ(TPlatform::GetConfig("getspecs"), UserDir().c_str());

    // Element names become one line and their contents a second, in the same order, under the
    // usual quoting rules. The empty gpu element still takes up a field, which keeps the columns
    // aligned.
    TPlatform::SetConfig("specs", "<specs><cpu>x86-64, 4 cores</cpu><ram>8192</ram><gpu/></specs>");
    handler = Session();
    handler.reset();
    EXPECT_EQ(Metrics(), "ComputerSpecFields" + Stamp(0) + ",\"cpu\",\"ram\",\"gpu\"\r\n" + "ComputerSpecs" +
                             Stamp(0) + ",\"x86-64, 4 cores\",8192,\"\"\r\n");

    std::remove((UserDir() + "/metrics.txt").c_str());
    // XML that cannot be parsed yields no line at all, not a partial record of the cpu element.
    TPlatform::SetConfig("specs", "<specs><cpu>");
    handler = Session();
    handler.reset();
    EXPECT_EQ(Metrics(), "");
    EXPECT_TRUE(TPlatformTestEnv::Logged("not valid XML"));
}

// The metrics file is appended to in place: a link at its name is replaced by
// a file of its own, with one log line, and what it led to stays as it was; a
// FIFO there is replaced too, never waited on.
TEST_F(RecorderTest, AnOddFileAtTheMetricsNameIsReplacedNotAppendedThrough) {
    const std::string outside = mEnv.Path("outside.txt");
    std::ofstream(outside) << "elsewhere";
    ASSERT_EQ(symlink(outside.c_str(), (UserDir() + "/metrics.txt").c_str()), 0);
    ASSERT_EQ(mkfifo((UserDir() + "/other.txt").c_str(), 0600), 0);
    auto handler = Session();
    for (const char* name : {"metrics.txt", "other.txt"}) {
        SCOPED_TRACE(name);
        // Cleared for each name so that the size check below counts only this replacement.
        TPlatformTestEnv::Log().clear();
        handler->OnSetState("outputfile", name);
        Send(*handler, {{"begin-status", "x"}, {"end-", ""}});
        EXPECT_EQ(Slurp(name), "x" + Stamp(0) + "\r\n");
        ASSERT_EQ(TPlatformTestEnv::Log().size(), 1u);
        EXPECT_TRUE(TPlatformTestEnv::Logged("; a new file replaces it.")) << TPlatformTestEnv::Log()[0];
    }
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "elsewhere");
}

TEST_F(RecorderTest, OutputFileRenamesTheMetricsFileInsideTheFolder) {
    auto handler = Session();
    handler->OnSetState("outputfile", "other.txt");
    Send(*handler, {{"begin-status", "x"}, {"end-", ""}});
    EXPECT_EQ(Slurp("other.txt"), "x" + Stamp(0) + "\r\n");

    // A name that leads out of the folder is refused and the earlier one stays in force, so the
    // next line still goes to other.txt.
    handler->OnSetState("outputfile", "../escape.txt");
    EXPECT_TRUE(TPlatformTestEnv::Logged("ignoring the output file name"));
    Send(*handler, {{"begin-status", "y"}, {"end-", ""}});
    EXPECT_EQ(Slurp("other.txt"), "x" + Stamp(0) + "\r\ny" + Stamp(0) + "\r\n");

    // Before the folder is known nothing is written anywhere.
    std::unique_ptr<TEarlyLookHandler> early(new TEarlyLookHandler());
    early->OnSetState("outputfile", "early.txt");
    Send(*early, {{"begin-status", "z"}, {"end-", ""}});
    EXPECT_EQ(early->GetMetricsPath(), "");
}

}  // namespace
}  // namespace KS50
