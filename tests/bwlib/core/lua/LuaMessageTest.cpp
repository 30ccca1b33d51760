/*
 * Checks how messages travel between C++ and Lua: pushed as userdata, passed through bound
 * functions and held by a wrapper. The fixture installs the message metatable in its script before
 * each test, since scripts read the fields and Lua deletes the message through it. A pushed
 * message therefore belongs to Lua, and the tests do not delete it.
 */
#include <memory>

#include "core/foundation/TMessage.h"
#include "core/lua/LuaBind.h"
#include "core/lua/TLuaMessageWrapper.h"
#include "core/winscript/TWindowScript.h"
#include "tests/bwlib/core/lua/LuaTestKit.h"

using namespace KS50;

namespace {

// Makes a new message for each call, as each one ends up owned by its own Lua value. The expected
// type 1005 is the user base of 1000 plus 5.
TMessage* MakeMessage() { return new TMessage(TMessage::kUserMessageBase + 5, "custom", nullptr); }

}  // namespace

class LuaMessageTest : public LuaTest {
protected:
    // The script is a member and so exists before SetUp runs. The metatable belongs to one Lua
    // state, so it has to go into this script's.
    void SetUp() override {
        LuaTest::SetUp();
        TWindowScript::InstallMessageMetatable(mScript.GetState());
    }
    TScript mScript;
};

TEST_F(LuaMessageTest, ScriptsReadPushedMessagesAndBindingsPassThem) {
    lua_State* L = mScript.GetState();
    TMessage::PushToLua(L, MakeMessage());
    lua_setglobal(L, "message");
    EXPECT_EQ(Eval(mScript, "result = message.type .. ' ' .. message.name .. ' ' .. tostring(message.other)"),
              "1005 custom nil");

    BindFunction(L, "Make", &MakeMessage);
    struct TEcho {
        static const char* NameOf(TMessage* message) { return message ? message->GetName().c_str() : "none"; }
    };
    BindFunction(L, "NameOf", &TEcho::NameOf);
    // A table, a number and an absent argument all reach the bound function as a null pointer, not
    // as a Lua error.
    EXPECT_EQ(
        Eval(mScript, "result = NameOf(Make()) .. ' ' .. NameOf({}) .. ' ' .. NameOf(3) .. ' ' .. NameOf()"),
        "custom none none none");
}

TEST_F(LuaMessageTest, ReaderAcceptsOnlyMessageUserdata) {
    lua_State* L = mScript.GetState();
    // Fills four slots with a nil, a number, a table and a userdata. The userdata has a message's
    // shape, one non-null pointer, but no metatable, so checking the type or size alone would
    // accept it.
    lua_pushnil(L);
    lua_pushnumber(L, 1);
    lua_newtable(L);
    *static_cast<void**>(lua_newuserdata(L, sizeof(void*))) = L;
    // Index 5 lies above the top of the stack and must answer null as well.
    for (int index = 1; index <= 5; ++index) EXPECT_EQ(TMessage::ReadFromLua(L, index), nullptr) << index;
    lua_settop(L, 0);
}

TEST_F(LuaMessageTest, WrapperCopiesTheMessageAndKeepsItsValue) {
    lua_State* L = mScript.GetState();
    // The window is just the address of an int, so it may be compared but not used as a window.
    int someWindow = 0;
    auto* window = reinterpret_cast<TWindow*>(&someWindow);
    TMessage::PushToLua(L, new TMessage(TMessage::kButtonPress, "ok", window));
    std::unique_ptr<TLuaMessageWrapper> wrapper(new TLuaMessageWrapper(L));
    // The constructor takes the message value off the stack.
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(wrapper->GetType(), TMessage::kButtonPress);
    EXPECT_STREQ(wrapper->GetName().c_str(), "ok");
    EXPECT_EQ(wrapper->GetWindow(), window);
    EXPECT_STREQ(wrapper->GetClassName(), "TLuaMessageWrapper");

    // The value stays alive until the wrapper goes; then __gc deletes the message.
    mScript.DoLuaString("collectgarbage()");
    wrapper->GetLuaMessage().Push(L);
    EXPECT_EQ(TMessage::ReadFromLua(L, -1)->GetType(), TMessage::kButtonPress);
    lua_pop(L, 1);
    wrapper.reset();
    mScript.DoLuaString("collectgarbage()");

    // A value that holds no message gives an empty kind-0 message.
    lua_newtable(L);
    TLuaMessageWrapper fromTable(L);
    EXPECT_EQ(fromTable.GetType(), TMessage::kGeneric);
    EXPECT_EQ(fromTable.GetWindow(), nullptr);
}

// IsKindOf takes a class id as a function or as the int made from it. The wrapper answers to the
// message id in both forms but to its own id in function form alone, so code that asks by int sees
// it as a message.
TEST_F(LuaMessageTest, WrapperIsKindOfItselfAndOfMessage) {
    lua_State* L = mScript.GetState();
    TMessage::PushToLua(L, MakeMessage());
    TLuaMessageWrapper wrapper(L);
    TMessage plain(0, "", nullptr);
    const TClassIdFn wrapperId = ClassIdOf<TLuaMessageWrapper>();
    const TClassIdFn messageId = ClassIdOf<TMessage>();
    EXPECT_TRUE(wrapper.IsKindOf(wrapperId));
    EXPECT_TRUE(wrapper.IsKindOf(messageId));
    EXPECT_FALSE(wrapper.IsKindOf(AsClassIdInt(wrapperId)));
    EXPECT_TRUE(wrapper.IsKindOf(AsClassIdInt(messageId)));
    EXPECT_FALSE(plain.IsKindOf(wrapperId));
    EXPECT_FALSE(plain.IsKindOf(AsClassIdInt(wrapperId)));
}
