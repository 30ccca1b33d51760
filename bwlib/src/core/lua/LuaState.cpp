/*
 * Creates Lua states on the C heap, loads chunks from memory or from engine files, and switches
 * the JIT compiler off. The loaders leave a function or a message on the stack and answer a
 * status, which tells the caller which of the two it got. The "nojit" answer is kept in one atomic
 * that all threads share.
 */
#include "core/lua/LuaState.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <lua.hpp>
#include <string>

#include "core/files/TFile.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/TPlatform.h"

namespace KS50 {

namespace {

// Lua frees a block by asking for size 0 and expects null back. Growing and first allocation share
// one path, because realloc of a null block acts as malloc.
void* Allocate(void*, void* block, size_t, size_t size) {
    if (size == 0) {
        std::free(block);
        return nullptr;
    }
    return std::realloc(block, size);
}

int Panic(lua_State* L) {
    const char* message = lua_tostring(L, -1);
    LogLine(str::sprintf("Lua panic: unprotected error: %s", message ? message : "(no message)"));
    return 0;
}

// -1 until "nojit" has been read.
std::atomic<int> gJitDisabled{-1};

}  // namespace

lua_State* NewLuaState() {
    lua_State* L = lua_newstate(&Allocate, nullptr);
    if (L) lua_atpanic(L, &Panic);
    return L;
}

int LoadEmbeddedChunk(lua_State* L, const unsigned char* bytes, size_t size, const char* chunkName) {
    return luaL_loadbufferx(L, reinterpret_cast<const char*>(bytes), size, chunkName, "b");
}

const char* ScriptLoadMode(const str& fileName) { return std::strchr(fileName.c_str(), ':') ? "t" : "bt"; }

int LoadScriptFile(lua_State* L, const str& fileName) {
    TFile file;
    if (!file.Open(fileName, kFileRead)) {
        lua_pushfstring(L, "cannot open %s", fileName.c_str());
        return LUA_ERRFILE;
    }
    const long length = file.GetLength();
    if (length < 0 || length > INT_MAX) {
        lua_pushfstring(L, "cannot read %s", fileName.c_str());
        return LUA_ERRFILE;
    }
    std::string bytes(static_cast<size_t>(length), '\0');
    const int got = length > 0 ? file.Read(&bytes[0], static_cast<int>(length)) : 0;
    // A read may bring fewer bytes than asked for; the cut keeps the zero padding away from the
    // parser.
    bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
    file.Close();

    // A "#!" line is skipped; its line break stays so that line numbers
    // count from the file's first line, unless bytecode follows it.
    size_t start = 0;
    if (!bytes.empty() && bytes[0] == '#') {
        start = bytes.find('\n');
        if (start == std::string::npos) {
            start = bytes.size();
        } else if (start + 1 < bytes.size() && bytes[start + 1] == LUA_SIGNATURE[0]) {
            ++start;
        }
    }
    const str chunkName = str("@") + fileName;
    return luaL_loadbufferx(L, bytes.data() + start, bytes.size() - start, chunkName.c_str(),
                            ScriptLoadMode(fileName));
}

bool IsJitDisabled() {
    int disabled = gJitDisabled.load();
    if (disabled < 0) {
        disabled = GetBoolSetting("nojit") ? 1 : 0;
        gJitDisabled.store(disabled);
    }
    return disabled == 1;
}

void ResetJitSettingForTests() { gJitDisabled.store(-1); }

void DisableJit(lua_State* L) {
    if (!L) return;
    lua_State* W = CallStateFor(L);
    const int top = lua_gettop(W);
    lua_getglobal(W, "jit");
    const bool library = lua_istable(W, -1);
    lua_settop(W, top);
    // A state opened while "nojit" is set has no jit library, so it takes the C call below instead
    // of the script.
    if (library) {
        static const char kOff[] = "jit.off()";
        if (luaL_loadbuffer(W, kOff, sizeof(kOff) - 1, "Disabling LuaJIT because I don't trust it") == 0) {
            lua_pcall(W, 0, 0, 0);
        }
        lua_settop(W, top);
    } else {
        luaJIT_setmode(W, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
    }
}

lua_State* CallStateFor(lua_State* L) { return lua_status(L) == LUA_YIELD ? RootStateOf(L) : L; }

}  // namespace KS50
