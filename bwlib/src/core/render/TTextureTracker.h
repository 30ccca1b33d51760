#pragma once

#include <boost/shared_ptr.hpp>
#include <boost/smart_ptr/owner_less.hpp>
#include <boost/weak_ptr.hpp>
#include <cstdint>
#include <list>
#include <map>

namespace KS50 {

class TTexture;

// Measures texture thrash: the bytes of texture images a frame would have to
// bring into video memory if that memory held only the most recently used
// "virtualvram" bytes of textures. It simulates that memory as a
// least-recently-used list and only keeps accounts; textures are never
// touched. Main thread only, under the renderer mutex.
class TTextureTracker {
public:
    TTextureTracker() = default;
    virtual ~TTextureTracker();
    TTextureTracker(const TTextureTracker&) = delete;
    TTextureTracker& operator=(const TTextureTracker&) = delete;

    // Created on first use; lives until the process exits.
    static TTextureTracker* GetInstance();

    // Re-reads the budget (a change starts a new simulation) and zeroes the
    // frame total.
    virtual void BeginFrame();
    // The texture's image is in use. Animated textures count their current
    // frame, atlas members their page; anything without an image of its own
    // counts as one empty entry of size 0.
    virtual void Touch(const boost::shared_ptr<TTexture>& texture);
    // Bytes counted since BeginFrame.
    virtual int32_t GetFrameTotal() const { return mFrameTotal; }
    virtual void Reset();

    int32_t GetBudget() const { return mBudget; }
    int32_t GetTrackedBytes() const { return mTrackedBytes; }
    int GetTrackedCount() const { return static_cast<int>(mIndex.size()); }

    // The texture whose image texture draws from (empty when it has none),
    // and that image's storage size in bytes.
    static boost::shared_ptr<TTexture> ResolveImage(const boost::shared_ptr<TTexture>& texture);
    static int32_t ImageBytes(const boost::shared_ptr<TTexture>& image);

private:
    struct TEntry {
        // Weak, so the tracker never keeps a texture alive; a dead one can
        // still be found by its ownership record.
        boost::weak_ptr<TTexture> texture;
        int32_t size;
    };
    using TRecency = std::list<TEntry>;
    using TIndex =
        std::map<boost::weak_ptr<TTexture>, TRecency::iterator, boost::owner_less<boost::weak_ptr<TTexture>>>;

    // Least recently used at the front.
    TRecency mRecency;
    TIndex mIndex;
    int32_t mTrackedBytes = 0;
    int32_t mBudget = 0;
    int32_t mFrameTotal = 0;
};

}  // namespace KS50
