// The preferences database file as it lies in the player's folder, opened,
// read, written and committed as the game does; a damaged one is kept aside.
#include <sys/stat.h>
#include <unistd.h>

#include "FuzzInput.h"
#include "core/foundation/TPlatform.h"
#include "core/persist/TPrefsDB.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::TFuzzFolder& folder = fuzz::TFuzzFolder::Get();
    static const bool keyed = (KS50::TPlatform::SetConfig("encryptionkey", "prefskeyTEST"), true);
    (void)keyed;
    const std::string path = folder.Path("user/prefsdb.dat");
    // A damaged input is moved aside with its journals; each run starts with none there.
    for (const char* suffix : {"-journal", "-wal", "-shm", ".damaged", ".damaged-journal", ".damaged-wal",
                               ".damaged-shm"})
        unlink((path + suffix).c_str());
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
    // Whatever the input, the place holds the game's file or nothing, never a blocker.
    struct stat info;
    if (!prefs.CannotKeep() && lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        fuzz::Fail("the database's place holds no regular file");
    return 0;
}
