// While alive, the calling thread is refused files its mode bits refuse, also when the tests run as root.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cstdlib>

namespace vireko::test {

// Root reads any file through two capabilities; they leave the effective set of this thread only, and
// come back from the permitted set afterwards. Without them nothing changes.
class DeniedReads {
public:
    DeniedReads()
    {
        if (!get(saved_)) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            lowered[capability / 32].effective &= ~(1u << (capability % 32));
        changed_ = set(lowered);
    }
    ~DeniedReads()
    {
        if (changed_ && !set(saved_)) std::abort();
    }
    DeniedReads(const DeniedReads&) = delete;
    DeniedReads& operator=(const DeniedReads&) = delete;

private:
    static bool get(__user_cap_data_struct (&data)[2])
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return syscall(SYS_capget, &header, data) == 0;
    }
    static bool set(__user_cap_data_struct (&data)[2])
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return syscall(SYS_capset, &header, data) == 0;
    }
    __user_cap_data_struct saved_[2] = {};
    bool changed_ = false;
};

}  // namespace vireko::test
