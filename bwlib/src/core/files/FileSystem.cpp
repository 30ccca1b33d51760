// The file layer's shared state: root folders, the resource map, the ignored-files
// set, the resolver and the start-up scan.

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "core/files/TFile.h"
#include "core/files/TFileLocation.h"
#include "core/files/TFlatFile.h"
#include "core/foundation/TDirectory.h"
#include "core/foundation/THostServices.h"
#include "core/foundation/TMutex.h"
#include "core/foundation/TPlatform.h"

namespace KS50 {

namespace {

// A list of exactly this length is still read by InitFileSystem; one byte more and it is skipped.
constexpr long kMaxIgnoreListBytes = 99999;

// Lock order: the resource-map mutex before the ignored-files mutex, never the reverse.
TMutex* gResourceMapMutex = nullptr;
TMutex* gIgnoredFilesMutex = nullptr;
// The mutex pointers are null until CheckMutexes has run under this flag, so each public function
// that locks calls it first.
std::once_flag gMutexesOnce;

// Guarded by gResourceMapMutex; they live until the process ends so that files
// closed by static destructors still find them.
TResourceMap& ResourceMap() {
    static TResourceMap* map = new TResourceMap();
    return *map;
}

// The folders behind the "user:", "common:" and "desktop:" prefixes, touched only under
// gResourceMapMutex. An empty string means the root is not set.
struct TRoots {
    str user;
    str common;
    str desktop;
};

TRoots& Roots() {
    static TRoots* roots = new TRoots();
    return *roots;
}

// Guarded by gIgnoredFilesMutex.
std::set<std::string>& IgnoredFiles() {
    static std::set<std::string>* ignored = new std::set<std::string>();
    return *ignored;
}

// Picks the ignore list that InitFileSystem reads, so a change after that call has no effect on
// the list. Atomic because neither mutex covers it.
std::atomic<bool> gEarlyLook{false};

// Copies by byte length, not up to the first zero, so that a zero byte inside a name reaches the
// check in Resolve.
std::string Bytes(const str& text) {
    return std::string(text.c_str(), static_cast<size_t>(text.byteLength()));
}

str ToStr(const std::string& text) { return str(text.c_str(), static_cast<int>(text.size())); }

// Searching backwards from position 0 can match only at the start, so a mismatch does not scan the
// rest of the text.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A root-relative path that stays inside its root: no absolute part, no "..".
bool StaysInside(const std::string& rest) {
    if (!rest.empty() && rest[0] == '/') return false;
    // Whole parts between slashes are compared: "a/../b" fails at its second part, while "a..b"
    // passes. After a trailing slash the loop runs once more on an empty part, then start passes
    // the size and ends it.
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find('/', start);
        if (end == std::string::npos) end = rest.size();
        if (rest.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// Expects a lowered key, since the set holds lowered names. It takes the ignored-files mutex
// itself and may be called with the resource-map mutex held, as Resolve and InitResourceMap do.
bool IsAllowedKey(const std::string& key) {
    TMutexLocker lock(gIgnoredFilesMutex);
    return IgnoredFiles().count(key) == 0;
}

// A folder is never a file, whatever mode it is asked for in.
bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// why gets the errno value of a refusal; a name that leads nowhere stays ENOENT.
bool Resolve(const std::string& original, bool existingOnly, TFileLocation& location, bool* stored,
             int& why) {
    // The disk would see the name end at the zero byte, after the checks below.
    const size_t zero = original.find('\0');
    if (zero != std::string::npos) {
        LogLine(str::getFormatted("The file name \"%1%\" holds a zero byte and is refused.",
                                  ToStr(original.substr(0, zero))));
        why = EINVAL;
        return false;
    }
    // "User:A.txt" and "user:a.txt" share this one key; the original spelling is kept for raw
    // paths and log lines.
    const std::string key = ToLowerAscii(original);
    // The "assets" case below calls Resolve again with this lock held, so it relies on TMutex
    // letting its owner lock twice.
    TMutexLocker lock(gResourceMapMutex);
    TResourceMap& map = ResourceMap();

    auto found = map.find(key);
    // A known name is answered from the map alone: neither the ignore set nor the disk is asked,
    // even if the file has gone since.
    if (found != map.end() && !found->second.IsEmpty()) {
        location = found->second;
        return true;
    }

    // A raw path keeps the caller's spelling and must name an existing, readable file.
    if (StartsWith(key, "::")) {
        // "::/tmp/A.txt" gives "/tmp/A.txt". The result is not put in the map, so each lookup
        // tests the disk anew, and the ignore set is not consulted.
        std::string path = original.substr(2);
        if (path.empty() || access(path.c_str(), R_OK) != 0 || IsFolder(path)) return false;
        location = TFileLocation::Disk(ToStr(path));
        return true;
    }

    // Ignoring hides a name only from callers that want an existing file; with existingOnly false
    // the search goes on.
    if (existingOnly && !IsAllowedKey(key)) return false;

    struct TRootPrefix {
        const char* prefix;
        const str* folder;
    };
    const TRoots& roots = Roots();
    const TRootPrefix rootPrefixes[] = {
        {"user:", &roots.user}, {"common:", &roots.common}, {"desktop:", &roots.desktop}};
    for (const TRootPrefix& root : rootPrefixes) {
        if (!StartsWith(key, root.prefix)) continue;
        // Cut from the lowered key, so "user:Save/A.txt" leads to "/save/a.txt" below the user
        // folder unless the scan has already mapped the name to another spelling.
        std::string rest = key.substr(std::char_traits<char>::length(root.prefix));
        if (!StaysInside(rest)) {
            LogLine(str::getFormatted("The file name \"%1%\" leaves its folder and is refused.",
                                      ToStr(original)));
            why = EINVAL;
            return false;
        }
        if (root.folder->byteLength() == 0) {
            LogLine(
                str::getFormatted("The file name \"%1%\" has no folder set for its root.", ToStr(original)));
            return false;
        }
        str path = *root.folder + str("/") + ToStr(rest);
        // Refused before a write makes the folders that the file itself could never follow.
        if (path.byteLength() >= PATH_MAX) {
            LogLine(str::getFormatted("The file name \"%1%\" is too long for the disk and is refused.",
                                      ToStr(original)));
            why = ENAMETOOLONG;
            return false;
        }
        // A file that cannot be both read and written counts as missing here, and why stays
        // ENOENT. Without existingOnly a file that does not exist yet still resolves.
        if (existingOnly && access(path.c_str(), R_OK | W_OK) != 0) return false;
        if (IsFolder(path.c_str())) {
            why = EISDIR;
            return false;
        }
        location = TFileLocation::Disk(path);
        // The entry is made even for a file not created yet. The stored flag tells the caller that
        // this lookup added it, so ForgetResolvedName can take it out again.
        map[key] = location;
        if (stored) *stored = true;
        return true;
    }

    // InitResourceMap keys the data folder's files without "assets/" and with forward slashes, so
    // "assets\Fonts\A.ttf" is looked up again as "fonts/a.ttf".
    if (key.size() > 6 && StartsWith(key, "assets") && (key[6] == '/' || key[6] == '\\')) {
        std::string rest = key.substr(7);
        for (char& c : rest) {
            if (c == '\\') c = '/';
        }
        return Resolve(rest, false, location, stored, why);
    }
    // A plain name has no fallback on disk: if the map does not hold it, it stays unresolved.
    return false;
}

}  // namespace

// Changes A to Z alone, whatever the locale, so the bytes of UTF-8 characters beyond ASCII stay as
// they are and the length is kept.
std::string ToLowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    }
    return text;
}

TFileLocation TFileLocation::Disk(const str& path) {
    TFileLocation location;
    location.kind = kDisk;
    location.path = path;
    return location;
}

TFileLocation TFileLocation::Pack(int pack, uint32_t offset, uint32_t size) {
    TFileLocation location;
    location.kind = kPack;
    location.pack = pack;
    location.offset = offset;
    location.size = size;
    return location;
}

// Keeps the address without copying the block, so the caller must leave the memory in place while
// the location is in use.
TFileLocation TFileLocation::Memory(const void* address, unsigned long size) {
    TFileLocation location;
    location.kind = kMemory;
    location.address = address;
    location.blockSize = size;
    return location;
}

// The first character tells the kinds apart: pack 2, offset 100, size 50 gives "@2:100,50", a
// memory block gives "&" with its address and size in decimal, and a disk file gives its bare
// path. No location gives an empty text.
str TFileLocation::ToText() const {
    static_assert(sizeof(unsigned long) >= sizeof(uintptr_t), "an address fits an unsigned long");
    switch (kind) {
        case kDisk:
            return path;
        case kPack:
            return str::sprintf("@%d:%lu,%lu", pack, static_cast<unsigned long>(offset),
                                static_cast<unsigned long>(size));
        case kMemory:
            return str::sprintf("&%lu,%lu", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(address)),
                                blockSize);
        case kNone:
            break;
    }
    return str();
}

