#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/foundation/TRect.h"

namespace KS50 {

// One picture to place on an atlas page. Before packing only the size of rect
// counts; after it rect is the place on the page (right and bottom
// exclusive) and rotated tells whether the picture lies turned by 90 degrees.
struct TImageInfo {
    TImageInfo() = default;
    TImageInfo(int width, int height, bool noRotate = false)
        : rect(0, 0, width, height), norotate(noRotate) {}
    virtual ~TImageInfo() = default;

    int Width() const { return rect.Width(); }
    int Height() const { return rect.Height(); }
    // Takes back a turned placement, so that the next trial starts from the
    // picture's own size.
    void Unrotate();

    TRect rect;
    bool rotated = false;
    bool norotate = false;
};

// A node of the packing tree: a leaf holds at most one picture, an inner
// node's two children split its area. Deleting a node deletes its subtree.
struct TPackNode {
    TPackNode() = default;
    TPackNode(int32_t left, int32_t top, int32_t right, int32_t bottom)
        : x0(left), y0(top), x1(right), y1(bottom) {}
    ~TPackNode();
    TPackNode(const TPackNode&) = delete;
    TPackNode& operator=(const TPackNode&) = delete;

    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    TPackNode* first = nullptr;
    TPackNode* second = nullptr;
    TImageInfo* image = nullptr;
};

// Places what fits of images on page, largest first, leaving one free pixel
// after every picture. Afterwards images holds the placed pictures first (in
// tree order) and then those that did not fit (in the order they failed);
// returns how many were placed.
int PackAtlasImages(const TRect& page, std::vector<TImageInfo*>& images);
// Inserts one picture below node; the leaf that took it, or null.
TPackNode* PackRect(TPackNode* node, TImageInfo* image);
// The packing order: by (longest side, shortest side), or by (height, width)
// for a picture that may not be turned.
bool ComparePackKey(const TImageInfo* a, const TImageInfo* b);
// Appends the pictures of the tree, each node's own before its first subtree
// and that before its second.
void CollectPacked(const TPackNode* node, std::vector<TImageInfo*>& out);

// Page sides stay within [kAtlasMinPageSide, maxSide].
constexpr int kAtlasMinPageSide = 32;

// The first trial page for images: about square, a power of two wide, and as
// high as their total area needs. False, with nothing set, when every picture
// is empty.
bool InitialAtlasPageSize(const std::vector<TImageInfo*>& images, int maxSide, int* width, int* height);
// The next trial after one that left pictures over: the shorter side (the
// width on a tie) grows by the twelfth root of two, up to maxSide.
void GrowAtlasPage(int maxSide, int* width, int* height);

// Packs images into growing trial pages, starting from width x height, until
// all fit or the page is maxSide high; width and height end as the last
// trial's. Returns the number placed (first in images, as PackAtlasImages
// leaves them), or -1 when stopping() said so before a trial. Each trial's
// size is appended to trials when given.
int FitAtlasPage(std::vector<TImageInfo*>& images, int maxSide, int* width, int* height,
                 const std::function<bool()>& stopping = nullptr, std::vector<TPoint>* trials = nullptr);

}  // namespace KS50
