#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bwlib/core/assets/AssetTestKit.h"
#include "core/preload/TAssetLoader.h"
#include "tests/bwlib/core/files/FileTestFixture.h"
#include "tools/packtool/PackWriter.h"

using namespace KS50;
using namespace assets_test;

namespace {

using Names = std::vector<std::string>;

Names ToNames(const TAssetLoader::TNameSet& set) {
    Names names;
    for (const str& name : set) names.push_back(name.c_str());
    return names;
}

// As the texture kinds do: created unloaded and queued for the loader thread.
boost::shared_ptr<TAsset> CreateQueued(const str& name) {
    const boost::shared_ptr<TAsset> asset = TTestAsset::Create(name);
    asset->QueueLoad(false);
    return asset;
}

// A data folder of loose files and a pack, and a manager whose test kind
// takes "png", "tst" and "xml" names ("ogg" has no kind).
class AssetLoaderTest : public FileLayerTest {
protected:
    void SetUp() override {
        FileLayerTest::SetUp();
        for (const char* name : {"images/bg.png", "images/zoo.png", "images/menu/a.png", "images/menu/b.png",
                                 "images/menu/deep/c.png", "anims/walk.xml", "anims/walk01.png",
                                 "anims/walk02.png", "anims/walkway.png", "anims/run.tst"}) {
            Put(std::string("assets/") + name, "x");
        }
        Put("assets/data.bwp",
            packtool::MakePack({{"Packed/P1.png", "x"}, {"packed/sub/p2.png", "x"}, {"sounds/click.ogg", "x"}}));
        InitFileSystem();
        mWorld.reset(new AssetWorld());
        for (const char* extension : {"png", "tst", "xml"})
            mPrevious.push_back(TAssetManager::RegisterCreator(extension, &CreateQueued));
    }
    void TearDown() override {
        // The world puts back what "png" and "tst" had before it.
        TAssetManager::RegisterCreator("xml", mPrevious.back());
        mWorld.reset();
        FileLayerTest::TearDown();
    }

    // Writes a loader script and maps it.
    void Script(const std::string& name, const std::string& text) {
        Put("assets/" + name, text);
        InitFileSystem();
    }

    // The names the description "desc" queues.
    Names Queue(const std::string& description) {
        const std::string name = "loaders/case" + std::to_string(mScripts++) + ".lua";
        Script(name, "desc = " + description);
        TAssetLoader loader;
        EXPECT_TRUE(loader.RunScript(name.c_str(), "desc")) << description;
        return ToNames(loader.GetQueuedNames());
    }

    static Names AssetNames(const TAssetLoader& loader) {
        Names names;
        for (const boost::shared_ptr<TAsset>& asset : loader.GetAssets())
            names.push_back(TAsset::GetCast<TTestAsset>(asset)->mName);
        return names;
    }

    LogCapture mLog;
    std::unique_ptr<AssetWorld> mWorld;
    std::vector<TAssetManager::TAssetCreator> mPrevious;
    int mScripts = 0;
};

}  // namespace

