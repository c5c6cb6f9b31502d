#include "link/usb/UsbBridgeLibrary.h"

#include "common/Logging.h"
#include "link/usb/Cp210x.h"
#include "link/usb/ReceiveRing.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <libusb.h>
#include <limits>
#include <mutex>
#include <pthread.h>

namespace {

// Bulk-in transfers kept submitted while a chip is open, so a completed one never leaves the pipe
// without a reader; each spans several packets.
constexpr int kTransfers = 4;
constexpr int kPacketsPerTransfer = 16;
// Configuration requests answer within a few milliseconds; a chip that takes longer is broken.
constexpr unsigned kControlTimeoutMs = 500;
// Cancelled transfers come back within milliseconds, also from an unplugged chip.
constexpr auto kDrainLimit = std::chrono::seconds(5);
// The event thread wakes this often to see whether it should stop.
constexpr int kEventWakeUs = 250000;

const QString kAccessHint =
    QStringLiteral(" Нет доступа к датчику: нужно правило udev 60-zetra-cp210x.rules");

int deviceKey(libusb_device* device)
{
    return int(libusb_get_bus_number(device)) << 8 | libusb_get_device_address(device);
}

// Bus, then the port path from the root hub, then the address: fixed for a chip while it stays plugged.
std::vector<int> busOrder(libusb_device* device)
{
    std::vector<int> key{libusb_get_bus_number(device)};
    quint8 ports[8] = {};
    const int depth = libusb_get_port_numbers(device, ports, int(sizeof ports));
    for (int i = 0; i < depth; ++i)
        key.push_back(ports[i]);
    key.push_back(-1); // a hub's own path sorts before the paths below it
    key.push_back(libusb_get_device_address(device));
    return key;
}

// libusb takes 0 as "no time-out"; here 0 means "do not wait", which is as close as it gets.
unsigned libusbTimeout(quint32 ms)
{
    return ms == 0 ? 1 : ms;
}

int errnoOf(int libusbError)
{
    switch (libusbError) {
    case LIBUSB_ERROR_ACCESS:
        return EACCES;
    case LIBUSB_ERROR_BUSY:
        return EBUSY;
    case LIBUSB_ERROR_NO_MEM:
        return ENOMEM;
    default:
        return EIO;
    }
}

} // namespace

// One open chip. The ring and the flags are shared with the transfer callbacks, which run on whichever
// thread handles libusb's events, and are guarded by `mutex`.
struct UsbBridgeLibrary::Device
{
    explicit Device(libusb_device_handle* h) : handle(h), ring(kRingCapacity) {}

    libusb_device_handle* handle;
    libusb_device* usb() const { return libusb_get_device(handle); }
    quint8 endpointIn = 0x81;
    quint8 endpointOut = 0x01;
    int transferSize = 64 * kPacketsPerTransfer;
    std::vector<libusb_transfer*> transfers;
    std::vector<std::vector<quint8>> buffers;
    quint64 droppedReported = 0; // owner thread only

    std::mutex mutex;
    std::condition_variable changed;
    ReceiveRing ring;
    int inFlight = 0;
    bool stopping = false;
    bool lost = false;       // unplugged
    bool readFailed = false; // the bulk-in pipe broke

    bool isLost()
    {
        const std::lock_guard lock(mutex);
        return lost;
    }
    void markLost()
    {
        const std::lock_guard lock(mutex);
        lost = true;
        changed.notify_all();
    }
};

