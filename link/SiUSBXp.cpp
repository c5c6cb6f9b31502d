/*
 * Turns the status-returning calls of the bridge library into methods that throw, and keeps the
 * UART settings across opens. Most calls pass through check, which records the status before it
 * raises EUSBXError; the flush and the queue count skip it and report failure by their return
 * value. The settings are held as table indices and become a baud rate or a line-control word only
 * when they are sent. While the device is closed a setter only stores its index, and Open sends
 * the stored values; while it is open the chip must accept the new value before the field changes.
 */
#include "link/SiUSBXp.h"

#include "common/Logging.h"
#include "common/NumberText.h"

#include <array>
#include <cerrno>
#include <cstring>

// Reads errno at the moment of the call, so it has to run before another system call overwrites
// the code. Backends that keep their own error text override it.
QString BridgeLibrary::lastSystemErrorText() const
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

namespace {

const QString kCallPrefix = QStringLiteral("Ошибка при вызове ");
// Deliberately without the prefix that every other context carries.
const QString kLineControlContext = QStringLiteral("SI_SetLineControl");

// The position is the index that callers pass and m_baudRate stores: 8 is 9600, 19 is 115200. A
// rate inserted in the middle would shift the meaning of each index after it.
constexpr std::array<quint32, 29> kBaudRates = {
    300,    600,    1200,   1800,   2400,   4000,   4800,   7200,   9600,   14400,
    16000,  19200,  28800,  38400,  51200,  56000,  57600,  64000,  76800,  115200,
    128000, 153600, 230400, 250000, 256000, 460800, 500000, 576000, 921600,
};
// The three tables fill separate bits of one word: parity bits 4 to 7, stop bits 0 to 3, data bits
// the high byte. Their entries can therefore be combined with a plain OR.
constexpr std::array<quint16, 5> kParityBits = {0x0000, 0x0010, 0x0020, 0x0030, 0x0040};
constexpr std::array<quint16, 3> kStopBits = {0x0000, 0x0001, 0x0002};
constexpr std::array<quint16, 4> kDataBits = {0x0500, 0x0600, 0x0700, 0x0800};

template <std::size_t N> quint16 entry(const std::array<quint16, N>& table, quint8 index)
{
    // An index beyond the table adds no bits; the chip then rejects the word itself.
    return index < N ? table[index] : 0;
}

} // namespace

QString StatusName(qint32 status, const QString& systemErrorText)
{
    switch (status) {
    case SI_SUCCESS:
        return QStringLiteral("SI_SUCCESS");
    case SI_INVALID_HANDLE:
        return QStringLiteral("SI_INVALID_HANDLE");
    case SI_READ_ERROR:
        return QStringLiteral("SI_READ_ERROR");
    case SI_RX_QUEUE_NOT_READY:
        return QStringLiteral("SI_RX_QUEUE_NOT_READY");
    case SI_WRITE_ERROR:
        return QStringLiteral("SI_WRITE_ERROR");
    case SI_RESET_ERROR:
        return QStringLiteral("SI_RESET_ERROR");
    case SI_INVALID_PARAMETER:
        return QStringLiteral("SI_INVALID_PARAMETER");
    case SI_INVALID_REQUEST_LENGTH:
        return QStringLiteral("SI_INVALID_REQUEST_LENGTH");
    case SI_DEVICE_IO_FAILED:
        return QStringLiteral("SI_DEVICE_IO_FAILED");
    case SI_INVALID_BAUDRATE:
        return QStringLiteral("SI_INVALID_BAUDRATE");
    case SI_FUNCTION_NOT_SUPPORTED:
        return QStringLiteral("SI_FUNCTION_NOT_SUPPORTED");
    case SI_GLOBAL_DATA_ERROR:
        return QStringLiteral("SI_GLOBAL_DATA_ERROR");
    // The only name that takes the system text; with the default empty argument it ends in a comma
    // and a space.
    case SI_SYSTEM_ERROR_CODE:
        return QStringLiteral("SI_SYSTEM_ERROR_CODE, ") + systemErrorText;
    case SI_READ_TIMED_OUT:
        return QStringLiteral("SI_READ_TIMED_OUT");
    case SI_WRITE_TIMED_OUT:
        return QStringLiteral("SI_WRITE_TIMED_OUT");
    case SI_IO_PENDING:
        return QStringLiteral("SI_IO_PENDING");
    case SI_DEVICE_NOT_FOUND:
        return QStringLiteral("SI_DEVICE_NOT_FOUND");
    default:
        return QStringLiteral("UNKNOWN");
    }
}

quint32 BaudRateOfIndex(quint8 index)
{
    // An index beyond the table asks for rate 0, which the library refuses as an invalid baud rate.
    return index < kBaudRates.size() ? kBaudRates[index] : 0;
}

