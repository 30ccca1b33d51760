/*
 * Builds, draws and saves models that carry a skeleton. CreateFromMessage turns a file message
 * into a model by reading the skeleton first, then pairing mesh entries with meshes already
 * registered under the same base name, and finally registering the result. Draw poses the skeleton
 * and hands it to DrawEntries, and WriteMessage stores it ahead of the base class data. A model
 * without a skeleton falls back to TModelImpl for both.
 */
#include "core/model/TSkinnedModel.h"

#include "core/assets/TAssetManager.h"
#include "core/foundation/LogLine.h"
#include "core/model/SubAssetNames.h"
#include "core/model/TMesh.h"
#include "core/p3dfile/P3dConverters.h"
#include "core/render/TEffect.h"
#include "model.pb.h"

namespace KS50 {

TSkinnedModel::TSkinnedModel(const str& name, const boost::shared_ptr<TSkeleton>& skeleton,
                             const TMeshList& entries, const TMat4& transform)
    : TModelImpl(name, entries, transform) {
    // A null skeleton leaves mSkeleton empty, which Draw and WriteMessage test for.
    if (skeleton) mSkeleton.reset(new TSkeleton(*skeleton));
    SetLoadState(kLoaded);
}

TSkinnedModel::~TSkinnedModel() = default;

bool TSkinnedModel::IsKindOf(TClassIdFn id) const {
    return id == ClassIdOf<TSkinnedModel>() || TModelImpl::IsKindOf(id);
}

bool TSkinnedModel::IsKindOf(TClassIdInt id) const {
    return id == AsClassIdInt(ClassIdOf<TSkinnedModel>()) || TModelImpl::IsKindOf(id);
}

TMat4 TSkinnedModel::GetExtraTransform() {
    LoadIfNeeded();
    return TMat4();
}

void TSkinnedModel::Draw(const TMeshList& entries, const TAnimationInstanceList& instances,
                         const TMat4& world) {
    LoadIfNeeded();
    if (!mSkeleton) {
        TModelImpl::Draw(entries, instances, world);
        return;
    }
    // The pose has to be applied before the world matrices are rebuilt, or the entries would be
    // drawn with the previous pose.
    mSkeleton->ApplyAnimations(instances);
    mSkeleton->UpdateWorldMatrices();
    DrawEntries(entries, world, mSkeleton.get());
}

void TSkinnedModel::WriteMessage(KsProtoBuf::Model& message) {
    // mutable_skeleton creates the sub-message, so it is touched only when there is a skeleton;
    // CreateFromMessage takes its presence as the sign of a skinned model.
    if (mSkeleton) mSkeleton->WriteMessage(*message.mutable_skeleton());
    TModelImpl::WriteMessage(message);
}

boost::shared_ptr<TModel> TSkinnedModel::CreateFromMessage(const str& baseName,
                                                           const KsProtoBuf::Model& message) {
    if (!message.has_skeleton()) return boost::shared_ptr<TModel>();
    const str name = ReadStringFromProto(message.name());
    boost::shared_ptr<TSkeleton> skeleton = TSkeleton::CreateFromMessage(baseName, message.skeleton());
    if (!skeleton) {
        LogLine(
            str::sprintf("TSkinnedModel : model '%s' is left out: its skeleton was refused", name.c_str()));
        return boost::shared_ptr<TModel>();
    }
    TMeshList entries;
    TAssetManager* manager = TAssetManager::GetInstance();
    for (const KsProtoBuf::Model_MeshData& in : message.mesh_data()) {
        boost::shared_ptr<TMesh> mesh;
        if (manager)
            mesh = TAsset::GetCast<TMesh>(
                manager->FindAsset(ComposeSubAssetName(baseName, ReadStringFromProto(in.mesh_name()))));
        // Also reached when there is no asset manager; the model is then still created, with an
        // empty entry list.
        if (!mesh) continue;
        TModelMeshData entry(mesh);
        if (in.has_effect()) entry.effect = TEffect::CreateFromMessage(baseName, in.effect());
        entry.visible = in.visible();
        entries.push_back(entry);
    }
    TMat4 transform;
    ReadMat4FromProto(message.transform(), transform);
    boost::shared_ptr<TModel> model(new TSkinnedModel(name, skeleton, entries, transform));
    RegisterSubAsset(baseName, name, model);
    return model;
}

}  // namespace KS50
