/*
 * Lower-cases the build's bundle name, empty when the build defines none.
 */
#include "core/foundation/TBundleInfo.h"

#ifndef KS50_BUNDLE_NAME
#define KS50_BUNDLE_NAME ""
#endif

namespace KS50 {

str GetBundleName() { return str(KS50_BUNDLE_NAME).toLower(); }

}  // namespace KS50
