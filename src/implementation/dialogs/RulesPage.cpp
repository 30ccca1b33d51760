/*
 * Builds one page from its Lua table, keeping the title and handing each entry of the records
 * array to RulesRecord::Read.
 */
#include "implementation/dialogs/RulesPage.h"

namespace lantern_works {

std::unique_ptr<RulesPage> RulesPage::Read(const KS50::TLuaTable& table) {
    std::unique_ptr<RulesPage> page(new RulesPage());
    page->title = table.GetString("Title", KS50::str());
    std::unique_ptr<KS50::TLuaTable> records(table.GetTable("Records"));
    // Without a "Records" table the page keeps its title and stays empty.
    if (records) {
        ForEachArrayTable(*records, [&](const KS50::TLuaTable& entry) {
            page->records.push_back(RulesRecord::Read(entry));
        });
    }
    return page;
}

}  // namespace lantern_works
