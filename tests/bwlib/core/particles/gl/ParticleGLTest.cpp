// Particle systems in a real OpenGL context: additive particles drawn into a
// render target and read back, and particles on the frames of an animated
// texture as the recording back end sees them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bwlib/core/render/gl/GLDataFolder.h"
#include "core/assets/TAssetManager.h"
#include "core/files/TFile.h"
#include "core/lua/TScriptCode.h"
#include "core/particles/TLuaParticleSystem.h"
#include "core/particles/TParticleCollection.h"
#include "core/render/TEffect.h"
#include "core/texture/ImageCodecs.h"
#include "core/texture/TAnimatedTexture.h"
#include "core/texture/TTexture.h"
#include "support/PlatformTestEnv.h"
#include "support/RecordingRendererImpl.h"
#include "support/ScreenRenderer.h"

using namespace KS50;
using gl_test::Near;

namespace {

// Four 16 x 16 frames side by side; frame 3 is the only one with a pivot.
const char kSparkXml[] =
    "<sequence name=\"spark\"><img name=\"sparkframes.png\" w=\"64\" h=\"16\"/><framelist>"
    "<frame x=\"0\" y=\"0\" w=\"16\" h=\"16\"/><frame x=\"16\" y=\"0\" w=\"16\" h=\"16\"/>"
    "<frame x=\"32\" y=\"0\" w=\"16\" h=\"16\"/><frame x=\"48\" y=\"0\" w=\"16\" h=\"16\" regx=\"2\" "
    "regy=\"1\"/>"
    "</framelist></sequence>";

// The view's context with a renderer over the GL back end, a data folder and
// an asset manager that makes textures and animated textures.
class ParticlesOnGL : public gl_test::GLDataFolderFixture {
protected:
    void SetUp() override {
        GLDataFolderFixture::SetUp();
        RegisterAnimatedTextureCreators();
        RegisterScriptCodeCreator();
    }
    static std::vector<float*> Live(TLuaParticleSystem& system) {
        std::vector<float*> records;
        TParticleCollection::TList& live = system.GetCollection()->GetLiveList();
        for (auto it = live.begin(); it != live.end(); ++it) records.push_back(*it);
        return records;
    }
};

}  // namespace

TEST_F(ParticlesOnGL, AdditiveParticlesAddUpInARenderTarget) {
    PutPng("fx/dot.png", 4, 4, [](int, int) { return 0xFFFFFFFFu; });
    InitFileSystem();
    TLuaParticleSystem system;
    ASSERT_TRUE(
        system.Load("SetNumParticles(4) SetTexture('fx/dot.png') SetBlendMode(kBlendAdditiveAlpha)\n"
                    "pScale:Init(2) pColor:Init(Color(0, 0.5, 0.25, 1))"));
    system.CreateParticles(2);
    // 8 x 8 quads centred on (20, 20) and (24, 20): they overlap over x 20..24.
    const std::vector<float*> live = Live(system);
    ASSERT_EQ(live.size(), 2u);
    live[0][0] = 20;
    live[0][1] = 20;
    live[1][0] = 24;
    live[1][1] = 20;

    boost::shared_ptr<TSurfaceTexture> target = MakeTarget(64, 64);
    ASSERT_TRUE(target);
    ASSERT_TRUE(mRenderer->BeginRenderTarget(target));
    {
        T2dScope scope;
        ASSERT_TRUE(T2dScope::Begin(scope));
        mRenderer->FillRect(TRect(0, 0, 64, 64), TVec4(0.25f, 0, 0, 1));
        system.Draw(TVec3(0.5f, 0.5f, 0));
    }
    mRenderer->EndRenderTarget();

    const gl_test::Pixel background{64, 0, 0, 255};
    const gl_test::Pixel one{64, 128, 64, 255};
    const gl_test::Pixel two{64, 255, 128, 255};
    struct Probe {
        int x, y;
        gl_test::Pixel expected;
    };
    for (const Probe& p : {Probe{17, 20, one}, Probe{22, 18, two}, Probe{27, 22, one},
                           Probe{15, 20, background}, Probe{29, 20, background}, Probe{22, 25, background}}) {
        EXPECT_TRUE(Near(TexturePixel(Storage(target), p.x, p.y), p.expected)) << p.x << "," << p.y;
    }
    EXPECT_EQ(mRenderer->Get2dEffect()->GetBlendMode(), 0);
}

TEST_F(ParticlesOnGL, ParticlesOnFramesOfAnAnimatedTextureDrawOneRunPerFrameChange) {
    PutPng("fx/sparkframes.png", 64, 16, [](int x, int) { return 0xFF000000u | uint32_t(x * 4) << 16; });
    PutText("fx/spark.xml", kSparkXml);
    InitFileSystem();
    // The recording back end, in the same context.
    TRenderer::Destroy();
    TRenderer::SetBackendFactory(&RecordingRendererImpl::Create);
    mRenderer = TRenderer::GetInstance();
    SizeRendererToScreen(mRenderer);
    RecordingRendererImpl* backend = RecordingRendererImpl::Current();
    ASSERT_NE(backend, nullptr);

    PutText("fx/sparks.lua", "SetNumParticles(8) SetTexture('spark.xml')");
    InitFileSystem();
    TLuaParticleSystem system;
    ASSERT_TRUE(system.Load("fx/sparks.lua"));
    system.CreateParticles(5);
    const std::vector<float*> live = Live(system);
    const float frames[5] = {0, 0, 3, 3, 0};
    for (size_t i = 0; i < live.size(); ++i) {
        live[i][0] = 100.0f + 40.0f * float(i);
        live[i][1] = 100.0f;
        live[i][9] = frames[i];
    }

    backend->Clear();
    ASSERT_TRUE(mRenderer->BeginDraw());
    {
        T2dScope scope;
        ASSERT_TRUE(T2dScope::Begin(scope));
        system.Draw(TVec3());
        // Each draw of the renderer binds the frame it shows: three draws, none
        // for the first frame, chosen while nothing was pending. The frames
        // share one image, so the draw cache may hand them on as one set.
        EXPECT_EQ(backend->Matching("SetTexture("),
                  (std::vector<std::string>{"SetTexture(fx/spark.xml[0])", "SetTexture(fx/spark.xml[3])",
                                            "SetTexture(fx/spark.xml[0])"}));
    }
    mRenderer->EndDraw(true);

    std::vector<TLitVert> drawn;
    for (const RecordingRendererImpl::Draw& draw : backend->draws) {
        const std::vector<TLitVert> some = draw.As<TLitVert>();
        drawn.insert(drawn.end(), some.begin(), some.end());
    }
    ASSERT_EQ(drawn.size(), 20u);
    for (size_t quad = 0; quad < 5; ++quad) {
        const TLitVert& topLeft = drawn[quad * 4];
        // The frame's quarter of the image, and its pivot shifting frame 3.
        EXPECT_FLOAT_EQ(topLeft.uv.x, frames[quad] / 4.0f) << quad;
        EXPECT_FLOAT_EQ(topLeft.position.z, 1.0f) << quad;
        const float shift = frames[quad] == 3 ? -2.0f : 0.0f;
        EXPECT_FLOAT_EQ(topLeft.position.x, 100.0f + 40.0f * float(quad) - 8.5f + shift) << quad;
    }
}
