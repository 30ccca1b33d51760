#pragma once

#include <vorbis/vorbisfile.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bwlib/core/files/FileTestFixture.h"
#include "core/files/TFile.h"

// The committed Ogg fixtures (made by fixtures/make_fixtures.sh).
inline const std::filesystem::path kSoundFixtureDir = std::filesystem::path(KS50_TEST_DIR) / "fixtures";

inline std::filesystem::path SoundFixture(const std::string& name) { return kSoundFixtureDir / name; }

// The whole PCM of a fixture as the decoding library gives it, for comparison.
struct TReferencePcm {
    std::vector<char> bytes;
    int channels = 0;
    long rate = 0;
};

inline TReferencePcm DecodeFixture(const std::string& name) {
    TReferencePcm pcm;
    OggVorbis_File file;
    if (ov_fopen(SoundFixture(name).c_str(), &file) != 0) return pcm;
    pcm.channels = ov_info(&file, -1)->channels;
    pcm.rate = ov_info(&file, -1)->rate;
    char chunk[4096];
    int section = 0;
    long n;
    while ((n = ov_read(&file, chunk, sizeof(chunk), 0, 2, 1, &section)) != 0) {
        if (n > 0) pcm.bytes.insert(pcm.bytes.end(), chunk, chunk + n);
    }
    ov_clear(&file);
    return pcm;
}

// A file-layer working folder with the sound fixtures copied into its data
// folder, under their own names or others.
class SoundFileTest : public FileLayerTest {
protected:
    void PutFixture(const std::string& fixture, const std::string& below) {
        const std::filesystem::path target(Work("assets/" + below));
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(SoundFixture(fixture), target,
                                   std::filesystem::copy_options::overwrite_existing);
    }
};
