/*
 * Checks the conversion between QDateTime and text of the form 2024-03-05 07:08:09 in both
 * directions. Tables of named rows feed the slots that write, read and refuse text, and a last
 * pair sends values through both functions and expects them back unchanged. The text holds neither
 * a zone nor milliseconds, so reading yields local time with whole seconds.
 */
#include "tests/common/TestDateTimeText.h"

#include "common/DateTimeText.h"
#include "common/Errors.h"

#include <QTest>
#include <QTimeZone>

void TestDateTimeText::dateTimeToText_data()
{
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<QString>("expected");

    QTest::newRow("leading zeros") << QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)) << "2024-03-05 07:08:09";
    QTest::newRow("24-hour clock") << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59))
                                   << "2023-12-31 23:59:59";
    QTest::newRow("midnight") << QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0)) << "2024-01-01 00:00:00";
    QTest::newRow("milliseconds cut, not rounded")
        << QDateTime(QDate(2024, 6, 1), QTime(13, 14, 15, 999)) << "2024-06-01 13:14:15";
    QTest::newRow("four-digit year") << QDateTime(QDate(999, 2, 3), QTime(4, 5, 6)) << "0999-02-03 04:05:06";
}

void TestDateTimeText::dateTimeToText()
{
    QFETCH(QDateTime, dateTime);
    QFETCH(QString, expected);
    // The :: picks the free function; without it the name would mean this slot, which takes no
    // argument.
    QCOMPARE(::dateTimeToText(dateTime), expected);
}

void TestDateTimeText::otherZoneIsWrittenInLocalTime()
{
    // A time given at UTC+14 is written as the clock here shows it (in UTC, noon there is 22:00 of the
    // day before); only a machine set to UTC+14 could not tell the two apart.
    const QDateTime kiribati(QDate(2024, 3, 5), QTime(12, 0, 0), QTimeZone(14 * 3600));
    const QDateTime local = kiribati.toLocalTime();
    QCOMPARE(::dateTimeToText(kiribati), local.toString(u"yyyy-MM-dd HH:mm:ss"_qs));
}

void TestDateTimeText::textToDateTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");

    const QDateTime dt(QDate(2024, 3, 5), QTime(7, 8, 9));
    QTest::newRow("standard") << "2024-03-05 07:08:09" << dt;
    // Fields are found by position: year at 0 to 3, month at 5 and 6, day at 8 and 9, hour at 11
    // and 12, minute at 14 and 15, second at 17 and 18.
    QTest::newRow("characters between fields not examined") << "2024/03/05T07.08.09" << dt;
    QTest::newRow("text after the seconds ignored") << "2024-03-05 07:08:09.750 and more" << dt;
    QTest::newRow("leap day") << "2024-02-29 23:59:59" << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59));
    QTest::newRow("first year") << "0001-01-01 00:00:00" << QDateTime(QDate(1, 1, 1), QTime(0, 0, 0));
}

void TestDateTimeText::textToDateTime()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const QDateTime actual = ::textToDateTime(text);
    QCOMPARE(actual, expected);
    // The row ending in .750 shows the point of this: the fraction must be dropped, not carried
    // into the time.
    QCOMPARE(actual.time().msec(), 0);
    QCOMPARE(actual.timeSpec(), Qt::LocalTime);
}

void TestDateTimeText::textToDateTimeRejects_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    QTest::newRow("18 characters") << "2024-03-05 07:08:9";
    QTest::newRow("letter in year") << "2O24-03-05 07:08:09";
    QTest::newRow("letter in month") << "2024-0x-05 07:08:09";
    // The trailing space brings this text to 19 characters, so length alone cannot refuse it. The
    // hour's two places hold "7:", which is not a number.
    QTest::newRow("hour with one digit") << "2024-03-05 7:08:09 ";
    QTest::newRow("month 13") << "2024-13-05 07:08:09";
    QTest::newRow("month 0") << "2024-00-05 07:08:09";
    QTest::newRow("29 February of a common year") << "2023-02-29 07:08:09";
    QTest::newRow("31 April") << "2024-04-31 07:08:09";
    QTest::newRow("year 0") << "0000-01-01 00:00:00";
    QTest::newRow("negative year") << "-001-01-01 00:00:00";
    QTest::newRow("hour 24") << "2024-03-05 24:00:00";
    QTest::newRow("minute 60") << "2024-03-05 07:60:09";
    QTest::newRow("second 60") << "2024-03-05 07:08:60";
}

void TestDateTimeText::textToDateTimeRejects()
{
    QFETCH(QString, text);
    try {
        ::textToDateTime(text);
        // Reached only if the call above returned normally; another exception type is not caught
        // here and also fails the test.
        QFAIL("no ConversionError");
    } catch (const ConversionError& e) {
        // The message must quote the refused text in full, so that a reader can see which value
        // was wrong; for the empty row that means a bare pair of quotes.
        QVERIFY2(e.text().contains(u'"' + text + u'"'), qPrintable(e.text()));
    }
}

void TestDateTimeText::roundTrip_data()
{
    QTest::addColumn<QDateTime>("dateTime");

    QTest::newRow("ordinary") << QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9));
    QTest::newRow("end of day") << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59));
    QTest::newRow("before 1970") << QDateTime(QDate(1961, 4, 12), QTime(9, 7, 0));
    QTest::newRow("after 2038") << QDateTime(QDate(2100, 2, 28), QTime(12, 30, 45));
    QTest::newRow("last year") << QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59));
    QDateTime now = QDateTime::currentDateTime();
    // Rebuilding the time from hour, minute and second sets the milliseconds to 0. With them left
    // in, the value could not survive the round trip, as the text has no place for them.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    QTest::newRow("now") << now;
}

void TestDateTimeText::roundTrip()
{
    QFETCH(QDateTime, dateTime);
    QCOMPARE(::textToDateTime(::dateTimeToText(dateTime)), dateTime);
}
