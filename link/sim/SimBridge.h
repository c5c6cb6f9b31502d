#pragma once

#include "link/BridgeLibrary.h"
#include "link/sim/ByteQueue.h"
#include "link/sim/SimSensor.h"

#include <QByteArray>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class Clock;

// One bridge chip on the simulated USB bus, with or without a sensor behind it.
struct SimDevice
{
    QByteArray serial;     // the serial-number string
    quint8 partNumber = 2; // CP2102
    std::shared_ptr<SimSensor> sensor;
    bool plugged = true;
    int generation = 0; // counts unplugs, so handles of an earlier plug-in go stale

    // UART state while open.
    bool open = false;
    quint32 baud = 0;
    quint16 lineControl = 0;
    quint8 rts = 0;
    ByteQueue rx; // the receive buffer; a test may give it another capacity to make it overrun sooner
};

// The bridge library in software: a bus of chips the test or the demo sets up, each optionally wired
// to a simulated sensor. Counts every call, and can make any call fail with a chosen status.
class SimBridge final : public BridgeLibrary
{
public:
    enum class Op {
        GetNumDevices,
        GetProductString,
        Open,
        Close,
        Read,
        Write,
        FlushBuffers,
        SetTimeouts,
        GetTimeouts,
        CheckRXQueue,
        SetBaudRate,
        SetLineControl,
        SetFlowControl,
        GetPartNumber,
    };
    static constexpr int kOpCount = 14;

    struct Call
    {
        Op op;
        quint32 a = 0;   // first argument of interest (baud, line word, RTS mask, byte count ...)
        QByteArray data; // bytes written
    };

    explicit SimBridge(Clock& clock);

    // Adds a chip at the end of the bus.
    SimDevice& addDevice(const QByteArray& serial, std::shared_ptr<SimSensor> sensor = {});
    void unplug(SimDevice& device);
    void plug(SimDevice& device);
    SimDevice& device(int i) { return *m_devices.at(std::size_t(i)); }

    // Makes `op` return `status` for its next `times` calls (-1: until cleared).
    void failCall(Op op, qint32 status, int times = -1);
    void clearFailures();
    // Runs `action` at the start of the `nth` call of `op` from now on (1: the next one), before the
    // call does anything: an unplug in the middle of an exchange, say.
    void onCall(Op op, int nth, std::function<void()> action);

    // GetTimeouts reports these instead of what was set (0: report the truth).
    void setTimeoutReadback(quint32 readTimeout, quint32 writeTimeout);

    int calls(Op op) const { return m_counts[std::size_t(op)]; }
    int totalCalls() const;
    const std::vector<Call>& callLog() const { return m_log; }
    void resetCalls();
    // Recording each call's arguments costs; long runs switch it off and keep only the counts.
    void setLogging(bool on) { m_logging = on; }

    qint32 GetNumDevices(quint32* numDevices) override;
    qint32 GetProductString(quint32 deviceNum, char* buffer, quint32 flags) override;
    qint32 Open(quint32 deviceNum, SiHandle* handle) override;
    qint32 Close(SiHandle handle) override;
    qint32 Read(SiHandle handle, void* buffer, quint32 bytesToRead, quint32* bytesReturned) override;
    qint32 Write(SiHandle handle, const void* buffer, quint32 bytesToWrite, quint32* bytesWritten) override;
    qint32 FlushBuffers(SiHandle handle, quint8 flushTransmit, quint8 flushReceive) override;
    qint32 SetTimeouts(quint32 readTimeout, quint32 writeTimeout) override;
    qint32 GetTimeouts(quint32* readTimeout, quint32* writeTimeout) override;
    qint32 CheckRXQueue(SiHandle handle, quint32* numBytesInQueue, quint32* queueStatus) override;
    qint32 SetBaudRate(SiHandle handle, quint32 baudRate) override;
    qint32 SetLineControl(SiHandle handle, quint16 lineControl) override;
    qint32 SetFlowControl(SiHandle handle, quint8 ctsMaskCode, quint8 rtsMaskCode, quint8 dtrMaskCode,
                          quint8 dsrMaskCode, quint8 dcdMaskCode, bool flowXonXoff) override;
    qint32 GetPartNumber(SiHandle handle, quint8* partNum) override;

private:
    struct Opened
    {
        SimDevice* device;
        int generation;
    };

    // Counts the call and gives the injected failure, or success.
    qint32 enter(Op op, quint32 a = 0, const QByteArray& data = {});
    std::vector<SimDevice*> pluggedDevices() const;
    // The device behind a handle, or the status that says why there is none.
    qint32 resolve(SiHandle handle, SimDevice** device) const;
    static bool lineOk(const SimDevice& d);
    void produce(SimDevice& d);

    Clock& m_clock;
    std::vector<std::unique_ptr<SimDevice>> m_devices;
    std::map<SiHandle, Opened> m_handles;
    SiHandle m_nextHandle = 1;
    quint32 m_readTimeout = 0;
    quint32 m_writeTimeout = 0;
    quint32 m_readbackRead = 0;
    quint32 m_readbackWrite = 0;

    std::array<int, kOpCount> m_counts{};
    std::array<qint32, kOpCount> m_failStatus{};
    std::array<int, kOpCount> m_failTimes{};
    std::vector<Call> m_log;
    struct Trigger
    {
        Op op;
        int remaining;
        std::function<void()> action;
    };
    std::vector<Trigger> m_triggers;
    bool m_logging = true;
};
