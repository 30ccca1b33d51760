#pragma once
// The surface made of visual items: its item manager filled from the kind
// table of its folder, the effects that play over it, its ambient sounds,
// and the activity registry that turns pointer input into set reports,
// which it fires again as its own (with itself). It also keeps the delayed
// script calls of its effects in the game state while the player is
// elsewhere.

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <memory>

#include "core/foundation/TVector.h"
#include "implementation/BasicSurface.h"
#include "implementation/ItemSetActivityRegistry.h"

namespace lantern_works {

class AmbientSoundManager;
class EffectList;
class VisualItemManager;
class VisualItemSet;

class VisualItemSurface : public BasicSurface {
public:
    explicit VisualItemSurface(const KS50::str& surfaceRoot);
    ~VisualItemSurface() override;

    bool IsKindOf(int32_t kind) const override;
    // Once the manager's textures have all loaded.
    bool IsReady() override;
    // The items sit at their load position plus the rectangle's corner.
    void SetRectangle(const KS50::TRect& rect) override;
    // Reads the kind table "visual_item_surface" of the folder: items,
    // texts, ambient sounds, animations and the activity stack.
    void Initialize() override;
    void Update() override;
    void RenderContent() override;
    // Enables the ambient sounds.
    void Activate() override;
    // Disables them and forgets the hovered sets without reports.
    void Deactivate() override;
    void OnMouseMove(const KS50::TPoint& point, bool& handled) override;
    void OnMouseDown(const KS50::TPoint& point, bool& handled) override;
    void OnMouseUp(const KS50::TPoint& point, bool& handled) override;
    void OnMouseLeave() override;

    virtual VisualItemManager* GetVisualItemManager() { return visualItemManager.get(); }
    virtual EffectList* GetEffectList() { return effects.get(); }
    virtual ItemSetActivityRegistry* GetActivityRegistry() { return &activityRegistry; }
    virtual AmbientSoundManager* GetAmbientSoundManager() { return ambientSounds.get(); }
    // 50 more frames of shaking, and the amplitude added on.
    virtual void Shake(const KS50::TVec2& amplitude);
    // The root followed by "images/".
    virtual KS50::str GetImagesPath() const;
    // Whether the keyed animations keep their state in the game state.
    virtual bool SavesAnimationStates() const { return false; }
    virtual void OnSetClicked(VisualItemSet* set);
    virtual void OnSetReleased(VisualItemSet* set);
    virtual void OnSetEntered(VisualItemSet* set);
    virtual void OnSetHovered(VisualItemSet* set);
    virtual void OnSetLeft(VisualItemSet* set);

    // With a location flow: the delay effects kept for the scheduler are
    // written to the game state's delayed calls (inserted or updated).
    void SuspendDelayedCalls();
    // With a location flow: this surface's delayed calls continue from their
    // saved progress, in their effect when it still exists, else in a new
    // one.
    void ResumeDelayedCalls();

    SubscriberList& GetSetClickedEvent() { return setClicked; }
    SubscriberList& GetSetReleasedEvent() { return setReleased; }
    SubscriberList& GetSetEnteredEvent() { return setEntered; }
    SubscriberList& GetSetHoveredEvent() { return setHovered; }
    SubscriberList& GetSetLeftEvent() { return setLeft; }
    int32_t GetShakeFrames() const { return shakeFrames; }
    const KS50::TVec2& GetShakeVector() const { return shakeVector; }
    void SetDrawEffects(bool draw) { drawEffects = draw; }

protected:
    bool TakesPointer() const { return active || pervasive; }
    void FireSetEvent(const SubscriberList& event, VisualItemSet* set);
    // Moves the items so that they sit at their load position plus corner.
    void PlaceItemsAt(const KS50::TVec2& corner);

    SubscriberList setClicked;
    SubscriberList setReleased;
    SubscriberList setEntered;
    SubscriberList setHovered;
    SubscriberList setLeft;
    std::unique_ptr<VisualItemManager> visualItemManager;
    std::unique_ptr<AmbientSoundManager> ambientSounds;
    ItemSetActivityRegistry activityRegistry;
    std::unique_ptr<EffectList> effects;
    int32_t shakeFrames = 0;
    KS50::TVec2 shakeVector;
    bool drawEffects = true;
    // What the items have been moved by since they were loaded.
    KS50::TVec2 itemsOffset;
};

}  // namespace lantern_works
