#include "station/core/Station.h"

#include "common/Clock.h"
#include "common/Errors.h"
#include "common/FileWrite.h"
#include "common/IniFile.h"
#include "common/Logging.h"
#include "common/NumberText.h"
#include "station/core/Fixation.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <exception>

namespace {

const QString kParams = QStringLiteral("PARAMS");
constexpr float kStoppedOverLevel = 1e30f;
// What an edit box that does not read as a number stands for in the unit conversion and the verdict.
constexpr double kUnreadable = -1000000;

// One of the operator's numbers and the range it is held to: a value below `low` becomes `belowTo`,
// one above `high` becomes `high`.
struct Range
{
    double low;
    double high;
    double belowTo;

    double hold(double v) const { return v < low ? belowTo : v > high ? high : v; }
};

Range pauseRange()
{
    return Range{0, Station::kMaxPauseMs, Station::kDefaultPauseMs};
}

Range thresholdRange(bool nm)
{
    return Range{0, Station::largestTorque(nm), Station::kDefaultThreshold};
}

Range limitRange(bool nm)
{
    return Range{-Station::largestTorque(nm), Station::largestTorque(nm), -Station::largestTorque(nm)};
}

qint32 heldPause(qint32 ms)
{
    return qint32(pauseRange().hold(ms));
}

// One of the operator's texts, named for the notes that say it was replaced.
struct Param
{
    QString* text;
    const char* key;
    QString label;
    Range range;
    bool integer;
};

Param lowerLimit(QString& text, bool nm)
{
    return Param{&text, "LoBorder", QStringLiteral("Нижняя гр."), limitRange(nm), false};
}

Param upperLimit(QString& text, bool nm)
{
    return Param{&text, "HiBorder", QStringLiteral("Верхняя гр."), limitRange(nm), false};
}

// Holds each text that reads as a number to its range: a number outside is replaced (by the nearest
// end, or the default where the end means nothing); texts that do not read are left to the rules of
// their use. One line for each text replaced, with what it was, what it is now and the range.
QStringList holdToRanges(std::initializer_list<Param> params, const QString& unit, bool withKeys)
{
    QStringList lines;
    for (const Param& p : params) {
        double value = 0;
        qint32 whole = 0;
        if (p.integer ? !tryParseInteger(*p.text, whole) : !tryParseReal(*p.text, value))
            continue;
        if (p.integer)
            value = whole;
        const double held = p.range.hold(value);
        if (held == value)
            continue;
        const QString was = *p.text;
        *p.text = p.integer ? QString::number(qint32(held)) : formatGeneral(held);
        const QString name =
            withKeys ? QStringLiteral("%1 (%2)").arg(p.label, QLatin1String(p.key)) : p.label;
        lines << QStringLiteral("%1: %2 заменено на %3; допустимо от %4 до %5 %6")
                     .arg(name, was, *p.text, formatGeneral(p.range.low), formatGeneral(p.range.high),
                          p.integer ? QStringLiteral("мс") : unit);
    }
    return lines;
}

const QString kMeasureModeKey = QStringLiteral("MeasureMode");
const QString kClickDropKey = QStringLiteral("ClickDrop");
const QString kClickTimeKey = QStringLiteral("ClickTime");

double heldClickDrop(double percent)
{
    return std::isnan(percent)
               ? Station::kDefaultClickDropPercent
               : std::clamp(percent, Station::kMinClickDropPercent, Station::kMaxClickDropPercent);
}

int heldClickTime(qint64 ms)
{
    return int(std::clamp<qint64>(ms, Station::kMinClickTimeMs, Station::kMaxClickTimeMs));
}

} // namespace

Station::Station(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock), m_journal(this)
{
    m_cur.text = m_max.text = formatFixed(0, 0);
}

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
    if (m_fxBorder != text)
        m_fxLevelDirty = true;
    setParam(m_fxBorder, text);
}

void Station::setFxPause(const QString& text)
{
    setParam(m_fxPause, text);
}

void Station::thresholdFromLowerLimit()
{
    // From the limit as it will be corrected (a quarter of an absurd limit is an absurd threshold), and
    // from its magnitude, as the verdict judges it: a negative threshold would start a measurement at
    // once that no sample ever ends.
    const double limit = limitRange(EdizmNm).hold(parseReal(m_loBorder));
    setFxBorder(formatGeneral(roundTo(std::fabs(limit) * 0.25, 2)));
}

