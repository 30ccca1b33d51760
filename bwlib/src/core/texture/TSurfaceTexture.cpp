/*
 * Keeps a picture in a texture storage, filled by decoding an image file or created blank, and
 * draws, copies, locks, clears and saves it. GetOrLoad and GetOrLoadMasked look in the asset
 * manager first and otherwise register a new texture; its loading ends in the static LoadFromName,
 * which applies the options after "?", decodes image and mask, and uploads the pixels under the
 * renderer mutex. Loading is lazy, so drawing, copying and several queries begin with
 * LoadIfNeeded. The storage's flag word is the state the methods share: options, alpha, kind of
 * surface and whether it is locked. A successful Lock keeps the renderer mutex until Unlock, so
 * the two must be paired.
 */
#include "core/texture/TSurfaceTexture.h"

#include <GL/gl.h>

#include <algorithm>
#include <boost/make_shared.hpp>
#include <cstdint>
#include <cstring>

#include "core/assets/TAssetManager.h"
#include "core/assets/TLoader.h"
#include "core/files/TFile.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/TBwTLS.h"
#include "core/foundation/TMutex.h"
#include "core/foundation/TPlatform.h"
#include "core/render/TEffect.h"
#include "core/render/TRenderer.h"
#include "core/texture/ImageCodecs.h"
#include "core/texture/TGLTextureData.h"
#include "core/texture/TProxyTexture.h"

namespace KS50 {

namespace {

// The name a texture made without one is cached under.
str GeneratedName(const void* texture) {
    // Built from the address alone, so the destructor can form the same name again without storing
    // it: a texture at 0x1a2b is "1a2b:tex:r".
    return str::sprintf("%lx:tex:r", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(texture)));
}

// "softwaretextureculling", read at the first draw and kept.
bool SoftwareCulling() {
    // A function-local static is set once, so changing the setting after the first draw has no
    // effect.
    static const bool culling = GetBoolSetting("softwaretextureculling");
    return culling;
}

// Tests the quad's bounding box, not its exact shape, so a turned quad near a corner of the clip
// may be kept though nothing of it shows; a quad that only touches the clip's edge is kept too.
bool IsOutsideClip(const TLitVert vertices[4], TRenderer* renderer) {
    const TRect clip = renderer->GetClipRect();
    // A clip rectangle without width means no clipping here, so nothing is rejected.
    if (clip.left >= clip.right) return false;
    const TRect viewport = renderer->GetViewport();
    float minX = vertices[0].position.x, maxX = minX;
    float minY = vertices[0].position.y, maxY = minY;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, vertices[i].position.x);
        maxX = std::max(maxX, vertices[i].position.x);
        minY = std::min(minY, vertices[i].position.y);
        maxY = std::max(maxY, vertices[i].position.y);
    }
    // The clip is moved into the vertices' coordinates by taking off the viewport's origin. With
    // the viewport at left 100 and a clip from 100 to 300, x is compared with 0 and 200, so a quad
    // that begins at 210 is outside.
    const float vx = float(viewport.left);
    const float vy = float(viewport.top);
    return minX > float(clip.right) - vx || maxX < float(clip.left) - vx || minY > float(clip.bottom) - vy ||
           maxY < float(clip.top) - vy;
}

// The order is the search order of FindFile, so a .pvr wins over a .jpg of the same base name.
// FindFile compares exactly four characters, so an extension of another length would need a change
// there.
const char* const kImageExtensions[] = {".pvr", ".jpg", ".png", ".jp2"};

void SetFlag(uint32_t& flags, uint32_t flag, bool on) {
    if (on) {
        flags |= flag;
    } else {
        flags &= ~flag;
    }
}

// Moves on by one character after each hit and keeps the last one; null when needle does not
// occur.
const char* LastOccurrence(const char* text, const char* needle) {
    const char* last = nullptr;
    for (const char* at = std::strstr(text, needle); at; at = std::strstr(at + 1, needle)) last = at;
    return last;
}

// Decoded pixels, freed with their codec's routine when the holder goes.
struct TDecodedImage {
    TDecodedImage() = default;
    // Not copyable, because two holders would free the same pixels.
    TDecodedImage(const TDecodedImage&) = delete;
    TDecodedImage& operator=(const TDecodedImage&) = delete;
    ~TDecodedImage() { TSurfaceTexture::ReleasePixels(file, pixels); }

