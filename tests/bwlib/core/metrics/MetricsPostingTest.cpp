/*
 * Exercises metrics posting against a loopback HTTP listener that keeps the requests it receives.
 * The fixture points the site setting at that listener and turns posting on; a test then lays out
 * a stored switch, a metrics file or a server reply, runs the exit sequence and inspects the
 * requests. That sequence asks CheckPostSettings first and calls PostMetrics only if it agrees.
 * Names resolved by the file system layer are remembered, so tests shut it down after adding or
 * removing a file that was looked up before.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "MetricsTestKit.h"
#include "core/files/TFile.h"
#include "core/foundation/TGameState.h"
#include "core/foundation/TPlatform.h"
#include "host/LoopbackListener.h"

namespace KS50 {
namespace {

using TRequests = std::vector<TLoopbackListener::TRequest>;

class PostingTest : public MetricsTest {
protected:
    void SetUp() override {
        MetricsTest::SetUp();
        // A failed ASSERT here makes gtest skip the test body, so no test runs against a listener
        // without a port.
        ASSERT_NE(mListener.Port(), 0);
        SetRootDirectories(UserDir().c_str(), "", "");
        ShutdownFileSystem();
        TPlatform::SetConfig("site", mListener.Site().c_str());
        TPlatform::SetConfig("postmetrics", "1");
    }

    void TearDown() override {
        ShutdownFileSystem();
        SetRootDirectories("", "", "");
        MetricsTest::TearDown();
    }

    void SetSwitchReply(const std::string& xml) {
        // The lock keeps the string whole if a request is being answered while the test changes
        // the reply.
        std::lock_guard<std::mutex> lock(mReplyMutex);
        mSwitchReply = xml;
    }

    // What the facade does at exit.
    static bool ExitPost() {
        // With true the check may fetch the switch from the server; the tests that pass false
        // expect no request.
        if (!TPlatform::CheckPostSettings(true)) return false;
        TPlatform::PostMetrics();
        return true;
    }

    void PutSwitch(const std::string& xml) {
        Put("postsettings.xml", xml);
        ShutdownFileSystem();  // forgets names resolved before
    }

    // The value goes into the attribute unescaped, so it must hold no quote or other XML markup.
    static std::string Until(const char* value) {
        return std::string("<settings><disablepostmetrics until=\"") + value + "\"/></settings>";
    }

    TRequests Requests() const { return mListener.Requests(); }

private:
    std::string Reply(const TLoopbackListener::TRequest& request) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test that accepts any query string. Other targets, such as the post itself, get a plain
        // OK.
        if (request.target.rfind("/servlet/postSettings", 0) != 0) return "OK";
        std::lock_guard<std::mutex> lock(mReplyMutex);
        return mSwitchReply;
    }

    std::mutex mReplyMutex;
    // Holds no disablepostmetrics element, so a test that sets no reply gets a switch that allows
    // posting.
    std::string mSwitchReply = "<settings/>";

protected:
    // Declared last so that it is built after the mutex and the reply and destroyed before them;
    // its callback uses both.
    TLoopbackListener mListener{[this](const TLoopbackListener::TRequest& r) { return Reply(r); }};
};

TEST_F(PostingTest, SettingOffReadsNoSwitchAndSendsNothing) {
    // The broken XML is a tripwire: reading the switch would log a parse error, so a log without
    // one shows the file was left alone.
    PutSwitch("<settings><unclosed>");
    Put("metrics.txt", "lvl,1\r\n");
    for (const char* off : {"0", "", "no"}) {
        TPlatform::SetConfig("postmetrics", off);
        EXPECT_FALSE(TPlatform::CheckPostSettings(false));
        EXPECT_FALSE(ExitPost());
    }
    EXPECT_FALSE(TPlatformTestEnv::Logged("not valid XML"));
    EXPECT_TRUE(Requests().empty());

    // The same file now does trip the log, which proves the check above could have failed. A
    // switch that cannot be parsed leaves posting allowed.
    TPlatform::SetConfig("postmetrics", "1");
    EXPECT_TRUE(TPlatform::CheckPostSettings(false));
    EXPECT_TRUE(TPlatformTestEnv::Logged("not valid XML"));
    EXPECT_TRUE(Requests().empty());
}

TEST_F(PostingTest, StoredUntilDecidesByTheLocalDate) {
    struct TCase {
        const char* switchXml;  // null: no file
        int year, month, day;
        bool off;
    };
    // Posting is off before this date and on again from the day itself: off on 14 March 2010, on
    // from 15 March. A value of -1 stays off at any date, while 0 and text that is no number
    // switch nothing off.
    const std::string until = Until("20100315");
    const std::string forGood = Until("-1");
    const std::string zero = Until("0");
    const std::string text = Until("soon");
    const TCase cases[] = {
        {until.c_str(), 2010, 3, 14, true},
        {until.c_str(), 2009, 12, 31, true},
        {until.c_str(), 2010, 3, 15, false},
        {until.c_str(), 2010, 3, 16, false},
        {until.c_str(), 2011, 1, 1, false},
        {forGood.c_str(), 2099, 1, 1, true},
        {zero.c_str(), 2010, 3, 14, false},
        {text.c_str(), 2010, 3, 14, false},
        {"<settings><disablepostmetrics/></settings>", 2010, 3, 14, false},
        {"<settings><other until=\"-1\"/></settings>", 2010, 3, 14, false},
        {"<disablepostmetrics until=\"-1\"/>", 2010, 3, 14, false},  // must sit inside the first element
        {nullptr, 2010, 3, 14, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.switchXml ? c.switchXml : "no file") + " on " + std::to_string(c.year) +
                     "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
        std::remove((UserDir() + "/postsettings.xml").c_str());
        if (c.switchXml) PutSwitch(c.switchXml);
        // PutSwitch does this only for rows with a file; the row without one needs it too, or the
        // name resolved for the previous row could still be used.
        ShutdownFileSystem();
        SetDate(c.year, c.month, c.day);
        EXPECT_EQ(TPlatform::ReadPostSettings(), c.off);
        // The two results are opposites: ReadPostSettings is true when posting is off,
        // CheckPostSettings when it may go ahead.
        EXPECT_EQ(TPlatform::CheckPostSettings(false), !c.off);
    }
    EXPECT_TRUE(Requests().empty());
}

TEST_F(PostingTest, FetchedSwitchDecidesThatSameExit) {
    Put("metrics.txt", "lvl,1\r\n");
    const std::string off = Until("-1");
    SetSwitchReply(off);
    // The reply is obeyed at once: one GET, no POST, and the XML is stored byte for byte.
    EXPECT_FALSE(ExitPost());
    TRequests requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(Slurp("postsettings.xml"), off);

    // Stored off: the next exit neither fetches nor posts.
    EXPECT_FALSE(ExitPost());
    EXPECT_EQ(Requests().size(), 1u);

    // A fetched switch that allows posting is followed by the post.
    std::remove((UserDir() + "/postsettings.xml").c_str());
    ShutdownFileSystem();
    SetSwitchReply("<settings/>");
    EXPECT_TRUE(ExitPost());
    requests = Requests();
    // The list is cumulative: the GET of the first exit, then the GET and the POST of this one.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[2].method, "POST");
    EXPECT_EQ(requests[2].target, "/servlet/exitStats");
}

TEST_F(PostingTest, SwitchQueryIsTheGameNameWithItsBlankEncoded) {
    TPlatform::SetConfig("gamename", "My Game");
    EXPECT_TRUE(TPlatform::CheckPostSettings(true));
    // This setting replaces the whole query, question mark included, and is sent as it stands. An
    // allowing reply does not stop the next check from fetching, hence two requests.
    TPlatform::SetConfig("postsettingsparam", "?id=7&v=2");
    EXPECT_TRUE(TPlatform::CheckPostSettings(true));
    const TRequests requests = Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/servlet/postSettings?game=My%20Game");
    EXPECT_EQ(requests[1].target, "/servlet/postSettings?id=7&v=2");
}

TEST_F(PostingTest, PostCarriesTheFormFieldsAndTheFirst64KiB) {
    TPlatform::SetConfig("bwgamehandle", "lantern&co");
    TPlatform::SetConfig("version", "1.2");
    TPlatform::SetConfig("portalname", "portal");
    TPlatform::SetConfig("computerid", "machine-1");
    std::string metrics;
    // Each line holds characters with a meaning in form data (=, &, blank, quote, line break). The
    // text is cut to 70000 bytes, so the last 4464 lie beyond the 65536 that are sent.
    for (int i = 0; metrics.size() < 70000; ++i) metrics += "lvl," + std::to_string(i) + ",\"a=b&c d\"\r\n";
    metrics.resize(70000);
    Put("metrics.txt", metrics);

    TPlatform::PostMetrics();
    // Takes the place of computerid in the guid field of the second post.
    TPlatform::SetConfig("postmetricsid", "chosen id");
    TPlatform::PostMetrics();

    const TRequests requests = Requests();
    ASSERT_EQ(requests.size(), 2u);
    const TLoopbackListener::TRequest& post = requests[0];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.target, "/servlet/exitStats");
    EXPECT_NE(post.headers.find("Content-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
    const std::string prefix =
        "game=lantern%26co&game_version=1.2&game_variant=macintosh&portalname=portal&"
        "guid=machine-1&game_data=";
    ASSERT_EQ(post.body.compare(0, prefix.size(), prefix), 0) << post.body.substr(0, 200);
    const std::string data = post.body.substr(prefix.size());
    // A raw & or = would split the data into further fields, so both must arrive encoded.
    EXPECT_EQ(data.find_first_of("&="), std::string::npos);
    EXPECT_EQ(TLoopbackListener::PercentDecode(data), metrics.substr(0, 65536));
    // The log shows the values before encoding, with the plain & in the handle.
    EXPECT_TRUE(
        TPlatformTestEnv::Logged("PostMetrics{ game = 'lantern&co', game_version = '1.2', game_variant = "
                                 "'macintosh', portalname = 'portal', guid = 'machine-1' }"));

    EXPECT_EQ(TLoopbackListener::FormField(requests[1].body, "guid"), "chosen%20id");
    // The metrics file stays for later runs.
    EXPECT_EQ(Slurp("metrics.txt"), metrics);
}

TEST_F(PostingTest, NothingToSendSendsNothing) {
    TPlatform::PostMetrics();  // no file
    Put("metrics.txt", "");
    ShutdownFileSystem();
    TPlatform::PostMetrics();
    // The explicit length keeps the zero byte in the string. Data ends at the first zero byte, so
    // here nothing is left to send, and below only "abc" of seven bytes.
    Put("metrics.txt", std::string("\0tail", 5));
    TPlatform::PostMetrics();
    EXPECT_TRUE(Requests().empty());

    Put("metrics.txt", std::string("abc\0def", 7));
    TPlatform::PostMetrics();
    const TRequests requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(TLoopbackListener::FormField(requests[0].body, "game_data"), "abc");
}

TEST_F(PostingTest, WithoutASiteNothingLeavesAndTheStoredSwitchDecides) {
    TPlatform::SetConfig("site", "");
    Put("metrics.txt", "lvl,1\r\n");
    // True means only that the check allowed posting; PostMetrics then logs the missing server and
    // sends nothing.
    EXPECT_TRUE(ExitPost());
    EXPECT_TRUE(TPlatformTestEnv::Logged("no metrics server is set"));
    PutSwitch(Until("-1"));
    EXPECT_FALSE(ExitPost());
    EXPECT_TRUE(Requests().empty());
}

// The facade adds the recorder at start-up when posting is allowed and posts
// what it recorded once the game state and the facade are gone.
TEST_F(PostingTest, FacadeRecordsThenPostsAtTeardown) {
    TPlatform::SetConfig("bwgamehandle", "lantern");
    auto* platform = new TPlatform(nullptr);
    SetRootDirectories(UserDir().c_str(), "", "");
    TGameState* state = TGameState::GetInstance();
    ASSERT_NE(state, nullptr);
    state->SetState("userdatadir", UserDir().c_str());
    state->SetState("begin-session", "sess");
    state->SetState("add-value", "7");
    state->SetState("end-", "");
    // Destroying the state writes the collected session block to the metrics file, so it must come
    // before the platform is deleted, which is when the file is posted.
    TGameState::DestroyInstance();
    EXPECT_TRUE(Requests().empty());
    delete platform;

    const TRequests requests = Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/servlet/postSettings?game=lanternworks");
    EXPECT_EQ(TLoopbackListener::FormField(requests[1].body, "game"), "lantern");
    // The fields are block name, date, time, seconds played and the one added value, unquoted
    // because it is a number.
    EXPECT_EQ(TLoopbackListener::PercentDecode(TLoopbackListener::FormField(requests[1].body, "game_data")),
              "sess,05.03.2010,14:07:09,0,7\r\n");
}

}  // namespace
}  // namespace KS50
