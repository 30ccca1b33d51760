/*
 * Loads an animation description, finds the image it names and cuts that into one texture per
 * frame, to which drawing is then passed on. Create checks the files, registers the object and may
 * queue its load; DoLoad reads the description, then the image, then builds the frames, each step
 * using what the one before stored. A load may run while another thread draws, so the shared
 * results sit behind mMutex. That mutex is not recursive: loads are started, and replaced textures
 * handed to DeferRelease, outside it.
 */
#include "core/texture/TAnimatedTexture.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "core/assets/TAssetManager.h"
#include "core/files/TFile.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/TPlatform.h"
#include "core/foundation/TTask.h"
#include "core/texture/TProxyTexture.h"
#include "core/texture/TSurfaceTexture.h"

namespace KS50 {

namespace {

std::string Lower(std::string text) {
    // The cast to unsigned char matters, since tolower is undefined for negative values other than
    // EOF, and bytes above 127 can be negative in a char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    // The size test comes first, because the subtraction would wrap around for a text shorter than
    // the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The name up to its first "?", and the rest from that "?" on.
void SplitOptions(const str& name, std::string* file, std::string* options) {
    const std::string full(name.c_str());
    // "walk.xml?mask=m.png,norotate" gives "walk.xml" and "?mask=m.png,norotate". Without a "?"
    // the position is npos, and substr then takes the whole name.
    const size_t question = full.find('?');
    *file = full.substr(0, question);
    *options = question == std::string::npos ? std::string() : full.substr(question);
}

// The value of key (e.g. "mask=") in an option text, up to the next "," or "?".
bool OptionValue(const std::string& options, const char* key, std::string* value) {
    // In "?mask=m.png,norotate" the key "mask=" is found at 1, the value starts at 6 and the comma
    // at 11 ends it, leaving "m.png". The first match counts. A key with nothing after it gives
    // true and an empty value; without the key, value is left untouched.
    const size_t at = options.find(key);
    if (at == std::string::npos) return false;
    const size_t start = at + std::char_traits<char>::length(key);
    const size_t end = options.find_first_of(",?", start);
    *value = options.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return true;
}

// The name's folder with its trailing separator, or empty.
std::string FolderOf(const std::string& file) {
    // Either separator counts: "anim/walk.xml" gives "anim/".
    const size_t slash = file.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

// Empties each frame with a negative place or size, an edge beyond the largest
// image or, once the image is known, a place outside it, with a log line, and
// sizes the largest frame again. The file's numbers may be anything, so the sums
// are taken in 64 bits. A frame that only reaches past the image's edge is kept:
// the atlas builder cuts it to fit.
void RefuseFramesOutside(TAnimDescription& description, int64_t imageWidth, int64_t imageHeight,
                         const str& assetName) {
    description.maxFrameWidth = 0;
    description.maxFrameHeight = 0;
    for (size_t i = 0; i < description.frames.size(); ++i) {
        TAnimFrame& frame = description.frames[i];
        // A frame without area has no pixels to look up, so its place may lie outside the image,
        // though not at a negative coordinate.
        const bool empty = frame.width == 0 || frame.height == 0;
        // In a 256 x 256 image a frame at x 250 with width 20 is kept, while one at x 256 is
        // refused. The INT32_MAX tests protect the later int sums: x 2147483000 plus width 1000
        // would overflow when GetFrameRect or BuildFrameTextures adds them.
        const bool inside = frame.x >= 0 && frame.y >= 0 && frame.width >= 0 && frame.height >= 0 &&
                            int64_t{frame.x} + frame.width <= INT32_MAX &&
                            int64_t{frame.y} + frame.height <= INT32_MAX &&
                            (empty || (frame.x < imageWidth && frame.y < imageHeight));
        if (!inside) {
            LogLine(str::sprintf(
                "TAnimatedTexture: frame %d \"%s\" of animation %s (x %d, y %d, w %d, h %d) does not lie "
                "inside its image; it is left empty",
                int(i), frame.name.c_str(), assetName.c_str(), frame.x, frame.y, frame.width, frame.height));
            // Emptied rather than erased, so that the frames after it keep their indices, which
            // SetFrame and the "[<index>]" names depend on.
            frame.x = frame.y = frame.width = frame.height = 0;
        }
        description.maxFrameWidth = std::max(description.maxFrameWidth, frame.width);
        description.maxFrameHeight = std::max(description.maxFrameHeight, frame.height);
    }
}

// Gives Create the signature that RegisterCreator takes; wait keeps its default of false.
boost::shared_ptr<TAsset> CreateAnimatedTextureAsset(const str& name) {
    return TAnimatedTexture::Create(name);
}

}  // namespace

TAnimatedTexture::TAnimatedTexture(const str& name) : mAssetName(name) {}

// The task has to leave the platform's list before it is deleted, or the list would keep a
// dangling pointer. With no platform left there is no list to clean and it is just deleted.
TAnimatedTexture::~TAnimatedTexture() {
    if (mTask) {
        if (TPlatform* platform = TPlatform::GetInstance()) platform->RemoveTask(mTask);
        delete mTask;
    }
}

// True for this class and, through TTexture, for its bases. The overload below does the same for
// the integer form of the id, and the two must agree.
bool TAnimatedTexture::IsKindOf(TClassIdFn id) const {
    return id == ClassIdOf<TAnimatedTexture>() || TTexture::IsKindOf(id);
}

bool TAnimatedTexture::IsKindOf(TClassIdInt id) const {
    return id == AsClassIdInt(ClassIdOf<TAnimatedTexture>()) || TTexture::IsKindOf(id);
}

// A plain text search from the first "?" on, false without one. mAssetName is const, so no lock is
// needed.
bool TAnimatedTexture::HasOption(const char* option) const {
    const char* bytes = mAssetName.c_str();
    const char* question = std::strchr(bytes, '?');
    return question && std::strstr(question, option) != nullptr;
}

// BuildFrameTextures and CollectFrameTextures both form frame names from this, so that one finds
// what is registered in the form the other uses.
str TAnimatedTexture::BaseName() const { return TAsset::StripOptions(mAssetName); }

// Looks for the file, then for a cached texture, and makes a new one last. Returns empty without
// registering anything when the description or a named mask is missing.
boost::shared_ptr<TAnimatedTexture> TAnimatedTexture::Create(const str& name, bool wait) {
    std::string file, options;
    SplitOptions(name, &file, &options);
    // Only the ".xml" form is looked for here, whatever the name ends in.
    std::string description = Lower(file);
    // "Walk" and "walk.XML" both become "walk.xml". The lowered name serves this test alone; the
    // texture keeps the name as given.
    if (!EndsWith(description, ".xml")) description += ".xml";
    if (!FileExists(description.c_str())) return boost::shared_ptr<TAnimatedTexture>();

    TAssetManager* manager = TAssetManager::GetInstance();
    if (manager) {
        if (boost::shared_ptr<TAnimatedTexture> found = GetCast<TAnimatedTexture>(manager->FindAsset(name)))
            return found;
    }

    std::string mask;
    // Tested before the object exists, so that a missing mask leaves no half-usable asset in the
    // manager.
    if (OptionValue(options, "mask=", &mask) &&
        TSurfaceTexture::FindFile(str(mask.c_str())).byteLength() == 0) {
        LogLine(
            str::sprintf("TAnimatedTexture: mask %s of animation %s not found", mask.c_str(), name.c_str()));
        return boost::shared_ptr<TAnimatedTexture>();
    }

    boost::shared_ptr<TAnimatedTexture> texture = boost::make_shared<TAnimatedTexture>(name);
    // Registered before the load is queued, so that another Create for the name can find this
    // object while it is still loading.
    if (manager) manager->RegisterAsset(name, texture, true);

    // These members have no lock, so they are set before QueueLoad, after which a load may read
    // the object on another thread.
    texture->mKeepSurface = options.find("keepsurface") != std::string::npos;
    texture->mNoRotate = options.find("norotate") != std::string::npos;
    std::string image;
    if (OptionValue(options, "image=", &image)) {
        // Kept apart from the description because each load applies it anew. The copy in the
        // description lets GetImageName answer before the first load.
        texture->mImageOverride = str(image.c_str());
        texture->mDescription.imageName = texture->mImageOverride;
    }
    // Atlas members stay unloaded until the atlas builder or a first use loads them.
    if (options.find("proxyload") == std::string::npos) texture->QueueLoad(wait);
    // With wait, a "proxyload" texture is loaded here too, although it was not queued.
    if (wait) texture->EnsureLoaded();
    return texture;
}

// The order is fixed: LoadImage takes the names that LoadDescription stored, and the frames can be
// checked against the image once its size is known. The first step that fails ends the load.
bool TAnimatedTexture::DoLoad() {
    // Reading again must not repeat the option part appended last time, so
    // the override is the option given at creation, not the current name.
    str maskOverride;
    {
        // The lock ends with this block because LoadDescription takes it again.
        std::lock_guard<std::mutex> lock(mMutex);
        maskOverride = mDescription.maskName;
    }
    if (!LoadDescription(mImageOverride, maskOverride)) return false;
    if (!LoadImage()) return false;
    // Frames made by someone else (the atlas builder) have no image here to lie in.
    if (const boost::shared_ptr<TTexture> source = GetSourceTexture()) {
        // The size is asked for before locking, so no call into the image runs under mMutex. A
        // frame at x 300 passed the check in LoadDescription, but is emptied here if the image is
        // 256 wide.
        const int width = source->GetWidth();
        const int height = source->GetHeight();
        std::lock_guard<std::mutex> lock(mMutex);
        RefuseFramesOutside(mDescription, width, height, mAssetName);
    }
    // With "proxyload" no proxies are made here; CollectFrameTextures can fill the list once the
    // frames are registered.
    if (!HasOption("proxyload")) BuildFrameTextures();
    return true;
}

// Works on a local copy and stores it at the end, so a failure leaves the previous description in
// place.
bool TAnimatedTexture::LoadDescription(const str& imageOverride, const str& maskOverride) {
    const bool oldScript = IsAnimOldScriptMode();
    std::string file, options;
    SplitOptions(mAssetName, &file, &options);

    std::string path = file;
    // For "walk" this tries "walk", then "walk.xml" and, in old script mode, "walk.anm".
    if (!FileExists(path.c_str())) {
        path = file + ".xml";
        if (!FileExists(path.c_str()) && oldScript) path = file + ".anm";
        if (!FileExists(path.c_str())) {
            LogLine(str::sprintf("TAnimatedTexture: no animation description for %s", mAssetName.c_str()));
            return false;
        }
    }

    // Read into a copy, so that drawing on another thread never sees half a description.
    TAnimDescription description;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        description = mDescription;
    }
    const std::string lowered = Lower(path);
    // Weak, because the description is a member of this texture: a shared pointer kept inside it
    // would hold the texture alive for good.
    const boost::weak_ptr<TAsset> owner = weak_from_this();
    bool read = false;
    // The reader is chosen by the path in lower case, so ".XML" counts as well. The ".anm" form is
    // accepted in old script mode alone.
    if (lowered.find(".xml") != std::string::npos) {
        read = ReadXml(str(path.c_str()), mAssetName, description, owner, oldScript);
    } else if (oldScript && lowered.find(".anm") != std::string::npos) {
        read = ReadAnm(str(path.c_str()), description, owner);
    } else {
        LogLine(str::sprintf("TAnimatedTexture: %s is not an animation description", path.c_str()));
    }
    if (!read) return false;
    // Until the image is known, a frame must at least lie inside the largest one.
    RefuseFramesOutside(description, INT32_MAX, INT32_MAX, mAssetName);

    // Applied after reading, so that the overrides win over the names in the file. The asset's own
    // options then go on the end of the image name: "walk.png" with "?norotate" is stored as
    // "walk.png?norotate", which LoadImage takes apart again.
    if (imageOverride.byteLength() > 0) description.imageName = imageOverride;
    if (maskOverride.byteLength() > 0) description.maskName = maskOverride;
    description.imageName += str(options.c_str());

    std::lock_guard<std::mutex> lock(mMutex);
    mDescription = std::move(description);
    mFolder = str(FolderOf(file).c_str());
    return true;
}

// Finds the source image and loads it in the calling thread. Returns true without an image when
// someone else has already registered frame 0; BuildFrameTextures then collects the frames if
// there is no source from before.
bool TAnimatedTexture::LoadImage() {
    if (TAssetManager* manager = TAssetManager::GetInstance()) {
        const boost::shared_ptr<TAsset> first = manager->FindAsset(mAssetName + str("[0]"));
        if (first) {
            // Frames this texture built on an earlier load are not someone else's.
            std::lock_guard<std::mutex> lock(mMutex);
            bool own = false;
            for (const boost::shared_ptr<TTexture>& frame : mFrameTextures) own = own || frame == first;
            if (!own) return true;
        }
    }

    str imageName, maskName, folder;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        imageName = mDescription.imageName;
        maskName = mDescription.maskName;
        folder = mFolder;
    }
    std::string base, options;
    SplitOptions(imageName, &base, &options);
    // The request below brings its own "?", so the options join it with a comma:
    // "walk.png?norotate" in "anim/" is asked for as "anim/walk.png?noqueue,norotate".
    if (!options.empty()) options[0] = ',';
    const str image(base.c_str());
    const str rest(options.c_str());

