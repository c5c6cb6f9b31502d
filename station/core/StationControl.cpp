/*
 * Sits between the sensor link, the station and the results store, and leaves the measuring itself
 * to the station. Samples enter through pollSensor(); when the station takes a tightening, the
 * constructor's lambda turns its journal row into a Tightening with record() and emits it, and a
 * connected writer stores it. A pause is ended by endFixationWhenDue(), which has to be called
 * again after pauseContinues(). record() reads the nominal, the sensor serial and the track from
 * the station at that moment, so it must run while the station still holds the measurement.
 */
#include "station/core/StationControl.h"

#include "common/Clock.h"
#include "common/Errors.h"
#include "common/NumberText.h"
#include "link/Data.h"
#include "results/ResultsWriter.h"
#include "station/core/JournalBands.h"

#include <QDateTime>
#include <QSysInfo>
#include <cmath>

StationControl::StationControl(TDM& dm, QObject* parent)
    : QObject(parent), m_dm(dm), m_station(dm.clock()), m_random(quint32(QDateTime::currentMSecsSinceEpoch()))
{
    connect(&m_station, &Station::threadDirChanged, this, &StationControl::threadDirectionChanged);
    // Every tightening is kept, also one made while a loaded journal is on display.
    connect(&m_station, &Station::tighteningTaken, this,
            [this](const JournalEntry& entry) { emit tighteningRecorded(record(entry)); });
}

void StationControl::start(qint32 nominal, qint32 decPoint, qint32 sensorSerial)
{
    // Set before the station starts, so that record() finds the new sensor's serial for anything
    // taken from then on.
    m_station.SensorSerial = sensorSerial;
    m_station.start(nominal, decPoint);
}

void StationControl::stop()
{
    m_cutter.reset();
    m_station.stop();
}

int StationControl::pollSensor()
{
    return m_cutter.drain(*m_dm.USBX, [this](qint16 raw) { m_station.PNewValue(raw); });
}

void StationControl::endFixationWhenDue()
{
    // A timer that fires when no pause is running ends here, without a signal.
    if (!m_station.pauseRunning())
        return;
    // A timer counts whole milliseconds; the station's clock decides when the pause is over.
    if (!m_station.pauseDue()) {
        emit pauseContinues();
        return;
    }
    // completeFixation() returns before the signal goes out, so listeners find the measurement
    // already finished.
    emit fixationEnded(m_station.completeFixation());
}

void StationControl::zero()
{
    std::uniform_int_distribution<quint32> data(0, 2147483646);
    // If the second send throws, one command has already gone out and the station's zero() below
    // is skipped.
    for (int i = 0; i < 3; ++i)
        m_dm.Send(CMD_SET_ZERO, data(m_random));
    m_station.zero();
}

void StationControl::toggleThreadDirection()
{
    m_station.toggleThreadDir();
}

void StationControl::setThreadDirection(int threadDir)
{
    // The station is only toggled, so a request for the present direction has to be filtered out,
    // or it would flip to the other one.
    if (m_station.ThreadDir != threadDir)
        m_station.toggleThreadDir();
}

void StationControl::setResultsWriter(ResultsWriter* writer, const QString& stationName)
{
    // Cut first, or setting the same writer twice would store a tightening twice. A writer already
    // destroyed reads as null here, and Qt has dropped its connection.
    if (m_results)
        disconnect(this, &StationControl::tighteningRecorded, m_results, nullptr);
    m_results = writer;
    m_stationName = stationName;
    m_stationHost = QSysInfo::machineHostName();
    if (writer)
        connect(this, &StationControl::tighteningRecorded, writer, &ResultsWriter::store);
}

void StationControl::correctJournalLimits()
{
    const QList<QUuid> ids = m_station.correctJournalLimits();
    // The limits are read after the correction, one pair for all the corrected rows. When no row
    // changed, the store is not called.
    if (m_results && !ids.isEmpty())
        m_results->correctLimits(ids, m_station.loBorder(), m_station.hiBorder(), m_dm.clock().wallNow());
}

Tightening StationControl::record(const JournalEntry& row) const
{
    const Station& s = m_station;
    Tightening t;
    t.id = row.id;
    t.moment = row.recorded;
    t.stationHost = m_stationHost;
    t.stationName = m_stationName;
    // A serial of 0 or below is kept as an empty string.
    t.sensorSerial = s.SensorSerial > 0 ? QString::number(s.SensorSerial) : QString();
    t.nominal = s.Nominal;
    t.decPoint = s.DecPoint;
    t.edizmNm = row.edizmNm;
    t.threadDir = s.ThreadDir;
    t.peakText = row.text;
    t.peakValue = row.value;
    t.loBorder = row.loBorder;
    t.hiBorder = row.hiBorder;
    t.fxBorder = s.fxBorder();
    t.fxPause = s.fxPause();
    double lo = 0;
    double hi = 0;
    // Both limit texts must parse before judge() is asked. A lower limit of "10" with an
    // unreadable upper one gives Unjudged, and the 0 left in hi is not used.
    t.verdict = tryParseReal(row.loBorder, lo) && tryParseReal(row.hiBorder, hi)
                    ? Tightening::judge(row.value, lo, hi)
                    : Tightening::Verdict::Unjudged;
    t.trace = s.Track.bytes();
    return t;
}

AnalysisSource StationControl::analysisSource() const
{
    AnalysisSource source;
    const JournalModel& journal = m_station.journal();
    source.values.reserve(std::size_t(journal.size()));
    for (int i = 0; i < journal.size(); ++i)
        source.values.push_back(journal.entry(i).value);
    // The figures that need no band are still shown when a limit box does not read.
    try {
        const Station::Limits limits = m_station.journalLimits();
        source.lo = limits.lo;
        source.hi = limits.hi;
    } catch (const ConversionError&) {
        // journalLimits() threw before either limit was assigned, so the boxes are read one by
        // one. With "10" in the lower box and "abc" in the upper, lo becomes 10, hi stays NaN and
        // the note below is left out.
        double value = 0;
        if (tryParseReal(m_station.loBorder(), value))
            source.lo = value;
        if (tryParseReal(m_station.hiBorder(), value))
            source.hi = value;
    }
    source.title = m_station.JournalLoaded ? QStringLiteral("Загруженный журнал: ") + m_station.loadedTitle()
                                           : QStringLiteral("Журнал измерений");
    source.valueTitle = QStringLiteral("Момент, %1").arg(m_station.unitText());
    // The counts judge every row by the journal's limits; rows of another batch were judged by theirs.
    if (!std::isnan(source.lo) && !std::isnan(source.hi))
        source.note = otherBandsNote(journal.rows(), source.lo, source.hi);
    return source;
}

void StationControl::takeOverForCheck(int threadDir)
{
    // Remembered before the turn below, which can change ThreadDir.
    if (!m_heldThreadDir)
        m_heldThreadDir = m_station.ThreadDir;
    setThreadDirection(threadDir);
    m_station.setReadingsDiverted(true);
}

void StationControl::giveBackFromCheck()
{
    if (!m_heldThreadDir)
        return;
    m_station.setReadingsDiverted(false);
    m_station.setCheckOverrides(std::nullopt, std::nullopt);
    setThreadDirection(*m_heldThreadDir);
    // Cleared last: the line above still needs the value, and code that runs during the turn still
    // sees heldByCheck() as true.
    m_heldThreadDir.reset();
}

void StationControl::setCheckOverrides(std::optional<MeasureMode> mode, std::optional<double> threshold)
{
    m_station.setCheckOverrides(mode, threshold);
}

void StationControl::discardMeasurement()
{
    m_station.discardMeasurement();
}
