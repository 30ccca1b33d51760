#pragma once
// The code lock's entry: digits typed one by one, cut every five digits,
// opening when the entry is the code.

#include <cstddef>
#include <string>

namespace lantern_works {

class CodeEntry {
public:
    static constexpr const char* kCode = "38617";
    static constexpr size_t kLength = 5;

    // A sixth digit starts a new entry. Answers true when the entry is now
    // the code.
    bool Type(char digit);
    // The number of stars lit.
    size_t GetStarCount() const { return entry.size(); }
    const std::string& GetEntry() const { return entry; }

private:
    std::string entry;
};

}  // namespace lantern_works
