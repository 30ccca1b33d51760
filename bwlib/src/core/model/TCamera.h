#pragma once

#include <boost/shared_ptr.hpp>

#include "core/assets/TAsset.h"
#include "core/foundation/TMatrix.h"

namespace KsProtoBuf {
class Camera;
}

namespace KS50 {

// A named viewpoint matrix exported with a model; it computes no projection.
class TCamera : public TAsset {
public:
    KS50_CLASS_ID

    explicit TCamera(const str& name);
    ~TCamera() override;

    // A camera of that name with the identity matrix.
    static boost::shared_ptr<TCamera> Create(const str& name);

    const char* GetClassName() const override { return "TCamera"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override { return IsKindOf(reinterpret_cast<TClassIdFn>(id)); }
    virtual TMat4& GetMatrix() = 0;
    virtual TMat4& SetMatrix(const TMat4& matrix) = 0;
    virtual void WriteMessage(KsProtoBuf::Camera& message) = 0;

    const str& GetName() const { return mName; }

private:
    str mName;
};

}  // namespace KS50
