/*
 * Turns a Lua source file into stripped bytecode and hands it out as a shared asset. Compile asks
 * the asset manager for an existing result first. On a miss it loads the file into a temporary Lua
 * state, dumps the resulting function through Lua's own string.dump, closes the state and
 * registers the outcome. The creator function leads back into Compile, so scripts requested
 * through the asset manager take the same path.
 */
#include "core/lua/TScriptCode.h"

#include <cstring>
#include <lua.hpp>

#include "core/assets/TAssetManager.h"
#include "core/lua/LuaState.h"
#include "core/lua/ScriptLibraries.h"

namespace KS50 {

namespace {

// The stripped dump of the function on top of the scratch state; the C dump
// keeps debug information, string.dump(f, true) does not.
bool DumpStripped(lua_State* S, str& bytes) {
    // The stack goes from f to f, string, dump, then to dump, f and finally dump, f, true, which
    // is the function-then-arguments order lua_pcall expects.
    lua_getglobal(S, "string");
    lua_getfield(S, -1, "dump");
    lua_remove(S, -2);
    lua_insert(S, -2);
    lua_pushboolean(S, 1);
    if (lua_pcall(S, 2, 1, 0) != 0 || !lua_isstring(S, -1)) return false;
    // Bytecode can contain zero bytes, so the length comes from Lua and not from a terminator. The
    // bytes are copied here because the Lua string dies with the state that Compile closes.
    size_t size = 0;
    const char* dumped = lua_tolstring(S, -1, &size);
    bytes = str(dumped, static_cast<int>(size));
    return true;
}

boost::shared_ptr<TScriptCode> FindCompiled(TAssetManager* manager, const str& name) {
    if (!manager) return boost::shared_ptr<TScriptCode>();
    return TAsset::GetCast<TScriptCode>(manager->FindAsset(name));
}

boost::shared_ptr<TAsset> CreateScriptCode(const str& name) {
    return TScriptCode::Compile(name, str(), nullptr);
}

}  // namespace

TScriptCode::TScriptCode(const char* bytes, int size) : mBytes(bytes, size), mSize(size) {
    SetLoadState(kLoaded);
}

bool TScriptCode::IsKindOf(TClassIdFn id) const {
    return id == ClassIdOf<TScriptCode>() || TAsset::IsKindOf(id);
}

bool TScriptCode::IsKindOf(TClassIdInt id) const {
    return id == AsClassIdInt(ClassIdOf<TScriptCode>()) || TAsset::IsKindOf(id);
}

boost::shared_ptr<TScriptCode> TScriptCode::Compile(const str& fileName, const str& searchPath,
                                                    str* errorText) {
    if (fileName.byteLength() == 0) return boost::shared_ptr<TScriptCode>();

    // Options after "?" are not part of the file name.
    const char* bytes = fileName.c_str();
    // For "a.lua?x" the name becomes "a.lua". The cache is asked for the full text first and then
    // for the short name, which is the one used for registering.
    const char* question = std::strchr(bytes, '?');
    const str name = question ? str(bytes, static_cast<int>(question - bytes)) : fileName;

    TAssetManager* manager = TAssetManager::GetInstance();
    boost::shared_ptr<TScriptCode> code = FindCompiled(manager, fileName);
    if (!code && question) code = FindCompiled(manager, name);
    if (code) return code;

    lua_State* S = NewLuaState();
    if (!S) {
        if (errorText) *errorText = "not enough memory";
        return code;
    }
    // The package library is opened before its search path is set, and the string library supplies
    // the dump function that DumpStripped looks up.
    OpenLibrary(S, luaopen_package, LUA_LOADLIBNAME);
    OpenLibrary(S, luaopen_string, LUA_STRLIBNAME);
    SetPackagePathOf(S, searchPath.byteLength() > 0 ? searchPath : str(kDefaultPackagePath));

    if (LoadScriptFile(S, name) != 0) {
        if (errorText) {
            size_t size = 0;
            const char* message = lua_tolstring(S, -1, &size);
            *errorText = message ? str(message, static_cast<int>(size)) : str();
        }
    } else {
        str dumped;
        if (DumpStripped(S, dumped)) {
            code.reset(new TScriptCode(dumped.c_str(), dumped.byteLength()));
        } else if (errorText) {
            *errorText = str::sprintf("cannot compile %s", name.c_str());
        }
    }
    lua_close(S);

    // An empty result also replaces a stale entry, so a failed file is
    // compiled again next time.
    if (manager) manager->RegisterAsset(name, code, false);
    return code;
}

void RegisterScriptCodeCreator() { TAssetManager::RegisterCreator("lua", &CreateScriptCode); }

}  // namespace KS50
