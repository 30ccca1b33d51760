/*
 * Checks Ogg sound sources from the name to the PCM bytes: which file a name finds, whether it is
 * decoded at load or while reading, what reads at different offsets return, and how truncated,
 * foreign and damaged files behave. The fixture copies the sounds into the data folder before
 * starting the file layer, and CreateSoundDataSource then chooses a source by the stream flag, the
 * static keep-uncompressed switch and the sound's length. Samples are compared with a direct
 * decode by the Vorbis library. A last test feeds TMemDataSource from a source that delivers less
 * than it claims.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bwlib/core/sound/SoundFixtures.h"
#include "core/sound/TMemDataSource.h"
#include "core/sound/TOggDataSource.h"
#include "support/LogCapture.h"

using namespace KS50;

namespace {

class SoundDataSources : public SoundFileTest {
protected:
    void SetUp() override {
        SoundFileTest::SetUp();
        RegisterOggDataSource();
        // The switch is static, so a value left over from elsewhere would change which kind of
        // source gets built.
        TOggDataSourceBuilder::SetKeepUncompressed(false);
        for (const char* name : {"mono_0_5s.ogg", "stereo_1_5s.ogg", "stereo_2_5s.ogg", "truncated.ogg",
                                 "not_ogg.ogg"}) {
            PutFixture(name, name);
        }
        // Comes after the copies; a test that adds more files has to call it again.
        InitFileSystem();
    }
    void TearDown() override {
        TOggDataSourceBuilder::SetKeepUncompressed(false);
        SoundFileTest::TearDown();
    }

    // The result is cut to the count that Read returns, so its size shows a short read. The 0x55
    // filling makes bytes that were counted but not written differ from silence.
    static std::vector<char> ReadAt(TSoundDataSource& source, uint32_t offset, uint32_t count) {
        std::vector<char> bytes(count, 0x55);
        bytes.resize(source.Read(bytes.data(), offset, count));
        return bytes;
    }

    LogCapture mLog;
};

TEST_F(SoundDataSources, NamesFindTheirFileWithOrWithoutTheExtension) {
    PutFixture("mono_0_5s.ogg", "door.ogg");
    PutFixture("mono_0_5s.ogg", "sounds.old/theme.ogg");
    InitFileSystem();
    // An empty file means the name must find nothing. The dot in sounds.old belongs to the folder
    // and must not pass for an extension of theme.
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"door", "door.ogg"},
        {"door.ogg", "door.ogg"},
        {"sounds.old/theme", "sounds.old/theme.ogg"},
        {"missing", ""},
        {"missing.ogg", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(FindSoundFile(c.name).c_str()), c.file) << c.name;
        // The source opens the name as given or with ".ogg" added.
        EXPECT_EQ(CreateSoundDataSource(c.name, true) != nullptr, c.file[0] != '\0') << c.name;
    }
    EXPECT_TRUE(mLog.Get().empty());
}

TEST_F(SoundDataSources, OnlyShortSoundsKeptInMemoryAreDecodedAtLoad) {
    // Streamed sounds stay compressed even with keep set. Of those loaded into memory, the 1.5 s
    // sound is decoded without keep and the 2.5 s one only with it, so the length limit lies
    // between the two.
    const struct {
        const char* name;
        bool stream;
        bool keep;
        bool decoded;
    } cases[] = {
        {"stereo_1_5s", true, false, false},  {"stereo_1_5s", false, false, true},
        {"stereo_2_5s", false, false, false}, {"stereo_2_5s", false, true, true},
        {"stereo_2_5s", true, true, false},
    };
    for (const auto& c : cases) {
        TOggDataSourceBuilder::SetKeepUncompressed(c.keep);
        boost::shared_ptr<TSoundDataSource> source = CreateSoundDataSource(c.name, c.stream);
        ASSERT_TRUE(source) << c.name;
        EXPECT_EQ(dynamic_cast<TMemDataSource*>(source.get()) != nullptr, c.decoded)
            << c.name << " stream " << c.stream << " keep " << c.keep;
        EXPECT_EQ(dynamic_cast<TOggDataSource*>(source.get()) != nullptr, !c.decoded) << c.name;
    }
}

// Every kind of source gives exactly the library's samples at any offset, and
// stops at the end of the data.
TEST_F(SoundDataSources, ReadsAtAnOffsetGiveTheSamplesFromThere) {
    const struct {
        const char* name;
        double seconds;
        double duration;
    } files[] = {{"mono_0_5s", 0.25, 0.5}, {"stereo_1_5s", 1.0, 1.5}, {"stereo_2_5s", 1.0, 2.5}};
    // With keep off, "in memory" covers two source types: the 1.5 s sound is decoded at load,
    // while the 2.5 s sound stays compressed and is decoded by Read.
    const struct {
        bool stream;
        bool keep;
        const char* kind;
    } kinds[] = {{true, false, "streamed"}, {false, false, "in memory"}, {false, true, "decoded"}};

    for (const auto& file : files) {
        const TReferencePcm reference = DecodeFixture(std::string(file.name) + ".ogg");
        ASSERT_FALSE(reference.bytes.empty()) << file.name;
        for (const auto& kind : kinds) {
            const std::string what = std::string(file.name) + " " + kind.kind;
            TOggDataSourceBuilder::SetKeepUncompressed(kind.keep);
            boost::shared_ptr<TSoundDataSource> source = CreateSoundDataSource(file.name, kind.stream);
            ASSERT_TRUE(source) << what;
            EXPECT_EQ(source->GetChannels(), uint32_t(reference.channels)) << what;
            EXPECT_EQ(source->GetSampleRate(), 44100u) << what;
            EXPECT_NEAR(source->GetDuration(), file.duration, 0.001) << what;
            const uint64_t size = source->GetSize();
            EXPECT_EQ(size, reference.bytes.size()) << what;

            // Offsets are in bytes: frames times channels times 2 for 16-bit samples. For the mono
            // file that is 11025 * 1 * 2 = 22050, and for one second of stereo 44100 * 2 * 2 =
            // 176400, so each read starts on a whole frame.
            const uint32_t offset = uint32_t(44100 * file.seconds) * reference.channels * 2;
            const std::vector<char> part = ReadAt(*source, offset, 8192);
            ASSERT_EQ(part.size(), 8192u) << what;
            EXPECT_EQ(0, memcmp(part.data(), reference.bytes.data() + offset, part.size())) << what;
            // Back to the start after a jump.
            const std::vector<char> start = ReadAt(*source, 0, 4096);
            EXPECT_EQ(0, memcmp(start.data(), reference.bytes.data(), start.size())) << what;

            EXPECT_EQ(ReadAt(*source, uint32_t(size), 4096).size(), 0u) << what;
            EXPECT_EQ(ReadAt(*source, uint32_t(size) + 4096, 4096).size(), 0u) << what;
            // 100 bytes are 50 mono or 25 stereo frames, so this read also starts on a frame, and
            // the request for 4096 must be cut to what is left.
            const std::vector<char> tail = ReadAt(*source, uint32_t(size) - 100, 4096);
            ASSERT_EQ(tail.size(), 100u) << what;
            EXPECT_EQ(0, memcmp(tail.data(), reference.bytes.data() + size - 100, 100)) << what;
        }
    }
    EXPECT_TRUE(mLog.Get().empty());
}

TEST_F(SoundDataSources, ATruncatedFilePlaysTheWholePagesItHolds) {
    const TReferencePcm reference = DecodeFixture("truncated.ogg");
    ASSERT_GT(reference.bytes.size(), 44100u * 4);  // more than a second survives the cut
    for (bool stream : {true, false}) {
        boost::shared_ptr<TSoundDataSource> source = CreateSoundDataSource("truncated", stream);
        ASSERT_TRUE(source) << stream;
        ASSERT_EQ(source->GetSize(), reference.bytes.size()) << stream;
        // Asking for 4096 bytes too many in a single call checks both that Read fills the buffer
        // across pages and that it stops at the end.
        const std::vector<char> all = ReadAt(*source, 0, uint32_t(reference.bytes.size()) + 4096);
        EXPECT_TRUE(all == reference.bytes) << stream;
    }
}

TEST_F(SoundDataSources, AFileThatIsNotOggLogsOnceAndGivesNoSource) {
    for (bool stream : {true, false}) {
        // Cleared in each pass, so the expected single line is per attempt and not a total for
        // both.
        LogCapture::Clear();
        EXPECT_FALSE(CreateSoundDataSource("not_ogg.ogg", stream)) << stream;
        EXPECT_EQ(mLog.Get(), std::vector<std::string>{"OGG file could not be opened"}) << stream;
    }
    // No such file: no source and no message.
    LogCapture::Clear();
    TOggDataSource missing;
    EXPECT_FALSE(missing.Open("nothing", true));
    // After a failed Open, Read must return 0 without writing, as the destination here is null.
    EXPECT_EQ(missing.Read(nullptr, 0, 100), 0u);
    EXPECT_TRUE(mLog.Get().empty());
}

// Damaged files (bytes changed in the sound's pages, or cut anywhere) decode
// what they can or are refused, and never read out of bounds.
TEST_F(SoundDataSources, DamagedFilesNeverReadOutOfBounds) {
    std::ifstream in(SoundFixture("stereo_1_5s.ogg"), std::ios::binary);
    const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A fixed seed gives the same damage in each run, so a failing round can be repeated.
    uint32_t noise = 2024;
    std::vector<char> buffer(65536);
    for (int round = 0; round < 60; ++round) {
        std::string bytes = original;
        // Odd rounds cut the file, from 1/60 of its length in round 1 to 59/60 in round 59; even
        // rounds alter bytes instead.
        if (round % 2) {
            bytes.resize(size_t(round) * bytes.size() / 60);
        } else {
            // The first 60 bytes stay intact. The XOR value lies between 1 and 255, never 0, so
            // each step really changes the byte it hits.
            for (int i = 0; i < 16; ++i) {
                noise = noise * 1664525u + 1013904223u;
                // After the identification and comment headers, in the codebooks and the sound.
                bytes[60 + noise % (bytes.size() - 60)] ^= char(1 + (noise >> 24) % 255);
            }
        }
        Put("assets/damaged.ogg", bytes);
        InitFileSystem();
        for (bool stream : {true, false}) {
            boost::shared_ptr<TSoundDataSource> source = CreateSoundDataSource("damaged", stream);
            // Refusing a damaged file is a valid outcome; only a source that was created is read
            // through.
            if (!source) continue;
            for (uint32_t offset = 0, got; (got = source->Read(buffer.data(), offset, 65536)) > 0; offset += got) {
                ASSERT_LE(got, 65536u) << round;
                // Gives up past 64 MiB, so damage that makes a source seem endless cannot hang the
                // test.
                if (offset > 64u << 20) break;
            }
        }
    }
}

// A source that claims more than it delivers, as a damaged file can.
class ShortSource : public TSoundDataSource {
public:
    // Delivers 10 bytes in all: a read of 20 at offset 4 returns 6. The offset is tested first
    // because 10 - offset is unsigned and would wrap for larger offsets.
    uint32_t Read(void* destination, uint32_t offset, uint32_t count) override {
        if (offset >= 10) return 0;
        const uint32_t n = count < 10 - offset ? count : 10 - offset;
        memset(destination, 0x7F, n);
        return n;
    }
    // 64 bytes are 32 mono 16-bit frames, which at 8000 Hz last the 0.004 s given below.
    uint64_t GetSize() override { return 64; }
    uint32_t GetSampleRate() override { return 8000; }
    uint32_t GetChannels() override { return 1; }
    double GetDuration() override { return 0.004; }
};

TEST_F(SoundDataSources, WhatADecodeInMemoryDoesNotDeliverIsSilence) {
    ShortSource shortSource;
    boost::shared_ptr<TMemDataSource> memory = TMemDataSource::Create(shortSource);
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->GetSize(), 64u);
    EXPECT_EQ(memory->GetSampleRate(), 8000u);
    // Filled with 0x55 so that the 54 zeros expected after the 10 delivered bytes must have been
    // written by Read.
    std::vector<char> bytes(64, 0x55);
    ASSERT_EQ(memory->Read(bytes.data(), 0, 64), 64u);
    EXPECT_EQ(std::vector<char>(bytes.begin(), bytes.begin() + 10), std::vector<char>(10, 0x7F));
    EXPECT_EQ(std::vector<char>(bytes.begin() + 10, bytes.end()), std::vector<char>(54, 0));
}

}  // namespace
