// The scene API's keyed animations, particles, screen effects and the
// location's info window.

#include "engine/core/Common.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/GameState.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/SceneBindings.h"
#include "engine/lo/SceneNames.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/Effects.h"
#include "engine/visualitem/KeyedAnimation.h"
#include "engine/visualitem/ParticlesEffect.h"
#include "engine/visualitem/PickEffects.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/VisualItemSurface.h"
#include "implementation/surfaces/HiddenObjectGameplaySurface.h"
#include "implementation/surfaces/hud/HudLink.h"

using KS50::str;

namespace lantern_works {

namespace {

// Gives scene scripts control of keyed animations, particles, flashes, shakes and a location's
// info window. AddEffectBindings enters the functions into the script table, and from then on
// scripts reach them by name. An animation function asks the registry for the animation and drives
// its sequencer, while an effect function finds a surface, then a visual item set on it, and hands
// a new effect to that surface's list. No state is kept here: it lives in the registry, the
// surfaces and the game state. Several functions do nothing while the helper is restoring, so a
// restored scene does not replay them.
const char kSource[] = "src/engine/lo/lo_script_helper";
// Where a flown copy goes when its target set is missing.
const int32_t kDefaultTargetX = 896;
const int32_t kDefaultTargetY = 142;
// What "GetAnimState" answers.
enum AnimState : uint32_t { kAnimNone = 0, kAnimRunning = 1, kAnimFinished = 2, kAnimPaused = 3 };

void Trace(const str& message) { DebugTrace(message, kSource, 4); }

// Callers must expect null: an empty name is answered without asking the registry, and an unknown
// one comes back empty.
KeyedAnimation::Ptr FindAnimation(const str& name) {
    if (name.byteLength() == 0) return KeyedAnimation::Ptr();
    return AnimationRegistry::GetInstance().FindAnimation(name, true);
}

// Null stands both for a missing animation and for one without a sequencer, so callers need a
// single test.
Sequencer::Ptr SequencerOf(const str& name) {
    const KeyedAnimation::Ptr animation = FindAnimation(name);
    return animation ? animation->GetSequencer() : Sequencer::Ptr();
}

// The layer's surface as a visual-item surface; a missing layer is the
// container's fatal error.
VisualItemSurface* LayerSurface(uint32_t layer) {
    SurfaceContainer* container = ScriptHelper::GetContainer();
    if (!container) return nullptr;
    // A surface of another class also gives null. The raw pointer holds no reference, so use it
    // within the call and do not store it.
    return dynamic_cast<VisualItemSurface*>(
        container->GetSurfaceByType(static_cast<ContainerSurfaceType::Type>(layer)).get());
}

VisualItemSurface* ActiveSurface() {
    SurfaceContainer* container = ScriptHelper::GetContainer();
    return container ? dynamic_cast<VisualItemSurface*>(container->GetActiveSurface().get()) : nullptr;
}

// Accepts a null surface, so the result of LayerSurface or ActiveSurface can be passed straight
// in; a surface without a manager gives null too.
VisualItemSet* SetOf(VisualItemSurface* surface, const str& name) {
    VisualItemManager* manager = surface ? surface->GetVisualItemManager() : nullptr;
    return manager ? manager->GetSet(name, true) : nullptr;
}

void AddEffect(VisualItemSurface& surface, const LwEffect::Ptr& effect) {
    // On a surface that has no effect list the effect is dropped.
    if (EffectList* effects = surface.GetEffectList()) effects->AddEffect(effect);
}

void HandleAnimation(ScriptHelper& helper, const str& name, const str& command) {
    if (name.byteLength() == 0 || helper.IsRestoring()) return;
    const KeyedAnimation::Ptr animation = FindAnimation(name);
    if (!animation) {
        // An animation not found does not lose its command: the registry is given it together with
        // the name. The restoring check above comes first, so nothing is stored during a restore.
        AnimationRegistry::GetInstance().StoreStateCommand(name, command);
        return;
    }
    const Sequencer::Ptr sequencer = animation->GetSequencer();
    if (!sequencer) return;
    // The words must match exactly, and an unknown one changes nothing. "rewind" only moves the
    // progress to 0 and leaves pausing to "rewindandpause".
    if (command == "resume") {
        sequencer->Resume();
    } else if (command == "pause") {
        sequencer->Pause();
    } else if (command == "rewind") {
        sequencer->SetProgress(0);
    } else if (command == "rewindandpause") {
        sequencer->SetProgress(0);
        sequencer->Pause();
    } else if (command == "restart") {
        sequencer->Start();
    }
}

void HandleAnimationSeek(ScriptHelper& helper, const str& name, const str& key) {
    if (helper.IsRestoring()) return;
    const KeyedAnimation::Ptr animation = FindAnimation(name);
    // Unlike a command in HandleAnimation, a seek for an animation that is not found is not
    // stored.
    if (!animation) return;
    animation->SeekToKey(key);
    // The update follows the seek directly, so the new position is applied within this call.
    animation->Update(true);
}

uint32_t GetAnimState(ScriptHelper&, const str& name) {
    const Sequencer::Ptr sequencer = SequencerOf(name);
    if (!sequencer) return kAnimNone;
    // Paused is tested first, so a sequencer that reports both paused and running answers 3, not
    // 1.
    if (sequencer->IsPaused()) return kAnimPaused;
    if (sequencer->IsRunning()) return kAnimRunning;
    if (sequencer->IsFinished()) return kAnimFinished;
    // A sequencer that is neither paused, running nor finished answers 0, the same as a missing
    // animation; a script cannot tell the two apart.
    return kAnimNone;
}

void SetAnimationSpeed(ScriptHelper&, const str& name, float speed) {
    // There is no restoring check, so a speed is also set during a restore. It is passed on
    // without a range check.
    if (const Sequencer::Ptr sequencer = SequencerOf(name)) sequencer->SetSpeed(speed);
}

void PatternHalfAnimShow(ScriptHelper& helper, const str& name) {
    if (!helper.IsRestoring()) AnimationRegistry::GetInstance().PatternHalfAnimShow(name);
}

void PatternHalfAnimHide(ScriptHelper& helper, const str& name) {
    if (!helper.IsRestoring()) AnimationRegistry::GetInstance().PatternHalfAnimHide(name);
}

void SpawnParticlesOn(ScriptHelper& helper, const str& setName, uint32_t layer, const str& file,
                      uint32_t duration, uint32_t stay) {
    if (helper.IsRestoring() || !helper.IsActive()) return;
    if (file.byteLength() == 0) {
        Trace(str::getFormatted("Empty particle name %s", file));
        return;
    }
    // Layer 0 means whichever surface is active. Other numbers are taken as a surface type, for
    // which a missing layer is fatal rather than ignored.
    VisualItemSurface* surface = layer == 0 ? ActiveSurface() : LayerSurface(layer);
    if (!surface) return;
    VisualItemSet* set = SetOf(surface, setName);
    if (!set) {
        Trace(str::getFormatted("Set NOT found %s", setName));
        return;
    }
    // The set's center serves as both points of the effect: a set centered on 400, 300 passes
    // (400, 300, 0) twice.
    const KS50::TVec2 center = set->GetCenter();
    const KS50::TVec3 point(center.x, center.y, 0.0f);
    AddEffect(*surface, MakeParticlesEffect(file, point, point, duration, stay, false, str(), 1.0f, 1.0f,
                                            1.0f, 1.0f, 1.0f, 25));
}

void TransferParticles(ScriptHelper& helper, const str& setName, uint32_t duration, uint32_t stay,
                       uint32_t layer, const str& targetName, uint32_t targetLayer) {
    if (helper.IsRestoring() || !helper.IsActive()) return;
    VisualItemSurface* source = LayerSurface(layer);
    VisualItemSet* set = SetOf(source, setName);
    // A set can only be found on a surface that exists, so past this test source is not null and
    // may be dereferenced below.
    if (!set) return;
    int32_t x = kDefaultTargetX;
    int32_t y = kDefaultTargetY;
    // Only a missing set falls back to the default point; a missing target layer is still fatal. A
    // found center is cut to whole pixels, so 512.7 becomes 512.
    if (VisualItemSet* target = SetOf(LayerSurface(targetLayer), targetName)) {
        const KS50::TVec2 center = target->GetCenter();
        x = static_cast<int32_t>(center.x);
        y = static_cast<int32_t>(center.y);
    }
    AddEffect(*source, LwEffect::Ptr(new SimplePick(*set, duration, stay, false, str(), x, y, str(), false)));
}

void FlashBang(ScriptHelper&, uint32_t duration) {
    VisualItemSurface* surface = ActiveSurface();
    // Without an active surface the thunder is left out along with the flash and the shake.
    if (!surface) return;
    AddEffect(*surface, LwEffect::Ptr(new FlashEffect(duration, false, str())));
    surface->Shake(KS50::TVec2(1, 1));
    PlaySoundFromDatabase(scene_names::kThunder, false, 1.0f, 0, 0);
}

void DebrisShake(ScriptHelper&) {
    // The same shake as in FlashBang, without flash or sound.
    if (VisualItemSurface* surface = ActiveSurface()) surface->Shake(KS50::TVec2(1, 1));
}

void ShowInfoWindow(ScriptHelper& helper, const str& name, bool markVisited, bool force,
                    const str& location) {
    helper.ShowInfoWindow(name, markVisited, force, location);
}

}  // namespace

void AddEffectBindings(ScriptHelper::Table& table) {
    // The strings are the names scripts call, and each function's parameters after the helper are
    // the script's arguments. DelayHandleAnimation also writes this name with two strings into its
    // statement text, so a change here must be made there as well.
    table.Add("HandleAnimation", &HandleAnimation);
    table.Add("HandleAnimationSeek", &HandleAnimationSeek);
    table.Add("GetAnimState", &GetAnimState);
    table.Add("SetAnimationSpeed", &SetAnimationSpeed);
    table.Add("PatternHalfAnimShow", &PatternHalfAnimShow);
    table.Add("PatternHalfAnimHide", &PatternHalfAnimHide);
    table.Add("SpawnParticlesOn", &SpawnParticlesOn);
    table.Add("TransferParticles", &TransferParticles);
    table.Add("FlashBang", &FlashBang);
    table.Add("DebrisShake", &DebrisShake);
    table.Add("ShowInfoWindow", &ShowInfoWindow);
}

void ScriptHelper::ShowInfoWindow(const str& name, bool markVisited, bool force, const str& location) {
    if (IsRestoring()) return;
    // A caller that names a location is heard only while that screen is the current one, so a late
    // call for a screen already left does nothing. An empty location skips the test.
    if (location.byteLength() != 0 && (!sequence || location != sequence->GetCurrentScreen())) return;
    SurfaceContainer* container = GetContainer();
    // A call during a transition is dropped, not put off until it ends.
    if (container && container->IsTransitionRunning()) return;
    HudLink& hud = FindHud();
    if (hud.GetNoMoreWindows()) return;
    HiddenObjectGameplaySurface* search =
        container ? dynamic_cast<HiddenObjectGameplaySurface*>(
                        container->GetSurfaceByType(ContainerSurfaceType::kScene).get())
                  : nullptr;
    // Play is enabled before it is known whether a window opens, so both outcomes below have it.
    if (search) search->SetPlayEnabled(true);
    GameState& state = GameState::Instance();
    const uint32_t index = state.GetLocationIndex(name);
    // Index 0 counts as no location, and force cannot override that; it only shows the window
    // again for a location already visited.
    if (index != 0 && (state.IsFirstVisit(index) || force)) {
        hud.ShowInfoWindow(name);
        // With markVisited false the location still counts as a first visit, so the next call
        // shows the window again.
        if (markVisited) state.MarkVisited(index);
    } else if (search) {
        // No window opens here, so the timer and the counter are started at once. When one does
        // open, this function leaves both alone.
        state.SetActiveTimer(1);
        hud.ResumeCounter();
    }
}

}  // namespace lantern_works
