/*
 * Packs member images and animation frames into shared page textures and creates a proxy for each
 * placed picture, so that its name leads to a spot on a page. AddImage collects members,
 * LoadMembers queues the asset once, and DoLoad then runs Process, which turns members into
 * pending images and makes pages until none are pending. A page is assembled in a memory buffer,
 * uploaded in one go, and the buffer is kept so that Reload can refill the texture. The build
 * mutex is held for the whole of Process, so calls that take it wait for a running build; progress
 * uses atomics instead.
 */
#include "core/texture/TTextureAtlas.h"

#include <GL/gl.h>

#include <algorithm>
#include <boost/make_shared.hpp>
#include <chrono>
#include <cstring>
#include <map>
#include <tuple>

#include "core/assets/TAssetManager.h"
#include "core/assets/TLoader.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/TPlatform.h"
#include "core/render/TRenderer.h"
#include "core/texture/TAnimatedTexture.h"
#include "core/texture/TProxyTexture.h"
#include "core/texture/TSurfaceTexture.h"

namespace KS50 {

namespace {

// AddImage appends these options to look a member up and BuildPage takes the same ones off to name
// its proxy. Both sides must use the same list, or the proxy would not carry the name the member
// was added under.
const char* const kMemberOptions = "slow,proxyload";
const char* const kAnimationOptions = "slow,alpha,proxyload,keepsurface";
const char* const kProcessAborted = "TTextureAtlasData::Process: Error! Aborting the build!";

// Shared by every atlas and atomic, since a setter may run on one thread while the loader thread
// is building.
std::atomic<int> gPageRetryMs{10000};
std::atomic<TTextureAtlas::TPageCreator> gPageCreator{nullptr};

// Depends on the address alone, so Create and the destructor arrive at the same string without
// storing it: an atlas at 0x1f40 becomes "atlas:1f40".
str GeneratedName(const void* atlas) {
    return str::sprintf("atlas:%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(atlas)));
}

// Only a build on the loader thread itself is cut short: one that a waiting
// caller runs because the loader is gone has nothing to stop for.
bool LoaderStopping() {
    TLoader* loader = TLoader::GetInstance();
    return loader && loader->IsLoaderThread() && loader->IsStopRequested();
}

TMutex* RendererMutex() {
    TRenderer* renderer = TRenderer::PeekInstance();
    return renderer ? renderer->GetMutex() : nullptr;
}

boost::shared_ptr<TSurfaceTexture> MakePage(int width, int height) {
    // The pointer is loaded once and then called through the local, so a SetPageCreator(nullptr)
    // between the test and the call cannot turn it into a null call.
    if (TTextureAtlas::TPageCreator creator = gPageCreator.load()) return creator(width, height);
    // Not cleared: the page's pixels are uploaded whole once it is built.
    return TSurfaceTexture::CreateBlank(width, height, true, TSurfaceTexture::kBlankPlain, true, false);
}

// A page of width x height, retried every millisecond while it cannot be
// made, for a limited time: a page that never comes must not hold the loader,
// and everyone waiting on it, for ever. Empty when the time ran out or the
// loader is stopping.
boost::shared_ptr<TSurfaceTexture> CreatePage(int width, int height) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        boost::shared_ptr<TSurfaceTexture> page;
        {
            // The lock covers one attempt and is released before the sleep below, so that other
            // threads can use the renderer between attempts.
            TMutexLocker lock(RendererMutex());
            page = MakePage(width, height);
        }
        if (page) return page;
        if (LoaderStopping()) return page;
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        // Tested after an attempt, so a retry time of 0 still gives one try. The limit is read
        // again on each round, and a change made during the wait takes effect.
        if (waited.count() >= gPageRetryMs.load()) {
            LogLine(
                str::sprintf("TTextureAtlasData::BuildPage: no %d x %d page could be made in %d ms; the "
                             "build fails",
                             width, height, int(waited.count())));
            return page;
        }
        TPlatform::Sleep(1);
    }
}

// Copies source rectangle of the source into place of the page's pixels as
// it is; whatever of the rectangle the place cannot hold is cut off.
void WriteStraight(const TRect& place, uint32_t* page, int pageWidth, int pageHeight, const TRect& sourceRect,
                   const boost::shared_ptr<TTexture>& source) {
    uint32_t* from = nullptr;
    int fromPitch = 0;
    if (!source->Lock(&from, &fromPitch, 1)) return;
    // The narrowest of the three limits wins: a 16 pixel wide place at left 250 on a 256 pixel
    // wide page gets 6 columns. Only the page side is checked here; the source rectangle must
    // already lie inside its source, which BuildPage ensures by calling ValidateImageInfo first.
    const int columns = std::min({sourceRect.Width(), place.Width(), pageWidth - place.left});
    const int rows = std::min({sourceRect.Height(), place.Height(), pageHeight - place.top});
    if (place.left >= 0 && place.top >= 0) {
        for (int y = 0; y < rows; ++y) {
            // The clamp to 0 matters because a place beginning beyond the right edge gives a
            // negative column count, which would become a huge size once converted to size_t.
            std::memcpy(page + size_t(place.top + y) * size_t(pageWidth) + size_t(place.left),
                        from + size_t(sourceRect.top + y) * size_t(fromPitch) + size_t(sourceRect.left),
                        size_t(std::max(columns, 0)) * sizeof(uint32_t));
        }
    }
    source->Unlock();
}

// A page is built in memory and uploaded whole, as an image load uploads its
// picture: nothing is drawn into it on the loader's context and nothing read
// back for its saved copy.
void UploadPage(const boost::shared_ptr<TSurfaceTexture>& page, int width, int height,
                const std::vector<uint32_t>& pixels) {
    TTextureData* storage = page->GetStorage();
    if (!storage) return;
    TMutexLocker lock(RendererMutex());
    storage->Upload(width, height, pixels.data());
    // Other contexts see the upload only once it has reached the driver.
    TLoader* loader = TLoader::GetInstance();
    if (loader && loader->IsLoaderThread()) glFinish();
}

}  // namespace