quint16 LineControlWord(quint8 parity, quint8 stopBits, quint8 dataBits)
{
    // With the default indices 0, 0 and 3 this gives 0x0800: eight data bits, no parity, one stop
    // bit. Indices 2, 2 and 2 give 0x0020 | 0x0002 | 0x0700 = 0x0722: seven data bits, even
    // parity, two stop bits.
    return entry(kParityBits, parity) | entry(kStopBits, stopBits) | entry(kDataBits, dataBits);
}

QString PartNameOf(quint8 partNumber)
{
    switch (partNumber) {
    case 1:
        return QStringLiteral("CP2101");
    case 2:
        return QStringLiteral("CP2102");
    case 3:
        return QStringLiteral("CP2103");
    case 4:
        return QStringLiteral("CP2104");
    case 5:
        return QStringLiteral("CP2105");
    default:
        // Differs from "INVALID", which m_partName holds while no device is open.
        return QStringLiteral("UNKNOWN");
    }
}

TUSBXpress::TUSBXpress(BridgeLibrary& library, QObject* owner) : QObject(owner), m_lib(library) {}

TUSBXpress::~TUSBXpress()
{
    // A destructor must not throw; a failing close at exit has nobody left to tell but the log.
    try {
        Close();
    } catch (const EUSBXError& e) {
        qCWarning(lcLink) << "closing the bridge at exit failed:" << e.text();
    }
}

void TUSBXpress::RaiseUSBXError(const QString& context, qint32 status) const
{
    // Fetched before the message is built and before any further library call, because the text
    // belongs to the call that has just failed.
    const QString systemText = status == SI_SYSTEM_ERROR_CODE ? m_lib.lastSystemErrorText() : QString();
    throw EUSBXError(context + QStringLiteral(" (") + StatusName(status, systemText) + QLatin1Char(')'),
                     status);
}

void TUSBXpress::check(qint32 status, const QString& context)
{
    // Stored before the test, so Status() still tells the code after the exception has been
    // caught.
    m_status = status;
    if (status != SI_SUCCESS)
        RaiseUSBXError(context, status);
}

bool TUSBXpress::Open(qint32 index)
{
    // If this close fails, the exception leaves Open with the old handle still in place.
    if (IsOpen())
        Close();

    // A local handle keeps IsOpen() false when SI_Open fails; the member is set only after
    // success.
    SiHandle handle = kInvalidSiHandle;
    check(m_lib.Open(quint32(index), &handle),
          kCallPrefix + QStringLiteral("SI_Open, невозможно открыть устройство"));
    // From here on IsOpen() is true, which the Close in the handler below needs in order to
    // release the device.
    m_handle = handle;

    try {
        check(m_lib.SetBaudRate(m_handle, BaudRateOfIndex(m_baudRate)),
              kCallPrefix + QStringLiteral("SI_SetBaudRate"));
        check(m_lib.SetLineControl(m_handle, LineControlWord(m_parity, m_stopBits, m_dataBits)),
              kLineControlContext);
        // Passes the fields by value, so the requested times survive as copies while GetTimeouts
        // writes into the fields themselves.
        SetTimeouts(m_readTimeout, m_writeTimeout);
        ReadPartNumber();
    } catch (const std::exception& e) {
        qCWarning(lcLink) << "configuring bridge" << index << "failed:" << QString::fromUtf8(e.what());
        // Close records its own status, so after a false return the log line above, not Status(),
        // tells which step failed.
        Close();
        return false;
    }
    qCInfo(lcLink) << "bridge" << index << "open, part" << m_partName;
    return true;
}

void TUSBXpress::Close()
{
    if (!IsOpen())
        return;
    // When this throws, the handle is kept: IsOpen() stays true and a later Close, or the
    // destructor, tries again.
    check(m_lib.Close(m_handle), kCallPrefix + QStringLiteral("SI_Close"));
    m_handle = kInvalidSiHandle;
    m_partName = QStringLiteral("INVALID");
}

void TUSBXpress::SetTimeouts(quint32 readTimeout, quint32 writeTimeout)
{
    check(m_lib.SetTimeouts(readTimeout, writeTimeout), kCallPrefix + QStringLiteral("SI_SetTimeouts"));
    // Reading the values back catches a library that accepts the call but keeps other times.
    check(m_lib.GetTimeouts(&m_readTimeout, &m_writeTimeout), kCallPrefix + QStringLiteral("SI_GetTimeouts"));
    if (m_readTimeout != readTimeout || m_writeTimeout != writeTimeout)
        throw std::runtime_error(QStringLiteral("Ошибка при установке таймаутов.").toStdString());
}

void TUSBXpress::ReadPartNumber()
{
    quint8 part = 0;
    check(m_lib.GetPartNumber(m_handle, &part), kCallPrefix + QStringLiteral("SI_GetPartNumber"));
    m_partName = PartNameOf(part);
}

bool TUSBXpress::FlushBuffers(quint8 flushTransmit, quint8 flushReceive)
{
    if (!IsOpen())
        return false;
    // Assigned directly instead of through check, so that a failure does not throw. On a closed
    // device the return above leaves the earlier status standing.
    m_status = m_lib.FlushBuffers(m_handle, flushTransmit, flushReceive);
    return m_status == SI_SUCCESS;
}

