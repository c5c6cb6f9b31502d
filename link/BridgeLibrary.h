#pragma once

#include <QString>
#include <QtGlobal>

// The bridge chip's direct-access library: the fourteen operations the program calls, with the
// library's own argument lists and status codes. Backends: the simulated bridge (demo mode and
// tests), libusb on Linux, the vendor's DLL loaded at run time on Windows.
//
// Every operation returns a status; 0 is success. Only TUSBXpress calls these.

using SiHandle = qintptr;
constexpr SiHandle kInvalidSiHandle = -1;

// Status codes of the library.
enum SiStatus : qint32 {
    SI_SUCCESS = 0x00,
    SI_INVALID_HANDLE = 0x01,
    SI_READ_ERROR = 0x02,
    SI_RX_QUEUE_NOT_READY = 0x03,
    SI_WRITE_ERROR = 0x04,
    SI_RESET_ERROR = 0x05,
    SI_INVALID_PARAMETER = 0x06,
    SI_INVALID_REQUEST_LENGTH = 0x07,
    SI_DEVICE_IO_FAILED = 0x08,
    SI_INVALID_BAUDRATE = 0x09,
    SI_FUNCTION_NOT_SUPPORTED = 0x0A,
    SI_GLOBAL_DATA_ERROR = 0x0B,
    SI_SYSTEM_ERROR_CODE = 0x0C,
    SI_READ_TIMED_OUT = 0x0D,
    SI_WRITE_TIMED_OUT = 0x0E,
    SI_IO_PENDING = 0x0F,
    SI_DEVICE_NOT_FOUND = 0xFF,
};

// Bits of the queue status that CheckRXQueue gives with the byte count. An overrun means the receive
// queue lost bytes because it was full; it stays reported until the receive queue is flushed, which is
// what the library asks of its caller.
constexpr quint32 SI_RX_OVERRUN = 0x01;
constexpr quint32 SI_RX_READY = 0x02; // bytes are waiting

// Flag of GetProductString that selects the serial-number string.
constexpr quint32 SI_RETURN_SERIAL_NUMBER = 0x00;
// Capacity of the product-string buffer, terminating zero included: the longest string the library
// returns is 255 characters.
constexpr int kProductStringSize = 256;

class BridgeLibrary
{
public:
    virtual ~BridgeLibrary() = default;

    virtual qint32 GetNumDevices(quint32* numDevices) = 0;
    // Writes a zero-terminated 8-bit text of at most kProductStringSize bytes into buffer.
    virtual qint32 GetProductString(quint32 deviceNum, char* buffer, quint32 flags) = 0;
    virtual qint32 Open(quint32 deviceNum, SiHandle* handle) = 0;
    virtual qint32 Close(SiHandle handle) = 0;
    virtual qint32 Read(SiHandle handle, void* buffer, quint32 bytesToRead, quint32* bytesReturned) = 0;
    virtual qint32 Write(SiHandle handle, const void* buffer, quint32 bytesToWrite,
                         quint32* bytesWritten) = 0;
    virtual qint32 FlushBuffers(SiHandle handle, quint8 flushTransmit, quint8 flushReceive) = 0;
    // Time-outs are global to the library, not per device.
    virtual qint32 SetTimeouts(quint32 readTimeout, quint32 writeTimeout) = 0;
    virtual qint32 GetTimeouts(quint32* readTimeout, quint32* writeTimeout) = 0;
    virtual qint32 CheckRXQueue(SiHandle handle, quint32* numBytesInQueue, quint32* queueStatus) = 0;
    virtual qint32 SetBaudRate(SiHandle handle, quint32 baudRate) = 0;
    virtual qint32 SetLineControl(SiHandle handle, quint16 lineControl) = 0;
    virtual qint32 SetFlowControl(SiHandle handle, quint8 ctsMaskCode, quint8 rtsMaskCode, quint8 dtrMaskCode,
                                  quint8 dsrMaskCode, quint8 dcdMaskCode, bool flowXonXoff) = 0;
    virtual qint32 GetPartNumber(SiHandle handle, quint8* partNum) = 0;

    // The operating system's message for the calling thread's last error code, for status
    // SI_SYSTEM_ERROR_CODE. Backends on top of the C library can keep this default (errno).
    virtual QString lastSystemErrorText() const;

    // A short status-bar text when a bridge is attached that this user may not open (the search then
    // passes it over, as it has no readable serial number), else empty. Valid after a search.
    virtual QString accessProblem() const { return {}; }
};
