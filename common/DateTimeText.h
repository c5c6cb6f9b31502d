#pragma once

#include <QDateTime>
#include <QString>

// "yyyy-mm-dd hh:nn:ss", 24-hour clock, local time; milliseconds are dropped. An invalid date-time
// gives an empty text.
QString dateTimeToText(const QDateTime& dateTime);

// Reads the fields at fixed character positions (counting from 1): year 1..4, month 6..7, day 9..10,
// hour 12..13, minute 15..16, second 18..19; milliseconds 0. The characters between the fields are
// not examined, nor any after the seconds. A text shorter than 19 characters, a field that is not an
// integer (read as parseInteger reads), a year outside 1..9999, or a date and time that do not exist
// throw ConversionError. The result is in local time.
QDateTime textToDateTime(const QString& text);
