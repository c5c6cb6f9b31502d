#pragma once

#include "common/Clock.h"
#include "station/core/Station.h"

#include <QList>
#include <QStringList>
#include <cstring>
#include <initializer_list>

// The station's core on its own: no window, no bus, time on a manual clock. The test does what the
// window's timers would: hands over raw samples, refreshes the readouts, and ends the pause when the
// clock says it is over. The boxes hold what the settings file of a new station gives them.
struct CoreFixture
{
    ManualClock clock;
    Station station{clock};

    CoreFixture()
    {
        station.setLoBorder(QStringLiteral("20"));
        station.setHiBorder(QStringLiteral("40"));
        station.setFxBorder(QStringLiteral("5"));
        station.setFxPause(QStringLiteral("1000"));
        station.setUnit(true, false);
    }

    // The samples in turn, then the display refresh the recording reads from.
    void feed(std::initializer_list<int> raws) { feed(QList<int>(raws)); }
    void feed(const QList<int>& raws)
    {
        for (int r : raws)
            station.PNewValue(qint16(r));
        station.PShowValues();
    }
    // What the fixing timer does when it fires: ends a pause that is over; true when a row was recorded.
    bool fixTimer() { return station.pauseRunning() && station.pauseDue() && station.completeFixation(); }
    // The whole pause of the measurement in progress goes by, then the fixing timer fires.
    bool finishPause()
    {
        clock.advanceMs(station.FxPauseMs);
        return fixTimer();
    }

    void fill(const QStringList& values)
    {
        for (const QString& v : values)
            station.journal().append(v);
    }
    QStringList values() const
    {
        QStringList out;
        for (const auto& row : station.journal().rows())
            out << row.value;
        return out;
    }
    QStringList keys() const
    {
        QStringList out;
        for (const auto& row : station.journal().rows())
            out << row.key;
        return out;
    }
    QList<float> track() const
    {
        QList<float> out;
        const QByteArray& b = station.Track.bytes();
        for (qsizetype i = 0; i + 4 <= b.size(); i += 4) {
            float v;
            std::memcpy(&v, b.constData() + i, 4);
            out << v;
        }
        return out;
    }
};
