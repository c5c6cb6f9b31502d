/*
 * Converts local time to and from fixed-width text: the writer pads each field with zeros, so the
 * reader can cut fields out by position and ignore the separators.
 */
#include "common/DateTimeText.h"

#include "common/Errors.h"
#include "common/NumberText.h"

namespace {

ConversionError notADateTime(const QString& text)
{
    return ConversionError(QStringLiteral("\"%1\" не является правильной датой и временем").arg(text));
}

} // namespace

QString dateTimeToText(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return QString();
    const QDateTime local = dateTime.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(),
                             t.minute(), t.second());
}

QDateTime textToDateTime(const QString& text)
{
    if (text.size() < 19)
        throw notADateTime(text);
    // Start (from 0) and length of year, month, day, hour, minute, second.
    static constexpr int fields[6][2] = {{0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}, {17, 2}};
    qint32 v[6] = {};
    for (int i = 0; i < 6; ++i) {
        // "2026-01-05T08:00:00" reads the same as with a space: the hour is cut from position 11,
        // giving "08" either way.
        if (!tryParseInteger(text.mid(fields[i][0], fields[i][1]), v[i]))
            throw notADateTime(text);
    }
    // Years 1 to 9999 only: the text has room for four digits and no era.
    if (v[0] < 1 || !QDate::isValid(v[0], v[1], v[2]) || !QTime::isValid(v[3], v[4], v[5]))
        throw notADateTime(text);
    const QDateTime result(QDate(v[0], v[1], v[2]), QTime(v[3], v[4], v[5]));
    // Checked again as a pair: a local hour skipped by a clock change may be invalid although its
    // date and its time are each valid.
    if (!result.isValid())
        throw notADateTime(text);
    return result;
}
