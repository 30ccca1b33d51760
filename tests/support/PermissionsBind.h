#pragma once
// Makes the permission bits bind the calling thread while it lives, as they
// bind a player: root's capabilities would otherwise write into a read-only
// folder and read an unreadable file. Capabilities are per thread, and only
// the effective set is narrowed, so the destructor can put them back.

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

class TPermissionsBind {
public:
    TPermissionsBind() {
        mHeader.version = _LINUX_CAPABILITY_VERSION_3;
        mHeader.pid = 0;
        if (syscall(SYS_capget, &mHeader, mSaved) != 0) return;
        __user_cap_data_struct narrowed[2] = {mSaved[0], mSaved[1]};
        for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            narrowed[capability / 32].effective &= ~(1u << (capability % 32));
        mNarrowed = syscall(SYS_capset, &mHeader, narrowed) == 0;
    }
    ~TPermissionsBind() {
        if (mNarrowed) syscall(SYS_capset, &mHeader, mSaved);
    }
    TPermissionsBind(const TPermissionsBind&) = delete;
    TPermissionsBind& operator=(const TPermissionsBind&) = delete;

    // Whether a file can be made in the folder now: a test of a read-only
    // folder checks that it really is one first.
    static bool CanCreateIn(const std::string& folder) {
        const std::string probe = folder + "/.permissions-probe";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) return false;
        ::close(fd);
        ::unlink(probe.c_str());
        return true;
    }

private:
    __user_cap_header_struct mHeader{};
    __user_cap_data_struct mSaved[2]{};
    bool mNarrowed = false;
};
