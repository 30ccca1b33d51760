#pragma once

#include <mutex>

#include "core/p3dfile/TContainerFileImpl.h"

namespace KsProtoBuf {
class P3dFile;
}

namespace KS50 {

// The container of a ".p3d" model file: one encoded P3dFile message.
class TP3dFile : public TContainerFileImpl {
public:
    KS50_CLASS_ID

    // Larger files are refused before their bytes are read.
    static constexpr long kMaxFileBytes = 64L * 1024 * 1024;
    // Deeper nesting of embedded messages is refused.
    static constexpr int kMaxNesting = 64;

    explicit TP3dFile(const str& fileName);
    ~TP3dFile() override;

    const char* GetClassName() const override { return "TP3dFile"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override { return IsKindOf(reinterpret_cast<TClassIdFn>(id)); }
    // Reads, decodes and builds the file's objects once; a failed file is not
    // read again.
    bool DoLoad() override;
    str GetFileName() const override { return mFileName; }

    // Decodes a whole file's bytes: every required field present, nesting
    // and size within the limits, nothing left over.
    static bool Decode(const void* bytes, long size, KsProtoBuf::P3dFile& message);

private:
    void Build(const KsProtoBuf::P3dFile& message);

    str mFileName;
    std::mutex mLoadMutex;
    // 0 not read yet, 1 built, 2 refused: the asset's own state is reset by
    // every new load request.
    int mOutcome = 0;
};

}  // namespace KS50
