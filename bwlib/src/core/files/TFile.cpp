/*
 * Gives callers one file handle whatever storage lies behind a name. Open takes "buffer:" itself
 * and leaves other names to OpenResolved, which picks a pack, memory or disk implementation of
 * TFileData. Later calls are forwarded to that object through mData, which TFile owns; while it is
 * null they do nothing or return a fallback value. Opening again closes the previous file first,
 * even if the new open then fails.
 */
#include "core/files/TFile.h"

#include "core/files/TDiskFileData.h"
#include "core/files/TFileLocation.h"
#include "core/files/TFlatFile.h"
#include "core/files/TMemoryFile.h"
#include "core/files/TStringFileData.h"
#include "core/foundation/TFrameActivity.h"

namespace KS50 {

TFile::TFile() { CheckMutexes(); }

TFile::~TFile() { Close(); }

bool TFile::Open(const str& name, int mode) {
    Close();
    if (name == "buffer:") {
        mData = new TStringFileData();
        mData->Open(str(), mode);
        return true;
    }

    TFrameActivity::TScope timed(mode == kFileRead ? TFrameActivity::kFileRead : TFrameActivity::kKindCount);
    if (!OpenResolved(name, mode)) return false;
    if (mode == kFileRead) TFrameActivity::Count(TFrameActivity::kFileRead, 1, 0);
    return true;
}

bool TFile::OpenResolved(const str& name, int mode) {
    // Reading needs an existing file; the other modes may make one.
    TFileLocation location;
    bool stored = false;
    if (!ResolveLocation(name, mode == kFileRead, location, &stored)) return false;

    switch (location.kind) {
        case TFileLocation::kPack: {
            TFlatFile* entry = new TFlatFile();
            if (!entry->OpenEntry(location.pack, location.offset, location.size, mode)) {
                delete entry;
                return false;
            }
            // mData is set only after the entry has opened, so a failed open leaves the handle
            // closed.
            mData = entry;
            return true;
        }
        case TFileLocation::kMemory: {
            TMemoryFile* block = new TMemoryFile();
            if (!block->OpenBlock(location.address, location.blockSize, mode)) {
                delete block;
                return false;
            }
            mData = block;
            return true;
        }
        case TFileLocation::kDisk: {
            // Opening can create the file but not the folders above it.
            if (mode != kFileRead) CreateFoldersFor(location.path);
            TDiskFileData* disk = new TDiskFileData();
            if (!disk->Open(location.path, mode)) {
                delete disk;
                // Only a name recorded by this very call is forgotten; one known earlier stays.
                if (stored) ForgetResolvedName(name, location.path);
                return false;
            }
            mData = disk;
            return true;
        }
        case TFileLocation::kNone:
            break;
    }
    return false;
}

void TFile::Close() {
    delete mData;
    mData = nullptr;
}

int TFile::Read(void* buffer, int count) {
    if (!mData) return 0;
    TFrameActivity::TScope timed(TFrameActivity::kFileRead);
    const int read = mData->Read(buffer, count);
    // Open counts the file and Read its bytes: one open with reads of 100 and 20 reports (1, 0),
    // (0, 100) and (0, 20).
    if (read > 0) TFrameActivity::Count(TFrameActivity::kFileRead, 0, static_cast<uint64_t>(read));
    return read;
}

int TFile::Write(const void* buffer, int count) { return mData ? mData->Write(buffer, count) : 0; }

void TFile::Seek(long offset, int origin) {
    if (mData) mData->Seek(offset, origin);
}

long TFile::Tell() { return mData ? mData->Tell() : -1; }

long TFile::GetLength() { return mData ? mData->GetLength() : 0; }

void TFile::UngetChar() {
    if (mData) mData->UngetChar();
}

bool TFile::IsEof() { return mData ? mData->IsEof() : true; }

const uint8_t* TFile::GetBuffer() { return mData ? mData->GetBuffer() : nullptr; }

int TFile::GetChar() {
    if (!mData || mData->IsEof()) return -1;
    unsigned char byte = 0;
    // The end may show only when this read gets nothing, so its count decides. The unsigned byte
    // keeps 0xFF as 255, distinct from -1.
    return mData->Read(&byte, 1) == 1 ? byte : -1;
}

TFile* OpenFile(const str& name, int mode) {
    TFile* file = new TFile();
    if (!file->Open(name, mode)) {
        delete file;
        return nullptr;
    }
    return file;
}

TFile* OpenFile(const char* name, int mode) { return OpenFile(str(name), mode); }

void CloseFile(TFile* file) { delete file; }

}  // namespace KS50
