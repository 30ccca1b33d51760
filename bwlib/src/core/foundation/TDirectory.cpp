/*
 * Walks one folder through opendir and readdir, holding the stream until the entries run out or
 * the object is destroyed, whichever comes first. A null dir is the closed state that both Next
 * and the destructor test.
 */
#include "core/foundation/TDirectory.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

namespace KS50 {

struct TDirectory::TStream {
    DIR* dir;
    str path;
};

TDirectory::TDirectory(const str& path) : mStream(new TStream{opendir(path.c_str()), path}) {}

TDirectory::~TDirectory() {
    if (mStream->dir) closedir(mStream->dir);
    delete mStream;
}

bool TDirectory::Next(str& name, bool* isDirectory) {
    while (mStream->dir) {
        dirent* entry = readdir(mStream->dir);
        if (!entry) {
            closedir(mStream->dir);
            // Cleared so that later calls return false and the destructor does not close the
            // stream again.
            mStream->dir = nullptr;
            return false;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;

        bool folder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            // Some file systems leave the type out; lstat keeps links as links, as d_type would.
            str full = mStream->path;
            full += str("/");
            full += str(entry->d_name);
            struct stat info;
            folder = lstat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        // Skipped before either output is written, so both change only for an entry that is
        // returned.
        if (folder && !isDirectory) continue;
        if (isDirectory) *isDirectory = folder;
        name = str(entry->d_name);
        return true;
    }
    return false;
}

}  // namespace KS50
