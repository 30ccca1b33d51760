/*
 * Gives Lua scripts their scene functions and does the shared work behind them: item states,
 * screen switches, delayed statements and particles. The families fill a table for this helper,
 * and RegisterBindings installs its rows as globals that call back into it. A call then goes to
 * the logical sequence for items and screens, or to the game window's container for layers and
 * their effect lists. A delayed statement becomes either an effect on a present surface or a
 * record in GameState, both numbered by NextCallId. Calls that change the scene are mostly ignored
 * while a state is being restored.
 */
#include "engine/lo/ScriptHelper.h"

#include <algorithm>
#include <vector>

#include "core/foundation/TVector.h"
#include "engine/core/Common.h"
#include "engine/core/GameState.h"
#include "engine/lo/LogicalItem.h"
#include "engine/lo/LogicalItemComponent.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/LogicalSequenceBlock.h"
#include "engine/lo/SceneBindings.h"
#include "engine/lo/SceneNames.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/Effects.h"
#include "engine/visualitem/KeyedAnimation.h"
#include "engine/visualitem/ParticlesEffect.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/GameEntry.h"
#include "implementation/GameWindow.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/VisualItemSurface.h"

using KS50::str;

namespace lantern_works {

namespace {

const char kSource[] = "src/engine/lo/lo_script_helper";

// The scene API, one family a line, installed in this order. A later
// family appends its line here (and declares its adder in SceneBindings.h).
const SceneBindingFamily kSceneBindingFamilies[] = {
    &AddItemBindings,
    &AddScreenBindings,
    &AddDelayBindings,
    &AddSoundBindings,
    &AddHudBindings,
    &AddVisualSetBindings,
    &AddEffectBindings,
};

// Names old scripts may still define; nobody installs them, teardown clears
// them all the same.
const char* const kRetiredNames[] = {"HardSetState", "ShowRandomSparkles", "ShowMinorTaskComplete",
                                     "SetAvatar"};

// Ids of delayed calls, one counter for the whole run.
uint32_t gLastCallId = 0;

void Trace(const str& message) { DebugTrace(message, kSource, 4); }

// Null both for a null pointer and for a surface without visual items, so one test of the result
// covers the two cases.
VisualItemSurface* AsVisual(const BasicSurface::Ptr& surface) {
    return dynamic_cast<VisualItemSurface*>(surface.get());
}

// A particles effect with the fixed parameters of the scene's particles.
void AddParticles(VisualItemSurface& surface, const str& file, const KS50::TVec2& at, uint32_t duration,
                  uint32_t stay) {
    EffectList* effects = surface.GetEffectList();
    if (!effects) return;
    const KS50::TVec3 point(at.x, at.y, 0.0f);
    effects->AddEffect(MakeParticlesEffect(file, point, point, duration, stay, false, str(), 1.0f, 1.0f, 1.0f,
                                           1.0f, 1.0f, 25));
}

}  // namespace

// SpawnParticles is installed here, apart from the families' table, so scripts have it before
// RegisterBindings runs. The statements built by DelaySpawnParticles call it by this name.
ScriptHelper::ScriptHelper(PuzzleLogicalSequence* sequence) : sequence(sequence) {
    const ScriptBinding spawn = MakeScriptBinding("SpawnParticles", this, &ScriptHelper::SpawnParticles);
    globals.Install(spawn.name, spawn.call, spawn.empty);
}

// The installed functions hold a bare pointer to this helper, so they must be let go before it is
// gone.
ScriptHelper::~ScriptHelper() { globals.Release(); }

void ScriptHelper::CollectBindings(Table& table) {
    for (SceneBindingFamily family : kSceneBindingFamilies) family(table);
}

void ScriptHelper::RegisterBindings() {
    Table table(*this);
    CollectBindings(table);
    // The table may end with this method: each row's functions are handed to the globals and refer
    // to the helper, not to the table.
    for (const ScriptBinding& row : table.GetRows()) globals.Install(row.name, row.call, row.empty);
}

void ScriptHelper::UnregisterBindings() {
    globals.RemoveAll();
    ClearGameScriptGlobals(kRetiredNames);
}

void ScriptHelper::SetMouseHeld(bool held) {
    mouseHeld = held;
    // Set on a press only, so after the release the field still tells when the last press began.
    if (held) mouseDownTime = GetClockStack()->GetCurrentClock()->GetTime();
}

// Without a sequence the helper counts as neither restoring nor active. A method that has passed
// the IsActive test may therefore use the sequence without checking it.
bool ScriptHelper::IsRestoring() const { return sequence && sequence->IsRestoringState(); }

bool ScriptHelper::IsActive() const { return sequence && sequence->IsActive(); }

SurfaceContainer* ScriptHelper::GetContainer() {
    GameWindow* window = GetGameWindow();
    // Null as long as there is no game window, which is why callers test the result before they
    // ask for a layer.
    return window ? &window->GetContainer() : nullptr;
}

ScriptHelper* ScriptHelper::Current() {
    PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance();
    return sequence ? sequence->GetScriptHelper() : nullptr;
}

LogicalItem* ScriptHelper::FindLogicalItem(const str& name) {
    LogicalItem* item = sequence ? sequence->FindItem(name) : nullptr;
    // The missing name itself is the trace message, so a misspelt item in a script shows up in the
    // trace while the call goes on with null.
    if (!item) Trace(name);
    return item;
}

VisualItemSet* ScriptHelper::FindLayerVisualSet(const str& name, uint32_t layer) {
    // Layer 0 stands for no layer here, as in SpawnParticlesOnItem. Unlike FindActiveVisualSet,
    // this search fails without a trace.
    if (layer == 0 || name.byteLength() == 0) return nullptr;
    SurfaceContainer* container = GetContainer();
    if (!container) return nullptr;
    VisualItemSurface* surface =
        AsVisual(container->GetSurfaceByType(static_cast<ContainerSurfaceType::Type>(layer), true));
    if (!surface || !surface->GetVisualItemManager()) return nullptr;
    return surface->GetVisualItemManager()->GetSet(name, true);
}

// Looks on whichever surface is active now, so the same name can give another set, or none, after
// a switch or a zoom-in. Each way to fail leaves its own trace.
VisualItemSet* ScriptHelper::FindActiveVisualSet(const str& name) {
    if (name.byteLength() == 0) {
        Trace("Empty name!");
        return nullptr;
    }
    SurfaceContainer* container = GetContainer();
    const BasicSurface::Ptr active = container ? container->GetActiveSurface() : BasicSurface::Ptr();
    if (!active) {
        Trace("Could not get activated surface");
        return nullptr;
    }
    VisualItemSurface* surface = AsVisual(active);
    if (!surface) {
        Trace("Could the surface is not visual item surface");
        return nullptr;
    }
    VisualItemManager* manager = surface->GetVisualItemManager();
    if (!manager) {
        Trace("Could not get manager");
        return nullptr;
    }
    VisualItemSet* set = manager->GetSet(name, true);
    if (!set) Trace(name);
    return set;
}

uint32_t ScriptHelper::GetLOState(const str& name) {
    LogicalItem* item = FindLogicalItem(name);
    // 0 also stands for a missing item, so a caller cannot tell the two apart from the number
    // alone.
    return item ? item->GetState() : 0;
}

void ScriptHelper::SetLOState(const str& name, uint32_t state) {
    LogicalItem* item = FindLogicalItem(name);
    if (!item) return;
    item->SetState(state, true);
    PuzzleLogicalBlock* block = sequence->GetCurrentBlock();
    // A new state may have been the last thing the current block waited for, so completion is
    // checked right after each change. The sequence is not null here, because the item was found
    // through it.
    if (block && block->IsComplete()) sequence->CompleteBlock(sequence->GetCurrentBlockIndex());
}

void ScriptHelper::PrecacheAndSwitchTo(const str& screen) {
    // Statements that run during a restore must not move the player off the screen being restored.
    if (IsRestoring()) return;
    sequence->ClearPreparedScreens();
    sequence->SwitchToScreen(screen, nullptr, true, str());
}

void ScriptHelper::CloseZoomin(uint32_t layer) {
    SurfaceContainer* container = GetContainer();
    if (!container) return;
    const ContainerSurfaceType::Type type = static_cast<ContainerSurfaceType::Type>(layer);
    const BasicSurface::Ptr surface = container->GetSurfaceByType(type);
    // A layer that is already hidden is left alone, so it is neither paused nor popped again.
    if (surface->GetVisibility() == SurfaceVisibility::kHidden) return;
    surface->Show(false);
    surface->SetPaused(true);
    container->PopActiveTypeIfTop(type);
}

// Gives an id above both the counter and the highest stored call. Stored calls can be ahead of the
// counter, which starts at 0 in each run: with the counter at 3 and stored ids up to 7 the answer
// is 8, and the next one is at least 9.
uint32_t ScriptHelper::NextCallId() {
    uint32_t highest = gLastCallId;
    if (GameState::Exists()) {
        const std::map<uint32_t, DelayCallState>& calls = GameState::Instance().GetDelayedCalls();
        // The map is ordered by id, so its last key is the highest.
        if (!calls.empty()) highest = std::max(highest, calls.rbegin()->first);
    }
    gLastCallId = highest + 1;
    return gLastCallId;
}

// Decides where a delayed statement waits. It goes on the target surface as an effect when that
// surface is present and suitable, and into GameState as a record when the surface is absent or
// belongs to a place the player is not in.
void ScriptHelper::ScheduleLuaCall(const str& statement, uint32_t delay, const str& context, bool keep) {
    // A delay of 0 does not mean at once: the statement is dropped, as is an empty one.
    if (IsRestoring() || !IsActive() || statement.byteLength() == 0 || delay == 0) return;
    const str& zoomin = sequence->GetCurrentZoomin();
    const str& screen = sequence->GetCurrentScreen();
    bool store = false;
    str target = context;
    if (context.byteLength() != 0) {
        // A named context that is neither the current screen nor the current zoom-in is stored:
        // with "menu" on screen and no zoom-in, "map" is stored, while "menu" goes on to the
        // surface.
        store = context != screen && context != zoomin;
    } else {
        // Without a context the statement belongs to what the player sees, and an open zoom-in
        // goes before the screen beneath it.
        target = zoomin.byteLength() != 0 ? zoomin : screen;
    }
    SurfaceContainer* container = GetContainer();
    const BasicSurface::Ptr surface =
        container ? container->GetSurfaceByName(target, true) : BasicSurface::Ptr();
    if (!surface) {
        store = true;
    } else if (!surface->IsKindOf(SurfaceKind::kVisualItemSurface)) {
        // Such a surface has no effect list to carry the delay, so the statement is dropped and
        // not stored either.
        return;
    } else if (!surface->IsKindOf(SurfaceKind::kGameplaySurface) &&
               !surface->IsKindOf(SurfaceKind::kZoominSurface)) {
        // Other visual surfaces, neither gameplay nor zoom-in, take the effect directly even when
        // they are not the current place.
        store = false;
    }
    if (store) {
        DelayCallState record;
        record.duration = delay;
        record.surface = context;
        record.statement = statement;
        // The new id lies above the stored keys, so the insert does not meet an existing record.
        GameState::Instance().GetDelayedCalls().insert(std::make_pair(NextCallId(), record));
        return;
    }
    EffectList* effects = AsVisual(surface)->GetEffectList();
    if (!effects) return;
    const LwEffect::Ptr effect = MakeDelayEffect(delay, false, str());
    // Relies on MakeDelayEffect returning a DelayEffect; the cast does not check it.
    DelayEffect* call = static_cast<DelayEffect*>(effect.get());
    call->SetStatement(statement);
    call->SetCallId(NextCallId());
    call->SetSchedulerFlag(keep);
    // Added last, so the effect has its statement, id and flag before the surface's list gets it.
    effects->AddEffect(effect);
}

void ScriptHelper::DelayShowGuide(const str& name, uint32_t delay) {
    // The name goes into Lua source, so it is quoted as a literal; pasted in bare it would be read
    // as code.
    ScheduleLuaCall(str("ShowGuide(") + QuoteLuaString(name) + ")", delay, str(), true);
}

void ScriptHelper::DelaySpawnParticles(float x, float y, uint32_t layer, const str& file, uint32_t duration,
                                       uint32_t stay, uint32_t delay, const str& context) {
    // The call is written out as Lua text and parsed again when it runs, so its order must match
    // SpawnParticles' parameters. With x 10.5, y 20 and layer 2 it begins
    // "SpawnParticles(10.500000,20.000000,2,".
    const str statement =
        str::sprintf("SpawnParticles(%f,%f,%i,%s,%i,%i)", static_cast<double>(x), static_cast<double>(y),
                     static_cast<int>(layer), QuoteLuaString(file).c_str(), static_cast<int>(duration),
                     static_cast<int>(stay));
    ScheduleLuaCall(statement, delay, context, false);
}

void ScriptHelper::DelayShowInfoWindow(const str& name, uint32_t delay, bool markVisited, bool force,
                                       const str& location) {
    // The flags are spelt as Lua's own true and false: a number would not do, since the bool
    // reader takes 0 as true.
    const str statement = str::sprintf("ShowInfoWindow(%s,%s, %s, %s)", QuoteLuaString(name).c_str(),
                                       markVisited ? "true" : "false", force ? "true" : "false",
                                       QuoteLuaString(location).c_str());
    DebugTrace(statement, kSource, 0);
    ScheduleLuaCall(statement, delay, str(), true);
}

void ScriptHelper::SpawnParticles(float x, float y, uint32_t layer, const str& file, uint32_t duration,
                                  uint32_t stay) {
    // Tested here as well as when the call is scheduled, because a delayed statement can run after
    // the state has changed.
    if (IsRestoring() || !IsActive()) return;
    if (file.byteLength() == 0) {
        Trace(str::getFormatted("Empty particle name %s", file));
        return;
    }
    SurfaceContainer* container = GetContainer();
    if (!container) return;
    VisualItemSurface* surface =
        AsVisual(container->GetSurfaceByType(static_cast<ContainerSurfaceType::Type>(layer)));
    // A layer without visual items is passed over without a trace.
    if (surface) AddParticles(*surface, file, KS50::TVec2(x, y), duration, stay);
}

void ScriptHelper::ShowInterestingParticles(uint32_t kind) {
    if (IsRestoring()) return;
    SurfaceContainer* container = GetContainer();
    const BasicSurface::Ptr active = container ? container->GetActiveSurface() : BasicSurface::Ptr();
    if (!active) {
        Trace("Could not get activated surface");
        return;
    }
    // Markers belong to gameplay surfaces; with a menu or a zoom-in in front the call ends here.
    if (!active->IsKindOf(SurfaceKind::kGameplaySurface)) return;
    VisualItemSurface* surface = AsVisual(active);
    if (!surface) {
        Trace("Could the surface is not visual item surface");
        return;
    }
    std::vector<VisualItemSet*> sets;
    sequence->CollectAreaSets(sets, kind);
    for (VisualItemSet* set : sets) {
        if (!set) break;
        const char* file = scene_names::kPlaceParticles;
        // The kind that selected the sets also picks the script: one above kArea gives the zoom-in
        // marker, with a second version for one door set, kChapter the tutorial's, and other kinds
        // the place marker.
        if (kind == LogicalItemStates::kArea + 1) {
            file = set->GetName() == scene_names::kTreasuryController3 ? scene_names::kZoominParticles2
                                                                       : scene_names::kZoominParticles;
        } else if (kind == LogicalItemStates::kChapter) {
            file = scene_names::kTutorialParticles;
        }
        AddParticles(*surface, file, set->GetCenter(), 2000, 3000);
    }
}

void ScriptHelper::SpawnParticlesOnItem(LogicalItem* item, uint32_t state, const str& file, uint32_t duration,
                                        uint32_t stay) {
    if (IsRestoring() || !IsActive() || !item) return;
    if (file.byteLength() == 0) {
        Trace(str::getFormatted("Empty particle name %s", file));
        return;
    }
    // State 0 means the item's present state; another number picks the component of that state,
    // whatever state the item is in.
    const LogicalItemComponent* component = item->GetComponent(state == 0 ? item->GetState() : state);
    VisualItemSet* set = component ? component->FindVisualSet(true) : nullptr;
    // A missing component has also led to a null set, so the component can be used below this
    // line.
    if (!set) return;
    const unsigned layer = component->GetFirstSurfaceNumber();
    SurfaceContainer* container = GetContainer();
    if (layer == 0 || !container) return;
    const BasicSurface::Ptr active = container->GetActiveSurface();
    VisualItemSurface* surface =
        AsVisual(container->GetSurfaceByType(static_cast<ContainerSurfaceType::Type>(layer), true));
    // When the item's own layer has no visual surface, the particles go on the active one instead.
    if (!surface) surface = AsVisual(active);
    // The active surface must be a gameplay one even when the particles are meant for another
    // layer, so none appear behind a menu.
    if (!surface || !active || !active->IsKindOf(SurfaceKind::kGameplaySurface)) return;
    AddParticles(*surface, file, set->GetCenter(), duration, stay);
}

void ScriptHelper::StopAnimation(const str& animation, const str& manager) {
    if (IsRestoring()) return;
    const KeyedAnimation::Ptr found =
        AnimationRegistry::GetInstance().FindAnimation(manager + str(":") + animation, true);
    if (found) found->SetStop(true);
}

}  // namespace lantern_works
