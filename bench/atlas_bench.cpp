// Atlas builds of 100 and 1,000 images of mixed sizes: the packing alone (page
// after page, a fresh packing tree for every trial size), and the whole build
// offscreen, from PNG members on disk to filled pages with their saved copies.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <boost/shared_ptr.hpp>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/assets/TAssetManager.h"
#include "core/files/TFile.h"
#include "core/foundation/LogLine.h"
#include "core/render/TRenderer.h"
#include "core/texture/AtlasPacker.h"
#include "core/texture/ImageCodecs.h"
#include "core/texture/TTexture.h"
#include "core/texture/TTextureAtlas.h"
#include "platform/TDisplay.h"
#include "support/RecordingRendererImpl.h"

using namespace KS50;

namespace {

struct Size {
    int width;
    int height;
};

// Sides from 8 to 199, mostly small, a few long strips; the same every run.
std::vector<Size> MixedSizes(int count) {
    std::vector<Size> sizes;
    uint32_t seed = 2024;
    // One linear congruential step, wrapping modulo 2^32. The low eight bits are dropped because
    // they repeat after short periods in such a generator. The result is 0 to range - 1, so range
    // must be above zero.
    const auto next = [&seed](int range) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % uint32_t(range));
    };
    for (int i = 0; i < count; ++i) {
        // Braces fix the order of the draws, width before height, each from 8 to 127.
        Size s{8 + next(120), 8 + next(120)};
        // Redraws every tenth width from 8 to 199. The extra draw shifts all later sizes, but
        // never depends on count, so the 100 sizes are the first 100 of the 1,000.
        if (i % 10 == 0) s.width = 8 + next(192);
        sizes.push_back(s);
    }
    return sizes;
}

