/*
 * Shows a label as laid-out text and turns a click on a link in it into a button press. Init works
 * out the label, font and size and has CreateGraphic build the text graphic that the other methods
 * work through; until it exists there is nothing to draw, scroll or hit. A press stores the link
 * under the mouse in mPressedLink, and the release acts only if it is still on that link.
 */
#include "core/widgets/TText.h"

#include "core/files/TStringTable.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/SaturatedCast.h"
#include "core/foundation/TPlatform.h"
#include "core/lua/TLuaTable.h"
#include "core/render/TRenderer.h"
#include "core/text/TFontCache.h"
#include "core/text/TTextGraphic.h"
#include "core/widgets/TButton.h"
#include "core/window/TModalWindow.h"
#include "core/window/TWindowManager.h"
#include "core/window/TWindowStyle.h"

namespace KS50 {

namespace {

// An empty label would pass too, but LookupLabel returns before asking. A sign is not accepted, so
// "12.5" is a numeral and "-5" is looked up as a key.
bool IsNumeral(const str& label) {
    for (int i = 0; i < label.length(); ++i) {
        const int c = label.charAt(i);
        if (!IsDigit(c) && c != '.') return false;
    }
    return true;
}

}  // namespace

str LookupLabel(const str& label, bool lookupOn, const TStringTable* table) {
    if (!lookupOn || label.length() == 0) return label;
    // "#Play" gives "Play", without a lookup even if the table has that key.
    if (label.charAt(0) == '#') return label.substr(1);
    if (IsNumeral(label) || !table) return label;
    return table->GetString(label);
}

TWindow* TText::Create() { return new TText(false); }

TText::TText(bool screenBit) {
    if (screenBit) AddConstructionFlags(kWindowScreen);
}

bool TText::IsKindOf(TClassIdFn id) const { return id == ClassIdOf<TText>() || TWindow::IsKindOf(id); }

bool TText::IsKindOf(TClassIdInt id) const { return IsKindOf(reinterpret_cast<TClassIdFn>(id)); }

TText::~TText() = default;

void TText::Init(TWindowStyle* style) {
    if (!style) {
        TWindow::Init(style);
        return;
    }
    const str name = style->GetString("name", str());
    const str typed = style->GetString("label", str());
    str fontName(TFontCache::kDefaultName);
    int fontSize = 16;
    TVec4 color(0.0f, 1.0f, 0.0f, 1.0f);
    if (std::unique_ptr<TLuaTable> font{style->GetTable("font")}) {
        fontName = font->GetString(1.0, fontName);
        fontSize = SaturatedInt32(font->GetNumber(2.0, fontSize));
        // A size given as 0 becomes 12, while a missing one keeps the default of 16.
        if (fontSize == 0) fontSize = 12;
        color = font->GetColor(3.0, color);
    }
    // "flags" wins over "defflags", and without either no flag is set.
    const unsigned flags = static_cast<unsigned>(style->GetInt("flags", style->GetInt("defflags", 0)));
    const int padding = style->GetInt("padding", 0);
    const float rotation = static_cast<float>(style->GetNumber("rotation", 0.0));
    int32_t originX = style->GetInt("rotationOriginX", 0);
    int32_t originY = style->GetInt("rotationOriginY", 0);
    const int rotationAlign = style->GetInt("rotationAlign", 0);

    TWindowManager* manager = TWindowManager::GetInstance();
    TPlatform* platform = TPlatform::GetInstance();
    const str label = LookupLabel(typed, manager && manager->GetStringLookup(),
                                  platform ? platform->GetStringTable() : nullptr);

    // The base Init has to run first, since the graphic takes its size from the window.
    TWindow::Init(style);
    if (!CreateGraphic(label, GetWidth(), GetHeight(), flags, fontName, fontSize, color)) {
        LogLine(str::getFormatted(
            "ERROR: Attempting to create text window of size(0,0): named '%s', label '%s'", name, label));
        return;
    }
    mGraphic->SetLineSpacing(padding);
    if (rotation != 0.0f) {
        // The origin is a layout value within the text's own box.
        int32_t none = 0;
        // Bits 1 and 2 of rotationAlign steer the horizontal origin, 4 and 8 the vertical one. The
        // variable none only fills the second argument, and its result is not used.
        ResolveLayoutValues(originX, none, GetWidth(), (rotationAlign & 1) != 0, (rotationAlign & 2) != 0);
        none = 0;
        ResolveLayoutValues(originY, none, GetHeight(), (rotationAlign & 4) != 0, (rotationAlign & 8) != 0);
        mGraphic->SetRotation(rotation, -originX, -originY);
    }
}

bool TText::CreateGraphic(const str& label, int width, int height, unsigned flags, const str& fontName,
                          int fontSize, const TVec4& color) {
    if (width == 0 || height == 0) return false;
    // Made with empty text; the label goes in through the virtual SetText below, so that TTextEdit
    // records it as its edited text as well.
    mGraphic.reset(TTextGraphic::Create(str(), width, height, flags, fontName, fontSize, color));
    SetSize(width, height);
    SetText(label);
    return true;
}

void TText::SetText(const str& text) {
    // Setting the same text again costs no new layout, which matters to TTextEdit, whose timer
    // sends its text here on each tick.
    if (!mGraphic || text == mGraphic->GetText()) return;
    if (mGraphic->GetText().length() > 0) InvalidateScreen();
    mGraphic->SetText(text);
}

str TText::GetText() { return mGraphic ? mGraphic->GetText() : str(); }

void TText::Draw() {
    if (!mGraphic) return;
    T2dScope scope;
    if (!T2dScope::Begin(scope)) return;
    mGraphic->Draw(TVec2(0.0f, 0.0f), static_cast<unsigned>(GetHeight()), mDrawScale, mAlpha,
                   boost::shared_ptr<TTexture>());
}

void TText::Rescale(float factor) {
    if (!mGraphic) return;
    const float line = (static_cast<float>(mGraphic->GetBottomScrollLine(mDrawScale)) + mScrollBias) * factor;
    if (line == static_cast<float>(mGraphic->GetLineCount())) return;
    mGraphic->SetFirstLine(line);
    InvalidateScreen();
}

bool TText::OnMouseMove(TPoint* point) {
    if (!mGraphic) return false;
    const bool changed = mGraphic->UpdateHoverLink(point);
    InvalidateScreen();
    SetCapture(changed);
    return changed;
}

bool TText::OnMouseLeave() {
    if (mGraphic) mGraphic->UpdateHoverLink(nullptr);
    InvalidateScreen();
    SetCapture(false);
    return true;
}

bool TText::OnMouseDown(TPoint* point) {
    if (!mGraphic) return false;
    mPressedLink = mGraphic->GetLinkAt(*point);
    return mPressedLink.length() > 0;
}

bool TText::OnMouseUp(TPoint* point) {
    if (mPressedLink.length() == 0) return false;
    if (mGraphic && mGraphic->GetLinkAt(*point) == mPressedLink) {
        TModalWindow* modal = GetModalParent();
        // The link's text is the name of the window to press, searched for within the modal parent
        // only.
        TWindow* target = modal ? modal->FindChildWindow(mPressedLink, -1) : nullptr;
        if (TButton* button = GetCast<TButton>(target)) {
            button->DoAction();
        } else if (target) {
            LogLine(
                str::getFormatted("ERROR: Command window %s not a derived class of TButton", mPressedLink));
        } else {
            LogLine(str::getFormatted("ERROR: Command window %s not found", mPressedLink));
        }
    }
    // Cleared whether or not a button was pressed, so the next release needs a new press on a
    // link.
    mPressedLink = str();
    return true;
}

}  // namespace KS50
