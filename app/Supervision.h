#pragma once

#include <QString>
#include <QtGlobal>

class TDM;

// The supervision of the sensor connection without a widget: each tick either probes the open bridge
// or finds, opens and sets up a sensor (dialog mode, nominal, decimal point, hand-over to the
// station, leaving dialog mode, zeroing). The main window drives it from its check timer and shows
// what it reports through the Host.
//
// An exchange with the sensor processes the event queue while it waits, so the window can be closed
// in the middle of a set-up; once close() has been called the set-up is abandoned after the exchange
// under way and later ticks do nothing, since the station's gauges are gone.
class Supervision
{
public:
    // What the supervision drives besides the data module: the station and the status bar.
    class Host
    {
    public:
        virtual ~Host() = default;
        virtual void stopStation() = 0;
        virtual void startStation(qint32 nominal, qint32 point) = 0;
        virtual void zeroSensor() = 0;
        // The nominal panel shows `nominal`, and the state panel is emptied.
        virtual void showNominal(quint32 nominal) = 0;
        virtual void clearNominal() = 0;
        virtual void showState(const QString& text) = 0;
    };

    enum class State { Searching, SetUpFailed, Running, Closed };

    static const QString kDisconnected;
    static const QString kHandshakeFailed; // %1: the device index
    static const QString kNominalFailed;
    static const QString kPointFailed;

    Supervision(TDM& dm, Host& host);

    // Back to searching with the panels of a disconnected sensor.
    void start();
    // One tick. Errors of the bridge end it and reach the caller.
    void tick();
    // The window has closed: abandon a set-up under way and do nothing from now on.
    void close();

    State state() const { return m_state; }
    // The serial number of the sensor found last.
    qint32 sensorSerial() const { return m_serial; }

    // The first device whose serial number reads as a positive number.
    bool FindDevice(qint32& index);
    // The nominal in newton-metres; only a positive signed 32-bit value is one.
    bool RequestNominal(quint32& nominal);
    // The decimal-point position, 0 to 4.
    bool RequestPoint(quint32& point);

    // The nominal panel's text: in newton-metres as a whole number, otherwise converted by `factor`
    // with two decimals.
    static QString nominalText(quint32 nominal, bool newtonMetres, float factor);

private:
    void probe();
    void setUp();
    void fail(const QString& text);

    TDM& m_dm;
    Host& m_host;
    State m_state = State::Searching;
    qint32 m_serial = 0;
};