    // Has to be set before decoding, since the destructor picks the release routine by this name.
    // With it set, each early return in LoadFromName frees what was decoded so far.
    str file;
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    bool ok = false;
};

// The mask's red byte becomes the image's alpha byte, over the rectangle the
// two have in common.
void MergeMask(TDecodedImage& image, const TDecodedImage& mask, const str& name, const str& maskName) {
    // With equal sizes both buffers share one index, so a single loop over all pixels is enough.
    // Byte 2 of a four-byte pixel is red and byte 3 is alpha.
    if (image.width == mask.width && image.height == mask.height) {
        const size_t count = size_t(image.width) * size_t(image.height);
        for (size_t i = 0; i < count; ++i) image.pixels[i * 4 + 3] = mask.pixels[i * 4 + 2];
        return;
    }
    // With different sizes each row is addressed by its own image's width. Pixels outside the
    // common rectangle keep the alpha they were decoded with, and the load goes on after the error
    // is logged.
    const int rows = std::min(image.height, mask.height);
    const int columns = std::min(image.width, mask.width);
    for (int y = 0; y < rows; ++y) {
        uint8_t* to = image.pixels + size_t(y) * size_t(image.width) * 4;
        const uint8_t* from = mask.pixels + size_t(y) * size_t(mask.width) * 4;
        for (int x = 0; x < columns; ++x) to[x * 4 + 3] = from[x * 4 + 2];
    }
    LogLine(
        str::sprintf("ERROR: Attempting to merge two textures that don't have identical dimensions! [%s][%s]",
                     name.c_str(), maskName.c_str()));
}

}  // namespace

// The storage exists from construction on, but it has no pixels until a load or CreateBlank makes
// them.
TSurfaceTexture::TSurfaceTexture() : mStorage(new TGLTextureData()) {}

TSurfaceTexture::~TSurfaceTexture() {
    // The renderer mutex a lock holds would otherwise stay taken for good.
    if (IsLocked()) Unlock();
    // An empty storage name marks a texture that Create named by its address. That entry is
    // removed because a later texture at the same address would get the same name.
    if (mStorage->mName.byteLength() == 0) {
        if (TAssetManager* manager = TAssetManager::GetInstance())
            manager->UnregisterAsset(GeneratedName(this));
    }
    delete mStorage;
    mStorage = nullptr;
}

bool TSurfaceTexture::IsKindOf(TClassIdFn id) const {
    return id == ClassIdOf<TSurfaceTexture>() || TTexture::IsKindOf(id);
}

bool TSurfaceTexture::IsKindOf(TClassIdInt id) const {
    return id == AsClassIdInt(ClassIdOf<TSurfaceTexture>()) || TTexture::IsKindOf(id);
}

// Acts only in the state kNotLoaded, so a load that has failed is not tried again at each use.
void TSurfaceTexture::LoadIfNeeded() {
    if (GetLoadState() == kNotLoaded) Load();
}

void TSurfaceTexture::Unload() {
    if (mStorage) mStorage->Hook2();
}

// Hook3 runs for any storage, but only a texture with a file name and without kTexFlagNoReload is
// queued again. Blank textures have an empty name and so nothing to decode.
void TSurfaceTexture::Reload() {
    if (!mStorage) return;
    mStorage->Hook3();
    if ((mStorage->mFlags & kTexFlagNoReload) || mStorage->mName.byteLength() == 0) return;
    QueueLoad(false);
}

// The uv scale is worked out after the load because it needs both the image size and the storage
// size, which are known only then.
bool TSurfaceTexture::DoLoad() {
    if (!LoadFromName()) return false;
    UpdateUVScale();
    OnLoaded();
    return true;
}

bool TSurfaceTexture::LoadFromName() {
    if (!mStorage) return false;
    // Copies: loading renames the storage, which would free the bytes passed in.
    const str name = mStorage->mName;
    const str mask = mStorage->mSecondName;
    return LoadFromName(mStorage, name.c_str(), mask.c_str());
}

