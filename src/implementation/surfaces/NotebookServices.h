#pragma once
// What code outside the notebook reaches of it once a surface answers the
// notebook's kind test: each member does nothing until the notebook's own
// surface implements it.

#include <cstdint>

namespace lantern_works {

class NotebookServices {
public:
    virtual ~NotebookServices() = default;

    // Moves the pages' picture by steps in each direction.
    virtual void MovePages(int32_t /*dx*/, int32_t /*dy*/) {}
};

}  // namespace lantern_works
