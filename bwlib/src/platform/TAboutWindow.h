#pragma once

#include "core/foundation/str.h"

namespace KS50 {

// What the About box shows, as the application's build describes itself.
// An empty field counts as missing.
struct TAboutInfo {
    str mDisplayName;
    str mName;
    str mVersion;
    str mCopyright;
};

// The About box: the application's name, its version and a copyright line.
class TAboutWindow {
public:
    static const char* const kDefaultCopyright;

    // The build's own values.
    static TAboutInfo GetBundleInfo();

    // The display name, else the name.
    static str GetTitle(const TAboutInfo& info);
    // "Version " and the version, else 0.0.0.0.
    static str GetVersionText(const TAboutInfo& info);
    static str GetCopyrightText(const TAboutInfo& info);
    // The page that lays the three out, with the values as HTML.
    static str GetPage(const TAboutInfo& info);
    // The page as three lines of plain text.
    static str GetText(const TAboutInfo& info);

    // Tags end lines (block ones) or vanish; character references become
    // their characters; blank runs become one blank; empty lines go.
    static str HtmlToText(const str& html);

    // Shows the box for the build's values; false when it could not be shown.
    static bool Show();
};

}  // namespace KS50
