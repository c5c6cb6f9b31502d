#include "link/serial/SerialBridgeLibrary.h"

#include "common/Logging.h"
#include "link/usb/Cp210x.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSerialPort>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace {

const QString kAccessHint = QStringLiteral(" Нет доступа к датчику: добавьте пользователя в группу %1");
// The group that owns serial ports on Debian and its kin.
const QString kUsualGroup = QStringLiteral("dialout");

// Whether this user may open the device file. The kernel checks the file's mode before it hands the
// open to the tty driver, so a refusal touches nothing; a port that does open is closed at once.
// Other failures (a port held exclusively elsewhere) are left for Open to report.
bool accessDenied(const QString& location)
{
    const int fd =
        ::open(QFile::encodeName(location).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == EACCES || errno == EPERM;
}

// The group that would let a user in: the device file's own when it grants its group access.
QString groupToJoin(const QString& location)
{
    const QFileInfo file(location);
    const auto groupRw = QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    const QString group = file.group();
    if (!group.isEmpty() && (file.permissions() & groupRw) == groupRw)
        return group;
    return kUsualGroup;
}

// Qt waits in whole milliseconds, and a negative wait is for ever.
int waitMs(const QDeadlineTimer& deadline)
{
    return int(std::clamp<qint64>(deadline.remainingTime(), 0, std::numeric_limits<int>::max()));
}

bool naturalLess(const QString& a, const QString& b)
{
    // ttyUSB2 before ttyUSB10.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

} // namespace

struct SerialBridgeLibrary::Port
{
    explicit Port(const QSerialPortInfo& i) : info(i), port(i) {}

    QSerialPortInfo info;
    QSerialPort port;
    bool lost = false;
};

SerialBridgeLibrary::SerialBridgeLibrary() = default;
SerialBridgeLibrary::~SerialBridgeLibrary() = default;

QList<QSerialPortInfo> SerialBridgeLibrary::bridgePorts(const QList<QSerialPortInfo>& ports)
{
    QList<QSerialPortInfo> out;
    for (const QSerialPortInfo& p : ports)
        if (p.hasVendorIdentifier() && p.hasProductIdentifier() &&
            cp210x::isBridge(p.vendorIdentifier(), p.productIdentifier()))
            out << p;
    std::sort(out.begin(), out.end(), [](const QSerialPortInfo& a, const QSerialPortInfo& b) {
        return naturalLess(a.portName(), b.portName());
    });
    return out;
}

quint8 SerialBridgeLibrary::partOfProduct(quint16 productId)
{
    switch (productId) {
    case 0xEA60:
        return 2; // CP2102, the sensor's chip; CP2101, CP2103 and CP2104 share the id
    case 0xEA70:
        return 5; // CP2105
    default:
        return 0;
    }
}

qint32 SerialBridgeLibrary::settle(Port& p, qint32 failure)
{
    if (p.lost)
        return SI_DEVICE_NOT_FOUND;
    const QSerialPort::SerialPortError error = p.port.error();
    p.port.clearError();
    switch (error) {
    case QSerialPort::NoError:
    case QSerialPort::TimeoutError:
        return SI_SUCCESS;
    case QSerialPort::ResourceError:
        break;
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
        // An unplugged chip's tty hangs up: reads find end of file, which Qt reports as a read error,
        // often before udev has taken the port off the list. A hung-up tty never works again until it
        // is opened anew, which is what the lost-device status leads to.
        break;
    default:
        return failure;
    }
    if (!p.lost)
        qCWarning(lcLink) << "serial port" << p.info.systemLocation() << "is gone";
    p.lost = true;
    return SI_DEVICE_NOT_FOUND;
}

qint32 SerialBridgeLibrary::systemError(const QString& text)
{
    m_systemErrorText = text;
    return SI_SYSTEM_ERROR_CODE;
}

QString SerialBridgeLibrary::lastSystemErrorText() const
{
    return m_systemErrorText;
}

QString SerialBridgeLibrary::accessProblem() const
{
    return m_denied.empty() ? QString() : kAccessHint.arg(m_deniedGroup);
}

void SerialBridgeLibrary::noteDenied(const QSerialPortInfo& info)
{
    m_deniedGroup = groupToJoin(info.systemLocation());
    if (!m_denied.insert(info.systemLocation()).second)
        return;
    qCWarning(lcLink).nospace() << "no permission to open the serial port " << info.systemLocation()
                                << " of the USB bridge (serial number " << info.serialNumber()
                                << "); add the user to the group " << m_deniedGroup
                                << " (see link/serial/README.md)";
}

// ---- enumeration

qint32 SerialBridgeLibrary::GetNumDevices(quint32* numDevices)
{
    if (!numDevices)
        return SI_INVALID_PARAMETER;
    const QList<QSerialPortInfo> ports = bridgePorts(QSerialPortInfo::availablePorts());
    std::erase_if(m_denied, [&](const QString& location) {
        return std::none_of(ports.begin(), ports.end(),
                            [&](const QSerialPortInfo& p) { return p.systemLocation() == location; });
    });
    *numDevices = quint32(ports.size());
    return ports.isEmpty() ? SI_DEVICE_NOT_FOUND : SI_SUCCESS;
}

qint32 SerialBridgeLibrary::GetProductString(quint32 deviceNum, char* buffer, quint32 flags)
{
    if (!buffer)
        return SI_INVALID_PARAMETER;
    buffer[0] = '\0';
    if (flags != SI_RETURN_SERIAL_NUMBER)
        return SI_INVALID_PARAMETER;
    const QList<QSerialPortInfo> ports = bridgePorts(QSerialPortInfo::availablePorts());
    if (deviceNum >= quint32(ports.size()))
        return SI_DEVICE_NOT_FOUND;
    const QSerialPortInfo& info = ports[qsizetype(deviceNum)];

    bool openHere = false;
    for (const auto& [handle, p] : m_open) {
        if (p->info.systemLocation() != info.systemLocation())
            continue;
        if (settle(*p, SI_SUCCESS) == SI_DEVICE_NOT_FOUND)
            return SI_DEVICE_NOT_FOUND;
        openHere = true;
    }
    if (!openHere) {
        if (accessDenied(info.systemLocation())) {
            // Not a sensor this user can use: an empty number, and a note for the status bar.
            noteDenied(info);
            return SI_SUCCESS;
        }
        m_denied.erase(info.systemLocation());
    }

    const QByteArray serial = info.serialNumber().toLatin1().left(kProductStringSize - 1);
    std::memcpy(buffer, serial.constData(), std::size_t(serial.size()));
    buffer[serial.size()] = '\0';
    return SI_SUCCESS;
}

// ---- open and close

qint32 SerialBridgeLibrary::Open(quint32 deviceNum, SiHandle* handle)
{
    if (!handle)
        return SI_INVALID_PARAMETER;
    const QList<QSerialPortInfo> ports = bridgePorts(QSerialPortInfo::availablePorts());
    if (deviceNum >= quint32(ports.size()))
        return SI_DEVICE_NOT_FOUND;
    const QSerialPortInfo& info = ports[qsizetype(deviceNum)];

    auto p = std::make_unique<Port>(info);
    if (!p->port.open(QIODevice::ReadWrite)) {
        const QSerialPort::SerialPortError error = p->port.error();
        if (error == QSerialPort::DeviceNotFoundError)
            return SI_DEVICE_NOT_FOUND;
        if (error == QSerialPort::PermissionError && accessDenied(info.systemLocation()))
            noteDenied(info);
        return systemError(p->port.errorString());
    }
    m_denied.erase(info.systemLocation());
    // Opening also asks for settings a tty may lack (low latency); what matters is that it opened.
    p->port.clearError();

    *handle = m_open.add(std::move(p));
    return SI_SUCCESS;
}

qint32 SerialBridgeLibrary::Close(SiHandle handle)
{
    const auto p = m_open.take(handle);
    if (!p)
        return SI_INVALID_HANDLE;
    // Closing the handle of an unplugged chip succeeds: it only lets go of what is left of it.
    p->port.close();
    return SI_SUCCESS;
}

// ---- data

qint32 SerialBridgeLibrary::Read(SiHandle handle, void* buffer, quint32 bytesToRead, quint32* bytesReturned)
{
    if (!bytesReturned)
        return SI_INVALID_PARAMETER;
    *bytesReturned = 0;
    Port* p = m_open.find(handle);
    if (!p)
        return SI_INVALID_HANDLE;
    if (bytesToRead == 0)
        return SI_SUCCESS;
    if (!buffer)
        return SI_INVALID_PARAMETER;

    qint32 status = settle(*p, SI_READ_ERROR);
    const QDeadlineTimer deadline{qint64(m_timeouts.read)};
    // At least one look at the line, also with nothing to wait for: what has come is taken.
    bool first = true;
    while (status == SI_SUCCESS && p->port.bytesAvailable() < qint64(bytesToRead) &&
           (first || !deadline.hasExpired())) {
        first = false;
        if (!p->port.waitForReadyRead(waitMs(deadline)))
            status = settle(*p, SI_READ_ERROR);
    }
    const qint64 got = p->port.read(static_cast<char*>(buffer), qint64(bytesToRead));
    *bytesReturned = quint32(std::max<qint64>(0, got));
    if (*bytesReturned == bytesToRead)
        return SI_SUCCESS;
    return status != SI_SUCCESS ? status : SI_READ_TIMED_OUT;
}

qint32 SerialBridgeLibrary::Write(SiHandle handle, const void* buffer, quint32 bytesToWrite,
                                  quint32* bytesWritten)
{
    if (!bytesWritten)
        return SI_INVALID_PARAMETER;
    *bytesWritten = 0;
    Port* p = m_open.find(handle);
    if (!p)
        return SI_INVALID_HANDLE;
    if (bytesToWrite == 0)
        return SI_SUCCESS;
    if (!buffer)
        return SI_INVALID_PARAMETER;
    if (bytesToWrite > quint32(std::numeric_limits<int>::max()))
        return SI_INVALID_REQUEST_LENGTH;
    if (const qint32 s = settle(*p, SI_WRITE_ERROR); s != SI_SUCCESS)
        return s;

    if (p->port.write(static_cast<const char*>(buffer), qint64(bytesToWrite)) != qint64(bytesToWrite))
        return settle(*p, SI_WRITE_ERROR) == SI_DEVICE_NOT_FOUND ? SI_DEVICE_NOT_FOUND : SI_WRITE_ERROR;
    const QDeadlineTimer deadline{qint64(m_timeouts.write)};
    qint32 status = SI_SUCCESS;
    bool first = true;
    while (p->port.bytesToWrite() > 0 && (first || !deadline.hasExpired())) {
        first = false;
        if (!p->port.waitForBytesWritten(waitMs(deadline))) {
            status = settle(*p, SI_WRITE_ERROR);
            if (status != SI_SUCCESS)
                break;
        }
    }
    const qint64 left = p->port.bytesToWrite();
    *bytesWritten = bytesToWrite - quint32(left);
    if (left > 0 && status != SI_DEVICE_NOT_FOUND) {
        // What did not go out in time does not go out later either.
        p->port.clear(QSerialPort::Output);
        p->port.clearError();
    }
    if (status != SI_SUCCESS)
        return status;
    return left > 0 ? SI_WRITE_TIMED_OUT : SI_SUCCESS;
}

qint32 SerialBridgeLibrary::FlushBuffers(SiHandle handle, quint8 flushTransmit, quint8 flushReceive)
{
    Port* p = m_open.find(handle);
    if (!p)
        return SI_INVALID_HANDLE;
    if (const qint32 s = settle(*p, SI_DEVICE_IO_FAILED); s != SI_SUCCESS)
        return s;
    if (!flushTransmit && !flushReceive)
        return SI_SUCCESS;
    QSerialPort::Directions directions;
    if (flushTransmit)
        directions |= QSerialPort::Output;
    if (flushReceive)
        directions |= QSerialPort::Input;
    return p->port.clear(directions) ? SI_SUCCESS : settle(*p, SI_DEVICE_IO_FAILED);
}

qint32 SerialBridgeLibrary::SetTimeouts(quint32 readTimeout, quint32 writeTimeout)
{
    return m_timeouts.set(readTimeout, writeTimeout);
}

qint32 SerialBridgeLibrary::GetTimeouts(quint32* readTimeout, quint32* writeTimeout)
{
    return m_timeouts.get(readTimeout, writeTimeout);
}

qint32 SerialBridgeLibrary::CheckRXQueue(SiHandle handle, quint32* numBytesInQueue, quint32* queueStatus)
{
    if (!numBytesInQueue || !queueStatus)
        return SI_INVALID_PARAMETER;
    *numBytesInQueue = 0;
    *queueStatus = 0;
    Port* p = m_open.find(handle);
    if (!p)
        return SI_INVALID_HANDLE;
    // Takes in what the tty holds without waiting; a failure to is a lost chip or nothing to report.
    p->port.waitForReadyRead(0);
    if (settle(*p, SI_SUCCESS) == SI_DEVICE_NOT_FOUND)
        return SI_DEVICE_NOT_FOUND;
    const qint64 count = p->port.bytesAvailable();
    *numBytesInQueue = quint32(std::min<qint64>(count, std::numeric_limits<quint32>::max()));
    *queueStatus = count > 0 ? kRxQueueReady : 0;
    return SI_SUCCESS;
}

// ---- UART settings

qint32 SerialBridgeLibrary::SetBaudRate(SiHandle handle, quint32 baudRate)
{
    Port* p = m_open.find(handle);
    if (!p)
        return SI_INVALID_HANDLE;
    if (baudRate == 0 || baudRate > quint32(std::numeric_limits<qint32>::max()))
        return SI_INVALID_BAUDRATE;
    if (const qint32 s = settle(*p, SI_DEVICE_IO_FAILED); s != SI_SUCCESS)
        return s;
    if (p->port.setBaudRate(qint32(baudRate)))
        return SI_SUCCESS;
    return settle(*p, SI_INVALID_BAUDRATE) == SI_DEVICE_NOT_FOUND ? SI_DEVICE_NOT_FOUND : SI_INVALID_BAUDRATE;
}

qint32 SerialBridgeLibrary::SetLineControl(SiHandle handle, quint16 lineControl)
{
    Port* p = m_open.find(handle);
    if (!p)
        return SI_INVALID_HANDLE;
    if (!cp210x::isValidLineWord(lineControl))
        return SI_INVALID_PARAMETER;
    if (const qint32 s = settle(*p, SI_DEVICE_IO_FAILED); s != SI_SUCCESS)
        return s;

    static constexpr QSerialPort::StopBits kStop[] = {QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                                      QSerialPort::TwoStop};
    static constexpr QSerialPort::Parity kParity[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                      QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                      QSerialPort::SpaceParity};
    const auto dataBits = QSerialPort::DataBits(lineControl >> 8);
    const bool ok = p->port.setDataBits(dataBits) && p->port.setParity(kParity[(lineControl >> 4) & 0x0F]) &&
                    p->port.setStopBits(kStop[lineControl & 0x0F]);
    if (ok)
        return SI_SUCCESS;
    const bool unsupported = p->port.error() == QSerialPort::UnsupportedOperationError;
    const qint32 s = settle(*p, SI_DEVICE_IO_FAILED);
    return s == SI_DEVICE_NOT_FOUND ? s : unsupported ? SI_FUNCTION_NOT_SUPPORTED : SI_DEVICE_IO_FAILED;
}

qint32 SerialBridgeLibrary::SetFlowControl(SiHandle handle, quint8 ctsMaskCode, quint8 rtsMaskCode,
                                           quint8 dtrMaskCode, quint8 dsrMaskCode, quint8 dcdMaskCode,
                                           bool flowXonXoff)
{
    Port* p = m_open.find(handle);
    if (!p)
        return SI_INVALID_HANDLE;
    if (!cp210x::flowSettings({ctsMaskCode, rtsMaskCode, dtrMaskCode, dsrMaskCode, dcdMaskCode, flowXonXoff}))
        return SI_INVALID_PARAMETER;
    // A tty knows one hardware handshake, RTS with CTS, and no handshake on the other lines.
    const bool hardware = rtsMaskCode == 2;
    if (hardware != (ctsMaskCode == 1) || dtrMaskCode == 2 || dsrMaskCode == 1 || dcdMaskCode == 1 ||
        (hardware && flowXonXoff))
        return SI_FUNCTION_NOT_SUPPORTED;
    if (const qint32 s = settle(*p, SI_DEVICE_IO_FAILED); s != SI_SUCCESS)
        return s;

    const auto flow = hardware      ? QSerialPort::HardwareControl
                      : flowXonXoff ? QSerialPort::SoftwareControl
                                    : QSerialPort::NoFlowControl;
    // The line levels go after the flow mode: under hardware flow control RTS is the driver's.
    bool ok = p->port.setFlowControl(flow) && p->port.setDataTerminalReady(dtrMaskCode == 1);
    if (ok && !hardware)
        ok = p->port.setRequestToSend(rtsMaskCode == 1);
    if (ok)
        return SI_SUCCESS;
    return settle(*p, SI_DEVICE_IO_FAILED) == SI_DEVICE_NOT_FOUND ? SI_DEVICE_NOT_FOUND : SI_DEVICE_IO_FAILED;
}

qint32 SerialBridgeLibrary::GetPartNumber(SiHandle handle, quint8* partNum)
{
    if (!partNum)
        return SI_INVALID_PARAMETER;
    Port* p = m_open.find(handle);
    if (!p)
        return SI_INVALID_HANDLE;
    if (const qint32 s = settle(*p, SI_DEVICE_IO_FAILED); s != SI_SUCCESS)
        return s;
    *partNum = partOfProduct(p->info.productIdentifier());
    return SI_SUCCESS;
}