// Splits the name at the first "?" and checks only the part before it against the disk. For
// "ui/logo?slow" it tries "ui/logo.pvr" first; if only "ui/logo.jpg" exists, the result is
// "ui/logo.jpg?slow".
str TSurfaceTexture::FindFile(const str& name) {
    const char* bytes = name.c_str();
    const char* question = std::strchr(bytes, '?');
    const int fileLength = question ? int(question - bytes) : name.byteLength();
    if (fileLength == 0) return str();
    const str filePart(bytes, fileLength);
    const str optionPart(bytes + fileLength);

    // A file that exists under the plain name must end in a known extension, compared with case.
    // If it does not, the result is empty and no extension is tried after it.
    if (FileExists(filePart)) {
        if (fileLength < 4) return str();
        const char* tail = bytes + fileLength - 4;
        for (const char* extension : kImageExtensions) {
            if (std::strncmp(tail, extension, 4) == 0) return name;
        }
        return str();
    }
    for (const char* extension : kImageExtensions) {
        const str candidate = filePart + str(extension);
        if (FileExists(candidate)) return candidate + optionPart;
    }
    return str();
}

// The tests run in the same order as the decoding branches of LoadFromName, .png before .jpg, so a
// path that contains both is freed by the codec that read it. Keep the two in step when adding a
// format. Null pixels are ignored.
void TSurfaceTexture::ReleasePixels(const str& fileName, uint8_t* pixels) {
    if (!pixels) return;
    const char* name = fileName.c_str();
    if (std::strstr(name, ".png")) {
        FreePngPixels(pixels);
    } else if (std::strstr(name, ".jpg")) {
        FreeJpegPixels(pixels);
    } else {
        FreeJpeg2000Pixels(pixels);
    }
}

