/*
 * Prepares a Lua state for scripts: it opens the standard libraries, then replaces the functions
 * that load files, accept bytecode or print with versions that use the engine's own file and
 * console layers. The order matters, since the replacements patch tables and wrap globals that the
 * libraries must have created first. The Lua helper texts run last because they take functions
 * such as select and unpack from those globals. Module search, loadfile and dofile all end in
 * LoadScriptFile, so they share its rules for bytecode and "#" lines.
 */
#include "core/lua/ScriptLibraries.h"

#include <unistd.h>

#include <lua.hpp>

#include "core/files/TFile.h"
#include "core/foundation/ConsoleOutput.h"
#include "core/foundation/LogLine.h"
#include "core/lua/LuaBind.h"
#include "core/lua/LuaState.h"

namespace KS50 {

const char kDefaultPackagePath[] = "?.lua;scripts/?.lua;../?.lua;../../?.lua";

namespace {

// package.loaders[2]: finds "name" along package.path through the engine's
// files, so modules in packs load too.
int SearchModule(lua_State* L) {
    // With the default path, "ui.menu" becomes "ui/menu" and is tried as "ui/menu.lua", then
    // "scripts/ui/menu.lua", and so on. The first file that exists decides: it loads or raises an
    // error, and later templates are not tried. When none exists, the result is a text of all the
    // misses, which require adds to its own error message.
    const char* name = luaL_checkstring(L, 1);
    lua_getglobal(L, LUA_LOADLIBNAME);
    lua_getfield(L, -1, "path");
    const char* path = lua_tostring(L, -1);
    if (!path) return luaL_error(L, "'package.path' must be a string");
    const char* fileName = luaL_gsub(L, name, ".", "/");
    luaL_Buffer misses;
    luaL_buffinit(L, &misses);
    for (const char* start = path; *start;) {
        const char* end = start;
        while (*end && *end != ';') ++end;
        // Empty templates, as between the semicolons of "a;;b", are skipped.
        if (end > start) {
            lua_pushlstring(L, start, static_cast<size_t>(end - start));
            const char* candidate = luaL_gsub(L, lua_tostring(L, -1), "?", fileName);
            lua_remove(L, -2);
            if (FileExists(candidate)) {
                if (LoadScriptFile(L, candidate) != 0) {
                    return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s",
                                      lua_tostring(L, 1), candidate, lua_tostring(L, -1));
                }
                return 1;
            }
            // The candidate pointer belongs to a string on the stack, so the message is built
            // before that string is removed. The buffer may keep pieces of its own on the stack,
            // so each round has to leave the stack as it found it; luaL_addvalue pops the message.
            lua_pushfstring(L, "\n\tno file '%s'", candidate);
            lua_remove(L, -2);
            luaL_addvalue(&misses);
        }
        start = *end ? end + 1 : end;
    }
    luaL_pushresult(&misses);
    return 1;
}

// A failed load answers nil and the message instead of raising; the insert moves nil below the
// message that LoadScriptFile left on top. A missing name is still an argument error.
int LoadFile(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    if (LoadScriptFile(L, name) == 0) return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

// load and loadstring: the library's load (upvalue 1) in text mode.
int LoadText(lua_State* L) {
    // Keeps just the chunk and its name, filling in nil for a missing one, so a mode or
    // environment given by the script is dropped. The call then sees load(chunk, name, "t"), which
    // refuses bytecode.
    lua_settop(L, 2);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_pushliteral(L, "t");
    lua_call(L, 3, LUA_MULTRET);
    return lua_gettop(L);
}

// A Lua dofile, so that a file it runs may wait: the chunk is called from
// Lua, not through lua_call.
const char kDoFile[] =
    "local loadfile, error = ...\n"
    "return function(name)\n"
    "  local chunk, message = loadfile(name)\n"
    "  if not chunk then error(message, 0) end\n"
    "  return chunk()\n"
    "end\n";

void InstallFileFunctions(lua_State* L) {
    lua_pushcfunction(L, &LoadFile);
    lua_setglobal(L, "loadfile");

    // The chunk receives loadfile and error as arguments and keeps them as upvalues, so scripts
    // that later replace those globals do not change dofile.
    luaL_loadbuffer(L, kDoFile, sizeof(kDoFile) - 1, "=dofile");
    lua_pushcfunction(L, &LoadFile);
    lua_getglobal(L, "error");
    lua_call(L, 2, 1);
    lua_setglobal(L, "dofile");

    // The library's load is fetched before its global is overwritten. It is duplicated because
    // each lua_pushcclosure pops one value as the upvalue of its closure.
    lua_getglobal(L, "load");
    lua_pushvalue(L, -1);
    lua_pushcclosure(L, &LoadText, 1);
    lua_setglobal(L, "load");
    lua_pushcclosure(L, &LoadText, 1);
    lua_setglobal(L, "loadstring");
}

void SecurePackage(lua_State* L) {
    lua_getglobal(L, LUA_LOADLIBNAME);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushnil(L);
    lua_setfield(L, -2, "loadlib");
    lua_pushliteral(L, "");
    lua_setfield(L, -2, "cpath");
    lua_getfield(L, -1, "loaders");
    if (lua_istable(L, -1)) {
        // Slot 1, the package.preload lookup, stays. Slot 2 becomes the engine's search, and the
        // loaders for C libraries behind it are removed.
        lua_pushcfunction(L, &SearchModule);
        lua_rawseti(L, -2, 2);
        // Clearing from the end keeps the array without holes: of four loaders, slot 4 goes first,
        // then slot 3.
        for (int i = static_cast<int>(lua_objlen(L, -1)); i > 2; --i) {
            lua_pushnil(L);
            lua_rawseti(L, -2, i);
        }
    }
    lua_pop(L, 2);
}

int Alert(lua_State* L) {
    // Without arguments a nil is pushed so that index -1 is valid; the log then names a nil value.
    if (lua_gettop(L) == 0) lua_pushnil(L);
    const char* text = lua_tostring(L, -1);
    if (text) {
        LogLine(str::sprintf("Lua error: %s", text));
    } else {
        LogLine(str::sprintf("Lua error: (error object is a %s value)", luaL_typename(L, -1)));
    }
    return 0;
}

void IgnoreDebugText(const str&) {}

// The base library's print, written through the console's own writer: the C
// library's buffered standard output would wait for a reader that may never
// come.
int Print(lua_State* L) {
    const int count = lua_gettop(L);
    // Every argument adds a text and all but the first a tab, besides tostring, the line break and
    // the two slots of a running call. Three arguments end with 7 values, within the 9 reserved.
    luaL_checkstack(L, 2 * count + 3, "too many values to print");
    lua_getglobal(L, "tostring");
    const int tostring = count + 1;
    for (int i = 1; i <= count; ++i) {
        if (i > 1) lua_pushliteral(L, "\t");
        lua_pushvalue(L, tostring);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        if (!lua_tostring(L, -1)) return luaL_error(L, "'tostring' must return a string to 'print'");
    }
    lua_pushliteral(L, "\n");
    // Joins all that lies above tostring: for two arguments tostring is at 3 and the top at 7, so
    // 4 pieces become one line. It is then written by length, so zero bytes inside it do not end
    // it early.
    lua_concat(L, lua_gettop(L) - tostring);
    size_t length = 0;
    const char* line = lua_tolstring(L, -1, &length);
    WriteConsole(STDOUT_FILENO, line, length);
    return 0;
}

int ToParams(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    const int count = static_cast<int>(lua_objlen(L, 1));
    luaL_checkstack(L, count, "too many values to unpack");
    // Raw reads bypass an __index metamethod, and the values end up on top in order, as the
    // results.
    for (int i = 1; i <= count; ++i) lua_rawgeti(L, 1, i);
    return count;
}

// The two functions call each other, with the indent growing by 2 per level. Dumptable starts at
// 2, so levels at 2 to 10 are printed and 12 gives "...", which also ends the recursion for a
// table that contains itself. DebugOut is looked up at the time of the call, so replacing that
// global redirects the dump.
const char kDumpTable[] =
    "function _Internal_DumpEntry(key, value, indent)\n"
    "  local pad = string.rep(' ', indent)\n"
    "  local text = pad .. tostring(key) .. ' -> '\n"
    "  if type(value) == 'table' then\n"
    "    return text .. '{\\n' .. _Internal_DumpTable(value, indent + 2) .. pad .. '}\\n'\n"
    "  end\n"
    "  return text .. tostring(value) .. '\\n\\n'\n"
    "end\n"
    "function _Internal_DumpTable(t, indent)\n"
    "  indent = indent or 0\n"
    "  if indent > 10 then return string.rep(' ', indent) .. '...\\n' end\n"
    "  local parts = {}\n"
    "  local function add(key, value) parts[#parts + 1] = _Internal_DumpEntry(key, value, indent) end\n"
    "  table.foreach(t, add)\n"
    "  return table.concat(parts)\n"
    "end\n"
    "function Dumptable(t)\n"
    "  DebugOut('Dump Table: \\n' .. _Internal_DumpTable(t, 2))\n"
    "end\n"
    "DumpTable = Dumptable\n";

// The argument count is kept, so nils among the arguments survive.
const char kGetClosure[] =
    "local select, unpack = select, unpack\n"
    "function GetClosure(f, ...)\n"
    "  local count = select('#', ...)\n"
    "  local arguments = { ... }\n"
    "  return function() return f(unpack(arguments, 1, count)) end\n"
    "end\n";

// Errors are logged and popped, so one failing helper text neither stops the setup nor leaves a
// value behind.
void RunText(lua_State* L, const char* text, size_t length, const char* chunkName) {
    if (luaL_loadbuffer(L, text, length, chunkName) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
        LogLine(str::sprintf("Lua error: %s", lua_tostring(L, -1)));
        lua_pop(L, 1);
    }
}

}  // namespace

// The opener runs through lua_call, as Lua expects of library openers, with the name as its
// argument. The call is unprotected, so an error passes on to the caller.
void OpenLibrary(lua_State* L, lua_CFunction opener, const char* name) {
    lua_pushcfunction(L, opener);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

void SetPackagePathOf(lua_State* L, const str& path) {
    lua_getglobal(L, LUA_LOADLIBNAME);
    if (lua_istable(L, -1)) {
        lua_pushlstring(L, path.c_str(), static_cast<size_t>(path.byteLength()));
        lua_setfield(L, -2, "path");
    }
    lua_pop(L, 1);
}

void OpenScriptLibraries(lua_State* L) {
    lua_checkstack(L, 8);
    const int top = lua_gettop(L);
    OpenLibrary(L, luaopen_base, "");
    OpenLibrary(L, luaopen_package, LUA_LOADLIBNAME);
    OpenLibrary(L, luaopen_table, LUA_TABLIBNAME);
    OpenLibrary(L, luaopen_string, LUA_STRLIBNAME);
    if (!IsJitDisabled()) OpenLibrary(L, luaopen_jit, LUA_JITLIBNAME);

    SecurePackage(L);
    InstallFileFunctions(L);

    lua_pushcfunction(L, &Print);
    lua_setglobal(L, "print");
    lua_pushcfunction(L, &Alert);
    lua_setglobal(L, "_ALERT");
    // Scripts may call DebugOut freely; this binding reads the text and drops it.
    BindFunction(L, "DebugOut", &IgnoreDebugText);
    lua_pushcfunction(L, &ToParams);
    lua_setglobal(L, "toparams");
    RunText(L, kDumpTable, sizeof(kDumpTable) - 1, "DumpTable");
    RunText(L, kGetClosure, sizeof(kGetClosure) - 1, "GetClosure");
    lua_settop(L, top);
}

}  // namespace KS50
