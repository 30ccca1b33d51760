#pragma once
// A zoom-in that stages a conversation: each time it comes to the top the
// character on the left ("LeftCharacterMove", optional) and the avatar
// ("AvatarMove", required) slide in, and the HUD shows its current control.

#include "implementation/ZoominSurface.h"

namespace lantern_works {

class ConversationZoominSurface : public ZoominSurface {
public:
    explicit ConversationZoominSurface(const KS50::str& surfaceRoot);

    bool IsKindOf(int32_t kind) const override;
    void Activate() override;
};

}  // namespace lantern_works
