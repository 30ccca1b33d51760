/*
 * Fills one record from the keys "Text", "Image" and "Thumbnail" of its Lua table and hands
 * ownership to the caller.
 */
#include "implementation/dialogs/RulesRecord.h"

#include "core/lua/TLuaTable.h"

namespace lantern_works {

std::unique_ptr<RulesRecord> RulesRecord::Read(const KS50::TLuaTable& table) {
    std::unique_ptr<RulesRecord> record(new RulesRecord());
    record->text = table.GetString("Text", KS50::str());
    record->image = table.GetString("Image", KS50::str());
    record->thumbnail = table.GetString("Thumbnail", KS50::str());
    return record;
}

}  // namespace lantern_works