    boost::shared_ptr<TSurfaceTexture> source;
    if (maskName.byteLength() > 0) {
        // The description's folder is tried first, then the names as they stand, which allows
        // names that already carry a path. The unmasked branch keeps the same order.
        source = TSurfaceTexture::GetOrLoadMasked(folder + image + str("?alpha,noqueue") + rest,
                                                  folder + maskName, false);
        if (!source)
            source = TSurfaceTexture::GetOrLoadMasked(image + str("?alpha,noqueue") + rest, maskName, false);
    } else {
        source = TSurfaceTexture::GetOrLoad(folder + image + str("?noqueue") + rest, false);
        if (!source) source = TSurfaceTexture::GetOrLoad(image + str("?noqueue") + rest, false);
    }
    if (!source) {
        LogLine(str::sprintf("TAnimatedTexture: image %s of animation %s not found", imageName.c_str(),
                             mAssetName.c_str()));
        return false;
    }
    // A masked image may be shared and loaded already.
    if (source->GetLoadState() != kLoaded) {
        // DoLoad is called directly, so the load state is set by hand on both outcomes. The image
        // has to be ready on return, because DoLoad of this class asks for its size next.
        if (!source->DoLoad()) {
            source->SetLoadState(kLoadFailed);
            return false;
        }
        source->SetLoadState(kLoaded);
    }
    // Remembered for HasAlpha, which falls back on it when there is no source texture.
    mHasAlpha.store(source->HasAlpha());
    boost::shared_ptr<TTexture> previous = source;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // After the swap previous holds the old image, so it is let go after the lock has been
        // released.
        mSourceTexture.swap(previous);
    }
    if (TAssetManager* manager = TAssetManager::GetInstance()) manager->DeferRelease(previous);
    return true;
}

