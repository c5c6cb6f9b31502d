#pragma once

#include "link/BridgeLibrary.h"

#include <map>
#include <memory>

// The bridge library on Linux: the kernel's serial driver where it has the chips, libusb where it does
// not. The kernel binds `cp210x` to every chip of the family as soon as it is plugged, so with the
// driver at hand a bridge always has its /dev/ttyUSB*, which a member of `dialout` may open without a
// udev rule; libusb is for a system whose driver is missing or blacklisted.
//
// The choice is made again at every device search (GetNumDevices): the tty ports when at least one
// bridge has one (also one this user may not open, whose access problem is then shown), else the chips
// libusb sees. A sensor plugged in after the start is so found either way. Handles stay with the
// backend that opened them; every change of the choice is logged.
class LinuxBridgeLibrary final : public BridgeLibrary
{
public:
    LinuxBridgeLibrary(std::unique_ptr<BridgeLibrary> serial, std::unique_ptr<BridgeLibrary> usb);
    ~LinuxBridgeLibrary() override;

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

    QString lastSystemErrorText() const override;
    QString accessProblem() const override;

    // Whether the last search chose the serial driver.
    bool usesSerialDriver() const { return m_current == m_serial.get(); }

private:
    struct Opened
    {
        BridgeLibrary* backend;
        SiHandle handle;
    };
    const Opened* find(SiHandle handle) const;
    void choose(BridgeLibrary* backend);
    template <typename F> qint32 onHandle(SiHandle handle, F&& call);

    std::unique_ptr<BridgeLibrary> m_serial;
    std::unique_ptr<BridgeLibrary> m_usb;
    BridgeLibrary* m_current;
    bool m_announced = false;
    // The backend of the last call, whose error text goes with its status.
    BridgeLibrary* m_last;
    std::map<SiHandle, Opened> m_open;
    SiHandle m_nextHandle = 1;
};

// The program's bridge library on Linux: the serial driver's ports, libusb as the fallback.
std::unique_ptr<BridgeLibrary> makeLinuxBridge();