QString Station::readSettings(const IniFile& ini)
{
    EdizmNm = ini.readBool(kParams, QStringLiteral("EdizmNm"), true);
    m_loBorder = formatGeneral(ini.readFloat(kParams, QStringLiteral("LoBorder"), 20));
    m_hiBorder = formatGeneral(ini.readFloat(kParams, QStringLiteral("HiBorder"), 40));
    m_fxBorder = formatGeneral(ini.readFloat(kParams, QStringLiteral("FxBorder"), kDefaultThreshold));
    m_fxPause = QString::number(ini.readInteger(kParams, QStringLiteral("FxPause"), kDefaultPauseMs));
    const QString heading =
        QStringLiteral("В файле настроек \"%1\" значения вне допустимых пределов заменены:")
            .arg(QDir::toNativeSeparators(ini.fileName()));
    QString note = correctParams(heading, true);
    const QStringList modeLines = readMeasureMode(ini);
    if (!modeLines.isEmpty()) {
        qCInfo(lcStation) << "settings out of range replaced:" << modeLines;
        note = (note.isEmpty() ? heading : note) + u'\n' + modeLines.join(u'\n');
    }
    m_fxLevelDirty = true;
    emit paramsChanged();
    emit measureModeChanged();
    return note;
}

QStringList Station::readMeasureMode(const IniFile& ini)
{
    const auto line = [](const QString& name, const QString& was, const QString& now, const QString& low,
                         const QString& high, const QString& unit) {
        return QStringLiteral("%1: %2 заменено на %3; допустимо от %4 до %5%6")
            .arg(name, was, now, low, high, unit.isEmpty() ? QString() : u' ' + unit);
    };
    QStringList lines;
    const qint32 mode = ini.readInteger(kParams, kMeasureModeKey, 0);
    if (mode != 0 && mode != 1)
        lines << line(QStringLiteral("Режим (MeasureMode)"), QString::number(mode), QStringLiteral("0"),
                      QStringLiteral("0"), QStringLiteral("1"), QString());
    m_measureMode = mode == 1 ? MeasureMode::FirstPeak : MeasureMode::Peak;

    const double drop = ini.readFloat(kParams, kClickDropKey, kDefaultClickDropPercent);
    const qint32 time = ini.readInteger(kParams, kClickTimeKey, kDefaultClickTimeMs);
    m_clickDropPercent = heldClickDrop(drop);
    m_clickTimeMs = heldClickTime(time);
    if (m_clickDropPercent != drop)
        lines << line(QStringLiteral("Спад, % (ClickDrop)"), formatGeneral(drop),
                      formatGeneral(m_clickDropPercent), formatGeneral(kMinClickDropPercent),
                      formatGeneral(kMaxClickDropPercent), QStringLiteral("%"));
    if (m_clickTimeMs != time)
        lines << line(QStringLiteral("Время спада, мс (ClickTime)"), QString::number(time),
                      QString::number(m_clickTimeMs), QString::number(kMinClickTimeMs),
                      QString::number(kMaxClickTimeMs), QStringLiteral("мс"));
    return lines;
}

QString Station::correctParams()
{
    const QString note = correctParams(QStringLiteral("Значения вне допустимых пределов заменены:"), false);
    if (!note.isEmpty()) {
        m_fxLevelDirty = true;
        emit paramsChanged();
    }
    return note;
}

QString Station::correctParams(const QString& heading, bool withKeys)
{
    const QStringList lines =
        holdToRanges({lowerLimit(m_loBorder, EdizmNm),
                      upperLimit(m_hiBorder, EdizmNm),
                      {&m_fxBorder, "FxBorder", QStringLiteral("Порог"), thresholdRange(EdizmNm), false},
                      {&m_fxPause, "FxPause", QStringLiteral("Пауза (мс)"), pauseRange(), true}},
                     unitText(), withKeys);
    if (lines.isEmpty())
        return QString();
    qCInfo(lcStation) << "settings out of range replaced:" << lines;
    return heading + u'\n' + lines.join(u'\n');
}

