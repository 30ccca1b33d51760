#pragma once
// A close-up of part of a scene, opened over the scene layer. Its over
// surface is normally a border, which draws the frame and owns the Close
// and Skip buttons; a click on Skip fires SkipRequested.

#include "implementation/GameplaySurface.h"

namespace lantern_works {

class BorderSurface;

class ZoominSurface : public GameplaySurface {
public:
    explicit ZoominSurface(const KS50::str& surfaceRoot);
    ~ZoominSurface() override;

    bool IsKindOf(int32_t kind) const override;
    // Listens to the border's Skip and shows its Close button.
    void Initialize() override;
    // Shows the Close button again and lets an appearing scene layer run.
    void Activate() override;
    // Hiding closes the inventory drawer opened for the close-up's use.
    void Show(bool show) override;
    bool IsZoomin() const override { return true; }
    virtual void OnSkipClicked();

    // Each does nothing without a border as the over surface.
    void SetCloseButtonVisible(bool visible);
    void SetSkipButtonVisible(bool visible);
    bool IsSkipButtonVisible() const;

    // No arguments.
    SubscriberList& GetSkipRequestedEvent() { return skipRequested; }

protected:
    // The over surface when it is a border, else null.
    BorderSurface* GetBorder() const;

    SubscriberList skipRequested;
};

}  // namespace lantern_works
