#pragma once

#include <atomic>
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <deque>
#include <list>
#include <utility>
#include <vector>

#include "core/assets/TAsset.h"
#include "core/foundation/TMutex.h"
#include "core/foundation/TRect.h"
#include "core/foundation/str.h"
#include "core/texture/AtlasPacker.h"

namespace KS50 {

class TTexture;
class TSurfaceTexture;
class TAnimatedTexture;

// A picture to place on a page: a member texture, or one frame of an
// animated texture, with the rectangle of its source it shows.
struct TTextureImageInfo : TImageInfo {
    boost::shared_ptr<TTexture> source;
    // (0, 0, 0, 0) means the whole source.
    TRect sourceRect;
    // The member's proxy is registered under this name, less the loading options.
    str name;
};

// What an atlas builds from and into. The build runs on the loader thread
// under the build mutex; the progress counts are read without it.
class TTextureAtlasData {
public:
    TTextureAtlasData() = default;
    ~TTextureAtlasData();
    TTextureAtlasData(const TTextureAtlasData&) = delete;
    TTextureAtlasData& operator=(const TTextureAtlasData&) = delete;

    // The whole build; false when it was stopped or failed.
    bool Process();
    // Turns the pending textures and animations into pending images.
    void BuildTextures();
    // Makes one page from what fits of the pending images; the rest stay
    // pending. False when the build cannot go on (stopped, or no page could
    // be made).
    bool BuildPage();

    // Copies source rectangle of the source into place of the page turned by
    // 90 degrees counter-clockwise: the source's top row becomes the place's
    // left column, read from the bottom up. Bad rectangles are logged and
    // clipped.
    static void CopyPixelsRotated(const TRect& place, const boost::shared_ptr<TTexture>& page,
                                  const TRect& sourceRect, const boost::shared_ptr<TTexture>& source);
    // The same into pixels of a page locked by the caller.
    static void WriteTurned(const TRect& place, uint32_t* page, int pagePitch, int pageWidth, int pageHeight,
                            const TRect& sourceRect, const boost::shared_ptr<TTexture>& source);
    // Logs and clamps a source rectangle that reaches outside its source.
    static void ValidateImageInfo(TTextureImageInfo* image);

    std::deque<boost::shared_ptr<TTexture>> pendingTextures;
    std::deque<boost::shared_ptr<TAnimatedTexture>> pendingAnimations;
    std::vector<boost::shared_ptr<TAnimatedTexture>> keptAnimations;
    std::vector<boost::shared_ptr<TTexture>> memberProxies;
    // Owned.
    std::vector<TImageInfo*> pendingImages;
    // (placed image, frame sharing its source rectangle); the second is owned.
    std::list<std::pair<TTextureImageInfo*, TTextureImageInfo*>> duplicates;
    std::vector<boost::shared_ptr<TTexture>> pages;
    // One copy of each finished page, width x height pixels, for Reload.
    std::vector<std::vector<uint32_t>> savedPages;
    TMutex buildMutex;
    std::atomic<int32_t> totalSteps{0};
    std::atomic<int32_t> doneSteps{0};
    std::atomic<bool> membersAsked{false};

private:
    // Drops images no page can hold, with a logged line each.
    void DropOversizeImages();
    // Deletes an image and the duplicates of it that were waiting for its place.
    void DeleteImage(TImageInfo* image);
    // done += amount while done < total - margin.
    void AddDone(int amount, int margin);
};

// Packs a set of images into a few page textures and registers for every
// member a proxy showing its place, under the name the member was added
// under, so that TTexture::Get of that name draws from the page. The build
// runs on the loader thread as this asset's DoLoad.
class TTextureAtlas : public TAsset {
public:
    KS50_CLASS_ID

    // Makes a page of width x height, or nothing when it cannot be made now.
    using TPageCreator = boost::shared_ptr<TSurfaceTexture> (*)(int width, int height);

    TTextureAtlas();
    ~TTextureAtlas() override;

    const char* GetClassName() const override { return "TTextureAtlas"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override;
    void Unload() override;
    // Reloads every page and refills it from its saved copy.
    void Reload() override;
    bool DoLoad() override;
    // Done over total build steps once the members were asked for, else 0.
    virtual float GetProgress();

    // A new atlas registered under name; an empty name becomes
    // "atlas:<address>", also in the caller's string.
    static boost::shared_ptr<TTextureAtlas> Create(str& name);
    // Adds an animation description or an image as a member; a name that
    // names neither adds nothing.
    static void AddImage(const boost::shared_ptr<TTextureAtlas>& atlas, const str& name);
    // Queues the build, once; with wait the members are loaded first and the
    // call returns when the build has ended.
    static void LoadMembers(const boost::shared_ptr<TTextureAtlas>& atlas, bool wait);

    const str& GetName() const { return mName; }
    std::vector<boost::shared_ptr<TTexture>> GetPages();
    std::vector<boost::shared_ptr<TTexture>> GetMemberProxies();
    int GetSavedPageCount();

    // How long a page that cannot be made is retried before the build fails.
    static void SetPageRetryTime(int milliseconds);
    static int GetPageRetryTime();
    // Null restores the plain blank surface texture.
    static void SetPageCreator(TPageCreator creator);

private:
    str mName;
    TTextureAtlasData* mData;
};

}  // namespace KS50
