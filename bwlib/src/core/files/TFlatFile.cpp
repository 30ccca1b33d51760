/*
 * Presents one entry of a pack as if it were a whole file, and builds the table that leads to such
 * entries. Scanning a folder appends each recognised pack to a process-wide list, guarded by a
 * mutex, and maps its entry names to a list index, an offset and a size. Opening an entry turns
 * the index back into a path, opens a separate handle on that pack and shifts every seek by the
 * entry's start. A pack must therefore have been scanned before its entries can open.
 */
#include "core/files/TFlatFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/foundation/TDirectory.h"
#include "core/foundation/TMutex.h"

namespace KS50 {

namespace {

// Both live until the process ends: open entries may outlive the file system.
TMutex& PackMutex() {
    static TMutex* mutex = new TMutex();
    return *mutex;
}

// Packs are appended and never removed or reordered, because locations already handed out hold an
// index into this list.
std::vector<str>& PackList() {
    static std::vector<str>* packs = new std::vector<str>();
    return *packs;
}

bool ParseNumber(const char* text, char stop, unsigned long long& value, const char** rest) {
    // strtoull would also accept leading blanks and a sign, so the first character must be a
    // digit.
    if (*text < '0' || *text > '9') return false;
    // Overflow shows only in errno, which a successful strtoull leaves untouched, so it is cleared
    // first.
    errno = 0;
    char* end = nullptr;
    value = std::strtoull(text, &end, 10);
    if (errno == ERANGE || *end != stop) return false;
    *rest = end;
    return true;
}

}  // namespace

TFlatFile::TFlatFile() = default;

TFlatFile::~TFlatFile() { mPack.Close(); }

bool TFlatFile::Open(const str& location, int mode) {
    Close();
    const char* text = location.c_str();
    unsigned long long pack = 0, start = 0, size = 0;
    const char* rest = text;
    // Each number must end at its own separator: "@2:100,50" gives pack 2, start 100 and size 50,
    // while text after the size fails. The limits keep the casts below from truncating.
    if (text[0] != '@' || !ParseNumber(text + 1, ':', pack, &rest) ||
        !ParseNumber(rest + 1, ',', start, &rest) || !ParseNumber(rest + 1, '\0', size, &rest) ||
        pack > 0x7FFFFFFF || start > UINT32_MAX || size > UINT32_MAX) {
        return false;
    }
    return OpenEntry(static_cast<int>(pack), static_cast<uint32_t>(start), static_cast<uint32_t>(size), mode);
}

// The mode is only recorded for GetMode; the pack itself is opened for reading whatever it says.
bool TFlatFile::OpenEntry(int pack, uint32_t start, uint32_t size, int mode) {
    Close();
    str path;
    {
        TMutexLocker lock(PackMutex());
        const std::vector<str>& packs = PackList();
        if (pack < 0 || static_cast<size_t>(pack) >= packs.size()) return false;
        path = packs[static_cast<size_t>(pack)];
    }
    // Opened outside the pack mutex: opening takes the resource-map mutex, which the
    // scan holds while it takes the pack mutex.
    if (!mPack.Open(path, kFileRead)) return false;
    mStart = start;
    mMode = mode;
    mSize = size;
    mEnd = false;
    mPack.Seek(static_cast<long>(mStart), kSeekStart);
    mPosition = 0;
    return true;
}

void TFlatFile::Close() {
    mSize = 0;
    mPosition = 0;
    mPack.Close();
    mEnd = true;
}

void TFlatFile::UngetChar() {
    // At the entry's first byte, stepping back would wrap the unsigned position.
    if (mPosition == 0) return;
    --mPosition;
    mPack.Seek(static_cast<long>(mStart) + mPosition, kSeekStart);
    mEnd = false;
}

void TFlatFile::Seek(long offset, int origin) {
    uint32_t position = SeekTarget<uint32_t>(mPosition, mSize, offset, origin);
    // A target beyond the entry stops at its end and leaves the end mark as it was; a target
    // inside it or exactly at its end clears the mark.
    if (position > mSize) {
        position = mSize;
    } else {
        mEnd = false;
    }
    mPosition = position;
    mPack.Seek(static_cast<long>(mStart) + static_cast<long>(mPosition), kSeekStart);
}

long TFlatFile::GetLength() { return static_cast<long>(mSize); }

long TFlatFile::Tell() { return static_cast<long>(mPosition); }

int TFlatFile::Read(void* buffer, int count) {
    if (!buffer || count <= 0) return 0;
    uint32_t n = static_cast<uint32_t>(count);
    // Only a request for more than is left sets the end mark: with size 10 and position 8, asking
    // for 4 is cut to 2 and sets it, while asking for 2 does not. The 64-bit sum cannot wrap.
    if (static_cast<uint64_t>(mPosition) + n > mSize) {
        mEnd = true;
        n = mSize - mPosition;
    }
    if (n == 0) return 0;
    int got = mPack.Read(buffer, static_cast<int>(n));
    mPosition += static_cast<uint32_t>(got);
    return got;
}

int TFlatFile::Write(const void*, int) { return 0; }

bool TFlatFile::IsEof() { return mEnd; }

void FindPacks(const str& folder, TResourceMap& map) {
    std::vector<std::string> names;
    TDirectory listing(folder);
    str name;
    while (listing.Next(name, nullptr)) {
        if (std::strstr(name.c_str(), ".bwp")) names.emplace_back(name.c_str(), name.byteLength());
    }
    // Later packs replace equal names in the map, so sorting makes the winner independent of
    // listing order: if a.bwp and b.bwp share a name, b.bwp supplies it.
    std::sort(names.begin(), names.end());
    for (const std::string& packName : names) {
        ReadPack(map,
                 str("::") + folder + str("/") + str(packName.c_str(), static_cast<int>(packName.size())));
    }
}

void ReadPack(TResourceMap& map, const str& path) {
    TMutexLocker lock(PackMutex());
    TFile file;
    if (!file.Open(path, kFileRead)) return;
    char magic[4];
    if (file.Read(magic, 4) != 4 || std::memcmp(magic, "BWPK", 4) != 0) return;

    std::vector<str>& packs = PackList();
    const int index = static_cast<int>(packs.size());
    // Registered before the table is read, so the index holds even for entries of a table that
    // breaks off later.
    packs.push_back(path);

    // Every field is checked against the file's length before it is read, so a cut or
    // damaged table ends at the end of the file instead of running on.
    const uint64_t fileLength = static_cast<uint64_t>(file.GetLength());
    uint64_t position = 4;
    int32_t count = 0;
    if (position + 4 > fileLength || !ReadBinary(file, count)) {
        LogLine(str::getFormatted("Pack \"%1%\" has no entry count; no entry was read.", path));
        return;
    }
    position += 4;
    if (count < 0) {
        LogLine(str::getFormatted("Pack \"%1%\" gives a negative entry count; no entry was read.", path));
        return;
    }
    int done = 0;
    for (; done < count; ++done) {
        uint8_t nameLength = 0;
        if (position + 1 > fileLength || file.Read(&nameLength, 1) != 1) break;
        position += 1;
        // An entry takes 1 + name length + 8 bytes, so a 5-byte name makes 14. The one-byte length
        // is at most 255, which fits the array below.
        if (position + nameLength + 8 > fileLength) break;
        char name[256];
        uint32_t offset = 0, size = 0;
        if (file.Read(name, nameLength) != nameLength || !ReadBinary(file, offset) ||
            !ReadBinary(file, size)) {
            break;
        }
        position += nameLength + 8u;
        std::string key(name, nameLength);
        // Widened before adding, since two 32-bit values could wrap round and pass the check. A
        // skipped entry still counts as done, and reading goes on with the next one.
        if (static_cast<uint64_t>(offset) + size > fileLength) {
            LogLine(
                str::getFormatted("Pack \"%1%\": entry \"%2%\" lies past the end of the file and is skipped.",
                                  path, str(key.c_str(), static_cast<int>(key.size()))));
            continue;
        }
        if (key.empty()) continue;
        map[ToLowerAscii(key)] = TFileLocation::Pack(index, offset, size);
    }
    if (done < count) {
        LogLine(
            str::getFormatted("Pack \"%1%\": its table ends after %2% of %3% entries.", path, done, count));
    }
}

int GetPackCount() {
    TMutexLocker lock(PackMutex());
    return static_cast<int>(PackList().size());
}

}  // namespace KS50