// Works in stages: options, file search, decoding, mask, size check, upload. The flags are changed
// in place while the options are read, so they stay changed even when a later stage returns false.
bool TSurfaceTexture::LoadFromName(TTextureData* storage, const char* name, const char* mask) {
    if (!storage || !name) return false;
    const str fullName(name);
    const str givenMask(mask ? mask : "");
    str fileName = fullName;
    str maskName = givenMask;
    bool hasMask = maskName.byteLength() > 0;
    bool noAlpha = false;
    uint32_t& flags = storage->mFlags;

    if (const char* options = std::strchr(fullName.c_str(), '?')) {
        // Options are found as substrings anywhere after the "?", so no separator is required
        // between them.
        const auto has = [options](const char* word) { return std::strstr(options, word) != nullptr; };
        if (has("slow")) flags |= kTexFlagSlow;
        if (has("simple")) flags |= kTexFlagSlow;
        if (has("norotate")) flags |= kTexFlagNoRotate;
        // Must be tested before "alpha", since "noalpha" contains that word. Both clear
        // kTexFlagAlphaFromImage, so what the decoder reports no longer decides the alpha flag.
        if (has("noalpha")) {
            flags &= ~uint32_t(kTexFlagAlpha | kTexFlagAlphaFromImage);
            noAlpha = true;
        } else if (has("alpha")) {
            flags |= kTexFlagAlpha;
            flags &= ~uint32_t(kTexFlagAlphaFromImage);
        }
        if (has("mipmap")) flags |= kTexFlagMipmap;
        // A mask given here replaces the one passed in, and it turns alpha on even after
        // "noalpha".
        if (const char* maskOption = std::strstr(options, "mask=")) {
            flags |= kTexFlagAlpha;
            flags &= ~uint32_t(kTexFlagAlphaFromImage);
            maskOption += 5;
            // The mask's name ends at the next comma, question mark or end of text. For
            // "a.png?mask=b.png,slow" strcspn returns 5 and the name is "b.png".
            maskName = str(maskOption, int(std::strcspn(maskOption, ",?")));
            hasMask = true;
        }
        fileName = str(fullName.c_str(), int(options - fullName.c_str()));
    }

    const str file = FindFile(fileName);
    if (file.byteLength() == 0) {
        LogLine(str::sprintf("ERROR: No image file found for the texture %s", fullName.c_str()));
        return false;
    }
    str maskFile;
    if (hasMask) {
        maskFile = FindFile(maskName);
        if (maskFile.byteLength() == 0) {
            LogLine(str::sprintf("ERROR: No mask image %s found for the texture %s", maskName.c_str(),
                                 fullName.c_str()));
            return false;
        }
    }

    const char* path = file.c_str();
    // A .pvr file goes to the storage together with its mask file; the decoding, mask merging and
    // size check below do not apply to it.
    if (std::strstr(path, ".pvr")) {
        storage->mName = fullName;
        storage->mSecondName = maskFile;
        return storage->LoadPvr(file, maskFile);
    }

    TDecodedImage image;
    image.file = file;
    if (std::strstr(path, ".png")) {
        int format = 0;
        int hasAlpha = 0;
        image.ok = LoadPng(path, &image.pixels, &image.width, &image.height, &format, &hasAlpha);
        // The decoder's finding counts only while kTexFlagAlphaFromImage is set, which GetOrLoad
        // does for its textures and an explicit alpha option undoes.
        if (image.ok && (flags & kTexFlagAlphaFromImage)) SetFlag(flags, kTexFlagAlpha, hasAlpha != 0);
    } else if (std::strstr(path, ".jpg")) {
        // A JPEG has no alpha of its own, so a mask lying beside it is picked up when none was
        // given. For "pic.jpg" the first three characters are kept and "pic.mask.png" is looked
        // for. The search cannot give null, as this branch is entered only when ".jpg" occurs.
        const char* lastJpg = LastOccurrence(path, ".jpg");
        const str maskBeside = str(path, int(lastJpg - path)) + str(".mask.png");
        if (!hasMask && FileExists(maskBeside)) {
            maskFile = maskBeside;
            hasMask = true;
            SetFlag(flags, kTexFlagAlpha, !noAlpha);
        }
        image.ok = ReadJpeg(path, &image.pixels, &image.width, &image.height);
    } else if (std::strstr(path, ".jp2")) {
        int hasAlpha = 0;
        image.ok = ReadJpeg2000(path, &image.pixels, &image.width, &image.height, &hasAlpha);
        if (image.ok && (flags & kTexFlagAlphaFromImage)) SetFlag(flags, kTexFlagAlpha, hasAlpha != 0);
        // Reload will not queue a JPEG 2000 image again because of this flag.
        flags |= kTexFlagNoReload;
    } else {
        LogLine(str::sprintf("ERROR: %s is not an image file the engine reads", path));
        return false;
    }
    // A decoder's success is not enough: the pixel pointer and both sizes are checked too, as the
    // merge and the upload below rely on them.
    if (!image.ok || !image.pixels || image.width <= 0 || image.height <= 0) {
        LogLine(str::sprintf("ERROR: The image %s could not be decoded", path));
        return false;
    }

    TDecodedImage maskImage;
    if (hasMask) {
        const char* maskPath = maskFile.c_str();
        maskImage.file = maskFile;
        if (std::strstr(maskPath, ".png")) {
            int format = 0;
            int hasAlpha = 0;
            maskImage.ok =
                LoadPng(maskPath, &maskImage.pixels, &maskImage.width, &maskImage.height, &format, &hasAlpha);
        } else if (std::strstr(maskPath, ".jpg")) {
            maskImage.ok = ReadJpeg(maskPath, &maskImage.pixels, &maskImage.width, &maskImage.height);
        } else {
            // FindFile also accepts .pvr and .jp2 names, so a mask of such a kind gets as far as
            // this and makes the whole load fail.
            LogLine(str::sprintf("ERROR: The mask %s of %s is neither a PNG nor a JPEG image", maskPath,
                                 fullName.c_str()));
            return false;
        }
        if (!maskImage.ok || !maskImage.pixels || maskImage.width <= 0 || maskImage.height <= 0) {
            LogLine(str::sprintf("ERROR: The mask image %s could not be decoded", maskPath));
            return false;
        }
        MergeMask(image, maskImage, fullName, givenMask);
    }

    const int maxSize = GetMaxSize();
    // The limit itself is still allowed: if GetMaxSize gave 2048, 2048 x 2048 would pass and 2049
    // x 10 would not. An image over it becomes slow when "autoslow" is on, and otherwise fails.
    if ((image.width > maxSize || image.height > maxSize) && !(flags & kTexFlagSlow)) {
        if (GetBoolSetting("autoslow")) {
            flags |= kTexFlagSlow;
        } else {
            LogLine(
                str::sprintf("ERROR: The image %s is %d x %d, larger than %d pixels a side; only a "
                             "\"slow\" texture can hold it",
                             path, image.width, image.height, maxSize));
            return false;
        }
    }

    storage->mName = fullName;
    // Keeps the mask file that was found, including one picked up beside a JPEG, so that a reload
    // is given it as its mask.
    storage->mSecondName = hasMask ? maskFile : str();
    TRenderer* renderer = TRenderer::PeekInstance();
    // Taken only after decoding, so the renderer is not held up while files are read; it covers
    // the making of the storage and the upload.
    TMutexLocker lock(renderer ? renderer->GetMutex() : nullptr);
    if (!storage->Create(image.width, image.height, false)) {
        LogLine(str::sprintf("ERROR: No storage could be made for the image %s", path));
        return false;
    }
    storage->mWidth = image.width;
    storage->mHeight = image.height;
    if (!storage->Upload(image.width, image.height, reinterpret_cast<const uint32_t*>(image.pixels))) {
        return false;
    }
    // Other contexts see the upload only once it has reached the driver.
    TLoader* loader = TLoader::GetInstance();
    if (loader && loader->IsLoaderThread() && !(flags & kTexFlagSlow)) glFinish();
    return true;
}

