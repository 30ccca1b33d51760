/*
 * Joins the visual items, effects, ambient sounds and pointer activities of one surface.
 * Initialize fills them from the surface's Lua table, Update advances items and effects, and
 * RenderContent draws them. Pointer input goes to the activity registry, whose events come back to
 * the handlers here and are fired again with the surface added. Items are moved by differences, so
 * itemsOffset must always say how far they have been shifted. Delayed calls travel through
 * GameState, keyed by call id and marked with the surface's name.
 */
#include "implementation/VisualItemSurface.h"

#include "core/foundation/TClock.h"
#include "core/foundation/TMersenneTwister.h"
#include "core/lua/TLuaTable.h"
#include "engine/core/AmbientSound.h"
#include "engine/core/GameHooks.h"
#include "engine/core/GameState.h"
#include "engine/core/LuaReaders.h"
#include "engine/visualitem/Effects.h"
#include "engine/visualitem/VisualItemManager.h"

namespace lantern_works {

namespace {

typedef ParametricHandler<VisualItemSurface, VisualItemSet*> SetHandler;

// A whole number of pixels between -int(a) and int(a).
int32_t ShakeOffset(float amplitude, double random) {
    // Amplitude 3.7 gives low -3 and high 3, seven values in all; random 0.5 then gives -3 +
    // int(3.5) = 0. Amplitudes below 1 give no movement. The random number has to stay below 1, or
    // the result would pass high.
    const int32_t low = int32_t(-amplitude);
    const int32_t high = int32_t(amplitude);
    return low + int32_t(double(high - low + 1) * random);
}

// The kind is checked before the cast, so other effects and empty pointers give null. The answer
// is borrowed: the effect's shared pointer must outlive its use.
DelayEffect* AsKeptDelay(const LwEffect::Ptr& effect) {
    if (!effect || effect->GetKind() != LwEffect::kDelayEffect) return nullptr;
    return static_cast<DelayEffect*>(effect.get());
}

void ApplyProgress(Sequencer& sequencer, const DelayCallState& record) {
    sequencer.SetProgress(record.progress);
    // Both branches set the state outright, as a sequencer that already existed may be paused or
    // running.
    if (record.paused) {
        sequencer.Pause();
    } else {
        sequencer.Resume();
    }
}

}  // namespace

VisualItemSurface::VisualItemSurface(const KS50::str& surfaceRoot)
    : BasicSurface(surfaceRoot),
      visualItemManager(new VisualItemManager()),
      ambientSounds(new AmbientSoundManager()),
      effects(new EffectList()) {
    Subscribe(activityRegistry.GetClickedEvent(), new SetHandler(this, &VisualItemSurface::OnSetClicked));
    Subscribe(activityRegistry.GetReleasedEvent(), new SetHandler(this, &VisualItemSurface::OnSetReleased));
    Subscribe(activityRegistry.GetEnteredEvent(), new SetHandler(this, &VisualItemSurface::OnSetEntered));
    Subscribe(activityRegistry.GetHoveredEvent(), new SetHandler(this, &VisualItemSurface::OnSetHovered));
    Subscribe(activityRegistry.GetLeftEvent(), new SetHandler(this, &VisualItemSurface::OnSetLeft));
}

VisualItemSurface::~VisualItemSurface() {
    // The items go before the effects because their animations were given a raw pointer to the
    // effect list in Initialize.
    visualItemManager.reset();
    effects.reset();
    ambientSounds.reset();
}

bool VisualItemSurface::IsKindOf(int32_t kind) const {
    return kind == SurfaceKind::kVisualItemSurface || BasicSurface::IsKindOf(kind);
}

bool VisualItemSurface::IsReady() { return visualItemManager->AreTexturesLoaded(); }

void VisualItemSurface::SetRectangle(const KS50::TRect& value) {
    // The base goes first, since rect is read right after it.
    BasicSurface::SetRectangle(value);
    PlaceItemsAt(KS50::TVec2(float(rect.left), float(rect.top)));
}

void VisualItemSurface::PlaceItemsAt(const KS50::TVec2& corner) {
    // By the difference: a rectangle set twice must not move the items twice.
    const KS50::TVec2 by(corner.x - itemsOffset.x, corner.y - itemsOffset.y);
    // With the items shifted by (100, 50), a new corner (120, 50) moves them by (20, 0).
    if (by.x != 0.0f || by.y != 0.0f) visualItemManager->MoveAll(by);
    itemsOffset = corner;
}

void VisualItemSurface::Initialize() {
    BasicSurface::Initialize();
    std::unique_ptr<KS50::TLuaTable> table = LoadSurfaceTable("visual_item_surface");
    visualItemManager->InitializeItems(*table, "surface_items", GetImagesPath(), -1, false);
    visualItemManager->InitializeItems(*table, "surface_texts", KS50::str(), -1, false);
    // The fresh items have not been shifted yet, while the factory has already set the rectangle.
    // Without this reset the SetRectangle call below would find no difference and leave them
    // unshifted; with it, a corner at (100, 50) moves them by the full (100, 50).
    itemsOffset = KS50::TVec2();
    if (std::unique_ptr<KS50::TLuaTable> sounds{GetSubtable(*table, "sound")}) ambientSounds->Load(*sounds);
    ambientSounds->SetSuspended(true);
    ambientSounds->SetSurfaceName(name);
    visualItemManager->InitializeItemAnimations(*table, "surface_items", SavesAnimationStates(),
                                                effects.get());
    visualItemManager->InitializeItemAnimations(*table, "surface_texts", SavesAnimationStates(), nullptr);
    SetRectangle(rect);
    std::unique_ptr<KS50::TLuaTable> stack(GetSubtable(*table, "activity_stack"));
    // The items must exist by now, as the registry is given their manager. Without an
    // "activity_stack" the table passed is null.
    activityRegistry.LoadFromTable(stack.get(), visualItemManager.get());
    table.reset();
    // The qualified call runs this class's Update even in a derived object, whose own part of
    // Initialize may not have run yet.
    VisualItemSurface::Update();
}

void VisualItemSurface::Update() {
    BasicSurface::Update();
    visualItemManager->Update();
    effects->Update();
}

void VisualItemSurface::RenderContent() {
    if (shakeFrames != 0) {
        KS50::TMersenneTwister random;
        // Seeded by the clock's time: while the clock stands still, each frame draws the same
        // random numbers.
        random.Seed(GetClockStack()->GetCurrentClock()->GetTime());
        const double r1 = random.NextReal53();
        const double r2 = random.NextReal53();
        const int32_t dy = ShakeOffset(shakeVector.y, r1);
        const int32_t dx = ShakeOffset(shakeVector.x, r2);
        visualItemManager->MoveAll(KS50::TVec2(float(dx), float(dy)));
        // Shrinks by one percent a frame, after the offset was taken: an amplitude of 10 is about
        // 6.05 after 50 frames.
        shakeVector.x *= 0.99f;
        shakeVector.y *= 0.99f;
    }
    visualItemManager->Draw(1, 0);
    if (shakeFrames != 0) {
        // The reset takes away the surface's own shift along with the shake, so itemsOffset is
        // applied again to put the items back in the rectangle.
        visualItemManager->ResetPositions();
        visualItemManager->MoveAll(itemsOffset);
        --shakeFrames;
    }
    // Drawn after the items, and once their positions are restored.
    if (drawEffects) {
        effects->PreDraw();
        effects->Draw();
    }
}

void VisualItemSurface::Activate() {
    BasicSurface::Activate();
    ambientSounds->SetEnabled(true);
}

void VisualItemSurface::Deactivate() {
    BasicSurface::Deactivate();
    ambientSounds->SetEnabled(false);
    activityRegistry.ForgetHovered();
}

void VisualItemSurface::OnMouseMove(const KS50::TPoint& point, bool& handled) {
    // A move taken elsewhere clears the hover even when this surface does not take the pointer.
    if (handled) {
        activityRegistry.ClearHovered();
    } else if (TakesPointer()) {
        activityRegistry.UpdateHover(point, handled);
    }
}

void VisualItemSurface::OnMouseDown(const KS50::TPoint& point, bool& handled) {
    if (handled || !TakesPointer()) return;
    activityRegistry.OnClick(point, handled, visualItemManager.get());
}

void VisualItemSurface::OnMouseUp(const KS50::TPoint& point, bool& handled) {
    if (handled || !TakesPointer()) return;
    activityRegistry.OnRelease(point, handled, visualItemManager.get());
}

void VisualItemSurface::OnMouseLeave() {
    if (TakesPointer()) activityRegistry.ClearHovered();
}

void VisualItemSurface::Shake(const KS50::TVec2& amplitude) {
    // Shakes add up: two calls with (4, 0) before the next frame give 100 frames and start at
    // amplitude 8.
    shakeFrames += 50;
    shakeVector.x += amplitude.x;
    shakeVector.y += amplitude.y;
}

KS50::str VisualItemSurface::GetImagesPath() const {
    // The root must bring its own trailing slash: "rooms/attic/" gives "rooms/attic/images/".
    return KS50::str::getFormatted("%simages/", surfaceRoot);
}

void VisualItemSurface::FireSetEvent(const SubscriberList& event, VisualItemSet* set) {
    // Works only while a shared pointer owns the surface, so no set event may be fired from the
    // constructor or destructor.
    FireEvent<Ptr, VisualItemSet*>(event, shared_from_this(), set);
}

void VisualItemSurface::OnSetClicked(VisualItemSet* set) { FireSetEvent(setClicked, set); }
void VisualItemSurface::OnSetReleased(VisualItemSet* set) { FireSetEvent(setReleased, set); }
void VisualItemSurface::OnSetEntered(VisualItemSet* set) { FireSetEvent(setEntered, set); }
void VisualItemSurface::OnSetHovered(VisualItemSet* set) { FireSetEvent(setHovered, set); }
void VisualItemSurface::OnSetLeft(VisualItemSet* set) { FireSetEvent(setLeft, set); }

void VisualItemSurface::SuspendDelayedCalls() {
    if (!GetGameHooks().HasLogicalSequence()) return;
    std::map<uint32_t, DelayCallState>& calls = GameState::Instance().GetDelayedCalls();
    for (const LwEffect::Ptr& effect : *effects) {
        DelayEffect* delay = AsKeptDelay(effect);
        if (!delay || !delay->GetSchedulerFlag()) continue;
        const Sequencer& sequencer = *delay->GetSequencer();
        // Makes the record or overwrites the one with this call id, so suspending twice leaves one
        // record with the latest progress. The effect itself goes on unchanged.
        DelayCallState& record = calls[delay->GetCallId()];
        record.paused = sequencer.IsPaused();
        record.progress = sequencer.GetProgress();
        record.duration = sequencer.GetDuration();
        record.surface = name;
        record.statement = delay->GetStatement();
    }
}

void VisualItemSurface::ResumeDelayedCalls() {
    if (!GetGameHooks().HasLogicalSequence()) return;
    for (const std::pair<const uint32_t, DelayCallState>& call : GameState::Instance().GetDelayedCalls()) {
        const DelayCallState& record = call.second;
        // The records of all surfaces share one map; those of other surfaces are left alone.
        if (!(record.surface == name)) continue;
        DelayEffect* existing = nullptr;
        for (const LwEffect::Ptr& effect : *effects) {
            DelayEffect* delay = AsKeptDelay(effect);
            if (delay && delay->GetCallId() == call.first) {
                existing = delay;
                break;
            }
        }
        // No living effect has this call id, so one is made from the record. The effect list
        // shares ownership of it, which keeps the raw pointer valid after this block.
        if (!existing) {
            const LwEffect::Ptr made = MakeDelayEffect(record.duration, false, KS50::str());
            existing = static_cast<DelayEffect*>(made.get());
            existing->SetStatement(record.statement);
            existing->SetCallId(call.first);
            effects->AddEffect(made);
        }
        // New and existing effects alike take the saved progress: at 0.4, three fifths of the
        // duration remain.
        ApplyProgress(*existing->GetSequencer(), record);
    }
}

}  // namespace lantern_works
