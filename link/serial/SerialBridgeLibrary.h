#pragma once

#include "link/BridgeLibrary.h"
#include "link/BridgeTimeouts.h"
#include "link/OpenDevices.h"

#include <QSerialPortInfo>
#include <QString>
#include <QStringList>
#include <memory>
#include <set>

class QSerialPort;

// The bridge library on top of the kernel's serial driver: a CP210x chip bound to `cp210x` appears as
// /dev/ttyUSB*, which any member of the device file's group (`dialout` on Debian) may open, so no udev
// rule is needed.
//
// Devices are the serial ports whose USB vendor and product id are the bridge family's, ordered by port
// name, which stays the same while nothing is plugged or unplugged. The serial number comes from udev,
// without opening the port. Every operation runs on the caller's thread, which should be the one that
// owns the library; no thread is started, and reads wait without running an event loop.
//
// Statuses: an unplugged chip (its port hung up or gone from the list) gives SI_DEVICE_NOT_FOUND from
// every call on its handle but Close, as does an index with no port. A time-out of 0 means "do not
// wait".
class SerialBridgeLibrary final : public BridgeLibrary
{
public:
    SerialBridgeLibrary();
    ~SerialBridgeLibrary() override;
    SerialBridgeLibrary(const SerialBridgeLibrary&) = delete;
    SerialBridgeLibrary& operator=(const SerialBridgeLibrary&) = delete;

    qint32 GetNumDevices(quint32* numDevices) override;
    // A port this user may not open reads as an empty serial number (see accessProblem()).
    qint32 GetProductString(quint32 deviceNum, char* buffer, quint32 flags) override;
    qint32 Open(quint32 deviceNum, SiHandle* handle) override;
    qint32 Close(SiHandle handle) override;
    qint32 Read(SiHandle handle, void* buffer, quint32 bytesToRead, quint32* bytesReturned) override;
    qint32 Write(SiHandle handle, const void* buffer, quint32 bytesToWrite, quint32* bytesWritten) override;
    qint32 FlushBuffers(SiHandle handle, quint8 flushTransmit, quint8 flushReceive) override;
    qint32 SetTimeouts(quint32 readTimeout, quint32 writeTimeout) override;
    qint32 GetTimeouts(quint32* readTimeout, quint32* writeTimeout) override;
    // The queue status has kRxQueueReady while bytes wait.
    qint32 CheckRXQueue(SiHandle handle, quint32* numBytesInQueue, quint32* queueStatus) override;
    qint32 SetBaudRate(SiHandle handle, quint32 baudRate) override;
    qint32 SetLineControl(SiHandle handle, quint16 lineControl) override;
    // RTS and DTR: 0 held inactive, 1 held active, 2 flow control. CTS, DSR, DCD: 0 ignored,
    // 1 handshake. Other codes are an invalid parameter; the modes a tty has no setting for (DTR/DSR
    // and DCD handshakes, RTS and CTS apart, hardware and XON/XOFF together) are not supported.
    qint32 SetFlowControl(SiHandle handle, quint8 ctsMaskCode, quint8 rtsMaskCode, quint8 dtrMaskCode,
                          quint8 dsrMaskCode, quint8 dcdMaskCode, bool flowXonXoff) override;
    // The tty does not tell the part; it is the one the product id ships as.
    qint32 GetPartNumber(SiHandle handle, quint8* partNum) override;

    QString lastSystemErrorText() const override;
    QString accessProblem() const override;

    static constexpr quint32 kRxQueueReady = 0x02;

    // The bridge ports among `ports`, in device order.
    static QList<QSerialPortInfo> bridgePorts(const QList<QSerialPortInfo>& ports);
    // The part number of a product id of the family: 0 when unknown.
    static quint8 partOfProduct(quint16 productId);

private:
    struct Port;

    // What is left of the port's last error: SI_SUCCESS, or the status it means for the call.
    qint32 settle(Port& p, qint32 failure);
    void noteDenied(const QSerialPortInfo& info);
    qint32 systemError(const QString& text);

    OpenDevices<Port> m_open;
    BridgeTimeouts m_timeouts;
    QString m_systemErrorText;
    // Device files of attached bridges that could not be opened for lack of permission, and the group
    // that would let this user in.
    std::set<QString> m_denied;
    QString m_deniedGroup;
};