// --- TTextureAtlasData ---------------------------------------------------------

TTextureAtlasData::~TTextureAtlasData() {
    TMutexLocker lock(buildMutex);
    for (TImageInfo* image : pendingImages) delete image;
    pendingImages.clear();
    for (auto& duplicate : duplicates) delete duplicate.second;
    duplicates.clear();
    savedPages.clear();
}

// Keeps the count below the total until Process ends. With a total of 10, a call with (1, 2) stops
// adding at 8 and one with (1, 1) at 9, so progress cannot read as complete while work remains. In
// these calls the amount never exceeds the margin, and a new call must keep to that.
void TTextureAtlasData::AddDone(int amount, int margin) {
    if (doneSteps.load() < totalSteps.load() - margin) doneSteps += amount;
}

// Also removes the duplicates entries that point at the image, since they would otherwise hold a
// dangling pointer. Proxies for those duplicates must therefore be made before this call. Null is
// accepted, which BuildPage relies on for images it has already handled. The caller must take the
// pointer out of its own list.
void TTextureAtlasData::DeleteImage(TImageInfo* image) {
    if (!image) return;
    for (auto it = duplicates.begin(); it != duplicates.end();) {
        if (it->first == image) {
            delete it->second;
            it = duplicates.erase(it);
        } else {
            ++it;
        }
    }
    TTextureImageInfo* info = static_cast<TTextureImageInfo*>(image);
    // The member texture's last reference must not die on the loader thread.
    if (info->source) {
        if (TAssetManager* manager = TAssetManager::GetInstance()) manager->DeferRelease(info->source);
    }
    delete info;
}

