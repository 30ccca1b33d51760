// An animated texture built from a description beside a 16 x 8 image, then
// every frame shown, measured and drawn.
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "core/assets/TAssetManager.h"
#include "core/render/TRenderer.h"
#include "core/texture/ImageCodecs.h"
#include "core/texture/TAnimatedTexture.h"
#include "platform/TDisplay.h"
#include "support/ScreenRenderer.h"

namespace {

// The image, written once by the engine's PNG writer, lives as a memory file.
std::string MakeImage() {
    const fuzz::TFuzzFolder& folder = fuzz::TFuzzFolder::Get();
    std::vector<uint32_t> pixels(16 * 8);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x010203);
    if (!KS50::WritePngFile("user:walk.png", reinterpret_cast<const uint8_t*>(pixels.data()), 16, 8, 16 * 4))
        fuzz::Fail("cannot write the image");
    FILE* file = std::fopen(folder.Path("user/walk.png").c_str(), "rb");
    if (!file) fuzz::Fail("cannot read the image");
    std::string bytes;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof(buffer), file)) > 0;) bytes.append(buffer, got);
    std::fclose(file);
    return bytes;
}

KS50::TRenderer* Setup() {
    // A real context without a screen: surface textures upload into it.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    fuzz::Setup();
    if (!KS50::MakeGLContextCurrent()) fuzz::Fail("no GL context");
    static const std::string image = MakeImage();
    KS50::AddMemoryFile("fuzz/walk.png", image.data(), image.size());
    KS50::RegisterTextureCreators();
    KS50::RegisterAnimatedTextureCreators();
    KS50::TRenderer* renderer = KS50::TRenderer::GetInstance();
    SizeRendererToScreen(renderer, false);
    return renderer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static KS50::TRenderer* const renderer = Setup();
    fuzz::TFuzzFile description("fuzz/anim.xml", data, size);
    // A manager of its own per run: the cache forgets the last run's frames.
    KS50::TAssetManager manager;
    const boost::shared_ptr<KS50::TAnimatedTexture> texture =
        KS50::TAnimatedTexture::Create("fuzz/anim", true);
    if (!texture) return 0;

    const int count = texture->GetFrameCount();
    if (!renderer->BeginDraw()) fuzz::Fail("cannot begin drawing");
    renderer->Begin2d();
    for (int i = -1; i < count && i < 64; ++i) {
        texture->SetFrame(i);
        const KS50::TRect rect = texture->GetFrameRect(i);
        if (rect.left < 0 || rect.top < 0 || rect.left > rect.right || rect.top > rect.bottom)
            fuzz::Fail("a frame's rectangle lies outside any image");
        texture->GetFrameOffset(i);
        texture->GetWidth();
        texture->GetHeight();
        texture->Draw(100, 50, 1.0f, 1.0f, 0.5f, 0);
    }
    renderer->End2d();
    renderer->EndDraw(true);
    for (const auto& timeline : texture->GetDescription().timelines) timeline.second->GetDuration();
    return 0;
}
