#pragma once
// A speech or hint balloon of the guide: a box of text with an arrow at an
// anchor point of the 1024 x 768 screen. It fades in over 500 ms, fades out
// the same way from wherever it is, and lays itself out on the side of its
// anchor that has the most room. Its pictures come from the balloon
// surface's "balloons_pr_" sets.

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <memory>

#include "core/foundation/TRect.h"
#include "core/foundation/str.h"
#include "implementation/SurfaceTypes.h"

namespace KS50 {
class TTextGraphic;
}

namespace lantern_works {

class Sequencer;
class VisualItemManager;
class VisualItemSet;

class Balloon : public boost::enable_shared_from_this<Balloon> {
public:
    typedef boost::shared_ptr<Balloon> Ptr;

    // Where each part goes for the anchor, and the arrow's draw flags.
    struct Layout {
        KS50::TRect body;
        KS50::TRect top;
        KS50::TRect bottom;
        KS50::TRect arrow;
        uint32_t quadrant = 0;
    };

    // The four sets must exist; the fade-in starts at once.
    explicit Balloon(VisualItemManager& manager);
    ~Balloon();
    Balloon(const Balloon&) = delete;
    Balloon& operator=(const Balloon&) = delete;

    // Sets and measures the text.
    void SetText(const KS50::str& text);
    void SetAnchor(const KS50::TPoint& point) { anchor = point; }
    // Fades out from the current opacity.
    void Hide();
    void Update();
    void Draw();
    // Over a shown part of the balloon (whatever its opacity).
    bool HitTest(const KS50::TPoint& point) const;
    Layout GetLayout() const;
    // Fatal for an unknown visibility.
    float GetOpacity() const;

    SurfaceVisibility::Visibility GetVisibility() const { return visibility; }
    const KS50::TPoint& GetAnchor() const { return anchor; }
    int32_t GetTextWidth() const { return textWidth; }
    int32_t GetTextHeight() const { return textHeight; }
    const boost::shared_ptr<Sequencer>& GetSequencer() const { return sequencer; }
    KS50::TTextGraphic& GetText() const { return *text; }

    bool showArrow = true;
    // A logical item the balloon waits for; may be empty.
    KS50::str itemName;
    // While that item is in state 1 a click does not close the balloon.
    bool keepWhileItemWaits = false;

private:
    void OnFadeEnded(boost::shared_ptr<Sequencer> finished);

    SurfaceVisibility::Visibility visibility = SurfaceVisibility::kAppearing;
    boost::shared_ptr<Sequencer> sequencer;
    KS50::TPoint anchor;
    VisualItemSet* topBorder = nullptr;
    VisualItemSet* bottomBorder = nullptr;
    VisualItemSet* middleContent = nullptr;
    VisualItemSet* arrow = nullptr;
    std::unique_ptr<KS50::TTextGraphic> text;
    int32_t textWidth = 0;
    int32_t textHeight = 0;
    KS50::TPoint topSize;
    KS50::TPoint bottomSize;
    KS50::TPoint arrowSize;
};

}  // namespace lantern_works
