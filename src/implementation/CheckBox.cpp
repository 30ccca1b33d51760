/*
 * Keeps one set of four pictures for all check boxes and picks one at draw time from the checked
 * and hover flags. The pointer handlers set those flags, and each check box adds its offset both
 * when drawing and when hit-testing, so the picture and the clickable area move together.
 */
#include "implementation/CheckBox.h"

#include <memory>

#include "engine/visualitem/Image.h"

namespace lantern_works {

namespace {

enum Picture { kUp, kOver, kDown, kDownOver, kPictureCount };

const char* const kPictureFiles[kPictureCount] = {"buttons/checkup.png", "buttons/checkover.png",
                                                  "buttons/checkdown.png", "buttons/checkdownover.png"};

std::unique_ptr<Image>* Pictures() {
    static std::unique_ptr<Image> pictures[kPictureCount];
    return pictures;
}

void LoadPictures() {
    std::unique_ptr<Image>* pictures = Pictures();
    // The first slot speaks for all four, since they are loaded and released together; after
    // ReleaseImages the next check box constructed loads them again.
    if (pictures[kUp]) return;
    for (int i = 0; i < kPictureCount; ++i) {
        pictures[i].reset(new Image());
        pictures[i]->LoadFromFile(kPictureFiles[i], KS50::str());
    }
}

}  // namespace

CheckBox::CheckBox(const KS50::str& name, int32_t left, int32_t top, int32_t right, int32_t bottom)
    : name(name), left(left), top(top), right(right), bottom(bottom) {
    LoadPictures();
    const KS50::TPoint size = Pictures()[kUp]->GetSize();
    imageWidth = size.x;
    imageHeight = size.y;
    this->right = left + imageWidth;
    this->bottom = top + imageHeight;
}

void CheckBox::ReleaseImages() {
    for (int i = 0; i < kPictureCount; ++i) Pictures()[i].reset();
}

bool CheckBox::Contains(const KS50::TPoint& point) const {
    // Right and bottom are exclusive: with left 10, a picture 20 wide and no offset, x from 10 to
    // 29 hits and 30 misses.
    return point.x >= left + offsetX && point.x < right + offsetX && point.y >= top + offsetY &&
           point.y < bottom + offsetY;
}

void CheckBox::Draw() {
    if (!visible) return;
    Picture which = kUp;
    if (checked) {
        which = hover ? kDownOver : kDown;
    } else if (hover) {
        which = kOver;
    }
    Image* picture = Pictures()[which].get();
    // Null after ReleaseImages, so a box that outlives its pictures draws nothing.
    if (!picture) return;
    picture->DrawAtScaled(
        KS50::TVec2(float(left + imageWidth / 2 + offsetX), float(top + imageHeight / 2 + offsetY)), 1.0f,
        opacity, 0);
}

void CheckBox::OnMouseMove(const KS50::TPoint& point) {
    if (enabled) hover = Contains(point);
}

bool CheckBox::OnMouseDown(const KS50::TPoint& point) {
    if (enabled && visible && Contains(point)) {
        checked = !checked;
        FireEvent<CheckBox*>(changeEvent, this);
    }
    return true;
}

void CheckBox::SetChecked(bool value, bool notify) {
    checked = value;
    // Fires even when the value is unchanged.
    if (notify) FireEvent<CheckBox*>(changeEvent, this);
}

void CheckBox::SetOffset(int32_t x, int32_t y) {
    offsetX = x;
    offsetY = y;
}

}  // namespace lantern_works
