#pragma once

#include "core/foundation/TVector.h"
#include "core/foundation/str.h"
#include "core/lua/TLuaObjectWrapper.h"

namespace KS50 {

// A handle on a table (or anything that can be indexed) with typed readers.
// A reader returns its default only when the field is nil, and leaves the
// stack as it found it. New handles belong to the caller.
class TLuaTable : public TLuaObjectWrapper {
public:
    // Takes the value on top of L's stack (popped).
    explicit TLuaTable(lua_State* L) : TLuaObjectWrapper(L) {}
    explicit TLuaTable(const TLuaObjectWrapper& other) : TLuaObjectWrapper(other) {}
    TLuaTable(const TLuaTable& other) : TLuaObjectWrapper(other) {}

    // The field as text: a number gives its text, a table, boolean or
    // function an empty string.
    str GetString(const char* name, const str& fallback) const;
    str GetString(double index, const str& fallback) const;
    // The field as a number: a numeric string converts, other values give 0.
    double GetNumber(const char* name, double fallback) const;
    double GetNumber(double index, double fallback) const;
    // False only for false.
    bool GetBool(const char* name, bool fallback) const;
    // A new handle when the field is a table, else null.
    TLuaTable* GetTable(const char* name) const;
    TLuaTable* GetTable(double index) const;
    // A sub-table of up to four numbers {red, green, blue, alpha}; each
    // missing one, or the whole colour when the field is not a table, comes
    // from the fallback.
    TVec4 GetColor(const str& name, const TVec4& fallback) const;
    TVec4 GetColor(double index, const TVec4& fallback) const;

    // One step of a traversal: the next value, with key set to the next key;
    // null (and key null) at the end. Both handles are new: the caller
    // deletes each value; the key passed in is deleted by the call, so the
    // caller deletes a key only when it stops early.
    TLuaObjectWrapper* Next(TLuaObjectWrapper*& key) const;
};

}  // namespace KS50
