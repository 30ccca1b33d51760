/*
 * Reads a pipes board's settings from a Lua table and stops fatally on values the board cannot
 * work with. Read gives absent positions, sides and sizes the value kUnset and leaves it to
 * Validate to refuse them where they matter, so one range check covers both missing and wrong
 * entries. The output cell is not checked, as it may lie off the grid.
 */
#include "implementation/surfaces/minigame/PipeBoardConfig.h"

#include "core/lua/TLuaTable.h"
#include "engine/core/Common.h"
#include "engine/core/LuaReaders.h"

namespace lantern_works {

namespace {

// In the order of kinds 0 to 5, because the index is also that of the thresholds.
const char* const kThresholdKeys[6] = {"big_j_corner", "big_l_corner",   "z_curve",
                                       "s_curve",      "small_j_corner", "small_l_corner"};

uint32_t ReadUnsigned(KS50::TLuaTable& table, const char* key, uint32_t fallback) {
    return SaturateToUnsigned(ReadNumber(table, key, fallback));
}

int32_t ReadCoordinate(KS50::TLuaTable& table, const char* key) {
    // Far off any grid still compares as off it.
    const uint32_t value = ReadUnsigned(table, key, PipeBoardConfig::kUnset);
    // Without the cap, a value above the signed maximum could turn negative in the conversion.
    return value > 0x7fffffffu ? 0x7fffffff : int32_t(value);
}

// Both bounds are allowed values.
void RequireRange(uint32_t value, uint32_t low, uint32_t high, const char* key) {
    if (value < low || value > high)
        RaiseFatalError(
            KS50::str::sprintf("Pipes table element '%s' must lie in %u..%u, not %u", key, low, high, value));
}

}  // namespace

PipeBoardConfig PipeBoardConfig::Read(KS50::TLuaTable& pipes) {
    PipeBoardConfig config;
    config.inputCell = PipeCell{ReadCoordinate(pipes, "input_x"), ReadCoordinate(pipes, "input_y")};
    config.inputSide = ReadUnsigned(pipes, "input_orientation", kUnset);
    config.outputCell = PipeCell{ReadCoordinate(pipes, "output_x"), ReadCoordinate(pipes, "output_y")};
    config.outputSide = ReadUnsigned(pipes, "output_orientation", kUnset);
    config.difficulty = ReadUnsigned(pipes, "difficulty", 0);
    config.geometry.startX = ReadUnsigned(pipes, "start_x", kUnset);
    config.geometry.startY = ReadUnsigned(pipes, "start_y", kUnset);
    config.geometry.width = ReadUnsigned(pipes, "grid_width", kUnset);
    config.geometry.height = ReadUnsigned(pipes, "grid_height", kUnset);
    // An absent key keeps its default. The thresholds are cumulative: by default kind 4 takes the
    // draws from 0.4 up to 0.6, a fifth of them.
    for (int k = 0; k < 6; ++k)
        config.thresholds[k] = float(ReadNumber(pipes, kThresholdKeys[k], config.thresholds[k]));
    config.luaOnEnd = ReadString(pipes, "lua_on_end", KS50::str());
    config.Validate();
    return config;
}

void PipeBoardConfig::Validate() const {
    // The board's grid array has room for the maximum size only, so larger sizes must stop here.
    // The sizes also come before the input cell, whose test relies on them.
    RequireRange(geometry.width, 1, PipeGeometry::kMaxWidth, "grid_width");
    RequireRange(geometry.height, 1, PipeGeometry::kMaxHeight, "grid_height");
    if (!geometry.IsOnGrid(inputCell))
        RaiseFatalError(KS50::str::sprintf(
            "Pipes table elements 'input_x', 'input_y' (%d, %d) lie off the grid", inputCell.i, inputCell.j));
    RequireRange(inputSide, 0, 3, "input_orientation");
    RequireRange(outputSide, 0, 3, "output_orientation");
}

}  // namespace lantern_works
