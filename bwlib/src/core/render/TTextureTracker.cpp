#include "core/render/TTextureTracker.h"

#include <algorithm>
#include <limits>

#include "core/foundation/TPlatform.h"
#include "core/texture/TAnimatedTexture.h"
#include "core/texture/TProxyTexture.h"
#include "core/texture/TSurfaceTexture.h"
#include "core/texture/TTexture.h"

namespace KS50 {

namespace {

// Sums saturate: with a small budget every touch of a big texture counts, and
// a busy frame would otherwise run past 2 GiB.
int32_t SaturatingAdd(int32_t a, int32_t b) {
    const int64_t sum = int64_t{a} + int64_t{b};
    return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(sum, std::numeric_limits<int32_t>::min()),
                                                  std::numeric_limits<int32_t>::max()));
}

template <class A, class B>
bool SameOwner(const A& a, const B& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

TTextureTracker::~TTextureTracker() = default;

TTextureTracker* TTextureTracker::GetInstance() {
    // Never deleted: the renderer's teardown may run late in the exit and
    // still reset it.
    static TTextureTracker* const instance = new TTextureTracker();
    return instance;
}

void TTextureTracker::BeginFrame() {
    const int32_t budget = TPlatform::GetConfig("virtualvram", str()).toInt();
    if (budget != mBudget) {
        mBudget = budget;
        Reset();
    }
    mFrameTotal = 0;
}

void TTextureTracker::Reset() {
    mTrackedBytes = 0;
    mIndex.clear();
    mRecency.clear();
}

boost::shared_ptr<TTexture> TTextureTracker::ResolveImage(const boost::shared_ptr<TTexture>& texture) {
    if (!texture) return texture;
    if (TAsset::GetCast<TSurfaceTexture>(texture)) return texture;
    boost::shared_ptr<TTexture> resolved = texture;
    if (const boost::shared_ptr<TAnimatedTexture> animated = TAsset::GetCast<TAnimatedTexture>(resolved))
        resolved = animated->GetCurrentFrameTexture();
    if (const boost::shared_ptr<TProxyTexture> member = TAsset::GetCast<TProxyTexture>(resolved))
        resolved = member->GetSource();
    if (TAsset::GetCast<TSurfaceTexture>(resolved)) return resolved;
    return boost::shared_ptr<TTexture>();
}

int32_t TTextureTracker::ImageBytes(const boost::shared_ptr<TTexture>& image) {
    if (!image) return 0;
    int width = 0;
    int height = 0;
    image->GetStorageSize(width, height);
    if (width <= 0 || height <= 0) return 0;
    const int64_t bytes = int64_t{width} * int64_t{height} * 4;
    return static_cast<int32_t>(std::min<int64_t>(bytes, std::numeric_limits<int32_t>::max()));
}

void TTextureTracker::Touch(const boost::shared_ptr<TTexture>& texture) {
    if (!texture) return;
    const boost::shared_ptr<TTexture> image = ResolveImage(texture);

    // The usual case: the same image as the last touch, already at the back.
    if (!mRecency.empty() && SameOwner(mRecency.back().texture, image)) return;

    const TIndex::iterator found = mIndex.find(boost::weak_ptr<TTexture>(image));
    if (found != mIndex.end()) {
        // Moved with the size it was counted with, so the tracked bytes stay
        // the sum of the list.
        mRecency.splice(mRecency.end(), mRecency, found->second);
        return;
    }

    const int32_t size = ImageBytes(image);
    mRecency.push_back(TEntry{boost::weak_ptr<TTexture>(image), size});
    mIndex.emplace(mRecency.back().texture, std::prev(mRecency.end()));
    mFrameTotal = SaturatingAdd(mFrameTotal, size);
    mTrackedBytes = SaturatingAdd(mTrackedBytes, size);
    while (mTrackedBytes > mBudget && !mRecency.empty()) {
        const TEntry& oldest = mRecency.front();
        mTrackedBytes -= oldest.size;
        mIndex.erase(oldest.texture);
        mRecency.pop_front();
    }
}

}  // namespace KS50
