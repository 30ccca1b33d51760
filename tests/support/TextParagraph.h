#pragma once

#include "core/foundation/TVector.h"

// The tagged paragraph the text pixel checks and the engine host draw in the
// built-in font: bold, italic, underline, wide and narrow outlines, an
// eight-digit colour, a link, the caret, a soft-hyphen break, and centred and
// right-aligned lines, on white.
namespace text_paragraph {

constexpr int kImageWidth = 440;
constexpr int kImageHeight = 250;
constexpr int kBoxWidth = 420;
constexpr int kBoxHeight = 240;
constexpr float kLeft = 10;
constexpr float kTop = 6;
constexpr int kFontSize = 22;
constexpr KS50::TVec4 kColor{0.1f, 0.1f, 0.25f, 1.0f};

constexpr const char* kText =
    "Lantern <b>bold</b>, <i>italic</i> and <u>underlined</u> text.<br>"
    "<outline color='#F0C040' track='wide' size='2'>Wide outline</outline> and "
    "<outline color='#40A0F0' track='narrow' size='1.5'>narrow outline</outline><br>"
    "<font color='#C0206080'>Half-clear rose</font> with <a id='more' color='#2060E0'>a link</a><cursor><br>"
    "Soft hyphens break in a word: counter\xC2\xADrevolution\xC2\xAD"
    "ary\xC2\xAD"
    "ness<br>"
    "<center>A centred line</center><right>A right line</right>";

}  // namespace text_paragraph
