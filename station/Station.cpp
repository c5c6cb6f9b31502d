/*
 * Turns raw sensor samples into a current value and a held maximum, records fixed peaks in a
 * journal, and swaps the live journal for one read from a file. Each sample enters through
 * PNewValue, which runs the fixation step and starts or stops the pause; pauseDue tells when that
 * pause has run out, and completeFixation then adds the row. PShowValues formats the values, and
 * the row is taken from that formatted text, so it has to run before a peak is recorded. Limits,
 * threshold and pause are kept as text and parsed where they are used. While a loaded journal is
 * shown, JournalLoaded blocks recording, and clearAll leads back to the saved live state.
 */
#include "station/Station.h"

#include "common/Clock.h"
#include "common/Errors.h"
#include "common/FileWrite.h"
#include "common/IniFile.h"
#include "common/Logging.h"
#include "common/NumberText.h"
#include "station/Fixation.h"

#include <QFileInfo>
#include <cmath>

namespace {

const QString kParams = QStringLiteral("PARAMS");
// Set as OverLevel by stop, when there is no nominal to compare with, so that no ordinary reading
// is flagged as an overload.
constexpr float kStoppedOverLevel = 1e30f;
// What an edit box that does not read as a number stands for in the unit conversion and the verdict.
constexpr double kUnreadable = -1000000;

} // namespace

Station::Station(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock), m_journal(this)
{
    m_cur.text = m_max.text = formatFixed(0, 0);
}

// Unchanged text returns without a signal, so a listener that writes the same text back on
// paramsChanged does not start a loop.
void Station::setParam(QString& field, const QString& text)
{
    if (field == text)
        return;
    field = text;
    emit paramsChanged();
}

void Station::setLoBorder(const QString& text)
{
    setParam(m_loBorder, text);
}

void Station::setHiBorder(const QString& text)
{
    setParam(m_hiBorder, text);
}

void Station::setFxBorder(const QString& text)
{
    // Marked before setParam emits paramsChanged, so a listener that asks for the threshold
    // already gets the new one.
    if (m_fxBorder != text)
        m_fxLevelDirty = true;
    setParam(m_fxBorder, text);
}

void Station::setFxPause(const QString& text)
{
    setParam(m_fxPause, text);
}

// A quarter of the lower limit: 20 gives 5. Going through setFxBorder also marks the cached
// threshold for parsing.
void Station::thresholdFromLowerLimit()
{
    setFxBorder(formatGeneral(roundTo(parseReal(m_loBorder) * 0.25, 2)));
}

void Station::readSettings(const IniFile& ini)
{
    EdizmNm = ini.readBool(kParams, QStringLiteral("EdizmNm"), true);
    m_loBorder = formatGeneral(ini.readFloat(kParams, QStringLiteral("LoBorder"), 20));
    m_hiBorder = formatGeneral(ini.readFloat(kParams, QStringLiteral("HiBorder"), 40));
    m_fxBorder = formatGeneral(ini.readFloat(kParams, QStringLiteral("FxBorder"), 5));
    m_fxPause = QString::number(ini.readInteger(kParams, QStringLiteral("FxPause"), 1000));
    // The text was written straight to the field, past setFxBorder, so the cached threshold has to
    // be marked here.
    m_fxLevelDirty = true;
    emit paramsChanged();
}

void Station::writeSettings(IniFile& ini) const
{
    ini.writeFloat(kParams, QStringLiteral("LoBorder"), parseReal(m_loBorder));
    ini.writeFloat(kParams, QStringLiteral("HiBorder"), parseReal(m_hiBorder));
    ini.writeFloat(kParams, QStringLiteral("FxBorder"), parseReal(m_fxBorder));
    ini.writeInteger(kParams, QStringLiteral("FxPause"), parseInteger(m_fxPause));
    ini.writeBool(kParams, QStringLiteral("EdizmNm"), EdizmNm);
}

QString Station::unitText() const
{
    return EdizmNm ? QStringLiteral("Нм") : QStringLiteral("кгсм");
}

