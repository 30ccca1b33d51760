#pragma once

#include "implementation/TimedTransition.h"

namespace lantern_works {

// Turns opaque along p * p over 800 ms.
class FadeInTransition : public TimedTransition {
public:
    FadeInTransition() : TimedTransition(800) {}
    void Render() override;
    int GetType() const override { return 1; }
};

}  // namespace lantern_works