// The attached bridge chips in bus order. Holds the list, and so the devices, while it lives.
class UsbBridgeLibrary::DeviceList
{
public:
    explicit DeviceList(libusb_context* ctx)
    {
        if (!ctx) {
            m_error = LIBUSB_ERROR_NO_DEVICE;
            return;
        }
        const ssize_t n = libusb_get_device_list(ctx, &m_list);
        if (n < 0) {
            m_list = nullptr;
            m_error = int(n);
            return;
        }
        for (ssize_t i = 0; i < n; ++i) {
            libusb_device_descriptor descriptor{};
            if (libusb_get_device_descriptor(m_list[i], &descriptor) == 0 &&
                cp210x::isBridge(descriptor.idVendor, descriptor.idProduct))
                m_bridges.push_back(m_list[i]);
        }
        std::sort(m_bridges.begin(), m_bridges.end(),
                  [](libusb_device* a, libusb_device* b) { return busOrder(a) < busOrder(b); });
    }
    ~DeviceList()
    {
        if (m_list)
            libusb_free_device_list(m_list, 1);
    }
    DeviceList(const DeviceList&) = delete;
    DeviceList& operator=(const DeviceList&) = delete;

    int error() const { return m_error; }
    std::size_t size() const { return m_bridges.size(); }
    libusb_device* at(quint32 index) const { return index < m_bridges.size() ? m_bridges[index] : nullptr; }
    bool contains(int key) const
    {
        return std::any_of(m_bridges.begin(), m_bridges.end(),
                           [key](libusb_device* d) { return deviceKey(d) == key; });
    }

private:
    libusb_device** m_list = nullptr;
    std::vector<libusb_device*> m_bridges;
    int m_error = 0;
};

UsbBridgeLibrary::UsbBridgeLibrary()
{
    const int r = libusb_init(&m_ctx);
    if (r != 0) {
        m_ctx = nullptr;
        qCWarning(lcLink) << "libusb did not start (" << libusb_error_name(r)
                          << "): no USB sensor can be found";
    }
}

UsbBridgeLibrary::~UsbBridgeLibrary()
{
    while (auto d = m_open.takeAny())
        closeOrAbandon(std::move(d));
    stopEvents();
    // An abandoned device still belongs to libusb; ending it would pull the context from under it.
    if (m_ctx && m_abandoned.empty())
        libusb_exit(m_ctx);
}

qint32 UsbBridgeLibrary::statusOf(int libusbError, Call call)
{
    switch (libusbError) {
    case LIBUSB_SUCCESS:
        return SI_SUCCESS;
    case LIBUSB_ERROR_NO_DEVICE:
    case LIBUSB_ERROR_NOT_FOUND:
        return SI_DEVICE_NOT_FOUND;
    case LIBUSB_ERROR_TIMEOUT:
        return call == Call::Read    ? SI_READ_TIMED_OUT
               : call == Call::Write ? SI_WRITE_TIMED_OUT
                                     : SI_DEVICE_IO_FAILED;
    case LIBUSB_ERROR_PIPE:
        // A stall is the chip's "no": to a baud request, it refuses the rate.
        if (call == Call::BaudRate)
            return SI_INVALID_BAUDRATE;
        break;
    case LIBUSB_ERROR_INVALID_PARAM:
        return SI_INVALID_PARAMETER;
    case LIBUSB_ERROR_NOT_SUPPORTED:
        return SI_FUNCTION_NOT_SUPPORTED;
    case LIBUSB_ERROR_ACCESS:
    case LIBUSB_ERROR_BUSY:
    case LIBUSB_ERROR_NO_MEM:
        return SI_SYSTEM_ERROR_CODE;
    default:
        break;
    }
    return call == Call::Read ? SI_READ_ERROR : call == Call::Write ? SI_WRITE_ERROR : SI_DEVICE_IO_FAILED;
}

qint32 UsbBridgeLibrary::fail(int libusbError, Call call)
{
    const qint32 status = statusOf(libusbError, call);
    if (status == SI_SYSTEM_ERROR_CODE)
        m_systemErrorText = QString::fromLocal8Bit(std::strerror(errnoOf(libusbError)));
    return status;
}

QString UsbBridgeLibrary::lastSystemErrorText() const
{
    return m_systemErrorText;
}

QString UsbBridgeLibrary::accessProblem() const
{
    return m_denied.empty() ? QString() : kAccessHint;
}

