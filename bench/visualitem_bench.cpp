// Visual items: reading a screen's worth of item entries (some with warmed-up
// particle systems), and a frame of masked images against unmasked ones on a
// real, windowless OpenGL context.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/lua/TLuaTable.h"
#include "core/lua/TScript.h"
#include "core/render/TRenderer.h"
#include "core/texture/TSurfaceTexture.h"
#include "engine/visualitem/DynamicTexture.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/VisualItem.h"
#include "support/BenchGLContext.h"
#include "support/ScreenRenderer.h"
#include "support/StubTexture.h"

using namespace KS50;
using namespace lantern_works;

namespace {

// Reads the whole file as bytes, with the path taken relative to KS50_SOURCE_DIR. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadSource(const char* path) {
    std::ifstream in(std::string(KS50_SOURCE_DIR) + "/" + path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lua text of an item list: 50 items of three images and a hit region, every
// fifth with the sample fountain as its particles (text: no file lookup).
std::string ItemList() {
    std::string fountain = ReadSource("data/assets/particles/fountain.lua");
    std::string quoted;
    // Makes the source fit inside a double-quoted Lua string: a backslash or quote gets a
    // backslash before it, and a line break becomes the two characters \n, since such a string
    // cannot run over a raw line end. For example, say "hi" becomes say \"hi\".
    for (char c : fountain) {
        if (c == '\\' || c == '"') quoted += '\\';
        quoted += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    std::string list = "items = {\n";
    for (int i = 0; i < 50; ++i) {
        list += "{ name = 'item" + std::to_string(i) +
                "', selectable = true,"
                " under_image = { image = 'a', x = 10, y = 10 }, image = { image = 'B', x = 20, y = 20, "
                "blend = 'add' },"
                " over_image = { image = 'c', source_rectangle = { width = 8, height = 8 } },"
                " hit_test_region = { x = 0, y = 0, width = 40, height = 40 }";
        // Items 0, 5, 10 and so on up to 45 get particles, ten in all.
        if (i % 5 == 0) list += ", particles = \"" + quoted + "\", particles_x = 100";
        // Lua allows a comma after the last entry of a table, so the last item needs no special
        // case.
        list += " },\n";
    }
    return list + "}\n";
}

void BM_ReadFiftyItems(benchmark::State& state) {
    TRenderer::SetBackendFactory(nullptr);
    SizeRendererToScreen(TRenderer::GetInstance());
    {
        // The inner block releases the items, script and textures before TRenderer::Destroy below.
        DynamicTextureVector textures;
        for (const char* name : {"a", "b", "c"})
            textures.push_back(
                MakeDynamicTextureInfo(name, "", 32, 32, boost::make_shared<StubTexture>(32, 32)));
        TScript script;
        script.DoLuaString(ItemList().c_str());
        std::unique_ptr<TLuaTable> items(script.GetGlobalTable("items"));
        // After SkipWithError the benchmark loop runs no pass, so a null items is not used there.
        if (!items || items->GetLength() != 50) state.SkipWithError("the item list did not load");
        for (auto _ : state) {
            std::vector<std::unique_ptr<VisualItem>> read;
            // Lua lists count from 1, hence 1 to 50 and not 0 to 49.
            for (int i = 1; i <= 50; ++i) {
                std::unique_ptr<TLuaTable> entry(items->GetTable(double(i)));
                read.emplace_back(new VisualItem());
                read.back()->ReadFromTable(*entry, textures);
            }
            benchmark::DoNotOptimize(read.data());
            state.PauseTiming();
            // Emptied while the clock is stopped; otherwise the items would be destroyed at the
            // end of the pass, inside the measured time.
            read.clear();
            state.ResumeTiming();
        }
        state.SetItemsProcessed(state.iterations() * 50);
    }
    TRenderer::Destroy();
}
BENCHMARK(BM_ReadFiftyItems)->Unit(benchmark::kMillisecond);

// Makes a square texture and asks pixel for the value at each x and y. If the lock fails, the
// texture is returned without these pixels, and a failed creation returns null.
boost::shared_ptr<TTexture> Filled(int size, uint32_t (*pixel)(int, int)) {
    boost::shared_ptr<TSurfaceTexture> texture =
        TSurfaceTexture::CreateBlank(size, size, true, TSurfaceTexture::kBlankPlain, true, false);
    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (texture && texture->Lock(&pixels, &pitch, 2)) {
        // pitch is in pixels and may differ from size, so rows are found through it.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) pixels[y * pitch + x] = pixel(x, y);
        texture->Unlock();
    }
    return texture;
}

uint32_t Opaque(int, int) { return 0xFFC07830u; }
// Compares squared distances from the centre (32, 32), which fits a 64 x 64 texture. The edge
// itself is outside: at (32, 55) 529 is below 576 and the pixel is set, while at (32, 56) 576 is
// not and it is 0.
uint32_t Round(int x, int y) { return (x - 32) * (x - 32) + (y - 32) * (y - 32) < 24 * 24 ? 0xFFFFFFFFu : 0; }

// A frame of 100 images of 64 x 64; argument 1 draws each through a round
// mask, so each clears the depth buffer first.
void BM_FrameOfImages(benchmark::State& state) {
    // Declared first so that the context outlives the textures and images made below.
    BenchGLContext context;
    if (!context.IsOpen()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const boost::shared_ptr<DynamicTextureInfo> picture =
        MakeDynamicTextureInfo("p", "", 64, 64, Filled(64, Opaque));
    const boost::shared_ptr<DynamicTextureInfo> round =
        MakeDynamicTextureInfo("m", "", 64, 64, Filled(64, Round));
    // One mask serves all the images, which hold only its address. It is declared before them and
    // so destroyed after them.
    Image mask;
    mask.Init(*round, TVec2(0, 0), nullptr, TVec2(1, 1));
    std::vector<std::unique_ptr<Image>> images;
    for (int i = 0; i < 100; ++i) {
        images.emplace_back(new Image());
        // Lays out ten columns 96 apart and ten rows 72 apart, so images of 64 x 64 do not
        // overlap. Image 37 is in column 7, row 3, at (672, 216).
        images.back()->Init(*picture, TVec2(float(i % 10) * 96, float(i / 10) * 72), nullptr, TVec2(1, 1));
        if (state.range(0)) images.back()->mask = &mask;
    }
    TRenderer* renderer = TRenderer::GetInstance();
    for (auto _ : state) {
        renderer->BeginDraw();
        {
            T2dScope scope;
            T2dScope::Begin(scope);
            for (const std::unique_ptr<Image>& image : images) {
                // The shared mask has to move to each image just before that image is drawn;
                // otherwise it would stay where the previous one left it.
                if (image->mask) mask.SetPosition(image->position);
                image->DrawSelf();
            }
        }
        renderer->EndDraw(true);
        // Waits for OpenGL to finish, so that the time covers the drawing and not just the issuing
        // of commands.
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
// Argument 0 is the unmasked baseline; the extra time with argument 1 is the cost of masking 100
// images.
BENCHMARK(BM_FrameOfImages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