// NominalEdizm is the nominal in the current unit, and the levels follow from it: 100 gives an
// overload level of 110 and a scale that ends at 120. In kgsm the nominal is multiplied by
// EdizmFactor and one more decimal is shown, so EdizmFactor must match EdizmNm before this is
// called.
void Station::start(qint32 nominal, qint32 decPoint)
{
    Nominal = nominal;
    DecPoint = decPoint;
    NominalEdizm = float(nominal);
    Digits = decPoint;
    if (!EdizmNm) {
        NominalEdizm = float(static_cast<long double>(NominalEdizm) * EdizmFactor);
        Digits = decPoint + 1;
    }
    OverLevel = float(static_cast<long double>(NominalEdizm) * 1.1L);
    m_scale.max = float(static_cast<long double>(NominalEdizm) * 1.2L);
    m_scale.highZone = float(static_cast<long double>(NominalEdizm) * 1.1L);
    m_scale.lowZone = NominalEdizm;
    m_scale.tickDigits = Digits;
    emit scaleChanged();
    qCInfo(lcStation) << "started: nominal" << nominal << "decimal point" << decPoint;
}

void Station::stop()
{
    NominalEdizm = 0;
    Digits = 0;
    OverLevel = kStoppedOverLevel;
    resetValues();
    ValueMax = 0;
    m_scale = Scale{};
    emit scaleChanged();
    // Comes last, so the readouts are rebuilt from the zeroed values with no decimals.
    PShowValues();
}

// ValueMax is left alone, so the last maximum stays on show; stop and setUnit zero it themselves.
void Station::resetValues()
{
    ValueCur = 0;
    ValuePeak = 0;
    FxState = 0;
    MaxFollow = true;
}

// Unreadable text counts as 0, which PNewValue takes as no fixation. Code that writes m_fxBorder
// directly must set m_fxLevelDirty, or the old level stays in use.
float Station::threshold()
{
    // Read at every sample; the text is parsed again only when it has changed.
    if (m_fxLevelDirty) {
        double level = 0;
        m_fxLevel = tryParseReal(m_fxBorder, level) ? float(level) : 0.0f;
        m_fxLevelDirty = false;
    }
    return m_fxLevel;
}

void Station::PNewValue(qint16 raw)
{
    ++SamplesReceived;
    ValueCur = scaleSample(raw, DecPoint, EdizmFactor);

    FxLevel = threshold();
    // A zero or unreadable threshold: only the current value follows the sensor.
    if (FxLevel == 0)
        return;

    // With ThreadDir 0 the peak is the largest value; otherwise torque runs negative and the peak
    // is the smallest. Samples -3, -8, -6 leave ValuePeak at -8, and a threshold of 5 is passed on
    // as -5.
    if (ThreadDir == 0) {
        if (ValueCur > ValuePeak)
            ValuePeak = ValueCur;
    } else {
        if (ValueCur < ValuePeak)
            ValuePeak = ValueCur;
        FxLevel = -FxLevel;
    }

    FixationFields fx{ValueMax, FxState, MaxFollow};
    const FixationStep step = fixationStep(fx, ValuePeak, ValueCur, FxLevel, ThreadDir);
    // Copied back before startMeasurement, which can throw on an unreadable pause; the new state
    // is then kept although the rest of the sample is skipped.
    ValueMax = fx.ValueMax;
    FxState = fx.FxState;
    MaxFollow = fx.MaxFollow;

    // Runs before the switch, so a pause begun by this same sample uses the fresh FxPauseMs, and
    // before the append below, so the clearing does not drop this sample from Track.
    if (step.started)
        startMeasurement();
    switch (step.pause) {
    case FixationStep::Pause::Run:
        runPause();
        break;
    case FixationStep::Pause::Stop:
        stopPause();
        break;
    case FixationStep::Pause::Unchanged:
        break;
    }

    if (FxState == 1)
        Track.append(ValueCur);
}

// The pause length is read once per measurement; an edit made during one takes effect at the next.
void Station::startMeasurement()
{
    qCDebug(lcStation) << "measurement started at" << ValuePeak;
    // A pause that is not a number ends the sample here; the measurement goes on with the old pause.
    FxPauseMs = parseInteger(m_fxPause);
    Track.clear();
}

