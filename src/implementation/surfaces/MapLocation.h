#pragma once
// One location's marker on the chapter map: its picture, normal and
// enlarged while pointed at, the count of objects left and the small icons
// of what else waits there. Its sets are clones of the map's prototype
// sets, drawn by the marker alone and deleted with it.

#include <array>

#include "core/foundation/TRect.h"
#include "core/foundation/TVector.h"
#include "core/foundation/str.h"

namespace lantern_works {

class VisualItemManager;
class VisualItemSet;

class MapLocation {
public:
    // Clones the marker sets for the area at its "map_rg_point" region.
    MapLocation(const KS50::str& areaName, VisualItemManager& manager);
    ~MapLocation();
    MapLocation(const MapLocation&) = delete;
    MapLocation& operator=(const MapLocation&) = delete;

    // Fades between the normal and the enlarged faces once the hover state
    // changed, or at once with force.
    void UpdateIcons(bool force);
    // Follows the pointer; answers whether the marker is pointed at.
    bool UpdateHover(const KS50::TPoint& point);
    // Off disables every enabled set of the marker.
    void SetEnabled(bool on);
    void Draw();

    void SetHasBp(bool on) { SetFlag(hasBp, on); }
    void SetHasJb(bool on) { SetFlag(hasJb, on); }
    void SetHasSp(bool on) { SetFlag(hasSp, on); }
    void SetShowUse(bool on) { SetFlag(showUse, on); }
    void SetShowJbShard(bool on) { SetFlag(showJbShard, on); }
    void SetCountText(const KS50::str& text);

    const KS50::str& GetId() const { return id; }
    const KS50::str& GetName() const { return name; }
    bool IsHovered() const { return hovered; }
    bool IsChanged() const { return changed; }
    bool IsEnabled() const { return enabled; }
    bool HasBp() const { return hasBp; }
    bool HasJb() const { return hasJb; }
    bool HasSp() const { return hasSp; }
    bool ShowsUse() const { return showUse; }
    bool ShowsJbShard() const { return showJbShard; }
    VisualItemSet* GetIco() const { return ico; }
    VisualItemSet* GetIcoZoom() const { return icoZoom; }
    VisualItemSet* GetIconUse() const { return iconUse; }
    VisualItemSet* GetIconJbShard() const { return iconJbShard; }
    VisualItemSet* GetCountText() const { return countText; }

private:
    void SetFlag(bool& flag, bool on);
    std::array<VisualItemSet*, 11> AllSets() const;

    VisualItemSet* ico = nullptr;
    VisualItemSet* icoZoom = nullptr;
    VisualItemSet* icoBp = nullptr;
    VisualItemSet* icoJb = nullptr;
    VisualItemSet* icoSp = nullptr;
    VisualItemSet* icoBpMo = nullptr;
    VisualItemSet* icoJbMo = nullptr;
    VisualItemSet* icoSpMo = nullptr;
    VisualItemSet* countText = nullptr;
    VisualItemSet* iconUse = nullptr;
    VisualItemSet* iconJbShard = nullptr;
    bool hovered = false;
    bool changed = false;
    bool hasJb = false;
    bool hasBp = false;
    bool hasSp = false;
    bool showUse = false;
    bool showJbShard = false;
    KS50::str id;
    KS50::str name;
    VisualItemManager* manager;
    bool enabled = true;
};

}  // namespace lantern_works
