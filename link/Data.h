#pragma once

#include "link/SensorFrame.h"
#include "link/SiUSBXp.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class BridgeLibrary;
class Clock;
class IniFile;
class Prompts;

// Shown when the bridge cannot be opened; the program then ends.
extern const QString serrdevconnectionsens;

// The data module: owns the bridge, the settings file and the reply timer, and speaks the sensor's
// protocol (request/reply frames, send-only frames, the dialog-mode handshake, opening a device).
//
// A request waits for its reply by processing the event queue, so timer ticks and user actions run
// inside it; `Busy` keeps two exchanges from overlapping. Everything runs on the UI thread.
class TDM : public QObject
{
    Q_OBJECT

public:
    // Results of Request().
    enum RequestResult : int {
        ReplyOk = 0,
        ReplyTimedOut = -1,  // fewer than 8 bytes when the reply time was over
        ReplyWrongSize = -2, // other than exactly 8 bytes waiting
        ReplyWrongCommand = -3,
        ReplyWrongCRC = -4,
        BridgeClosed = -5, // nothing sent: no device open
    };

    // `library`, `prompts` and `clock` must outlive the data module. The settings file is opened on
    // `iniFileName`.
    TDM(BridgeLibrary& library, Prompts& prompts, Clock& clock, const QString& iniFileName,
        QObject* parent = nullptr);
    ~TDM() override;

    // Closes an open device, opens device `index` and flushes its queues. Any error shows
    // serrdevconnectionsens and asks the program to end (terminateRequested); a device that could
    // not be configured is left closed without a word.
    void OpenDevice(qint32 index);
    // Puts the sensor into dialog mode: up to 3 series of 5 tries, an RTS pulse after each failed
    // series.
    bool DialogHandshake(quint32 data);
    // One request/reply exchange. On 0 `data` holds the reply's data; otherwise it is unchanged.
    int Request(quint16 command, quint32& data);
    // One frame with no reply awaited.
    void Send(quint16 command, quint32 data);

    // The clock the exchanges wait by; the station times its pause with it.
    Clock& clock() const { return m_clock; }

    static QString DateTimeToText(const QDateTime& dateTime);
    static QDateTime TextToDateTime(const QString& text);

    QTimer* const TimerTimeout;
    TUSBXpress* const USBX;
    SensorFrame RxFrame;
    SensorFrame TxFrame;
    bool Busy = false;
    const std::unique_ptr<IniFile> Ini;

signals:
    // The open procedure failed; the application should end.
    void terminateRequested();

private:
    void TimerTimeoutTimer();
    void waitWhileBusy();
    void writeFrame(quint16 command, quint32 data);
    void flushBoth();
    int exchange(quint16 command, quint32& data);

    Prompts& m_prompts;
    Clock& m_clock;
};
