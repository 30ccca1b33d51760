#pragma once

#include <boost/shared_ptr.hpp>

#include "core/assets/TAsset.h"
#include "core/foundation/str.h"

namespace KS50 {

// A script file compiled once into stripped bytecode and shared through the
// asset cache, so every state that runs the file starts from the bytes.
// Complete when constructed; it never touches a Lua state afterwards.
class TScriptCode : public TAsset {
public:
    KS50_CLASS_ID

    // Copies the bytes.
    TScriptCode(const char* bytes, int size);

    const char* GetClassName() const override { return "TScriptCode"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override;
    void Unload() override {}
    void Reload() override {}
    bool DoLoad() override { return false; }

    // The chunk, to load with luaL_loadbuffer under the file name.
    const char* GetBytes() const { return mBytes.c_str(); }
    int GetSize() const { return mSize; }

    // The compiled file, from the cache while someone holds it, else compiled
    // now in a scratch state (nothing runs) and cached under the name without
    // its options. Empty for an empty name, a missing file or a syntax error,
    // whose message goes to errorText when given; nothing is logged. An empty
    // searchPath is the default package path.
    static boost::shared_ptr<TScriptCode> Compile(const str& fileName, const str& searchPath, str* errorText);

private:
    str mBytes;
    int mSize;
};

// The asset manager's creator for ".lua" names.
void RegisterScriptCodeCreator();

}  // namespace KS50
