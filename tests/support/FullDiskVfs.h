#pragma once

#include <sqlite3.h>

#include <cerrno>
#include <functional>
#include <map>
#include <utility>

#include "core/persist/TPrefsFileKeeper.h"

// SQLite's own file system, and the preferences' own writes, with a disk that
// can fill up: while full, every write to any file fails the way a full disk
// fails it (ENOSPC, or SQLite's own answer to it). A hook may look at the disk
// before each change to it (a write, a cut, a sync, a deletion or a step of
// the preferences' write), where a killed process would have left it; another
// runs once just before a connection next takes a database's write lock.
// Installed as the default while it lives.
class TFullDisk {
public:
    TFullDisk() {
        sBase = sqlite3_vfs_find(nullptr);
        mVfs = *sBase;
        mVfs.zName = "fulldisk";
        mVfs.xOpen = &Open;
        mVfs.xDelete = &Delete;
        sqlite3_vfs_register(&mVfs, 1);
        KS50::TPrefsFileKeeper::SetStepHook([](KS50::TPrefsFileKeeper::TStep step) {
            Changing();
            return sFull && step == KS50::TPrefsFileKeeper::kWriteNew ? ENOSPC : 0;
        });
    }
    ~TFullDisk() {
        KS50::TPrefsFileKeeper::SetStepHook(nullptr);
        sqlite3_vfs_register(sBase, 1);
        sqlite3_vfs_unregister(&mVfs);
        sFull = false;
        sBeforeChange = nullptr;
        sBeforeWriteLock = nullptr;
    }
    TFullDisk(const TFullDisk&) = delete;
    TFullDisk& operator=(const TFullDisk&) = delete;

    void Fill(bool full) { sFull = full; }
    void BeforeEachChange(std::function<void()> hook) { sBeforeChange = std::move(hook); }
    void BeforeNextWriteLock(std::function<void()> hook) { sBeforeWriteLock = std::move(hook); }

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
            methods.methods.xTruncate = &Truncate;
            methods.methods.xSync = &Sync;
            methods.methods.xLock = &Lock;
            methods.real = file->pMethods;
        }
        file->pMethods = &methods.methods;
        return code;
    }
    static const sqlite3_io_methods* Real(sqlite3_file* file) {
        return reinterpret_cast<const TMethods*>(file->pMethods)->real;
    }
    static void Changing() {
        // A copy: the hook may take itself away.
        const std::function<void()> hook = sBeforeChange;
        if (hook) hook();
    }
    static int Write(sqlite3_file* file, const void* bytes, int count, sqlite3_int64 offset) {
        Changing();
        if (sFull) return SQLITE_FULL;
        return Real(file)->xWrite(file, bytes, count, offset);
    }
    static int Truncate(sqlite3_file* file, sqlite3_int64 size) {
        Changing();
        return Real(file)->xTruncate(file, size);
    }
    static int Sync(sqlite3_file* file, int flags) {
        Changing();
        return Real(file)->xSync(file, flags);
    }
    static int Lock(sqlite3_file* file, int level) {
        if (level == SQLITE_LOCK_RESERVED && sBeforeWriteLock) {
            const std::function<void()> once = std::move(sBeforeWriteLock);
            sBeforeWriteLock = nullptr;
            once();
        }
        return Real(file)->xLock(file, level);
    }
    static int Delete(sqlite3_vfs*, const char* name, int syncFolder) {
        Changing();
        return sBase->xDelete(sBase, name, syncFolder);
    }

    static inline sqlite3_vfs* sBase = nullptr;
    static inline bool sFull = false;
    static inline std::function<void()> sBeforeChange;
    static inline std::function<void()> sBeforeWriteLock;
    sqlite3_vfs mVfs{};
};
