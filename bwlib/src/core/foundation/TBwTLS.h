#pragma once

#include <cstdint>

namespace KS50 {

// One thread-specific slot holding a pointer-sized value per thread.
class TBwTLS {
public:
    TBwTLS();
    virtual ~TBwTLS();
    TBwTLS(const TBwTLS&) = delete;
    TBwTLS& operator=(const TBwTLS&) = delete;

    void Set(uintptr_t value);
    uintptr_t Get() const;

private:
    struct TKey;
    TKey* mKey;
};

// Every thread the engine knows carries a small sequential index; a thread
// that was never numbered reads 0. The main thread is numbered first (0).
TBwTLS& GetThreadIndexKey();
int GetCurrentThreadIndex();
void AssignThreadIndex();

}  // namespace KS50
