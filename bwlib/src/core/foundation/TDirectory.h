#pragma once

#include "core/foundation/str.h"

namespace KS50 {

// Lists the entries of one folder, "." and ".." left out.
class TDirectory {
public:
    // A path that cannot be opened gives a closed listing.
    explicit TDirectory(const str& path);
    ~TDirectory();
    TDirectory(const TDirectory&) = delete;
    TDirectory& operator=(const TDirectory&) = delete;

    // The next entry; false once the listing is closed or exhausted. With a
    // null isDirectory sub-folders are skipped, otherwise they are returned
    // and flagged.
    bool Next(str& name, bool* isDirectory);

private:
    struct TStream;
    TStream* mStream;
};

}  // namespace KS50
