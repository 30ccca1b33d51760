/*
 * Turns marked-up text into lines of styled runs and draws them through the vector drawer. A
 * change of text, font, size, flags or colour repeats the whole layout: the text is decoded to
 * code points, cut into runs where the style changes, wrapped to the box and aligned. Runs hold
 * index ranges into the decoded characters, so characters and lines must be replaced together.
 * Drawing, bounds and link lookup work from the finished lines. Pens, baselines and run scales
 * count in quarter pixels; font sizes, anchors, shifts and line heights count in pixels.
 */
#include "core/text/TTextGraphic.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/foundation/LogLine.h"
#include "core/foundation/SaturatedCast.h"
#include "core/render/TRenderer.h"
#include "core/text/TBwMiniVecDraw.h"
#include "core/text/TFontCache.h"
#include "core/text/TMvecFont.h"
#include "core/text/TextFitting.h"
#include "core/texture/TTexture.h"

namespace KS50 {

namespace {

constexpr uint32_t kSoftHyphen = 0xAD;
// Stroke width of bold text as a share of its size, before the font's own factor: size 40 at scale
// 1 gives 40 * 0.0125 = 0.5.
constexpr float kBoldStroke = 0.0125f;

// Quarter pixels rounded to an int, kept inside the int range.
int Rounded(float v) {
    // NaN fails the first test and comes out as -2000000000. Both limits are exact as floats and
    // lie inside the int range, so the final cast cannot overflow.
    constexpr float kLimit = 2.0e9f;
    if (!(v > -kLimit)) return -static_cast<int>(kLimit);
    if (v > kLimit) return static_cast<int>(kLimit);
    return static_cast<int>(std::lround(v));
}
// The division drops the remainder toward zero after rounding: 10.6 quarters become 11 and then 2
// pixels, -3 quarters become 0.
int Pixels(float quarters) { return Rounded(quarters) / 4; }

// Sizes, pads, tab stops and box extents from mark-up or scripts stay where
// quarter-pixel sums of them cannot leave the int range.
constexpr int kMaxExtent = 1 << 24;
constexpr float kMaxOutline = 1024;

int ClampExtent(long long v) {
    return static_cast<int>(std::max<long long>(-kMaxExtent, std::min<long long>(kMaxExtent, v)));
}

// A whole number from mark-up, read as atoi reads it but saturating.
int MarkupInt(const std::string& value) { return ClampExtent(std::strtoll(value.c_str(), nullptr, 10)); }

float ClampOutline(double v) {
    // strtod reads "nan" as a value, and NaN would defeat the comparisons below, so it becomes 0
    // first.
    if (!(v == v)) return 0;
    return static_cast<float>(std::max<double>(-kMaxOutline, std::min<double>(kMaxOutline, v)));
}

// The scroll position as an index into the lines.
size_t FirstIndex(float firstLine) {
    // NaN and negative positions give 0. The cap keeps the cast in range; an index past the last
    // line just makes the callers' loops run zero times. 2.75 gives 2, and DrawLayout turns the
    // other 0.75 into a shift.
    return firstLine > 0 ? static_cast<size_t>(std::min(firstLine, 1e9f)) : 0;
}

// Names the tags for which ParseTag sets `done`. The two lists must agree, or NoBreakBefore would
// look for the rest of a word beyond the end of its line.
bool EndsLine(const std::string& tag) {
    using TextMarkup::IsTag;
    for (const char* name : {"br", "/p", "center", "left", "right", "/center", "/left", "/right"}) {
        if (IsTag(tag, name)) return true;
    }
    return false;
}

constexpr uint32_t kJoiner = 0x200D;

// Whether a line may not start at `from` inside a word: its character is drawn
// with the one before, or the word has only closing marks left (its tags, soft
// hyphens and attached marks aside).
bool NoBreakBefore(const std::vector<uint32_t>& chars, size_t from) {
    if (from > 0 && chars[from - 1] == kJoiner) return true;
    std::string tag;
    bool first = true;
    for (size_t at = from, end = 0; at < chars.size(); first = false) {
        if (TextMarkup::ReadTag(chars, at, tag, end)) {
            if (EndsLine(tag)) break;
            at = end;
            continue;
        }
        uint32_t c = chars[at++];
        if (c == '\\' && at < chars.size()) c = chars[at++];
        if (c == ' ' || c == '\n') break;
        if (first && IsAttachedMark(c)) return true;
        if (!IsClosingMark(c) && !IsAttachedMark(c) && c != kSoftHyphen) return false;
    }
    // Reached when only such marks were left, and also when `from` already stands on a space, a
    // line end or the end of the text: a slash or soft hyphen that closes a word is no place to
    // break.
    return true;
}

// Code points by character; a byte that cannot start a character is skipped
// as the string's own character count skips it.
std::vector<uint32_t> Decode(const str& text) {
    std::vector<uint32_t> chars;
    const char* bytes = text.c_str();
    for (const char* p = bytes; *p; ++p) {
        const unsigned char b = static_cast<unsigned char>(*p);
        if (b >= 0x80 && b < 0xC0) continue;
        chars.push_back(static_cast<uint32_t>(DecodeUtf8(p)));
    }
    return chars;
}

// Centre wins over right; -1 in force means the graphic's own flags.
unsigned Alignment(int inForce, unsigned flags) {
    // Layout starts with -1 and switches to the top of the alignment stack once an alignment tag
    // was read. With neither bit set the result is 0, which FinishLine places at the left.
    const unsigned a = inForce < 0 ? flags : static_cast<unsigned>(inForce);
    if (a & TTextGraphic::kHAlignCenter) return TTextGraphic::kHAlignCenter;
    return a & TTextGraphic::kHAlignRight;
}

}  // namespace

// One line being laid out, and what the tag just read asks for.
struct TTextGraphic::TLineLayout {
    boost::shared_ptr<TTextLine> line = boost::make_shared<TTextLine>();
    float pen = 0;
    float firstShift = 0;
    // What the next glyph takes back of the last one's ink overhang: zero or negative, in quarter
    // pixels.
    float carry = 0;
    // The last space: its index, the pen before it and the run holding it.
    int breakPos = -1;
    float breakPen = 0;
    size_t breakRun = 0;
    // Inside a word, past the line's first character: the last "/" (its
    // index, the pen after it, its run) and the last character a line may
    // start with (its index, the pen before it, its run).
    int slashPos = -1;
    float slashPen = 0;
    size_t slashRun = 0;
    int letterPos = -1;
    float letterPen = 0;
    size_t letterRun = 0;
    // The pending soft hyphen: its index, the pen after it, the run that
    // ended before it with that run's size and baseline.
    int hyphenPos = -1;
    float hyphenPen = 0;
    size_t hyphenRun = 0;
    int hyphenSize = 0;
    int hyphenBaseline = 0;
    bool italic = false;
    bool firstGlyph = true;
    bool done = false;
    // Tells FinishLine to adopt the new alignment once this line is placed.
    bool alignmentTag = false;
    int brPad = 0;
    // Characters measured so far, with or without a glyph; BreakLine cuts inside a word only when
    // there is more than one.
    int chars = 0;