void Station::runPause()
{
    // A running pause goes on; it is not restarted.
    if (pauseRunning())
        return;
    m_pauseStartNs = m_clock.nowNs();
    emit pauseChanged();
}

void Station::stopPause()
{
    if (!pauseRunning())
        return;
    m_pauseStartNs = -1;
    emit pauseChanged();
}

// Rounded up to whole milliseconds: 1500000 ns left gives 2. While a pause runs, 0 therefore
// appears exactly when pauseDue turns true. The factor is widened to 64 bits first, since 3000 ms
// in nanoseconds no longer fits in 32.
qint64 Station::pauseRemainingMs() const
{
    if (!pauseRunning())
        return 0;
    const qint64 left = m_pauseStartNs + qint64(FxPauseMs) * 1000000 - m_clock.nowNs();
    return left <= 0 ? 0 : (left + 999999) / 1000000;
}

bool Station::pauseDue() const
{
    return pauseRunning() && m_clock.nowNs() - m_pauseStartNs >= qint64(FxPauseMs) * 1000000;
}

// Ends the pause and readies the state for the next peak even when a loaded journal keeps the row
// from being added, in which case it returns false. ValueMax stays, so the fixed peak remains
// visible.
bool Station::completeFixation()
{
    stopPause();
    FxState = 0;
    const bool recorded = recordShownPeak();
    ValuePeak = 0;
    return recorded;
}

bool Station::recordShownPeak()
{
    if (JournalLoaded)
        return false;
    // The peak as the operator sees it; left-hand peaks go into the journal as positive magnitudes.
    QString text = m_max.text;
    // A left-hand readout of -12.5 is parsed, negated and stored as 12.5. Text that does not parse
    // falls back to ValueMax, negated the same way.
    if (ThreadDir != 0) {
        double shown = 0;
        text = formatGeneral(tryParseReal(text, shown) ? -shown : -double(ValueMax));
    }
    m_journal.append(JournalEntry{text, 0, m_clock.wallNow(), EdizmNm, m_loBorder, m_hiBorder});
    qCInfo(lcStation) << "fixed peak" << text;
    return true;
}

void Station::zero()
{
    resetValues();
}

void Station::toggleThreadDir()
{
    ThreadDir = ThreadDir == 0 ? 1 : 0;
}

// Switches the unit and empties the journal instead of converting its rows. With convert set, the
// limits and the threshold are multiplied into the new unit; otherwise their text stays.
void Station::setUnit(bool nm, bool convert)
{
    EdizmNm = nm;
    const double k = EdizmNm ? kToNm : kToKgsm;
    const int decimals = EdizmNm ? DecPoint : DecPoint + 1;
    EdizmFactor = EdizmNm ? 1.0f : kKgsmFactor;
    m_journal.setValueTitle(QStringLiteral("Момент (%1)").arg(unitText()));
    emit unitChanged();

    clearAll();

    if (convert) {
        for (QString* text : {&m_loBorder, &m_hiBorder, &m_fxBorder}) {
            double v = 0;
            // A box that does not read as a number is left as it is.
            if (tryParseReal(*text, v) && v != kUnreadable)
                *text = formatFixed(v * k, decimals);
        }
        m_fxLevelDirty = true;
        emit paramsChanged();
    }

    if (NominalEdizm > 0) {
        emit showNominalRequested(quint32(Nominal));
        // Starts again from the original Nominal, not from NominalEdizm, so repeated switching
        // does not pile up rounding errors.
        start(Nominal, DecPoint);
        resetValues();
        ValueMax = 0;
    }
}

void Station::PShowValues()
{
    const auto readout = [this](float value) {
        return Readout{formatFixed(value, Digits), std::fabs(value) > OverLevel, std::fabs(value)};
    };
    m_cur = readout(ValueCur);
    m_max = readout(ValueMax);
    emit valuesShown();

    double lo = 0;
    double hi = 0;
    // Limits that do not read leave the picture as it is; so does the value those stand for.
    if (!tryParseReal(m_loBorder, lo) || !tryParseReal(m_hiBorder, hi) || float(lo) == float(kUnreadable) ||
        float(hi) == float(kUnreadable))
        return;
    const float low = std::fabs(float(lo));
    const float high = std::fabs(float(hi));
    const float v = ThreadDir == 0 ? ValueMax : -ValueMax;
    const int verdict = v < low ? 0 : v < high ? 1 : 2;
    if (verdict == Verdict)
        return;
    Verdict = verdict;
    emit verdictChanged(verdict);
}

