#pragma once

#include "core/model/TModelImpl.h"

namespace KS50 {

// A model with its own copy of a skeleton: drawing poses the skeleton from the
// animation instances and draws every entry through it.
class TSkinnedModel : public TModelImpl {
public:
    KS50_CLASS_ID

    // Copies the skeleton, so each model poses its own bones.
    TSkinnedModel(const str& name, const boost::shared_ptr<TSkeleton>& skeleton, const TMeshList& entries,
                  const TMat4& transform);
    ~TSkinnedModel() override;

    // Registered as baseName<name>. Empty without a usable skeleton. Entries
    // find their meshes among the file's registered objects; one whose mesh is
    // missing is dropped.
    static boost::shared_ptr<TModel> CreateFromMessage(const str& baseName, const KsProtoBuf::Model& message);

    const char* GetClassName() const override { return "TSkinnedModel"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override;
    TMat4 GetExtraTransform() override;
    void Draw(const TMeshList& entries, const TAnimationInstanceList& instances, const TMat4& world) override;
    void WriteMessage(KsProtoBuf::Model& message) override;

    const boost::shared_ptr<TSkeleton>& GetSkeleton() const { return mSkeleton; }

private:
    boost::shared_ptr<TSkeleton> mSkeleton;
};

}  // namespace KS50
