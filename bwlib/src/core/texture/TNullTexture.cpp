/*
 * Implements the shared do-nothing texture: GetInstance keeps one object in a function-local
 * static, and IsKindOf compares the id with this class's own before asking TTexture.
 */
#include "core/texture/TNullTexture.h"

#include <boost/make_shared.hpp>

namespace KS50 {

TNullTexture::~TNullTexture() = default;

boost::shared_ptr<TNullTexture> TNullTexture::GetInstance() {
    static const boost::shared_ptr<TNullTexture> instance = boost::make_shared<TNullTexture>();
    return instance;
}

bool TNullTexture::IsKindOf(TClassIdFn id) const {
    return id == ClassIdOf<TNullTexture>() || TTexture::IsKindOf(id);
}

bool TNullTexture::IsKindOf(TClassIdInt id) const {
    return id == AsClassIdInt(ClassIdOf<TNullTexture>()) || TTexture::IsKindOf(id);
}

}  // namespace KS50
