/*
 * Joins two bridge backends behind one interface and decides for each call which of them gets it.
 * A device search picks the current backend, and calls that take a device number go there, because
 * the number counts in that backend's own list; a search therefore has to come before them. Calls
 * that take a handle go to the backend that opened it, even if a later search has chosen the
 * other. The backend of the latest forwarded call is remembered, so that a system error text
 * matches the status just returned.
 */
#include "link/serial/LinuxBridgeLibrary.h"

#include "common/Logging.h"
#include "link/serial/SerialBridgeLibrary.h"
#include "link/usb/UsbBridgeLibrary.h"

// The raw pointers are taken from the members, since the parameters are already moved from. This
// relies on m_serial being declared before m_current and m_last.
LinuxBridgeLibrary::LinuxBridgeLibrary(std::unique_ptr<BridgeLibrary> serial,
                                       std::unique_ptr<BridgeLibrary> usb)
    : m_serial(std::move(serial)), m_usb(std::move(usb)), m_current(m_serial.get()), m_last(m_serial.get())
{}

LinuxBridgeLibrary::~LinuxBridgeLibrary()
{
    // Runs before the members are destroyed, while both backends still exist. It passes the
    // backend's own handle, not the map key.
    for (const auto& [handle, opened] : m_open)
        opened.backend->Close(opened.handle);
}

const LinuxBridgeLibrary::Opened* LinuxBridgeLibrary::find(SiHandle handle) const
{
    const auto it = m_open.find(handle);
    return it == m_open.end() ? nullptr : &it->second;
}

template <typename F> qint32 LinuxBridgeLibrary::onHandle(SiHandle handle, F&& call)
{
    const Opened* opened = find(handle);
    if (!opened)
        return SI_INVALID_HANDLE;
    // Set before the call so that the error text is right when the call fails. An unknown handle
    // reaches no backend and leaves m_last as it was.
    m_last = opened->backend;
    return call(*opened->backend, opened->handle);
}

void LinuxBridgeLibrary::choose(BridgeLibrary* backend)
{
    // The serial backend is current from construction, so m_announced is what gets the first
    // choice logged; after that, repeated searches with the same result stay silent.
    if (backend == m_current && m_announced)
        return;
    m_current = backend;
    m_announced = true;
    if (backend == m_serial.get())
        qCInfo(lcLink) << "the sensor is looked for on the serial ports of the kernel's cp210x driver";
    else
        qCInfo(lcLink) << "no USB bridge has a serial port: the sensor is looked for through libusb";
}

qint32 LinuxBridgeLibrary::GetNumDevices(quint32* numDevices)
{
    if (!numDevices)
        return SI_INVALID_PARAMETER;
    *numDevices = 0;
    quint32 count = 0;
    m_last = m_serial.get();
    const qint32 serial = m_serial->GetNumDevices(&count);
    // A serial port that this user may not open is counted too, so it keeps the search from going
    // on to libusb.
    if (serial == SI_SUCCESS && count > 0) {
        choose(m_serial.get());
        *numDevices = count;
        return SI_SUCCESS;
    }
    // Cleared because the serial search may have written to it.
    count = 0;
    m_last = m_usb.get();
    const qint32 usb = m_usb->GetNumDevices(&count);
    if (usb == SI_SUCCESS && count > 0) {
        choose(m_usb.get());
        *numDevices = count;
        return SI_SUCCESS;
    }
    // No bridge anywhere: the serial driver is what a sensor plugged in later will most likely come on.
    choose(m_serial.get());
    m_last = m_current;
    // The returned status is the serial backend's, in line with m_last above. Success with a count
    // of 0 becomes SI_DEVICE_NOT_FOUND, while a real failure is passed on; the libusb status is
    // not reported.
    return serial == SI_SUCCESS || serial == SI_DEVICE_NOT_FOUND ? SI_DEVICE_NOT_FOUND : serial;
}

qint32 LinuxBridgeLibrary::GetProductString(quint32 deviceNum, char* buffer, quint32 flags)
{
    m_last = m_current;
    return m_current->GetProductString(deviceNum, buffer, flags);
}

qint32 LinuxBridgeLibrary::Open(quint32 deviceNum, SiHandle* handle)
{
    if (!handle)
        return SI_INVALID_PARAMETER;
    m_last = m_current;
    SiHandle inner = kInvalidSiHandle;
    const qint32 status = m_current->Open(deviceNum, &inner);
    if (status != SI_SUCCESS)
        return status;
    // Each backend numbers its handles by itself, so the two may give out the same value. A
    // separate counter keeps the keys of m_open distinct.
    const SiHandle id = m_nextHandle++;
    m_open.emplace(id, Opened{m_current, inner});
    *handle = id;
    return SI_SUCCESS;
}

