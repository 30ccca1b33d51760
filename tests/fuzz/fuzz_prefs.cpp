// The preferences database file as it lies in the player's folder, opened,
// read, written and committed as the game does; a damaged one is kept aside.
#include <unistd.h>

#include "FuzzInput.h"
#include "core/foundation/TPlatform.h"
#include "core/persist/TPrefsDB.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::TFuzzFolder& folder = fuzz::TFuzzFolder::Get();
    static const bool keyed = (KS50::TPlatform::SetConfig("encryptionkey", "prefskeyTEST"), true);
    (void)keyed;
    const std::string path = folder.Path("user/prefsdb.dat");
    // A damaged input is moved aside; each run starts with none there.
    for (const char* suffix : {"-journal", ".damaged", ".damaged-journal"}) unlink((path + suffix).c_str());
    fuzz::TFuzzFolder::Write(path, data, size);

    KS50::TPrefsDB prefs(true);
    const KS50::str aside = prefs.GetSetAsidePath();
    if (aside.byteLength() > 0 && access(aside.c_str(), F_OK) != 0)
        fuzz::Fail("the damaged file was not kept");
    prefs.GetStrPreference("volume", "5", -1);
    const int users = prefs.GetNumUsers();
    for (int user = 0; user < users && user < 4; ++user) prefs.GetStrPreference("name", "", user);
    prefs.GetStrPreference("name", "", -2);
    prefs.SetStrPreference("volume", "9", -1, true);
    prefs.SetStrPreference("name", "fuzz", users > 0 ? 0 : -2, false);
    prefs.SetCurrentUser(users > 1 ? 1 : 0);
    if (users > 2) prefs.DeleteUser(2);
    prefs.Commit();
    return 0;
}
