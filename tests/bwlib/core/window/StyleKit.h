#pragma once

#include <lua.hpp>
#include <memory>
#include <string>
#include <vector>

#include "core/lua/TLuaObjectWrapper.h"
#include "core/lua/TScript.h"
#include "core/window/TWindowStyle.h"

namespace KS50 {
namespace test {

// Style tables written in Lua as scripts write them, on a script state of
// their own or on a given script's. Styles and handles live as long as the
// kit, or until Clear.
class StyleKit {
public:
    // The style over the value of a Lua expression.
    TWindowStyle& Style(const std::string& expression) {
        Run("__style = " + expression);
        lua_State* L = Script()->GetRootState();
        lua_getglobal(L, "__style");
        mHandles.emplace_back(new TLuaObjectWrapper(L));
        mStyles.emplace_back(new TWindowStyle(mHandles.back().get()));
        return *mStyles.back();
    }
    void Run(const std::string& code) { Script()->DoLuaString(code.c_str()); }

    // Styles are written in that script from now on; Clear must run before
    // it goes.
    void Use(TScript* other) { mOther = other; }
    void Clear() {
        mStyles.clear();
        mHandles.clear();
    }
    TScript* Script() const { return mOther ? mOther : script.get(); }

    std::unique_ptr<TScript> script{new TScript()};

private:
    TScript* mOther = nullptr;
    std::vector<std::unique_ptr<TLuaObjectWrapper>> mHandles;
    std::vector<std::unique_ptr<TWindowStyle>> mStyles;
};

}  // namespace test
}  // namespace KS50
