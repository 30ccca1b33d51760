#pragma once
// Readers of the game's Lua definition tables. A definition error is never
// repaired: a value out of bounds, a missing required value or a hole in a
// list of subtables stops the game through RaiseFatalError with a message
// that names the key. Absent optional values give their defaults. Every
// table handle a reader returns is new and belongs to the caller.

#include <list>
#include <memory>

#include "core/foundation/TRect.h"
#include "core/foundation/str.h"
#include "core/lua/TLuaTable.h"
#include "engine/core/Common.h"

namespace lantern_works {

class LwTextGraphic;

// Null when the key holds no table.
KS50::TLuaTable* GetSubtable(KS50::TLuaTable& table, const KS50::str& key);
KS50::str ReadString(KS50::TLuaTable& table, const KS50::str& key, const KS50::str& defaultValue);
double ReadNumber(KS50::TLuaTable& table, const KS50::str& key, double defaultValue);
// A position, scale or size of the named item: fatal when it is not finite.
double ReadFiniteNumber(KS50::TLuaTable& table, const KS50::str& key, double defaultValue,
                        const KS50::str& item);

// The number, fatal below min or above max (NaN counts as below). Instances:
// unsigned (truncated) and float.
template <class T>
T GetNumber(KS50::TLuaTable& table, const KS50::str& key, T defaultValue, T min, T max);
// Fatal when negative (or NaN) or above 4294967295; truncated.
unsigned GetBoundedUnsigned(KS50::TLuaTable& table, const KS50::str& key, unsigned defaultValue);

// A non-empty string, else fatal with message ("%%" read as "%"), or with a
// message naming the key when message is empty.
KS50::str GetRequiredString(KS50::TLuaTable& table, const KS50::str& key, const KS50::str& message);

namespace detail {

// Calls the member on each entry 1 .. length; fatal at the first entry that
// is not a table.
template <class Table, class T>
void ForEachEntry(Table& table, T& target, void (T::*member)(Table&), const KS50::str& emptyMessage) {
    const unsigned length = table.GetLength();
    for (unsigned i = 1; i <= length; ++i) {
        std::unique_ptr<KS50::TLuaTable> entry(table.GetTable(static_cast<double>(i)));
        if (!entry) RaiseFatalError(emptyMessage);
        (target.*member)(*entry);
    }
}

[[noreturn]] void RaiseMissingSubtable(const KS50::str& key);
KS50::str EmptySubtableEntryMessage(const KS50::str& key);

}  // namespace detail

// Calls the member with the subtable under key: true when there was one.
// An absent subtable is fatal unless optional.
template <class Table, class T>
bool InitializeUsingSubtable(Table& table, const KS50::str& key, T& target, void (T::*member)(Table&),
                             bool optional) {
    std::unique_ptr<KS50::TLuaTable> subtable(GetSubtable(table, key));
    if (subtable) {
        (target.*member)(*subtable);
        return true;
    }
    if (!optional) detail::RaiseMissingSubtable(key);
    return false;
}

// Calls the member with each subtable of the list, in order.
template <class Table, class T>
void ForEachSubtable(Table& table, T& target, void (T::*member)(Table&)) {
    detail::ForEachEntry(table, target, member, "Empty entry within table found");
}

// The same over the list under key; an absent list is fatal unless optional.
template <class Table, class T>
void ForEachSubtable(Table& table, const KS50::str& key, T& target, void (T::*member)(Table&),
                     bool optional) {
    std::unique_ptr<KS50::TLuaTable> subtable(GetSubtable(table, key));
    if (!subtable) {
        if (!optional) detail::RaiseMissingSubtable(key);
        return;
    }
    detail::ForEachEntry(*subtable, target, member, detail::EmptySubtableEntryMessage(key));
}

// From the keys "x", "y", "width" and "height", each defaulting to the given
// rectangle's; edges are truncated after the addition, saturating, NaN as 0.
KS50::TRect ReadRect(KS50::TLuaTable& table, const KS50::TRect& defaultRect);
// False, and out unchanged, when key holds no table.
bool GetRect(KS50::TRect& out, KS50::TLuaTable& table, const KS50::str& key, const KS50::TRect& defaultRect);

// A string value, a number as its text, anything else empty.
KS50::str GetValueString(KS50::TLuaObjectWrapper& value);
// Replaces array (deleted with delete[]) by the strings of every value of the
// table in traversal order, which is not fixed for keyed entries; null and 0
// for none. Takes the table handle, which may be null.
void GetStringArray(KS50::TLuaTable* table, KS50::str*& array, unsigned& count);
// Appends the non-empty strings of entries 1 .. length.
void AppendStrings(std::list<KS50::str>& list, KS50::TLuaTable& table);

// A shadowed text from "text" (localised), "font" and "font_size" (the style
// "default" of the font script when absent), "align" (5), "color" (white)
// and the rectangle keys (800 x 600 at 0, 0), which go to rect. The caller
// deletes it.
LwTextGraphic* ReadTextGraphic(KS50::TRect& rect, KS50::TLuaTable& table);
// Null when key holds no table.
LwTextGraphic* GetTextGraphic(KS50::TRect& rect, KS50::TLuaTable& table, const KS50::str& key);

}  // namespace lantern_works