Station::Limits Station::journalLimits() const
{
    return Limits{parseReal(m_loBorder), parseReal(m_hiBorder)};
}

void Station::deleteLastRow()
{
    // The last remaining row goes through clearAll, so listeners hear journalCleared and a loaded
    // view is left as well.
    if (m_journal.size() <= 1) {
        clearAll();
        return;
    }
    m_journal.removeLast();
    Track.clear();
}

void Station::clearAll()
{
    m_journal.clear();
    Track.clear();
    if (pauseRunning()) {
        stopPause();
        resetValues();
    }
    emit journalCleared();
    if (JournalLoaded)
        unlockJournal();
}

void Station::saveJournal(const QString& fileName, const QDateTime& saved) const
{
    // Written whole beside the old file and renamed over it: a failed save keeps the old journal.
    writeWholeFile(fileName,
                   journalFileBytes(EdizmNm, saved, NominalEdizm, m_loBorder, m_hiBorder, m_journal.rows()));
}

void Station::loadJournal(const QString& fileName, Progress* progress)
{
    // The whole file is read before anything changes, so a damaged file or a cancelled load leaves
    // the station as it was.
    const JournalFileContents file = readJournalFile(fileName, progress);
    showJournal(file, QFileInfo(fileName).completeBaseName());
    // Set after showJournal, which clears this name.
    LoadedFileName = fileName;
}

void Station::showJournal(const JournalFileContents& contents, const QString& title)
{
    // Leaves a view that is active first, so the state saved below is always that of live operation.
    clearAll();
    SavedNominal = NominalEdizm;
    SavedEdizmNm = EdizmNm;
    SavedLoBorder = m_loBorder;
    SavedHiBorder = m_hiBorder;
    LoadedFileName.clear();
    m_loadedTitle = title;

    // Must come before the file's nominal and limits are stored: setUnit converts the limits and
    // recomputes the nominal, and the file's values are already in its own unit.
    if (contents.edizmNm != EdizmNm)
        setUnit(contents.edizmNm, true);
    LoadedDate = contents.saved;
    NominalEdizm = contents.nominalEdizm;
    m_loBorder = contents.loBorder;
    m_hiBorder = contents.hiBorder;
    emit paramsChanged();
    setLoadedNote(QStringLiteral(" Загружен: ") +
                  (EdizmNm ? formatGeneral(NominalEdizm) + QStringLiteral(" Нм")
                           : formatFixed(NominalEdizm, 2) + QStringLiteral(" кгсм")));
    // The file holds one date and one pair of limits for the whole journal, so every row gets the
    // same ones.
    QList<JournalEntry> rows;
    rows.reserve(contents.values.size());
    for (const QString& value : contents.values)
        rows.append(JournalEntry{value, 0, LoadedDate, EdizmNm, m_loBorder, m_hiBorder});
    m_journal.append(std::move(rows));

    // Set only now, because the clearAll inside setUnit would otherwise leave the view while it is
    // being built.
    JournalLoaded = true;
    emit journalLockChanged(true);
}

void Station::unlockJournal()
{
    // Cleared first: the unit switch below empties the journal, which must not leave the view again.
    JournalLoaded = false;
    // Restored before the unit switch, which restarts the station only when this is above zero; a
    // station that was stopped stays stopped.
    NominalEdizm = SavedNominal;
    if (SavedEdizmNm != EdizmNm)
        setUnit(SavedEdizmNm, true);
    // The saved text replaces whatever setUnit converted, so the live limits return exactly as
    // typed.
    m_loBorder = SavedLoBorder;
    m_hiBorder = SavedHiBorder;
    emit paramsChanged();
    setLoadedNote(QString());
    emit journalLockChanged(false);
}

void Station::setLoadedNote(const QString& text)
{
    m_loadedNote = text;
    emit loadedNoteChanged(text);
}

QString Station::loadedTitle() const
{
    return m_loadedTitle;
}