    // Set by the tag just read.
    bool tagCountsAsChar = false;
    bool tagCursor = false;
    // -1 means no tab, so a negative position in the mark-up has no effect either.
    int tagTab = -1;
};

// State shared by the runs of one draw. The pen is relative to the line's origin, in quarter
// pixels with draw scale and rotation already applied, and restarts at 0 for each line. `italic`
// is the slant of the run before.
struct TTextGraphic::TDrawContext {
    unsigned maxHeight = 0;
    float alpha = 1;
    float scale = 1;
    boost::shared_ptr<TTexture> target;
    bool italic = false;
    float penX = 0;
    float penY = 0;
    TVec2 origin;
    TBwMiniVecDraw* drawer = nullptr;
    // Stands for the graphic's own colour in this draw; null for none.
    const TVec4* baseColor = nullptr;
};

TTextGraphic::TTextGraphic(const str& text, int width, int height, unsigned flags, const str& fontName,
                           int fontSize, const TVec4& color)
    : mState(new TTextMarkupState()), mFlags(flags) {
    // Fields are set directly and laid out once at the end; going through the setters would start
    // a layout for each change.
    mFontName = (fontName.byteLength() == 0) ? str(TFontCache::kDefaultName) : fontName;
    mFontSize = ClampExtent(fontSize);
    mColor = color;
    mWidth = ClampExtent(width);
    mHeight = ClampExtent(height);
    mText = text;
    Layout();
}

TTextGraphic* TTextGraphic::Create(const str& text, int width, int height, unsigned flags, const str& fontName,
                                   int fontSize, const TVec4& color) {
    return new TTextGraphic(text, width, height, flags, fontName, fontSize, color);
}

TTextGraphic::~TTextGraphic() = default;

void TTextGraphic::SetText(const str& text) {
    // Equal text returns early because a layout parses everything from the start. A layout does
    // not touch the scroll position or the hovered link; both carry over to the new text.
    if (text == mText) return;
    mText = text;
    Layout();
}

void TTextGraphic::SetFont(const str& name) {
    const str font = (name.byteLength() == 0) ? str(TFontCache::kDefaultName) : name;
    if (font == mFontName) return;
    mFontName = font;
    Layout();
}

void TTextGraphic::SetFlags(unsigned flags) {
    if (flags == mFlags) return;
    mFlags = flags;
    Layout();
}

void TTextGraphic::SetFontSize(int requested) {
    const int size = ClampExtent(requested);
    if (size == mFontSize) return;
    mFontSize = size;
    Layout();
}

// Colours are stored in each run, so a new one needs a layout as well; DrawInColor changes the
// colour for one draw without that.
void TTextGraphic::SetColor(const TVec4& color) {
    if (color == mColor) return;
    mColor = color;
    Layout();
}

void TTextGraphic::SetSize(int requestedWidth, int requestedHeight) {
    const int width = ClampExtent(requestedWidth), height = ClampExtent(requestedHeight);
    if (width == mWidth && height == mHeight) return;
    mWidth = width;
    mHeight = height;
    Layout();
}

void TTextGraphic::SetRotation(float degrees, int pivotX, int pivotY) {
    // An angle that is no number draws unturned.
    const double radians = (std::isfinite(degrees) ? degrees : 0.0f) * 3.14159265358979323846 / 180.0;
    float c = static_cast<float>(std::cos(radians));
    float s = static_cast<float>(std::sin(radians));
    // Snaps tiny and full turns to exactly 1 and 0, the values DrawRun compares with to skip
    // turning the origin. The sine of 360 degrees carries a rounding error that would miss that
    // test; 0.005 degrees, with a sine near 0.00009, is snapped too.
    if (std::fabs(c - 1.0f) < 1e-4f && std::fabs(s) < 1e-4f) {
        c = 1;
        s = 0;
    }
    if (c == mCos && s == mSin && pivotX == mPivotX && pivotY == mPivotY) return;
    mCos = c;
    mSin = s;
    mPivotX = pivotX;
    mPivotY = pivotY;
    Layout();
}

// ---- Layout ----------------------------------------------------------------------

void TTextGraphic::InitRun(TTextRun& run, int pos, TMvecFont* defaultFont) {
    // A default font passed in means fallback: the run is drawn with it, while `fallbackOwner`
    // keeps the face's own font so that LayoutLine can switch back.
    const TTextFontState& top = mState->TopFont();
    TMvecFont* font = TFontCache::GetCurrent().GetFont(top.face);
    run.font = defaultFont ? defaultFont : font;
    run.fallbackOwner = defaultFont ? font : nullptr;
    const float box = run.font ? run.font->GetAscent() + run.font->GetDescent() : 0.0f;
    // Converts font units to quarter pixels so that the glyph box fills 0.8 of the size: size 20
    // with ascent 12 and descent 4 gives 0.8 * 20 * 4 / 16 = 4. An empty box gives 0 instead of a
    // division by zero.
    run.scale = box > 0 ? TMvecFont::GetBoxFraction() * top.size * 4 / box : 0.0f;
    run.size = top.size;
    // Distance from the top of the line to the baseline in quarter pixels. With scale 4, ascent 12
    // and a margin of 3 it is 60, or 15 pixels.
    run.baseline = run.font ? static_cast<int>(run.scale * (run.font->GetAscent() + run.font->GetMargin(true))) : 0;
    run.color = top.color;
    run.baseColor = top.baseColor;
    run.bold = mState->bold;
    run.italic = mState->italic;
    run.underline = mState->underline;
    run.linkId = mState->linkId;
    run.linkColor = mState->linkColor;
    run.linkColorBase = mState->linkColorBase;
    run.outlineSize = mState->outlineSize;
    run.outlineColor = mState->outlineColor;
    run.track = mState->track;
    run.first = pos;
    // Lies below every first index, so the run counts as empty until LayoutLine sets its real end.
    run.last = -2;
    run.fontDepth = mState->fontIndex;
}

// Takes the fields below back to the run's values, because tags behind a break are read again; a
// closing font tag would otherwise pop one level too many. The alignment stack needs no rewind: an
// alignment tag ends its line, so a break never steps back over one.
void TTextGraphic::RestoreState(const TTextRun& run) {
    mState->fontIndex = run.fontDepth;
    mState->bold = run.bold;
    mState->italic = run.italic;
    mState->underline = run.underline;
    mState->linkId = run.linkId;
    mState->linkColor = run.linkColor;
    mState->outlineSize = run.outlineSize;
    mState->outlineColor = run.outlineColor;
    mState->track = run.track;
}

// Consumes one tag at pos and applies it to the mark-up state or to `line`. Returns false with pos
// unmoved when no tag starts there. A tag whose name is not handled below is swallowed without
// effect.
bool TTextGraphic::ParseTag(int& pos, TLineLayout& line) {
    using namespace TextMarkup;
    std::string tag;
    size_t end = 0;
    if (!ReadTag(mChars, static_cast<size_t>(pos), tag, end)) return false;
    pos = static_cast<int>(end);
    line.tagCountsAsChar = false;
    line.tagCursor = false;
    line.tagTab = -1;
    TTextMarkupState& s = *mState;
    std::string value;
    if (IsTag(tag, "br")) {
        // Counting as a character lets the run keep its font size, which gives an empty line
        // between two breaks its height.
        line.done = line.tagCountsAsChar = true;
        if (GetTagAttribute(tag, "pad", value)) line.brPad = MarkupInt(value);
    } else if (IsTag(tag, "/p")) {
        line.done = line.tagCountsAsChar = true;
    } else if (IsTag(tag, "a")) {
        if (GetTagAttribute(tag, "id", value)) s.linkId = str(value.c_str());
        // Without a colour of its own the link takes the font's, and `linkColorBase` remembers
        // whether that is the graphic's base colour, which DrawInColor may replace.
        const bool own = GetTagAttribute(tag, "color", value);
        s.linkColor = own ? ParseColor(value, false) : s.TopFont().color;
        s.linkColorBase = !own && s.TopFont().baseColor;
    } else if (IsTag(tag, "/a")) {
        s.linkId = str();
        s.linkColor = s.TopFont().color;
        s.linkColorBase = s.TopFont().baseColor;
    } else if (IsTag(tag, "b")) {
        s.bold = true;
    } else if (IsTag(tag, "/b")) {
        s.bold = false;
    } else if (IsTag(tag, "i")) {
        s.italic = true;
    } else if (IsTag(tag, "/i")) {
        s.italic = false;
    } else if (IsTag(tag, "u")) {
        s.underline = true;
    } else if (IsTag(tag, "/u")) {
        s.underline = false;
    } else if (IsTag(tag, "cursor")) {
        line.tagCursor = line.tagCountsAsChar = true;
    } else if (IsTag(tag, "center") || IsTag(tag, "left") || IsTag(tag, "right")) {
        s.PushAlignment(IsTag(tag, "center") ? kHAlignCenter : IsTag(tag, "right") ? kHAlignRight : kHAlignLeft);
        // Text before the tag keeps its old alignment on a line of its own. At the very start of
        // the text that line holds one empty run of size 0 and so adds no height.
        line.done = line.alignmentTag = true;
    } else if (IsTag(tag, "/center") || IsTag(tag, "/left") || IsTag(tag, "/right")) {
        s.PopAlignment();
        line.done = line.alignmentTag = true;
    } else if (IsTag(tag, "font")) {
        // Starts from a copy of the entry in force, so attributes the tag leaves out are
        // inherited.
        TTextFontState entry = s.TopFont();
        if (GetTagAttribute(tag, "size", value)) entry.size = MarkupInt(value);
        if (GetTagAttribute(tag, "color", value)) {
            entry.color = ParseColor(value, true);
            // A colour given in the mark-up must survive DrawInColor, which replaces base colours
            // only.
            entry.baseColor = false;
        }
        if (GetTagAttribute(tag, "face", value)) entry.face = str(value.c_str());
        s.PushFont(entry);
    } else if (IsTag(tag, "/font")) {
        s.PopFont();
    } else if (IsTag(tag, "outline")) {
        if (GetTagAttribute(tag, "color", value)) s.outlineColor = ParseColor(value, false);
        // A missing track means the narrow one; a value other than the two known ones leaves the
        // track as it was.
        if (!GetTagAttribute(tag, "track", value)) {
            s.track = 0;
        } else if (value == "wide") {
            s.track = 1;
        } else if (value == "narrow") {
            s.track = 0;
        }
        s.outlineSize =
            GetTagAttribute(tag, "size", value) ? ClampOutline(std::strtod(value.c_str(), nullptr)) : 2.0f;
    } else if (IsTag(tag, "/outline")) {
        s.outlineSize = 0;
        s.outlineColor = TVec4();
        s.track = 0;
    } else if (IsTag(tag, "tab")) {
        if (GetTagAttribute(tag, "pos", value)) line.tagTab = MarkupInt(value);
    }
    return true;
}

void TTextGraphic::Layout() {
    mYAnchor = 0;
    mTotalHeight = 0;
    mYShift = 0;
    mLines.clear();
    mState->Reset();
    // The bottom entry of the font stack carries the graphic's own font, size and colour. It is
    // filled after the reset and before any tag is read, since font tags build on it.
    TTextFontState& base = mState->fonts[0];
    base.face = mFontName;
    base.size = mFontSize;
    base.color = mColor;
    // Tags and escapes stay in this array, so run ends and break positions count them too.
    mChars = Decode(mText);

    TMvecFont* defaultFont = TFontCache::GetCurrent().GetFont(TFontCache::kDefaultFile);
    int alignment = -1;
    // Kept across lines: text that runs on in the default font stays in it until a character comes
    // that the face's own font has.
    bool fallback = false;
    int pos = 0;
    // Each LayoutLine call consumes at least one character or tag, so the loop ends. Empty text
    // makes no line, and a newline at the very end adds none after it.
    while (pos < static_cast<int>(mChars.size())) {
        TLineLayout line;
        LayoutLine(pos, fallback, defaultFont, line);
        FinishLine(line, alignment);
    }

    // The anchor belongs to the box and stays put, while the shift is multiplied by the draw
    // scale. Height 100 and 40 pixels of centred text give 50 and -20, so at scale 2 the text
    // starts at 50 - 40 = 10.
    if (mFlags & kVAlignCenter) {
        mYAnchor = mHeight / 2;
        mYShift = -mTotalHeight * 0.5f;
    } else if (mFlags & kVAlignBottom) {
        mYAnchor = mHeight;
        mYShift = static_cast<float>(-mTotalHeight);
    }
}

// Fills one line with runs until a line-ending tag, a newline, a wrap or the end of the text. A
// run is a stretch of characters in one style and one font; a tag, a change to or from the default
// font and a soft hyphen each close it. The break is decided only when a character no longer fits,
// from the candidates noted on the way.
void TTextGraphic::LayoutLine(int& pos, bool& fallback, TMvecFont* defaultFont, TLineLayout& line) {
    const int n = static_cast<int>(mChars.size());
    std::vector<TTextRun>& runs = line.line->runs;
    while (true) {
        TTextRun run;
        InitRun(run, pos, fallback ? defaultFont : nullptr);
        // Kept aside because an empty run loses its size below, while a hyphen shown in that run
        // still needs it.
        const int fullSize = run.size;
        const int fullBaseline = run.baseline;
        run.left = Pixels(line.pen);
        // Room for the slant of italic glyphs where italic starts or ends.
        float italicShift = 0;
        if (run.italic != line.italic && run.font) {
            // A third of the descent on entering italic, a third of the ascent on leaving it.
            // DrawRun moves its pen by the same amounts, so change both together.
            italicShift = run.scale / 3 * (line.italic ? run.font->GetAscent() : run.font->GetDescent());
            line.pen += italicShift;
            line.italic = run.italic;
        }
        bool holds = false;
        bool appended = true;
        int tab = -1;
        for (bool firstItem = true;; firstItem = false) {
            const int at = pos;
            if (ParseTag(pos, line)) {
                run.last = at - 1;
                if (line.tagCursor) {
                    run.cursor = true;
                    if (firstItem) line.pen -= italicShift;
                }
                holds = holds || line.tagCountsAsChar;
                tab = line.tagTab;
                break;
            }
            uint32_t c = mChars[pos++];
            // `at` stays on the backslash, so a break before this character sends the whole pair
            // back.
            if (c == '\\' && pos < n) c = mChars[pos++];
            if (c == '\n') {
                run.last = at - 1;
                line.done = true;
                break;
            }
            if (c == ' ') {
                // This space is now the latest place to break, so candidates from earlier words
                // are dropped and later ones belong to the word after it. `runs.size()` is the
                // index the current run gets once it is pushed.
                line.breakPos = at;
                line.breakPen = line.pen;
                line.breakRun = runs.size();
                line.hyphenPos = -1;
                line.slashPos = -1;
                line.letterPos = -1;
            }
            const float penBefore = line.pen;
            const float carryBefore = line.carry;
            if (!run.font) {
                LogLine(str::getFormatted("ERROR: FONT missing in text when attempting to render string %s.", mText));
            } else {
                // Returns to the face's own font as soon as it has the character: the run closes
                // and the character is read again. The two switches cannot alternate, as one needs
                // the glyph in that font and the other its absence.
                if (fallback && run.fallbackOwner && run.fallbackOwner->FindGlyph(c) >= 0) {
                    run.last = at - 1;
                    pos = at;
                    fallback = false;
                    break;
                }
                const int glyph = run.font->FindGlyph(c);
                if (glyph < 0 && !fallback && defaultFont && defaultFont->FindGlyph(c) >= 0) {
                    run.last = at - 1;
                    pos = at;
                    fallback = true;
                    break;
                }
                if (glyph >= 0) {
                    float advance = run.font->GetAdvance(glyph);
                    // Room for the outline on both sides, 8 quarter pixels per pixel of outline,
                    // divided by the scale because the sum is multiplied by it below. Outline 2
                    // adds 16 quarters, or 4 pixels.
                    if (run.track == 1 && run.scale > 0) advance += 8 * run.outlineSize / run.scale;
                    const float ink = run.font->GetInkRight(glyph);
                    // The pen covers ink that sticks out past the advance, and the next glyph
                    // takes the excess back. With scale 2, advance 10 and ink 12 the pen moves 24
                    // and carry is -4, so the next glyph starts at 20; at the end of a line the
                    // full 24 count.
                    line.pen += line.carry + std::max(advance, ink) * run.scale;
                    line.carry = ink > advance ? run.scale * (advance - ink) : 0.0f;
                    if (line.firstGlyph) {
                        // The line starts one pixel after its ink.
                        line.firstShift = -run.scale * run.font->GetInkLeft(glyph) + 4;
                        line.pen += line.firstShift;
                        line.firstGlyph = false;
                    }
                }
            }
            holds = true;
            ++line.chars;
            // Tested with the character already added and one pixel to spare: in a box 100 wide,
            // 400 quarters, a pen of 396 fits and 397 breaks.
            if (!(mFlags & kNoWrap) && mWidth * 4 < Rounded(line.pen + 4)) {
                // No hyphen before a word's closing marks alone.
                if (line.hyphenPos >= 0 && NoBreakBefore(mChars, static_cast<size_t>(line.hyphenPos) + 1)) {
                    line.hyphenPos = -1;
                }
                // With a hyphen, BreakLine shortens the list of runs itself and the current run is
                // dropped.
                appended = !(line.hyphenPos >= 0);
                BreakLine(line, run, pos, at, penBefore);
                // BreakLine may have emptied this run or put an earlier one in its place, so
                // whether it holds text is judged afresh.
                holds = run.last >= run.first;
                break;
            }
            // The first character offers no break: the line would be left empty or with a lone
            // slash.
            if (line.chars > 1 && c != ' ' && c != kSoftHyphen) {
                if (c == '/') {
                    // The slash itself, after its escape if it has one.
                    line.slashPos = pos - 1;
                    line.slashPen = line.pen;
                    line.slashRun = runs.size();
                }
                if (!NoBreakBefore(mChars, static_cast<size_t>(at)) && !IsClosingMark(c)) {
                    line.letterPos = at;
                    line.letterPen = penBefore;
                    line.letterRun = runs.size();
                }
            }
            // The hyphen was measured above like any glyph; the pen behind it is kept for
            // BreakLine and the real pen is taken back. One that does not fit has already caused
            // the wrap, so a noted hyphen has room.
            if (c == kSoftHyphen) {
                // Takes no room unless the line breaks here.
                run.last = at - 1;
                holds = run.last >= run.first;
                line.hyphenPos = at;
                line.hyphenPen = line.pen;
                line.hyphenRun = runs.size();
                line.hyphenSize = fullSize;
                line.hyphenBaseline = fullBaseline;
                line.pen = penBefore;
                line.carry = carryBefore;
                break;
            }
            if (pos >= n) {
                run.last = n - 1;
                break;
            }
        }
        if (appended) {
            run.right = Pixels(line.pen);
            // A run with neither text nor a counting tag must not raise the line; a large font
            // opened just before the break would stretch it otherwise.
            if (!holds) {
                run.size = 0;
                run.baseline = 0;
            }
            if (tab >= 0) {
                // The pen jumps after the run, so the run ends where its text does.
                run.tab = tab * 4;
                runs.push_back(run);
                line.pen = static_cast<float>(run.tab);
            } else {
                runs.push_back(run);
            }
        }
        if (line.done || pos >= n) return;
    }
}

// Ends the line once the character at charAt has overflowed it, and sets the line's pen and the
// position to read on from. A pending soft hyphen comes first, then the last space, the last slash
// and the letters. Since a space clears the hyphen noted before it, a pending one always lies
// behind the last space.
void TTextGraphic::BreakLine(TLineLayout& line, TTextRun& run, int& pos, int charAt, float penBefore) {
    std::vector<TTextRun>& runs = line.line->runs;
    line.done = true;
    if (line.hyphenPos >= 0) {
        // The line ends with the hyphen, drawn at its end.
        runs.resize(line.hyphenRun + 1);
        TTextRun& last = runs.back();
        // Extends the run over the hyphen's index, which it stopped short of, so that ForEachChar
        // draws it. The run may have been empty and lost its size, so size and baseline are put
        // back as well.
        last.last = line.hyphenPos;
        last.size = line.hyphenSize;
        last.baseline = line.hyphenBaseline;
        last.right = Pixels(line.hyphenPen);
        line.pen = line.hyphenPen;
        pos = line.hyphenPos + 1;
        RestoreState(last);
        return;
    }
    // The line ends at an earlier character held in run `runIndex`; what came
    // after it is read again from `next`.
    const auto endBefore = [&](size_t runIndex, int last, float pen, int next) {
        // When the character lies in the run still being built, that run's style is already in
        // force and nothing needs rewinding.
        if (runIndex < runs.size()) {
            run = runs[runIndex];
            runs.resize(runIndex);
            RestoreState(run);
        }
        run.last = last;
        line.pen = pen;
        pos = next;
    };
    // A space at pen 0 stands at the start of the line, and breaking there would leave the line
    // empty.
    if (line.breakPos >= 0 && line.breakPen != 0) {
        // Before the last space, which no line shows.
        endBefore(line.breakRun, line.breakPos - 1, line.breakPen, line.breakPos + 1);
        return;
    }
    // A word wider than the box: after its last "/" (a folder's path) where
    // more than its closing marks follow, else cut, though not before those
    // marks alone; the line keeps one character at least.
    if (line.slashPos >= 0 && !NoBreakBefore(mChars, static_cast<size_t>(line.slashPos) + 1)) {
        endBefore(line.slashRun, line.slashPos, line.slashPen, line.slashPos + 1);
        return;
    }
    // Applies when the overflowing character may not start a line: the cut moves back to the last
    // one that may.
    if (line.letterPos >= 0 && NoBreakBefore(mChars, static_cast<size_t>(charAt))) {
        endBefore(line.letterRun, line.letterPos - 1, line.letterPen, line.letterPos);
        return;
    }
    // A lone character stays even if it is wider than the box. The line thus always takes
    // something in, and Layout ends even at width 0.
    if (line.chars > 1) {
        run.last = charAt - 1;
        line.pen = penBefore;
        pos = charAt;
    } else {
        run.last = pos - 1;
    }
}

// Sizes and places a finished line and appends it. Height and baseline are the largest among its
// runs, so mixed sizes share one baseline.
void TTextGraphic::FinishLine(TLineLayout& layout, int& alignment) {
    TTextLine& line = *layout.line;
    for (const TTextRun& run : line.runs) {
        line.height = std::max(line.height, run.size);
        line.baseline = std::max(line.baseline, run.baseline);
        if (run.track == 1) line.maxOutline = std::max(line.maxOutline, run.outlineSize);
    }
    // Wide outlines need room above and below the text: 2 pixels of outline add 4.
    line.height += static_cast<int>(2 * line.maxOutline) + layout.brPad;
    const unsigned align = Alignment(alignment, mFlags);
    const int width = Pixels(layout.pen);
    if (align == kHAlignCenter) {
        line.anchor = mWidth / 2;
        line.shift = -width * 0.5f;
    } else if (align == kHAlignRight) {
        line.anchor = mWidth - 1;
        line.shift = static_cast<float>(-width);
    }
    // With scale 4 and ink starting at 2, firstShift is -8 + 4 = -4 quarters, which moves the line
    // by -1 + 0.5 = -0.5 pixels.
    line.shift += layout.firstShift / 4 + 0.5f;
    // Done after the placement above, so the alignment tag affects only the lines that follow.
    if (layout.alignmentTag) alignment = mState->TopAlignment();
    // Kept well inside the int range, so the bounds' differences are too.
    constexpr int64_t kMaxTotal = 1 << 30;
    mTotalHeight = static_cast<int>(
        std::max(-kMaxTotal, std::min(kMaxTotal, static_cast<int64_t>(mTotalHeight) + line.height)));
    mLines.push_back(layout.line);
}

// ---- Queries ---------------------------------------------------------------------

int TTextGraphic::GetBottomScrollLine(float scale) const {
    // Adds up lines from the last one until they overflow the box. Five lines of 20 without
    // spacing, at scale 1 in a height of 50, give 20, 40 and then 60 at index 2, so 3 is returned.
    // 0 means that everything fits.
    float sum = 0;
    for (int i = static_cast<int>(mLines.size()) - 1; i >= 0; --i) {
        sum += (mLines[i]->height + mLineSpacing) * scale;
        if (sum > mHeight) return i + 1;
    }
    return 0;
}

// Top and bottom cover the whole text, while left and right look only at lines from the scroll
// position on. The products are formed in double and saturated, so large extents cannot overflow
// an int.
void TTextGraphic::GetTextBounds(TRect& bounds, float scale) const {
    bounds.top = SaturatedInt32(mYAnchor + static_cast<double>(scale) * mYShift);
    bounds.bottom = SaturatedInt32(bounds.top + static_cast<double>(mTotalHeight) * scale);
    // If no line has runs, these start values remain and both sides become 0.
    int left = INT_MAX;
    int right = INT_MIN;
    for (size_t i = FirstIndex(mFirstLine); i < mLines.size(); ++i) {
        const TTextLine& line = *mLines[i];
        if (line.runs.empty()) continue;
        const float offset = line.anchor + scale * line.shift;
        left = std::min(left, SaturatedInt32(static_cast<double>(line.runs.front().left) * scale + offset));
        right = std::max(right, SaturatedInt32(static_cast<double>(line.runs.back().right) * scale + offset));
    }
    bounds.left = left == INT_MAX ? 0 : left;
    bounds.right = right == INT_MIN ? 0 : right;
}

// Takes the point in box coordinates, at scale 1 and unturned. The spacing above a line counts as
// part of it. The first run hit decides, so a hit on plain text gives an empty id.
str TTextGraphic::GetLinkAt(const TPoint& point) const {
    float top = mYAnchor + mYShift;
    for (size_t i = FirstIndex(mFirstLine); i < mLines.size(); ++i) {
        const TTextLine& line = *mLines[i];
        if (point.y >= top - mLineSpacing && point.y < top + line.height) {
            for (const TTextRun& run : line.runs) {
                if (line.anchor + run.left + line.shift <= point.x && point.x < line.anchor + run.right + line.shift)
                    return run.linkId;
            }
        }
        top += line.height + mLineSpacing;
    }
    return str();
}

// A null point clears the hover. The result says whether the hovered link changed; no layout is
// needed, because DrawRun picks the link colour by comparing ids.
bool TTextGraphic::UpdateHoverLink(const TPoint* point) {
    const str link = point ? GetLinkAt(*point) : str();
    if (link == mHoverLink) return false;
    mHoverLink = link;
    return true;
}

// Looks at the graphic's own face, not at faces chosen by font tags; allowDefault adds the font
// LayoutLine falls back to.
bool TTextGraphic::HasGlyph(uint32_t code, bool allowDefault) const {
    TFontCache& cache = TFontCache::GetCurrent();
    if (cache.GetFont(mFontName)->FindGlyph(code) >= 0) return true;
    return allowDefault && cache.GetFont(TFontCache::kDefaultFile)->FindGlyph(code) >= 0;
}

// ---- Drawing ---------------------------------------------------------------------

template <class F>
void TTextGraphic::ForEachChar(int first, int last, F&& f) const {
    // Clamping both ends lets a run whose last index lies before its first visit nothing. Escapes
    // are resolved as in LayoutLine, so the characters drawn are those measured.
    const int end = std::min(last, static_cast<int>(mChars.size()) - 1);
    for (int i = std::max(first, 0); i <= end; ++i) {
        uint32_t c = mChars[i];
        if (c == '\\' && i + 1 < static_cast<int>(mChars.size())) c = mChars[++i];
        f(c);
    }
}

void TTextGraphic::Draw(const TVec2& position, unsigned maxHeight, float scale, float alpha,
                        const boost::shared_ptr<TTexture>& target) {
    DrawLayout(position, maxHeight, scale, alpha, target, nullptr);
}

// Recolours only what still has the graphic's base colour, and only for this draw; colours set by
// mark-up stay.
void TTextGraphic::DrawInColor(const TVec2& position, unsigned maxHeight, float scale, float alpha,
                               const boost::shared_ptr<TTexture>& target, const TVec4& color) {
    DrawLayout(position, maxHeight, scale, alpha, target, &color);
}

void TTextGraphic::DrawLayout(const TVec2& position, unsigned maxHeight, float scale, float alpha,
                              const boost::shared_ptr<TTexture>& target, const TVec4* baseColor) {
    // Nothing to see at scale 0 either, and the line tops divide by it.
    if (!(scale > 0) || mLines.empty()) return;
    TDrawContext context;
    context.maxHeight = maxHeight;
    context.alpha = alpha;
    context.scale = scale;
    context.target = target;
    context.origin = position;
    context.baseColor = baseColor;
    // Without a target the position is relative to the viewport, so the viewport's corner is
    // added.
    if (!target) {
        if (TRenderer* renderer = TRenderer::PeekInstance()) {
            const TRect viewport = renderer->GetViewport();
            context.origin.x += viewport.left;
            context.origin.y += viewport.top;
        }
    }
    context.drawer = TBwMiniVecDraw::GetInstance();
    context.drawer->SetRotation(mCos, mSin);

    // Line tops are multiplied by the scale later, so the anchor is divided by it here to come out
    // unscaled.
    float lineTop = mYAnchor / scale + mYShift;
    // The fraction of the scroll position moves the text up by that share of a font size: 2.25
    // with size 20 at scale 1 gives 5 pixels.
    context.origin.y -= (mFirstLine - std::floor(mFirstLine)) * mFontSize * scale;
    for (size_t i = FirstIndex(mFirstLine); i < mLines.size(); ++i) DrawLine(context, *mLines[i], lineTop);
    context.drawer->Flush();
}

void TTextGraphic::DrawLine(TDrawContext& context, const TTextLine& line, float& lineTop) {
    context.italic = false;
    context.penX = context.penY = 0;
    // The test takes one font size below the line's top, not the line's own height. A line is
    // drawn whole or skipped, and a skipped one still advances lineTop for those after it.
    const float bottom = (mFontSize + lineTop) * context.scale;
    if (!(bottom > static_cast<float>(context.maxHeight)) && !(bottom < 0)) {
        for (const TTextRun& run : line.runs) {
            // Each run is drawn twice, first its outline and then the text over it. Pen and slant
            // go back in between so that both passes start at the same point.
            const float penX = context.penX, penY = context.penY;
            const bool italic = context.italic;
            DrawRun(context, line, run, lineTop, true);
            context.penX = penX;
            context.penY = penY;
            context.italic = italic;
            DrawRun(context, line, run, lineTop, false);
        }
    }
    lineTop += line.height + mLineSpacing;
}

void TTextGraphic::DrawRun(TDrawContext& context, const TTextLine& line, const TTextRun& run, float lineTop,
                           bool outlinePass) {
    TMvecFont* font = run.font;
    if (!font) return;
    // Leaving before the pen moves does no harm, since the text pass moves it.
    if (outlinePass && run.outlineSize == 0) return;
    const float outline = outlinePass ? run.outlineSize : 0.0f;
    const float strokeAlpha = outlinePass ? context.alpha : 0.0f;
    const float fillAlpha = outlinePass ? 0.0f : context.alpha;
    TBwMiniVecDraw& drawer = *context.drawer;
    drawer.SetItalic(run.italic);
    // Wide runs move down by the upper half of the outline room FinishLine added, here in quarter
    // pixels.
    const int baseline = line.baseline + (run.track == 1 ? static_cast<int>(line.maxOutline * 4) : 0);
    const bool linkHovered = mHoverLink.byteLength() > 0 && mHoverLink == run.linkId;
    const bool base = context.baseColor && (linkHovered ? run.linkColorBase : run.baseColor);
    const TVec4& textColor = base ? *context.baseColor : linkHovered ? run.linkColor : run.color;

    float stroke0 = outline;
    float stroke1 = 0;
    if (outline != 0) drawer.SetColor(TBwMiniVecDraw::kPaletteStroke0, run.outlineColor, strokeAlpha);
    if (run.bold || font->IsBold()) {
        const float bold = run.size * context.scale * kBoldStroke * font->GetBoldFactor();
        // In the outline pass the outline surrounds the bold stroke, so the widths add up: outline
        // 2 and bold 0.5 give strokes of 2.5 and 0.5. In the text pass the outline is 0 and bold
        // takes stroke 0 itself.
        if (stroke0 != 0) {
            stroke0 = outline + bold;
            stroke1 = bold;
            drawer.SetColor(TBwMiniVecDraw::kPaletteStroke1, textColor, fillAlpha);
        } else {
            stroke0 = bold;
            drawer.SetColor(TBwMiniVecDraw::kPaletteStroke0, textColor, fillAlpha);
        }
    }
    drawer.SetStroke(0, stroke0);
    drawer.SetStroke(1, stroke1);

    float x = line.anchor + context.scale * line.shift;
    float y = (baseline / 4.0f + lineTop) * context.scale;
    // Only the line's origin is turned about the pivot here; steps along the line are turned one
    // by one through mCos and mSin.
    if (mCos != 1 || mSin != 0) {
        const float dx = x - mPivotX, dy = y - mPivotY;
        x = mPivotX + mCos * dx - mSin * dy;
        y = mPivotY + mSin * dx + mCos * dy;
    }
    drawer.Begin(context.origin.x + x, context.origin.y + y, context.target);
    drawer.SetColor(TBwMiniVecDraw::kPaletteMain, textColor, fillAlpha);

    const float unit = run.scale * context.scale;
    if (run.italic != context.italic) {
        const float amount = unit / 3 * (context.italic ? font->GetAscent() : font->GetDescent());
        context.penX += amount * mCos;
        context.penY += amount * mSin;
        context.italic = run.italic;
    }
    const float underlineX = context.penX, underlineY = context.penY;

    const bool wide = run.track == 1 && run.outlineSize != 0;
    // The wide track puts this much before the glyph and again after it: outline 2 at scale 1
    // gives 8 + 8 = 16 quarter pixels, the amount LayoutLine measured.
    const float wideExtra = wide ? run.outlineSize * 4 * context.scale : 0.0f;
    // The same room in font units, so that the underline spans it too.
    const float wideUnits = run.track == 1 && run.scale > 0 ? 8 * run.outlineSize / run.scale : 0.0f;
    float advanceSum = 0;
    ForEachChar(run.first, run.last, [&](uint32_t c) {
        const int glyph = font->FindGlyph(c);
        if (glyph < 0) return;
        drawer.SetScale(unit, unit * font->GetGlyphFit(glyph));
        context.penX += wideExtra * mCos;
        context.penY += wideExtra * mSin;
        drawer.DrawOutline(font->GetOutline(glyph), Rounded(context.penX), SaturatedInt32(context.penY));
        // The plain advance is enough, because the ink excess LayoutLine adds is taken back by its
        // carry before the next glyph.
        const float step = font->GetAdvance(glyph) * unit + wideExtra;
        context.penX += step * mCos;
        context.penY += step * mSin;
        advanceSum += font->GetAdvance(glyph) + wideUnits;
    });
    // Tab stops count from the start of the line, so the pen is set rather than moved.
    if (run.tab) {
        context.penX = run.tab * context.scale * mCos;
        context.penY = run.tab * context.scale * mSin;
    }
    if (run.cursor) {
        // Scaled in height only: the bar spans the font's descent and ascent but keeps its width
        // of 3 at every size.
        drawer.SetScale(1, unit);
        drawer.DrawBox(0, std::round(font->GetDescent()), 3, -std::round(font->GetAscent()),
                       Rounded(context.penX), SaturatedInt32(context.penY));
    }
    if (run.underline) {
        // A box one unit wide is stretched over the run's summed advances, while its depth of 8 to
        // 11 below the baseline is the same at every size. Strokes and slant are cleared to keep
        // the bar plain; the next DrawRun sets its own.
        drawer.SetScale(unit * advanceSum, 1);
        drawer.SetStroke(0, 0);
        drawer.SetStroke(1, 0);
        drawer.SetItalic(false);
        drawer.DrawBox(0, 8, 1, 11, Rounded(underlineX), SaturatedInt32(underlineY));
    }
}

}  // namespace KS50
