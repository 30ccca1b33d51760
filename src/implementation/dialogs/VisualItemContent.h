#pragma once
// A dialog content drawn from item sets: its pictures and texts come from
// its folder's Lua data, through the shared configuration script, into an
// item manager of its own made on the clock that is current at construction.

#include <memory>

#include "engine/visualitem/Effects.h"
#include "engine/visualitem/VisualItemManager.h"
#include "implementation/dialogs/DialogueContent.h"

namespace lantern_works {

class VisualItemContent : public DialogueContent {
public:
    explicit VisualItemContent(const KS50::str& rootFolder);
    ~VisualItemContent() override;

    // The folder's "images/": where the pictures of "content_items" lie.
    KS50::str GetImagesPath() const;

    // The union of every item, enabled or not.
    KS50::TRect GetBounds() override;
    void MoveTo(const KS50::TPoint& point) override;
    // Loads the pictures and texts; every sequencer made meanwhile runs on the music clock.
    void Initialize() override;
    void Update() override;
    void Draw() override;
    void SetClock(ClockStack::ClockType type) override;
    virtual void FadeIn(int updates);
    virtual void FadeOut(int updates);

    VisualItemManager& GetItemManager() { return manager; }
    EffectList& GetEffects() { return *effects; }
    const KS50::TPoint& GetOrigin() const { return origin; }

protected:
    // The first item of a set the content requires.
    VisualItem& FirstItem(const KS50::str& setName) const;

private:
    KS50::TPoint origin;
    VisualItemManager manager;
    std::unique_ptr<EffectList> effects;
};

}  // namespace lantern_works
