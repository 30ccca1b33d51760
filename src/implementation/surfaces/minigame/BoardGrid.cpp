/*
 * Turns a Lua list of rows into a rectangular grid of unsigned numbers. Read passes each row to a
 * RowReader, which takes the width from the first row and holds the others to it.
 */
#include "implementation/surfaces/minigame/BoardGrid.h"

#include <memory>

#include "core/lua/TLuaTable.h"
#include "engine/core/Common.h"
#include "engine/core/LuaReaders.h"

namespace lantern_works {

using KS50::str;

namespace {

// The negated test also turns a NaN into 0. Values past the unsigned range are capped, because
// converting them directly is undefined; 2.9 becomes 2.
uint32_t CellValue(double value) {
    if (!(value > 0)) return 0;
    if (value >= 4294967295.0) return 4294967295u;
    return uint32_t(value);
}

struct RowReader {
    const str& key;
    BoardGrid::Cells cells;

    void ReadRow(KS50::TLuaTable& row) {
        const uint32_t length = row.GetLength();
        if (!cells.empty() && length < cells[0].size())
            RaiseFatalError(str::sprintf("Row %u of '%s' has %u cells where the first has %u",
                                         uint32_t(cells.size() + 1), key.c_str(), length,
                                         uint32_t(cells[0].size())));
        // Lua rows count from 1. With a first row of 6 cells, a row of 8 is read up to its sixth.
        const uint32_t width = cells.empty() ? length : uint32_t(cells[0].size());
        cells.emplace_back();
        for (uint32_t i = 1; i <= width; ++i) cells.back().push_back(CellValue(row.GetNumber(double(i), 0)));
    }
};

}  // namespace

BoardGrid::Cells BoardGrid::Read(KS50::TLuaTable& table, const str& key) {
    std::unique_ptr<KS50::TLuaTable> list(GetSubtable(table, key));
    if (!list) RaiseFatalError(str::sprintf("Required subtable '%s' not found", key.c_str()));
    RowReader reader{key, {}};
    ForEachSubtable(*list, reader, &RowReader::ReadRow);
    if (reader.cells.empty() || reader.cells[0].empty())
        RaiseFatalError(str::sprintf("Board definition '%s' is empty", key.c_str()));
    return reader.cells;
}

}  // namespace lantern_works
