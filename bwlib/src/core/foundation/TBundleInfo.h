#pragma once

#include "core/foundation/str.h"

namespace KS50 {

// The application's name, lower-cased, as set at build time.
str GetBundleName();

}  // namespace KS50
