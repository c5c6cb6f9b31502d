/*
 * Declares slots testing date-time text both ways; Qt Test feeds rows from _data slots to their
 * namesakes.
 */
#pragma once

#include <QObject>

class TestDateTimeText : public QObject
{
    Q_OBJECT

private slots:
    void dateTimeToText_data();
    void dateTimeToText();
    void otherZoneIsWrittenInLocalTime();
    void textToDateTime_data();
    void textToDateTime();
    void textToDateTimeRejects_data();
    void textToDateTimeRejects();
    void roundTrip_data();
    void roundTrip();
};
