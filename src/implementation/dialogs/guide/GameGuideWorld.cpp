/*
 * Answers the guide's questions about the running game and carries out its actions, by passing
 * each call to the location flow, the clock stack, the HUD or a surface of the container. Surfaces
 * are looked up afresh on every call, so nothing here holds on to one that has gone. What is
 * missing mostly gives a neutral answer: a null item, time 0, slot -1, position (0, 0) or an empty
 * balloon handle. Asking for a picture on a surface without visual items is fatal instead.
 */
#include "implementation/dialogs/guide/GameGuideWorld.h"

#include "engine/core/Common.h"
#include "engine/lo/LogicalItem.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/ScriptHelper.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/GameWindow.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/SurfaceFactory.h"
#include "implementation/VisualItemSurface.h"
#include "implementation/surfaces/BalloonSurface.h"
#include "implementation/surfaces/hud/HudLink.h"

namespace lantern_works {

namespace {

// The layer of the game window that shows the guide's balloons.
const int kBalloonSlot = 11;

// The guide handles items as opaque handles. The cast back holds only for handles that began as a
// LogicalItem, as those from FindItem and the flow's events do.
LogicalItem* AsLogicalItem(GuideItem item) { return static_cast<LogicalItem*>(item); }

}  // namespace

// Null when there is no location flow, the flow has no script helper or the name is unknown, so
// callers test the result before using it.
GuideItem GameGuideWorld::FindItem(const KS50::str& name) {
    PuzzleLogicalSequence* flow = PuzzleLogicalSequence::GetInstance();
    ScriptHelper* helper = flow ? flow->GetScriptHelper() : nullptr;
    return helper ? helper->FindLogicalItem(name) : nullptr;
}

// The item must not be null here or in the two functions below; the triggers test it first.
KS50::str GameGuideWorld::ItemName(GuideItem item) { return AsLogicalItem(item)->GetName(); }

uint32_t GameGuideWorld::ItemState(GuideItem item) { return AsLogicalItem(item)->GetState(); }

void GameGuideWorld::SetItemState(GuideItem item, uint32_t state) {
    AsLogicalItem(item)->SetState(state, true);
}

// A missing surface or clock reads as 0, which no time trigger passes, as its comparison is strict
// even for a start time of 0.
uint32_t GameGuideWorld::SurfaceClockTime(int slot) {
    const BasicSurface::Ptr surface =
        container->GetSurfaceByType(static_cast<ContainerSurfaceType::Type>(slot));
    return surface && surface->GetClock() ? surface->GetClock()->GetTime() : 0;
}

// A surface still coming in or already going counts as not come in.
bool GameGuideWorld::HasComeIn(int slot) {
    const BasicSurface::Ptr surface =
        container->GetSurfaceByType(static_cast<ContainerSurfaceType::Type>(slot));
    return surface && surface->GetVisibility() == SurfaceVisibility::kShown;
}

uint32_t GameGuideWorld::Now() { return GetClockStack()->GetCurrentClock()->GetTime(); }

KS50::TVec2 GameGuideWorld::PicturePosition(int slot, const KS50::str& setName) {
    const BasicSurface::Ptr surface =
        container->GetSurfaceByType(static_cast<ContainerSurfaceType::Type>(slot));
    // The cast of a null surface gives null, so the test below stops at its first part and never
    // goes through an empty pointer.
    VisualItemSurface* items = dynamic_cast<VisualItemSurface*>(surface.get());
    if (!items || !surface->IsKindOf(SurfaceKind::kVisualItemSurface) || !items->GetVisualItemManager())
        RaiseFatalError("Surface used in tooltip entry does not support visual items");
    VisualItemSet* set = items->GetVisualItemManager()->GetSet(setName, false);
    Image* picture = set ? set->GetImage() : nullptr;
    return picture ? picture->GetPosition(false) : KS50::TVec2(0, 0);
}

// Only addresses are compared, so the pointer need not be of a known type; null matches no slot.
int GameGuideWorld::SlotOf(const void* surface) {
    // The slot that holds the surface now; one on its way out of it is in none.
    for (const SurfacePair& pair : container->GetPairs())
        if (pair.surface && pair.surface.get() == surface) return pair.type;
    return -1;
}

KS50::str GameGuideWorld::SurfaceDirectory(const KS50::str& surfaceName) {
    return SurfaceFactory::Instance().GetSurfaceDirectory(surfaceName);
}

GuideBalloon GameGuideWorld::AddBalloon(const KS50::TPoint& anchor, const KS50::str& text,
                                        const KS50::str& itemName, bool imperishable) {
    const boost::shared_ptr<BalloonSurface> balloons = boost::dynamic_pointer_cast<BalloonSurface>(
        container->GetSurfaceByType(static_cast<ContainerSurfaceType::Type>(kBalloonSlot)));
    // Without a balloon layer the caller gets an empty handle, which must not be passed to the two
    // functions below.
    if (!balloons) return GuideBalloon();
    return balloons->AddBalloon(anchor, text, itemName, imperishable);
}

// The handle must hold a balloon: it is dereferenced untested.
void GameGuideWorld::SetBalloonArrow(const GuideBalloon& balloon, bool shown) {
    static_cast<Balloon*>(balloon.get())->showArrow = shown;
}

void GameGuideWorld::HideBalloon(const GuideBalloon& balloon) {
    static_cast<Balloon*>(balloon.get())->Hide();
}

void GameGuideWorld::SetHudCloseDelay(uint32_t ms) { FindHud().SetStayDuration(SaturateToInt(ms)); }

void GameGuideWorld::RaiseGuideName(const KS50::str& name) { ShowGuide(name); }

}  // namespace lantern_works
