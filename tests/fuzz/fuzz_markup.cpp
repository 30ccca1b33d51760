// Mark-up text laid out in a box and drawn into a small target, as a text
// window or a text edit shows it. The first byte chooses the box width, the
// alignment and a turn; the rest is the text. No number in it may overflow,
// and every draw must end.
#include <boost/shared_ptr.hpp>
#include <string>

#include "FuzzInput.h"
#include "core/text/TTextGraphic.h"
#include "core/texture/TSurfaceTexture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    static const boost::shared_ptr<KS50::TSurfaceTexture> target =
        KS50::TSurfaceTexture::CreateBlank(64, 48, true, KS50::TSurfaceTexture::kBlankSlow, true, true);
    const uint8_t shape = size > 0 ? data[0] : 0;
    const std::string text(reinterpret_cast<const char*>(data) + (size > 0), size > 0 ? size - 1 : 0);
    const int width = (shape & 0x80) ? 300 : 40;
    KS50::TTextGraphic graphic(KS50::str(text.c_str()), width, 200, shape & 0x0F, "", 16,
                               KS50::TVec4(0, 0, 0, 1));
    KS50::TRect bounds;
    graphic.GetTextBounds(bounds, 1);
    graphic.Draw(KS50::TVec2(2, 2), 48, 1, 1, target);
    if (shape & 0x40) {
        graphic.SetRotation(static_cast<float>(shape) * 3.0f, 20, 10);
        graphic.SetFirstLine(static_cast<float>(shape & 0x30) / 16.0f);
        graphic.Draw(KS50::TVec2(-8, 30), 48, 1.5f, 1, target);
    }
    return 0;
}