// Threads arriving together wait here until both mutexes exist. They are never deleted, so that
// late users such as static destructors can still lock.
void CheckMutexes() {
    std::call_once(gMutexesOnce, [] {
        gResourceMapMutex = new TMutex();
        gIgnoredFilesMutex = new TMutex();
    });
}

// Clears the outputs before the search, so a failure leaves an empty location. ENOENT is the
// reason unless Resolve sets a more exact one; success reports 0.
bool ResolveLocation(const str& name, bool existingOnly, TFileLocation& location, bool* stored,
                     int* refusal) {
    CheckMutexes();
    location = TFileLocation();
    if (stored) *stored = false;
    int why = ENOENT;
    const bool resolved = Resolve(Bytes(name), existingOnly, location, stored, why);
    if (refusal) *refusal = resolved ? 0 : why;
    return resolved;
}

void ForgetResolvedName(const str& name, const str& path) {
    CheckMutexes();
    TMutexLocker lock(gResourceMapMutex);
    TResourceMap& map = ResourceMap();
    auto found = map.find(ToLowerAscii(Bytes(name)));
    // The entry goes only if it still leads to the same disk path; a name since mapped to a pack,
    // a memory block or another file keeps its entry.
    if (found != map.end() && found->second.kind == TFileLocation::kDisk && found->second.path == path) {
        map.erase(found);
    }
}

