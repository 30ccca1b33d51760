#include "engine/core/GameScript.h"

#include "core/lua/TScript.h"

namespace lantern_works {

namespace {
KS50::TScript* sScript = nullptr;
}

KS50::TScript* GetGameScript() { return sScript; }

KS50::TScript* SetGameScript(KS50::TScript* script) {
    KS50::TScript* previous = sScript;
    sScript = script;
    return previous;
}

}  // namespace lantern_works
