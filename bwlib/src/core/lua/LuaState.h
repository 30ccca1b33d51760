#pragma once

#include <cstddef>

#include "core/foundation/str.h"

struct lua_State;

namespace KS50 {

// A new Lua state whose memory comes from malloc and free, so that memory
// checkers see every Lua allocation. An unprotected error logs its message
// before the process ends. Null when out of memory.
lua_State* NewLuaState();

// Loads a chunk compiled into the program by ks50_embed_lua (cmake/EmbedLua.cmake)
// under the given chunk name. Leaves the function, or the error message, on
// top; answers the load status.
int LoadEmbeddedChunk(lua_State* L, const unsigned char* bytes, size_t size, const char* chunkName);

// Loads a script file through the engine's file layer (data folder, packs,
// roots) under the chunk name "@" + fileName, skipping a first line that
// starts with "#". Leaves the function, or the error message, on top;
// answers the load status.
int LoadScriptFile(lua_State* L, const str& fileName);

// "bt" for data names (the data folder and packs), "t" for every name with a
// root or a raw path: LuaJIT does not verify bytecode, so only the game's own
// data may hold it.
const char* ScriptLoadMode(const str& fileName);

// The boolean setting "nojit", read once and kept.
bool IsJitDisabled();
// Switches the JIT compiler off for the whole VM of L; nothing for null.
void DisableJit(lua_State* L);
// Forgets the kept "nojit" value, so that a test can change the setting.
void ResetJitSettingForTests();

// The main state of the VM that L belongs to, found through the root script
// in "_SCRIPT"; L itself when no script owns the VM.
lua_State* RootStateOf(lua_State* L);
// Where the host runs its loads and protected calls for L: L itself, or the
// root state while L is a suspended coroutine (a failed call on a suspended
// coroutine's stack would keep it from ever resuming).
lua_State* CallStateFor(lua_State* L);

}  // namespace KS50