// Makes one proxy per frame in description order, emptied frames included, so that an index means
// the same in mFrameTextures and in the description.
void TAnimatedTexture::BuildFrameTextures() {
    boost::shared_ptr<TTexture> source;
    std::vector<TRect> rects;
    {
        // Copied under the lock so that the proxies can be created outside it. A frame at (10, 20)
        // of 32 x 16 becomes the rectangle (10, 20, 42, 36).
        std::lock_guard<std::mutex> lock(mMutex);
        source = mSourceTexture;
        for (const TAnimFrame& frame : mDescription.frames)
            rects.emplace_back(frame.x, frame.y, frame.x + frame.width, frame.y + frame.height);
    }
    // Without an image of its own the frames are already textures of their own.
    if (!source) {
        CollectFrameTextures();
        return;
    }
    const str base = BaseName();
    std::vector<boost::shared_ptr<TTexture>> frames;
    frames.reserve(rects.size());
    for (size_t i = 0; i < rects.size(); ++i) {
        const str name = str::sprintf("%s[%d]", base.c_str(), int(i));
        frames.push_back(TProxyTexture::Create(name, rects[i], source, false));
    }
    ReplaceFrameTextures(frames);
}

void TAnimatedTexture::CollectFrameTextures() {
    int count = 0;
    {
        // Not GetFrameCount: this also runs inside a load, which must not start another.
        std::lock_guard<std::mutex> lock(mMutex);
        count = mDescription.FrameCount();
    }
    const str base = BaseName();
    std::vector<boost::shared_ptr<TTexture>> frames;
    frames.reserve(size_t(count));
    // The result may be empty for a frame that is not registered. It still takes its slot, which
    // keeps the indices aligned; CurrentFrame tests for it.
    for (int i = 0; i < count; ++i)
        frames.push_back(TTexture::FindTexture(str::sprintf("%s[%d]", base.c_str(), i)));
    ReplaceFrameTextures(frames);
}

