#pragma once

#include <QDateTime>
#include <QString>

// "yyyy-mm-dd hh:nn:ss", 24-hour clock, local time.
QString dateTimeToText(const QDateTime& dateTime);

// Reads the fields at fixed character positions (counting from 1): year 1..4, month 6..7, day 9..10,
// hour 12..13, minute 15..16, second 18..19; milliseconds 0. The characters between the fields are
// not examined. A field that is not an integer, or a date and time that do not exist, throw
// ConversionError.
QDateTime textToDateTime(const QString& text);
