#pragma once

#include "link/BridgeLibrary.h"

#include <QObject>
#include <QString>
#include <stdexcept>

// A failing bridge-library call. The message is the call's context and the status name in
// parentheses, e.g. "Ошибка при вызове SI_Read (SI_READ_ERROR)".
class EUSBXError : public std::runtime_error
{
public:
    EUSBXError(const QString& message, qint32 status)
        : std::runtime_error(message.toStdString()), Status(status)
    {}
    QString text() const { return QString::fromUtf8(what()); }

    const qint32 Status;
};

// Name of a library status code; "UNKNOWN" for codes the library does not define.
// `systemErrorText` completes the name of SI_SYSTEM_ERROR_CODE.
QString StatusName(qint32 status, const QString& systemErrorText = {});

// The baud rates selectable by index, 0..28.
quint32 BaudRateOfIndex(quint8 index);
// The line-control word of the parity, stop-bits and data-bits indices.
quint16 LineControlWord(quint8 parity, quint8 stopBits, quint8 dataBits);
// Chip name of a part-number byte.
QString PartNameOf(quint8 partNumber);

// The bridge chip: owns the device handle, keeps the UART settings applied at every open, and turns
// every failing library status into EUSBXError. Knows nothing of the sensor's protocol.
class TUSBXpress : public QObject
{
    Q_OBJECT

public:
    // The library must outlive the wrapper.
    explicit TUSBXpress(BridgeLibrary& library, QObject* owner = nullptr);
    ~TUSBXpress() override;

    // Opens device `index` and applies baud rate, line control, time-outs and reads the part
    // number. A failing SI_Open throws; a failing configuration step closes again and gives false.
    bool Open(qint32 index);
    void Close();
    bool IsOpen() const { return m_handle != kInvalidSiHandle; }

    // Never throw: failure is false / -1.
    bool FlushBuffers(quint8 flushTransmit, quint8 flushReceive);
    qint32 RxQueueCount();
    // The queue status (SI_RX_OVERRUN, SI_RX_READY) that came with the last RxQueueCount; 0 when that
    // count failed.
    quint32 RxQueueStatus() const { return m_rxQueueStatus; }

    quint32 Write(const void* buffer, quint32 count);
    quint32 Read(void* buffer, quint32 count);

    qint32 GetNumDevices();
    // The device's serial-number string read as a signed 32-bit integer, or -1 when it is not one.
    qint32 GetSerialNumber(qint32 index);
    // Holds RTS active (1) or inactive (0); DTR inactive, no flow control.
    void SetRTS(quint8 rtsMaskCode);
    // The library's note on bridges this user may not open, for the status bar; empty when none.
    QString AccessProblem() const { return m_lib.accessProblem(); }

    quint8 BaudRate() const { return m_baudRate; }
    quint8 Parity() const { return m_parity; }
    quint8 StopBits() const { return m_stopBits; }
    quint8 DataBits() const { return m_dataBits; }
    void SetBaudRate(quint8 index);
    void SetParity(quint8 index);
    void SetStopBits(quint8 index);
    void SetDataBits(quint8 index);

    quint32 ReadTimeout() const { return m_readTimeout; }
    quint32 WriteTimeout() const { return m_writeTimeout; }

    const QString& PartName() const { return m_partName; }
    qint32 Status() const { return m_status; }
    SiHandle Handle() const { return m_handle; }

private:
    [[noreturn]] void RaiseUSBXError(const QString& context, qint32 status) const;
    // Stores the status and raises with the context when it is not success.
    void check(qint32 status, const QString& context);
    void SetTimeouts(quint32 readTimeout, quint32 writeTimeout);
    void ReadPartNumber();
    void applyLineControl(quint8 parity, quint8 stopBits, quint8 dataBits);

    BridgeLibrary& m_lib;
    SiHandle m_handle = kInvalidSiHandle;
    qint32 m_status = SI_SUCCESS;
    quint32 m_rxQueueStatus = 0;
    QString m_partName = QStringLiteral("INVALID");
    quint8 m_baudRate = 8;
    quint8 m_parity = 0;
    quint8 m_stopBits = 0;
    quint8 m_dataBits = 3;
    quint32 m_readTimeout = 200;
    quint32 m_writeTimeout = 200;
};
