#pragma once

#include "link/BridgeLibrary.h"

// The bridge library of a platform that has no backend yet: the bus is always empty.
class NoBridgeLibrary final : public BridgeLibrary
{
public:
    qint32 GetNumDevices(quint32* numDevices) override
    {
        *numDevices = 0;
        return SI_DEVICE_NOT_FOUND;
    }
    qint32 GetProductString(quint32, char*, quint32) override { return SI_DEVICE_NOT_FOUND; }
    qint32 Open(quint32, SiHandle*) override { return SI_DEVICE_NOT_FOUND; }
    qint32 Close(SiHandle) override { return SI_INVALID_HANDLE; }
    qint32 Read(SiHandle, void*, quint32, quint32* returned) override
    {
        *returned = 0;
        return SI_INVALID_HANDLE;
    }
    qint32 Write(SiHandle, const void*, quint32, quint32* written) override
    {
        *written = 0;
        return SI_INVALID_HANDLE;
    }
    qint32 FlushBuffers(SiHandle, quint8, quint8) override { return SI_INVALID_HANDLE; }
    qint32 SetTimeouts(quint32, quint32) override { return SI_SUCCESS; }
    qint32 GetTimeouts(quint32* r, quint32* w) override
    {
        *r = *w = 0;
        return SI_SUCCESS;
    }
    qint32 CheckRXQueue(SiHandle, quint32*, quint32*) override { return SI_INVALID_HANDLE; }
    qint32 SetBaudRate(SiHandle, quint32) override { return SI_INVALID_HANDLE; }
    qint32 SetLineControl(SiHandle, quint16) override { return SI_INVALID_HANDLE; }
    qint32 SetFlowControl(SiHandle, quint8, quint8, quint8, quint8, quint8, bool) override
    {
        return SI_INVALID_HANDLE;
    }
    qint32 GetPartNumber(SiHandle, quint8*) override { return SI_INVALID_HANDLE; }
};
