#pragma once

#include "core/foundation/TClassId.h"
#include "core/window/TWindow.h"

namespace lantern_works {

// Finds the first window of a class below a window: children in list order,
// each child before its own subtree. The window the walk starts on is not
// tested. A null class finds nothing.
class ChildWindowFinder : public KS50::TWindowSpider {
public:
    explicit ChildWindowFinder(KS50::TClassIdFn classId) : mClassId(classId) {}

    bool Visit(KS50::TWindow* child) override;
    KS50::TWindow* GetResult() const { return mResult; }

    // The first window of the class below root; null when there is none.
    static KS50::TWindow* Find(KS50::TWindow* root, KS50::TClassIdFn classId);

private:
    KS50::TClassIdFn mClassId;
    KS50::TWindow* mResult = nullptr;
};

}  // namespace lantern_works