TEST_F(AssetLoaderTest, DescriptionsQueueTheNamesTheirMasksName) {
    const Names menu = {"images/menu/a.png", "images/menu/b.png", "images/menu/deep/c.png"};
    const struct {
        const char* description;
        Names expected;
    } cases[] = {
        // A mask takes the whole tree; a "-" mask drops a name again.
        {"{ 'images/', '-images/menu/a.png' }",
         {"images/bg.png", "images/menu/b.png", "images/menu/deep/c.png", "images/zoo.png"}},
        {"{ 'images/menu/*' }", menu},
        {"{ 'Images/Menu/' }", menu},
        {"{ 'packed/' }", {"packed/p1.png", "packed/sub/p2.png"}},
        {"{ 'images/menu', '-images/menu/deep/' }", {"images/menu/a.png", "images/menu/b.png"}},
        // Add and Exclude stay in the folder; the Tree forms go below it.
        {"{ function() Add('images/') end }", {"images/bg.png", "images/zoo.png"}},
        {"{ function() AddTree('images/menu/') end }", menu},
        {"{ 'images/menu/', function() Exclude('images/menu/*') end }", {"images/menu/deep/c.png"}},
        {"{ 'images/menu/', function() ExcludeTree('images/') end }", {}},
        // Flags: the longest prefix's options first; zoo.png lies past
        // images/menu/, which does not begin it, so it gets none.
        {"{ function() SetFlags('images/', 'slow') SetFlags('images/menu/', 'alpha') end, 'images/' }",
         {"images/bg.png?slow", "images/menu/a.png?alpha,slow", "images/menu/b.png?alpha,slow",
          "images/menu/deep/c.png?alpha,slow", "images/zoo.png"}},
        // A name queued with options is not the name an exclusion finds.
        {"{ function() SetFlags('images/menu/', 'alpha') end, 'images/menu/', '-images/menu/a.png' }",
         {"images/menu/a.png?alpha", "images/menu/b.png?alpha", "images/menu/deep/c.png?alpha"}},
        // A name already queued keeps the options it was queued with.
        {"{ 'images/bg.png', function() SetFlags('images/', 'slow') end, 'images/' }",
         {"images/bg.png", "images/menu/a.png?slow", "images/menu/b.png?slow", "images/menu/deep/c.png?slow",
          "images/zoo.png?slow"}},
        // Nested descriptions run in order.
        {"{ { 'packed/sub/' }, { { 'images/zoo.png' } }, '-packed/' }", {"images/zoo.png"}},
        // Frames stay queued until Start prunes them.
        {"{ 'anims/walk' }", {"anims/walk.xml", "anims/walk01.png", "anims/walk02.png", "anims/walkway.png"}},
        {"{ 'nothing/' }", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Queue(c.description), c.expected) << c.description;
    EXPECT_TRUE(LogCapture::Get().empty());
}

TEST_F(AssetLoaderTest, NamesTakeTheOptionsOfEveryFlagThatBeginsThem) {
    TAssetLoader loader;
    loader.SetFlags("images/", "slow");
    loader.SetFlags("images/menu/", "alpha");
    loader.SetFlags("images/menu/deep/", "keep");
    loader.SetFlags("Images/", "upper");
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"images/menu/deep/c.png", "images/menu/deep/c.png?keep,alpha,slow"},
        {"images/menu/a.png", "images/menu/a.png?alpha,slow"},
        {"images/bg.png", "images/bg.png?slow"},
        {"images/zoo.png", "images/zoo.png"},
        // A prefix equal to the whole name is not used.
        {"images/menu/", "images/menu/?slow"},
        {"images/bg.png?mip", "images/bg.png?mip,slow"},
        {"sounds/a.ogg", "sounds/a.ogg"},
    };
    for (const auto& c : cases) EXPECT_STREQ(loader.WithOptions(c.name).c_str(), c.expected) << c.name;
    loader.SetFlags("images/", "fast");
    EXPECT_STREQ(loader.WithOptions("images/bg.png").c_str(), "images/bg.png?fast");

    // A flagged name does not hide the names sorting between it and its
    // options.
    static const char kBytes[] = "x";
    AddMemoryFile("images/bg.png.old", kBytes, sizeof kBytes);
    loader.AddFiles("images/", false, false);
    EXPECT_EQ(ToNames(loader.GetQueuedNames()),
              (Names{"images/bg.png.old?fast", "images/bg.png?fast", "images/zoo.png"}));
}

TEST_F(AssetLoaderTest, PruningDropsTheFramesOfAnimationDescriptions) {
    const struct {
        Names names;
        Names kept;
    } cases[] = {
        {{"anims/walk.xml", "anims/walk01.png", "anims/walk02.png", "anims/walkway.png", "anims/run.png"},
         {"anims/run.png", "anims/walk.xml"}},
        {{"a/b.xml", "a/b.xml2", "a/bc.xml", "a/bc1.png", "a/c.png"}, {"a/b.xml", "a/c.png"}},
        {{"a/walk.xml?slow", "a/walk01.png"}, {"a/walk.xml?slow", "a/walk01.png"}},
        {{"a.xml", ".xml"}, {".xml"}},
        {{"x.png"}, {"x.png"}},
    };
    for (const auto& c : cases) {
        TAssetLoader::TNameSet set;
        for (const std::string& name : c.names) set.insert(name.c_str());
        TAssetLoader::PruneAnimationFrames(set);
        EXPECT_EQ(ToNames(set), c.kept) << c.names.front();
    }
}

TEST_F(AssetLoaderTest, StartCreatesTheQueuedAssetsAndTheLoaderKeepsThem) {
    Script("loaders/start.lua",
           "desc = { 'anims/', Start, 'sounds/', function() SetFlags('packed/', 'slow') end, 'packed/sub/' }");
    std::unique_ptr<TAssetLoader> loader(new TAssetLoader());
    ASSERT_TRUE(loader->RunScript("loaders/start.lua", "desc"));
    // The description started what it had collected before "Start".
    EXPECT_EQ(AssetNames(*loader), (Names{"anims/run.tst", "anims/walk.xml"}));
    EXPECT_EQ(ToNames(loader->GetQueuedNames()), (Names{"packed/sub/p2.png?slow", "sounds/click.ogg"}));
    EXPECT_TRUE(LogCapture::Get().empty());
    loader->Start();
    EXPECT_TRUE(loader->GetQueuedNames().empty());
    // walk.xml keeps its frames (and walkway.png) out; the sound has no kind.
    EXPECT_EQ(AssetNames(*loader), (Names{"anims/run.tst", "anims/walk.xml", "packed/sub/p2.png?slow"}));
    EXPECT_EQ(LogCapture::Get(), Names{"TAssetLoader Failed to load sounds/click.ogg"});

    // Queued without waiting: the loader thread loads them.
    for (const boost::shared_ptr<TAsset>& asset : loader->GetAssets()) {
        const boost::shared_ptr<TTestAsset> test = TAsset::GetCast<TTestAsset>(asset);
        EXPECT_TRUE(WaitUntil([&] { return test->mLoads.load() == 1; })) << test->mName;
        EXPECT_TRUE(test->mOnLoaderThread.load()) << test->mName;
    }
    // Deleting the loader lets them go, once the loader thread has given up
    // its own references.
    const int destroyed = TTestAsset::sDestroyed.load();
    loader.reset();
    EXPECT_TRUE(WaitUntil([&] {
        mWorld->Manager().ServiceLoader();
        return TTestAsset::sDestroyed.load() == destroyed + 3;
    }));
    EXPECT_FALSE(mWorld->Manager().FindAsset("anims/walk.xml"));
}

