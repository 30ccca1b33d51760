// The scene API's delayed statements. Every text put into a statement goes
// in as a quoted Lua string, so a name can neither end it early nor carry Lua
// of its own.

#include <cstdint>

#include "core/foundation/LogLine.h"
#include "engine/core/GameScript.h"
#include "engine/lo/SceneBindings.h"

using KS50::str;

namespace lantern_works {

namespace {

// Letters, digits, "_", "." and ":" only: a function name, a field or a
// method, and nothing else.
bool IsLuaName(const str& text) {
    if (text.byteLength() == 0) return false;
    for (const char* c = text.c_str(); *c; ++c) {
        const bool letter = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z');
        const bool digit = *c >= '0' && *c <= '9';
        if (!letter && !digit && *c != '_' && *c != '.' && *c != ':') return false;
    }
    return true;
}

str Call(const char* function, const str& argument) {
    return str(function) + "(" + QuoteLuaString(argument) + ")";
}

void DelayedLuaCall(ScriptHelper& helper, const str& statement, uint32_t delay) {
    helper.ScheduleLuaCall(statement, delay, str(), true);
}

void DelayedParametricLuaCall(ScriptHelper& helper, const str& function, const str& argument, uint32_t delay,
                              const str& context) {
    if (!IsLuaName(function)) {
        KS50::LogLine(str::sprintf("DelayedParametricLuaCall: \"%s\" is not a function name; call dropped",
                                   function.c_str())
                          .c_str());
        return;
    }
    helper.ScheduleLuaCall(Call(function.c_str(), argument), delay, context, true);
}

void DelaySetLOState(ScriptHelper& helper, const str& item, uint32_t state, uint32_t delay) {
    helper.ScheduleLuaCall(str::sprintf("SetLOState(%s,%u)", QuoteLuaString(item).c_str(), state), delay,
                           str(), true);
}

void DelayHandleAnimation(ScriptHelper& helper, const str& animation, const str& command, uint32_t delay) {
    helper.ScheduleLuaCall(str::sprintf("HandleAnimation(%s,%s)", QuoteLuaString(animation).c_str(),
                                        QuoteLuaString(command).c_str()),
                           delay, str(), true);
}

void DelayAddActiveTodoItem(ScriptHelper& helper, const str& name, uint32_t delay) {
    helper.ScheduleLuaCall(Call("AddActiveTodoItem", name), delay, str(), true);
}

// Only the zoom-in layer; the call counts on the HUD, which stays shown
// while zoom-ins open and close.
void DelayCloseZoomin(ScriptHelper& helper, uint32_t layer, uint32_t delay) {
    if (helper.IsRestoring() || !helper.IsActive() || layer != 3) return;
    helper.ScheduleLuaCall("CloseZoomin(3)", delay, "hud", true);
}

}  // namespace

void AddDelayBindings(ScriptHelper::Table& table) {
    table.Add("DelayCloseZoomin", &DelayCloseZoomin);
    table.Add("DelayShowGuide", &ScriptHelper::DelayShowGuide);
    table.Add("DelayedParametricLuaCall", &DelayedParametricLuaCall);
    table.Add("DelayedLuaCall", &DelayedLuaCall);
    table.Add("DelayedImportantParametricLuaCall", &DelayedParametricLuaCall);
    table.Add("DelayAddActiveTodoItem", &DelayAddActiveTodoItem);
    table.Add("DelayHandleAnimation", &DelayHandleAnimation);
    table.Add("DelaySetLOState", &DelaySetLOState);
}

}  // namespace lantern_works
