#include "wrench/WrenchCheck.h"

#include "common/Errors.h"
#include "common/NumberText.h"
#include "wrench/DeviationTable.h"

#include <cmath>

namespace wrench {

namespace {

// Ordinal texts for messages: the engineer counts points and readings from 1.
QString placeText(int point, int reading)
{
    return QStringLiteral("измерение %1 точки %2").arg(reading + 1).arg(point + 1);
}

} // namespace

double deviationPercent(double toolValue, double reference)
{
    // Multiplied before the division, so whole numbers at the edge stay exact (104 against 100 is 4,
    // not 4.000000000000001). Kept to 1e-9 %, far below any sensor's resolution, so the binary noise of
    // a target such as 0.2 × 104 cannot decide a verdict at the edge.
    return roundTo((toolValue - reference) * 100.0 / reference, 9);
}

WrenchCheck::WrenchCheck(const Tool& tool, double permissiblePercent, const QList<double>& shares,
                         int readingsPerPoint)
    : m_tool(tool), m_permissible(permissiblePercent), m_shares(shares), m_perPoint(readingsPerPoint)
{
    if (tool.serial.trimmed().isEmpty())
        throw ConversionError(QStringLiteral("Не указан заводской номер инструмента"));
    if (!findToolClass(tool.type, tool.letter))
        throw ConversionError(QStringLiteral("Класса \"%1\" нет у инструментов типа %2")
                                  .arg(QChar::fromLatin1(tool.letter))
                                  .arg(typeCode(tool.type)));
    if (!(tool.rangeMin >= 0 && tool.rangeMin < tool.rangeMax && std::isfinite(tool.rangeMax)))
        throw ConversionError(QStringLiteral("Неправильный диапазон инструмента: от %1 до %2")
                                  .arg(formatGeneral(tool.rangeMin), formatGeneral(tool.rangeMax)));
    if (shares.isEmpty() || readingsPerPoint < 1)
        throw ConversionError(QStringLiteral("Не задано ни одного измерения"));
    if (!(permissiblePercent > 0 && permissiblePercent <= kMaxPermissiblePercent))
        throw ConversionError(QStringLiteral("Допускаемое отклонение должно быть больше нуля и не более %1 %")
                                  .arg(kMaxPermissiblePercent));
    for (int i = 0; i < shares.size(); ++i) {
        const double share = shares[i];
        if (!(share > 0 && share <= 1))
            throw ConversionError(QStringLiteral("Доля %1 для точки %2 вне промежутка от 0 до 1")
                                      .arg(formatGeneral(share))
                                      .arg(i + 1));
        // 0.29 × 100 is 28.999999999999996: a target on the minimum in decimals is not below it.
        if (target(i) < tool.rangeMin && !qFuzzyCompare(target(i), tool.rangeMin))
            throw ConversionError(QStringLiteral("Точка %1 (%2) ниже нижнего предела диапазона (%3)")
                                      .arg(i + 1)
                                      .arg(formatGeneral(target(i)), formatGeneral(tool.rangeMin)));
    }
}

int WrenchCheck::pointCount() const
{
    return int(m_shares.size());
}

double WrenchCheck::target(int point) const
{
    return point >= 0 && point < m_shares.size() ? m_shares[point] * m_tool.rangeMax : 0.0;
}

int WrenchCheck::currentPoint() const
{
    if (m_again >= 0)
        return m_again / m_perPoint;
    int filled = 0;
    for (const WrenchReading& r : m_readings)
        filled += r.superseded ? 0 : 1;
    return filled / m_perPoint;
}

int WrenchCheck::currentReading() const
{
    if (m_again >= 0)
        return m_again % m_perPoint;
    int filled = 0;
    for (const WrenchReading& r : m_readings)
        filled += r.superseded ? 0 : 1;
    return filled % m_perPoint;
}

bool WrenchCheck::done() const
{
    return m_again < 0 && currentPoint() >= pointCount();
}

void WrenchCheck::take(double value)
{
    if (done())
        throw ConversionError(QStringLiteral("Проверка уже завершена"));
    if (!(value > 0) || !std::isfinite(value))
        throw ConversionError(QStringLiteral("Показание эталона должно быть больше нуля"));
    WrenchReading r;
    r.point = currentPoint();
    r.reading = currentReading();
    r.target = target(r.point);
    r.value = value;
    r.deviation = deviationPercent(r.target, value);
    r.permissible = m_permissible;
    r.passed = std::abs(r.deviation) <= m_permissible;
    m_readings << r;
    m_again = -1;
}

void WrenchCheck::repeat(int point, int reading, const QString& reason)
{
    if (reason.trimmed().isEmpty())
        throw ConversionError(QStringLiteral("Не указана причина повторного измерения"));
    WrenchReading* last = nullptr;
    for (WrenchReading& r : m_readings)
        if (r.point == point && r.reading == reading)
            last = &r;
    if (!last)
        throw ConversionError(
            QStringLiteral("Повторить нельзя: %1 ещё не выполнено").arg(placeText(point, reading)));
    if (last->superseded)
        throw ConversionError(
            QStringLiteral("Повторить нельзя: %1 уже ожидает повтора").arg(placeText(point, reading)));
    // One place waits at a time: the next take() has to know which place it fills.
    if (m_again >= 0)
        throw ConversionError(QStringLiteral("Сначала выполните повторное %1")
                                  .arg(placeText(m_again / m_perPoint, m_again % m_perPoint)));
    last->superseded = true;
    last->reason = reason.trimmed();
    m_again = point * m_perPoint + reading;
}

const WrenchReading* WrenchCheck::reading(int point, int reading) const
{
    for (qsizetype i = m_readings.size() - 1; i >= 0; --i) {
        const WrenchReading& r = m_readings[i];
        if (r.point == point && r.reading == reading)
            return r.superseded ? nullptr : &r;
    }
    return nullptr;
}

bool WrenchCheck::pointPassed(int point) const
{
    if (point < 0 || point >= pointCount())
        return false;
    for (int i = 0; i < m_perPoint; ++i) {
        const WrenchReading* r = reading(point, i);
        if (!r || !r->passed)
            return false;
    }
    return true;
}

bool WrenchCheck::passed() const
{
    for (int p = 0; p < pointCount(); ++p)
        if (!pointPassed(p))
            return false;
    return true;
}

WrenchCheckRecord WrenchCheck::record(const QDateTime& moment, int intervalMonths, int intervalCycles) const
{
    WrenchCheckRecord c;
    c.id = QUuid::createUuid();
    c.moment = moment;
    c.toolSerial = m_tool.serial.trimmed();
    c.toolType = typeCode(m_tool.type);
    c.toolClass = QString(QChar::fromLatin1(m_tool.letter));
    c.toolModel = m_tool.model.trimmed();
    c.rangeMin = m_tool.rangeMin;
    c.rangeMax = m_tool.rangeMax;
    c.unitNm = m_tool.unitNm;
    c.direction = m_tool.direction;
    c.passed = passed();
    c.due = moment.addMonths(intervalMonths);
    c.dueCycles = intervalCycles;
    c.readings = m_readings;
    return c;
}

bool overdue(const WrenchCheckRecord& check, const QDateTime& now)
{
    return check.due.isValid() && check.due < now;
}

} // namespace wrench
