/*
 * Turns four build-time values into the text of the About box and shows it in an SDL message box.
 * The values are laid out as a small HTML page, which is then flattened to plain text, so markup
 * and character references inside a value are interpreted instead of shown. The window title goes
 * through the same flattening. The functions share no changing state, and only Show talks to SDL.
 */
#include "platform/TAboutWindow.h"

#include <SDL.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/foundation/LogLine.h"

#ifndef KS50_BUNDLE_NAME
#define KS50_BUNDLE_NAME ""
#endif
#ifndef KS50_BUNDLE_VERSION
#define KS50_BUNDLE_VERSION ""
#endif
#ifndef KS50_BUNDLE_DISPLAY_NAME
#define KS50_BUNDLE_DISPLAY_NAME ""
#endif
#ifndef KS50_BUNDLE_COPYRIGHT
#define KS50_BUNDLE_COPYRIGHT ""
#endif

namespace KS50 {

const char* const TAboutWindow::kDefaultCopyright = "Copyright \xC2\xA9 Lantern Works. All rights reserved.";

namespace {

bool IsEmpty(const str& text) { return text.byteLength() == 0; }

// The character a reference names; 0 when it names none we know.
int NamedReference(const std::string& name) {
    static const struct {
        const char* name;
        int codePoint;
    } kNames[] = {{"amp", '&'},      {"lt", '<'},       {"gt", '>'},       {"quot", '"'},
                  {"apos", '\''},    {"nbsp", 0xA0},    {"copy", 0xA9},    {"reg", 0xAE},
                  {"trade", 0x2122}, {"mdash", 0x2014}, {"ndash", 0x2013}, {"hellip", 0x2026}};
    for (const auto& entry : kNames)
        if (name == entry.name) return entry.codePoint;
    return 0;
}

// Decodes the reference starting at html[i] ('&'); on success appends the
// character and moves i past the ';'.
bool DecodeReference(const std::string& html, size_t& i, std::string& out) {
    // The limit of 12 is measured from '&' to ';', which leaves at most 11 characters between
    // them. A plain '&' with its next ';' further away stays ordinary text.
    const size_t end = html.find(';', i + 1);
    if (end == std::string::npos || end - i > 12) return false;
    const std::string body = html.substr(i + 1, end - i - 1);
    if (body.empty()) return false;
    long codePoint = 0;
    if (body[0] == '#') {
        // "#169" and "#xA9" both end up as 169: the digits start after one character for decimal
        // and after two for hexadecimal.
        const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
        const std::string digits = body.substr(hex ? 2 : 1);
        if (digits.empty()) return false;
        // strtol would also take a sign or leading blanks and would stop quietly at a stray
        // letter, so each digit is checked beforehand.
        for (char c : digits)
            if (!(hex ? std::isxdigit(static_cast<unsigned char>(c))
                      : std::isdigit(static_cast<unsigned char>(c))))
                return false;
        codePoint = std::strtol(digits.c_str(), nullptr, hex ? 16 : 10);
    } else {
        codePoint = NamedReference(body);
    }
    // Zero and values past 0x10FFFF leave count at 0. The reference then fails before out or i has
    // been changed, which lets the caller keep the '&' as text.
    char bytes[4];
    const int count =
        codePoint > 0 && codePoint <= 0x10FFFF ? EncodeUtf8(static_cast<int>(codePoint), bytes) : 0;
    if (count <= 0) return false;
    out.append(bytes, static_cast<size_t>(count));
    i = end + 1;
    return true;
}

bool IsBlockTag(const std::string& tag) {
    static const char* const kBlocks[] = {"p",  "br", "div",    "h1", "h2", "h3", "h4",
                                          "h5", "h6", "center", "li", "tr", "hr"};
    for (const char* block : kBlocks)
        if (tag == block) return true;
    return false;
}

}  // namespace

TAboutInfo TAboutWindow::GetBundleInfo() {
    TAboutInfo info;
    info.mDisplayName = KS50_BUNDLE_DISPLAY_NAME;
    info.mName = KS50_BUNDLE_NAME;
    info.mVersion = KS50_BUNDLE_VERSION;
    info.mCopyright = KS50_BUNDLE_COPYRIGHT;
    return info;
}

str TAboutWindow::GetTitle(const TAboutInfo& info) {
    return IsEmpty(info.mDisplayName) ? info.mName : info.mDisplayName;
}

str TAboutWindow::GetVersionText(const TAboutInfo& info) {
    return str("Version ") + (IsEmpty(info.mVersion) ? str("0.0.0.0") : info.mVersion);
}

str TAboutWindow::GetCopyrightText(const TAboutInfo& info) {
    return IsEmpty(info.mCopyright) ? str(kDefaultCopyright) : info.mCopyright;
}

str TAboutWindow::GetPage(const TAboutInfo& info) {
    return str("<center><h2><b>") + GetTitle(info) + "</b></h2><p>" + GetVersionText(info) + "<p>" +
           GetCopyrightText(info) + "</center>";
}

str TAboutWindow::GetText(const TAboutInfo& info) { return HtmlToText(GetPage(info)); }

str TAboutWindow::HtmlToText(const str& html) {
    const std::string in(html.c_str(), static_cast<size_t>(html.byteLength()));
    // There is at least one line from the start, so lines.back() is valid throughout the loop.
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < in.size();) {
        const char c = in[i];
        if (c == '<') {
            const size_t end = in.find('>', i + 1);
            if (end == std::string::npos) {
                lines.back() += in.substr(i);  // not a tag: shown as written
                break;
            }
            std::string tag;
            // Reads just the tag's name, in lower case and after one optional slash. "</P>", "<p
            // class=x>" and "<p>" all give "p", and attributes are dropped with the rest of the
            // tag.
            size_t j = i + 1;
            if (j < end && in[j] == '/') ++j;
            while (j < end && std::isalnum(static_cast<unsigned char>(in[j])))
                tag += static_cast<char>(std::tolower(static_cast<unsigned char>(in[j++])));
            if (IsBlockTag(tag)) lines.emplace_back();
            i = end + 1;
        } else if (c == '&') {
            // On success DecodeReference has already moved i; on failure only the '&' is consumed,
            // and what follows is read as normal text.
            if (!DecodeReference(in, i, lines.back())) {
                lines.back() += c;
                ++i;
            }
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            std::string& line = lines.back();
            // A blank is added only behind other text on the line, which removes leading blanks
            // and shrinks runs.
            if (!line.empty() && line.back() != ' ') line += ' ';
            ++i;
        } else {
            lines.back() += c;
            ++i;
        }
    }
    std::string text;
    for (std::string& line : lines) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (line.empty()) continue;
        if (!text.empty()) text += '\n';
        text += line;
    }
    return str(text.data(), static_cast<int>(text.size()));
}

bool TAboutWindow::Show() {
    const TAboutInfo info = GetBundleInfo();
    const str title = HtmlToText(GetTitle(info));
    const str text = GetText(info);
    // SDL returns 0 on success and blocks here until the user closes the box. The null parent
    // means that no window owns it.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr) != 0) {
        LogLine(str::getFormatted("The About box could not be shown: %s", SDL_GetError()));
        return false;
    }
    return true;
}

}  // namespace KS50
