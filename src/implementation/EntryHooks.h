#pragma once

#include "core/foundation/TClassId.h"
#include "core/foundation/TRect.h"
#include "core/foundation/str.h"

namespace KS50 {
class TWindow;
}

namespace lantern_works {

class GuideLink;
class InventoryEntry;
class SurfaceContainer;

// What the game's entry and its game window reach of the windows, screens,
// guide and inventory built above them. Each hook answers as if that part did
// not exist yet; the running game installs GameWiring, whose members those
// parts fill.
class EntryHooks {
public:
    virtual ~EntryHooks() = default;

    // The class identifier (the creator) of one of the game's seven window
    // classes, by its script name; null when that class is not built.
    virtual KS50::TClassIdFn GetWindowClass(const KS50::str& /*name*/) { return nullptr; }
    // The game cursor's window, made on first use.
    virtual KS50::TWindow* GetGameCursor() { return nullptr; }

    // Whether the game window's main surface is the cut-scene screen.
    virtual bool IsCutSceneShown() { return false; }
    // The container surface type on top of the game window's active layers.
    virtual int GetActiveLayerType() { return 0; }
    // Sends the cut-scene screen on to its next scene.
    virtual void SendCutSceneOn() {}

    // A new guide for the game window, which takes it over; null gives the
    // window a link that does nothing.
    virtual GuideLink* MakeGuide(SurfaceContainer* /*container*/) { return nullptr; }
    // Gives a new inventory entry its icons; none by default.
    virtual void MakeEntryIcons(InventoryEntry& /*entry*/) {}
    // Draws the inventory entry the player holds at the point.
    virtual void DrawHeldItem(InventoryEntry* /*entry*/, const KS50::TPoint& /*position*/) {}
    // Releases the inventory's icon store at shutdown.
    virtual void DestroyIconStore() {}
};

// The installed hooks, never null; the defaults until InstallEntryHooks.
EntryHooks& GetEntryHooks();
// Installs hooks that outlive their use (null puts the defaults back) and
// answers the previous ones.
EntryHooks* InstallEntryHooks(EntryHooks* hooks);

}  // namespace lantern_works
