#pragma once

#include "results/WrenchCheckRecord.h"
#include "wrench/ToolClass.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace wrench {

// The tool under check, as the engineer enters it.
struct Tool
{
    ToolType type = ToolType::Setting;
    char letter = 'A';
    QString serial;
    QString model;
    double rangeMin = 0;
    double rangeMax = 0;
    bool unitNm = true;
    int direction = 0; // 0 clockwise, 1 anticlockwise
};

// Deviation of the tool from the reference, in percent: (tool - reference) / reference.
double deviationPercent(double toolValue, double reference);

// A guided check: target points at shares of the range's maximum, a number of readings at each, taken
// in order. A reading can be measured again with a reason; the earlier one is kept, superseded. Values
// are in the tool's unit.
class WrenchCheck
{
public:
    // Throws ConversionError when the tool cannot be checked so: no serial number, a range that is not
    // 0 <= min < max, a share outside (0, 1], no readings, a permissible deviation not above 0 or above
    // kMaxPermissiblePercent, or a target below the range's minimum.
    WrenchCheck(const Tool& tool, double permissiblePercent, const QList<double>& shares = {0.2, 0.6, 1.0},
                int readingsPerPoint = 5);

    const Tool& tool() const { return m_tool; }
    double permissible() const { return m_permissible; }
    int pointCount() const;
    int readingsPerPoint() const { return m_perPoint; }
    double target(int point) const;

    // Where the next value goes; meaningless once done().
    int currentPoint() const;
    int currentReading() const;
    bool done() const;

    // The sensor's value for the current reading, a magnitude in the tool's unit. Throws ConversionError
    // when the check is done or the value is not above 0.
    void take(double value);
    // Measures reading `reading` of `point` again: the taken reading is superseded with `reason` and the
    // next take() fills its place before the check goes on. Throws ConversionError when that reading was
    // not taken, is already superseded, or the reason is blank.
    void repeat(int point, int reading, const QString& reason);

    // The judged reading of a place (the last one taken there); null while it is not taken.
    const WrenchReading* reading(int point, int reading) const;
    // Every reading taken, superseded ones included, in order.
    const QList<WrenchReading>& readings() const { return m_readings; }
    // A point passes when all its readings are taken and within the permissible deviation.
    bool pointPassed(int point) const;
    bool passed() const;

    // The stored record of the finished check (no certificate yet): tool, readings, result, and the
    // next check `intervalMonths` after `moment` or after `intervalCycles` cycles.
    WrenchCheckRecord record(const QDateTime& moment, int intervalMonths, int intervalCycles) const;

private:
    Tool m_tool;
    double m_permissible;
    QList<double> m_shares;
    int m_perPoint;
    QList<WrenchReading> m_readings;
    // A place to fill again, before the next in order: point * readingsPerPoint + reading, or -1.
    int m_again = -1;
};

// Whether a check stored for a tool is overdue at `now` (the cycles are not counted by the station).
bool overdue(const WrenchCheckRecord& check, const QDateTime& now);

} // namespace wrench
