#pragma once
// The rules book's picture: at most one image, drawn unscaled where the
// first item of the region "rules_rg_<name>" stands, and its caption in the
// set "txt<name>text", shown only with an image.

#include <memory>

#include "core/foundation/str.h"

namespace lantern_works {

class Image;
class VisualItemManager;
class VisualItemSet;

class RulesPictureViewer {
public:
    // Both sets are required.
    RulesPictureViewer(const KS50::str& name, VisualItemManager& manager);
    ~RulesPictureViewer();

    // Takes the image (null for none).
    void SetImage(Image* image, const KS50::str& caption);
    // Draws the image, if any, at the region's first image.
    void Draw();

    Image* GetImage() const { return image.get(); }
    VisualItemSet& GetRegion() const { return *region; }
    VisualItemSet& GetCaption() const { return *caption; }

private:
    std::unique_ptr<Image> image;
    VisualItemSet* region;
    VisualItemSet* caption;
};

}  // namespace lantern_works
