#pragma once
// What code outside the map reaches of it once a surface answers the map's
// kind test: each member does nothing until the map's own surface
// implements it.

namespace lantern_works {

class MapServices {
public:
    virtual ~MapServices() = default;

    // The location markers of the current chapter, made anew.
    virtual void BuildLocations() {}
    // The path of the chapter's locations, drawn anew.
    virtual void UpdateChapterPath() {}
};

}  // namespace lantern_works
