/*
 * Holds the item sets that belong to one item state and drives them as a group. LoadEntry fills
 * the entries from Lua as names; Bind later turns the names into set pointers through a surface's
 * manager, or drops them again. Most of the later calls walk the entries and pass over those whose
 * pointer is null, so they have little effect before Bind. Click and pointer-over wishes are kept
 * in two flags, which reach the activity registries once ActivateOnScreen has run.
 */
#include "engine/lo/LogicalItemComponent.h"

#include <memory>

#include "engine/core/Common.h"
#include "engine/core/LuaReaders.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/GameEntry.h"
#include "implementation/GameWindow.h"
#include "implementation/VisualItemSurface.h"

using KS50::str;
using KS50::TLuaTable;

namespace lantern_works {

namespace {

const char kSourcePath[] = "src/engine/lo/logical_item_component";

// The asset name alone decides this, and the marker may stand anywhere after the first underscore:
// "door_rg_1" is a region, "rg_door" is not.
bool IsRegionName(const str& asset) { return asset.find(str("_rg_")) >= 0 || asset.find(str("_gg_")) >= 0; }

// Fills only the fields both entry kinds share; the set pointer stays null until Bind.
void ReadSetEntry(LogicalItemComponent::SetEntry& out, TLuaTable& entry) {
    out.asset = ReadString(entry, "asset", str());
    out.screen = ReadString(entry, "screen", str());
    out.surfaceNumber = SaturateToUnsigned(entry.GetNumber("surface", 1));
}

template <class Entry>
void BindEntry(Entry& entry, const str& screen, bool enable, VisualItemSurface* surface, bool& activated) {
    // An empty screen name skips this test, so it matches the entries of every screen.
    if (screen.byteLength() != 0 && entry.screen != screen) return;
    if (!enable) {
        entry.set = nullptr;
        // One flag serves the whole component. Clearing it lets the next ActivateOnScreen register
        // the sets again; left true, that call would return early and newly bound sets would take
        // no input.
        activated = false;
        return;
    }
    DebugTrace("When all surfaces are available fix this and remove the debug write", kSourcePath, 5);
    // Only a matching entry gets this far, so a null surface is accepted when the component has
    // nothing on that screen.
    if (!surface) RaiseFatalError("have no surface and should enable!");
    VisualItemManager* manager = surface->GetVisualItemManager();
    entry.set = manager ? manager->GetSet(entry.asset, true) : nullptr;
    // A null manager and an unknown asset name both end here.
    if (!entry.set) RaiseFatalError(str::sprintf("Set with name '%s' not found", entry.asset.c_str()));
}

// Shows or hides one bound set the way a state change does.
void ShowSet(VisualItemSet& set, bool instant, bool visible, int fadeInUpdates, int fadeOutUpdates) {
    // A set already in the wanted state is left alone, so showing an enabled set again starts no
    // second fade.
    if (set.IsEnabled() == visible) return;
    if (instant) {
        set.SetEnabled(visible);
    } else if (visible) {
        set.SetEnabled(true);
        set.FadeIn(fadeInUpdates, true);
    } else {
        set.FadeOut(fadeOutUpdates);
    }
}

}  // namespace

LogicalItemComponent::LogicalItemComponent(LogicalItem* owner) : owner(owner) {}

LogicalItemComponent::~LogicalItemComponent() = default;

// The two lists are appended to, not replaced, so a second call on the same component would double
// its entries.
void LogicalItemComponent::LoadEntry(TLuaTable& entry) {
    loopedSound = ReadString(entry, "looped_sound", str());
    soundVolume = float(entry.GetNumber("sound_volume", 0));
    mouseOverCursor = ReadString(entry, "want_mouse_over", str());
    const str tooltipLabel = ReadString(entry, "want_mouse_over_tooltip", str());
    if (tooltipLabel.byteLength() != 0) tooltip = Localize(tooltipLabel, str(), str(), str());
    hintIcon = ReadString(entry, "hint_icon", str());
    primaryMouseOver = ReadString(entry, "primary_mouse_over", str());
    // The pointer owns the subtable and frees it after the loop; null means the key is absent and
    // the list is passed over.
    if (std::unique_ptr<TLuaTable> list{GetSubtable(entry, "sets")})
        ForEachSubtable(*list, *this, &LogicalItemComponent::LoadSetEntry);
    if (std::unique_ptr<TLuaTable> list{GetSubtable(entry, "dummy_sets")})
        ForEachSubtable(*list, *this, &LogicalItemComponent::LoadDummySetEntry);
}

void LogicalItemComponent::LoadSetEntry(TLuaTable& entry) {
    SetEntry set;
    ReadSetEntry(set, entry);
    // Worked out once here and then relied on by hit-testing, showing and tinting. Dummy entries
    // are not tested for it and keep the default false.
    set.region = IsRegionName(set.asset);
    sets.push_back(set);
}

void LogicalItemComponent::LoadDummySetEntry(TLuaTable& entry) {
    DummySetEntry set;
    ReadSetEntry(set, entry);
    set.enable = entry.GetBool("enable", true);
    dummySets.push_back(set);
}

void LogicalItemComponent::Bind(const str& screen, bool enable, VisualItemSurface* surface) {
    for (SetEntry& entry : sets) BindEntry(entry, screen, enable, surface, activated);
    for (DummySetEntry& entry : dummySets) BindEntry(entry, screen, enable, surface, activated);
}

bool LogicalItemComponent::HasSetOnScreen(const str& screen) const {
    for (const SetEntry& entry : sets)
        if (entry.screen == screen) return true;
    return false;
}

// Bind has to come first. ApplyRegistration skips entries without a set, and once the flag is set
// a second call returns at once, so sets bound later would miss out. Dummy entries do not count as
// being on the screen.
void LogicalItemComponent::ActivateOnScreen(const str& screen) {
    if (activated || !HasSetOnScreen(screen)) return;
    activated = true;
    if (mouseOverRegistration) ApplyRegistration(ActivityParams::kHover, true);
    if (clickRegistration) ApplyRegistration(ActivityParams::kClick, true);
}

void LogicalItemComponent::SetClickRegistration(bool on) {
    clickRegistration = on;
    if (activated) ApplyRegistration(ActivityParams::kClick, on);
}

void LogicalItemComponent::SetMouseOverRegistration(bool on) {
    mouseOverRegistration = on;
    if (activated) ApplyRegistration(ActivityParams::kHover, on);
}

// Each entry looks up its own screen, so one component may span several surfaces. An entry whose
// surface or registry can't be found is skipped and the rest go on.
void LogicalItemComponent::ApplyRegistration(unsigned activity, bool enable) {
    GameWindow* window = GetGameWindow();
    if (!window) return;
    for (SetEntry& entry : sets) {
        if (!entry.set) continue;
        // This pointer shares ownership, which keeps the surface alive while the raw pointer below
        // is in use.
        BasicSurface::Ptr found = window->GetContainer().FindSurface(entry.screen, true);
        VisualItemSurface* surface = dynamic_cast<VisualItemSurface*>(found.get());
        if (!surface) continue;
        ItemSetActivityRegistry* registry = surface->GetActivityRegistry();
        if (!registry) continue;
        if (enable) {
            ActivityParams params;
            params.hitTest = entry.region ? 2 : 0;
            params.activityType = activity;
            params.refCount = 1;
            registry->AddItemSet(entry.set, params);
            // ApplyColor passes over sets that are not selectable, so this also opens the set to
            // highlighting.
            entry.set->SetSelectable(true);
        } else {
            registry->RemoveItemSet(entry.set);
        }
    }
}

// Regions are switched off even when visible is true. A dummy whose enable is false is not touched
// at all.
void LogicalItemComponent::Show(bool instant, bool visible, int fadeInUpdates, int fadeOutUpdates) {
    for (SetEntry& entry : sets) {
        if (!entry.set) continue;
        if (entry.region)
            entry.set->SetEnabled(false);
        else
            ShowSet(*entry.set, instant, visible, fadeInUpdates, fadeOutUpdates);
    }
    for (DummySetEntry& entry : dummySets)
        if (entry.set && entry.enable) ShowSet(*entry.set, instant, visible, fadeInUpdates, fadeOutUpdates);
}

// Works at once, without fades. Unlike Show, it switches off a dummy whose enable is false instead
// of leaving it as it was.
void LogicalItemComponent::SetVisible(bool visible) {
    for (SetEntry& entry : sets)
        if (entry.set) entry.set->SetEnabled(visible && !entry.region);
    for (DummySetEntry& entry : dummySets)
        if (entry.set) entry.set->SetEnabled(visible && entry.enable);
}

VisualItemSet* LogicalItemComponent::FindVisualSet(bool boundOnly) const {
    for (const SetEntry& entry : sets)
        if ((boundOnly && entry.set) || !entry.region) return entry.set;
    return nullptr;
}

VisualItemSet* LogicalItemComponent::FindDummySet() const {
    for (const DummySetEntry& entry : dummySets)
        if (entry.set) return entry.set;
    return nullptr;
}

// The test for a bound entry matters when the argument is null, which would otherwise equal the
// pointer of an unbound entry.
bool LogicalItemComponent::OwnsSet(const VisualItemSet* set) const {
    for (const SetEntry& entry : sets)
        if (entry.set && entry.set == set) return true;
    return false;
}

bool LogicalItemComponent::OwnsDummySet(const VisualItemSet* set) const {
    for (const DummySetEntry& entry : dummySets)
        if (entry.set && entry.set == set) return true;
    return false;
}

// Answers 0 when no entry is bound.
unsigned LogicalItemComponent::GetFirstSurfaceNumber() const {
    for (const SetEntry& entry : sets)
        if (entry.set) return entry.surfaceNumber;
    return 0;
}

void LogicalItemComponent::SetSelectable(bool selectable) {
    for (SetEntry& entry : sets)
        if (entry.set) entry.set->SetSelectable(selectable);
}

KS50::TVec2 LogicalItemComponent::GetCenter() const {
    KS50::TVec2 sum(0, 0);
    // Without this an empty list would be divided by a count of zero.
    if (sets.empty()) return sum;
    for (const SetEntry& entry : sets)
        if (entry.set) sum = sum + entry.set->GetCenter();
    const float count = float(sets.size());
    return KS50::TVec2(sum.x / count, sum.y / count);
}

KS50::TRect LogicalItemComponent::GetBoundingRect() const {
    KS50::TRect result;
    bool started = false;
    for (const SetEntry& entry : sets) {
        if (!entry.set) continue;
        const KS50::TRect rect = entry.set->GetBoundingRect();
        if (!started) {
            // The union starts from the first rectangle that is not empty, so the default value of
            // the result never becomes part of it.
            if (rect.IsEmpty()) continue;
            result = rect;
            started = true;
        } else {
            result = KS50::TRect::Union(result, rect);
        }
    }
    return result;
}

void LogicalItemComponent::MoveCenterTo(const KS50::TVec2& point) {
    // Taken once before the loop, so every set moves by the same offset and their spacing is kept.
    // With a centre of (10, 10) and a target of (15, 10), each set is given its own centre plus
    // (5, 0).
    const KS50::TVec2 center = GetCenter();
    for (SetEntry& entry : sets)
        if (entry.set) entry.set->SetPosition(entry.set->GetCenter() + (point - center));
}

void LogicalItemComponent::SetPosition(const KS50::TVec2& point) {
    for (SetEntry& entry : sets)
        if (entry.set) entry.set->SetPosition(point);
}

void LogicalItemComponent::ApplyColor(bool useColor, const KS50::TVec4& color) {
    for (SetEntry& entry : sets) {
        if (!entry.set || !entry.set->IsSelectable()) continue;
        // Show and SetVisible keep regions off, so the region must be switched on for a colour to
        // be seen; the next call of either hides it again.
        if (entry.region) entry.set->SetEnabled(true);
        if (useColor)
            entry.set->SetColor(color.x, color.y, color.z, color.w);
        else
            entry.set->SetColor(1, 1, 1, 0);
    }
}

// Copies the set pointers along with the names, so both components then refer to the same sets.
// The flags stay behind. The other component must not be this one, since insert can't take a range
// from the vector it grows.
void LogicalItemComponent::CopySetsFrom(const LogicalItemComponent& other) {
    sets.insert(sets.end(), other.sets.begin(), other.sets.end());
    dummySets.insert(dummySets.end(), other.dummySets.begin(), other.dummySets.end());
}

void LogicalItemComponent::AddEmptySet() {
    SetEntry entry;
    entry.surfaceNumber = 0;
    sets.push_back(entry);
}

}  // namespace lantern_works