void UsbBridgeLibrary::noteDenied(libusb_device* device)
{
    if (!m_denied.insert(deviceKey(device)).second)
        return;
    libusb_device_descriptor descriptor{};
    libusb_get_device_descriptor(device, &descriptor);
    qCWarning(lcLink).nospace() << "no permission to open the USB bridge " << Qt::hex << descriptor.idVendor
                                << ":" << descriptor.idProduct << Qt::dec << " on bus "
                                << libusb_get_bus_number(device) << ", address "
                                << libusb_get_device_address(device)
                                << "; install the udev rule 60-zetra-cp210x.rules (see link/usb/README.md)";
}

void UsbBridgeLibrary::forgetDenied(libusb_device* device)
{
    m_denied.erase(deviceKey(device));
}

void UsbBridgeLibrary::pruneDenied(const DeviceList& list)
{
    std::erase_if(m_denied, [&](int key) { return !list.contains(key); });
}

int UsbBridgeLibrary::control(Device& d, quint8 requestType, quint8 request, quint16 value, quint8* data,
                              quint16 length)
{
    const int r = libusb_control_transfer(d.handle, requestType, request, value, cp210x::kInterface, data,
                                          length, kControlTimeoutMs);
    if (r == LIBUSB_ERROR_NO_DEVICE)
        d.markLost();
    return r;
}

qint32 UsbBridgeLibrary::controlStatus(Device& d, quint8 request, quint16 value, quint8* data, quint16 length,
                                       Call call)
{
    const int r = control(d, cp210x::kHostToInterface, request, value, data, length);
    return r >= 0 ? SI_SUCCESS : fail(r, call);
}

// ---- enumeration

qint32 UsbBridgeLibrary::GetNumDevices(quint32* numDevices)
{
    if (!numDevices)
        return SI_INVALID_PARAMETER;
    *numDevices = 0;
    const DeviceList list(m_ctx);
    if (list.error() != 0)
        return list.error() == LIBUSB_ERROR_NO_DEVICE ? SI_DEVICE_NOT_FOUND
                                                      : fail(list.error(), Call::Control);
    pruneDenied(list);
    *numDevices = quint32(list.size());
    return list.size() == 0 ? SI_DEVICE_NOT_FOUND : SI_SUCCESS;
}

qint32 UsbBridgeLibrary::readSerial(libusb_device_handle* handle, quint8 index, char* buffer, Device* mine)
{
    auto* out = reinterpret_cast<unsigned char*>(buffer);
    const int r = libusb_get_string_descriptor_ascii(handle, index, out, kProductStringSize);
    if (r >= 0) {
        buffer[std::min(r, kProductStringSize - 1)] = '\0';
        return SI_SUCCESS;
    }
    buffer[0] = '\0';
    if (r == LIBUSB_ERROR_NO_DEVICE && mine)
        mine->markLost();
    // A chip that stalls the request has no such string: the same as none.
    return r == LIBUSB_ERROR_PIPE ? SI_SUCCESS : fail(r, Call::Control);
}

qint32 UsbBridgeLibrary::GetProductString(quint32 deviceNum, char* buffer, quint32 flags)
{
    if (!buffer)
        return SI_INVALID_PARAMETER;
    buffer[0] = '\0';
    if (flags != SI_RETURN_SERIAL_NUMBER)
        return SI_INVALID_PARAMETER;
    const DeviceList list(m_ctx);
    libusb_device* usb = list.at(deviceNum);
    if (!usb)
        return SI_DEVICE_NOT_FOUND;

    libusb_device_descriptor descriptor{};
    libusb_get_device_descriptor(usb, &descriptor);
    if (descriptor.iSerialNumber == 0)
        return SI_SUCCESS;

    // The chip already open here is asked through its own handle: that is also the probe that it is
    // still attached.
    for (const auto& [handle, d] : m_open) {
        if (d->usb() == usb) {
            if (d->isLost())
                return SI_DEVICE_NOT_FOUND;
            return readSerial(d->handle, descriptor.iSerialNumber, buffer, d.get());
        }
    }

    libusb_device_handle* handle = nullptr;
    const int r = libusb_open(usb, &handle);
    if (r == LIBUSB_ERROR_ACCESS) {
        // Not a sensor this user can use: an empty number, and a note for the status bar.
        noteDenied(usb);
        return SI_SUCCESS;
    }
    if (r != 0)
        return fail(r, Call::Control);
    forgetDenied(usb);
    const qint32 status = readSerial(handle, descriptor.iSerialNumber, buffer, nullptr);
    libusb_close(handle);
    return status;
}

