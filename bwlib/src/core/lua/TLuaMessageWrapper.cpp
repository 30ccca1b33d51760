#include "core/lua/TLuaMessageWrapper.h"

#include <lua.hpp>

namespace KS50 {

TLuaMessageWrapper::TLuaMessageWrapper(lua_State* L) : TMessage(kGeneric, str(), nullptr), mLuaMessage(L) {
    mLuaMessage.Push(L);
    if (TMessage* message = ReadFromLua(L, -1)) {
        mType = message->GetType();
        mName = message->GetName();
        mWindow = message->GetWindow();
    }
    lua_pop(L, 1);
}

bool TLuaMessageWrapper::IsKindOf(TClassIdFn id) const {
    return id == ClassIdOf<TLuaMessageWrapper>() || TMessage::IsKindOf(id);
}

}  // namespace KS50