bool TTextureAtlasData::Process() {
    TMutexLocker lock(buildMutex);
    BuildTextures();
    // BuildTextures returns nothing when it is cut short, so the stop request has to be tested
    // again here before half a member list is packed.
    if (LoaderStopping()) {
        LogLine(kProcessAborted);
        return false;
    }
    DropOversizeImages();
    // Each successful BuildPage removes at least one image or empties the list, which is what
    // makes this loop end.
    while (!pendingImages.empty()) {
        if (!BuildPage()) {
            if (LoaderStopping()) LogLine(kProcessAborted);
            return false;
        }
        AddDone(2, 3);
        if (LoaderStopping()) {
            LogLine(kProcessAborted);
            return false;
        }
    }
    // Animations wait until the pages are done, because only then have the proxies for their
    // frames been created. Moving them to keptAnimations keeps them alive as long as the atlas
    // data.
    while (!pendingAnimations.empty()) {
        boost::shared_ptr<TAnimatedTexture> animation = pendingAnimations.front();
        pendingAnimations.pop_front();
        animation->CollectFrameTextures();
        keptAnimations.push_back(animation);
        if (LoaderStopping()) return false;
    }
    // The step counts are only an estimate: dropped images and duplicate frames, for instance, are
    // never counted as done. A successful build therefore jumps to the total here, while a failed
    // one stays below it.
    doneSteps.store(totalSteps.load());
    return true;
}

void TTextureAtlasData::BuildTextures() {
    while (!pendingTextures.empty()) {
        const boost::shared_ptr<TTexture> texture = pendingTextures.front();
        pendingTextures.pop_front();
        // Loaded here directly: queueing it would wait for this very thread.
        if (texture->GetLoadState() == TAsset::kNotLoaded)
            texture->SetLoadState(texture->DoLoad() ? TAsset::kLoaded : TAsset::kLoadFailed);
        // Created after the load above because the rectangle takes its size from the loaded
        // texture. The source rectangle is left alone, which stands for the whole source.
        TTextureImageInfo* image = new TTextureImageInfo();
        image->rect = TRect(0, 0, texture->GetWidth(), texture->GetHeight());
        image->source = texture;
        image->name = texture->GetName();
        image->norotate = texture->IsNoRotate();
        pendingImages.push_back(image);
        if (LoaderStopping()) {
            LogLine("TTextureAtlasData::BuildTextures: Aborting the build!");
            return;
        }
    }

    // Unlike the textures, animations stay in their queue here, since Process still needs them
    // after the pages are made.
    for (const boost::shared_ptr<TAnimatedTexture>& animation : pendingAnimations) {
        if (animation->GetLoadState() == TAsset::kNotLoaded)
            animation->SetLoadState(animation->DoLoad() ? TAsset::kLoaded : TAsset::kLoadFailed);
        if (animation->GetLoadState() == TAsset::kLoaded) {
            const int count = animation->GetFrameCount();
            // AddImage counted the animation as a single picture, but each frame is one: 8 frames
            // add 7 more steps.
            totalSteps += count - 1;
            const boost::shared_ptr<TTexture> source = animation->GetSourceTexture();
            if (!source) {
                LogLine(
                    str::sprintf("TTextureAtlasData::BuildTextures: the animation %s has no image of its "
                                 "own; its frames stay as they are",
                                 animation->GetName().c_str()));
            } else {
                const str base = TAsset::StripOptions(animation->GetName());
                // The loop below switches the animation from frame to frame to read each one's
                // size, so the current frame is remembered and put back afterwards.
                const int shown = animation->GetFrame();
                std::map<std::tuple<int, int, int, int>, TTextureImageInfo*> placedRects;
                for (int i = 0; i < count; ++i) {
                    animation->SetFrame(i);
                    TTextureImageInfo* image = new TTextureImageInfo();
                    image->rect = TRect(0, 0, animation->GetWidth(), animation->GetHeight());
                    image->sourceRect = animation->GetFrameRect(i);
                    image->source = source;
                    image->norotate = animation->IsNoRotate();
                    image->name = str::sprintf("%s[%d]", base.c_str(), i);
                    // Clamped before the key is built, so that two frames whose rectangles differ
                    // only outside the source count as the same picture.
                    ValidateImageInfo(image);
                    const TRect& r = image->sourceRect;
                    const auto key = std::make_tuple(r.left, r.top, r.right, r.bottom);
                    const auto found = placedRects.find(key);
                    if (found == placedRects.end()) {
                        pendingImages.push_back(image);
                        placedRects[key] = image;
                    } else {
                        // A repeated frame takes no page space of its own. If frames 0 and 2 both
                        // show (0, 0, 32, 32), only frame 0 is packed, and BuildPage later gives
                        // frame 2 a proxy for the same place.
                        duplicates.emplace_back(found->second, image);
                    }
                }
                animation->SetFrame(shown);
            }
        }
        AddDone(1, 2);
        if (LoaderStopping()) {
            LogLine("TTextureAtlasData::BuildTextures: Aborting the build (second loop)!");
            return;
        }
    }
}

