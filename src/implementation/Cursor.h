#pragma once
// The game's own mouse cursor: a root window of the window manager, drawn
// above every screen, whose pictures are item sets loaded with the
// persistent assets. Families hold named classes (a set with a hotspot);
// a class may carry secondary cursors drawn beside it, which cross-fade by
// scale. Switching class can play an animation of the class's set.

#include <boost/shared_ptr.hpp>
#include <map>
#include <memory>

#include "core/foundation/TVector.h"
#include "core/foundation/str.h"
#include "core/lua/TLuaTable.h"
#include "core/window/TWindow.h"
#include "engine/visualitem/VisualItemManager.h"

namespace lantern_works {

class Sequencer;

class Cursor : public KS50::TWindow {
public:
    struct SecondaryCursor {
        VisualItemSet* set = nullptr;
        // Added to the main image's position.
        KS50::TVec2 offset;
    };
    struct CursorClass {
        VisualItemSet* set = nullptr;
        std::map<KS50::str, std::unique_ptr<SecondaryCursor>> secondaries;
        // The hotspot minus half the first item's size.
        KS50::TVec2 offset;
    };
    struct CursorFamily {
        KS50::str name;
        std::map<KS50::str, std::unique_ptr<CursorClass>> classes;
    };

    // The cursor, made on first use.
    static Cursor* Instance();
    // The one there is, or null.
    static Cursor* Peek();
    // Frees the families and the cursor window (taken off the root windows
    // first when it still is one).
    static void Destroy();

    static void ShowTooltip(bool show);
    static bool IsTooltipShown();

    // Items from table[itemsKey] (with "_texts" and "_animations"), then the
    // families of table[familiesKey]; selects family and class "default".
    void LoadPersistent(KS50::TLuaTable& table, const KS50::str& itemsKey, const KS50::str& familiesKey,
                        const KS50::str& directory);
    static void ReadFamilies(Cursor& cursor, KS50::TLuaTable& table, const KS50::str& key);
    static void ReadClasses(Cursor& cursor, KS50::TLuaTable& family);

    // True when the class was found and selected. While a switch animation
    // plays, remember keeps the name for its end.
    bool SetCursor(const KS50::str& name, bool remember);
    // True when a secondary of the current class was found and shown;
    // immediate clears without the fade.
    bool SetSecondaryCursor(const KS50::str& name, bool immediate);
    bool SelectFamily(const KS50::str& name);
    void SetTooltipText(const KS50::str& text);

    const KS50::str& GetCursorClassName() const { return className; }
    const KS50::str& GetSecondaryName() const { return secondaryName; }
    bool IsSwitching() const { return switching; }
    VisualItemSet* GetMainSet() const { return mainSet; }
    const KS50::TVec2& GetClassOffset() const { return classOffset; }
    const boost::shared_ptr<Sequencer>& GetFadeSequencer() const { return fade; }
    VisualItemManager& GetItemManager() { return items; }
    // Where the tooltip's ground was last drawn; empty when it was not.
    const KS50::TRect& GetTooltipGroundRect() const { return tooltipGroundRect; }

    // TWindow
    ~Cursor() override;
    bool OnAdded() override;
    void Draw() override;
    bool OnTimer() override;
    bool OnMouseMove(KS50::TPoint* point) override;
    bool OnMouseLeave() override;

    virtual KS50::TPoint GetHotspotPoint() const;
    virtual KS50::TVec2 GetHotspot() const;
    // Where the pointer is on the screen, as the last mouse event over any
    // window left it; false while it is off the game's window (or before it
    // came).
    bool FindPointer(KS50::TPoint& at) const;

private:
    Cursor() = default;

    CursorFamily& FamilyNamed(const KS50::str& name);
    void StartSwitchAnimation();
    void EndLoopingSwitch();
    boost::shared_ptr<Sequencer> SwitchSequencer() const;
    void DrawSecondaries(const KS50::TVec2& at);
    // The tooltip on its ground, moved as little as it takes to lie wholly
    // on the screen.
    void DrawTooltip(const KS50::TVec2& at);

    VisualItemManager items;
    std::map<KS50::str, VisualItemSet*> movedSets;
    KS50::TVec2 position;
    bool outside = true;
    bool switching = false;
    VisualItemSet* tooltipSet = nullptr;
    // Optional: the tooltip's ground, tiled under its words, and the edge
    // round that ground.
    VisualItemSet* tooltipGround = nullptr;
    VisualItemSet* tooltipEdge = nullptr;
    KS50::TRect tooltipGroundRect;
    KS50::str pendingClassName;
    boost::shared_ptr<Sequencer> fade;
    CursorFamily* currentFamily = nullptr;
    CursorClass* currentClass = nullptr;
    KS50::str className = "default";
    VisualItemSet* mainSet = nullptr;
    KS50::TVec2 classOffset;
    VisualItemSet* secondarySet = nullptr;
    VisualItemSet* previousSecondarySet = nullptr;
    KS50::TVec2 secondaryOffset;
    KS50::str secondaryName;
};

}  // namespace lantern_works
