/*
 * Turns entries of Lua tables into checked C++ values, strings, rectangles and text graphics.
 * Single values under a key go through GetSubtable, ReadString and ReadNumber, and the bounded
 * readers test ReadNumber's double before they narrow it. ReadRect supplies the geometry for both
 * the rectangle and the text graphic readers. The variants that take a key open the subtable, pass
 * it on and release its handle when they return.
 */
#include "engine/core/LuaReaders.h"

#include <algorithm>
#include <cmath>
#include <lua.hpp>
#include <type_traits>
#include <vector>

#include "implementation/LwTextGraphic.h"

using KS50::str;
using KS50::TLuaTable;
using KS50::TRect;

namespace lantern_works {

TLuaTable* GetSubtable(TLuaTable& table, const str& key) { return table.GetTable(key.c_str()); }

str ReadString(TLuaTable& table, const str& key, const str& defaultValue) {
    return table.GetString(key.c_str(), defaultValue);
}

double ReadNumber(TLuaTable& table, const str& key, double defaultValue) {
    return table.GetNumber(key.c_str(), defaultValue);
}

double ReadFiniteNumber(TLuaTable& table, const str& key, double defaultValue, const str& item) {
    const double value = ReadNumber(table, key, defaultValue);
    // The default passes through this check too, so an infinite or NaN default is fatal when the
    // key is absent.
    if (!std::isfinite(value))
        RaiseFatalError(
            str::getFormatted("Table element '%s' of item '%s' must be a finite number.", key, item));
    return value;
}

template <class T>
T GetNumber(TLuaTable& table, const str& key, T defaultValue, T min, T max) {
    const double value = ReadNumber(table, key, defaultValue);
    // Every comparison with NaN is false, so the negated >= stops it here; value < min would let
    // it through both checks. A default outside min .. max is fatal as well.
    if (!(value >= min)) {
        RaiseFatalError(str::getFormatted("Table element '%s' can not be smaller than %f.", key,
                                          static_cast<float>(min)));
    }
    if (value > max) {
        RaiseFatalError(
            str::getFormatted("Table element '%s' can not be bigger than %f.", key, static_cast<float>(max)));
    }
    if constexpr (std::is_same<T, float>::value) {
        return static_cast<float>(value);
    } else {
        // The bounds were tested before truncation: 7.9 gives 7, but with a max of 10 a value of
        // 10.5 is already fatal.
        return static_cast<T>(SaturateToUnsigned(value));
    }
}

// The template's body is visible only in this file, so a further number type needs its own line
// here or its callers do not link.
template unsigned GetNumber<unsigned>(TLuaTable&, const str&, unsigned, unsigned, unsigned);
template float GetNumber<float>(TLuaTable&, const str&, float, float, float);

unsigned GetBoundedUnsigned(TLuaTable& table, const str& key, unsigned defaultValue) {
    const double value = ReadNumber(table, key, defaultValue);
    // Tested before truncation, so -0.5 is fatal and does not become 0.
    if (!(value >= 0))
        RaiseFatalError(str::getFormatted("Table element '%s' can not be negative number.", key));
    if (value > 4294967295.0)
        RaiseFatalError(str::getFormatted("Table element '%s' contains too big  value.", key));
    return SaturateToUnsigned(value);
}

str GetRequiredString(TLuaTable& table, const str& key, const str& message) {
    // The empty default makes an absent key and an empty string the same case below.
    str value = ReadString(table, key, str());
    if (value.byteLength() > 0) return value;
    if (message.byteLength() > 0) RaiseFatalError(str::getFormatted(message));
    RaiseFatalError(str::getFormatted("Required string '%s' is empty or was not specified", key));
}

namespace detail {

void RaiseMissingSubtable(const str& key) {
    RaiseFatalError(str::getFormatted("Required subtable '%s' not found", key));
}

str EmptySubtableEntryMessage(const str& key) {
    return str::getFormatted("Empty entry within subtable '%s' found", key);
}

}  // namespace detail

TRect ReadRect(TLuaTable& table, const TRect& defaultRect) {
    const double x = table.GetNumber("x", defaultRect.left);
    const double y = table.GetNumber("y", defaultRect.top);
    // Subtracting as double keeps extreme edges from overflowing. The default is a width, not a
    // right edge: with a default of 10 .. 110 and only x = 50 given, the result spans 50 .. 150.
    const double width = table.GetNumber("width", static_cast<double>(defaultRect.right) - defaultRect.left);
    const double height =
        table.GetNumber("height", static_cast<double>(defaultRect.bottom) - defaultRect.top);
    // Adding before truncating can widen the result: x = 0.6 and width = 1.6 give edges 0 and 2,
    // where truncating each first would give 0 and 1.
    return TRect(SaturateToInt(x), SaturateToInt(y), SaturateToInt(x + width), SaturateToInt(y + height));
}

bool GetRect(TRect& out, TLuaTable& table, const str& key, const TRect& defaultRect) {
    std::unique_ptr<TLuaTable> subtable(GetSubtable(table, key));
    if (!subtable) return false;
    out = ReadRect(*subtable, defaultRect);
    return true;
}

str GetValueString(KS50::TLuaObjectWrapper& value) {
    lua_State* L = value.GetState();
    lua_checkstack(L, 1);
    value.Push(L);
    size_t length = 0;
    // A number is converted in its stack slot, here the one just pushed. The text belongs to Lua,
    // so it is copied into result before the pop.
    const char* text = lua_tolstring(L, -1, &length);
    str result = text ? str(text, static_cast<int>(length)) : str();
    lua_pop(L, 1);
    return result;
}

void GetStringArray(TLuaTable* table, str*& array, unsigned& count) {
    // Owning the handle from the start frees it on each return path.
    const std::unique_ptr<TLuaTable> owned(table);
    std::vector<str> values;
    if (table) {
        KS50::TLuaObjectWrapper* key = nullptr;
        while (KS50::TLuaObjectWrapper* value = table->Next(key)) {
            // A value that is neither string nor number still takes a place, as an empty string.
            values.push_back(GetValueString(*value));
            delete value;
        }
    }
    delete[] array;
    array = nullptr;
    count = static_cast<unsigned>(values.size());
    if (values.empty()) return;
    // The values were gathered in a vector first because their number is known only once the
    // traversal ends.
    array = new str[values.size()];
    for (size_t i = 0; i < values.size(); ++i) array[i] = values[i];
}

void AppendStrings(std::list<str>& list, TLuaTable& table) {
    const unsigned length = table.GetLength();
    for (unsigned i = 1; i <= length; ++i) {
        // A missing entry reads as empty and is skipped, not fatal: "a", "", "b" appends two
        // strings.
        str text = table.GetString(static_cast<double>(i), str());
        if (text.byteLength() > 0) list.push_back(text);
    }
}

LwTextGraphic* ReadTextGraphic(TRect& rect, TLuaTable& table) {
    str text = table.GetString("text", str());
    if (text.byteLength() > 0) text = Localize(text);
    const str font = table.GetString("font", GetFontFamily("default"));
    const unsigned size = SaturateToUnsigned(table.GetNumber("font_size", GetFontSize("default")));
    const unsigned align = SaturateToUnsigned(table.GetNumber("align", 5));
    const KS50::TVec4 color = table.GetColor("color", KS50::TVec4(1, 1, 1, 1));
    // The graphic is given only the width and height, so the caller needs rect to learn the
    // position.
    rect = ReadRect(table, TRect(0, 0, 800, 600));
    LwTextGraphic* graphic = new LwTextGraphic(text, rect.Width(), rect.Height(), align, font,
                                               static_cast<int>(std::min<unsigned>(size, INT32_MAX)), color);
    graphic->SetStyle(LwTextGraphic::kShadow);
    return graphic;
}

LwTextGraphic* GetTextGraphic(TRect& rect, TLuaTable& table, const str& key) {
    std::unique_ptr<TLuaTable> subtable(GetSubtable(table, key));
    // rect is left untouched when the result is null.
    return subtable ? ReadTextGraphic(rect, *subtable) : nullptr;
}

}  // namespace lantern_works
