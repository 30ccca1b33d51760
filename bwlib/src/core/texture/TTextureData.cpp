/*
 * Supplies the base PVR loader, which logs both file names and reports failure without touching
 * the texture's fields.
 */
#include "core/texture/TTextureData.h"

#include "core/foundation/LogLine.h"

namespace KS50 {

bool TTextureData::LoadPvr(const str& colorFile, const str& alphaFile) {
    LogLine(
        str::sprintf("PVR textures can not be loaded on devices other than iPhone. Color = %s\tAlpha = %s",
                     colorFile.c_str(), alphaFile.c_str()));
    return false;
}

}  // namespace KS50
