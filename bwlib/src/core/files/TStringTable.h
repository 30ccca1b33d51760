#pragma once

#include <map>

#include "core/foundation/TBwList.h"
#include "core/foundation/str.h"

namespace KS50 {

// Every text the player sees, by label, read from spreadsheet files in their
// XML form (plain or in the compressed "ZXML" container). A lookup fills in
// up to five arguments and texts of other labels.
class TStringTable {
public:
    TStringTable() = default;

    // Adds the rows of a file; false only when it does not open.
    bool Load(const str& fileName);
    bool Reload(const str& fileName);
    void Clear();

    // The label's text with its "%" escapes filled in, or "#####" when the
    // label, an argument or a named label is missing.
    str GetString(const str& label, const str& arg1 = str(), const str& arg2 = str(), const str& arg3 = str(),
                  const str& arg4 = str(), const str& arg5 = str()) const;

    // Appends the labels carrying Flash movie parameters, in ascending order.
    void GetFlashLabels(TBwList<str>& labels) const;

    int GetCount() const { return static_cast<int>(mStrings.size()); }

    // The "stringtest" setting is read once per process; tests read it again.
    static void ResetStringTestMode();

private:
    bool ExpandEscape(const char* content, size_t length, const str* const args[5], std::string& out) const;
    bool AppendLabelText(const char* label, size_t length, std::string& out) const;

    std::map<str, str> mStrings;
};

}  // namespace KS50
