#pragma once

#include <cstdint>

#include "core/foundation/str.h"

namespace KS50 {

// Open modes.
enum {
    kFileRead = 0,
    kFileWrite = 1,  // create or truncate
    kFileAppend = 2,
    kFileReadUpdate = 3,
};

// Seek origins.
enum {
    kSeekCurrent = 0,
    kSeekStart = 1,
    kSeekEnd = 2,
};

// Where a seek lands, in a back-end's unsigned position arithmetic: a position
// before the start wraps past the end, which the back-ends clamp to the end.
template <class T>
T SeekTarget(T current, T size, long offset, int origin) {
    switch (origin) {
        case kSeekStart:
            return static_cast<T>(offset);
        case kSeekEnd:
            return size + static_cast<T>(offset);
        case kSeekCurrent:
            return current + static_cast<T>(offset);
        default:
            return current;
    }
}

// One back-end of a file handle: disk file, pack entry, memory block or growable buffer.
class TFileData {
public:
    virtual ~TFileData() = default;
    virtual bool Open(const str& name, int mode) = 0;
    virtual void Close() = 0;
    virtual void UngetChar() = 0;
    virtual void Seek(long offset, int origin) = 0;
    virtual long GetLength() = 0;
    virtual long Tell() = 0;
    virtual int Read(void* buffer, int count) = 0;
    virtual int Write(const void* buffer, int count) = 0;
    virtual bool IsEof() = 0;
    // The whole contents, for back-ends that keep them in memory; null otherwise.
    virtual const uint8_t* GetBuffer() { return nullptr; }
};

// A file opened by engine file name. Not copyable; closing deletes the back-end.
class TFile {
public:
    TFile();
    ~TFile();
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;

    bool Open(const str& name, int mode);
    void Close();
    bool IsOpen() const { return mData != nullptr; }

    int Read(void* buffer, int count);
    int Write(const void* buffer, int count);
    void Seek(long offset, int origin);
    long Tell();
    long GetLength();
    void UngetChar();
    bool IsEof();
    const uint8_t* GetBuffer();
    // The next byte as 0..255, or -1 at the end or when nothing is open.
    int GetChar();

private:
    bool OpenResolved(const str& name, int mode);
    TFileData* mData = nullptr;
};

// A new open handle, or null when the name does not open.
TFile* OpenFile(const str& name, int mode);
TFile* OpenFile(const char* name, int mode);
void CloseFile(TFile* file);

// Raw little-endian fields of data files: 32-bit integers and floats.
template <class T>
bool ReadBinary(TFile& file, T& value) {
    static_assert(sizeof(T) == 4, "binary fields are four bytes");
    return file.Read(&value, 4) == 4;
}

bool FileExists(const str& name);
bool FileExists(const char* name);
// The location of a name ("@pack", "&memory" or a disk path), or "" when it does not resolve.
str ResolvePath(const str& name, bool existingOnly);
bool LookupResource(const str& prefix, str& currentName, bool recursive);
// The folder data files and packs are read from ("assets" in the resources
// folder, or in the working folder when none was entered), as a full path; a
// resources folder that could not be entered is still named, for messages
// that must say where data were sought.
str GetDataFolder();
void AddMemoryFile(const str& name, const void* data, unsigned long size);
bool IsFileAllowed(const str& name);
bool ParseIgnoreList(const str& text, bool add);

// Creates the file layer's mutexes on first use; every entry point calls it first.
void CheckMutexes();
void SetRootDirectories(const str& user, const str& common, const str& desktop);
// The disk folder behind "user:", empty when none is set. For a file whose name
// may be taken by something the resolver refuses, such as a folder.
str GetUserDirectory();
void SetEarlyLookFileList(bool earlyLook);
void InitFileSystem();
void InitResourceMap(const str& folder, const str& prefix);
void ShutdownFileSystem();

}  // namespace KS50