// The lock covers just the reading of the roots; the folders are made after it is released. If
// neither root holds the path, base stays empty and the walk starts at the top of the path.
void CreateFoldersFor(const str& path) {
    CheckMutexes();
    std::string base;
    {
        TMutexLocker lock(gResourceMapMutex);
        const std::string location = Bytes(path);
        for (const str* root : {&Roots().user, &Roots().common}) {
            std::string folder = Bytes(*root);
            // The slash after the root matters: with root "/data/u", the path "/data/user/a" must
            // not match.
            if (!folder.empty() && StartsWith(location, folder.c_str()) && location.size() > folder.size() &&
                location[folder.size()] == '/') {
                base = folder;
                break;
            }
        }
    }
    const std::string location = Bytes(path);
    // Each folder before the last "/", below the root the path lies in.
    for (size_t slash = location.find('/', base.size() + 1); slash != std::string::npos;
         slash = location.find('/', slash + 1)) {
        // The second of two slashes in a row ends no new folder.
        if (slash == 0 || location[slash - 1] == '/') continue;
        std::string folder = location.substr(0, slash);
        // mkdir makes one level at a time, so outer folders come first: below root "/home/u",
        // "/home/u/a/b/c.txt" makes "/home/u/a", then "/home/u/a/b". A failure is not reported
        // here.
        if (access(folder.c_str(), R_OK | W_OK) != 0) mkdir(folder.c_str(), 0777);
    }
}

str ResolvePath(const str& name, bool existingOnly) {
    TFileLocation location;
    if (!ResolveLocation(name, existingOnly, location, nullptr)) return str();
    return location.ToText();
}

// A hit on a root name that was not mapped yet also enters it in the map.
bool FileExists(const str& name) {
    TFileLocation location;
    return ResolveLocation(name, true, location, nullptr) && !location.IsEmpty();
}

bool FileExists(const char* name) { return FileExists(str(name)); }

