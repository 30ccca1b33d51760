#pragma once

#include "core/model/TModel.h"

namespace KS50 {

// A model holding its entries and transform. It is left unloaded when built;
// its getters load it first.
class TModelImpl : public TModel {
public:
    KS50_CLASS_ID

    TModelImpl(const str& name, const TMeshList& entries, const TMat4& transform);
    ~TModelImpl() override;

    const char* GetClassName() const override { return "TModelImpl"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override;
    bool DoLoad() override { return GetLoadState() == kLoaded; }
    TMat4& GetTransform() override;
    // An entry without an effect is skipped: the renderer draws only under one.
    void Draw(const TMeshList& entries, const TAnimationInstanceList& instances, const TMat4& world) override;
    TMeshList& GetMeshes() override;
    TModelMeshData* FindMeshData(const str& name) override;
    void WriteMessage(KsProtoBuf::Model& message) override;

protected:
    void LoadIfNeeded();
    // Draws the entries under world, each with its effect, through the skeleton
    // when there is one, then restores the renderer's world matrix.
    static void DrawEntries(const TMeshList& entries, const TMat4& world, TSkeleton* skeleton);

private:
    TMeshList mMeshes;
    TMat4 mTransform;
};

}  // namespace KS50
