#pragma once
// A check box drawn from the shared "buttons/" pictures. Its owner draws it
// and feeds it the pointer; a change fires the change event with the box.
// The four pictures are loaded by the first check box and stay until
// ReleaseImages (at shutdown).

#include <cstdint>

#include "core/foundation/TRect.h"
#include "core/foundation/str.h"
#include "engine/core/Events.h"

namespace lantern_works {

class CheckBox {
public:
    // The box takes the size of the unchecked picture, whatever right and
    // bottom say.
    CheckBox(const KS50::str& name, int32_t left, int32_t top, int32_t right, int32_t bottom);

    void Draw();
    void OnMouseMove(const KS50::TPoint& point);
    // Flips the box when it is hit; always answers true.
    bool OnMouseDown(const KS50::TPoint& point);
    void OnMouseUp() {}
    void SetChecked(bool value, bool notify);
    void SetOffset(int32_t x, int32_t y);

    static void ReleaseImages();

    const KS50::str& GetName() const { return name; }
    bool IsChecked() const { return checked; }
    bool IsHovered() const { return hover; }
    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool value) { enabled = value; }
    bool IsVisible() const { return visible; }
    void SetVisible(bool value) { visible = value; }
    void SetOpacity(float value) { opacity = value; }
    KS50::TRect GetBox() const { return KS50::TRect(left, top, right, bottom); }
    // (CheckBox*)
    SubscriberList& GetChangeEvent() { return changeEvent; }

private:
    bool Contains(const KS50::TPoint& point) const;

    KS50::str name;
    bool enabled = true;
    bool visible = true;
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    bool checked = false;
    bool hover = false;
    float opacity = 1.0f;
    SubscriberList changeEvent;
};

}  // namespace lantern_works
