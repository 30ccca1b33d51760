#pragma once
// The chapter map: one marker per location that still has something to do,
// with the count of objects left and icons for what else waits there. The
// pointed-at marker grows and shows the location's name on a drawer-shaped
// label; a click on it enters the location. The chapter path on the map
// appears as the chapters advance.

#include <map>
#include <memory>

#include "engine/lo/LogicalSequenceBlock.h"
#include "implementation/VisualItemSurface.h"
#include "implementation/surfaces/InfoWindowRequest.h"
#include "implementation/surfaces/MapLocation.h"
#include "implementation/surfaces/MapServices.h"

namespace KS50 {
class TTextGraphic;
}

namespace lantern_works {

class Image;

class MapSurface : public VisualItemSurface, public MapServices {
public:
    typedef std::map<KS50::str, std::unique_ptr<MapLocation>> MarkerMap;

    explicit MapSurface(const KS50::str& surfaceRoot);
    ~MapSurface() override;

    bool IsKindOf(int32_t kind) const override;
    void Initialize() override;
    // Also asks for the first visit's info window once the flow takes input.
    void Update() override;
    void RenderContent() override;
    void Activate() override;
    void Deactivate() override;
    void OnMouseMove(const KS50::TPoint& point, bool& handled) override;
    void OnMouseDown(const KS50::TPoint& point, bool& handled) override;

    // Updates the markers in place when the current block's areas still
    // match them, else makes them anew.
    void BuildLocations() override;
    // Hides the chapter path; unless initial, the pieces up to the next
    // chapter fade in once the whole map is open.
    void UpdateChapterPath(bool initial);
    // The developer keys' redraw after a chapter change: the path fades in.
    void UpdateChapterPath() override { UpdateChapterPath(false); }
    // False when the areas no longer match the markers one for one, or one
    // of them has no objects left.
    bool UpdateLocationMarkers(const PuzzleLogicalBlock::AreaList& areas);
    // Switches the flow to the area's screen.
    void EnterLocation(const KS50::str& name);
    // The hovered marker's name on its label, under the marker.
    void DrawLocationLabel();

    const MarkerMap& GetMarkers() const { return markers; }
    MapLocation* GetHoveredMarker() const { return hoveredMarker; }
    // Where DrawLocationLabel puts the label's text and its two ends.
    struct LabelPlace {
        KS50::TVec2 text;
        KS50::TVec2 left;
        KS50::TVec2 right;
    };
    LabelPlace PlaceLabel(const MapLocation& marker, float textWidth) const;

private:
    MapLocation* hoveredMarker = nullptr;
    MarkerMap markers;
    std::unique_ptr<Image> drawerLeft;
    std::unique_ptr<Image> drawerCenter;
    std::unique_ptr<Image> drawerRight;
    std::unique_ptr<KS50::TTextGraphic> labelText;
    InfoWindowRequest infoWindow;
};

}  // namespace lantern_works