void TTextureAtlasData::DropOversizeImages() {
    const int maxSide = TTexture::GetMaxSize();
    std::vector<TImageInfo*> kept;
    kept.reserve(pendingImages.size());
    for (TImageInfo* image : pendingImages) {
        // A side equal to the limit still fits: 2048 x 2048 is kept, 2049 x 10 is dropped.
        if (image->Width() <= maxSide && image->Height() <= maxSide) {
            kept.push_back(image);
            continue;
        }
        // No page can hold it; packing it would make empty pages for ever.
        const str name = TAsset::RemoveOptions(static_cast<TTextureImageInfo*>(image)->name, kMemberOptions);
        LogLine(
            str::sprintf("TTextureAtlasData: the image %s is %d x %d, larger than a %d x %d page; it is "
                         "left out of the atlas",
                         name.c_str(), image->Width(), image->Height(), maxSide, maxSide));
        DeleteImage(image);
    }
    // Until this swap pendingImages still contains the pointers deleted above, so nothing inside
    // the loop may go through it.
    pendingImages.swap(kept);
}

bool TTextureAtlasData::BuildPage() {
    const int maxSide = TTexture::GetMaxSize();
    int width = 0, height = 0;
    // Images without any area are discarded and reported as success, so that members which failed
    // to load do not fail the rest of the atlas.
    if (!InitialAtlasPageSize(pendingImages, maxSide, &width, &height)) {
        LogLine(
            str::sprintf("TTextureAtlasData::BuildPage: the %d remaining images are all empty (their "
                         "members failed to load); no page is made for them",
                         int(pendingImages.size())));
        for (TImageInfo* image : pendingImages) DeleteImage(image);
        pendingImages.clear();
        return true;
    }

    // A negative result means the packing was stopped. Otherwise the code below takes the first
    // placed entries of pendingImages as the ones on this page, and width and height as its final
    // size.
    const int placed = FitAtlasPage(pendingImages, maxSide, &width, &height, &LoaderStopping);
    if (placed < 0) return false;
    if (placed == 0) {
        LogLine(
            str::sprintf("TTextureAtlasData::BuildPage: none of the %d remaining images fits a %d x %d "
                         "page; they are left out of the atlas",
                         int(pendingImages.size()), width, height));
        for (TImageInfo* image : pendingImages) DeleteImage(image);
        pendingImages.clear();
        return true;
    }
    // The placed images leave the pending list now, so that an early return
    // below can never leave a deleted image pending.
    std::vector<TImageInfo*> onPage(pendingImages.begin(), pendingImages.begin() + placed);
    pendingImages.erase(pendingImages.begin(), pendingImages.begin() + placed);
    const auto dropRest = [&onPage](TTextureAtlasData* data) {
        for (TImageInfo* image : onPage) data->DeleteImage(image);
    };
    AddDone(1, 2);

    const boost::shared_ptr<TSurfaceTexture> page = CreatePage(width, height);
    if (!page) {
        dropRest(this);
        return false;
    }
    // pages and savedPages grow together, one entry each per page, because Reload matches them by
    // index.
    pages.push_back(page);
    // Transparent black between the places, as a cleared page.
    savedPages.emplace_back(size_t(width) * size_t(height), 0u);
    // The page is composed directly in its saved copy, so what is uploaded and what Reload
    // restores are the same pixels. The reference would dangle if another page were appended to
    // savedPages before the upload.
    std::vector<uint32_t>& pixels = savedPages.back();

    for (size_t i = 0; i < onPage.size(); ++i) {
        TTextureImageInfo* image = static_cast<TTextureImageInfo*>(onPage[i]);
        // Cleared because this image is deleted at the end of the round; dropRest would otherwise
        // delete it a second time when the build stops early.
        onPage[i] = nullptr;
        ValidateImageInfo(image);
        const TRect place = image->rect;
        // The place has the turned size. A place 20 wide and 30 high is filled from a source 30
        // wide and 20 high, hence the swapped height and width when the whole source is meant.
        if (image->rotated) {
            const TRect source =
                image->sourceRect.right != 0 ? image->sourceRect : TRect(0, 0, place.Height(), place.Width());
            WriteTurned(place, pixels.data(), width, width, height, source, image->source);
        } else {
            const TRect source =
                image->sourceRect.right != 0 ? image->sourceRect : TRect(0, 0, place.Width(), place.Height());
            WriteStraight(place, pixels.data(), width, height, source, image->source);
        }
        memberProxies.push_back(TProxyTexture::Create(TAsset::RemoveOptions(image->name, kMemberOptions),
                                                      place, page, image->rotated));
        // Duplicates get the placed image's rectangle and rotation, not their own, which were
        // never packed.
        for (const auto& duplicate : duplicates) {
            if (duplicate.first != image) continue;
            memberProxies.push_back(TProxyTexture::Create(
                TAsset::RemoveOptions(duplicate.second->name, kMemberOptions), place, page, image->rotated));
        }
        DeleteImage(image);
        AddDone(1, 1);
        if (LoaderStopping()) {
            dropRest(this);
            // Proxies to the images placed so far already exist, so the unfinished page is
            // uploaded as well, to give them their pixels.
            UploadPage(page, width, height, pixels);
            return false;
        }
    }

    UploadPage(page, width, height, pixels);
    return true;
}