void TAnimatedTexture::ReplaceFrameTextures(std::vector<boost::shared_ptr<TTexture>>& frames) {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // The caller's vector now holds the old frames, to be released below without the lock.
        mFrameTextures.swap(frames);
    }
    // The frames replaced may be the last holders of an image; it goes on the main thread.
    if (TAssetManager* manager = TAssetManager::GetInstance()) {
        for (const boost::shared_ptr<TTexture>& old : frames) manager->DeferRelease(old);
    }
}

std::vector<boost::shared_ptr<TTexture>> TAnimatedTexture::GetFrameTextures() {
    std::lock_guard<std::mutex> lock(mMutex);
    // A copy, which keeps the frames alive for the caller even if a load replaces them.
    return mFrameTextures;
}

void TAnimatedTexture::EnsureLoaded() {
    // Only kNotLoaded starts a load, so one that failed is not tried again at every draw or size
    // query.
    if (GetLoadState() == kNotLoaded) Load();
    boost::shared_ptr<TAsset> source;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Copied so that its Load runs without mMutex held.
        source = mSourceAsset;
    }
    if (source && source->GetLoadState() == kNotLoaded) source->Load();
}

// The load comes first because the number of frames is unknown before it. With 4 frames, -1 to 3
// are taken, and 4 leaves the current frame as it was.
void TAnimatedTexture::SetFrame(int index) {
    if (GetLoadState() == kNotLoaded) Load();
    if (index < -1 || index >= GetFrameCount()) return;
    mCurrentFrame.store(index);
}

