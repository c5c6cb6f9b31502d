#pragma once

#include "link/BridgeLibrary.h"
#include "link/BridgeTimeouts.h"
#include "link/OpenDevices.h"

#include <QString>
#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

struct libusb_context;
struct libusb_device;
struct libusb_device_handle;
struct libusb_transfer;

// The bridge library on Linux, where the chip maker offers none: drives CP210x chips directly over
// USB with libusb-1.0.
//
// Devices are the attached chips of the bridge family in bus order (bus, then port path), which stays
// the same while nothing is plugged or unplugged. Opening a chip detaches the kernel's serial driver
// (it comes back at close), claims interface 0 and enables the UART. While a chip is open, bulk-in
// transfers stay submitted and fill a receive ring, so the receive-queue count costs no USB round trip
// and a read takes from the ring, waiting up to the read time-out. Those transfers complete on the one
// thread this library starts, which does nothing but libusb's event handling; every operation below
// is meant for the one thread that owns the library (the program's UI thread).
//
// Statuses: an unplugged chip (libusb's "no device") gives SI_DEVICE_NOT_FOUND from every call on its
// handle but Close, as does an index with no chip. A time-out of 0 means "do not wait".
class UsbBridgeLibrary final : public BridgeLibrary
{
public:
    UsbBridgeLibrary();
    ~UsbBridgeLibrary() override;
    UsbBridgeLibrary(const UsbBridgeLibrary&) = delete;
    UsbBridgeLibrary& operator=(const UsbBridgeLibrary&) = delete;

    qint32 GetNumDevices(quint32* numDevices) override;
    // A chip this user may not open reads as an empty serial number (see accessProblem()).
    qint32 GetProductString(quint32 deviceNum, char* buffer, quint32 flags) override;
    qint32 Open(quint32 deviceNum, SiHandle* handle) override;
    qint32 Close(SiHandle handle) override;
    qint32 Read(SiHandle handle, void* buffer, quint32 bytesToRead, quint32* bytesReturned) override;
    qint32 Write(SiHandle handle, const void* buffer, quint32 bytesToWrite, quint32* bytesWritten) override;
    qint32 FlushBuffers(SiHandle handle, quint8 flushTransmit, quint8 flushReceive) override;
    qint32 SetTimeouts(quint32 readTimeout, quint32 writeTimeout) override;
    qint32 GetTimeouts(quint32* readTimeout, quint32* writeTimeout) override;
    // The queue status has kRxQueueReady while bytes wait, kRxQueueOverrun once the ring dropped bytes
    // (until the receive queue is flushed).
    qint32 CheckRXQueue(SiHandle handle, quint32* numBytesInQueue, quint32* queueStatus) override;
    qint32 SetBaudRate(SiHandle handle, quint32 baudRate) override;
    qint32 SetLineControl(SiHandle handle, quint16 lineControl) override;
    // RTS and DTR: 0 held inactive, 1 held active, 2 flow control. CTS, DSR, DCD: 0 ignored,
    // 1 handshake. Other codes are an invalid parameter.
    qint32 SetFlowControl(SiHandle handle, quint8 ctsMaskCode, quint8 rtsMaskCode, quint8 dtrMaskCode,
                          quint8 dsrMaskCode, quint8 dcdMaskCode, bool flowXonXoff) override;
    qint32 GetPartNumber(SiHandle handle, quint8* partNum) override;

    QString lastSystemErrorText() const override;
    QString accessProblem() const override;

    static constexpr quint32 kRxQueueOverrun = 0x01;
    static constexpr quint32 kRxQueueReady = 0x02;
    // Host-side receive queue: over five seconds of the sensor's stream.
    static constexpr std::size_t kRingCapacity = 256 * 1024;

    // What a libusb error means for the kind of call that met it.
    enum class Call { Control, Read, Write, BaudRate };
    static qint32 statusOf(int libusbError, Call call);

private:
    struct Device;
    class DeviceList;

    static void received(libusb_transfer* transfer);

    qint32 fail(int libusbError, Call call);
    int control(Device& d, quint8 requestType, quint8 request, quint16 value, quint8* data = nullptr,
                quint16 length = 0);
    qint32 controlStatus(Device& d, quint8 request, quint16 value, quint8* data = nullptr, quint16 length = 0,
                         Call call = Call::Control);
    qint32 readSerial(libusb_device_handle* handle, quint8 index, char* buffer, Device* mine);
    int startReading(Device& d);
    bool stopReading(Device& d);
    // Quiets the chip and releases everything; false when transfers did not come back, in which case
    // nothing of the device was freed.
    bool shutDown(Device& d);
    void closeOrAbandon(std::unique_ptr<Device> d);
    void startEvents();
    void stopEvents();
    void handleEvents();
    void noteDenied(libusb_device* device);
    void forgetDenied(libusb_device* device);
    void pruneDenied(const DeviceList& list);

    libusb_context* m_ctx = nullptr;
    OpenDevices<Device> m_open;
    // Devices whose transfers never came back after a cancel: kept, never freed, so that no late
    // completion can touch freed memory.
    std::vector<std::unique_ptr<Device>> m_abandoned;
    BridgeTimeouts m_timeouts;
    QString m_systemErrorText;
    // Attached chips (bus << 8 | address) that could not be opened for lack of permission.
    std::set<int> m_denied;

    std::thread m_events;
    std::atomic<bool> m_stopEvents{false};
};
