#pragma once

#include <ostream>

#include "core/foundation/str.h"

namespace KS50 {
// Failed checks show a str as its text.
inline void PrintTo(const str& s, std::ostream* os) { *os << '\'' << s.c_str() << '\''; }
}  // namespace KS50
