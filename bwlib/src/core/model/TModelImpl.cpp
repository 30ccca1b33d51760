/*
 * Keeps a model's mesh entries and transform, loading them on first use, and draws entry lists.
 * The accessors and Draw go through LoadIfNeeded before they touch the data. Draw passes its list
 * to DrawEntries, which can also route each mesh through a skeleton.
 */
#include "core/model/TModelImpl.h"

#include "core/model/TMesh.h"
#include "core/p3dfile/P3dConverters.h"
#include "core/render/TEffect.h"
#include "core/render/TRenderer.h"
#include "model.pb.h"

namespace KS50 {

TModelImpl::TModelImpl(const str& name, const TMeshList& entries, const TMat4& transform)
    : TModel(name), mTransform(transform) {
    // The copied entries still share their meshes and effects with the caller's list.
    for (const TModelMeshData& entry : entries) mMeshes.push_back(entry);
}

TModelImpl::~TModelImpl() = default;

bool TModelImpl::IsKindOf(TClassIdFn id) const {
    return id == ClassIdOf<TModelImpl>() || TModel::IsKindOf(id);
}

bool TModelImpl::IsKindOf(TClassIdInt id) const {
    return id == AsClassIdInt(ClassIdOf<TModelImpl>()) || TModel::IsKindOf(id);
}

void TModelImpl::LoadIfNeeded() {
    // Any other load state is left alone, so repeated calls do not start a second load.
    if (GetLoadState() == kNotLoaded) Load();
}

TMat4& TModelImpl::GetTransform() {
    LoadIfNeeded();
    return mTransform;
}

TModel::TMeshList& TModelImpl::GetMeshes() {
    LoadIfNeeded();
    return mMeshes;
}

// The result points into the model's own list, so changes made through it affect the model, and it
// is valid only while that entry stays there.
TModel::TModelMeshData* TModelImpl::FindMeshData(const str& name) {
    LoadIfNeeded();
    for (TModelMeshData& entry : mMeshes)
        if (entry.mesh && entry.mesh->GetName() == name) return &entry;
    return nullptr;
}

// The model's own transform is not applied here; the world matrix is used as given.
void TModelImpl::Draw(const TMeshList& entries, const TAnimationInstanceList&, const TMat4& world) {
    LoadIfNeeded();
    DrawEntries(entries, world, nullptr);
}

void TModelImpl::DrawEntries(const TMeshList& entries, const TMat4& world, TSkeleton* skeleton) {
    TRenderer* renderer = TRenderer::GetInstance();
    const TMat4 saved = renderer->GetWorldMatrix();
    renderer->SetWorldMatrix(world);
    for (const TModelMeshData& entry : entries) {
        // The renderer draws only under an effect.
        if (!entry.effect || !entry.mesh) continue;
        // Set before the mesh draws, because a mesh uses whatever effect is current.
        renderer->SetEffect(entry.effect);
        // The attach node matters only with a skeleton.
        if (skeleton) {
            skeleton->DrawMesh(entry.mesh, entry.attachNode);
        } else {
            entry.mesh->Draw();
        }
    }
    renderer->SetWorldMatrix(saved);
}

void TModelImpl::WriteMessage(KsProtoBuf::Model& message) {
    message.set_name(WriteStringToProto(GetName()));
    // GetTransform loads the model if needed, so it has to come before the loop, which reads the
    // entries directly.
    WriteMat4ToProto(GetTransform(), *message.mutable_transform());
    for (const TModelMeshData& entry : mMeshes) {
        KsProtoBuf::Model_MeshData& out = *message.add_mesh_data();
        // An entry without a mesh is still written, with an empty name, which keeps the number and
        // order of entries.
        out.set_mesh_name(entry.mesh ? WriteStringToProto(entry.mesh->GetName()) : std::string());
        out.set_visible(entry.visible);
        out.set_node_id(WriteStringToProto(entry.attachNode));
        if (entry.effect) entry.effect->WriteMessage(*out.mutable_effect());
    }
}

}  // namespace KS50
