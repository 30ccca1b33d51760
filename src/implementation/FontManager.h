#pragma once

#include "core/foundation/str.h"

namespace KS50 {
class TScript;
}

namespace lantern_works {

// Which font family and size a named text style uses, as the font script
// "fonts/scripts/font.lua" answers through its functions "GetFontSize" and
// "GetFontFamily". The script runs once, in a Lua state of its own, when the
// manager is first used. Main thread only.
class FontManager {
public:
    static FontManager* Instance();
    static void Destroy();

    // The style name reaches the script as a string argument, whatever it
    // holds. A failing call is logged by the Lua host and answers 0 or "".
    unsigned GetFontSize(const KS50::str& style);
    KS50::str GetFontFamily(const KS50::str& style);

    virtual ~FontManager();
    FontManager(const FontManager&) = delete;
    FontManager& operator=(const FontManager&) = delete;

private:
    FontManager();
    // Calls the script's function with the style; its answer (nil when the
    // call failed) is left in the global and on the stack.
    void Ask(const char* function, const char* global, const KS50::str& style);

    KS50::TScript* mScript;
};

}  // namespace lantern_works
