#pragma once

#include <memory>

#include "core/foundation/TVector.h"
#include "core/window/TWindow.h"

namespace KS50 {

class TStringTable;
class TTextGraphic;

// What a text window shows for its label. With lookup on, a label starting
// with "#" shows the rest as it is, one of digits and points shows itself,
// and any other label is a key of the string table (when there is one).
str LookupLabel(const str& label, bool lookupOn, const TStringTable* table);

// A block of text in a window: captions, button labels, paragraphs. It lays
// its label out in a text graphic of its own size, draws it clipped to its
// height, highlights links under the mouse and presses the button a clicked
// link names. Scripts make it as "Text"; the text entry derives from it.
class TText : public TWindow {
public:
    // The "Text" creator: the screen bit clear.
    static TWindow* Create();
    static TClassIdFn ClassId() { return AsClassId(&Create); }

    explicit TText(bool screenBit);
    const char* GetClassName() const override { return "TText"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override;
    ~TText() override;
    // Reads "label", "font", "defflags", "flags", "padding" and the rotation
    // keys, then the window's own; the text is laid out when the window has
    // a size, and a window of no size is logged and never draws.
    void Init(TWindowStyle* style) override;
    void Draw() override;
    // Scrolls so that the end of the text shows, by the factor.
    void Rescale(float factor) override;
    bool OnMouseDown(TPoint* point) override;
    bool OnMouseUp(TPoint* point) override;
    bool OnMouseMove(TPoint* point) override;
    bool OnMouseLeave() override;

    virtual void SetText(const str& text);
    virtual str GetText();

    // False for a width or height of 0; otherwise makes the text graphic,
    // takes its size and sets the label through the virtual SetText.
    bool CreateGraphic(const str& label, int width, int height, unsigned flags, const str& fontName,
                       int fontSize, const TVec4& color);
    TTextGraphic* GetGraphic() const { return mGraphic.get(); }

    void SetDrawScale(float scale) { mDrawScale = scale; }
    void SetAlpha(float alpha) { mAlpha = alpha; }

private:
    std::unique_ptr<TTextGraphic> mGraphic;
    float mDrawScale = 1.0f;
    float mAlpha = 1.0f;
    float mScrollBias = 0.5f;
    str mPressedLink;
};

template <>
inline TClassIdFn ClassIdOf<TText>() {
    return TText::ClassId();
}

}  // namespace KS50