// An entry found in the manager is returned whatever its load state, and wait does not apply to
// it. If the entry is not a surface texture, the result is empty and no second texture is made
// under the name.
boost::shared_ptr<TSurfaceTexture> TSurfaceTexture::GetOrLoad(const str& name, bool wait) {
    if (FindFile(name).byteLength() == 0) return boost::shared_ptr<TSurfaceTexture>();
    TAssetManager* manager = TAssetManager::GetInstance();
    if (manager) {
        // An atlas member's proxy under the name is not ours to load again.
        if (boost::shared_ptr<TAsset> found = manager->FindAsset(name))
            return GetCast<TSurfaceTexture>(found);
    }

    const char* question = std::strchr(name.c_str(), '?');
    // With "noqueue" the texture is neither registered nor queued; it loads at its first use
    // through LoadIfNeeded.
    const bool noQueue = question && std::strstr(question, "noqueue");
    // A copy, because Create takes a string it may write to.
    str key = name;
    boost::shared_ptr<TSurfaceTexture> texture = Create(key, noQueue);
    texture->mStorage->mName = name;
    // Has to be set before QueueLoad, since LoadFromName reads it to decide whether the image
    // settles the alpha flag.
    texture->mStorage->mFlags |= kTexFlagAlphaFromImage;
    if (!noQueue) texture->QueueLoad(wait);
    // Only a waiting caller learns of a failure this way; the others get a texture whose load may
    // still fail later.
    if (wait && texture->GetLoadState() == kLoadFailed) return boost::shared_ptr<TSurfaceTexture>();
    return texture;
}

boost::shared_ptr<TSurfaceTexture> TSurfaceTexture::GetOrLoadMasked(const str& name, const str& mask,
                                                                    bool wait) {
    if (FindFile(name).byteLength() == 0 || FindFile(mask).byteLength() == 0)
        return boost::shared_ptr<TSurfaceTexture>();
    // The key includes the mask, so one picture with two masks gives two textures. The storage
    // below gets the plain name and the mask separately, and LoadFromName receives them as two
    // arguments.
    str key = name + str("?mask=") + mask;
    if (TAssetManager* manager = TAssetManager::GetInstance()) {
        if (boost::shared_ptr<TAsset> found = manager->FindAsset(key)) return GetCast<TSurfaceTexture>(found);
    }

    boost::shared_ptr<TSurfaceTexture> texture = Create(key, false);
    // Alpha is fixed on here because it comes from the mask, not from what the image file holds.
    texture->mStorage->mFlags |= kTexFlagAlpha;
    texture->mStorage->mName = name;
    texture->mStorage->mSecondName = mask;
    if (wait) {
        // Calls Load directly instead of going through the queue.
        if (texture->GetLoadState() == kNotLoaded) texture->Load();
        if (texture->GetLoadState() == kLoadFailed) return boost::shared_ptr<TSurfaceTexture>();
    }
    return texture;
}

// Reads the pixels back through Lock and hands them to the codec chosen by the file name; .jpg is
// looked for first. Returns false for other kinds, for a failed lock and for a failed write.
bool TSurfaceTexture::Save(const str& file, float quality) {
    // Lock takes this mutex again further down, so it has to be one that a thread can lock more
    // than once.
    TMutexLocker lock(TRenderer::GetInstance()->GetMutex());
    LoadIfNeeded();
    const char* path = file.c_str();
    const bool jpeg = std::strstr(path, ".jpg") != nullptr;
    if (!jpeg && !std::strstr(path, ".png")) {
        LogLine("TSurfaceTexture::Save only supports .jpg and .png files");
        return false;
    }
    uint32_t* pixels = nullptr;
    int pitch = 0;
    // Mode 1 is the only one Lock accepts for a render target, so those can be saved as well.
    if (!Lock(&pixels, &pitch, 1)) return false;
    const int width = mStorage->mWidth;
    const int height = mStorage->mHeight;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(pixels);
    bool written = false;
    if (jpeg) {
        // The pitch counts 32-bit pixels and the codecs take bytes per row: a pitch of 256 becomes
        // 1024.
        written = WriteJpeg(path, quality, width, height, pitch * 4, bytes);
    } else {
        written = SavePng(path, quality, width, height, pitch * 4, bytes);
    }
    Unlock();
    return written;
}

