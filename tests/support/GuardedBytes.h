#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

// A copy of some bytes that ends right before a page the process may not read,
// so that reading past their end faults in any build, sanitized or not, and
// inside libraries that no sanitizer sees into.
class GuardedBytes {
public:
    // With terminate, a zero byte follows the bytes (still before the guard).
    GuardedBytes(const void* bytes, size_t size, bool terminate) {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t used = size + (terminate ? 1 : 0);
        mLength = (used + page - 1) / page * page + page;
        void* block = mmap(nullptr, mLength, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) {
            mLength = 0;
            return;
        }
        mBlock = static_cast<char*>(block);
        char* guard = mBlock + mLength - page;
        mprotect(guard, page, PROT_NONE);
        mData = guard - used;
        if (size > 0) std::memcpy(mData, bytes, size);
        if (terminate) mData[size] = '\0';
    }
    ~GuardedBytes() {
        if (mBlock) munmap(mBlock, mLength);
    }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    // Null when no memory could be mapped.
    const char* Data() const { return mData; }

private:
    char* mBlock = nullptr;
    char* mData = nullptr;
    size_t mLength = 0;
};
