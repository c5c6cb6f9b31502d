#include "link/Data.h"

#include "common/Clock.h"
#include "common/DateTimeText.h"
#include "common/IniFile.h"
#include "common/Logging.h"
#include "common/Prompts.h"

#include <QCoreApplication>

const QString serrdevconnectionsens = QStringLiteral("Не удается установить связь со стационарным датчиком.");

namespace {

constexpr int kReplyTimeMs = 200;
constexpr int kPauseAfterExchangeMs = 15;
constexpr int kHandshakeSeries = 3;
constexpr int kTriesPerSeries = 5;
constexpr int kRtsPulseMs = 200;
constexpr int kPauseAfterPulseMs = 1000;

// Sets Busy for the life of one exchange and, on every way out, pauses and clears it.
class BusyGuard
{
public:
    BusyGuard(bool& busy, Clock& clock) : m_busy(busy), m_clock(clock) { m_busy = true; }
    ~BusyGuard()
    {
        // The sensor needs a quiet gap between frames; the thread blocks on purpose.
        m_clock.sleepMs(kPauseAfterExchangeMs);
        m_busy = false;
    }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    bool& m_busy;
    Clock& m_clock;
};

} // namespace

TDM::TDM(BridgeLibrary& library, Prompts& prompts, Clock& clock, const QString& iniFileName, QObject* parent)
    : QObject(parent), TimerTimeout(new QTimer(this)), USBX(new TUSBXpress(library, this)),
      Ini(std::make_unique<IniFile>(iniFileName)), m_prompts(prompts), m_clock(clock)
{
    TimerTimeout->setInterval(kReplyTimeMs);
    TimerTimeout->setSingleShot(false);
    // A coarse timer may tick up to a twentieth of its interval early, and cut off a reply that comes
    // within the reply time.
    TimerTimeout->setTimerType(Qt::PreciseTimer);
    connect(TimerTimeout, &QTimer::timeout, this, &TDM::TimerTimeoutTimer);

    USBX->SetBaudRate(26); // 500000 baud
    USBX->SetDataBits(3);  // eight
    USBX->SetStopBits(0);  // one
    USBX->SetParity(2);    // even
}

TDM::~TDM()
{
    USBX->FlushBuffers(1, 1);
    // USBX is a child and closes the device when it goes.
}

void TDM::TimerTimeoutTimer()
{
    TimerTimeout->stop();
}

void TDM::flushBoth()
{
    USBX->FlushBuffers(1, 1);
}

void TDM::waitWhileBusy()
{
    while (Busy)
        QCoreApplication::processEvents();
}

void TDM::writeFrame(quint16 command, quint32 data)
{
    TxFrame = makeRequestFrame(command, data);
    const SensorFrame::Bytes bytes = TxFrame.toBytes();
    USBX->Write(bytes.data(), SensorFrame::kSize);
}

int TDM::Request(quint16 command, quint32& data)
{
    if (!USBX->IsOpen())
        return BridgeClosed;
    waitWhileBusy();
    const BusyGuard busy(Busy, m_clock);
    const int result = exchange(command, data);
    qCDebug(lcLink).nospace() << "request 0x" << Qt::hex << command << Qt::dec << " result " << result;
    return result;
}

int TDM::exchange(quint16 command, quint32& data)
{
    flushBoth();
    writeFrame(command, data);

    // The reply time is measured on the clock the pauses take too, so that in virtual time a reply is
    // judged by when it came, not by how fast the test ran. The timer's tick still ends the wait.
    const qint64 replyDeadlineNs = m_clock.nowNs() + qint64(kReplyTimeMs) * 1000000;
    const auto replyTimeOver = [&] {
        return !TimerTimeout->isActive() || m_clock.nowNs() >= replyDeadlineNs;
    };
    TimerTimeout->start();
    bool over = false;
    while (!(over = replyTimeOver()) && USBX->RxQueueCount() < SensorFrame::kSize) {
        QCoreApplication::processEvents();
        // Give the bridge a moment instead of spinning a core for the whole reply time.
        m_clock.sleepMs(1);
    }

    if (over) {
        TimerTimeout->stop();
        flushBoth();
        return ReplyTimedOut;
    }
    TimerTimeout->stop();
    if (USBX->RxQueueCount() != SensorFrame::kSize) {
        flushBoth();
        return ReplyWrongSize;
    }

    SensorFrame::Bytes bytes{};
    USBX->Read(bytes.data(), SensorFrame::kSize);
    RxFrame = SensorFrame::fromBytes(bytes.data());
    if ((TxFrame.Command & kReplyMask) != RxFrame.Command)
        return ReplyWrongCommand;
    if (FrameCRC(RxFrame, 3) != RxFrame.CRC)
        return ReplyWrongCRC;
    data = RxFrame.Data;
    return ReplyOk;
}

void TDM::Send(quint16 command, quint32 data)
{
    if (!USBX->IsOpen())
        return;
    waitWhileBusy();
    const BusyGuard busy(Busy, m_clock);
    flushBoth();
    writeFrame(command, data);
    qCDebug(lcLink).nospace() << "sent 0x" << Qt::hex << command << Qt::dec << " data " << data;
}

bool TDM::DialogHandshake(quint32 data)
{
    for (int series = 0; series < kHandshakeSeries; ++series) {
        for (int attempt = 0; attempt < kTriesPerSeries; ++attempt) {
            quint32 copy = data;
            if (Request(CMD_DIALOG_MODE, copy) == ReplyOk) {
                qCInfo(lcLink) << "dialog mode entered, series" << series + 1 << "try" << attempt + 1;
                return true;
            }
            flushBoth();
        }
        // A pulse on RTS resets the sensor's interface; then give it time to come up.
        USBX->SetRTS(1);
        m_clock.sleepMs(kRtsPulseMs);
        USBX->SetRTS(0);
        m_clock.sleepMs(kPauseAfterPulseMs);
    }
    qCInfo(lcLink) << "dialog mode handshake failed after" << kHandshakeSeries * kTriesPerSeries << "tries";
    return false;
}

void TDM::OpenDevice(qint32 index)
{
    try {
        if (USBX->IsOpen())
            USBX->Close();
        USBX->Open(index);
        flushBoth();
        qCInfo(lcLink) << "device" << index << (USBX->IsOpen() ? "opened" : "could not be configured");
    } catch (const std::exception& e) {
        qCWarning(lcLink) << "opening device" << index << "failed:" << QString::fromUtf8(e.what());
        m_prompts.error(serrdevconnectionsens);
        emit terminateRequested();
    }
}

QString TDM::DateTimeToText(const QDateTime& dateTime)
{
    return dateTimeToText(dateTime);
}

QDateTime TDM::TextToDateTime(const QString& text)
{
    return textToDateTime(text);
}