// Times the packing without any pixels: each round puts the images back to their unpacked state,
// then fills page after page until none is pending. FitAtlasPage returns how many images it
// placed, and that many are taken off the front of the list.
void PackAllPages(benchmark::State& state) {
    const std::vector<Size> sizes = MixedSizes(int(state.range(0)));
    // Owns the images for the whole run; pending only borrows pointers to them, so erasing from it
    // frees nothing.
    std::vector<std::unique_ptr<TImageInfo>> owned;
    for (const Size& s : sizes) owned.emplace_back(new TImageInfo(s.width, s.height));
    const int maxSide = TTexture::GetMaxSize();

    int pages = 0, trials = 0;
    for (auto _ : state) {
        std::vector<TImageInfo*> pending;
        for (size_t i = 0; i < owned.size(); ++i) {
            // The same image objects serve every round, so their placement is reset to keep each
            // round's input equal.
            owned[i]->rect = TRect(0, 0, sizes[i].width, sizes[i].height);
            owned[i]->rotated = false;
            pending.push_back(owned[i].get());
        }
        // Reset per round, so the counters report one round's pages and trials and not a sum over
        // all rounds.
        pages = trials = 0;
        while (!pending.empty()) {
            int width = 0, height = 0;
            if (!InitialAtlasPageSize(pending, maxSide, &width, &height)) break;
            std::vector<TPoint> sizesTried;
            const int placed = FitAtlasPage(pending, maxSide, &width, &height, nullptr, &sizesTried);
            // With nothing placed, pending would stay as it is and the loop would not end.
            if (placed <= 0) break;
            pending.erase(pending.begin(), pending.begin() + placed);
            ++pages;
            trials += int(sizesTried.size());
        }
        benchmark::DoNotOptimize(pending.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(sizes.size()));
    state.counters["pages"] = pages;
    state.counters["trials"] = trials;
}
BENCHMARK(PackAllPages)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void Quiet(const char*) {}

// A throw-away data folder with the members as PNG files, an offscreen
// context, a renderer for its mutex and an asset manager without a loader,
// so the build runs on this thread as a waiting load does.
class TBuildWorld {
public:
    explicit TBuildWorld(int count) {
        // The final 0 keeps a value that is already set in the environment. Both variables have to
        // be in place before the context is made.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        char pattern[] = "/tmp/ks50-atlas-bench-XXXXXX";
        mRoot = mkdtemp(pattern);
        std::filesystem::create_directories(mRoot + "/assets/members");
        std::filesystem::create_directories(mRoot + "/user");
        mPrevious = std::filesystem::current_path();
        std::filesystem::current_path(mRoot);
        SetRootDirectories((mRoot + "/user").c_str(), (mRoot + "/user").c_str(), (mRoot + "/user").c_str());
        ParseIgnoreList("-*", true);
        ShutdownFileSystem();

        const std::vector<Size> sizes = MixedSizes(count);
        for (size_t i = 0; i < sizes.size(); ++i) {
            const Size& s = sizes[i];
            // One solid opaque colour per member, spread by the multiplier: member 0 is
            // 0xFF000000, member 1 is 0xFF3779B1.
            std::vector<uint32_t> pixels(size_t(s.width) * size_t(s.height),
                                         0xFF000000u | uint32_t(i * 2654435761u));
            // The "user:" name lands in the user folder set as a root above, so each picture is
            // written there and then moved under assets. Rows are packed without padding, four
            // bytes a pixel.
            ok = ok && WritePngFile("user:scratch.png", reinterpret_cast<const uint8_t*>(pixels.data()),
                                    s.width, s.height, s.width * 4);
            const std::string name = "members/m" + std::to_string(i) + ".png";
            std::filesystem::rename(mRoot + "/user/scratch.png", mRoot + "/assets/" + name);
            members.push_back(name);
        }
        // The file system scans the assets when it starts, so this comes after the last member is
        // in place.
        InitFileSystem();
        ok = ok && MakeGLContextCurrent();
        mPreviousHook = SetLogHook(&Quiet);
        // Set before the first GetInstance, so that the renderer is created with the recording
        // back end.
        mPreviousFactory = TRenderer::SetBackendFactory(&RecordingRendererImpl::Create);
        TRenderer::GetInstance();
        mManager.reset(new TAssetManager());
    }
    // Takes things down in roughly the reverse order: the manager and the renderer go while the
    // context is still current, and the working directory is restored before its folder is
    // removed.
    ~TBuildWorld() {
        mManager.reset();
        TRenderer::Destroy();
        TRenderer::SetBackendFactory(mPreviousFactory);
        SetLogHook(mPreviousHook);
        ClearCurrentGLContext();
        ReleaseWindowlessGLContext();
        ShutdownFileSystem();
        SetRootDirectories("", "", "");
        std::filesystem::current_path(mPrevious);
        std::filesystem::remove_all(mRoot);
    }

    // Turns false at the first picture that cannot be written, or when no context can be made, and
    // stays false.
    bool ok = true;
    std::vector<std::string> members;

private:
    std::string mRoot;
    std::filesystem::path mPrevious;
    TLogHook mPreviousHook = nullptr;
    TRenderer::TBackendFactory mPreviousFactory = nullptr;
    std::unique_ptr<TAssetManager> mManager;
};

// Builds a new atlas from the same members each round. Setting up the world stays outside the
// timed loop, while adding the members and dropping the atlas handle at the end of the round are
// inside it.
void BuildOffscreen(benchmark::State& state) {
    TBuildWorld world(int(state.range(0)));
    if (!world.ok) {
        state.SkipWithError("no offscreen context or member files");
        return;
    }
    size_t pages = 0;
    for (auto _ : state) {
        str name;
        boost::shared_ptr<TTextureAtlas> atlas = TTextureAtlas::Create(name);
        for (const std::string& member : world.members) TTextureAtlas::AddImage(atlas, member.c_str());
        TTextureAtlas::LoadMembers(atlas, true);
        // The state can be checked straight after LoadMembers because the load has finished on
        // this thread by then.
        if (atlas->GetLoadState() != TAsset::kLoaded) {
            state.SkipWithError("the build failed");
            // SkipWithError only marks the run as failed; the loop has to be left by hand.
            break;
        }
        pages = atlas->GetPages().size();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(world.members.size()));
    state.counters["pages"] = double(pages);
}
// At least two seconds for each size, so that slow builds still get several rounds where possible.
BENCHMARK(BuildOffscreen)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
