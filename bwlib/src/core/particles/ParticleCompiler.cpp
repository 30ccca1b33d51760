// The compiler of particle statements: value trees from the description
// language become instructions in the system's scratch list, in post-order.

#include <algorithm>
#include <lua.hpp>

#include "core/lua/LuaBind.h"
#include "core/lua/TScript.h"
#include "core/particles/ParticleLuaBindings.h"
#include "core/particles/TLuaParticleSystem.h"

namespace KS50 {

namespace {

// Widths from Lua: whole numbers 0..255, 0 for anything else.
uint8_t WidthAt(lua_State* L, int table, int i) {
    // The value is read at the top of the Lua stack and popped again, so the caller's indices stay
    // valid.
    lua_rawgeti(L, table, i);
    const int64_t width = lua_isnumber(L, -1) ? LuaBinding::ToInteger(lua_tonumber(L, -1)) : 0;
    lua_pop(L, 1);
    // Clamping comes before the narrowing: 300 becomes 255 and -3 becomes 0, where a bare cast
    // would wrap them.
    return uint8_t(std::clamp<int64_t>(width, 0, 255));
}

// Wraps a literal in an FPush instruction; T fixes how many floats it stands for, from a single
// float up to a TVec4.
template <class T>
TLuaParticleSystem::PInstruction Constant(const T& value) {
    TLuaParticleSystem::PInstruction instruction;
    instruction.function.reset(new FPush<T>(value));
    return instruction;
}

// lua_tonumber gives 0 for a non-number, but the caller has already tested the elements.
float NumberAt(lua_State* L, int table, int i) {
    lua_rawgeti(L, table, i);
    const float value = float(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return value;
}

}  // namespace

// Appends the instructions for one value to mScratch and returns its width in floats to Lua, where
// 0 marks a value that could not be compiled. A number or member becomes one instruction; a
// command table first has its operands compiled, so the sum of 1 and 2 becomes push 1, push 2,
// add.
int TLuaParticleSystem::CompileParam(lua_State* L) {
    // Fixes the argument at index 1 and turns a missing one into nil, which ends in the width 0
    // below.
    lua_settop(L, 1);
    lua_checkstack(L, 6);
    const int type = lua_type(L, 1);
    // Strings that Lua can read as numbers are accepted as well: "0.5" compiles to the scalar 0.5.
    if (type == LUA_TNUMBER || (type == LUA_TSTRING && lua_isnumber(L, 1))) {
        mScratch.push_back(Constant(float(lua_tonumber(L, 1))));
        lua_pushnumber(L, 1);
        return 1;
    }
    if (type == LUA_TUSERDATA) {
        ParticleMember member;
        // Userdata that is not a particle member adds no instruction.
        if (!ReadParticleMember(L, 1, &member)) {
            lua_pushnumber(L, 0);
            return 1;
        }
        PInstruction instruction;
        instruction.function.reset(new FGetParticleParam(member));
        mScratch.push_back(instruction);
        lua_pushnumber(L, member.GetWidth());
        return 1;
    }
    if (type != LUA_TTABLE) {
        lua_pushnumber(L, 0);
        return 1;
    }

    // The scan stops at the first element that is not a number. An empty table passes it with
    // length 0.
    const int length = int(lua_objlen(L, 1));
    bool onlyNumbers = true;
    for (int i = 1; i <= length && onlyNumbers; ++i) {
        lua_rawgeti(L, 1, i);
        onlyNumbers = lua_isnumber(L, -1) != 0;
        lua_pop(L, 1);
    }
    lua_pushliteral(L, "cmd");
    // A raw read, so an __index metamethod on the value table does not run.
    lua_rawget(L, 1);
    if (lua_isnil(L, -1) && onlyNumbers) {
        lua_pop(L, 1);
        // One number is the scalar that "Value" makes.
        switch (length) {
            case 1:
                mScratch.push_back(Constant(NumberAt(L, 1, 1)));
                break;
            case 2:
                mScratch.push_back(Constant(TVec2(NumberAt(L, 1, 1), NumberAt(L, 1, 2))));
                break;
            case 3:
                mScratch.push_back(Constant(TVec3(NumberAt(L, 1, 1), NumberAt(L, 1, 2), NumberAt(L, 1, 3))));
                break;
            case 4:
                mScratch.push_back(Constant(
                    TVec4(NumberAt(L, 1, 1), NumberAt(L, 1, 2), NumberAt(L, 1, 3), NumberAt(L, 1, 4))));
                break;
            // An empty table or one with more than four numbers adds no instruction and returns no
            // value at all.
            default:
                return 0;
        }
        lua_pushnumber(L, length);
        return 1;
    }

    size_t textLength = 0;
    const char* text = lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER
                           ? lua_tolstring(L, -1, &textLength)
                           : nullptr;
    str command = text ? str(text, int(textLength)) : str();
    lua_pop(L, 1);
    if (command.byteLength() > 0) {
        lua_pushliteral(L, "params");
        lua_rawget(L, 1);
    } else {
        // A table without a command that holds more than plain numbers is its own operand list:
        // {1, fAge()} compiles both elements and joins them with fVec.
        command = "fVec";
        lua_pushvalue(L, 1);
    }
    // Absolute index of the operand table, which stays valid while the call below pushes and pops.
    const int operands = lua_gettop(L);
    // Operands first, so the node's instruction follows theirs.
    lua_getglobal(L, "CompileParameters");
    lua_pushvalue(L, operands);
    lua_call(L, 1, 1);
    const int widths = lua_gettop(L);

    PInstruction instruction;
    const int count = lua_istable(L, operands) ? int(lua_objlen(L, operands)) : 0;
    // The count is stored in one byte, hence the cap at 255.
    instruction.operandCount = uint8_t(std::min(count, 255));
    if (instruction.operandCount > 3) {
        instruction.operandWidths = mWidthPool + mWidthPoolFill;
        mWidthPoolFill = uint8_t(mWidthPoolFill + instruction.operandCount);
    }
    // Without a table of widths from CompileParameters, the operands are recorded with width 0.
    const bool haveWidths = lua_istable(L, widths);
    for (int j = 0; j < instruction.operandCount; ++j)
        instruction.operandWidths[j] = haveWidths ? WidthAt(L, widths, j + 1) : 0;

    instruction.function = CreateFunction(command);
    if (!instruction.function) {
        // The statement would leave its operands to the next instruction.
        mDropStatement = true;
        lua_pushnumber(L, 0);
        return 1;
    }
    // Computed from the operand widths, so it can be known only once the operands are compiled.
    // The enclosing node receives it as one of its own operand widths.
    const uint8_t width =
        instruction.function->GetValueCount(instruction.operandCount, instruction.operandWidths);
    mScratch.push_back(instruction);
    lua_pushnumber(L, width);
    return 1;
}

// Stores the creator and defines a Lua function of the same name, so that fAge() in a description
// becomes CreateValue('fAge',{...}). The name is pasted into Lua source and must therefore be a
// valid identifier. Registering a name again replaces its creator.
void TLuaParticleSystem::RegisterFunctionType(const str& name, TParticleFunctionCreator creator) {
    mCreators[name] = creator;
    mScript->DoLuaString(
        str::sprintf("function %s(...) return CreateValue('%s',{...}); end", name.c_str(), name.c_str()));
}

boost::shared_ptr<TParticleFunction> TLuaParticleSystem::CreateFunction(const str& name) {
    const auto found = mCreators.find(name);
    // The creator makes a new object for this instruction, and the shared pointer takes ownership
    // of it.
    if (found != mCreators.end()) return boost::shared_ptr<TParticleFunction>(found->second());
    // The name goes to _ALERT as a value, whatever characters it holds.
    lua_State* L = mScript->GetRootState();
    // The saved top is restored at the end, which also removes the error value that lua_pcall
    // leaves if _ALERT is missing or fails.
    const int top = lua_gettop(L);
    lua_checkstack(L, 2);
    lua_getglobal(L, "_ALERT");
    const str message = str::sprintf("Type not found: %s", name.c_str());
    lua_pushlstring(L, message.c_str(), size_t(message.byteLength()));
    lua_pcall(L, 1, 0, 0);
    lua_settop(L, top);
    return boost::shared_ptr<TParticleFunction>();
}

}  // namespace KS50