int TAnimatedTexture::GetFrameCount() {
    // Has to come before the lock, since DoLoad takes mMutex itself.
    if (GetLoadState() == kNotLoaded) Load();
    std::lock_guard<std::mutex> lock(mMutex);
    return mDescription.FrameCount();
}

TRect TAnimatedTexture::GetFrameRect(int index) {
    EnsureLoaded();
    std::lock_guard<std::mutex> lock(mMutex);
    if (index < 0 || index >= mDescription.FrameCount()) return TRect();
    const TAnimFrame& frame = mDescription.frames[size_t(index)];
    // RefuseFramesOutside has already ruled out frames whose sums would not fit in an int.
    return TRect(frame.x, frame.y, frame.x + frame.width, frame.y + frame.height);
}

TPoint TAnimatedTexture::GetFrameOffset(int index) {
    EnsureLoaded();
    std::lock_guard<std::mutex> lock(mMutex);
    if (index < 0 || index >= mDescription.FrameCount()) return TPoint();
    const TAnimFrame& frame = mDescription.frames[size_t(index)];
    // The same point that DrawWithParams uses as the centre when the caller sets none.
    return TPoint(frame.regX, frame.regY);
}

// Either output may be null, and just what is asked for is checked, so sizes are available while
// the frame textures are still missing. A load replaces the description and the textures at
// different moments, so the index is tested against each list separately.
bool TAnimatedTexture::CurrentFrame(TFrameInfo* frame, boost::shared_ptr<TTexture>* texture) {
    // Read once, so that a SetFrame on another thread cannot change the index between the test and
    // its use.
    const int index = mCurrentFrame.load();
    std::lock_guard<std::mutex> lock(mMutex);
    if (index < 0) return false;
    if (texture) {
        if (size_t(index) >= mFrameTextures.size() || !mFrameTextures[size_t(index)]) return false;
        *texture = mFrameTextures[size_t(index)];
    }
    if (frame) {
        if (index >= mDescription.FrameCount()) return false;
        const TAnimFrame& f = mDescription.frames[size_t(index)];
        frame->width = f.width;
        frame->height = f.height;
        frame->regX = f.regX;
        frame->regY = f.regY;
        frame->hasTransform = f.HasTransform();
        frame->transform = f.GetTransform();
        frame->alpha = f.alpha;
    }
    return true;
}

