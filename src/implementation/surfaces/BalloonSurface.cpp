/*
 * Keeps the live balloons in one list, in the order they were added, and passes frames, drawing
 * and the pointer on to them. AddBalloon puts a balloon in, and Update takes it out once its
 * fade-out has ended. A click never removes a balloon here: it goes to the guide, which owns the
 * decision.
 */
#include "implementation/surfaces/BalloonSurface.h"

#include "engine/lo/ScriptHelper.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/GameEntry.h"
#include "implementation/GameWindow.h"
#include "implementation/dialogs/guide/GuideLink.h"

namespace lantern_works {

namespace {

// A balloon that is still fading in or out takes no part in pointer input.
bool IsShownAt(const Balloon& balloon, const KS50::TPoint& point) {
    return balloon.GetVisibility() == SurfaceVisibility::kShown && balloon.HitTest(point);
}

// An item in state 1 still waits in the scene.
bool ItemWaits(const Balloon& balloon) {
    // Without the flag or an item name the script is not asked. With no current script helper the
    // item does not count as waiting, so the click goes through to the guide.
    if (!balloon.keepWhileItemWaits || balloon.itemName.byteLength() == 0) return false;
    ScriptHelper* helper = ScriptHelper::Current();
    return helper && helper->GetLOState(balloon.itemName) == 1;
}

}  // namespace

BalloonSurface::BalloonSurface(const KS50::str& surfaceRoot) : VisualItemSurface(surfaceRoot) {}

BalloonSurface::~BalloonSurface() { balloons.clear(); }

bool BalloonSurface::IsKindOf(int32_t kind) const {
    return kind == SurfaceKind::kBalloonSurface || VisualItemSurface::IsKindOf(kind);
}

void BalloonSurface::Initialize() {
    VisualItemSurface::Initialize();
    VisualItemSetList sets;
    GetVisualItemManager()->CollectSetsByPrefix(sets, "balloons_", nullptr);
    // The balloons draw the images of these sets themselves, at their own places.
    SetSetsEnabled(sets, false);
}

void BalloonSurface::Update() {
    VisualItemSurface::Update();
    // A copy is walked because hidden balloons are removed from the real list inside the loop. It
    // also keeps each balloon alive until the loop ends.
    const std::list<Balloon::Ptr> current = balloons;
    for (const Balloon::Ptr& balloon : current) {
        balloon->Update();
        if (balloon->GetVisibility() == SurfaceVisibility::kHidden) balloons.remove(balloon);
    }
}

void BalloonSurface::RenderContent() {
    for (const Balloon::Ptr& balloon : balloons) balloon->Draw();
}

void BalloonSurface::OnMouseMove(const KS50::TPoint& point, bool& handled) {
    VisualItemSurface::OnMouseMove(point, handled);
    if (handled) return;
    for (const Balloon::Ptr& balloon : balloons) {
        if (IsShownAt(*balloon, point)) handled = true;
    }
}

void BalloonSurface::OnMouseDown(const KS50::TPoint& point, bool& handled) {
    VisualItemSurface::OnMouseDown(point, handled);
    const std::list<Balloon::Ptr> current = balloons;
    for (const Balloon::Ptr& balloon : current) {
        if (handled) break;
        if (!IsShownAt(*balloon, point)) continue;
        // Set before the item is checked, so a waiting balloon still swallows the click. The next
        // pass then breaks out: where balloons overlap, only the earliest added one gets the
        // click.
        handled = true;
        if (ItemWaits(*balloon)) continue;
        // A balloon no guide entry owns only takes the click.
        if (GameWindow* window = GetGameWindow()) window->GetGuide().FinishBalloonEntry(balloon.get());
    }
}

Balloon::Ptr BalloonSurface::AddBalloon(const KS50::TPoint& anchor, const KS50::str& text,
                                        const KS50::str& itemName, bool keepWhileItemWaits) {
    // The fade-in is already running when the constructor returns. List and caller share
    // ownership, so a handle stays valid after the balloon leaves the list.
    const Balloon::Ptr balloon(new Balloon(*GetVisualItemManager()));
    balloon->SetText(text);
    balloon->SetAnchor(anchor);
    balloon->itemName = itemName;
    balloon->keepWhileItemWaits = keepWhileItemWaits;
    balloons.push_back(balloon);
    return balloon;
}

}  // namespace lantern_works
