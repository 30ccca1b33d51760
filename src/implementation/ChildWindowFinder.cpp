/*
 * Walks the window tree depth first by handing itself to each child's own spider walk; a false
 * return from Visit stops the search once mResult is set.
 */
#include "implementation/ChildWindowFinder.h"

namespace lantern_works {

bool ChildWindowFinder::Visit(KS50::TWindow* child) {
    if (child->IsKindOf(mClassId)) {
        mResult = child;
    } else {
        child->ApplySpider(this, false);
    }
    return mResult == nullptr;
}

KS50::TWindow* ChildWindowFinder::Find(KS50::TWindow* root, KS50::TClassIdFn classId) {
    if (!root || !classId) return nullptr;
    ChildWindowFinder finder(classId);
    root->ApplySpider(&finder, false);
    return finder.GetResult();
}

}  // namespace lantern_works
