#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/texture/AtlasPacker.h"

using namespace KS50;

namespace {

constexpr int kMaxSide = 2048;

struct Size {
    int width;
    int height;
    bool norotate = false;
};

struct Place {
    // Index into the case's images.
    int image;
    TRect rect;
    bool rotated;
};

// Images made from sizes, owned here, handed out as the packer's pointers.
class Images {
public:
    explicit Images(const std::vector<Size>& sizes) {
        for (const Size& s : sizes) mOwned.emplace_back(new TImageInfo(s.width, s.height, s.norotate));
        for (const auto& image : mOwned) list.push_back(image.get());
    }
    int IndexOf(const TImageInfo* image) const {
        for (size_t i = 0; i < mOwned.size(); ++i) {
            if (mOwned[i].get() == image) return int(i);
        }
        return -1;
    }
    TImageInfo* operator[](size_t i) const { return mOwned[i].get(); }

    std::vector<TImageInfo*> list;

private:
    std::vector<std::unique_ptr<TImageInfo>> mOwned;
};

std::string Describe(const TRect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

}  // namespace

TEST(AtlasPacker, PlacesWhatFitsLargestFirstWithAGapAndListsTheRestAfter) {
    const struct {
        const char* label;
        TRect page;
        std::vector<Size> sizes;
        // The placed images in the order returned.
        std::vector<Place> placed;
        // The images left over, in the order returned after the placed ones.
        std::vector<int> leftovers;
    } cases[] = {
        {"three 100 x 100 on 256 x 117",
         TRect(0, 0, 256, 117),
         {{100, 100, false}, {100, 100, false}, {100, 100, false}},
         {{0, TRect(0, 0, 100, 100), false}, {1, TRect(101, 0, 201, 100), false}},
         {2}},
        {"three 100 x 100 on 256 x 208",
         TRect(0, 0, 256, 208),
         {{100, 100, false}, {100, 100, false}, {100, 100, false}},
         {{0, TRect(0, 0, 100, 100), false},
          {1, TRect(0, 101, 100, 201), false},
          {2, TRect(101, 0, 201, 100), false}},
         {}},
        {"600 x 20 on 1024 x 32",
         TRect(0, 0, 1024, 32),
         {{600, 20, false}},
         {{0, TRect(0, 0, 600, 20), false}},
         {}},
        // The larger one goes first, whatever the order given.
        {"60 x 190 turned beside 200 x 50",
         TRect(0, 0, 256, 256),
         {{60, 190, false}, {200, 50, false}},
         {{1, TRect(0, 0, 200, 50), false}, {0, TRect(0, 51, 190, 111), true}},
         {}},
        {"norotate 50 x 200 refused by 256 x 64", TRect(0, 0, 256, 64), {{50, 200, true}}, {}, {0}},
        {"50 x 200 turned into 256 x 64",
         TRect(0, 0, 256, 64),
         {{50, 200, false}},
         {{0, TRect(0, 0, 200, 50), true}},
         {}},
        {"exact fit", TRect(0, 0, 64, 32), {{64, 32, false}}, {{0, TRect(0, 0, 64, 32), false}}, {}},
        {"exact fit turned", TRect(0, 0, 64, 32), {{32, 64, false}}, {{0, TRect(0, 0, 64, 32), true}}, {}},
        // Keys compare unsigned: the norotate image sorts by its height.
        {"norotate sorts by height",
         TRect(0, 0, 128, 64),
         {{100, 10, true}, {20, 40, true}},
         {{1, TRect(0, 0, 20, 40), false}, {0, TRect(21, 0, 121, 10), false}},
         {}},
        {"too large either way",
         TRect(0, 0, 64, 64),
         {{65, 10, false}, {10, 10, false}},
         {{1, TRect(0, 0, 10, 10), false}},
         {0}},
        // A long side past six tenths of the node's width (60 of 100) splits
        // across the width; at six tenths the taller node splits across its
        // height and the image ends turned.
        {"61 x 10 on 100 x 200", TRect(0, 0, 100, 200), {{61, 10}}, {{0, TRect(0, 0, 61, 10), false}}, {}},
        {"60 x 10 on 100 x 200", TRect(0, 0, 100, 200), {{60, 10}}, {{0, TRect(0, 0, 10, 60), true}}, {}},
        // The same against six tenths of the height, on a wide node.
        {"61 x 10 on 200 x 100", TRect(0, 0, 200, 100), {{61, 10}}, {{0, TRect(0, 0, 10, 61), true}}, {}},
        {"60 x 10 on 200 x 100", TRect(0, 0, 200, 100), {{60, 10}}, {{0, TRect(0, 0, 60, 10), false}}, {}},
        // Short of both: a square node splits across its width, a node a
        // pixel taller across its height.
        {"50 x 10 on 100 x 100", TRect(0, 0, 100, 100), {{50, 10}}, {{0, TRect(0, 0, 50, 10), false}}, {}},
        {"50 x 10 on 100 x 101", TRect(0, 0, 100, 101), {{50, 10}}, {{0, TRect(0, 0, 10, 50), true}}, {}},
        // A norotate image with as much room left across as down splits
        // across the height first, which leaves the 35 x 9 strip below it;
        // a pixel more room across splits across the width instead.
        {"norotate 30 x 30 with equal room left",
         TRect(0, 0, 40, 40),
         {{30, 30, true}, {35, 9, true}},
         {{0, TRect(0, 0, 30, 30), false}, {1, TRect(0, 31, 35, 40), false}},
         {}},
        {"norotate 30 x 30 with a pixel more room across",
         TRect(0, 0, 41, 40),
         {{30, 30, true}, {35, 9, true}},
         {{0, TRect(0, 0, 30, 30), false}},
         {1}},
    };
    for (const auto& c : cases) {
        Images images(c.sizes);
        std::vector<TImageInfo*> list = images.list;
        const int placed = PackAtlasImages(c.page, list);
        ASSERT_EQ(placed, int(c.placed.size())) << c.label;
        ASSERT_EQ(list.size(), c.sizes.size()) << c.label;
        for (size_t i = 0; i < c.placed.size(); ++i) {
            const Place& want = c.placed[i];
            EXPECT_EQ(images.IndexOf(list[i]), want.image) << c.label << " #" << i;
            EXPECT_EQ(list[i]->rect, want.rect) << c.label << " #" << i << " at " << Describe(list[i]->rect);
            EXPECT_EQ(list[i]->rotated, want.rotated) << c.label << " #" << i;
        }
        for (size_t i = 0; i < c.leftovers.size(); ++i) {
            const TImageInfo* left = list[c.placed.size() + i];
            EXPECT_EQ(images.IndexOf(left), c.leftovers[i]) << c.label;
            // A leftover keeps its own size for the next trial.
            EXPECT_EQ(left->Width(), c.sizes[size_t(c.leftovers[i])].width) << c.label;
        }
    }
}

TEST(AtlasPacker, PackRectSplitsOnlyWhatItNeeds) {
    // An exact fit fills the root without a split.
    {
        TPackNode root(0, 0, 64, 32);
        TImageInfo image(64, 32);
        EXPECT_EQ(PackRect(&root, &image), &root);
        EXPECT_EQ(root.first, nullptr);
        EXPECT_EQ(root.image, &image);
        // A leaf that holds an image takes no other.
        TImageInfo other(1, 1);
        EXPECT_EQ(PackRect(&root, &other), nullptr);
    }
    // 600 x 20 on 1024 x 32: vertically at 600, then horizontally at 20.
    {
        TPackNode root(0, 0, 1024, 32);
        TImageInfo image(600, 20);
        TPackNode* leaf = PackRect(&root, &image);
        ASSERT_TRUE(root.first && root.second);
        EXPECT_EQ(TRect(root.first->x0, root.first->y0, root.first->x1, root.first->y1),
                  TRect(0, 0, 600, 32));
        EXPECT_EQ(TRect(root.second->x0, root.second->y0, root.second->x1, root.second->y1),
                  TRect(601, 0, 1024, 32));
        ASSERT_TRUE(root.first->first && root.first->second);
        EXPECT_EQ(leaf, root.first->first);
        EXPECT_EQ(TRect(root.first->second->x0, root.first->second->y0, root.first->second->x1,
                        root.first->second->y1),
                  TRect(0, 21, 600, 32));
        EXPECT_EQ(image.rect, TRect(0, 0, 600, 20));

        std::vector<TImageInfo*> collected;
        CollectPacked(&root, collected);
        EXPECT_EQ(collected, std::vector<TImageInfo*>{&image});
    }
    // A norotate image splits across the side with more room left.
    {
        TPackNode root(0, 0, 100, 40);
        TImageInfo image(30, 30, true);
        ASSERT_TRUE(PackRect(&root, &image));
        EXPECT_EQ(root.first->x1, 30);
        EXPECT_EQ(image.rect, TRect(0, 0, 30, 30));
        EXPECT_FALSE(image.rotated);
    }
}

TEST(AtlasPacker, ComparePackKeyOrdersByLongThenShortSideOrByHeightForNorotate) {
    const struct {
        Size a;
        Size b;
        bool less;
    } cases[] = {
        {{10, 50, false}, {60, 5, false}, true},    // longest 50 < 60
        {{50, 10, false}, {10, 50, false}, false},  // the same key either way
        {{50, 10, false}, {50, 11, false}, true},   // shortest decides
        {{200, 10, true}, {10, 20, true}, true},    // norotate: height 10 < 20
        {{10, 20, true}, {200, 10, true}, false},
        {{30, 40, true}, {31, 40, true}, true},  // equal height: width decides
        {{0, 0, false}, {1, 1, false}, true},
    };
    for (const auto& c : cases) {
        const TImageInfo a(c.a.width, c.a.height, c.a.norotate);
        const TImageInfo b(c.b.width, c.b.height, c.b.norotate);
        EXPECT_EQ(ComparePackKey(&a, &b), c.less)
            << c.a.width << "x" << c.a.height << " vs " << c.b.width << "x" << c.b.height;
    }
}

TEST(AtlasPacker, FirstTrialPageSizes) {
    const struct {
        const char* label;
        std::vector<Size> sizes;
        int width;
        int height;
    } cases[] = {
        {"three 100 x 100", {{100, 100}, {100, 100}, {100, 100}}, 256, 117},
        {"600 x 20", {{600, 20}}, 1024, 32},
        {"small raised to 32", {{3, 3}}, 32, 32},
        {"beyond the largest page", {{1500, 1500}, {1500, 1500}, {1500, 1500}}, 2048, 2048},
        {"empty ones count for nothing", {{0, 0}, {100, 100}}, 128, 78},
    };
    for (const auto& c : cases) {
        Images images(c.sizes);
        int width = 0, height = 0;
        ASSERT_TRUE(InitialAtlasPageSize(images.list, kMaxSide, &width, &height)) << c.label;
        EXPECT_EQ(width, c.width) << c.label;
        EXPECT_EQ(height, c.height) << c.label;
    }
    // Nothing but empty images: no page size at all.
    Images empty({{0, 0}, {0, 0}});
    int width = -1, height = -1;
    EXPECT_FALSE(InitialAtlasPageSize(empty.list, kMaxSide, &width, &height));
    EXPECT_EQ(width, -1);
}

TEST(AtlasPacker, ATrialThatLeavesImagesOverGrowsTheShorterSideBySemitones) {
    Images images({{100, 100}, {100, 100}, {100, 100}});
    int width = 0, height = 0;
    ASSERT_TRUE(InitialAtlasPageSize(images.list, kMaxSide, &width, &height));
    std::vector<TPoint> trials;
    EXPECT_EQ(FitAtlasPage(images.list, kMaxSide, &width, &height, nullptr, &trials), 3);
    std::vector<TPoint> expected;
    for (int h : {117, 124, 131, 139, 147, 156, 165, 175, 185, 196, 208}) expected.emplace_back(256, h);
    EXPECT_EQ(trials, expected);
    EXPECT_EQ(width, 256);
    EXPECT_EQ(height, 208);

    // The width grows once the height has caught up; both stop at the limit.
    const struct {
        int width, height, grownWidth, grownHeight;
    } steps[] = {
        {1024, 1034, 1085, 1034}, {256, 256, 271, 256}, {2048, 2000, 2048, 2048}, {2040, 2048, 2048, 2048}};
    for (const auto& s : steps) {
        int w = s.width, h = s.height;
        GrowAtlasPage(kMaxSide, &w, &h);
        EXPECT_EQ(w, s.grownWidth) << s.width << "x" << s.height;
        EXPECT_EQ(h, s.grownHeight) << s.width << "x" << s.height;
    }

    // A stop before a trial ends the fitting.
    int w = 256, h = 117;
    EXPECT_EQ(FitAtlasPage(images.list, kMaxSide, &w, &h, [] { return true; }), -1);
}

// Page after page as the builder makes them: each takes what fits on the
// largest page and the rest goes on.
TEST(AtlasPacker, ImagesBeyondOneLargestPageFillSeveralPages) {
    Images images(std::vector<Size>(9, Size{1000, 1000, false}));
    std::vector<TImageInfo*> pending = images.list;
    std::vector<int> perPage;
    std::vector<TPoint> sizes;
    while (!pending.empty() && perPage.size() < 10) {
        int width = 0, height = 0;
        ASSERT_TRUE(InitialAtlasPageSize(pending, kMaxSide, &width, &height));
        const int placed = FitAtlasPage(pending, kMaxSide, &width, &height);
        ASSERT_GT(placed, 0);
        for (int i = 0; i < placed; ++i) {
            const TRect& r = pending[size_t(i)]->rect;
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height);
        }
        perPage.push_back(placed);
        sizes.emplace_back(width, height);
        pending.erase(pending.begin(), pending.begin() + placed);
    }
    EXPECT_EQ(perPage, (std::vector<int>{4, 4, 1}));
    EXPECT_EQ(sizes, (std::vector<TPoint>{{2048, 2048}, {2048, 2048}, {1024, 1034}}));
}