void TTextureAtlasData::CopyPixelsRotated(const TRect& place, const boost::shared_ptr<TTexture>& page,
                                          const TRect& sourceRect,
                                          const boost::shared_ptr<TTexture>& source) {
    if (!page || !source) return;
    uint32_t* pixels = nullptr;
    int pitch = 0;
    // Locked for reading and writing, as only the place is written and the rest of the page has to
    // keep its content.
    if (!page->Lock(&pixels, &pitch, 0)) return;
    WriteTurned(place, pixels, pitch, page->GetWidth(), page->GetHeight(), sourceRect, source);
    page->Unlock();
}

void TTextureAtlasData::WriteTurned(const TRect& place, uint32_t* page, int pagePitch, int pageWidth,
                                    int pageHeight, const TRect& sourceRect,
                                    const boost::shared_ptr<TTexture>& source) {
    if (!page || !source) return;
    uint32_t* from = nullptr;
    int fromPitch = 0;
    if (!source->Lock(&from, &fromPitch, 1)) return;

    const str name = source->GetName();
    const auto badSource = [&name] {
        LogLine(
            str::sprintf("TTextureAtlasData::CopyPixelsRotated given bad source rect. [%s]", name.c_str()));
    };
    const auto badDest = [&name] {
        LogLine(str::sprintf("TTextureAtlasData::CopyPixelsRotated given bad dest rect. [%s]", name.c_str()));
    };
    TRect s = sourceRect;
    if (s.left < 0 || s.top < 0) {
        badSource();
        s.left = std::max(s.left, 0);
        s.top = std::max(s.top, 0);
    }
    // count runs along a source row and rows down the source. After the turn count is measured
    // along the page's height and rows along its width, which is why the page checks below look
    // crossed over.
    int count = s.right - s.left;
    int rows = s.bottom - s.top;
    const int sourceWidth = source->GetWidth();
    const int sourceHeight = source->GetHeight();
    if (sourceWidth < s.right) {
        badSource();
        count = sourceWidth - s.left;
    }
    if (sourceHeight < s.bottom) {
        badSource();
        rows = sourceHeight - s.top;
    }
    const bool placeOk = place.left >= 0 && place.top >= 0;
    if (!placeOk) badDest();
    // Clipping loses the end of each source row: with a page 256 high, a place at top 250 and 10
    // pixels per row, the first 6 are kept and fill page rows 255 up to 250.
    if (pageHeight < count + place.top) {
        badDest();
        count = pageHeight - place.top;
    }
    if (pageWidth < rows + place.left) {
        badDest();
        rows = pageWidth - place.left;
    }

    if (placeOk) {
        // Source row i becomes page column left + i, written from the bottom up. For a row of 3
        // pixels and a place at top 20, pixel 0 lands on page row 22 and pixel 2 on row 20. A
        // count or row number made negative by clipping copies nothing.
        for (int i = 0; i < rows; ++i) {
            const uint32_t* line = from + size_t(s.top + i) * size_t(fromPitch) + size_t(s.left);
            uint32_t* column = page + size_t(place.left + i);
            for (int j = 0; j < count; ++j)
                column[size_t(place.top + count - 1 - j) * size_t(pagePitch)] = line[j];
        }
    }
    source->Unlock();
}