// Draws nothing outside a 2D block or for a slow texture. GetQuad supplies four corners already
// transformed and two uv corners, from which the vertices of a triangle fan are built.
void TSurfaceTexture::DrawWithParams(const TDrawParams& params) {
    LoadIfNeeded();
    TRenderer* renderer = TRenderer::PeekInstance();
    if (!mStorage || !renderer || !renderer->IsIn2d() || (mStorage->mFlags & kTexFlagSlow)) return;

    TVec2 corners[4];
    TVec2 uv[2];
    GetQuad(params, corners, uv);
    TLitVert vertices[4];
    BuildQuadVerticesAt(vertices, corners, uv, params.alpha,
                        TVec3(params.tint.x, params.tint.y, params.tint.z));

    if (SoftwareCulling() && IsOutsideClip(vertices, renderer)) return;

    const boost::shared_ptr<T2dEffect>& effect = renderer->Get2dEffect();
    if (!effect) return;
    // Sprites of one picture in a row find it set already.
    if (!effect->HasTexture(this)) {
        // The effect takes a shared pointer, so a texture that no shared pointer owns is not
        // drawn.
        const boost::shared_ptr<TAsset> self = weak_from_this().lock();
        if (!self) return;
        effect->SetTexture(boost::static_pointer_cast<TTexture>(self));
    }
    // A blendMode of -1 means the effect's current mode stays. Any other value is set for this one
    // draw and the previous mode put back, so later sprites are not affected.
    const bool replaceBlend = params.blendMode != -1;
    const int previousBlend = effect->GetBlendMode();
    if (replaceBlend) effect->SetBlendMode(params.blendMode);
    renderer->DrawVertices(kPrimTriangleFan, TVertexSet(vertices, 4));
    if (replaceBlend) effect->SetBlendMode(previousBlend);
}

// Copies a part of the picture to the surface behind destination, or to the screen without one. A
// proxy as destination is resolved to its surface, and x and y then count in that surface, not in
// the proxy's rectangle.
void TSurfaceTexture::CopyTo(int x, int y, const TRect* source, boost::shared_ptr<TTexture> destination) {
    LoadIfNeeded();
    if (!mStorage) return;
    TRenderer* renderer = TRenderer::GetInstance();
    TMutexLocker lock(renderer->GetMutex());

    const boost::shared_ptr<TSurfaceTexture> dest = FindSurfaceTexture(destination);
    // Copying onto something without pixels is not a copy to the screen.
    if (destination && !dest) return;
    // Thread 0 copies nothing while the renderer is drawing.
    if (renderer->IsDrawing() && GetCurrentThreadIndex() == 0) return;

    const int width = mStorage->mWidth;
    const int height = mStorage->mHeight;
    TRect rect(0, 0, width, height);
    if (source) {
        rect = TRect(std::max(source->left, 0), std::max(source->top, 0), std::min(source->right, width),
                     std::min(source->bottom, height));
    }
    // A negative target position cuts the source instead: x = -10 with a source from 0 moves its
    // left edge to 10 and sets x to 0.
    if (x < 0) {
        rect.left -= x;
        x = 0;
    }
    if (y < 0) {
        rect.top -= y;
        y = 0;
    }
    if (dest) {
        const int destWidth = dest->GetWidth();
        const int destHeight = dest->GetHeight();
        // Trims the source to the room left in the destination. For a width of 100, x = 80 and a
        // source from 0 to 50, 130 exceeds 100, so the right edge becomes 0 + 100 - 80 = 20.
        if (destWidth < rect.right + x - rect.left) rect.right = rect.left + destWidth - x;
        if (destHeight < rect.bottom + y - rect.top) rect.bottom = rect.top + destHeight - y;
    }
    mStorage->CopyTo(x, y, &rect, dest.get());
}

