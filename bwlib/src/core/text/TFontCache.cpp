/*
 * Loads vector fonts by name and keeps them in a map that owns them. GetFont looks in the map
 * first, then tries the named file, the default file and the built-in image in that order, and
 * stores whatever it got. The loaders hand each font a heap buffer, which the font itself frees.
 */
#include "core/text/TFontCache.h"

#include <cstring>
#include <memory>

#include "core/files/TFile.h"
#include "core/foundation/TPlatform.h"
#include "core/foundation/TPlatformRecord.h"
#include "core/text/TBuiltInFont.h"
#include "core/text/TMvecFont.h"

namespace KS50 {

namespace {

TMvecFont* FromBuiltIn() {
    // The font calls delete[] on its image in the end, so it needs a heap copy and not the
    // built-in array itself.
    uint8_t* image = new uint8_t[kBuiltInFontImageSize];
    std::memcpy(image, kBuiltInFontImage, kBuiltInFontImageSize);
    return new TMvecFont(image, kBuiltInFontImageSize);
}

// The whole file as a font; null when it does not open.
TMvecFont* FromFile(const str& name) {
    std::unique_ptr<TFile> file(OpenFile(name, kFileRead));
    if (!file) return nullptr;
    file->Seek(0, kSeekEnd);
    const long size = file->Tell();
    file->Seek(0, kSeekStart);
    if (size < 0) return nullptr;
    uint8_t* image = new uint8_t[size > 0 ? size : 1];
    const int read = size > 0 ? file->Read(image, static_cast<int>(size)) : 0;
    file->Close();
    // A short read leaves a shorter image, which the font checks as such.
    return new TMvecFont(image, read > 0 ? static_cast<size_t>(read) : 0);
}

}  // namespace

TFontCache::~TFontCache() {
    for (auto& entry : mFonts) delete entry.second;
    mFonts.clear();
}

TMvecFont* TFontCache::GetFont(const str& name) {
    auto it = mFonts.find(name);
    if (it != mFonts.end()) return it->second;

    TMvecFont* font = nullptr;
    if (name != kDefaultName) {
        font = FromFile(name);
        if (!font) font = FromFile(kDefaultFile);
    }
    if (!font) font = FromBuiltIn();
    // Fallbacks are stored under the name asked for, so a missing file is tried once, and two
    // missing names hold separate fonts, each deleted once.
    mFonts[name] = font;
    return font;
}

TFontCache& TFontCache::GetCurrent() {
    if (TPlatform* platform = TPlatform::GetInstance()) {
        if (TPlatformRecord* record = platform->GetPlatformData()) {
            if (TFontCache* cache = record->GetFontCache()) return *cache;
        }
    }
    static TFontCache own;
    return own;
}

}  // namespace KS50
