#include "core/foundation/TPlatform.h"
#include "core/persist/TCipher.h"

namespace KS50 {

void TPlatform::UpdateCheatMode() {
    const str code = GetConfig("cheatcode");
    const str key = GetConfig("encryptionkey");
    bool on = false;
    if (code.byteLength() > 0 && key.byteLength() > 0) {
        // A code enciphered under another key deciphers to garbage, often
        // empty, which must not match a machine identifier not stored yet.
        const str deciphered = TCipher(key).DecryptString(code);
        on = deciphered.byteLength() > 0 && deciphered == GetConfig("computerid");
    }
    SetConfig("cheatmode", str(on ? "1" : "0"));
}

}  // namespace KS50