// ---- open and close

namespace {

void findEndpoints(libusb_device* usb, quint8& in, quint8& out, int& packetSize)
{
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(usb, &config) != 0 &&
        libusb_get_config_descriptor(usb, 0, &config) != 0)
        return; // keep the chip's usual endpoints
    for (int i = 0; i < config->bNumInterfaces; ++i) {
        if (config->interface[i].num_altsetting < 1)
            continue;
        const libusb_interface_descriptor& alt = config->interface[i].altsetting[0];
        if (alt.bInterfaceNumber != cp210x::kInterface)
            continue;
        for (int e = 0; e < alt.bNumEndpoints; ++e) {
            const libusb_endpoint_descriptor& ep = alt.endpoint[e];
            if ((ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_BULK)
                continue;
            if (ep.bEndpointAddress & LIBUSB_ENDPOINT_IN) {
                in = ep.bEndpointAddress;
                packetSize = std::max(8, ep.wMaxPacketSize & 0x7FF);
            } else {
                out = ep.bEndpointAddress;
            }
        }
    }
    libusb_free_config_descriptor(config);
}

} // namespace

qint32 UsbBridgeLibrary::Open(quint32 deviceNum, SiHandle* handle)
{
    if (!handle)
        return SI_INVALID_PARAMETER;
    const DeviceList list(m_ctx);
    libusb_device* usb = list.at(deviceNum);
    if (!usb)
        return SI_DEVICE_NOT_FOUND;

    libusb_device_handle* h = nullptr;
    if (const int r = libusb_open(usb, &h); r != 0) {
        if (r == LIBUSB_ERROR_ACCESS)
            noteDenied(usb);
        return fail(r, Call::Control);
    }
    forgetDenied(usb);

    auto d = std::make_unique<Device>(h);
    int packetSize = 64;
    findEndpoints(usb, d->endpointIn, d->endpointOut, packetSize);
    d->transferSize = packetSize * kPacketsPerTransfer;

    // The kernel's serial driver holds the chip; it is detached for as long as the interface is claimed.
    libusb_set_auto_detach_kernel_driver(h, 1);
    if (const int r = libusb_claim_interface(h, cp210x::kInterface); r != 0) {
        libusb_close(h);
        return fail(r, Call::Control);
    }

    qint32 status = controlStatus(*d, cp210x::kIfcEnable, 1);
    if (status == SI_SUCCESS) {
        startEvents();
        if (const int r = startReading(*d); r != 0)
            status = fail(r, Call::Read);
    }
    if (status != SI_SUCCESS) {
        closeOrAbandon(std::move(d));
        if (m_open.empty())
            stopEvents();
        return status;
    }

    *handle = m_open.add(std::move(d));
    return SI_SUCCESS;
}

qint32 UsbBridgeLibrary::Close(SiHandle handle)
{
    auto d = m_open.take(handle);
    if (!d)
        return SI_INVALID_HANDLE;
    // Closing the handle of an unplugged chip succeeds: it only lets go of what is left of it.
    closeOrAbandon(std::move(d));
    if (m_open.empty())
        stopEvents();
    return SI_SUCCESS;
}

void UsbBridgeLibrary::closeOrAbandon(std::unique_ptr<Device> d)
{
    if (shutDown(*d))
        return;
    qCWarning(lcLink) << "USB transfers of a closed bridge did not come back; its memory is left to them";
    m_abandoned.push_back(std::move(d));
}

