/*
 * Checks that a texture uploaded on the loader thread, in a GL context of its own, can be sampled
 * by the main context, that the loader gives up when no worker context was prepared, and that the
 * GPU model checks log once. In the first test the main thread prepares the worker context and
 * installs the loader's hooks, an asset manager runs the load, and the finished texture is drawn
 * and read back. Hooks, worker context and delay are static state, so teardown resets them after
 * each test.
 */
#include <SDL.h>

#include <atomic>
#include <boost/make_shared.hpp>

#include "GLTestKit.h"
#include "core/assets/TAssetManager.h"
#include "core/assets/TLoader.h"
#include "core/render/TEffect.h"
#include "platform/TPlatformData.h"

using namespace KS50;
using namespace gl_test;

namespace {

// Makes a texture on whichever thread loads it: a red top row over a blue
// bottom row.
class TUploadAsset : public TAsset {
public:
    bool DoLoad() override {
        TLoader* loader = TLoader::GetInstance();
        onLoader = loader && loader->IsLoaderThread();
        context = SDL_GL_GetCurrentContext();
        texture = TSurfaceTexture::CreateBlank(2, 2, true, TSurfaceTexture::kBlankPlain, true, false);
        if (!texture) return false;
        TGLTextureData* storage = dynamic_cast<TGLTextureData*>(texture->GetStorage());
        uint32_t* pixels = nullptr;
        int pitch = 0;
        if (!storage || !storage->Lock(&pixels, &pitch, 2)) return false;
        // The pitch counts pixels here, not bytes, so pixels[pitch] starts the second row. Alpha
        // is in the top byte: 0xFFFF0000 is opaque red.
        pixels[0] = pixels[1] = 0xFFFF0000u;
        pixels[pitch] = pixels[pitch + 1] = 0xFF0000FFu;
        storage->Unlock();
        // Another context sees the upload only once it has reached the driver.
        glFinish();
        return true;
    }

    std::atomic<bool> onLoader{false};
    void* context = nullptr;
    boost::shared_ptr<TSurfaceTexture> texture;
};

class WorkerContext : public GLFixture {
protected:
    void TearDown() override {
        // The hooks go first, so none is left installed for a worker context that is about to be
        // destroyed.
        TLoader::SetContextHooks(nullptr, nullptr);
        TPlatformData::DestroyWorkerGLContext();
        TPlatformData::SetWorkerContextDelay(1000);
        GLFixture::TearDown();
    }
};

}  // namespace

TEST_F(WorkerContext, ATextureUploadedOnTheLoaderThreadIsSampledOnTheMainContext) {
    TPlatformData::SetWorkerContextDelay(0);
    ASSERT_TRUE(TPlatformData::PrepareWorkerGLContext());
    // Preparing leaves the main thread's context as it was.
    EXPECT_EQ(SDL_GL_GetCurrentContext(), mView->GetContext());
    TLoader::SetContextHooks(&TPlatformData::CreateWorkerGLContext, &TPlatformData::ReleaseWorkerGLContext);

    // Declared outside the manager's block so that the texture outlives the manager and can still
    // be drawn.
    boost::shared_ptr<TUploadAsset> asset = boost::make_shared<TUploadAsset>();
    {
        TAssetManager manager;
        manager.ServiceLoader();
        // The state is checked straight afterwards, so this call has to return with the load
        // finished.
        asset->QueueLoad(true);
        ASSERT_EQ(asset->GetLoadState(), TAsset::kLoaded);
        EXPECT_TRUE(asset->onLoader.load());
        EXPECT_NE(asset->context, nullptr);
        EXPECT_NE(asset->context, mView->GetContext());
        ASSERT_TRUE(TLoader::GetInstance()->IsUsable());
    }
    ASSERT_TRUE(asset->texture);
    ASSERT_TRUE(mView->MakeCurrent());
    BindScreen();

    ASSERT_TRUE(mRenderer->BeginDraw());
    {
        T2dScope scope;
        ASSERT_TRUE(T2dScope::Begin(scope));
        boost::shared_ptr<T2dEffect> effect = mRenderer->Get2dEffect();
        effect->SetTexture(asset->texture);
        effect->SetFilter(TBasicEffect::kFilterNearest);
        // The 2x2 texture fills 32x32 pixels, 16 for each texel. Row 4 therefore falls in the red
        // half and row 28 in the blue one, and nearest filtering keeps the two from blending.
        Quad picture(0, 0, 32, 32, TColor32(0xFFFFFFFFu));
        mRenderer->DrawVertices(kPrimTriangleFan, picture.Set());
        effect->SetTexture(boost::shared_ptr<TTexture>());
    }
    mRenderer->EndDraw(false);
    EXPECT_TRUE(Near(ScreenPixel(16, 4), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(ScreenPixel(16, 28), {0, 0, 255, 255}));
    EXPECT_EQ(LogCapture::CountStarting("TLoader:"), 0);
}

TEST_F(WorkerContext, WithoutAPreparedContextTheLoaderGivesUpAtOnce) {
    TPlatformData::SetWorkerContextDelay(0);
    TLoader::SetContextHooks(&TPlatformData::CreateWorkerGLContext, &TPlatformData::ReleaseWorkerGLContext);
    TAssetManager manager;
    manager.ServiceLoader();
    // The loader fails on its own thread, so the test polls, for at most 2000 waits of a
    // millisecond.
    for (int i = 0; i < 2000 && TLoader::GetInstance()->IsUsable(); ++i) SDL_Delay(1);
    EXPECT_FALSE(TLoader::GetInstance()->IsUsable());
}

TEST_F(WorkerContext, HardwareTestsAnswerNoOnTheSoftwareRendererAndLogOnce) {
    TDisplay* display = GetDisplay();
    // The second round would raise the counts below to 2 if the answers were logged again.
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(display->IsGPUX1600());
        EXPECT_FALSE(display->IsGPUGMA950());
        EXPECT_FALSE(display->IsGPUGeForce7300());
    }
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    EXPECT_EQ(LogCapture::Count("GL Renderer Name: " + renderer), 1);
    EXPECT_EQ(LogCapture::Count("GPU is NOT X1600"), 1);
    EXPECT_EQ(LogCapture::Count("GPU is NOT GMA950"), 1);
    EXPECT_EQ(LogCapture::Count("GPU is NOT NVidia 7300"), 1);
}
