/*
 * Holds what models share: the name, kind queries, and defaults of no delegate and a
 * default-constructed extra transform.
 */
#include "core/model/TModel.h"

namespace KS50 {

TModel::TModel(const str& name) : mName(name) {}

TModel::~TModel() = default;

bool TModel::IsKindOf(TClassIdFn id) const {
    if (id == ClassIdOf<TModel>() || TAsset::IsKindOf(id)) return true;
    // Asked last, and only by this overload; the integer one stops at the model's own kinds.
    boost::shared_ptr<TModel> delegate = GetDelegate();
    return delegate && delegate->IsKindOf(id);
}

bool TModel::IsKindOf(TClassIdInt id) const {
    return id == AsClassIdInt(ClassIdOf<TModel>()) || TAsset::IsKindOf(id);
}

boost::shared_ptr<TModel> TModel::GetDelegate() const { return boost::shared_ptr<TModel>(); }

TMat4 TModel::GetExtraTransform() { return TMat4(); }

}  // namespace KS50
