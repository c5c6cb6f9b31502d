#pragma once

#include <QtGlobal>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// Root reads and writes any file; to meet a file mode as a user does, the process drops the
// capabilities that bypass it from its effective set (the permitted set keeps them, so they come back).
inline void setAccessChecks(bool enforced)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return;
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        const quint32 bit = 1u << (cap % 32);
        auto& d = data[cap / 32];
        if (enforced)
            d.effective &= ~bit;
        else
            d.effective |= bit & d.permitted;
    }
    syscall(SYS_capset, &header, data);
}
