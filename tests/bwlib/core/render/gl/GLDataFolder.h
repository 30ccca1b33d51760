/*
 * Gives a GL test its own working directory, file-system roots and asset manager, so that pictures
 * and texts the test writes can be loaded by name. SetUp builds in layers, GL context first, then
 * folders, roots and the asset manager, and TearDown takes them down with the context last. PutPng
 * and PutText write below work/assets, so they work only after SetUp has made the folders.
 */
#pragma once
// The GL fixture with a throw-away data folder and an asset manager that
// makes textures, for tests that load pictures and scripts from files.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bwlib/core/render/gl/GLTestKit.h"
#include "core/assets/TAssetManager.h"
#include "core/files/TFile.h"
#include "core/texture/ImageCodecs.h"
#include "core/texture/TTexture.h"
#include "support/PlatformTestEnv.h"

namespace gl_test {

class GLDataFolderFixture : public GLFixture {
protected:
    void SetUp() override {
        GLFixture::SetUp();
        // Parents stand before their children, since mkdir makes one level at a time.
        for (const char* folder : {"work", "work/assets", "work/user", "work/common", "work/desktop"})
            mkdir(mEnv.Path(folder).c_str(), 0700);
        ASSERT_EQ(chdir(mEnv.Path("work").c_str()), 0);
        KS50::SetRootDirectories(mEnv.Path("work/user").c_str(), mEnv.Path("work/common").c_str(),
                                 mEnv.Path("work/desktop").c_str());
        KS50::ShutdownFileSystem();
        mAssets.reset(new KS50::TAssetManager());
        KS50::RegisterTextureCreators();
    }
    void TearDown() override {
        // The asset manager goes first, while the GL context that GLFixture::TearDown destroys is
        // still there.
        mAssets.reset();
        KS50::ShutdownFileSystem();
        KS50::SetRootDirectories("", "", "");
        GLFixture::TearDown();
    }
    // A PNG of width x height in the data folder, each pixel from colour(x, y) as 0xAARRGGBB.
    template <class F>
    void PutPng(const std::string& name, int width, int height, F colour) {
        std::vector<uint32_t> pixels(size_t(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pixels[size_t(y) * width + x] = colour(x, y);
        // The writer takes an engine path, so the picture starts under the user root and is then
        // moved into assets.
        ASSERT_TRUE(KS50::WritePngFile("user:scratch.png", reinterpret_cast<const uint8_t*>(pixels.data()),
                                       width, height, width * 4));
        const std::filesystem::path to(mEnv.Path("work/assets/" + name));
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::rename(mEnv.Path("work/user/scratch.png"), to);
    }
    void PutText(const std::string& name, const std::string& text) {
        const std::filesystem::path to(mEnv.Path("work/assets/" + name));
        std::filesystem::create_directories(to.parent_path());
        FILE* file = std::fopen(to.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // Writing by size keeps zero bytes inside the text.
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }

    TPlatformTestEnv mEnv;
    std::unique_ptr<KS50::TAssetManager> mAssets;
};

}  // namespace gl_test