qint32 LinuxBridgeLibrary::Close(SiHandle handle)
{
    const qint32 status = onHandle(handle, [](BridgeLibrary& b, SiHandle h) { return b.Close(h); });
    // The entry goes only after a successful close, so the caller can try again with the same
    // handle, and the destructor still closes what is left.
    if (status == SI_SUCCESS)
        m_open.erase(handle);
    return status;
}

qint32 LinuxBridgeLibrary::Read(SiHandle handle, void* buffer, quint32 bytesToRead, quint32* bytesReturned)
{
    // Done here because an unknown handle returns before any backend could clear the count.
    if (bytesReturned)
        *bytesReturned = 0;
    return onHandle(
        handle, [&](BridgeLibrary& b, SiHandle h) { return b.Read(h, buffer, bytesToRead, bytesReturned); });
}

qint32 LinuxBridgeLibrary::Write(SiHandle handle, const void* buffer, quint32 bytesToWrite,
                                 quint32* bytesWritten)
{
    if (bytesWritten)
        *bytesWritten = 0;
    return onHandle(
        handle, [&](BridgeLibrary& b, SiHandle h) { return b.Write(h, buffer, bytesToWrite, bytesWritten); });
}

qint32 LinuxBridgeLibrary::FlushBuffers(SiHandle handle, quint8 flushTransmit, quint8 flushReceive)
{
    return onHandle(
        handle, [&](BridgeLibrary& b, SiHandle h) { return b.FlushBuffers(h, flushTransmit, flushReceive); });
}

qint32 LinuxBridgeLibrary::SetTimeouts(quint32 readTimeout, quint32 writeTimeout)
{
    // Time-outs are global: both backends keep them, whichever has the device.
    m_last = m_serial.get();
    // A refusal ends the call before libusb is asked, and m_last then names the serial backend.
    if (const qint32 s = m_serial->SetTimeouts(readTimeout, writeTimeout); s != SI_SUCCESS)
        return s;
    m_last = m_usb.get();
    return m_usb->SetTimeouts(readTimeout, writeTimeout);
}

qint32 LinuxBridgeLibrary::GetTimeouts(quint32* readTimeout, quint32* writeTimeout)
{
    m_last = m_current;
    // One backend is enough, since a successful SetTimeouts gave both the same pair.
    return m_current->GetTimeouts(readTimeout, writeTimeout);
}

qint32 LinuxBridgeLibrary::CheckRXQueue(SiHandle handle, quint32* numBytesInQueue, quint32* queueStatus)
{
    return onHandle(handle, [&](BridgeLibrary& b, SiHandle h) {
        return b.CheckRXQueue(h, numBytesInQueue, queueStatus);
    });
}

qint32 LinuxBridgeLibrary::SetBaudRate(SiHandle handle, quint32 baudRate)
{
    return onHandle(handle, [&](BridgeLibrary& b, SiHandle h) { return b.SetBaudRate(h, baudRate); });
}

qint32 LinuxBridgeLibrary::SetLineControl(SiHandle handle, quint16 lineControl)
{
    return onHandle(handle, [&](BridgeLibrary& b, SiHandle h) { return b.SetLineControl(h, lineControl); });
}

qint32 LinuxBridgeLibrary::SetFlowControl(SiHandle handle, quint8 ctsMaskCode, quint8 rtsMaskCode,
                                          quint8 dtrMaskCode, quint8 dsrMaskCode, quint8 dcdMaskCode,
                                          bool flowXonXoff)
{
    // The codes pass through unchanged, so what is supported depends on the backend that holds the
    // handle.
    return onHandle(handle, [&](BridgeLibrary& b, SiHandle h) {
        return b.SetFlowControl(h, ctsMaskCode, rtsMaskCode, dtrMaskCode, dsrMaskCode, dcdMaskCode,
                                flowXonXoff);
    });
}

qint32 LinuxBridgeLibrary::GetPartNumber(SiHandle handle, quint8* partNum)
{
    // The serial backend derives the number from the USB product id, so chips that share an id get
    // the same number.
    return onHandle(handle, [&](BridgeLibrary& b, SiHandle h) { return b.GetPartNumber(h, partNum); });
}

QString LinuxBridgeLibrary::lastSystemErrorText() const
{
    return m_last->lastSystemErrorText();
}

QString LinuxBridgeLibrary::accessProblem() const
{
    // Asks the backend of the last search, not m_last: the note concerns the devices found, not
    // the latest status.
    return m_current->accessProblem();
}

std::unique_ptr<BridgeLibrary> makeLinuxBridge()
{
    // Both parameters have the same type, so swapping them would compile and make libusb the first
    // choice.
    return std::make_unique<LinuxBridgeLibrary>(std::make_unique<SerialBridgeLibrary>(),
                                                std::make_unique<UsbBridgeLibrary>());
}
