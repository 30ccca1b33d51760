/*
 * Gives cameras their name and marks them loaded at once; Create hides the concrete class behind
 * the interface.
 */
#include "core/model/TCamera.h"

#include "core/model/TCameraImpl.h"

namespace KS50 {

TCamera::TCamera(const str& name) : mName(name) { SetLoadState(kLoaded); }

TCamera::~TCamera() = default;

boost::shared_ptr<TCamera> TCamera::Create(const str& name) {
    return boost::shared_ptr<TCamera>(new TCameraImpl(name));
}

bool TCamera::IsKindOf(TClassIdFn id) const { return id == ClassIdOf<TCamera>() || TAsset::IsKindOf(id); }

}  // namespace KS50