void TTextureAtlasData::ValidateImageInfo(TTextureImageInfo* image) {
    if (!image || !image->source) return;
    const int width = image->source->GetWidth();
    const int height = image->source->GetHeight();
    TRect& r = image->sourceRect;
    // The all-zero rectangle that stands for the whole source passes this test unchanged. One of
    // (-4, 0)-(40, 32) on a 32 x 32 source is logged and becomes (0, 0)-(32, 32).
    if (r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height) return;
    LogLine(str::sprintf("Bad TTextureInfo [%s] sourceRect[%d,%d][%d,%d] sourceTexture %d,%d",
                         image->name.c_str(), r.left, r.top, r.right, r.bottom, width, height));
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, width);
    r.bottom = std::min(r.bottom, height);
}

// --- TTextureAtlas -------------------------------------------------------------

TTextureAtlas::TTextureAtlas() : mData(new TTextureAtlasData()) {}

TTextureAtlas::~TTextureAtlas() {
    if (TAssetManager* manager = TAssetManager::GetInstance()) manager->UnregisterAsset(GeneratedName(this));
    delete mData;
    mData = nullptr;
}

bool TTextureAtlas::IsKindOf(TClassIdFn id) const {
    return id == ClassIdOf<TTextureAtlas>() || TAsset::IsKindOf(id);
}

bool TTextureAtlas::IsKindOf(TClassIdInt id) const {
    return id == AsClassIdInt(ClassIdOf<TTextureAtlas>()) || TAsset::IsKindOf(id);
}

boost::shared_ptr<TTextureAtlas> TTextureAtlas::Create(str& name) {
    boost::shared_ptr<TTextureAtlas> atlas = boost::make_shared<TTextureAtlas>();
    if (name.byteLength() == 0) name = GeneratedName(atlas.get());
    atlas->mName = name;
    if (TAssetManager* manager = TAssetManager::GetInstance()) manager->RegisterAsset(name, atlas, false);
    return atlas;
}

// The name is tried as an animation first and as a plain image only when that yields nothing. The
// lookups run without the build mutex, which is taken just to append the member. A member not yet
// loaded counts as two steps, a loaded one as one.
void TTextureAtlas::AddImage(const boost::shared_ptr<TTextureAtlas>& atlas, const str& name) {
    if (!atlas) return;
    TTextureAtlasData& data = *atlas->mData;
    const boost::shared_ptr<TAnimatedTexture> animation =
        TAnimatedTexture::Create(TAsset::AddOptions(name, kAnimationOptions), false);
    if (animation) {
        TMutexLocker lock(data.buildMutex);
        data.pendingAnimations.push_back(animation);
        data.totalSteps += animation->GetLoadState() == kLoaded ? 1 : 2;
        return;
    }
    const boost::shared_ptr<TTexture> texture = TTexture::Get(TAsset::AddOptions(name, kMemberOptions));
    if (!texture) {
        LogLine(str::sprintf("TTextureAtlas::AddImage: no image or animation named %s", name.c_str()));
        return;
    }
    TMutexLocker lock(data.buildMutex);
    data.pendingTextures.push_back(texture);
    data.totalSteps += texture->GetLoadState() == kLoaded ? 1 : 2;
}

