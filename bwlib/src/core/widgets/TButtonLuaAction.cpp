// The Lua side of buttons: the action that hands a Lua function to the
// window script, and the GetButtonName the function can call.
#include <lua.hpp>

#include "core/foundation/TMessage.h"
#include "core/lua/TLuaObjectWrapper.h"
#include "core/widgets/TButton.h"
#include "core/window/TWindowManager.h"

namespace KS50 {

namespace {

int ReturnButtonName(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    return 1;
}

}  // namespace

// The name travels as an upvalue, never as source text, so any name works.
void SetButtonNameForLua(lua_State* L, const str& name) {
    lua_checkstack(L, 2);
    lua_pushlstring(L, name.c_str(), static_cast<size_t>(name.byteLength()));
    lua_pushcclosure(L, &ReturnButtonName, 1);
    lua_setglobal(L, "GetButtonName");
}

TButton::LuaAction::~LuaAction() { delete mFunction; }

void TButton::LuaAction::Run(TButton* button) {
    TMessage* message = new TMessage(TMessage::kCommandOnly, str("LuaAction:") + button->GetName(), nullptr);
    TWindowManager* manager = TWindowManager::GetInstance();
    if (!manager) {
        delete message;
        return;
    }
    // The function lives in the window script's VM, whose globals every
    // coroutine of the script shares.
    if (manager->GetScript() && mFunction) SetButtonNameForLua(mFunction->GetState(), button->GetName());
    manager->OnScriptMessage(message, mFunction);
}

}  // namespace KS50
