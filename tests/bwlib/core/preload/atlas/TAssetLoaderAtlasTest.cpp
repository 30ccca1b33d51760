#include <GL/gl.h>
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <memory>
#include <string>
#include <vector>

#include "bwlib/core/files/FileTestFixture.h"
#include "core/preload/TAssetLoader.h"
#include "core/assets/TAssetManager.h"
#include "core/foundation/TPlatform.h"
#include "core/render/TRenderer.h"
#include "core/texture/ImageCodecs.h"
#include "core/texture/TProxyTexture.h"
#include "core/texture/TTexture.h"
#include "core/texture/TTextureAtlas.h"
#include "support/HeadlessGL.h"
#include "support/LogCapture.h"
#include "support/RecordingRendererImpl.h"
#include "support/WorkerGLContext.h"
#include "tools/packtool/PackWriter.h"

using namespace KS50;

namespace {

// One windowless context current on the main thread; the loader thread
// builds the atlases in its own, sharing objects with it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WindowlessGLEnvironment);

const char* const kMenu[] = {"images/menu/a.png", "images/menu/b.png", "images/menu/deep/c.png"};

// Atlas groups over real images (the menu's in a pack), a running loader
// with its own context and the texture kinds registered.
class AssetLoaderAtlasTest : public FileLayerTest {
protected:
    void SetUp() override {
        FileLayerTest::SetUp();
        mPreviousFactory = TRenderer::SetBackendFactory(&RecordingRendererImpl::Create);
        TRenderer::GetInstance();
        mManager.reset(new TAssetManager());
        RegisterTextureCreators();
        ASSERT_TRUE(WorkerGLContext::Start());

        std::vector<packtool::TPackEntry> packed;
        for (const char* name : kMenu) packed.push_back({name, Png(20, 10)});
        Put("assets/menu.bwp", packtool::MakePack(packed));
        Put("assets/images/bg.png", Png(8, 8));
        InitFileSystem();
        mManager->ServiceLoader();
    }
    void TearDown() override {
        mManager.reset();
        WorkerGLContext::Stop();
        TRenderer::Destroy();
        TRenderer::SetBackendFactory(mPreviousFactory);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        FileLayerTest::TearDown();
    }

    // A file's bytes; the engine writes only below the user folder.
    std::string Png(int width, int height) {
        const std::vector<uint32_t> pixels(size_t(width) * height, 0xFF336699u);
        EXPECT_TRUE(WritePngFile("user:scratch.png", reinterpret_cast<const uint8_t*>(pixels.data()), width,
                                 height, width * 4));
        return Slurp("user/scratch.png");
    }

    // Runs the description "desc" on the loader and starts it.
    void Run(TAssetLoader& loader, const std::string& description) {
        const std::string name = "loaders/case" + std::to_string(mScripts++) + ".lua";
        Put("assets/" + name, "desc = " + description);
        InitFileSystem();
        ASSERT_TRUE(loader.RunScript(name.c_str(), "desc"));
        loader.Start();
    }

    // As the loader's callers wait: polling and servicing the loader.
    void WaitUntilBuilt(const boost::shared_ptr<TTextureAtlas>& atlas) {
        for (int i = 0; i < 2000 && atlas->GetLoadState() == TAsset::kNotLoaded; ++i) {
            mManager->ServiceLoader();
            TPlatform::Sleep(5);
        }
        mManager->ServiceLoader();
    }

    static boost::shared_ptr<TProxyTexture> Proxy(const char* name) {
        return TAsset::GetCast<TProxyTexture>(TTexture::Get(name));
    }

    std::unique_ptr<TAssetManager> mManager;
    LogCapture mLog;
    TRenderer::TBackendFactory mPreviousFactory = nullptr;
    int mScripts = 0;
};

}  // namespace