// Locks do not nest: a second call before Unlock returns false. Only thread 0 starts a load here,
// and a render target can be locked in mode 1 only.
bool TSurfaceTexture::Lock(uint32_t** pixels, int* pitch, int mode) {
    if (IsLocked()) return false;
    if (GetCurrentThreadIndex() == 0) LoadIfNeeded();
    if (!mStorage) return false;
    if ((mStorage->mFlags & kTexFlagRenderTarget) && mode != 1) return false;

    TMutex* mutex = TRenderer::GetInstance()->GetMutex();
    mutex->Lock(-1);
    if (mStorage->Lock(pixels, pitch, mode)) {
        // The flag and mLockMutex are set only on success, and the mutex then stays held on
        // return. On failure it is released at once, so the caller must not count on holding it.
        mStorage->mFlags |= kTexFlagLocked;
        mLockMutex = mutex;
    } else {
        mStorage->mFlags &= ~uint32_t(kTexFlagLocked);
        mutex->Unlock();
    }
    return IsLocked();
}

// Does nothing without a lock, so an extra call cannot release the mutex twice.
void TSurfaceTexture::Unlock() {
    if (!IsLocked()) return;
    mStorage->mFlags &= ~uint32_t(kTexFlagLocked);
    mStorage->Unlock();
    TMutex* mutex = mLockMutex;
    mLockMutex = nullptr;
    // The renderer, and its mutex with it, may have gone since the lock.
    TRenderer* renderer = TRenderer::PeekInstance();
    if (mutex && renderer && renderer->GetMutex() == mutex) mutex->Unlock();
}

bool TSurfaceTexture::IsLocked() const { return mStorage && (mStorage->mFlags & kTexFlagLocked); }

int TSurfaceTexture::GetWidth() {
    if (!mStorage) return 0;
    // Loads only while the size is unknown, so a blank texture answers at once. After a failed
    // load the result can be 0.
    if (mStorage->mWidth == 0) LoadIfNeeded();
    return mStorage->mWidth;
}

int TSurfaceTexture::GetHeight() {
    if (!mStorage) return 0;
    if (mStorage->mHeight == 0) LoadIfNeeded();
    return mStorage->mHeight;
}

str TSurfaceTexture::GetName() const { return mStorage ? mStorage->mName : str(); }

bool TSurfaceTexture::IsSlow() {
    LoadIfNeeded();
    return mStorage && (mStorage->mFlags & kTexFlagSlow);
}

bool TSurfaceTexture::IsRenderTarget() const { return mStorage && (mStorage->mFlags & kTexFlagRenderTarget); }

// Loads first, because the flag may be decided by the decoded image.
bool TSurfaceTexture::HasAlpha() {
    LoadIfNeeded();
    return mStorage && (mStorage->mFlags & kTexFlagAlpha);
}

// A render target is filled with transparent black through the renderer, over its whole storage
// and not just the picture's size. Other textures, and a target that no shared pointer owns, are
// cleared by the storage.
void TSurfaceTexture::Clear() {
    LoadIfNeeded();
    if (!mStorage) return;
    const boost::shared_ptr<TAsset> self = weak_from_this().lock();
    if ((mStorage->mFlags & kTexFlagRenderTarget) && self) {
        TRenderer::GetInstance()->FillRect(
            TRect(0, 0, int(mStorage->mStorageWidth), int(mStorage->mStorageHeight)), TVec4(0, 0, 0, 0),
            boost::static_pointer_cast<TTexture>(self));
        return;
    }
    mStorage->Clear();
}

bool TSurfaceTexture::IsNoRotate() const { return mStorage && (mStorage->mFlags & kTexFlagNoRotate); }

// False means the picture fills its storage, and out and rotated are then left untouched.
bool TSurfaceTexture::GetUVTransform(float out[4], bool* rotated) const {
    if (!mStorage || !(mStorage->mFlags & kTexFlagUVScaled)) return false;
    out[0] = mStorage->mUOffset;
    out[1] = mStorage->mVOffset;
    out[2] = mStorage->mUScale;
    out[3] = mStorage->mVScale;
    if (rotated) *rotated = false;
    return true;
}

void TSurfaceTexture::GetStorageSize(int& width, int& height) {
    LoadIfNeeded();
    width = mStorage ? int(mStorage->mStorageWidth) : 0;
    height = mStorage ? int(mStorage->mStorageHeight) : 0;
}

