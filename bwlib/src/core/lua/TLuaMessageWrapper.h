#pragma once

#include "core/foundation/TMessage.h"
#include "core/lua/TLuaObjectWrapper.h"

namespace KS50 {

// Keeps the Lua value of a message alive.
class TLuaMessage : public TLuaObjectWrapper {
public:
    explicit TLuaMessage(lua_State* L) : TLuaObjectWrapper(L) {}
};

// A message a script posts: a copy of the kind, name and window of the
// message its value holds, keeping that value alive as long as the wrapper
// lives. The window manager unwraps it for a modal window's focus window.
class TLuaMessageWrapper : public TMessage {
public:
    KS50_CLASS_ID

    // Takes the message value on top of L's stack (popped). A value that
    // holds no message gives kind 0, no name and no window.
    explicit TLuaMessageWrapper(lua_State* L);

    const char* GetClassName() const override { return "TLuaMessageWrapper"; }
    // True for its own identifier and for TMessage's; the integer form keeps
    // TMessage's answer.
    bool IsKindOf(TClassIdFn id) const override;
    using TMessage::IsKindOf;

    const TLuaMessage& GetLuaMessage() const { return mLuaMessage; }

private:
    TLuaMessage mLuaMessage;
};

}  // namespace KS50
