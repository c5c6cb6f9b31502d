#pragma once

#include "link/BridgeLibrary.h"

// The read and write time-outs of a bridge backend, in milliseconds, with the library's SetTimeouts
// and GetTimeouts. They are global to the library, not per device.
struct BridgeTimeouts
{
    quint32 read = 0;
    quint32 write = 0;

    qint32 set(quint32 readTimeout, quint32 writeTimeout)
    {
        read = readTimeout;
        write = writeTimeout;
        return SI_SUCCESS;
    }
    qint32 get(quint32* readTimeout, quint32* writeTimeout) const
    {
        if (!readTimeout || !writeTimeout)
            return SI_INVALID_PARAMETER;
        *readTimeout = read;
        *writeTimeout = write;
        return SI_SUCCESS;
    }
};
