/*
 * Draws a slider from pictures shared by all sliders and turns pointer movement into a value. A
 * press on the knob starts a drag, moves during it go through SetValue, and SetValue clamps the
 * value and fires the change event. The box is kept in the owner's coordinates, while the rail's
 * ends include the offset, so UpdateLayout must follow a change of either.
 */
#include "implementation/Slider.h"

#include <algorithm>
#include <memory>

#include "engine/visualitem/Image.h"

namespace lantern_works {

namespace {

enum Picture { kRailLeft, kRailMiddle, kRailRight, kKnob, kKnobRoll, kPictureCount };

const char* const kPictureFiles[kPictureCount] = {"buttons/rail_left.png", "buttons/rail_middle.png",
                                                  "buttons/rail_right.png", "buttons/slider_normal.png",
                                                  "buttons/slider_roll.png"};

struct Pictures {
    std::unique_ptr<Image> images[kPictureCount];
    KS50::TPoint sizes[kPictureCount];
};

Pictures& Shared() {
    static Pictures pictures;
    return pictures;
}

void LoadPictures() {
    Pictures& shared = Shared();
    // The pictures are loaded together, so the first one stands for the whole set.
    if (shared.images[kRailLeft]) return;
    for (int i = 0; i < kPictureCount; ++i) {
        shared.images[i].reset(new Image());
        shared.images[i]->LoadFromFile(kPictureFiles[i], KS50::str());
        shared.sizes[i] = shared.images[i]->GetSize();
    }
}

const KS50::TPoint& Size(Picture which) { return Shared().sizes[which]; }

void DrawPicture(Picture which, float x, float y, float opacity) {
    if (Image* image = Shared().images[which].get()) image->DrawAtScaled(KS50::TVec2(x, y), 1.0f, opacity, 0);
}

}  // namespace

Slider::Slider(const KS50::str& name, int32_t left, int32_t top, int32_t right, int32_t /*bottom*/)
    : name(name), left(left), top(top), right(right) {
    LoadPictures();
    // Needs the pictures loaded first, since the height comes from the middle piece.
    bottom = top + Size(kRailMiddle).y;
    UpdateLayout();
}

// Also zeroes the sizes. The next slider constructed loads the pictures again.
void Slider::ReleaseImages() {
    Pictures& shared = Shared();
    for (int i = 0; i < kPictureCount; ++i) {
        shared.images[i].reset();
        shared.sizes[i] = KS50::TPoint();
    }
}

// With no offset, left 100, right 300 and end pieces 20 wide, the rail runs from 110 to 290 and
// its length is 178. The 2 taken off leaves the knob one pixel short of each end.
void Slider::UpdateLayout() {
    railStart = float(offsetX + left) + Size(kRailLeft).x / 2.0f;
    railEnd = float(offsetX + right) - Size(kRailRight).x / 2.0f;
    railLength = railEnd - railStart - 2.0f;
}

// On a rail from 110 with length 178, value 0.5 gives 1 + 110 + 89 = 200. Callers check HasRange
// first, as an empty range would divide by zero.
float Slider::GetKnobX() const { return 1.0f + railStart + railLength / (maximum - minimum) * value; }

void Slider::Draw() {
    if (!visible) return;
    const float y = float(offsetY + top) + Size(kRailLeft).y / 2.0f;
    DrawPicture(kRailLeft, railStart, y, opacity);
    const int32_t step = Size(kRailMiddle).x;
    // A middle piece of no width would never reach the end.
    if (step > 0) {
        for (float x = railStart + Size(kRailLeft).x; x < railEnd; x += float(step)) {
            DrawPicture(kRailMiddle, x, y, opacity);
        }
    }
    DrawPicture(kRailRight, railEnd, y, opacity);
    if (HasRange()) DrawPicture(hover || dragging ? kKnobRoll : kKnob, GetKnobX(), y, opacity);
}

bool Slider::OnMouseDown(const KS50::TPoint& point) {
    if (enabled && HasRange()) {
        const float knob = GetKnobX();
        const float half = Size(kRailMiddle).x / 2.0f;
        const int32_t from = int32_t(knob - half - float(offsetX));
        const int32_t to = int32_t(knob + half - float(offsetX));
        const int32_t x = point.x - offsetX;
        const int32_t y = point.y - offsetY;
        // A press that misses the knob clears the flag, and the right and bottom edges lie outside
        // the hit area.
        dragging = x >= from && x < to && y >= top && y < bottom;
    }
    return true;
}

void Slider::OnMouseMove(const KS50::TPoint& point) {
    if (!enabled) return;
    const int32_t x = point.x - offsetX;
    const int32_t y = point.y - offsetY;
    hover = x >= left && x < right && y >= top && y < bottom;
    if (!dragging) return;
    float next;
    // Beyond either end the value is set to the exact limit, so a fast drag past the rail still
    // reaches it.
    if (float(point.x) <= railStart) {
        next = minimum;
    } else if (float(point.x) >= railEnd) {
        next = maximum;
    } else {
        next = (float(x) - (float(left) + Size(kRailMiddle).x / 2.0f)) / railLength * (maximum - minimum);
    }
    SetValue(next);
}

// The event fires even when the value is unchanged, so a handler that calls SetValue on the same
// slider would re-enter itself.
void Slider::SetValue(float v) {
    value = std::max(std::min(v, maximum), minimum);
    UpdateLayout();
    FireEvent<Slider*>(changeEvent, this);
}

void Slider::SetOffset(int32_t x, int32_t y) {
    offsetX = x;
    offsetY = y;
    UpdateLayout();
}

}  // namespace lantern_works