boost::shared_ptr<TTexture> TAnimatedTexture::GetCurrentFrameTexture() {
    EnsureLoaded();
    boost::shared_ptr<TTexture> texture;
    CurrentFrame(nullptr, &texture);
    return texture;
}

void TAnimatedTexture::DrawWithParams(const TDrawParams& params) {
    // Tested before EnsureLoaded, so that a texture showing nothing does not cause a load.
    if (mCurrentFrame.load() == -1) return;
    EnsureLoaded();
    TFrameInfo frame;
    boost::shared_ptr<TTexture> texture;
    if (!CurrentFrame(&frame, &texture)) return;

    TDrawParams p = params;
    // A centre given by the caller wins; otherwise the frame is placed by its registration point.
    if (!(p.flags & TDrawParams::kUseCenter)) {
        p.flags |= TDrawParams::kUseCenter;
        p.center = TVec2(float(frame.regX), float(frame.regY));
    }
    // Row vectors: the frame's transform applies first.
    if (frame.hasTransform) p.transform = frame.transform * p.transform;
    // Multiplied, so a frame at 0.5 drawn with 0.5 comes out at 0.25.
    p.alpha *= frame.alpha;
    // Runs without the lock; the local pointer keeps the frame alive if a load replaces it
    // meanwhile.
    texture->DrawWithParams(p);
}

// Prefers the whole source image. The current frame's texture is used when there is no image of
// its own, as with frames from the atlas builder. It starts no load.
boost::shared_ptr<TTexture> TAnimatedTexture::PixelTexture() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mSourceTexture) return mSourceTexture;
    }
    boost::shared_ptr<TTexture> texture;
    CurrentFrame(nullptr, &texture);
    return texture;
}

// Unlike Lock and Save, this takes the current frame's texture, not the whole image. Does nothing
// without a current frame.
void TAnimatedTexture::CopyTo(int x, int y, const TRect* source, boost::shared_ptr<TTexture> destination) {
    boost::shared_ptr<TTexture> texture;
    if (CurrentFrame(nullptr, &texture)) texture->CopyTo(x, y, source, destination);
}

// With a source image the pixels are those of the whole image, so one frame's pixels start at the
// corner GetFrameRect gives.
bool TAnimatedTexture::Lock(uint32_t** pixels, int* pitch, int mode) {
    const boost::shared_ptr<TTexture> texture = PixelTexture();
    return texture && texture->Lock(pixels, pitch, mode);
}

void TAnimatedTexture::Unlock() {
    if (const boost::shared_ptr<TTexture> texture = PixelTexture()) texture->Unlock();
}

void TAnimatedTexture::Clear() {
    if (const boost::shared_ptr<TTexture> texture = PixelTexture()) texture->Clear();
}

bool TAnimatedTexture::Save(const str& file, float quality) {
    const boost::shared_ptr<TTexture> texture = PixelTexture();
    return texture && texture->Save(file, quality);
}

