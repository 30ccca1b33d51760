#pragma once

#include <map>

#include "core/foundation/str.h"

namespace KS50 {

class TMvecFont;

// Fonts by name for the whole process, loaded on first use and kept until
// the cache goes (nothing is evicted, so fonts and their outlines stay where
// they are). Names are file names; "__DEFAULT" is the built-in font. Main
// thread only.
class TFontCache {
public:
    static constexpr const char* kDefaultName = "__DEFAULT";
    static constexpr const char* kDefaultFile = "fonts/default.mvec";

    TFontCache() = default;
    ~TFontCache();
    TFontCache(const TFontCache&) = delete;
    TFontCache& operator=(const TFontCache&) = delete;

    // Never null: a name that does not open gives "fonts/default.mvec", and
    // when that does not open either, the built-in font.
    TMvecFont* GetFont(const str& name);

    // The platform record's cache while the facade stands; otherwise one of
    // the text code's own, for programs that run without a facade.
    static TFontCache& GetCurrent();

private:
    std::map<str, TMvecFont*> mFonts;
};

}  // namespace KS50
