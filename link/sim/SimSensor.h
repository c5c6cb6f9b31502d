#pragma once

#include "link/sim/ByteQueue.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <functional>
#include <random>
#include <vector>

class Clock;

// The sensor's firmware as the program meets it through the bridge. In dialog mode it answers
// requests with reply frames; after three leave-dialog frames it streams sample packets at a fixed
// rate, timed by the clock, with the load it is given; it zeroes on the zero command. For tests it can
// be told to misbehave.
class SimSensor
{
public:
    struct Config
    {
        quint32 nominal = 50;
        quint32 decimalPoint = 2;
        // 500000 baud, 8E1: 11 bits a byte, 3 bytes a packet.
        double packetsPerSecond = 500000.0 / 33.0;
    };

    enum class ReplyFault {
        None,
        NoReply,
        WrongCommand, // command word with bit 14 still set
        WrongCRC,
        ExtraByte,   // nine bytes
        MissingByte, // seven bytes
        RandomBytes, // eight bytes of noise
        Late,        // the right reply, after the delay set with setLateReplies()
    };

    explicit SimSensor(Clock& clock);
    SimSensor(Clock& clock, Config config);

    const Config& config() const { return m_config; }
    void setNominal(quint32 nominal) { m_config.nominal = nominal; }
    void setDecimalPoint(quint32 decimalPoint) { m_config.decimalPoint = decimalPoint; }
    void setPacketsPerSecond(double rate) { m_config.packetsPerSecond = rate; }

    // What the sensor measures, in Nm, as a function of nanoseconds since it came up.
    void setLoad(std::function<double(qint64)> load) { m_load = std::move(load); }
    void setLoadNm(double nm);

    // Faults. A reply fault spoils the next `count` replies (-1: all of them until cleared), or only
    // the replies to `command` when one is named.
    void setReplyFault(ReplyFault fault, int count = -1, quint16 command = 0);
    // Replies leave the sensor `delayMs` after their request came in (count and command as above).
    // A late reply is on its way: flushing the host's queue before it arrives does not stop it; only
    // a restart of the firmware does.
    void setLateReplies(int delayMs, int count = -1, quint16 command = 0);
    // Bytes that appear in the stream just before the next packet.
    void injectStreamBytes(const QByteArray& bytes);

    // Called by the bridge: power-up (plug-in, RTS reset) puts the sensor back in dialog mode.
    void powerUp();
    // Bytes written by the host; replies go to `rx`. `lineOk` is false when the bridge's UART does
    // not match the sensor's (the sensor then hears only noise).
    void hostWrites(const quint8* data, std::size_t n, bool lineOk, ByteQueue& rx);
    // Appends the stream bytes that are due by now.
    void produce(ByteQueue& rx);

    bool streaming() const { return m_streaming; }
    qint64 packetsProduced() const { return m_produced; }
    // The clock's time when the sensor last came up; loads are functions of the time since.
    qint64 poweredUpAt() const { return m_powerUpNs; }
    int framesReceived(quint16 command) const;
    int requestsAnswered() const { return m_answered; }
    qint16 zeroRaw() const { return m_zeroRaw; }
    QList<quint32> zeroData() const { return m_zeroData; }
    // The raw sample that a packet sent now would carry.
    qint16 rawNow();

private:
    void handleFrame(const quint8* frame, ByteQueue& rx);
    void reply(quint16 command, quint32 data, ByteQueue& rx);
    qint32 rawAt(qint64 nowNs);
    // Appends the stream packets due by `untilNs`.
    void stream(qint64 untilNs, ByteQueue& rx);

    Clock& m_clock;
    Config m_config;
    std::function<double(qint64)> m_load;
    std::mt19937 m_rng{12345};

    qint64 m_powerUpNs = 0;
    QByteArray m_input; // bytes of an incomplete frame
    bool m_streaming = false;
    int m_leaveFrames = 0;
    qint64 m_streamStartNs = 0;
    qint64 m_produced = 0; // packets since the stream started
    qint16 m_zeroRaw = 0;
    QByteArray m_injected;

    struct LateReply
    {
        qint64 dueNs;
        QByteArray bytes;
    };
    std::vector<LateReply> m_late; // in order of arrival
    qint64 m_lateByNs = 0;

    ReplyFault m_fault = ReplyFault::None;
    int m_faultCount = 0;
    quint16 m_faultCommand = 0;
    int m_answered = 0;
    QList<quint32> m_zeroData;
    QHash<quint16, int> m_framesReceived;
};
