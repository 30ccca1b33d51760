#pragma once

#include <cstdio>

#include "core/files/TFile.h"

namespace KS50 {

// A stdio stream on a disk path in an engine open mode; null when it does not
// open. Only regular files open: a pipe or a device would block or never end,
// and is refused with one log line. A write does not follow a link at the
// name: the link is refused with one log line.
FILE* OpenDiskStream(const str& path, int mode);

// A plain disk file over a stdio stream.
class TDiskFileData : public TFileData {
public:
    TDiskFileData() = default;
    ~TDiskFileData() override;
    TDiskFileData(const TDiskFileData&) = delete;
    TDiskFileData& operator=(const TDiskFileData&) = delete;

    bool Open(const str& path, int mode) override;
    void Close() override;
    void UngetChar() override;
    void Seek(long offset, int origin) override;
    long GetLength() override;
    long Tell() override;
    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    bool IsEof() override;

private:
    enum TLastOp { kNoOp, kReadOp, kWriteOp };
    // An update stream must be repositioned between reading and writing.
    void SwitchTo(TLastOp op);

    FILE* mStream = nullptr;
    int mLastByte = -1;
    TLastOp mLastOp = kNoOp;
};

}  // namespace KS50
