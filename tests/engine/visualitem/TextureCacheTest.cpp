/*
 * Exercises the static texture cache: a key is loaded once while it stays cached, a purge drops
 * entries nobody else holds, and GetCachedTexture finds an entry by its two paths joined. The
 * fixture's Load plays the screen, testing the cache first and counting misses. The table cases
 * run in turn on one fixture, so the loop zeroes the counter and destroys the cache around them.
 * Within a case, the shared pointers held as locals decide what the purge may drop.
 */
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <string>
#include <vector>

#include "engine/visualitem/DynamicTexture.h"
#include "engine/visualitem/TextureCache.h"
#include "support/StubTexture.h"

using namespace lantern_works;
using boost::shared_ptr;
using KS50::TTexture;

namespace {

class TextureCacheTest : public ::testing::Test {
public:
    void TearDown() override { TextureCache::Destroy(); }

    // What a screen does for a file: the cached texture, or a new one put in
    // the cache. Counts the loads.
    shared_ptr<TTexture> Load(const char* key) {
        if (!TextureCache::Contains(key)) {
            ++loads;
            TextureCache::Insert(key, boost::make_shared<StubTexture>(8, 8));
        }
        return TextureCache::Find(key);
    }
    int loads = 0;
};

}  // namespace

TEST_F(TextureCacheTest, SharesTexturesWhileTheyAreHeldAndDropsThemOnPurge) {
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain pointer, so the fixture has to come in as
        // an argument.
        void (*run)(TextureCacheTest& test);
    };
    const Case cases[] = {
        {"two screens sharing a key load once",
         [](TextureCacheTest& t) {
             shared_ptr<TTexture> first = t.Load("room/wall.png");
             shared_ptr<TTexture> second = t.Load("room/wall.png");
             EXPECT_EQ(first, second);
             EXPECT_EQ(t.loads, 1);
         }},
        {"the next purge drops what nobody holds; a screen still showing keeps its own",
         [](TextureCacheTest& t) {
             shared_ptr<TTexture> a = t.Load("gone.png");
             shared_ptr<TTexture> b = t.Load("gone.png");
             shared_ptr<TTexture> shown = t.Load("shown.png");
             a.reset();
             b.reset();
             EXPECT_TRUE(TextureCache::Contains("gone.png"));  // until the purge
             TextureCache::Purge();
             EXPECT_FALSE(TextureCache::Contains("gone.png"));
             EXPECT_EQ(TextureCache::Find("shown.png"), shown);
             // Both gone.png and shown.png missed once; the purged key misses again, which makes
             // three.
             t.Load("gone.png");
             EXPECT_EQ(t.loads, 3);
         }},
        {"a second insert keeps the first texture",
         [](TextureCacheTest& t) {
             shared_ptr<TTexture> first = t.Load("a.png");
             TextureCache::Insert("a.png", boost::make_shared<StubTexture>(4, 4));
             EXPECT_EQ(TextureCache::Find("a.png"), first);
         }},
        {"a file with and without an alpha file gives two keys and two textures",
         [](TextureCacheTest& t) {
             shared_ptr<TTexture> plain = t.Load("a.png");
             // The second key is the file name with the alpha file's name appended, without a
             // separator.
             shared_ptr<TTexture> masked = t.Load("a.pnga_alpha.png");
             EXPECT_NE(plain, masked);
             EXPECT_EQ(TextureCache::GetInstance().size(), 2u);
         }},
        {"an empty entry goes with the purge; clear drops everything",
         [](TextureCacheTest& t) {
             shared_ptr<TTexture> held = t.Load("held.png");
             TextureCache::Insert("empty", shared_ptr<TTexture>());
             TextureCache::Purge();
             EXPECT_FALSE(TextureCache::Contains("empty"));
             EXPECT_TRUE(TextureCache::Contains("held.png"));
             // Unlike the purge, clearing ignores holders: the local pointer still keeps the
             // texture alive, but its key is gone.
             TextureCache::Clear();
             EXPECT_TRUE(TextureCache::GetInstance().empty());
             EXPECT_FALSE(TextureCache::Find("held.png"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loads = 0;
        c.run(*this);
        TextureCache::Destroy();
    }
}

TEST_F(TextureCacheTest, CachedTexturesAreSharedWithoutAskingTheEngine) {
    shared_ptr<TTexture> texture = boost::make_shared<StubTexture>(8, 8);
    TextureCache::Insert("pics/a.pngpics/a_alpha.png", texture);
    // The entry is found under the first path directly followed by the second, whichever value the
    // flag has.
    EXPECT_EQ(GetCachedTexture("pics/a.png", "pics/a_alpha.png", true, "a.png"), texture);
    EXPECT_EQ(GetCachedTexture("pics/a.png", "pics/a_alpha.png", false, "a.png"), texture);
    // The pointers returned above were temporaries that died with their statements, so they add
    // nothing to the count.
    EXPECT_EQ(texture.use_count(), 2);  // the test and the cache
}
