#pragma once

#include <lua.hpp>

#include "core/foundation/str.h"

namespace KS50 {

// Where scripts look for modules and files.
extern const char kDefaultPackagePath[];

// Opens one standard library under its name, as the engine opens them all.
void OpenLibrary(lua_State* L, lua_CFunction opener, const char* name);

// Writes package.path (a field write, so any character may appear in it).
void SetPackagePathOf(lua_State* L, const str& path);

// Opens the libraries scripts may use (base with coroutine, package, table,
// string, and jit unless "nojit" is set) and the engine's globals: _ALERT,
// DebugOut, toparams, the table dumper and GetClosure. print writes to
// standard output as far as it takes the line without waiting (WriteConsole).
//
// Scripts get no native code and no bytecode from outside the game's data:
// package.loadlib is gone, package.cpath is empty and only the preload and
// Lua searchers remain; require, loadfile and dofile read through the
// engine's files, and load and loadstring take text only. Opening again (a
// coroutine script does, into the shared globals) applies all of it again.
void OpenScriptLibraries(lua_State* L);

}  // namespace KS50
