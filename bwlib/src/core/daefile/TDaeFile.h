#pragma once

#include <mutex>

#include "core/p3dfile/TContainerFileImpl.h"

namespace KS50 {

// The container of a ".dae" model file: a COLLADA document.
class TDaeFile : public TContainerFileImpl {
public:
    KS50_CLASS_ID

    explicit TDaeFile(const str& fileName);
    ~TDaeFile() override;

    const char* GetClassName() const override { return "TDaeFile"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override { return IsKindOf(reinterpret_cast<TClassIdFn>(id)); }
    // Reads the document once; a file over 64 MiB is refused before it is read.
    // Whatever the reader built is registered, even when a stage failed.
    bool DoLoad() override;
    str GetFileName() const override { return mFileName; }

private:
    str mFileName;
    std::mutex mLoadMutex;
    // 0 not read yet, 1 read, 2 failed: the asset's own state is reset by
    // every new load request, and the lists must not fill twice.
    int mOutcome = 0;
};

}  // namespace KS50
