#pragma once

#include "core/files/TFile.h"

namespace KS50 {

// A read-only window on a block of memory that someone else owns.
class TMemoryFile : public TFileData {
public:
    // location: "&address,size" in decimal.
    bool Open(const str& location, int mode) override;
    bool OpenBlock(const void* address, unsigned long size, int mode);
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
    const unsigned char* mBase = nullptr;
    unsigned long mPosition = 0;
    unsigned long mSize = 0;
    int mMode = 0;
};

}  // namespace KS50