// Gives the share of the storage that the picture covers: 100 x 60 pixels in a 128 x 64 storage
// give 0.78125 and 0.9375. Must run again whenever either size changes. With equal sizes only the
// flag is cleared and the old scales stay, so check the flag before using them.
void TSurfaceTexture::UpdateUVScale() {
    if (!mStorage) return;
    TTextureData& s = *mStorage;
    if (uint32_t(s.mWidth) == s.mStorageWidth && uint32_t(s.mHeight) == s.mStorageHeight) {
        s.mFlags &= ~uint32_t(kTexFlagUVScaled);
        return;
    }
    s.mFlags |= kTexFlagUVScaled;
    s.mUScale = s.mStorageWidth ? float(s.mWidth) / float(s.mStorageWidth) : 1.0f;
    s.mVScale = s.mStorageHeight ? float(s.mHeight) / float(s.mStorageHeight) : 1.0f;
}

boost::shared_ptr<TSurfaceTexture> TSurfaceTexture::Create(str& name, bool noRegister) {
    boost::shared_ptr<TSurfaceTexture> texture = boost::make_shared<TSurfaceTexture>();
    if (name.byteLength() == 0) {
        // The storage's own name stays empty in this case; the destructor and Reload both tell
        // such a texture by that.
        name = GeneratedName(texture.get());
    } else {
        texture->mStorage->mName = name;
    }
    if (!noRegister) {
        if (TAssetManager* manager = TAssetManager::GetInstance())
            manager->RegisterAsset(name, texture, false);
    }
    return texture;
}

// The flags are set before the storage is created, so its Create finds the alpha setting and the
// kind in place.
boost::shared_ptr<TSurfaceTexture> TSurfaceTexture::CreateBlank(int width, int height, bool alpha, int kind,
                                                                bool noRegister, bool clear) {
    str name;
    boost::shared_ptr<TSurfaceTexture> texture = Create(name, noRegister);
    uint32_t& flags = texture->mStorage->mFlags;
    if (alpha) {
        flags |= kTexFlagAlpha;
    } else {
        flags &= ~uint32_t(kTexFlagAlpha);
    }
    flags |= kTexFlagBlank;
    switch (kind) {
        case kBlankRenderTarget:
            flags |= kTexFlagRenderTarget;
            break;
        case kBlank40:
            flags |= kTexFlagBlank40;
            break;
        case kBlankSlow:
            flags |= kTexFlagSlow;
            break;
        case kBlankNoReload:
            flags |= kTexFlagNoReload;
            break;
        case kBlankNoReload40:
            flags |= kTexFlagNoReload | kTexFlagBlank40;
            break;
        // An unknown kind is treated like kBlankPlain and adds no flag.
        default:
            break;
    }
    if (!texture->mStorage->Create(width, height, clear)) return boost::shared_ptr<TSurfaceTexture>();
    texture->UpdateUVScale();
    texture->OnLoaded();
    // Marks the texture as loaded, so LoadIfNeeded never tries to decode a file for it.
    texture->SetLoadState(kLoaded);
    return texture;
}

boost::shared_ptr<TSurfaceTexture> TSurfaceTexture::FindSurfaceTexture(
    const boost::shared_ptr<TTexture>& texture) {
    boost::shared_ptr<TTexture> current = texture;
    // Proxies of proxies are followed a few steps only, so a cycle cannot hang.
    for (int depth = 0; current && depth < 8; ++depth) {
        if (boost::shared_ptr<TSurfaceTexture> surface = TAsset::GetCast<TSurfaceTexture>(current))
            return surface;
        boost::shared_ptr<TProxyTexture> proxy = TAsset::GetCast<TProxyTexture>(current);
        if (!proxy) break;
        current = proxy->GetSource();
    }
    return boost::shared_ptr<TSurfaceTexture>();
}

// Same walk as above on plain pointers, for callers without a shared one. IsKindOf is checked
// before each static_cast, and the result is not owned by the caller.
TSurfaceTexture* TSurfaceTexture::FindSurfaceTexture(TTexture* texture) {
    TTexture* current = texture;
    for (int depth = 0; current && depth < 8; ++depth) {
        if (current->IsKindOf(ClassIdOf<TSurfaceTexture>())) return static_cast<TSurfaceTexture*>(current);
        if (!current->IsKindOf(ClassIdOf<TProxyTexture>())) break;
        current = static_cast<TProxyTexture*>(current)->GetSource().get();
    }
    return nullptr;
}

// Registered under a generated name and cleared; the base class reaches its concrete type here.
boost::shared_ptr<TTexture> TTexture::Create(int width, int height, bool alpha, int kind) {
    return TSurfaceTexture::CreateBlank(width, height, alpha, kind, false, true);
}

}  // namespace KS50