void Station::writeSettings(IniFile& ini) const
{
    IniFile::Batch batch(ini);
    std::exception_ptr unreadable;
    try {
        ini.writeFloat(kParams, QStringLiteral("LoBorder"), limitRange(EdizmNm).hold(parseReal(m_loBorder)));
        ini.writeFloat(kParams, QStringLiteral("HiBorder"), limitRange(EdizmNm).hold(parseReal(m_hiBorder)));
        ini.writeFloat(kParams, QStringLiteral("FxBorder"),
                       thresholdRange(EdizmNm).hold(parseReal(m_fxBorder)));
        ini.writeInteger(kParams, QStringLiteral("FxPause"), heldPause(parseInteger(m_fxPause)));
        ini.writeBool(kParams, QStringLiteral("EdizmNm"), EdizmNm);
    } catch (const ConversionError&) {
        unreadable = std::current_exception();
    }
    // Not held back by a box half typed: the mode is chosen from a menu and is always whole.
    const bool modeSaid = ini.valueExists(kParams, kMeasureModeKey) ||
                          ini.valueExists(kParams, kClickDropKey) || ini.valueExists(kParams, kClickTimeKey);
    if (modeSaid || m_measureMode != MeasureMode::Peak || m_clickDropPercent != kDefaultClickDropPercent ||
        m_clickTimeMs != kDefaultClickTimeMs) {
        ini.writeInteger(kParams, kMeasureModeKey, m_measureMode == MeasureMode::FirstPeak ? 1 : 0);
        ini.writeFloat(kParams, kClickDropKey, m_clickDropPercent);
        ini.writeInteger(kParams, kClickTimeKey, m_clickTimeMs);
    }
    batch.commit();
    if (unreadable)
        std::rethrow_exception(unreadable);
}

void Station::setMeasureMode(MeasureMode mode)
{
    if (m_measureMode == mode)
        return;
    m_measureMode = mode;
    qCInfo(lcStation) << "measure mode:" << (mode == MeasureMode::FirstPeak ? "first peak" : "peak");
    emit measureModeChanged();
}

void Station::setFirstPeak(double dropPercent, int windowMs)
{
    const double drop = heldClickDrop(dropPercent);
    const int time = heldClickTime(windowMs);
    if (drop == m_clickDropPercent && time == m_clickTimeMs)
        return;
    m_clickDropPercent = drop;
    m_clickTimeMs = time;
    emit measureModeChanged();
}

FirstPeakSettings Station::firstPeakSettings() const
{
    return FirstPeakSettings{m_clickDropPercent / 100.0, samplesInMs(m_clickTimeMs)};
}

QString Station::modeNote() const
{
    return effectiveMode() == MeasureMode::FirstPeak ? QStringLiteral("Режим: первый пик") : QString();
}

void Station::setCheckOverrides(std::optional<MeasureMode> mode, std::optional<double> threshold)
{
    m_checkThreshold = threshold;
    m_fxLevelDirty = true;
    if (m_checkMode == mode)
        return;
    m_checkMode = mode;
    emit measureModeChanged();
}

void Station::discardMeasurement()
{
    stopPause();
    FxState = 0;
    ValuePeak = 0;
}

QString Station::unitText() const
{
    return EdizmNm ? QStringLiteral("Нм") : QStringLiteral("кгсм");
}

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
    PShowValues();
}

void Station::resetValues()
{
    ValueCur = 0;
    ValuePeak = 0;
    FxState = 0;
    MaxFollow = true;
}

