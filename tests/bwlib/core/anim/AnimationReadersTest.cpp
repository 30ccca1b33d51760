/*
 * Feeds the animation readers with XML text and binary ANM bytes built in the test, then checks
 * the filled description, the log lines and the return value. XML tests go through Put, which
 * writes the file, and Xml, which clears the log and calls ReadXml; ANM tests patch or cut the
 * bytes of MakeAnm and pass them to ReadAnm. Both kinds of read fill the fixture's one
 * description, which is not reset between reads, so a test that needs a fresh one assigns it.
 * Several tests put old values in first, to see which of them a read keeps, clears or replaces.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/make_shared.hpp>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/anim/AnimationReaders.h"
#include "core/files/TiXmlDocument.h"
#include "core/texture/TNullTexture.h"
#include "support/PlatformTestEnv.h"
#include "tools/packtool/AnmWriter.h"
#include "tools/packtool/PackWriter.h"

using namespace KS50;

namespace {

class AnimationReaders : public ::testing::Test {
protected:
    // The files are written through the environment's path but read by a name without a directory,
    // so the working directory must be res before the first read. The fatal assertion keeps a test
    // body from running in the wrong place.
    void SetUp() override { ASSERT_EQ(chdir(mEnv.Path("res").c_str()), 0); }

    // Writes the bytes to res/<name> and returns the engine name of the file.
    str Put(const std::string& name, const std::string& bytes) {
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before a reader opens the file. Binary mode matters because ANM and compressed XML are
        // not text.
        std::ofstream(mEnv.Path("res/" + name), std::ios::binary) << bytes;
        return str(("::" + name).c_str());
    }

    // After this call the log holds the messages of this read alone. The same file is overwritten
    // each time, and mDescription is left as it was so that a test can prepare it.
    bool Xml(const std::string& text, bool oldScript = false) {
        TPlatformTestEnv::Log().clear();
        return ReadXml(Put("anim.xml", text), "anims/walk", mDescription, mOwner, oldScript);
    }

    // Gives null for an unknown name instead of adding an entry. The pointer is borrowed from the
    // map, so a later read that clears or replaces the timeline ends its life.
    TKeyFramedAnimation* Timeline(const char* name) const {
        auto it = mDescription.timelines.find(name);
        return it == mDescription.timelines.end() ? nullptr : it->second.get();
    }

    TPlatformTestEnv mEnv;
    // Any asset can be the owner. The fixture has to hold it, because a timeline keeps just a weak
    // reference and GetOwner would otherwise come back empty.
    boost::shared_ptr<TAsset> mOwner = boost::make_shared<TNullTexture>();
    TAnimDescription mDescription;
};

// One keyframe element read as a timeline of its own.
T2dKeyFrame ReadKey(const std::string& attributes) {
    KS50::TiXmlDocument document;
    document.Parse(("<timeline><keyframe " + attributes + "/></timeline>").c_str());
    auto timeline = ReadTimeline(*document.RootElement());
    // A non-fatal check, because the fatal ones cannot be used in a function that returns a value.
    // The keyframe is then returned as a copy, since the timeline ends with this function.
    EXPECT_EQ(timeline->GetKeyFrames().size(), 1);
    return timeline->GetKeyFrames().front();
}

// The offsets let a test change one field of a well-formed file and leave the rest intact. They
// count from the start of bytes and point at the first byte of the field.
struct AnmLayout {
    std::string bytes;
    size_t frameCountAt;   // offset of the frame count
    size_t nameLengthAt;   // offset of the first frame's name length
    size_t anchorCountAt;  // offset of the first frame's anchor count
    size_t lastTagAt;      // offset of the script chunk's tag
};

// Two frames, the first with one anchor, then the given last tag (with a
// script string after "SCRP").
AnmLayout MakeAnm(int32_t version, const char* lastTag) {
    AnmLayout layout;
    packtool::TAnmWriter w;
    w.Tag("ANIM").Int(0).Int(version).Str("walk").Str("walk.fla");
    w.Tag("IMGN").Int(3).Int(4).Int(256).Int(128);
    // Version 1 carries four extra floats between the image size and the image name. A reader that
    // did not step over them would take their bytes for the length of the name.
    if (version == 1) w.Float(9).Float(9).Float(9).Float(9);
    w.Str("walk.png").Str("walkmask.png");
    w.Tag("FRMS");
    // The size so far is the offset of whatever is written next, so each offset must be taken just
    // before its field.
    layout.frameCountAt = w.Size();
    w.Int(2);
    // Frame 0.
    w.Int(5).Int(6).Int(0).Int(0).Int(32).Int(48);
    // Alpha is in the file from version 2 on; for version 1 the test expects the reader to supply
    // 1.
    if (version > 1) w.Float(0.5f);
    // The six floats are two rows of the linear part and then the shift, so 1 0 0 1 5 7 becomes
    // the matrix 1 0 0, 0 1 0, 5 7 1.
    w.Float(1).Float(0).Float(0).Float(1).Float(5).Float(7);
    layout.nameLengthAt = w.Size();
    w.Str("first");
    layout.anchorCountAt = w.Size();
    w.Int(1).Int(11).Int(12).Str("hand");
    // Frame 1: no transform, no anchors.
    w.Int(0).Int(0).Int(32).Int(0).Int(40).Int(20);
    if (version > 1) w.Float(1);
    // The marker in the first float says that there is no transform. The other five are still
    // written, because the record has the same length either way.
    w.Float(TAnimFrame::kNoTransform).Float(0).Float(0).Float(0).Float(0).Float(0);
    w.Str("second").Int(0);
    layout.lastTagAt = w.Size();
    w.Tag(lastTag);
    // A string follows the script tag only; with another tag, such as ENDS, the tag is the last
    // thing in the file.
    if (std::strcmp(lastTag, "SCRP") == 0) w.Str("play()");
    layout.bytes = w.Bytes();
    return layout;
}

// Compares the bits of all nine floats, with no tolerance. That is stricter than comparing values:
// 0 and -0 would differ.
bool SameMatrix(const TMat3& a, const TMat3& b) {
    return std::memcmp(a.Data(), b.Data(), 9 * sizeof(float)) == 0;
}

// Overwrites four bytes in a copy, lowest byte first, and leaves the length as it is. The shift is
// done on the unsigned value so that negative numbers work too: -5 becomes FB FF FF FF. The caller
// must leave four bytes from the offset on.
std::string WithInt(std::string bytes, size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
    return bytes;
}

// Each frame stands for one case: a has neither registration nor transform, b sets everything, c
// leaves both out after b has set them, and d gives just a part of each. The widest frame is b and
// the tallest is c, so the two maxima have to be found separately.
const char kFullXml[] =
    "<sequence name=\"walk\" source=\"walk.fla\">"
    "  <img name=\"walk.png\" mask=\"walkmask.png\" regx=\"3\" regy=\"4\" w=\"256\" h=\"128\"/>"
    "  <framelist>"
    "    <frame name=\"a\" x=\"0\" y=\"0\" w=\"32\" h=\"48\"/>"
    "    <frame name=\"b\" x=\"32\" y=\"0\" w=\"40\" h=\"20\" regx=\"10\" regy=\"20\" alpha=\"0.5\""
    "           xform=\"1 0 0 1 5 7\">"
    "      <anchor name=\"hand\" x=\"11\" y=\"12\"/><anchor name=\"foot\" x=\"-1\"/>"
    "    </frame>"
    "    <frame name=\"c\" x=\"72\" w=\"8\" h=\"60\" alpha=\"\"/>"
    "    <frame name=\"d\" regx=\"1\" xform=\"2 0.5\"/>"
    "  </framelist>"
    "  <script luascript=\"\">run()</script>"
    "</sequence>";

}  // namespace

TEST_F(AnimationReaders, XmlDescriptionFillsTheRecords) {
    for (bool compressed : {false, true}) {
        // Starts each pass from nothing, so the compressed pass cannot succeed on values left by
        // the plain one.
        mDescription = TAnimDescription();
        ASSERT_TRUE(Xml(compressed ? packtool::MakeZxml(kFullXml) : kFullXml)) << compressed;
        const TAnimDescription& d = mDescription;
        EXPECT_EQ(d.animationName, "walk");
        EXPECT_EQ(d.source, "walk.fla");
        EXPECT_EQ(d.imageName, "walk.png");
        EXPECT_EQ(d.maskName, "walkmask.png");
        EXPECT_EQ(std::vector<int>({d.imageRegX, d.imageRegY, d.imageWidth, d.imageHeight}),
                  std::vector<int>({3, 4, 256, 128}));
        EXPECT_EQ(d.script, "") << "the script is read in old-script mode only";
        ASSERT_EQ(d.FrameCount(), 4);
        // The maxima come from different frames: width 40 from b, height 60 from c.
        EXPECT_EQ(d.maxFrameWidth, 40);
        EXPECT_EQ(d.maxFrameHeight, 60);

        const TAnimFrame& b = d.frames[1];
        EXPECT_EQ(b.name, "b");
        EXPECT_EQ(std::vector<int>({b.x, b.y, b.width, b.height}), std::vector<int>({32, 0, 40, 20}));
        EXPECT_FLOAT_EQ(b.alpha, 0.5f);
        ASSERT_EQ(b.anchors.size(), 2u);
        EXPECT_EQ(b.anchors[0].name, "hand");
        // The second anchor has no y attribute, which reads as 0.
        EXPECT_EQ(std::vector<int>({b.anchors[0].x, b.anchors[0].y, b.anchors[1].x, b.anchors[1].y}),
                  std::vector<int>({11, 12, -1, 0}));
        EXPECT_FLOAT_EQ(d.frames[2].alpha, 1.0f) << "an empty alpha is opaque";
        EXPECT_TRUE(d.frames[2].anchors.empty());

        // Registration: none yet, own, inherited, own (regy absent reads 0).
        const std::vector<std::pair<int, int>> registration = {{0, 0}, {10, 20}, {10, 20}, {1, 0}};
        // Frame c has neither attribute and takes over 10, 20 from b. Frame d has regx alone, and
        // that is enough to end the inheritance: its regy is 0, not the 20 of the frame before.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(std::make_pair(d.frames[i].regX, d.frames[i].regY), registration[i]) << "frame " << i;
        }

        // Transform: none yet, own, inherited, partial over the fresh record.
        EXPECT_FALSE(d.frames[0].HasTransform());
        const TMat3 shift(1, 0, 0, 0, 1, 0, 5, 7, 1);
        EXPECT_TRUE(SameMatrix(d.frames[1].GetTransform(), shift));
        EXPECT_TRUE(d.frames[2].HasTransform());
        EXPECT_TRUE(SameMatrix(d.frames[2].GetTransform(), shift));
        const float partial[6] = {2, 0.5f, 0, 0, 0, 0};
        // Two numbers are given, so the other four stay 0 instead of keeping the 1, 5 and 7
        // inherited from the frame before. The raw array is compared because it shows the unset
        // places directly.
        EXPECT_EQ(std::memcmp(d.frames[3].transform, partial, sizeof(partial)), 0);

        // No timeline element: the default "main".
        ASSERT_EQ(d.timelines.size(), 1u);
        TKeyFramedAnimation* main = Timeline("main");
        ASSERT_TRUE(main);
        EXPECT_EQ(main->GetFrameTime(), 50);
        EXPECT_EQ(main->GetKeyFrames().size(), 4);
        // Four frames of 50 ms each make 200 ms.
        EXPECT_FLOAT_EQ(main->GetDuration(), 0.2f);
        EXPECT_EQ(main->GetOwner(), mOwner);
        EXPECT_TRUE(TPlatformTestEnv::Log().empty());
    }
}

TEST_F(AnimationReaders, XmlWithoutItsNodesFailsWithItsMessage) {
    // The cases follow the order of the checks: sequence, img, framelist, frames. Each text passes
    // the checks before its own, so its message shows how far the reader came. Broken XML counts
    // as a document without a root, and a framelist without frame elements as having no frames.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "Animation anims/walk does not contain a sequence node"},
        {"<sequence", "Animation anims/walk does not contain a sequence node"},
        {"<sequence><framelist><frame/></framelist></sequence>",
         "Animation anims/walk does not contain an img node"},
        {"<sequence><img/><frame/></sequence>", "Animation anims/walk does not contain a framelist node"},
        {"<sequence><img/><framelist><keyframe/></framelist><timeline/></sequence>",
         "Animation anims/walk does not contain any frames!"},
    };
    for (const auto& c : cases) {
        mDescription = TAnimDescription();
        // Two old frames and an old timeline show what a failed read leaves behind: the timelines
        // are gone, the frames stay.
        mDescription.frames.resize(2);
        mDescription.timelines["old"] = boost::make_shared<TKeyFramedAnimation>("old", 50);
        EXPECT_FALSE(Xml(c.text)) << c.text;
        EXPECT_EQ(TPlatformTestEnv::Log(), std::vector<std::string>{c.message}) << c.text;
        EXPECT_EQ(mDescription.FrameCount(), 2) << "frames are kept: " << c.text;
        EXPECT_TRUE(mDescription.timelines.empty()) << c.text;
    }

    // A missing file reads like an empty document.
    TPlatformTestEnv::Log().clear();
    // Calls the reader directly, since Xml would first create the file.
    EXPECT_FALSE(ReadXml("::absent.xml", "anims/walk", mDescription, mOwner, false));
    EXPECT_EQ(TPlatformTestEnv::Log(),
              std::vector<std::string>{"Animation anims/walk does not contain a sequence node"});
}

TEST_F(AnimationReaders, KeyFrameAttributesDecideTheKind) {
    using K = T2dKeyFrame;
    // Frame numbers start at 1 in the file and at 0 in the record, so "3" gives 2; the smallest
    // integer is kept as it is, since subtracting 1 would overflow. A pause is -1 and an absent or
    // empty time is -2. A jump or timeline switch wins over lua, and lua over a comment. An empty
    // jumpto counts as absent, so the switch behind it takes effect. Jumps and switches leave
    // frame at 0 even when the attribute is there, while lua keeps it: "4" gives 3.
    const struct {
        const char* attributes;
        int32_t kind, frame, time;
        const char* argument;
    } cases[] = {
        {"frame=\"3\" time=\"pause\"", K::kShowFrame, 2, -1, ""},
        {"frame=\"1\" time=\"120\"", K::kShowFrame, 0, 120, ""},
        {"frame=\"\" time=\"\"", K::kWait, 0, -2, ""},
        {"", K::kWait, 0, -2, ""},
        {"frame=\"4\" jumpto=\"7\" lua=\"x()\"", K::kJump, 0, -2, "7"},
        {"frame=\"4\" jumpto=\"\" switchtotimeline=\"idle\" lua=\"x()\"", K::kSwitchTimeline, 0, -2, "idle"},
        {"frame=\"4\" lua=\"x()\" comment=\"note\"", K::kLua, 3, -2, "x()"},
        {"comment=\"note\" time=\"300\"", K::kComment, 0, 300, "note"},
        {"frame=\"-2147483648\"", K::kShowFrame, INT32_MIN, -2, ""},
    };
    for (const auto& c : cases) {
        const T2dKeyFrame key = ReadKey(c.attributes);
        EXPECT_EQ(std::vector<int>({key.kind, key.frame, key.time}),
                  std::vector<int>({c.kind, c.frame, c.time}))
            << c.attributes;
        EXPECT_EQ(key.argument, c.argument) << c.attributes;
    }
    // The name is read whatever the kind; with no other attribute this keyframe is a plain wait.
    EXPECT_EQ(ReadKey("name=\"loop\"").name, "loop");
}

TEST_F(AnimationReaders, TimelinesAreStoredByNameAndLaterOnesReplace) {
    const std::string frames = "<img/><framelist><frame w=\"1\" h=\"1\"/><frame/></framelist>";
    // The root here is called s, so the reader accepts a root of another name than sequence. The
    // first timeline has no name and is stored as "main"; the two called idle compete for one
    // entry.
    ASSERT_TRUE(Xml("<s>" + frames +
                    "<timeline frametime=\"40\">"
                    "  <keyframe name=\"start\" frame=\"1\"/><keyframe frame=\"2\" time=\"100\"/>"
                    "  <keyframe comment=\"end\" time=\"900\"/><keyframe jumpto=\"start\"/>"
                    "</timeline>"
                    "<timeline name=\"idle\" frametime=\"10\"/>"
                    "<timeline name=\"idle\" frametime=\"20\"><keyframe/></timeline>"
                    "</s>"));
    ASSERT_EQ(mDescription.timelines.size(), 2u);
    TKeyFramedAnimation* main = Timeline("main");
    ASSERT_TRUE(main);
    EXPECT_EQ(main->GetFrameTime(), 40);
    // The first keyframe has no time and takes the frame time of 40 ms, the second takes 100 ms.
    // The 900 ms of the comment and the jump add nothing, which leaves 140 ms.
    EXPECT_FLOAT_EQ(main->GetDuration(), 0.14f);
    // The reader has resolved the jump already: "start" names keyframe 0, and the argument now
    // holds the index and the name.
    EXPECT_EQ(main->GetKeyFrames().back().argument, "0;start");
    EXPECT_EQ(main->GetOwner(), mOwner);
    TKeyFramedAnimation* idle = Timeline("idle");
    ASSERT_TRUE(idle);
    // The later idle has replaced the earlier one as a whole. Its single keyframe without
    // attributes is a wait of one frame time, 20 ms.
    EXPECT_EQ(idle->GetFrameTime(), 20);
    EXPECT_FLOAT_EQ(idle->GetDuration(), 0.02f);
    EXPECT_EQ(idle->GetOwner(), mOwner);

    // A second read starts from no timelines.
    ASSERT_TRUE(Xml("<s>" + frames + "<timeline name=\"run\"/></s>"));
    ASSERT_EQ(mDescription.timelines.size(), 1u);
    EXPECT_TRUE(Timeline("run"));
}

TEST_F(AnimationReaders, XmlScriptIsReadInOldScriptModeOnly) {
    const std::string frames = "<img/><framelist><frame/></framelist>";
    const struct {
        std::string script;
        const char* text;
    } cases[] = {
        {"<script luascript=\"attr()\">body()</script>", "attr()"},
        {"<script luascript=\"\">body()</script>", "body()"},
        {"<script/>", ""},
    };
    for (const auto& c : cases) {
        // The marker tells a script left alone from one set to empty. Without old-script mode it
        // must survive; with it, even an empty script element overwrites it. A filled attribute
        // wins over the body, an empty one gives way to it.
        mDescription.script = "before";
        ASSERT_TRUE(Xml("<s>" + frames + c.script + "</s>", false));
        EXPECT_EQ(mDescription.script, "before");
        ASSERT_TRUE(Xml("<s>" + frames + c.script + "</s>", true));
        EXPECT_EQ(mDescription.script, c.text) << c.script;
    }
}

// The first question fixes the answer for the rest of the process, so the change to "0" goes
// unseen. The test therefore needs to be the first in its process to ask; the other tests here
// pass the mode to ReadXml themselves.
TEST_F(AnimationReaders, OldScriptSettingIsReadOnce) {
    TPlatform::SetConfig("animreadoldscript", "1");
    EXPECT_TRUE(IsAnimOldScriptMode());
    TPlatform::SetConfig("animreadoldscript", "0");
    EXPECT_TRUE(IsAnimOldScriptMode());
}

TEST_F(AnimationReaders, AnmVersionsOneAndTwo) {
    for (int32_t version : {1, 2}) {
        for (const char* lastTag : {"SCRP", "ENDS"}) {
            SCOPED_TRACE(testing::Message() << "version " << version << " tag " << lastTag);
            mDescription = TAnimDescription();
            // An old timeline set beforehand shows a difference from ReadXml: ReadAnm does not
            // clear the map.
            mDescription.timelines["idle"] = boost::make_shared<TKeyFramedAnimation>("idle", 50);
            ASSERT_TRUE(ReadAnm(Put("walk.anm", MakeAnm(version, lastTag).bytes), mDescription, mOwner));

            const TAnimDescription& d = mDescription;
            EXPECT_EQ(d.animationName, "walk");
            EXPECT_EQ(d.source, "walk.fla");
            EXPECT_EQ(d.imageName, "walk.png");
            EXPECT_EQ(d.maskName, "walkmask.png");
            EXPECT_EQ(std::vector<int>({d.imageRegX, d.imageRegY, d.imageWidth, d.imageHeight}),
                      std::vector<int>({3, 4, 256, 128}));
            ASSERT_EQ(d.FrameCount(), 2);
            // Width 40 comes from the second frame and height 48 from the first.
            EXPECT_EQ(d.maxFrameWidth, 40);
            EXPECT_EQ(d.maxFrameHeight, 48);

            const TAnimFrame& first = d.frames[0];
            EXPECT_EQ(first.name, "first");
            EXPECT_EQ(std::vector<int>({first.regX, first.regY, first.x, first.y, first.width, first.height}),
                      std::vector<int>({5, 6, 0, 0, 32, 48}));
            EXPECT_FLOAT_EQ(first.alpha, version > 1 ? 0.5f : 1.0f);
            EXPECT_TRUE(SameMatrix(first.GetTransform(), TMat3(1, 0, 0, 0, 1, 0, 5, 7, 1)));
            ASSERT_EQ(first.anchors.size(), 1u);
            EXPECT_EQ(first.anchors[0].name, "hand");
            EXPECT_EQ(std::make_pair(first.anchors[0].x, first.anchors[0].y), std::make_pair(11, 12));
            EXPECT_EQ(d.frames[1].name, "second");
            EXPECT_FALSE(d.frames[1].HasTransform());
            EXPECT_TRUE(d.frames[1].anchors.empty());

            EXPECT_TRUE(Timeline("idle")) << "timelines are kept";
            if (std::strcmp(lastTag, "SCRP") == 0) {
                EXPECT_EQ(d.script, "play()");
                // A script chunk takes the place of the default timeline, so idle stays the only
                // entry. With the other tag there is no script, and "main" is built from the
                // frames.
                EXPECT_EQ(d.timelines.size(), 1u);
            } else {
                EXPECT_EQ(d.script, "");
                TKeyFramedAnimation* main = Timeline("main");
                ASSERT_TRUE(main);
                ASSERT_EQ(main->GetKeyFrames().size(), 2);
                EXPECT_EQ(main->GetKeyFrames().back().frame, 1);
                EXPECT_EQ(main->GetKeyFrames().back().time, T2dKeyFrame::kUseFrameTime);
                // Two keyframes of 50 ms each.
                EXPECT_FLOAT_EQ(main->GetDuration(), 0.1f);
                EXPECT_EQ(main->GetOwner(), mOwner);
            }
        }
    }
}

TEST_F(AnimationReaders, AnmCountsOfZeroOrLessAreEmpty) {
    const AnmLayout good = MakeAnm(2, "SCRP");
    // A negative length means an empty string with no bytes behind it. The five letters of the old
    // name are therefore cut out, starting after the four bytes of the length itself.
    std::string bytes = WithInt(good.bytes, good.nameLengthAt, -5);
    bytes.erase(good.nameLengthAt + 4, 5);  // "first"
    ASSERT_TRUE(ReadAnm(Put("walk.anm", bytes), mDescription, mOwner));
    EXPECT_EQ(mDescription.frames[0].name, "");
    // The anchor is still found, which proves that the reader went on at the right byte after the
    // empty name.
    EXPECT_EQ(mDescription.frames[0].anchors.size(), 1u);

    // No frames at all: the file ends with the frame count and then the tag.
    for (int32_t count : {0, -3}) {
        std::string none = good.bytes.substr(0, good.frameCountAt);
        // The digits are just four bytes of room for the count to be written over.
        none += WithInt("1234", 0, count) + "ENDS";
        // Old frames must be dropped here, unlike in a failed XML read. The maximum width of 40
        // from the read above must also fall back to 0.
        mDescription.frames.resize(3);
        ASSERT_TRUE(ReadAnm(Put("walk.anm", none), mDescription, mOwner)) << count;
        EXPECT_EQ(mDescription.FrameCount(), 0);
        EXPECT_EQ(mDescription.maxFrameWidth, 0);
        // The default timeline is made even without frames, and then has no keyframes.
        ASSERT_TRUE(Timeline("main"));
        EXPECT_TRUE(Timeline("main")->GetKeyFrames().empty());
    }
}

TEST_F(AnimationReaders, CutOrLyingAnmFailsSafely) {
    const AnmLayout good = MakeAnm(2, "SCRP");
    // The untouched bytes must read well first; otherwise the failures below would prove nothing.
    ASSERT_TRUE(ReadAnm(Put("walk.anm", good.bytes), mDescription, mOwner));

    // Every cut fails except those where the script chunk would begin.
    for (size_t length = 0; length < good.bytes.size(); ++length) {
        // A missing or half-written last tag is taken as a file without a script, which covers
        // four lengths. From the fourth byte of the tag on, the reader knows that a script must
        // follow, and a cut inside its length or text fails.
        const bool noScript = length >= good.lastTagAt && length < good.lastTagAt + 4;
        EXPECT_EQ(ReadAnm(Put("walk.anm", good.bytes.substr(0, length)), mDescription, mOwner), noScript)
            << "cut at " << length;
    }

    // Each entry changes one field. The name length is set to one more than the bytes left after
    // it: size minus offset minus 4 remain, and 3 is subtracted. The script has six letters, so 7
    // also asks for one byte too many. A third frame would have to be read out of the script
    // chunk.
    const struct {
        const char* what;
        std::string bytes;
    } lies[] = {
        {"huge frame count", WithInt(good.bytes, good.frameCountAt, INT32_MAX)},
        {"one frame too many", WithInt(good.bytes, good.frameCountAt, 3)},
        {"huge name length", WithInt(good.bytes, good.nameLengthAt, INT32_MAX)},
        {"name longer than the file",
         WithInt(good.bytes, good.nameLengthAt,
                 static_cast<int32_t>(good.bytes.size() - good.nameLengthAt - 3))},
        {"huge anchor count", WithInt(good.bytes, good.anchorCountAt, INT32_MAX)},
        {"huge script length", WithInt(good.bytes, good.lastTagAt + 4, INT32_MAX)},
        {"script one byte longer", WithInt(good.bytes, good.lastTagAt + 4, 7)},
        {"wrong first tag", "ANIX" + good.bytes.substr(4)},
        {"wrong frames tag",
         [&] {
             std::string b = good.bytes;
             // The byte before the frame count is the last letter of the FRMS tag.
             b[good.frameCountAt - 1] = 'Z';
             return b;
         }()},
    };
    for (const auto& lie : lies) {
        EXPECT_FALSE(ReadAnm(Put("walk.anm", lie.bytes), mDescription, mOwner)) << lie.what;
    }
    EXPECT_FALSE(ReadAnm("::absent.anm", mDescription, mOwner));
}