bool UsbBridgeLibrary::shutDown(Device& d)
{
    if (!d.isLost()) {
        // Best effort: a chip that fails here is on its way out anyway.
        control(d, cp210x::kHostToInterface, cp210x::kPurge, cp210x::purgeWord(true, true));
        control(d, cp210x::kHostToInterface, cp210x::kIfcEnable, 0);
    }
    if (!stopReading(d))
        return false;
    // Gives the interface back, and with auto-detach the kernel's serial driver gets the chip again.
    libusb_release_interface(d.handle, cp210x::kInterface);
    libusb_close(d.handle);
    d.handle = nullptr;
    for (libusb_transfer* t : d.transfers)
        libusb_free_transfer(t);
    d.transfers.clear();
    return true;
}

// ---- the receive side

void UsbBridgeLibrary::received(libusb_transfer* transfer)
{
    auto* d = static_cast<Device*>(transfer->user_data);
    // Everything below happens under the lock, the notification included: the owner frees the device
    // as soon as it sees no transfer in flight, so nothing may touch it after the lock is let go.
    const std::lock_guard lock(d->mutex);
    bool again = false;
    switch (transfer->status) {
    case LIBUSB_TRANSFER_COMPLETED:
        d->ring.append(transfer->buffer, std::size_t(std::max(0, transfer->actual_length)));
        again = !d->stopping;
        break;
    case LIBUSB_TRANSFER_TIMED_OUT:
        again = !d->stopping;
        break;
    case LIBUSB_TRANSFER_CANCELLED:
        break;
    case LIBUSB_TRANSFER_NO_DEVICE:
        d->lost = true;
        break;
    default:
        d->readFailed = true;
        break;
    }
    if (again) {
        const int r = libusb_submit_transfer(transfer);
        if (r == 0) {
            d->changed.notify_all();
            return;
        }
        if (r == LIBUSB_ERROR_NO_DEVICE)
            d->lost = true;
        else
            d->readFailed = true;
    }
    --d->inFlight;
    d->changed.notify_all();
}

int UsbBridgeLibrary::startReading(Device& d)
{
    d.buffers.assign(kTransfers, std::vector<quint8>(std::size_t(d.transferSize)));
    for (int i = 0; i < kTransfers; ++i) {
        libusb_transfer* t = libusb_alloc_transfer(0);
        if (!t)
            return LIBUSB_ERROR_NO_MEM;
        d.transfers.push_back(t);
        libusb_fill_bulk_transfer(t, d.handle, d.endpointIn, d.buffers[std::size_t(i)].data(), d.transferSize,
                                  &UsbBridgeLibrary::received, &d, 0);
    }
    for (libusb_transfer* t : d.transfers) {
        {
            const std::lock_guard lock(d.mutex);
            ++d.inFlight;
        }
        if (const int r = libusb_submit_transfer(t); r != 0) {
            const std::lock_guard lock(d.mutex);
            --d.inFlight;
            if (r == LIBUSB_ERROR_NO_DEVICE)
                d.lost = true;
            return r;
        }
    }
    return 0;
}

bool UsbBridgeLibrary::stopReading(Device& d)
{
    {
        const std::lock_guard lock(d.mutex);
        d.stopping = true;
    }
    // A transfer that is not in flight just says so; one that is comes back cancelled.
    for (libusb_transfer* t : d.transfers)
        libusb_cancel_transfer(t);
    std::unique_lock lock(d.mutex);
    return d.changed.wait_for(lock, kDrainLimit, [&] { return d.inFlight == 0; });
}

void UsbBridgeLibrary::startEvents()
{
    if (m_events.joinable())
        return;
    m_stopEvents = false;
    m_events = std::thread([this] { handleEvents(); });
}

void UsbBridgeLibrary::stopEvents()
{
    if (!m_events.joinable())
        return;
    m_stopEvents = true;
    libusb_interrupt_event_handler(m_ctx);
    m_events.join();
}