void TTextureAtlas::LoadMembers(const boost::shared_ptr<TTextureAtlas>& atlas, bool wait) {
    if (!atlas) return;
    TTextureAtlasData& data = *atlas->mData;
    // Only the first call gets past this exchange. A later one returns at once, even with wait set
    // and the build still running.
    if (data.membersAsked.exchange(true)) return;
    if (wait) {
        // Copies: the waits below must not hold the build mutex.
        std::deque<boost::shared_ptr<TTexture>> textures;
        std::deque<boost::shared_ptr<TAnimatedTexture>> animations;
        {
            TMutexLocker lock(data.buildMutex);
            textures = data.pendingTextures;
            animations = data.pendingAnimations;
        }
        for (const boost::shared_ptr<TTexture>& texture : textures) {
            // Loading members here leaves less for the build to do. Without wait this is skipped,
            // and BuildTextures loads whatever is still missing on the thread that runs the build.
            if (texture->GetLoadState() == kNotLoaded) texture->Load();
        }
        for (const boost::shared_ptr<TAnimatedTexture>& animation : animations) animation->EnsureLoaded();
    }
    atlas->QueueLoad(wait);
}

bool TTextureAtlas::DoLoad() { return mData->Process(); }

float TTextureAtlas::GetProgress() {
    const int total = mData->totalSteps.load();
    // The zero test also guards the division for an atlas without members.
    if (!mData->membersAsked.load() || total == 0) return 0.0f;
    return float(mData->doneSteps.load()) / float(total);
}

// Releases only the page textures; savedPages stays in memory, as Reload needs it to restore them.
void TTextureAtlas::Unload() {
    TMutexLocker lock(mData->buildMutex);
    for (const boost::shared_ptr<TTexture>& page : mData->pages) page->Unload();
}

void TTextureAtlas::Reload() {
    TMutexLocker lock(mData->buildMutex);
    for (size_t i = 0; i < mData->pages.size(); ++i) {
        const boost::shared_ptr<TTexture>& page = mData->pages[i];
        page->Reload();
        if (i >= mData->savedPages.size()) continue;
        const std::vector<uint32_t>& saved = mData->savedPages[i];
        uint32_t* pixels = nullptr;
        int pitch = 0;
        if (!page->Lock(&pixels, &pitch, 2)) continue;
        const int width = page->GetWidth();
        // The saved copy has no width of its own, so its row count is derived: 32768 pixels at a
        // width of 256 make 128 rows. Taking the smaller height keeps the copy inside both
        // buffers, and a width of 0 gives no rows instead of a division by zero.
        const int rows = std::min(page->GetHeight(), width > 0 ? int(saved.size() / size_t(width)) : 0);
        for (int y = 0; y < rows; ++y) {
            // Copied row by row because the locked page's pitch may be larger than its width,
            // while saved rows follow each other without gaps.
            std::memcpy(pixels + size_t(y) * size_t(pitch), saved.data() + size_t(y) * size_t(width),
                        size_t(width) * sizeof(uint32_t));
        }
        page->Unlock();
    }
}

// Returns a copy taken under the lock, so the caller can walk it while the atlas changes. The call
// blocks while a build is running.
std::vector<boost::shared_ptr<TTexture>> TTextureAtlas::GetPages() {
    TMutexLocker lock(mData->buildMutex);
    return mData->pages;
}

std::vector<boost::shared_ptr<TTexture>> TTextureAtlas::GetMemberProxies() {
    TMutexLocker lock(mData->buildMutex);
    return mData->memberProxies;
}

int TTextureAtlas::GetSavedPageCount() {
    TMutexLocker lock(mData->buildMutex);
    return int(mData->savedPages.size());
}

// Applies to all atlases; a negative time is treated as 0, which means a single attempt.
void TTextureAtlas::SetPageRetryTime(int milliseconds) { gPageRetryMs.store(std::max(milliseconds, 0)); }

int TTextureAtlas::GetPageRetryTime() { return gPageRetryMs.load(); }

void TTextureAtlas::SetPageCreator(TPageCreator creator) { gPageCreator.store(creator); }

}  // namespace KS50