// The host's folder comes first, then "assets" below the working directory, and the bare relative
// name if that directory cannot be read. At the disk root the result is "/assets", without a
// doubled slash.
str GetDataFolder() {
    const std::string sought = HostDataFolder();
    if (!sought.empty()) return ToStr(sought);
    char folder[PATH_MAX];
    if (!getcwd(folder, sizeof(folder))) return str("assets");
    const std::string path(folder);
    return ToStr(path + (path == "/" ? "" : "/") + "assets");
}

// Steps through the names under a prefix: start with an empty currentName and pass each result
// back in until false comes back. No iterator is kept between calls, so entries may come and go in
// between. The name passed back must stay as returned, since only the prefix is lowered.
bool LookupResource(const str& prefix, str& currentName, bool recursive) {
    CheckMutexes();
    const std::string lowPrefix = ToLowerAscii(Bytes(prefix));
    const std::string current = Bytes(currentName);
    TMutexLocker lock(gResourceMapMutex);
    const TResourceMap& map = ResourceMap();
    for (auto it = map.lower_bound(current.empty() ? lowPrefix : current); it != map.end(); ++it) {
        const std::string& name = it->first;
        // The keys are sorted, so names with one prefix lie together and the first without it ends
        // the search.
        if (!StartsWith(name, lowPrefix.c_str())) return false;
        if (name == current) continue;
        // The search for a slash skips one character after the prefix, so "fonts" lists
        // "fonts/a.ttf" but not "fonts/b/c.ttf".
        if (!recursive && name.size() > lowPrefix.size() + 1 &&
            name.find('/', lowPrefix.size() + 1) != std::string::npos) {
            continue;
        }
        currentName = ToStr(name);
        return true;
    }
    return false;
}

void AddMemoryFile(const str& name, const void* data, unsigned long size) {
    CheckMutexes();
    const std::string key = ToLowerAscii(Bytes(name));
    TMutexLocker lock(gResourceMapMutex);
    // Null data removes whatever entry the name has, a disk or pack one included; other data
    // replaces it.
    if (!data) {
        ResourceMap().erase(key);
    } else {
        ResourceMap()[key] = TFileLocation::Memory(data, size);
    }
}

bool IsFileAllowed(const str& name) {
    CheckMutexes();
    return IsAllowedKey(ToLowerAscii(Bytes(name)));
}

// Tokens work from left to right, so "-*" drops just the names before it: "a.png -* B.png" with
// add leaves "b.png" alone and returns true. With add false the listed names are taken out of the
// set. The lock is held throughout, so other threads do not see a half-applied list.
bool ParseIgnoreList(const str& text, bool add) {
    CheckMutexes();
    const std::string bytes = Bytes(text);
    bool cleared = false;
    TMutexLocker lock(gIgnoredFilesMutex);
    std::set<std::string>& ignored = IgnoredFiles();
    const char* kSeparators = " \t\n\r";
    size_t start = bytes.find_first_not_of(kSeparators);
    while (start != std::string::npos) {
        size_t end = bytes.find_first_of(kSeparators, start);
        std::string token = ToLowerAscii(bytes.substr(start, end == std::string::npos ? end : end - start));
        if (token == "-*") {
            ignored.clear();
            cleared = true;
        } else if (add) {
            ignored.insert(token);
        } else {
            ignored.erase(token);
        }
        start = end == std::string::npos ? end : bytes.find_first_not_of(kSeparators, end);
    }
    return cleared;
}

// Must run before InitFileSystem for the user and common folders to be scanned. Entries already in
// the map keep their old paths.
void SetRootDirectories(const str& user, const str& common, const str& desktop) {
    CheckMutexes();
    TMutexLocker lock(gResourceMapMutex);
    Roots() = TRoots{user, common, desktop};
}

str GetUserDirectory() {
    CheckMutexes();
    TMutexLocker lock(gResourceMapMutex);
    return Roots().user;
}

void SetEarlyLookFileList(bool earlyLook) { gEarlyLook = earlyLook; }

