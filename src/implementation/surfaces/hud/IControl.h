#pragma once
// A control of the HUD's control slot (the collect list or the inventory
// bar). A keyed animation shows and hides it: its first half shows, its
// second half hides, and its keys "visible" and "hidden" mark the two poses,
// where the control fires its shown and hidden events. Controls are always
// held by boost::shared_ptr: the events hand the control out.

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <cstdint>

#include "core/foundation/TRect.h"
#include "core/foundation/str.h"
#include "engine/core/Events.h"
#include "engine/visualitem/KeyedAnimation.h"

namespace lantern_works {

class IControl : public boost::enable_shared_from_this<IControl> {
public:
    typedef boost::shared_ptr<IControl> Ptr;

    enum ControlType : int32_t { kCollectList = 1, kInventoryBar = 3 };

    IControl() = default;
    IControl(const IControl&) = delete;
    IControl& operator=(const IControl&) = delete;
    // Stops listening to the animation.
    virtual ~IControl();

    virtual int32_t GetControlType() const = 0;
    // Plays the showing half; a missing animation, or one at rest in the
    // middle, fires the shown event at once.
    virtual void Show();
    // Plays the hiding half; a missing, finished or hidden animation fires
    // the hidden event at once.
    virtual void Hide();
    virtual void Draw() = 0;
    virtual void Update() {}
    virtual bool OnMouseMove(const KS50::TPoint& /*point*/) { return false; }
    virtual bool OnMouseDown(const KS50::TPoint& /*point*/) { return false; }
    // The keyed animation that shows and hides the control.
    virtual KS50::str GetAnimationName() const = 0;

    // (const IControl::Ptr&)
    SubscriberList& GetShownEvent() { return shown; }
    SubscriberList& GetHiddenEvent() { return hidden; }

    void OnAnimationKey(const KeyedAnimationEventArg& arg);

private:
    void Listen();
    void StopListening();

    SubscriberList shown;
    SubscriberList hidden;
    // The animation whose key event the control is subscribed to.
    boost::weak_ptr<KeyedAnimation> listened;
};

}  // namespace lantern_works
