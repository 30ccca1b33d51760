/*
 * Supplies what meshes share: the name, kind queries, and defaults of no delegate and an empty
 * WriteMessage.
 */
#include "core/model/TMesh.h"

namespace KS50 {

TMesh::TMesh(const str& name) : mName(name) {}

TMesh::~TMesh() = default;

bool TMesh::IsKindOf(TClassIdFn id) const {
    if (id == ClassIdOf<TMesh>() || TAsset::IsKindOf(id)) return true;
    // A delegate answers through its own IsKindOf, so a chain of delegates is followed to its end.
    boost::shared_ptr<TMesh> delegate = GetDelegate();
    return delegate && delegate->IsKindOf(id);
}

bool TMesh::IsKindOf(TClassIdInt id) const {
    return id == AsClassIdInt(ClassIdOf<TMesh>()) || TAsset::IsKindOf(id);
}

boost::shared_ptr<TMesh> TMesh::GetDelegate() const { return boost::shared_ptr<TMesh>(); }

void TMesh::WriteMessage(KsProtoBuf::Mesh&) {}

}  // namespace KS50
