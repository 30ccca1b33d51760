#pragma once
// One record of a rules page: a caption, a picture file (relative to the
// rules folder) and a thumbnail that the book reads but does not show.

#include <memory>

#include "core/foundation/str.h"

namespace KS50 {
class TLuaTable;
}

namespace lantern_works {

struct RulesRecord {
    KS50::str text;
    KS50::str image;
    KS50::str thumbnail;

    // Each string defaults to empty.
    static std::unique_ptr<RulesRecord> Read(const KS50::TLuaTable& table);
};

}  // namespace lantern_works
