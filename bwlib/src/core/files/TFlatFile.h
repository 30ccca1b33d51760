#pragma once

#include <cstdint>

#include "core/files/TFile.h"
#include "core/files/TFileLocation.h"

namespace KS50 {

// One entry of a pack file, read through its own handle on the pack. Read-only.
class TFlatFile : public TFileData {
public:
    TFlatFile();
    ~TFlatFile() override;
    TFlatFile(const TFlatFile&) = delete;
    TFlatFile& operator=(const TFlatFile&) = delete;

    // location: "@pack:offset,size" in decimal.
    bool Open(const str& location, int mode) override;
    bool OpenEntry(int pack, uint32_t start, uint32_t size, int mode);
    void Close() override;
    void UngetChar() override;
    void Seek(long offset, int origin) override;
    long GetLength() override;
    long Tell() override;
    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    bool IsEof() override;
    int GetMode() const { return mMode; }

private:
    TFile mPack;
    int mMode = 0;
    uint32_t mStart = 0;
    uint32_t mSize = 0;
    uint32_t mPosition = 0;
    bool mEnd = true;
};

// Reads the packs lying directly in folder, in ascending byte order of their names
// (names holding ".bwp"), into map.
void FindPacks(const str& folder, TResourceMap& map);
// Reads one pack's table into map; a file that is not a pack is skipped silently.
// The caller holds the resource-map mutex when map is the shared one.
void ReadPack(TResourceMap& map, const str& path);
// Number of packs read so far; a pack's index is its place in that list.
int GetPackCount();

}  // namespace KS50
