#pragma once
// The part of a logical item that belongs to one of its states: the visual
// item sets that show it, where they live, its looped sound and pointer
// feedback, and whether its sets take clicks or pointer-over input.

#include <vector>

#include "core/foundation/TRect.h"
#include "core/foundation/TVector.h"
#include "core/foundation/str.h"
#include "core/lua/TLuaTable.h"

namespace lantern_works {

class LogicalItem;
class VisualItemSet;
class VisualItemSurface;

class LogicalItemComponent {
public:
    struct SetEntry {
        KS50::str asset;
        KS50::str screen;
        VisualItemSet* set = nullptr;
        unsigned surfaceNumber = 1;
        // An invisible hit rectangle: never shown, hit-tested as a region.
        bool region = false;
    };
    struct DummySetEntry : SetEntry {
        bool enable = true;
    };

    explicit LogicalItemComponent(LogicalItem* owner);
    LogicalItemComponent(const LogicalItemComponent&) = delete;
    LogicalItemComponent& operator=(const LogicalItemComponent&) = delete;
    virtual ~LogicalItemComponent();

    // Binds (or unbinds) the entries on the screen, every screen when empty.
    void Bind(const KS50::str& screen, bool enable, VisualItemSurface* surface);
    bool HasSetOnScreen(const KS50::str& screen) const;
    void ActivateOnScreen(const KS50::str& screen);
    // Stored until the component is activated on its screen.
    void SetClickRegistration(bool on);
    void SetMouseOverRegistration(bool on);
    // activity: 1 pointer-over, 2 clicks.
    void ApplyRegistration(unsigned activity, bool enable);
    void Show(bool instant, bool visible, int fadeInUpdates, int fadeOutUpdates);
    void SetVisible(bool visible);
    VisualItemSet* FindVisualSet(bool boundOnly) const;
    VisualItemSet* FindDummySet() const;
    bool OwnsSet(const VisualItemSet* set) const;
    bool OwnsDummySet(const VisualItemSet* set) const;
    unsigned GetFirstSurfaceNumber() const;
    void SetSelectable(bool selectable);
    KS50::TVec2 GetCenter() const;
    KS50::TRect GetBoundingRect() const;
    void MoveCenterTo(const KS50::TVec2& point);
    void SetPosition(const KS50::TVec2& point);
    void ApplyColor(bool useColor, const KS50::TVec4& color);
    void CopySetsFrom(const LogicalItemComponent& other);
    void AddEmptySet();

    // Reads the keys of a state entry but "state" and the callbacks.
    void LoadEntry(KS50::TLuaTable& entry);
    void LoadSetEntry(KS50::TLuaTable& entry);
    void LoadDummySetEntry(KS50::TLuaTable& entry);

    std::vector<SetEntry> sets;
    std::vector<DummySetEntry> dummySets;
    bool hud = false;
    LogicalItem* owner;
    KS50::str loopedSound;
    float soundVolume = 0;
    bool clickRegistration = false;
    bool mouseOverRegistration = false;
    bool activated = false;
    KS50::str mouseOverCursor;
    KS50::str tooltip;
    KS50::str hintIcon;
    KS50::str primaryMouseOver;
};

}  // namespace lantern_works