void UsbBridgeLibrary::handleEvents()
{
    pthread_setname_np(pthread_self(), "usb-receive");
    bool complained = false;
    while (!m_stopEvents.load()) {
        timeval wake{0, kEventWakeUs};
        const int r = libusb_handle_events_timeout_completed(m_ctx, &wake, nullptr);
        if (r == 0 || r == LIBUSB_ERROR_INTERRUPTED)
            continue;
        if (!complained) {
            qCWarning(lcLink) << "USB event handling failed:" << libusb_error_name(r);
            complained = true;
        }
        // Do not spin on a failure that repeats.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// ---- data

qint32 UsbBridgeLibrary::Read(SiHandle handle, void* buffer, quint32 bytesToRead, quint32* bytesReturned)
{
    if (!bytesReturned)
        return SI_INVALID_PARAMETER;
    *bytesReturned = 0;
    Device* d = m_open.find(handle);
    if (!d)
        return SI_INVALID_HANDLE;
    if (bytesToRead == 0)
        return SI_SUCCESS;
    if (!buffer)
        return SI_INVALID_PARAMETER;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timeouts.read);
    std::unique_lock lock(d->mutex);
    d->changed.wait_until(lock, deadline,
                          [&] { return d->ring.size() >= bytesToRead || d->lost || d->readFailed; });
    *bytesReturned = quint32(d->ring.take(static_cast<quint8*>(buffer), bytesToRead));
    if (*bytesReturned == bytesToRead)
        return SI_SUCCESS;
    if (d->lost)
        return SI_DEVICE_NOT_FOUND;
    return d->readFailed ? SI_READ_ERROR : SI_READ_TIMED_OUT;
}

qint32 UsbBridgeLibrary::Write(SiHandle handle, const void* buffer, quint32 bytesToWrite,
                               quint32* bytesWritten)
{
    if (!bytesWritten)
        return SI_INVALID_PARAMETER;
    *bytesWritten = 0;
    Device* d = m_open.find(handle);
    if (!d)
        return SI_INVALID_HANDLE;
    if (bytesToWrite == 0)
        return SI_SUCCESS;
    if (!buffer)
        return SI_INVALID_PARAMETER;
    if (bytesToWrite > quint32(std::numeric_limits<int>::max()))
        return SI_INVALID_REQUEST_LENGTH;
    if (d->isLost())
        return SI_DEVICE_NOT_FOUND;

    int done = 0;
    // libusb only reads an outgoing buffer.
    auto* data = const_cast<unsigned char*>(static_cast<const unsigned char*>(buffer));
    const int r = libusb_bulk_transfer(d->handle, d->endpointOut, data, int(bytesToWrite), &done,
                                       libusbTimeout(m_timeouts.write));
    *bytesWritten = quint32(std::max(0, done));
    if (r == LIBUSB_ERROR_NO_DEVICE)
        d->markLost();
    return r == 0 ? SI_SUCCESS : fail(r, Call::Write);
}

qint32 UsbBridgeLibrary::FlushBuffers(SiHandle handle, quint8 flushTransmit, quint8 flushReceive)
{
    Device* d = m_open.find(handle);
    if (!d)
        return SI_INVALID_HANDLE;
    if (d->isLost())
        return SI_DEVICE_NOT_FOUND;
    if (!flushTransmit && !flushReceive)
        return SI_SUCCESS;
    const qint32 status = controlStatus(*d, cp210x::kPurge, cp210x::purgeWord(flushTransmit, flushReceive));
    if (flushReceive) {
        // The host's share of the receive queue goes too, whatever the chip said.
        const std::lock_guard lock(d->mutex);
        d->ring.clear();
        d->droppedReported = 0;
    }
    return status;
}

qint32 UsbBridgeLibrary::SetTimeouts(quint32 readTimeout, quint32 writeTimeout)
{
    return m_timeouts.set(readTimeout, writeTimeout);
}

qint32 UsbBridgeLibrary::GetTimeouts(quint32* readTimeout, quint32* writeTimeout)
{
    return m_timeouts.get(readTimeout, writeTimeout);
}

qint32 UsbBridgeLibrary::CheckRXQueue(SiHandle handle, quint32* numBytesInQueue, quint32* queueStatus)
{
    if (!numBytesInQueue || !queueStatus)
        return SI_INVALID_PARAMETER;
    *numBytesInQueue = 0;
    *queueStatus = 0;
    Device* d = m_open.find(handle);
    if (!d)
        return SI_INVALID_HANDLE;
    quint64 dropped = 0;
    {
        const std::lock_guard lock(d->mutex);
        if (d->lost)
            return SI_DEVICE_NOT_FOUND;
        *numBytesInQueue = quint32(d->ring.size());
        dropped = d->ring.dropped();
    }
    *queueStatus = (*numBytesInQueue > 0 ? kRxQueueReady : 0) | (dropped > 0 ? kRxQueueOverrun : 0);
    if (dropped > d->droppedReported) {
        // The stream cutter warns once per episode; this only adds how much was lost.
        qCInfo(lcLink) << "receive queue full:" << dropped - d->droppedReported << "bytes dropped";
        d->droppedReported = dropped;
    }
    return SI_SUCCESS;
}

// ---- UART settings

qint32 UsbBridgeLibrary::SetBaudRate(SiHandle handle, quint32 baudRate)
{
    Device* d = m_open.find(handle);
    if (!d)
        return SI_INVALID_HANDLE;
    if (baudRate == 0)
        return SI_INVALID_BAUDRATE;
    if (d->isLost())
        return SI_DEVICE_NOT_FOUND;
    auto bytes = cp210x::baudBytes(baudRate);
    return controlStatus(*d, cp210x::kSetBaudRate, 0, bytes.data(), quint16(bytes.size()), Call::BaudRate);
}

qint32 UsbBridgeLibrary::SetLineControl(SiHandle handle, quint16 lineControl)
{
    Device* d = m_open.find(handle);
    if (!d)
        return SI_INVALID_HANDLE;
    if (!cp210x::isValidLineWord(lineControl))
        return SI_INVALID_PARAMETER;
    if (d->isLost())
        return SI_DEVICE_NOT_FOUND;
    return controlStatus(*d, cp210x::kSetLineControl, lineControl);
}

qint32 UsbBridgeLibrary::SetFlowControl(SiHandle handle, quint8 ctsMaskCode, quint8 rtsMaskCode,
                                        quint8 dtrMaskCode, quint8 dsrMaskCode, quint8 dcdMaskCode,
                                        bool flowXonXoff)
{
    Device* d = m_open.find(handle);
    if (!d)
        return SI_INVALID_HANDLE;
    auto settings =
        cp210x::flowSettings({ctsMaskCode, rtsMaskCode, dtrMaskCode, dsrMaskCode, dcdMaskCode, flowXonXoff});
    if (!settings)
        return SI_INVALID_PARAMETER;
    if (d->isLost())
        return SI_DEVICE_NOT_FOUND;
    if (const qint32 s =
            controlStatus(*d, cp210x::kSetFlow, 0, settings->block.data(), quint16(settings->block.size()));
        s != SI_SUCCESS)
        return s;
    if (!settings->modemHandshake)
        return SI_SUCCESS;
    return controlStatus(*d, cp210x::kSetModemHandshake, *settings->modemHandshake);
}

qint32 UsbBridgeLibrary::GetPartNumber(SiHandle handle, quint8* partNum)
{
    if (!partNum)
        return SI_INVALID_PARAMETER;
    Device* d = m_open.find(handle);
    if (!d)
        return SI_INVALID_HANDLE;
    if (d->isLost())
        return SI_DEVICE_NOT_FOUND;
    quint8 part = 0;
    const int r =
        control(*d, cp210x::kDeviceToHost, cp210x::kVendorSpecific, cp210x::kGetPartNumber, &part, 1);
    if (r < 0)
        return fail(r, Call::Control);
    if (r != 1)
        return SI_DEVICE_IO_FAILED;
    *partNum = part;
    return SI_SUCCESS;
}
