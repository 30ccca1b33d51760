#pragma once

#include <sqlite3.h>

#include <map>

// SQLite's own file system with a disk that can fill up: while full, every
// write to any file fails the way a full disk fails it (SQLite's own answer
// to ENOSPC). Installed as the default while it lives.
class TFullDisk {
public:
    TFullDisk() {
        sBase = sqlite3_vfs_find(nullptr);
        mVfs = *sBase;
        mVfs.zName = "fulldisk";
        mVfs.xOpen = &Open;
        sqlite3_vfs_register(&mVfs, 1);
    }
    ~TFullDisk() {
        sqlite3_vfs_register(sBase, 1);
        sqlite3_vfs_unregister(&mVfs);
        sFull = false;
    }
    TFullDisk(const TFullDisk&) = delete;
    TFullDisk& operator=(const TFullDisk&) = delete;

    void Fill(bool full) { sFull = full; }

private:
    // The base's methods with the write replaced; the base opens main files and
    // journals with different sets.
    struct TMethods {
        sqlite3_io_methods methods;
        const sqlite3_io_methods* real;
    };

    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        const int code = sBase->xOpen(sBase, name, file, flags, outFlags);
        if (code != SQLITE_OK || !file->pMethods) return code;
        static std::map<const sqlite3_io_methods*, TMethods> patched;
        TMethods& methods = patched[file->pMethods];
        if (!methods.real) {
            methods.methods = *file->pMethods;
            methods.methods.xWrite = &Write;
            methods.real = file->pMethods;
        }
        file->pMethods = &methods.methods;
        return code;
    }
    static int Write(sqlite3_file* file, const void* bytes, int count, sqlite3_int64 offset) {
        if (sFull) return SQLITE_FULL;
        const TMethods* methods = reinterpret_cast<const TMethods*>(file->pMethods);
        return methods->real->xWrite(file, bytes, count, offset);
    }

    static inline sqlite3_vfs* sBase = nullptr;
    static inline bool sFull = false;
    sqlite3_vfs mVfs{};
};
