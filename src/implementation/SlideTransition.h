#pragma once
// The picture slides a whole screen over 500 ms: the "in" kinds from off the
// screen to its centre, the "out" kinds from the centre to off the screen.
// The four kinds differ only in their type.

#include "implementation/TimedTransition.h"

namespace lantern_works {

class SlideTransition : public TimedTransition {
public:
    enum : int { kLeftIn = 3, kRightOut = 4, kBottomTopIn = 9, kTopBottomOut = 10 };

    // A type other than the four is fatal.
    void Render() override;

protected:
    SlideTransition() : TimedTransition(500) {}
};

class SlideLeftInTransition : public SlideTransition {
public:
    int GetType() const override { return kLeftIn; }
};

class SlideRightOutTransition : public SlideTransition {
public:
    int GetType() const override { return kRightOut; }
};

class SlideBottomTopInTransition : public SlideTransition {
public:
    int GetType() const override { return kBottomTopIn; }
};

class SlideTopBottomOutTransition : public SlideTransition {
public:
    int GetType() const override { return kTopBottomOut; }
};

}  // namespace lantern_works
