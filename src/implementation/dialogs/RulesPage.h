#pragma once
// One page of the rules book: its title and its records in file order.

#include <memory>
#include <vector>

#include "core/lua/TLuaTable.h"
#include "implementation/dialogs/RulesRecord.h"

namespace lantern_works {

struct RulesPage {
    KS50::str title;
    std::vector<std::unique_ptr<RulesRecord>> records;

    // "Title" and the array "Records".
    static std::unique_ptr<RulesPage> Read(const KS50::TLuaTable& table);
};

// Calls read(entry) for each table of the array, indices 1 to its length;
// entries that are no tables are skipped.
template <class Read>
void ForEachArrayTable(const KS50::TLuaTable& array, Read read) {
    const unsigned length = array.GetLength();
    for (unsigned i = 1; i <= length; ++i) {
        std::unique_ptr<KS50::TLuaTable> entry(array.GetTable(double(i)));
        if (entry) read(*entry);
    }
}

}  // namespace lantern_works
