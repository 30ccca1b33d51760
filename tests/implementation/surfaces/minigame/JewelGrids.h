#pragma once
// Jewel boards written as text, one string per row and one letter per cell:
//   A B C D  plain jewels (types 0 to 3)
//   G gold (4), T time (5), F fire (6), K black pearl (7), W white pearl (8),
//   E beetle (9)
//   a lower-case letter: the same jewel under ice
//   0 1 2 3  a plain jewel A to D under rock
//   .  an empty tile    #  a gap    -  outside the board

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "implementation/surfaces/minigame/JewelRules.h"

namespace jewel_test {

typedef std::vector<std::string> Grid;

// The letters of the types, in type order, and their powers.
inline const std::string& TypeLetters() {
    static const std::string letters = "ABCDGTFKWE";
    return letters;
}
inline uint32_t PowerOfType(size_t type) {
    static const uint32_t powers[] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6};
    return powers[type];
}

// The ten types of the legend; the time jewel adds 2000 ms.
inline std::vector<lantern_works::JewelKind> LegendTypes() {
    std::vector<lantern_works::JewelKind> types(TypeLetters().size());
    for (size_t i = 0; i < types.size(); ++i) types[i].power = PowerOfType(i);
    types[5].bonus = 2000;
    return types;
}

// Fills the rules' grid from the text; type counts follow the jewels.
inline void Fill(lantern_works::JewelRules& rules, const Grid& rows) {
    rules.cells.assign(rows.size(), std::vector<lantern_works::JewelCell>());
    if (rules.types.empty()) rules.types = LegendTypes();
    rules.hasCovers = false;
    rules.icedCount = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (const char letter : rows[r]) {
            lantern_works::JewelCell cell;
            if (letter == '#') {
                cell.kind = cell.storedKind = 1;
            } else if (letter == '-') {
                cell.kind = cell.storedKind = 0;
            } else if (letter >= '0' && letter <= '3') {
                cell.jewel = uint32_t(letter - '0');
                cell.buried = cell.hadRock = true;
            } else if (letter != '.') {
                const bool iced = letter >= 'a' && letter <= 'z';
                const size_t type = TypeLetters().find(char(iced ? letter - 'a' + 'A' : letter));
                if (type == std::string::npos)
                    throw std::invalid_argument(std::string("no such letter ") + letter);
                cell.jewel = uint32_t(type);
                cell.iced = cell.hadIce = iced;
            }
            if (cell.iced) ++rules.icedCount;
            rules.hasCovers = rules.hasCovers || cell.iced || cell.buried;
            if (cell.jewel < rules.types.size()) ++rules.types[cell.jewel].count;
            rules.cells[r].push_back(cell);
        }
    }
}

inline lantern_works::JewelRules Rules(const Grid& rows) {
    lantern_works::JewelRules rules;
    Fill(rules, rows);
    return rules;
}

// The grid written back in the legend (gold shows nowhere).
inline Grid Picture(const lantern_works::JewelRules& rules) {
    Grid rows;
    for (const auto& row : rules.cells) {
        std::string text;
        for (const lantern_works::JewelCell& cell : row) {
            char letter = '.';
            if (cell.kind == 0) {
                letter = '-';
            } else if (cell.kind == 1) {
                letter = '#';
            } else if (cell.jewel < TypeLetters().size()) {
                letter = TypeLetters()[cell.jewel];
                if (cell.buried && cell.jewel < 4) letter = char('0' + cell.jewel);
                if (cell.iced) letter = char(letter - 'A' + 'a');
            }
            text += letter;
        }
        rows.push_back(text);
    }
    return rows;
}

// "row,column" pairs separated by spaces, in list order.
inline std::string Cells(const std::vector<lantern_works::BoardCell>& cells) {
    std::string text;
    for (const lantern_works::BoardCell& cell : cells) {
        if (!text.empty()) text += ' ';
        text += std::to_string(cell.row) + "," + std::to_string(cell.column);
    }
    return text;
}

// The same cells in row-then-column order, for groups whose order does not
// matter to a test.
inline std::string SortedCells(std::vector<lantern_works::BoardCell> cells) {
    std::sort(cells.begin(), cells.end(),
              [](const lantern_works::BoardCell& a, const lantern_works::BoardCell& b) {
                  return a.row != b.row ? a.row < b.row : a.column < b.column;
              });
    return Cells(cells);
}

}  // namespace jewel_test
