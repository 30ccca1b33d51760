/*
 * Zoom-in surface that sets its conversation animations going on activation and then has the HUD
 * show its current control. The base class activates first.
 */
#include "implementation/surfaces/ConversationZoominSurface.h"

#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/KeyedAnimation.h"
#include "implementation/surfaces/hud/HudLink.h"

namespace lantern_works {

ConversationZoominSurface::ConversationZoominSurface(const KS50::str& surfaceRoot)
    : ZoominSurface(surfaceRoot) {}

bool ConversationZoominSurface::IsKindOf(int32_t kind) const {
    return kind == SurfaceKind::kConversationZoominSurface || ZoominSurface::IsKindOf(kind);
}

void ConversationZoominSurface::Activate() {
    ZoominSurface::Activate();
    AnimationRegistry& registry = AnimationRegistry::GetInstance();
    registry.PatternHalfAnimShow("LeftCharacterMove");
    const KeyedAnimation::Ptr avatar = registry.FindAnimation("AvatarMove", false);
    // Started on each activation, so the move plays again when the surface returns to the top. An
    // animation without a sequencer is passed over.
    if (avatar && avatar->GetSequencer()) avatar->GetSequencer()->Start();
    // Without a current control there is nothing to show.
    FindHud().ShowCurrentControl();
}

}  // namespace lantern_works
