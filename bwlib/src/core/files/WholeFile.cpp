#include "core/files/WholeFile.h"

#include <sys/stat.h>

#include "core/files/TFile.h"
#include "core/files/TFileLocation.h"
#include "core/foundation/LogLine.h"

namespace KS50 {

namespace {

TWholeFile RefuseOverLimit(const str& name, long limit) {
    LogLine(str::getFormatted("The file \"%1%\" holds more than %2% bytes and is not read.", name,
                              static_cast<int>(limit)));
    return TWholeFile::kRefused;
}

}  // namespace

TWholeFile CheckDiskFile(const str& path, long limit, long* size) {
    if (size) *size = 0;
    struct stat info;
    if (path.byteLength() == 0 || stat(path.c_str(), &info) != 0) return TWholeFile::kMissing;
    // A pipe or a device would block the reader or never end.
    if (!S_ISREG(info.st_mode)) {
        LogLine(str::getFormatted("The file \"%1%\" is not a regular file and is not read.", path));
        return TWholeFile::kRefused;
    }
    if (info.st_size > limit) return RefuseOverLimit(path, limit);
    if (size) *size = static_cast<long>(info.st_size);
    return TWholeFile::kRead;
}

TWholeFile ReadWholeFile(const str& name, std::vector<uint8_t>& bytes, long limit) {
    bytes.clear();
    TFileLocation location;
    if (!ResolveLocation(name, true, location, nullptr) || location.IsEmpty()) return TWholeFile::kMissing;
    if (location.kind == TFileLocation::kDisk) {
        const TWholeFile kind = CheckDiskFile(location.path, limit);
        if (kind != TWholeFile::kRead) return kind;
    }
    TFile file;
    // The disk layer refuses, with its own line, what turned into no regular file since.
    if (!file.Open(name, kFileRead)) return TWholeFile::kMissing;
    // The file may have grown since it was looked at: the reads stop past the limit.
    uint8_t block[4096];
    for (;;) {
        const int got = file.Read(block, sizeof(block));
        if (got <= 0) break;
        if (static_cast<long>(bytes.size()) + got > limit) {
            bytes.clear();
            return RefuseOverLimit(name, limit);
        }
        bytes.insert(bytes.end(), block, block + got);
    }
    return TWholeFile::kRead;
}

}  // namespace KS50
