#pragma once

#include "link/BridgeLibrary.h"

#include <QString>
#include <memory>

// The bridge library on Windows: the chip maker's direct-access library SiUSBXp.dll, loaded at run time
// by name, its functions looked up by name. When the library or one of its functions is missing, a log
// line says so and the library reports no devices: the program runs on, showing a disconnected sensor.
class DllBridgeLibrary final : public BridgeLibrary
{
public:
    explicit DllBridgeLibrary(const wchar_t* fileName = L"SiUSBXp.dll");
    ~DllBridgeLibrary() override;
    DllBridgeLibrary(const DllBridgeLibrary&) = delete;
    DllBridgeLibrary& operator=(const DllBridgeLibrary&) = delete;

    bool isLoaded() const { return m_api != nullptr; }

    qint32 GetNumDevices(quint32* numDevices) override;
    qint32 GetProductString(quint32 deviceNum, char* buffer, quint32 flags) override;
    qint32 Open(quint32 deviceNum, SiHandle* handle) override;
    qint32 Close(SiHandle handle) override;
    qint32 Read(SiHandle handle, void* buffer, quint32 bytesToRead, quint32* bytesReturned) override;
    qint32 Write(SiHandle handle, const void* buffer, quint32 bytesToWrite, quint32* bytesWritten) override;
    qint32 FlushBuffers(SiHandle handle, quint8 flushTransmit, quint8 flushReceive) override;
    qint32 SetTimeouts(quint32 readTimeout, quint32 writeTimeout) override;
    qint32 GetTimeouts(quint32* readTimeout, quint32* writeTimeout) override;
    qint32 CheckRXQueue(SiHandle handle, quint32* numBytesInQueue, quint32* queueStatus) override;
    qint32 SetBaudRate(SiHandle handle, quint32 baudRate) override;
    qint32 SetLineControl(SiHandle handle, quint16 lineControl) override;
    qint32 SetFlowControl(SiHandle handle, quint8 ctsMaskCode, quint8 rtsMaskCode, quint8 dtrMaskCode,
                          quint8 dsrMaskCode, quint8 dcdMaskCode, bool flowXonXoff) override;
    qint32 GetPartNumber(SiHandle handle, quint8* partNum) override;

    // The system's message for the error code that the last failing call left behind.
    QString lastSystemErrorText() const override;

private:
    struct Api;
    qint32 keep(qint32 status);

    std::unique_ptr<Api> m_api;
    unsigned long m_lastError = 0;
};