float Station::threshold()
{
    // Read at every sample; the text is parsed again only when it has changed.
    if (m_fxLevelDirty) {
        // A threshold outside its range is used as it will be corrected: a negative one would start a
        // measurement that never ends.
        double level = 0;
        if (m_checkThreshold)
            m_fxLevel = float(thresholdRange(EdizmNm).hold(*m_checkThreshold));
        else
            m_fxLevel = tryParseReal(m_fxBorder, level) ? float(thresholdRange(EdizmNm).hold(level)) : 0.0f;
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
    ValueMax = fx.ValueMax;
    FxState = fx.FxState;
    MaxFollow = fx.MaxFollow;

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

    if (FxState == 1) {
        Track.append(ValueCur);
        if (m_runningMode == MeasureMode::FirstPeak)
            followFirstPeak();
    }
}

void Station::followFirstPeak()
{
    // The fixation step has let ValueMax follow the running peak; once the wrench has clicked it goes
    // back to the click, so the readout, the verdict and the row show the first peak.
    if (!m_firstPeak.found())
        m_firstPeak.feed(ThreadDir == 0 ? ValueCur : -ValueCur);
    if (m_firstPeak.found())
        ValueMax = ThreadDir == 0 ? m_firstPeak.value() : -m_firstPeak.value();
    TakenAt = m_firstPeak.index();
}

void Station::startMeasurement()
{
    qCDebug(lcStation) << "measurement started at" << ValuePeak;
    // A pause that is not a number ends the sample here; the measurement goes on with the old pause,
    // following its peak: the first peak of the last measurement must not stand for this one.
    // One outside its range is used as it will be corrected, so that every measurement ends.
    m_runningMode = MeasureMode::Peak;
    FxPauseMs = heldPause(parseInteger(m_fxPause));
    clearTrack();
    m_runningMode = effectiveMode();
    m_firstPeak.setSettings(firstPeakSettings());
}

void Station::clearTrack()
{
    Track.clear();
    TakenAt = -1;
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
    if (m_readingsDiverted) {
        // The value the readout shows, whatever the journal is doing.
        double shown = 0;
        const double magnitude = std::fabs(tryParseReal(m_max.text, shown) ? shown : double(ValueMax));
        qCInfo(lcStation) << "reading taken for a tool check:" << magnitude;
        emit readingTaken(magnitude);
        return false;
    }
    // The peak as the operator sees it; left-hand peaks go into the journal as positive magnitudes.
    QString text = m_max.text;
    if (ThreadDir != 0) {
        double shown = 0;
        text = formatGeneral(tryParseReal(text, shown) ? -shown : -double(ValueMax));
    }
    if (JournalLoaded) {
        const JournalEntry taken{text,
                                 JournalModel::valueOf(text),
                                 m_clock.wallNow(),
                                 EdizmNm,
                                 liveLimit(SavedLoBorder),
                                 liveLimit(SavedHiBorder),
                                 QUuid::createUuid()};
        qCInfo(lcStation) << "peak taken beside the loaded journal" << text;
        emit tighteningTaken(taken, false);
        return false;
    }
    m_journal.append(
        JournalEntry{text, 0, m_clock.wallNow(), EdizmNm, m_loBorder, m_hiBorder, QUuid::createUuid()});
    m_limitsAnswer = LimitsAnswer::None;
    qCInfo(lcStation) << "fixed peak" << text;
    emit tighteningTaken(m_journal.entry(m_journal.size() - 1), true);
    return true;
}

QString Station::liveLimit(const QString& saved) const
{
    if (SavedEdizmNm == EdizmNm)
        return saved;
    // As a unit switch converts the boxes; a text that does not read stays as it is.
    double v = 0;
    if (!tryParseReal(saved, v) || v == kUnreadable)
        return saved;
    return formatFixed(v * (EdizmNm ? kToNm : kToKgsm), EdizmNm ? DecPoint : DecPoint + 1);
}

void Station::zero()
{
    resetValues();
}

void Station::toggleThreadDir()
{
    ThreadDir = ThreadDir == 0 ? 1 : 0;
    emit threadDirChanged(ThreadDir);
}

void Station::setUnit(bool nm, bool convert)
{
    EdizmNm = nm;
    m_fxLevelDirty = true; // the threshold's range is the unit's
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
    // Held to their range while the operator is still typing, so the band stays finite.
    const Range range = limitRange(EdizmNm);
    return Limits{range.hold(parseReal(m_loBorder)), range.hold(parseReal(m_hiBorder))};
}

Station::LimitsChange Station::limitsChange() const
{
    double lo = 0;
    double hi = 0;
    if (JournalLoaded || m_journal.isEmpty() || !tryParseReal(m_loBorder, lo) ||
        !tryParseReal(m_hiBorder, hi) || m_limitsAnswer == LimitsAnswer::NewBatch ||
        !m_journal.holdsOtherBand(lo, hi))
        return LimitsChange::None;
    return m_limitsAnswer == LimitsAnswer::Corrected ? LimitsChange::Correct : LimitsChange::Ask;
}

QList<QUuid> Station::correctJournalLimits()
{
    m_journal.setLimits(m_loBorder, m_hiBorder);
    m_limitsAnswer = LimitsAnswer::Corrected;
    QList<QUuid> ids;
    for (int i = 0; i < m_journal.size(); ++i)
        if (!m_journal.entry(i).id.isNull())
            ids.append(m_journal.entry(i).id);
    qCInfo(lcStation) << "journal limits corrected to" << m_loBorder << m_hiBorder << "for"
                      << m_journal.size() << "rows";
    return ids;
}

void Station::startNewBatch()
{
    m_limitsAnswer = LimitsAnswer::NewBatch;
    qCInfo(lcStation) << "new batch under limits" << m_loBorder << m_hiBorder;
}

void Station::keepJournalLimits()
{
    for (int i = m_journal.size() - 1; i >= 0; --i) {
        if (m_journal.rows()[i].hasBand()) {
            m_loBorder = m_journal.entry(i).loBorder;
            m_hiBorder = m_journal.entry(i).hiBorder;
            emit paramsChanged();
            return;
        }
    }
}

void Station::deleteLastRow()
{
    if (m_journal.size() <= 1) {
        clearAll();
        return;
    }
    m_journal.removeLast();
    clearTrack();
}

void Station::clearAll()
{
    m_journal.clear();
    m_limitsAnswer = LimitsAnswer::None;
    clearTrack();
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

QString Station::loadJournal(const QString& fileName, Progress* progress)
{
    const JournalFileContents file = readJournalFile(fileName, progress);
    const QStringList held = enterJournalView(file, QFileInfo(fileName).completeBaseName());
    LoadedFileName = fileName;
    if (held.isEmpty())
        return QString();
    return QStringLiteral("Границы из файла вне допустимых пределов заменены (файл не изменён):\n") +
           held.join(u'\n');
}

QStringList Station::showJournal(const JournalFileContents& contents, const QString& title)
{
    const QStringList held = enterJournalView(contents, title);
    emit journalShown();
    return held;
}

QStringList Station::enterJournalView(const JournalFileContents& contents, const QString& title)
{
    // Leaves a view that is active first, so the state saved below is always that of live operation.
    clearAll();
    SavedNominal = NominalEdizm;
    SavedEdizmNm = EdizmNm;
    SavedLoBorder = m_loBorder;
    SavedHiBorder = m_hiBorder;
    LoadedFileName.clear();
    m_loadedTitle = title;

    if (contents.edizmNm != EdizmNm)
        setUnit(contents.edizmNm, true);
    LoadedDate = contents.saved;
    NominalEdizm = contents.nominalEdizm;
    m_loBorder = contents.loBorder;
    m_hiBorder = contents.hiBorder;
    // The journal is judged against what its boxes show, and they show no limit beyond any torque.
    const QStringList held =
        holdToRanges({lowerLimit(m_loBorder, EdizmNm), upperLimit(m_hiBorder, EdizmNm)}, unitText(), false);
    if (!held.isEmpty())
        qCInfo(lcStation) << "loaded limits out of range replaced:" << held;
    emit paramsChanged();
    setLoadedNote(QStringLiteral(" Загружен: ") +
                  (EdizmNm ? formatGeneral(NominalEdizm) + QStringLiteral(" Нм")
                           : formatFixed(NominalEdizm, 2) + QStringLiteral(" кгсм")));
    QList<JournalEntry> rows;
    rows.reserve(contents.values.size());
    for (const QString& value : contents.values)
        rows.append(JournalEntry{value, 0, LoadedDate, EdizmNm, m_loBorder, m_hiBorder, QUuid()});
    m_journal.append(std::move(rows));

    JournalLoaded = true;
    emit journalLockChanged(true);
    return held;
}

void Station::unlockJournal()
{
    // Cleared first: the unit switch below empties the journal, which must not leave the view again.
    JournalLoaded = false;
    NominalEdizm = SavedNominal;
    if (SavedEdizmNm != EdizmNm)
        setUnit(SavedEdizmNm, true);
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
