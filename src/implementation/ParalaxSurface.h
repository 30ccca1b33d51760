#pragma once
// The play screen of the scrolling scenes: picture layers in front of and
// behind the scene slide sideways at their own speeds and the items riding
// on them are picked off. The layer set moves the pictures; the parallax
// area of the screen's name decides what rides on them and what a pick
// does. This screen connects the two: a press only arms a point, and the
// layer set reports the layer item that is, or later moves, under it.

#include <memory>

#include "core/foundation/TRect.h"
#include "core/lua/TLuaTable.h"
#include "implementation/GameplaySurface.h"

namespace lantern_works {

class ParalaxAreaItem;
class ParalaxLayerVector;
class VisualItemSet;

class ParalaxSurface : public GameplaySurface {
public:
    // The surface table's kind and the key of its layer description.
    static constexpr const char* kKind = "paralax_surface";
    static constexpr const char* kMapsKey = "paralax_maps";

    explicit ParalaxSurface(const KS50::str& surfaceRoot);
    ~ParalaxSurface() override;

    bool IsKindOf(int32_t kind) const override;
    // Loads the layers of the surface table and binds the area of its name
    // (a location without an item of that name is fatal).
    void Initialize() override;
    // Then the layers move and test the armed point.
    void Update() override;
    // Pointer moves change nothing here.
    void OnMouseMove(const KS50::TPoint& /*point*/, bool& /*handled*/) override {}
    // With an area a press only arms the point.
    void OnMouseDown(const KS50::TPoint& point, bool& handled) override;
    void OnMouseUp(const KS50::TPoint& /*point*/, bool& /*handled*/) override {}

    // "vertical_movement", "background_layers" (group 2) and
    // "foreground_layers" (group 4); none keeps the layers there are, and
    // a description without layers leaves none.
    virtual void LoadLayers(std::unique_ptr<KS50::TLuaTable> table);
    virtual void RestartLayers();

    void OnLayerWrapped(KS50::str setName);
    // Passed to the area only for the topmost set under the armed point;
    // the point is disarmed either way.
    void OnLayerClicked(VisualItemSet* set);
    void OnAreaSetEntered(VisualItemSet* set);

    ParalaxLayerVector* GetLayers() const { return layers.get(); }
    ParalaxAreaItem* GetAreaItem() const { return areaItem; }
    const KS50::TPoint& GetPressPoint() const { return pressPoint; }

protected:
    // Unsubscribes from the layer set and deletes it.
    void ReleaseLayers();

    std::unique_ptr<ParalaxLayerVector> layers;
    ParalaxAreaItem* areaItem = nullptr;
    // An x below 0: no press pending.
    KS50::TPoint pressPoint{-1, -1};
};

}  // namespace lantern_works
