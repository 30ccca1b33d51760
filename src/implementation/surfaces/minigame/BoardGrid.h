#pragma once
// A board read from a surface table: rows of unsigned numbers, as wide as
// the first row. The token and atom boards read theirs this way.

#include <cstdint>
#include <vector>

#include "core/foundation/str.h"

namespace KS50 {
class TLuaTable;
}

namespace lantern_works {

class BoardGrid {
public:
    typedef std::vector<std::vector<uint32_t>> Cells;

    // The list under key. Fatal, naming the key, when it is missing or
    // empty, when an entry is not a table and when a row is shorter than
    // the first one; a longer row is read to the first row's width.
    static Cells Read(KS50::TLuaTable& table, const KS50::str& key);

    static bool Contains(const Cells& cells, int32_t row, int32_t column) {
        return row >= 0 && column >= 0 && size_t(row) < cells.size() && size_t(column) < cells[0].size();
    }
};

}  // namespace lantern_works
