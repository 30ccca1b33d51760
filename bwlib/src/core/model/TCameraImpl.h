#pragma once

#include "core/model/TCamera.h"

namespace KS50 {

class TCameraImpl : public TCamera {
public:
    KS50_CLASS_ID

    explicit TCameraImpl(const str& name);
    ~TCameraImpl() override;

    // Not registered: the container keeps it. Without a matrix in the message
    // the matrix is all zero.
    static boost::shared_ptr<TCamera> CreateFromMessage(const str& baseName,
                                                        const KsProtoBuf::Camera& message);

    const char* GetClassName() const override { return "TCameraImpl"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override { return IsKindOf(reinterpret_cast<TClassIdFn>(id)); }
    bool DoLoad() override { return GetLoadState() == kLoaded; }
    TMat4& GetMatrix() override { return mMatrix; }
    TMat4& SetMatrix(const TMat4& matrix) override {
        mMatrix = matrix;
        return mMatrix;
    }
    void WriteMessage(KsProtoBuf::Camera& message) override;

private:
    TMat4 mMatrix;
};

}  // namespace KS50
