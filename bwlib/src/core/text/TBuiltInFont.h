#pragma once

namespace KS50 {

// The font the program carries as the last resort: a complete ".mvec" image,
// read-only; every font made from it gets a copy of its own.
extern const unsigned char kBuiltInFontImage[];
extern const unsigned long kBuiltInFontImageSize;

}  // namespace KS50