// The size of the current frame, not of the image; 0 when no frame is shown or the load gave none.
int TAnimatedTexture::GetWidth() {
    EnsureLoaded();
    TFrameInfo frame;
    return CurrentFrame(&frame, nullptr) ? frame.width : 0;
}

int TAnimatedTexture::GetHeight() {
    EnsureLoaded();
    TFrameInfo frame;
    return CurrentFrame(&frame, nullptr) ? frame.height : 0;
}

bool TAnimatedTexture::IsSlow() {
    const boost::shared_ptr<TTexture> source = GetSourceTexture();
    return source && source->IsSlow();
}

bool TAnimatedTexture::IsRenderTarget() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mSourceTexture && mSourceTexture->IsRenderTarget();
}

// Asks the image itself while there is one, otherwise gives the value stored by the last LoadImage
// that got one. Starts no load.
bool TAnimatedTexture::HasAlpha() {
    const boost::shared_ptr<TTexture> source = GetSourceTexture();
    return source ? source->HasAlpha() : mHasAlpha.load();
}

// Asked of the frame rather than the image, since frames can be replaced one by one.
bool TAnimatedTexture::IsRotated() const {
    const int index = mCurrentFrame.load();
    std::lock_guard<std::mutex> lock(mMutex);
    if (index < 0 || size_t(index) >= mFrameTextures.size() || !mFrameTextures[size_t(index)]) return false;
    return mFrameTextures[size_t(index)]->IsRotated();
}

// Passed on to the source image; the description and the frame list stay, so the indices remain
// valid. With a source asset set, the matter is left to that asset.
void TAnimatedTexture::Unload() {
    boost::shared_ptr<TTexture> source;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mSourceAsset) return;
        source = mSourceTexture;
    }
    if (source) source->Unload();
}

// The same rule as Unload. The description file is not read again here.
void TAnimatedTexture::Reload() {
    boost::shared_ptr<TTexture> source;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mSourceAsset) return;
        source = mSourceTexture;
    }
    if (source) source->Reload();
}

TAnimDescription TAnimatedTexture::GetDescription() {
    EnsureLoaded();
    std::lock_guard<std::mutex> lock(mMutex);
    return mDescription;
}

// Loads first if needed. An unknown name gives an empty pointer; a known one shares the timeline
// with the description instead of copying it.
boost::shared_ptr<TKeyFramedAnimation> TAnimatedTexture::GetTimeline(const str& name) {
    EnsureLoaded();
    std::lock_guard<std::mutex> lock(mMutex);
    const auto it = mDescription.timelines.find(name);
    return it == mDescription.timelines.end() ? boost::shared_ptr<TKeyFramedAnimation>() : it->second;
}

// Starts no load, like the mask and folder getters. After a load the name carries the asset's
// options.
str TAnimatedTexture::GetImageName() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mDescription.imageName;
}

str TAnimatedTexture::GetMaskName() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mDescription.maskName;
}

str TAnimatedTexture::GetFolder() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mFolder;
}

boost::shared_ptr<TTexture> TAnimatedTexture::GetSourceTexture() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mSourceTexture;
}

void TAnimatedTexture::SetSourceAsset(const boost::shared_ptr<TAsset>& asset) {
    std::lock_guard<std::mutex> lock(mMutex);
    mSourceAsset = asset;
}

// Takes ownership. The test for the same pointer is needed, since the task would otherwise be
// deleted and then kept. Null just drops the old one. The new task is not put on the platform's
// list here.
void TAnimatedTexture::SetAnimationTask(TTask* task) {
    if (task == mTask) return;
    if (mTask) {
        if (TPlatform* platform = TPlatform::GetInstance()) platform->RemoveTask(mTask);
        delete mTask;
    }
    mTask = task;
}

// Has to run before LoadAsset is asked for a name with one of these extensions.
void RegisterAnimatedTextureCreators() {
    for (const char* extension : {"xml", "anm"})
        TAssetManager::RegisterCreator(extension, &CreateAnimatedTextureAsset);
}

}  // namespace KS50
