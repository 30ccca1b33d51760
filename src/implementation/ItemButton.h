#pragma once
// A button made of item sets of its owner's item manager: a normal, a
// pressed and an over set (the last two default to the normal one), an
// optional highlight set and an optional text set. A press and a release
// over it fire the click event with a shared pointer to the button. Owners
// keep their buttons in a ButtonList and feed them the pointer.

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "core/foundation/TRect.h"
#include "core/foundation/str.h"
#include "engine/core/Events.h"

namespace lantern_works {

class Sequencer;
class VisualItemManager;
class VisualItemSet;

class ItemButton : public boost::enable_shared_from_this<ItemButton> {
public:
    typedef boost::shared_ptr<ItemButton> Ptr;
    typedef ParametricSubscriber<const Ptr&> ClickSubscriber;

    // Empty pressed and over names mean the normal set; an empty highlight
    // or text name means none. A named set the manager lacks is fatal (a
    // missing highlight set is simply none). Takes the click subscriber;
    // the button is refreshed before it is answered.
    static Ptr Create(const KS50::str& name, bool hitMode, VisualItemManager& manager,
                      const KS50::str& normal, const KS50::str& pressed, const KS50::str& over,
                      const KS50::str& highlight, const KS50::str& text, const KS50::str& hoverSound,
                      ClickSubscriber* click);

    bool HitTest(const KS50::TPoint& point) const;
    // Shows the sets for the state; skip leaves the half-animation alone.
    void Refresh(bool skipHalfAnimation);
    void OnMouseMove(const KS50::TPoint& point);
    bool OnMouseDown(const KS50::TPoint& point);
    void OnMouseUp(const KS50::TPoint& point);
    void SetEnabled(bool value);
    void SetVisible(bool value);
    // A window drawn over the button hides it, whatever its own visibility;
    // its owner says so while the window is there.
    void SetCovered(bool value);
    // Loses the press and shows the sets without the half-animation.
    void Reset();
    // The pointer is no longer on the button (it left the owner, or a layer
    // or window above took it): neither hovered nor pressed.
    void Leave();

    const KS50::str& GetName() const { return name; }
    bool IsEnabled() const { return enabled; }
    bool IsVisible() const { return visible; }
    bool IsCovered() const { return covered; }
    // The rectangle its normal, pressed, over and text sets cover.
    KS50::TRect GetBounds() const;
    bool IsPressed() const { return pressed; }
    bool IsHovered() const { return hover; }
    void SetHalfAnimationName(const KS50::str& value) { halfAnimationName = value; }
    // (const ItemButton::Ptr&)
    SubscriberList& GetClickEvent() { return clickEvent; }

    ~ItemButton();

private:
    ItemButton() = default;
    // The over set stays after the pointer has gone only while the leave
    // half plays on it; its end hides it.
    void WatchLeaveHalf(const boost::shared_ptr<Sequencer>& sequencer);
    void StopWatchingLeaveHalf();
    void OnLeaveHalfEnded(boost::shared_ptr<Sequencer> sequencer);

    KS50::str name;
    bool hitMode = false;
    bool enabled = true;
    bool visible = true;
    bool covered = false;
    VisualItemSet* normalSet = nullptr;
    VisualItemSet* pressedSet = nullptr;
    VisualItemSet* overSet = nullptr;
    VisualItemSet* highlightSet = nullptr;
    VisualItemSet* textSet = nullptr;
    SubscriberList clickEvent;
    bool pressed = false;
    bool hover = false;
    KS50::str hoverSound;
    KS50::str halfAnimationName;
    boost::weak_ptr<Sequencer> watchedLeaveHalf;
};

}  // namespace lantern_works
