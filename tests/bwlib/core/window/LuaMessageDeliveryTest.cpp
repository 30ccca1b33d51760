/*
 * Follows a message held in a Lua value through a modal window: the modal window is asked first,
 * then its focus window, and last the script. The focus window is handed the message inside the
 * wrapper, or the wrapper itself if it holds none. The fixture works on the Lua state of the
 * window manager's script, so pushed values and the code under test share one stack.
 */
#include <lua.hpp>

#include "core/lua/TLuaMessageWrapper.h"
#include "core/lua/TScript.h"
#include "tests/bwlib/core/window/WindowTestEnv.h"

namespace KS50 {
namespace test {
namespace {

// A focus window that keeps the message it was offered.
class Catcher : public ProbeWindow {
public:
    // The takes flag decides whether delivery ends at this window or goes on to the script.
    Catcher(const std::string& name, bool takes) : ProbeWindow(name, TRect(0, 0, 10, 10)), mTakes(takes) {}
    bool OnMessage(TMessage* message) override {
        // The pointer is kept only to compare addresses, as the message may be gone after
        // delivery; the type is copied now so that it can still be read then.
        got = message;
        gotType = message->GetType();
        return mTakes;
    }
    TMessage* got = nullptr;
    int gotType = -1;

private:
    bool mTakes;
};

class LuaMessageDeliveryTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        script = manager->GetScript();
        L = script->GetState();
    }
    // A message a script posted: the wrapper of its userdata.
    TLuaMessageWrapper* Posted(TMessage* message) {
        // PushToLua leaves the userdata on top of the stack, where the wrapper picks it up, so
        // nothing may be pushed between the two calls.
        TMessage::PushToLua(L, message);
        return new TLuaMessageWrapper(L);
    }
    // The modal window is pushed without any event kinds to take, so it declines and the message
    // moves on to the catcher.
    Catcher* FocusOfNewModal(bool takes) {
        ProbeModal* modal = Push("dialog");
        auto* catcher = new Catcher("field", takes);
        modal->AddChild(catcher, true);
        modal->SetFocusWindow(catcher);
        return catcher;
    }

    TScript* script = nullptr;
    lua_State* L = nullptr;
};

TEST_F(LuaMessageDeliveryTest, DeclinedByTheModalWindowTheFocusWindowGetsTheScriptsMessage) {
    Catcher* focus = FocusOfNewModal(true);
    TMessage* inner = new TMessage(TMessage::kUserMessageBase + 1, "from lua", nullptr);
    focus->GetParent()->DeliverMessage(Posted(inner));
    // The focus window sees the inner message, not the wrapper that was delivered.
    EXPECT_EQ(focus->got, inner);
    EXPECT_EQ(CallsOf("message"), Strings({"dialog:message 1001 from lua"}));
    // The wrapper is gone; the message goes with its Lua value.
    script->DoLuaString("collectgarbage()");
    EXPECT_EQ(ScriptMessages(), 0);
}

TEST_F(LuaMessageDeliveryTest, WrapperWithoutAMessageIsGivenAsIs) {
    Catcher* focus = FocusOfNewModal(true);
    lua_newtable(L);
    TLuaMessageWrapper* wrapper = new TLuaMessageWrapper(L);
    // An empty table holds no message to unwrap.
    focus->GetParent()->DeliverMessage(wrapper);
    EXPECT_EQ(focus->got, wrapper);
}

TEST_F(LuaMessageDeliveryTest, DeclinedByTheFocusWindowTheWrapperGoesToTheScript) {
    Catcher* focus = FocusOfNewModal(false);
    focus->GetParent()->DeliverMessage(Posted(new TMessage(TMessage::kButtonPress, "ok", nullptr)));
    // Checks the copied type rather than the pointer, since the wrapper has been passed on by now.
    EXPECT_EQ(focus->gotType, TMessage::kButtonPress);
    EXPECT_EQ(ScriptMessages(), 1);
}

TEST_F(LuaMessageDeliveryTest, GetMessageFromLuaReadsOnlyMessageValues) {
    TMessage* message = new TMessage(TMessage::kQuitNow, "", nullptr);
    TMessage::PushToLua(L, message);
    TLuaObjectWrapper holding(L);
    EXPECT_EQ(TWindowManager::GetMessageFromLua(&holding), message);
    EXPECT_EQ(GetMessageFromLua(&holding), message);
    for (const char* code : {"return {}", "return 5", "return nil"}) {
        // The loaded chunk is called for exactly one result, which the next wrapper takes from the
        // stack.
        luaL_loadstring(L, code);
        lua_call(L, 0, 1);
        TLuaObjectWrapper other(L);
        EXPECT_EQ(GetMessageFromLua(&other), nullptr) << code;
    }
    EXPECT_EQ(GetMessageFromLua(nullptr), nullptr);
    // An empty stack shows that each wrapper removed the value it was built from.
    EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace
}  // namespace test
}  // namespace KS50
