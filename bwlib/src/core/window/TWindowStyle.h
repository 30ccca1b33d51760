#pragma once

#include <cstdint>

#include "core/foundation/str.h"

namespace KS50 {

// Layout values of window styles: below 40000 a value is absolute, from
// 40000 to 119999 relative to the parent's centre (kCenter), from 120000
// relative to the parent's far edge (kMax). Scripts know the same names.
constexpr int32_t kCenter = 80000;
constexpr int32_t kMax = 160000;

class TLuaFunction;
class TLuaObjectWrapper;
class TLuaTable;

// The read-only view through which a window's Init and PostChildrenInit read
// the Lua table a script wrote for it. A key missing from the table is looked
// up in the global gCurrentDefaultStyle, then in that table's "parent", its
// "parent" and so on (the window's own "parent" is not followed). A style
// value that is not a table reads its keys from the globals of those names.
// Made on the stack around one initialisation; the handle is not owned.
class TWindowStyle {
public:
    explicit TWindowStyle(const TLuaObjectWrapper* table) : mTable(table) {}
    virtual ~TWindowStyle() = default;
    TWindowStyle(const TWindowStyle&) = delete;
    TWindowStyle& operator=(const TWindowStyle&) = delete;

    // Each getter answers its default only when the whole chain holds nil.
    double GetNumber(const str& key, double fallback) const;
    // The number truncated toward zero, saturated to the int range.
    int GetInt(const str& key, int fallback) const;
    // A number gives its text; a table, boolean or function the empty string.
    str GetString(const str& key, const str& fallback) const;
    // Through TScript::PopBool: a number is true unless 0, a string is logged and false.
    bool GetBool(const str& key, bool fallback) const;
    // Whether the key holds a number or a string that converts to one.
    bool IsNumber(const str& key) const;
    // New handles belonging to the caller; null unless the value is a table
    // (a function).
    TLuaTable* GetTable(const str& key) const;
    TLuaFunction* GetFunction(const str& key) const;

    const TLuaObjectWrapper* GetHandle() const { return mTable; }

private:
    // Pushes the value found for the key onto the handle's state; false (and
    // nothing pushed) when the chain holds nil or the lookup failed.
    bool Lookup(const str& key) const;
    // A handle on the value when it has the Lua type, else null.
    template <class T>
    T* NewHandle(const str& key, int type) const;

    const TLuaObjectWrapper* mTable;
};

}  // namespace KS50
