#pragma once
// One item the player carries: its name, the found and total counts of an
// item put together from pieces, how the inventory bar presents it, and its
// standard and large icons.

#include <boost/enable_shared_from_this.hpp>
#include <memory>

#include "core/foundation/str.h"
#include "engine/core/Events.h"

namespace lantern_works {

class Image;

class InventoryEntry : public boost::enable_shared_from_this<InventoryEntry> {
public:
    // 0 in its bar slot, 1 held by the pointer, 2 flying into the bar.
    enum Presentation { kShown = 0, kHeld = 1, kFlying = 2 };

    // The icons come from the entry hooks (the icon store in the game).
    explicit InventoryEntry(const KS50::str& name);
    InventoryEntry(const InventoryEntry&) = delete;
    InventoryEntry& operator=(const InventoryEntry&) = delete;
    virtual ~InventoryEntry();

    // Both fire the changed event only when the value changes.
    virtual void SetTotal(int value);
    void SetCount(int value);
    // Called by whoever writes the presentation state.
    void OnStateChanged() {}

    const KS50::str& GetName() const { return name; }
    int GetCount() const { return count; }
    int GetTotal() const { return total; }
    bool IsPuzzled() const { return puzzled; }
    int GetPresentationState() const { return presentationState; }
    void SetPresentationState(int value) { presentationState = value; }

    // Null until given.
    Image* GetStandardImage() const { return standardImage.get(); }
    Image* GetLargeImage() const { return largeImage.get(); }
    // Takes both.
    void SetImages(Image* standard, Image* large);
    // Both icons from the icon store.
    void LoadIcons();

    SubscriberList changedEvent;

private:
    KS50::str name;
    int count = 0;
    int total = 1;
    bool puzzled = false;
    int presentationState = kShown;
    std::unique_ptr<Image> standardImage;
    std::unique_ptr<Image> largeImage;
};

}  // namespace lantern_works