qint32 TUSBXpress::RxQueueCount()
{
    quint32 count = 0;
    quint32 queueStatus = 0;
    m_status = m_lib.CheckRXQueue(m_handle, &count, &queueStatus);
    // Cleared on failure so that an overrun flag from an earlier count is not taken for a new one.
    m_rxQueueStatus = m_status == SI_SUCCESS ? queueStatus : 0;
    if (m_status != SI_SUCCESS)
        return -1;
    // The chip's queue is far below 2 GiB; clamp anyway so a wild count cannot turn negative.
    return count > quint32(std::numeric_limits<qint32>::max()) ? std::numeric_limits<qint32>::max()
                                                               : qint32(count);
}

quint32 TUSBXpress::Write(const void* buffer, quint32 count)
{
    quint32 written = 0;
    // With the serial backend a write cut short by the time-out throws here, and the number of
    // bytes that did go out is not passed on.
    check(m_lib.Write(m_handle, buffer, count, &written), kCallPrefix + QStringLiteral("SI_Write"));
    return written;
}

quint32 TUSBXpress::Read(void* buffer, quint32 count)
{
    quint32 returned = 0;
    // The serial backend fills the buffer even when time runs out: if 8 bytes are asked for and 5
    // arrive, the 5 are in the buffer, but SI_READ_TIMED_OUT makes this throw. To take just what
    // is waiting, ask for no more than RxQueueCount gave.
    check(m_lib.Read(m_handle, buffer, count, &returned), kCallPrefix + QStringLiteral("SI_Read"));
    // Never report more than was asked for, whatever the library claims.
    return qMin(returned, count);
}

qint32 TUSBXpress::GetNumDevices()
{
    quint32 count = 0;
    const qint32 status = m_lib.GetNumDevices(&count);
    m_status = status;
    // Having no device is an ordinary answer to a search, so it gives 0 instead of an exception;
    // Status() still holds SI_DEVICE_NOT_FOUND.
    if (status == SI_DEVICE_NOT_FOUND)
        return 0;
    check(status, kCallPrefix + QStringLiteral("SI_GetNumDevices"));
    return qint32(qMin<quint32>(count, quint32(std::numeric_limits<qint32>::max())));
}

qint32 TUSBXpress::GetSerialNumber(qint32 index)
{
    // One byte more than the library may fill, kept zero, so the text always ends.
    char buffer[kProductStringSize + 1] = {};
    // Goes by device index and needs no open handle. A failing call throws, while a text that is
    // not a number gives -1.
    check(m_lib.GetProductString(quint32(index), buffer, SI_RETURN_SERIAL_NUMBER),
          kCallPrefix + QStringLiteral("SI_GetProductString"));
    const QString text = QString::fromLatin1(buffer, qstrnlen(buffer, kProductStringSize));
    qint32 number = -1;
    return tryParseInteger(text, number) ? number : -1;
}

void TUSBXpress::SetRTS(quint8 rtsMaskCode)
{
    // The level is not stored and Open does not restore it, so it has to be set again after each
    // open. Code 2 would ask for a handshake, which the serial backend refuses without the
    // matching CTS code.
    check(m_lib.SetFlowControl(m_handle, 0, rtsMaskCode, 0, 0, 0, false),
          kCallPrefix + QStringLiteral("SI_SetFlowControl"));
}

void TUSBXpress::SetBaudRate(quint8 index)
{
    if (index == m_baudRate)
        return;
    if (IsOpen())
        check(m_lib.SetBaudRate(m_handle, BaudRateOfIndex(index)),
              kCallPrefix + QStringLiteral("SI_SetBaudRate"));
    // Reached only when the chip took the rate or no device is open; a refusal throws first and
    // the old index stays.
    m_baudRate = index;
}

// One word carries all three settings, so a setter passes its new index together with the two
// stored ones. They come as parameters because the new index is not stored until the chip has
// accepted it.
void TUSBXpress::applyLineControl(quint8 parity, quint8 stopBits, quint8 dataBits)
{
    if (IsOpen())
        check(m_lib.SetLineControl(m_handle, LineControlWord(parity, stopBits, dataBits)),
              kLineControlContext);
}

void TUSBXpress::SetParity(quint8 index)
{
    if (index == m_parity)
        return;
    // From the default settings, parity index 2 sends 0x0820.
    applyLineControl(index, m_stopBits, m_dataBits);
    m_parity = index;
}

void TUSBXpress::SetStopBits(quint8 index)
{
    if (index == m_stopBits)
        return;
    applyLineControl(m_parity, index, m_dataBits);
    m_stopBits = index;
}

void TUSBXpress::SetDataBits(quint8 index)
{
    if (index == m_dataBits)
        return;
    // The argument is a table index, not a number of bits: 3 selects eight data bits. An index
    // stored while closed is first put to the library at the next Open.
    applyLineControl(m_parity, m_stopBits, index);
    m_dataBits = index;
}
