#pragma once

#include "implementation/TimedTransition.h"

namespace lantern_works {

// Turns transparent linearly over 800 ms.
class FadeOutTransition : public TimedTransition {
public:
    FadeOutTransition() : TimedTransition(800) {}
    void Render() override;
    int GetType() const override { return 5; }
};

}  // namespace lantern_works
