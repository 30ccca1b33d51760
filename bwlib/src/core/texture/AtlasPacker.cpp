/*
 * Packs images into an atlas page by cutting the page into a binary tree of rectangles, each leaf
 * either free or holding one image. InitialAtlasPageSize guesses a page from the total area;
 * FitAtlasPage then packs, grows the page and packs again until everything fits or the height
 * reaches its limit. The result lives in the images themselves, as rect and rotated, and in their
 * order in the vector; the tree lasts for one trial and does not own the images.
 */
#include "core/texture/AtlasPacker.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace KS50 {

namespace {

// The twelfth root of two: a failed trial grows the page by a semitone.
constexpr double kGrowFactor = 1.0594630943592953;

uint32_t Extent(int32_t from, int32_t to) { return uint32_t(to - from); }

// The sort key pair of an image.
void PackKey(const TImageInfo* image, uint32_t* major, uint32_t* minor) {
    // An image that may turn ranks by its longer side however it lies: 30x70 and 70x30 both give
    // 70, 30. One that may not ranks by its height first.
    const uint32_t w = uint32_t(image->Width());
    const uint32_t h = uint32_t(image->Height());
    if (image->norotate) {
        *major = h;
        *minor = w;
    } else {
        *major = std::max(w, h);
        *minor = std::min(w, h);
    }
}

// Splits a leaf into two children with a one-pixel gap between them; false
// when the leaf is narrower (vertical) or lower (horizontal) than at.
bool Split(TPackNode* node, bool vertical, uint32_t at) {
    const uint32_t extent = vertical ? Extent(node->x0, node->x1) : Extent(node->y0, node->y1);
    // An extent equal to at would leave the second child an extent of -1, which Extent reads as a
    // huge number. PackRect takes exact fits before it cuts, so its cuts leave the second child 0
    // or more.
    if (extent < at) return false;
    const int32_t s = int32_t(at);
    if (vertical) {
        node->first = new TPackNode(node->x0, node->y0, node->x0 + s, node->y1);
        node->second = new TPackNode(node->x0 + s + 1, node->y0, node->x1, node->y1);
    } else {
        node->first = new TPackNode(node->x0, node->y0, node->x1, node->y0 + s);
        node->second = new TPackNode(node->x0, node->y0 + s + 1, node->x1, node->y1);
    }
    return true;
}

TPackNode* Take(TPackNode* leaf, TImageInfo* image, bool rotated) {
    leaf->image = image;
    image->rect = TRect(leaf->x0, leaf->y0, leaf->x1, leaf->y1);
    image->rotated = rotated;
    return leaf;
}

// a * 6 / 10 without overflow for any page extent.
uint32_t SixTenths(uint32_t a) { return uint32_t(uint64_t(a) * 6 / 10); }

}  // namespace

void TImageInfo::Unrotate() {
    if (!rotated) return;
    // Swaps the axes, so a turned 70x30 box is 30x70 again. The position is mirrored too and means
    // nothing until the next packing.
    rect = TRect(rect.top, rect.left, rect.bottom, rect.right);
    rotated = false;
}

TPackNode::~TPackNode() {
    // Iterative: a long strip of placements makes a deep tree.
    std::vector<TPackNode*> pending;
    if (first) pending.push_back(first);
    if (second) pending.push_back(second);
    // Children are unhooked before a node is deleted, so the nested destructor finds none and does
    // not recurse.
    first = second = nullptr;
    while (!pending.empty()) {
        TPackNode* node = pending.back();
        pending.pop_back();
        if (node->first) pending.push_back(node->first);
        if (node->second) pending.push_back(node->second);
        node->first = node->second = nullptr;
        delete node;
    }
}

bool ComparePackKey(const TImageInfo* a, const TImageInfo* b) {
    uint32_t aMajor = 0, aMinor = 0, bMajor = 0, bMinor = 0;
    PackKey(a, &aMajor, &aMinor);
    PackKey(b, &bMajor, &bMinor);
    return aMajor < bMajor || (aMajor == bMajor && aMinor < bMinor);
}

