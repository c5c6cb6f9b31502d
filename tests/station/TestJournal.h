/*
 * Qt Test cases that drive a CoreFixture station through its calls: they set limits as text, fill
 * in rows, then compare row keys, the shown Cp and Cpk, and signals. The capability checks share
 * one helper that formats both figures to three decimals, so expected values are text in the
 * current number format. The last case saves, clears, loads and unlocks a journal, and each step
 * there prepares the next one's check.
 */
#pragma once

#include "common/Errors.h"
#include "common/NumberText.h"
#include "tests/station/CoreFixture.h"
#include "tests/support/LocaleScope.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The journal in the station's core: its rows, its limits, its statistics and a loaded journal.
class TestJournal : public QObject
{
    Q_OBJECT

    // Cp and Cpk as the statistics line shows them.
    static QStringList shownCapability(const Station& station)
    {
        // A limit or row that does not read makes this helper throw ConversionError, which
        // unreadableLimitOrRowFails relies on.
        const Station::Limits limits = station.journalLimits();
        const Capability c = station.journal().capability(limits.lo, limits.hi);
        return {formatFixed(c.Cp, 3), formatFixed(c.Cpk, 3)};
    }

private slots:
    void statistics_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("lo");
        QTest::addColumn<QString>("hi");
        QTest::addColumn<QString>("cp");
        QTest::addColumn<QString>("cpk");
        // The deviation is the sample one, with n - 1: here the mean is 12 and sigma 2, so Cp =
        // (16 - 8) / (6 * 2) = 0.667. The mean lies midway between the limits, so Cpk is the same.
        QTest::newRow("10 12 14") << QStringList{"10", "12", "14"} << "8"
                                  << "16"
                                  << "0,667"
                                  << "0,667";
        // Off centre, Cpk follows the nearer limit: mean 11.5 and sigma 1.291 give Cp = 8 / 7.746
        // = 1.033 and Cpk = (11.5 - 8) / 3.873 = 0.904.
        QTest::newRow("10..13") << QStringList{"10", "11", "12", "13"} << "8"
                                << "16"
                                << "1,033"
                                << "0,904";
        // A mean of 21 above the upper limit makes Cpk negative: (16 - 21) / (3 * 1.414) = -1.179,
        // while Cp stays positive.
        QTest::newRow("20 22") << QStringList{"20", "22"} << "8"
                               << "16"
                               << "0,943"
                               << "-1,179";
        // One row has no sample deviation and equal rows have a zero one; both cases show -1
        // instead of dividing by zero.
        QTest::newRow("one row") << QStringList{"12"} << "8"
                                 << "16"
                                 << "-1,000"
                                 << "-1,000";
        QTest::newRow("two equal rows") << QStringList{"12,5", "12,5"} << "8"
                                        << "16"
                                        << "-1,000"
                                        << "-1,000";
        // Swapped limits are used as given, not sorted: (8 - 16) / 12 = -0.667.
        QTest::newRow("limits swapped") << QStringList{"10", "12", "14"} << "16"
                                        << "8"
                                        << "-0,667"
                                        << "-0,667";
    }
    void statistics()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, lo);
        QFETCH(QString, hi);
        QFETCH(QString, cp);
        QFETCH(QString, cpk);
        // The rows such as "12,5" and the expected figures are written with a comma, so both need
        // this locale.
        const LocaleScope ru(QLocale(QLocale::Russian, QLocale::Russia));
        CoreFixture f;
        f.station.setLoBorder(lo);
        f.station.setHiBorder(hi);
        f.fill(values);
        QCOMPARE(shownCapability(f.station), (QStringList{cp, cpk}));
    }

    // Rows are numbered in order and shown as they were recorded; the operator does not edit them.
    void appendNumbersAtTheEnd()
    {
        CoreFixture f;
        const JournalModel& j = f.station.journal();
        QCOMPARE(j.rowCount(), 1); // the empty journal's one empty row
        QCOMPARE(j.size(), 0);
        f.fill({"10", "11"});
        f.fill({"12"});
        QCOMPARE(f.keys(), (QStringList{"1", "2", "3"}));
        // The first real row takes the place of the empty one, so three entries make three rows,
        // not four.
        QCOMPARE(j.rowCount(), 3);
        QCOMPARE(j.index(2, 1).data().toString(), QStringLiteral("12"));
        QVERIFY(!(j.index(2, 1).flags() & Qt::ItemIsEditable));
    }

    void deleteLast()
    {
        const LocaleScope c(QLocale::c());
        CoreFixture f;
        f.station.setLoBorder("8");
        f.station.setHiBorder("16");
        f.fill({"10", "12", "14"});
        // A point in Track shows that deleting a row also empties the track, even while other rows
        // remain.
        f.station.Track.append(1.0f);
        QSignalSpy cleared(&f.station, &Station::journalCleared);
        f.station.deleteLastRow();
        QCOMPARE(f.keys(), (QStringList{"1", "2"}));
        QCOMPARE(shownCapability(f.station).first(), QStringLiteral("0.943")); // rows 10 and 12
        QCOMPARE(f.station.Track.size(), 0);
        QCOMPARE(cleared.size(), 0);

        // Two rows are left here, so the second call removes the last one, and that is when
        // journalCleared is sent.
        f.station.deleteLastRow();
        f.station.deleteLastRow(); // the only row: clear-all
        QCOMPARE(f.station.journal().size(), 0);
        QCOMPARE(f.station.journal().rowCount(), 1);
        QCOMPARE(cleared.size(), 1);
        f.station.deleteLastRow(); // empty stays empty
        QCOMPARE(f.station.journal().size(), 0);
    }

    // A limit or a row that does not read fails the statistics with a message naming it.
    void unreadableLimitOrRowFails_data()
    {
        QTest::addColumn<QString>("hi");
        QTest::addColumn<QString>("badRow");
        QTest::newRow("limit") << "1б"
                               << "";
        QTest::newRow("row") << "16"
                             << "12x";
    }
    void unreadableLimitOrRowFails()
    {
        QFETCH(QString, hi);
        QFETCH(QString, badRow);
        const LocaleScope c(QLocale::c());
        CoreFixture f;
        f.station.setLoBorder("8");
        f.station.setHiBorder(hi);
        f.fill({"10", "12", "14"});
        // The bad row has a good one after it, so it must be found in the middle of the journal.
        // Filling stands outside the try: the journal has to accept such text and fail when the
        // statistics are computed.
        if (!badRow.isEmpty())
            f.fill({badRow, "15"});
        try {
            shownCapability(f.station);
            QFAIL("the statistics were computed");
        } catch (const ConversionError& e) {
            QVERIFY2(errorText(e).contains(badRow.isEmpty() ? hi : badRow), qPrintable(errorText(e)));
        }
    }

    // A saved journal loaded back: its rows, limits, unit and nominal on display, read-only, with its
    // name and date for the report; leaving the view puts back the live journal's settings.
    void loadedJournal()
    {
        const LocaleScope c(QLocale::c());
        QTemporaryDir dir;
        CoreFixture f;
        f.station.start(50, 2);
        f.station.setLoBorder("8");
        f.station.setHiBorder("16");
        f.fill({"10", "12"});
        const QString file = dir.filePath("Torque_report_2024-05-17-14-03-09.torq");
        const QDateTime saved(QDate(2024, 5, 17), QTime(14, 3, 9));
        f.station.saveJournal(file, saved);
        f.station.clearAll();
        // These limits differ from the saved 8 and 16, so the checks below can tell the file's
        // limits from the live ones, which must return on unlocking.
        f.station.setLoBorder("20");
        f.station.setHiBorder("40");

        QSignalSpy lock(&f.station, &Station::journalLockChanged);
        // An empty string means that the load succeeded.
        QCOMPARE(f.station.loadJournal(file), QString());
        QVERIFY(f.station.JournalLoaded);
        QCOMPARE(lock.size(), 1);
        QCOMPARE(f.values(), (QStringList{"10", "12"}));
        QCOMPARE(f.station.loBorder(), QStringLiteral("8"));
        QCOMPARE(f.station.hiBorder(), QStringLiteral("16"));
        QCOMPARE(f.station.loadedNote(), QStringLiteral(" Загружен: 50 Нм"));
        QCOMPARE(f.station.loadedTitle(), QStringLiteral("Torque_report_2024-05-17-14-03-09"));
        QCOMPARE(f.station.LoadedDate, saved);

        // A tightening made meanwhile does not go into the loaded journal.
        f.feed({600, 900, 400});
        QVERIFY(!f.finishPause());
        QCOMPARE(f.values(), (QStringList{"10", "12"}));

        f.station.unlockJournal();
        QVERIFY(!f.station.JournalLoaded);
        QCOMPARE(f.station.loBorder(), QStringLiteral("20"));
        QCOMPARE(f.station.hiBorder(), QStringLiteral("40"));
        QCOMPARE(f.station.loadedNote(), QString());
    }
};
