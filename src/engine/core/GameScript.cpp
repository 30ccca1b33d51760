#include "engine/core/GameScript.h"

#include "core/foundation/TPlatform.h"
#include "core/window/TWindowManager.h"
#include "core/winscript/TWindowScript.h"

namespace lantern_works {

KS50::TScript* GetGameScript() {
    KS50::TPlatform* platform = KS50::TPlatform::GetInstance();
    KS50::TWindowManager* manager = platform ? platform->GetWindowManager() : nullptr;
    return manager ? manager->GetScript() : nullptr;
}

}  // namespace lantern_works
