#pragma once
// A horizontal slider from 0 to 1 drawn from the shared "buttons/" rail and
// knob pictures. Its owner draws it and feeds it the pointer; every value
// set fires the change event with the slider. The pictures are loaded by
// the first slider and stay until ReleaseImages (at shutdown).

#include <cstdint>

#include "core/foundation/TRect.h"
#include "core/foundation/str.h"
#include "engine/core/Events.h"

namespace lantern_works {

class Slider {
public:
    // The bottom becomes top plus the rail's height.
    Slider(const KS50::str& name, int32_t left, int32_t top, int32_t right, int32_t bottom);

    void Draw();
    // Starts a drag when the knob is hit; always answers true.
    bool OnMouseDown(const KS50::TPoint& point);
    void OnMouseMove(const KS50::TPoint& point);
    void OnMouseUp() { dragging = false; }
    // Held to the range.
    void SetValue(float value);
    void SetOffset(int32_t x, int32_t y);
    void UpdateLayout();

    static void ReleaseImages();

    const KS50::str& GetName() const { return name; }
    float GetValue() const { return value; }
    bool IsHovered() const { return hover; }
    bool IsDragging() const { return dragging; }
    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool on) { enabled = on; }
    bool IsVisible() const { return visible; }
    void SetVisible(bool on) { visible = on; }
    void SetOpacity(float on) { opacity = on; }
    KS50::TRect GetBox() const { return KS50::TRect(left, top, right, bottom); }
    float GetRailStart() const { return railStart; }
    float GetRailEnd() const { return railEnd; }
    float GetRailLength() const { return railLength; }
    // Where the knob's centre is drawn.
    float GetKnobX() const;
    // (Slider*)
    SubscriberList& GetChangeEvent() { return changeEvent; }

private:
    bool HasRange() const { return maximum != minimum; }

    KS50::str name;
    bool enabled = true;
    bool visible = true;
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float value = 0.0f;
    bool hover = false;
    bool dragging = false;
    float railStart = 0.0f;
    float railEnd = 0.0f;
    float railLength = 0.0f;
    float opacity = 1.0f;
    SubscriberList changeEvent;
};

}  // namespace lantern_works
