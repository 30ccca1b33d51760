#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/foundation/TRect.h"
#include "core/foundation/TVector.h"
#include "core/foundation/str.h"
#include "core/text/TTextMarkupState.h"

namespace KS50 {

class TMvecFont;
class TTexture;

// A stretch of one line in one style. Positions along the line are quarter
// pixels; left and right are pixels from the line start.
struct TTextRun {
    TMvecFont* font = nullptr;
    // Quarter pixels per font unit: the glyph box fills 80% of the size.
    float scale = 0;
    // Pixels; 0 when the run holds no character.
    int size = 0;
    // Quarter pixels from the line top; 0 when the run holds no character.
    int baseline = 0;
    // The font this run stands in for with the default font, else null.
    TMvecFont* fallbackOwner = nullptr;
    TVec4 color;
    // Whether color is the graphic's own, and likewise linkColor.
    bool baseColor = true;
    bool linkColorBase = false;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool cursor = false;
    // Character indices, both inclusive; last is -2 while the run is open.
    int first = 0;
    int last = -2;
    int left = 0;
    int right = 0;
    str linkId;
    TVec4 linkColor;
    // Pixels; 0: no outline.
    float outlineSize = 0;
    TVec4 outlineColor;
    // 1 wide, 0 narrow.
    int track = 0;
    // Quarter pixels; not 0 when a "tab" tag closed the run.
    int tab = 0;
    int fontDepth = 0;
};

struct TTextLine {
    int height = 0;
    float maxOutline = 0;
    int baseline = 0;
    int anchor = 0;
    float shift = 0;
    std::vector<TTextRun> runs;
};

// The engine's block of text: a UTF-8 string with inline mark-up, laid out
// into lines and runs inside a box, drawn with vector glyphs through the
// vector drawer. It lays out once per change and draws the stored layout;
// it answers hit tests for the links in the text. Main thread only.
//
// Tags: br (pad), /p, a (id, color), /a, b, /b, i, /i, u, /u, cursor,
// center, left, right and their closing tags, font (size, color, face),
// /font, outline (color, track, size), /outline, tab (pos). A backslash makes
// the next character literal.
class TTextGraphic {
public:
    enum : unsigned {
        kHAlignLeft = 0,
        kHAlignCenter = 1,
        kHAlignRight = 2,
        kVAlignTop = 0,
        kVAlignCenter = 4,
        kVAlignBottom = 8,
        kNoWrap = 16,
    };

    // color: red, green, blue, alpha; an empty font name is the default font.
    TTextGraphic(const str& text, int width, int height, unsigned flags, const str& fontName, int fontSize,
                 const TVec4& color);
    static TTextGraphic* Create(const str& text, int width, int height, unsigned flags, const str& fontName,
                                int fontSize, const TVec4& color);
    virtual ~TTextGraphic();
    TTextGraphic(const TTextGraphic&) = delete;
    TTextGraphic& operator=(const TTextGraphic&) = delete;

    // maxHeight clips lines (pixels); an empty target draws to the screen,
    // offset by the renderer's viewport. Nothing for a negative scale.
    virtual void Draw(const TVec2& position, unsigned maxHeight, float scale, float alpha,
                      const boost::shared_ptr<TTexture>& target);
    // As Draw, with color in place of the graphic's own colour wherever the
    // text uses that, without laying the text out again.
    void DrawInColor(const TVec2& position, unsigned maxHeight, float scale, float alpha,
                     const boost::shared_ptr<TTexture>& target, const TVec4& color);

    // Each lays the text out again when the value changes.
    void SetText(const str& text);
    // An empty name is "__DEFAULT".
    void SetFont(const str& name);
    void SetFlags(unsigned flags);
    void SetFontSize(int size);
    void SetColor(const TVec4& color);
    void SetSize(int width, int height);
    // Degrees, turned about the pivot (pixels from the text origin).
    void SetRotation(float degrees, int pivotX, int pivotY);
    // Pixels between lines; only drawing and hit tests use it.
    void SetLineSpacing(int spacing) { mLineSpacing = spacing; }
    // The scroll position in lines; its fraction shifts the text up.
    void SetFirstLine(float line) { mFirstLine = line; }

    const str& GetText() const { return mText; }
    const str& GetFont() const { return mFontName; }
    unsigned GetFlags() const { return mFlags; }
    int GetFontSize() const { return mFontSize; }
    const TVec4& GetColor() const { return mColor; }
    float GetFirstLine() const { return mFirstLine; }
    int GetLineCount() const { return static_cast<int>(mLines.size()); }
    const std::vector<boost::shared_ptr<TTextLine>>& GetLines() const { return mLines; }
    int GetTotalHeight() const { return mTotalHeight; }
    int GetYAnchor() const { return mYAnchor; }
    float GetYShift() const { return mYShift; }
    const str& GetHoverLink() const { return mHoverLink; }

    // The first line to show so that the end of the text is visible; 0 when
    // everything fits.
    int GetBottomScrollLine(float scale) const;
    void GetTextBounds(TRect& bounds, float scale) const;
    // The link id of the run under the point (relative to the text origin);
    // empty when none.
    str GetLinkAt(const TPoint& point) const;
    // Null: no point. True when the hovered link changed.
    bool UpdateHoverLink(const TPoint* point);
    // Whether the font has the glyph, or (with allowDefault) the default font.
    bool HasGlyph(uint32_t code, bool allowDefault) const;

    void Layout();

private:
    struct TDrawContext;
    struct TLineLayout;

    // Reads and applies the tag at pos, moving pos past it; false when there
    // is none there.
    bool ParseTag(int& pos, TLineLayout& line);
    void LayoutLine(int& pos, bool& fallback, TMvecFont* defaultFont, TLineLayout& line);
    void BreakLine(TLineLayout& line, TTextRun& run, int& pos, int charAt, float penBefore);
    void FinishLine(TLineLayout& line, int& alignment);
    // Takes the styles of the run back into the mark-up state, so the tags
    // after its start are read again as they were.
    void RestoreState(const TTextRun& run);
    void InitRun(TTextRun& run, int pos, TMvecFont* defaultFont);
    void DrawLayout(const TVec2& position, unsigned maxHeight, float scale, float alpha,
                    const boost::shared_ptr<TTexture>& target, const TVec4* baseColor);
    void DrawLine(TDrawContext& context, const TTextLine& line, float& lineTop);
    void DrawRun(TDrawContext& context, const TTextLine& line, const TTextRun& run, float lineTop, bool outlinePass);
    // The characters of [first, last] with backslash escapes resolved, each
    // with its index.
    template <class F>
    void ForEachChar(int first, int last, F&& f) const;

    str mText;
    std::vector<uint32_t> mChars;
    std::unique_ptr<TTextMarkupState> mState;
    int mYAnchor = 0;
    int mTotalHeight = 0;
    int mWidth = 0;
    int mHeight = 0;
    float mCos = 1;
    float mSin = 0;
    int mPivotX = 0;
    int mPivotY = 0;
    int mLineSpacing = 0;
    std::vector<boost::shared_ptr<TTextLine>> mLines;
    str mFontName;
    int mFontSize = 16;
    TVec4 mColor;
    float mFirstLine = 0;
    float mYShift = 0;
    str mHoverLink;
    unsigned mFlags = 0;
};

}  // namespace KS50