TEST_F(AssetLoaderTest, RunningADescriptionAgainGivesTheCachedAssets) {
    Script("loaders/again.lua", "runs = (runs or 0) + 1\ndesc = { 'images/menu/', 'packed/' }");
    TAssetLoader loader;
    ASSERT_TRUE(loader.RunScript("loaders/again.lua", "desc"));
    loader.Start();
    const std::vector<boost::shared_ptr<TAsset>> first = loader.GetAssets();
    ASSERT_EQ(first.size(), 5u);

    // The same loader queues the names again and holds each asset twice.
    ASSERT_TRUE(loader.RunScript("loaders/again.lua", "desc"));
    EXPECT_EQ(loader.GetQueuedNames().size(), 5u);
    loader.Start();
    ASSERT_EQ(loader.GetAssets().size(), 10u);
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(loader.GetAssets()[i + 5], first[i]) << i;

    TAssetLoader other;
    ASSERT_TRUE(other.RunScript("loaders/again.lua", "desc"));
    other.Start();
    EXPECT_EQ(other.GetAssets(), first);
    EXPECT_TRUE(LogCapture::Get().empty());
}

TEST_F(AssetLoaderTest, FailuresAreReportedAndKeepWhatWasCollected) {
    Script("loaders/fail.lua",
           "notatable = 'images/'\n"
           "broken = { 'images/menu/', function() error('broken description') end, 'packed/' }\n"
           "badmask = { 'images/zoo.png', true, 'packed/' }\n"
           "direct = { function() _AddFiles('images/', false, true) _AddFiles('images/menu/', true, false) end }");
    Script("loaders/syntax.lua", "desc = {");
    Script("loaders/raises.lua", "desc = {} error('raised at load')");
    Script("loaders/waits.lua", "desc = { 'images/zoo.png' } return function() coroutine.yield() end");
    const struct {
        const char* file;
        const char* table;
        bool result;
        Names queued;
        const char* logged;
    } cases[] = {
        {"loaders/none.lua", "desc", false, {}, "TAssetLoader: the loader script loaders/none.lua did not run"},
        {"loaders/syntax.lua", "desc", false, {}, "Lua error: loaders/syntax.lua:1: unexpected symbol near '<eof>'"},
        {"loaders/raises.lua", "desc", false, {}, "Failed to run script loaders/raises.lua: 2"},
        {"loaders/fail.lua", "notatable", false, {}, "TAssetLoader: notatable in loaders/fail.lua is not a table"},
        {"loaders/fail.lua", "absent", false, {}, "TAssetLoader: absent in loaders/fail.lua is not a table"},
        {"loaders/fail.lua", "", true, {}, nullptr},
        {"loaders/fail.lua",
         "broken",
         true,
         {"images/menu/a.png", "images/menu/b.png", "images/menu/deep/c.png"},
         "broken description"},
        {"loaders/fail.lua", "badmask", true, {"images/zoo.png"}, "Lua error: a description holds masks, functions and tables, not a boolean value"},
        // A loader script left waiting as a coroutine still gives its table.
        {"loaders/waits.lua", "desc", true, {"images/zoo.png"}, nullptr},
        // The bound functions themselves, as the support chunk uses them.
        {"loaders/fail.lua", "direct", true, {"images/bg.png", "images/menu/deep/c.png", "images/zoo.png"},
         nullptr},
    };
    for (const auto& c : cases) {
        LogCapture::Clear();
        TAssetLoader loader;
        EXPECT_EQ(loader.RunScript(c.file, c.table), c.result) << c.file << " " << c.table;
        EXPECT_EQ(ToNames(loader.GetQueuedNames()), c.queued) << c.file << " " << c.table;
        const Names log = LogCapture::Get();
        if (!c.logged) {
            EXPECT_TRUE(log.empty()) << c.table << ": " << (log.empty() ? "" : log.front());
            continue;
        }
        bool found = false;
        for (const std::string& line : log) found = found || line.find(c.logged) != std::string::npos;
        EXPECT_TRUE(found) << c.table << ": " << c.logged;
    }
}
