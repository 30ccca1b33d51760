#include "core/lua/TLuaMessageWrapper.h"

#include <lua.hpp>

#include "core/lua/LuaBind.h"
#include "core/window/TModalWindow.h"
#include "core/window/TWindowManager.h"

namespace KS50 {

namespace {

// Raw reads: a script's table cannot run code while it is read.
void RawField(lua_State* L, int index, const char* key) {
    lua_pushstring(L, key);
    lua_rawget(L, index < 0 ? index - 1 : index);
}

}  // namespace

TLuaMessageWrapper::TLuaMessageWrapper(lua_State* L) : TMessage(kGeneric, str(), nullptr), mLuaMessage(L) {
    lua_checkstack(L, 3);
    mLuaMessage.Push(L);
    if (TMessage* message = ReadFromLua(L, -1)) {
        mType = message->GetType();
        mName = message->GetName();
        mWindow = message->GetWindow();
    } else if (lua_istable(L, -1)) {
        RawField(L, -1, "type");
        mType = static_cast<int32_t>(LuaBinding::ToInteger(lua_tonumber(L, -1)));
        lua_pop(L, 1);
        RawField(L, -1, "name");
        mName = LuaBinding::TArg<str>::Read(L, -1);
        lua_pop(L, 1);
        // Scripts name windows: the window is the first with that name in
        // the top modal window's tree.
        RawField(L, -1, "window");
        if (lua_type(L, -1) == LUA_TSTRING) {
            TWindowManager* manager = TWindowManager::GetInstance();
            TModalWindow* top = manager ? manager->GetTopModalWindow() : nullptr;
            if (top) mWindow = top->FindChildWindow(LuaBinding::TArg<str>::Read(L, -1), -1);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

bool TLuaMessageWrapper::IsKindOf(TClassIdFn id) const {
    return id == ClassIdOf<TLuaMessageWrapper>() || TMessage::IsKindOf(id);
}

}  // namespace KS50