TEST_F(AssetLoaderAtlasTest, AGroupBuildsOneAtlasOfItsNameWhoseMembersComeBackAsProxies) {
    std::unique_ptr<TAssetLoader> owner(new TAssetLoader());
    TAssetLoader& loader = *owner;
    // The inner group's name gives way to the outer one's; the empty group
    // builds nothing.
    Run(loader,
        "{ 'images/bg.png', AsAtlas{ name = 'menu', 'images/menu/a.png',"
        "  AsAtlas{ name = 'inner', 'images/menu/b.png', 'images/menu/deep/' } },"
        "  AsAtlas{ name = 'empty', 'nothing/' } }");
    ASSERT_EQ(loader.GetAtlases().size(), 1u);
    boost::shared_ptr<TTextureAtlas> atlas = loader.GetAtlases()[0];
    EXPECT_STREQ(atlas->GetName().c_str(), "menu");
    EXPECT_EQ(mManager->FindAsset("menu"), atlas);
    EXPECT_FALSE(mManager->FindAsset("empty"));
    EXPECT_EQ(loader.GetAtlasDepth(), 0);
    EXPECT_TRUE(loader.GetAtlasMembers().empty());
    // Only the name outside the groups was queued as an asset of its own.
    ASSERT_EQ(loader.GetAssets().size(), 1u);
    EXPECT_TRUE(TAsset::GetCast<TTexture>(loader.GetAssets()[0]));
    EXPECT_FALSE(Proxy("images/bg.png"));

    WaitUntilBuilt(atlas);
    ASSERT_EQ(atlas->GetLoadState(), TAsset::kLoaded);
    ASSERT_EQ(atlas->GetPages().size(), 1u);
    EXPECT_EQ(atlas->GetMemberProxies().size(), 3u);
    for (const char* member : kMenu) {
        const boost::shared_ptr<TProxyTexture> proxy = Proxy(member);
        ASSERT_TRUE(proxy) << member;
        EXPECT_EQ(proxy->GetSource(), atlas->GetPages()[0]) << member;
    }
    EXPECT_EQ(LogCapture::CountStarting("TAssetLoader"), 0);
    EXPECT_EQ(LogCapture::CountStarting("TTextureAtlas"), 0);

    // Deleting the loader lets the atlas go.
    const boost::weak_ptr<TTextureAtlas> kept = atlas;
    atlas.reset();
    owner.reset();
    // The loader thread may still hold it until it is serviced.
    for (int i = 0; i < 2000 && !kept.expired(); ++i) {
        mManager->ServiceLoader();
        TPlatform::Sleep(5);
    }
    EXPECT_TRUE(kept.expired());
    EXPECT_FALSE(mManager->FindAsset("menu"));
}

TEST_F(AssetLoaderAtlasTest, GroupsTakeTheirOwnNamesAndStartClosesOneLeftOpen) {
    {
        TAssetLoader loader;
        // A stray close opens nothing up, and an empty named group leaves
        // its name behind it.
        Run(loader, "{ _EndAtlas, AsAtlas{ name = 'first', 'nothing/' }, AsAtlas{ 'images/menu/deep/' } }");
        EXPECT_TRUE(loader.GetAssets().empty());
        ASSERT_EQ(loader.GetAtlases().size(), 1u);
        EXPECT_EQ(std::string(loader.GetAtlases()[0]->GetName().c_str()).rfind("atlas:", 0), 0u);
        WaitUntilBuilt(loader.GetAtlases()[0]);
        EXPECT_TRUE(Proxy("images/menu/deep/c.png"));
    }
    TAssetLoader loader;
    Put("assets/loaders/cut.lua",
        "desc = { AsAtlas{ name = 'cut', 'images/menu/a.png', function() error('cut short') end } }");
    InitFileSystem();
    ASSERT_TRUE(loader.RunScript("loaders/cut.lua", "desc"));
    EXPECT_EQ(loader.GetAtlasDepth(), 1);
    EXPECT_TRUE(loader.GetAtlases().empty());
    EXPECT_EQ(LogCapture::Count("Lua error: [string \"loaders/cut.lua\"]:0: cut short"), 1);
    loader.Start();
    EXPECT_EQ(loader.GetAtlasDepth(), 0);
    ASSERT_EQ(loader.GetAtlases().size(), 1u);
    EXPECT_STREQ(loader.GetAtlases()[0]->GetName().c_str(), "cut");
    WaitUntilBuilt(loader.GetAtlases()[0]);
    EXPECT_EQ(loader.GetAtlases()[0]->GetMemberProxies().size(), 1u);
}
