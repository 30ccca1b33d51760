#pragma once

#include <cstddef>

#include "core/files/TFile.h"

namespace KS50 {

// The growable in-memory file behind "buffer:"; its bytes end with it.
class TStringFileData : public TFileData {
public:
    TStringFileData() = default;
    ~TStringFileData() override;
    TStringFileData(const TStringFileData&) = delete;
    TStringFileData& operator=(const TStringFileData&) = delete;

    bool Open(const str& name, int mode) override;
    void Close() override;
    void UngetChar() override;
    void Seek(long offset, int origin) override;
    long GetLength() override;
    long Tell() override;
    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    bool IsEof() override;
    int GetMode() const { return mMode; }
    // The file's bytes, GetLength() long and not terminated; valid until the next
    // write that grows the buffer, Close or destruction.
    const uint8_t* GetBuffer() override { return mBuffer; }

    size_t GetCapacity() const { return mCapacity; }

private:
    int mMode = 0;
    uint8_t* mBuffer = nullptr;
    size_t mCapacity = 0;
    size_t mLength = 0;
    size_t mPosition = 0;
    bool mEnd = true;
};

}  // namespace KS50
