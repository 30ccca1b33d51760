#pragma once

#include <boost/shared_ptr.hpp>

#include "core/assets/TAsset.h"
#include "core/foundation/str.h"

namespace KsProtoBuf {
class SkeletalAnimation;
}

namespace KS50 {

// Base of every animation asset, 2D timelines and 3D animations alike. An
// animation is built in memory by whoever owns it, so the asset's load
// operations keep their defaults.
class TAnimation : public TAsset {
public:
    KS50_CLASS_ID

    explicit TAnimation(const str& name);
    ~TAnimation() override;

    const char* GetClassName() const override { return "TAnimation"; }
    // Also answers for the kinds of the animation this one stands for.
    bool IsKindOf(TClassIdFn id) const override;
    // Only this animation's own kinds.
    bool IsKindOf(TClassIdInt id) const override;

    // The animation this one stands for; empty for every animation of the engine.
    virtual boost::shared_ptr<TAnimation> GetDelegate() const;
    // Length in seconds.
    virtual float GetDuration() const = 0;
    // Writes a model-file animation; only 3D animations have one.
    virtual void WriteMessage(KsProtoBuf::SkeletalAnimation& message) const;

    // The animation as a T when it is one itself, else the same asked of the
    // animation it stands for; empty otherwise.
    template <class T>
    static boost::shared_ptr<T> GetCast(const boost::shared_ptr<TAnimation>& animation) {
        for (boost::shared_ptr<TAnimation> a = animation; a; a = a->GetDelegate())
            if (a->IsKindOf(AsClassIdInt(ClassIdOf<T>()))) return boost::static_pointer_cast<T>(a);
        return boost::shared_ptr<T>();
    }

    const str& GetName() const { return mName; }

private:
    str mName;
};

}  // namespace KS50