// Walks down to a free leaf and cuts it until one piece has exactly the image's size, which takes
// at most two cuts. A turnable 30x70 image in a 100x100 page cuts off a 70x100 column, then a
// 70x30 piece at its top, and is placed there rotated.
TPackNode* PackRect(TPackNode* node, TImageInfo* image) {
    if (!image) return nullptr;
    const uint32_t w = uint32_t(image->Width());
    const uint32_t h = uint32_t(image->Height());
    const bool rotatable = !image->norotate;
    const uint32_t longSide = w >= h ? w : h;
    const uint32_t shortSide = w >= h ? h : w;

    while (node) {
        const uint32_t nw = Extent(node->x0, node->x1);
        const uint32_t nh = Extent(node->y0, node->y1);
        // For a turnable image this tests the long side alone; a short side that does not fit is
        // caught later, by Split.
        if (rotatable ? (longSide > nw && longSide > nh) : (w > nw || h > nh)) return nullptr;

        if (node->first) {
            if (TPackNode* leaf = PackRect(node->first, image)) return leaf;
            node = node->second;
            continue;
        }
        if (node->image) return nullptr;
        if (w == nw && h == nh) return Take(node, image, false);

        bool vertical = false;
        uint32_t at = 0;
        if (!rotatable) {
            // Cuts across the axis with more room to spare, so the larger remainder stays in one
            // piece: 20x30 in 100x50 has 80 and 20 spare, so a 20-wide column goes first.
            vertical = nw - w > nh - h;
            at = vertical ? w : h;
        } else if (w == nh && h == nw) {
            return Take(node, image, true);
        } else if (longSide == nw) {
            vertical = false;
            at = shortSide;
        } else if (longSide == nh) {
            vertical = true;
            at = shortSide;
        } else if (longSide < nw && longSide > SixTenths(nw)) {
            vertical = true;
            at = longSide;
        } else if (longSide < nh && longSide > SixTenths(nh)) {
            vertical = false;
            at = longSide;
        } else {
            // The image is short against both sides, so a strip as thick as its long side comes
            // off the leaf's longer axis, leaving the strip free for similar images beside it.
            vertical = !(nw < nh);
            at = longSide;
        }
        if (!Split(node, vertical, at)) return nullptr;
        node = node->first;
    }
    return nullptr;
}

void CollectPacked(const TPackNode* node, std::vector<TImageInfo*>& out) {
    std::vector<const TPackNode*> pending;
    if (node) pending.push_back(node);
    while (!pending.empty()) {
        const TPackNode* current = pending.back();
        pending.pop_back();
        if (current->image) out.push_back(current->image);
        // The second child is pushed first so that the first is popped first.
        if (current->second) pending.push_back(current->second);
        if (current->first) pending.push_back(current->first);
    }
}

// Reorders images: the placed ones first, in tree order, then those that found no room; null
// entries are dropped. FitAtlasPage relies on that split at the returned count.
int PackAtlasImages(const TRect& page, std::vector<TImageInfo*>& images) {
    TPackNode root(page.left, page.top, page.right, page.bottom);
    std::vector<TImageInfo*> order;
    order.reserve(images.size());
    for (TImageInfo* image : images) {
        if (image) order.push_back(image);
    }
    // Largest first; among equal keys the earlier image goes first.
    std::stable_sort(order.begin(), order.end(),
                     [](const TImageInfo* a, const TImageInfo* b) { return ComparePackKey(b, a); });

    std::vector<TImageInfo*> leftovers;
    for (TImageInfo* image : order) {
        if (!PackRect(&root, image)) leftovers.push_back(image);
    }
    images.clear();
    CollectPacked(&root, images);
    const int placed = int(images.size());
    images.insert(images.end(), leftovers.begin(), leftovers.end());
    return placed;
}

bool InitialAtlasPageSize(const std::vector<TImageInfo*>& images, int maxSide, int* width, int* height) {
    uint64_t area = 0;
    uint32_t longest = 0;
    for (const TImageInfo* image : images) {
        if (!image) continue;
        const uint32_t w = uint32_t(image->Width());
        const uint32_t h = uint32_t(image->Height());
        area += uint64_t(w) * h;
        longest = std::max(longest, std::max(w, h));
    }
    if (longest == 0) return false;

    // Three 100x50 images cover 15000 pixels: the side is 122, the width 128 and the height 15000
    // / 128 = 117, before the minimum applies.
    uint64_t side = uint64_t(std::sqrt(double(area)) + 0.5);
    if (side <= longest) side = longest;
    uint64_t w = 2;
    while (w < side) w <<= 1;
    uint64_t h = area / w;
    if (w > uint64_t(maxSide)) w = h = uint64_t(maxSide);
    *width = int(std::max<uint64_t>(w, kAtlasMinPageSide));
    *height = int(std::max<uint64_t>(h, kAtlasMinPageSide));
    return true;
}

void GrowAtlasPage(int maxSide, int* width, int* height) {
    // The shorter side grows, the width when both are equal: 128x117 becomes 128x124, then
    // 128x131, then 136x131.
    int* side = *height < *width ? height : width;
    // At least a pixel, so that a tiny trial still gets somewhere.
    const int grown = std::max(int(double(*side) * kGrowFactor + 0.5), *side + 1);
    *side = std::min(grown, maxSide);
}

int FitAtlasPage(std::vector<TImageInfo*>& images, int maxSide, int* width, int* height,
                 const std::function<bool()>& stopping, std::vector<TPoint>* trials) {
    for (;;) {
        if (stopping && stopping()) return -1;
        if (trials) trials->emplace_back(*width, *height);
        const int placed = PackAtlasImages(TRect(0, 0, *width, *height), images);
        // At the height limit the count may be below the size of images; those left over stay at
        // the end for the caller.
        if (placed == int(images.size()) || *height >= maxSide) return placed;
        GrowAtlasPage(maxSide, width, height);
        // Turned images must get their own sides back before the next trial, since Take sets
        // rotated afresh relative to the sides it is given. Only the placed ones can be turned
        // here.
        for (int i = 0; i < placed; ++i) images[size_t(i)]->Unrotate();
    }
}

}  // namespace KS50
