#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/foundation/str.h"

namespace KS50 {

// Where an engine file name leads. The kind is kept apart from the path so that a
// disk file whose name starts with "@" or "&" is never taken for a pack window or a
// memory block.
struct TFileLocation {
    enum TKind : uint8_t { kNone, kDisk, kPack, kMemory };

    TKind kind = kNone;
    str path;                       // kDisk
    int pack = -1;                  // kPack: index in the pack list
    uint32_t offset = 0;            // kPack: first byte of the entry in the pack
    uint32_t size = 0;              // kPack: bytes of the entry
    const void* address = nullptr;  // kMemory
    unsigned long blockSize = 0;    // kMemory

    static TFileLocation Disk(const str& path);
    static TFileLocation Pack(int pack, uint32_t offset, uint32_t size);
    static TFileLocation Memory(const void* address, unsigned long size);

    bool IsEmpty() const { return kind == kNone || (kind == kDisk && path.byteLength() == 0); }
    // "@pack:offset,size", "&address,size" or the disk path; "" for none.
    str ToText() const;
};

// Lower-case engine name -> location, in ascending byte order.
using TResourceMap = std::map<std::string, TFileLocation>;

std::string ToLowerAscii(std::string text);

// The file layer's resolver: the location of name, or false when it does not resolve.
// stored (optional) tells whether this call recorded a root name in the resource map;
// refusal (optional) gets why a name did not resolve as an errno value.
bool ResolveLocation(const str& name, bool existingOnly, TFileLocation& location, bool* stored,
                     int* refusal = nullptr);
// Drops a root name that ResolveLocation recorded when the file could not be made.
void ForgetResolvedName(const str& name, const str& path);
// Creates the missing folders of a disk path that is about to be written, never
// above the user or common folder the path lies in.
void CreateFoldersFor(const str& path);

}  // namespace KS50