void InitFileSystem() {
    CheckMutexes();
    TPlatform::RegisterSystemCursorImage();

    // The list is read before the scans, because InitResourceMap leaves ignored names out of the
    // map as it goes.
    const char* listName = gEarlyLook ? "earlylook.txt" : "final.txt";
    if (FILE* list = std::fopen(listName, "rb")) {
        long size = -1;
        if (std::fseek(list, 0, SEEK_END) == 0) size = std::ftell(list);
        if (size >= 0 && size <= kMaxIgnoreListBytes) {
            std::rewind(list);
            std::string text(static_cast<size_t>(size), '\0');
            // Shrunk to what was really read, so a short read leaves no zero bytes at the end of
            // the last name.
            text.resize(std::fread(&text[0], 1, text.size(), list));
            ParseIgnoreList(ToStr(text), true);
        } else {
            LogLine(str::getFormatted("The ignore list \"%1%\" is over %2% bytes long and is not read.",
                                      listName, static_cast<int>(kMaxIgnoreListBytes)));
        }
        std::fclose(list);
    }

    InitResourceMap("assets", str());
    // Without these scans, "user:" and "common:" names are still found on disk one by one in
    // Resolve, but LookupResource cannot list them beforehand.
    if (TPlatform::GetConfig("activex") == "1") return;

    // Scanning from a copy keeps the folder texts steady even if SetRootDirectories replaces the
    // roots meanwhile.
    TRoots roots;
    {
        TMutexLocker lock(gResourceMapMutex);
        roots = Roots();
    }
    if (roots.user.byteLength() > 0) InitResourceMap(roots.user, "user:");
    if (roots.common.byteLength() > 0) InitResourceMap(roots.common, "common:");
}

// Fills the map with lowered keys that lead to paths in the disk's own spelling: folder "/home/u"
// with prefix "user:" maps "user:save/a.txt" to "/home/u/Save/A.txt". Without a prefix the keys
// come from the folder path, so "assets/Fonts" gives keys that begin with "fonts/".
void InitResourceMap(const str& folder, const str& prefix) {
    CheckMutexes();
    TMutexLocker lock(gResourceMapMutex);
    TResourceMap& map = ResourceMap();
    const std::string folderPath = Bytes(folder);
    const std::string keyPrefix = ToLowerAscii(Bytes(prefix));

    std::string relative;
    if (keyPrefix.empty()) {
        if (folderPath == "assets") {
            relative.clear();
        } else if (folderPath.size() > 6 && StartsWith(folderPath, "assets") &&
                   (folderPath[6] == '/' || folderPath[6] == '\\')) {
            relative = folderPath.substr(7);
        } else {
            relative = folderPath;
        }
        relative = ToLowerAscii(relative);
        if (!relative.empty()) relative += '/';
        // Only the packs of the data folder itself are read, before its loose files,
        // so that a loose file always wins over a packed one.
        if (relative.empty()) FindPacks(folder, map);
    }

    TDirectory listing(folder);
    str entry;
    bool isFolder = false;
    while (listing.Next(entry, &isFolder)) {
        const std::string diskName = Bytes(entry);
        const std::string lowName = ToLowerAscii(diskName);
        const std::string key = keyPrefix + relative + lowName;
        // Folders are tested too: if "fonts" is ignored, this scan does not enter it and nothing
        // below it gets an entry.
        if (!IsAllowedKey(key)) continue;
        const std::string path = folderPath + "/" + diskName;
        if (isFolder) {
            if (lowName == ".svn" || lowName == ".cvs") continue;
            // An empty prefix stays empty, as the next call derives its keys from the longer path;
            // otherwise the folder name joins the prefix. The call locks the mutex again while it
            // is held.
            InitResourceMap(ToStr(path), keyPrefix.empty() ? str() : ToStr(keyPrefix + lowName + "/"));
        } else {
            // Overwrites a packed entry of the same name. Two disk names that differ only in case
            // share a key, and the one listed last stays.
            map[key] = TFileLocation::Disk(ToStr(path));
        }
    }
}

// Empties the map but keeps the map object, the mutexes, the roots and the ignore set, so later
// calls still work on valid objects.
void ShutdownFileSystem() {
    CheckMutexes();
    TMutexLocker lock(gResourceMapMutex);
    ResourceMap().clear();
}

}  // namespace KS50
