#pragma once

#include "results/HistoryQuery.h"
#include "results/ResultsWriter.h"
#include "results/SqliteStore.h"
#include "tests/support/Sqlite3.h"
#include "tests/support/WrenchCheckSample.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Wrench checks through the writer into the station's store, read back by the archive's queries and by
// the sqlite3 tool an engineer would open the file with. The archive's choice of checks is tested with
// the archive.
class TestCheckStore : public QObject
{
    Q_OBJECT

    static QDateTime at(int day, int hour)
    {
        return QDateTime(QDate(2026, 12, day), QTime(hour, 15, 30, 125));
    }

    static QString idText(const WrenchCheckRecord& c) { return c.id.toString(QUuid::WithoutBraces); }

private slots:
    // Everything written comes back: the fields, every reading in the order taken (the superseded one
    // with its reason), the certificate's bytes; the same check again changes nothing.
    void roundTripThroughWriterAndArchive()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("results.sqlite");
        const WrenchCheckRecord written = sampleWrenchCheck("ЗК-0457", at(14, 9));
        {
            ResultsWriter writer(file);
            QSignalSpy stored(&writer, &ResultsWriter::checkStored);
            QSignalSpy failed(&writer, &ResultsWriter::failed);
            writer.open();
            writer.storeCheck(written);
            writer.storeCheck(written);
            writer.flush();
            QTRY_COMPARE(stored.size(), 2);
            QCOMPARE(stored[0][0].toUuid(), written.id);
            QCOMPARE(failed.size(), 0);
        }

        HistoryQuery query(file);
        const QList<WrenchCheckRecord> listed = query.checks();
        QCOMPARE(listed.size(), 1);
        compareWrenchChecks(listed[0], written);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(listed[0].certificate.isEmpty()); // lists do not carry certificates
        QCOMPARE(query.certificate(written.id), written.certificate);
        QVERIFY(query.certificate(QUuid::createUuid()).isEmpty());
        const std::optional<WrenchCheckRecord> last = query.lastCheck("ЗК-0457");
        QVERIFY(last);
        compareWrenchChecks(*last, written);

        // As the tool reads it: moments in UTC milliseconds, texts in UTF-8, the PDF as a blob.
        QCOMPARE(sqlite3(file,
                         "SELECT tool_serial, tool_type, tool_class, operator_name, range_min, range_max,"
                         " unit_nm, passed, due_cycles, moment_utc_ms, due_utc_ms, hex(certificate)"
                         " FROM wrench_check"),
                 QStringLiteral("ЗК-0457|II|A|Петрова А. С.|10.0|50.0|1|1|5000|%1|%2|%3")
                     .arg(written.moment.toMSecsSinceEpoch())
                     .arg(written.due.toMSecsSinceEpoch())
                     .arg(QString::fromLatin1(written.certificate.toHex().toUpper())));
        QCOMPARE(sqlite3(file, "SELECT count(*), sum(superseded), min(seq), max(seq) FROM wrench_reading"),
                 QStringLiteral("16|1|0|15"));
        QCOMPARE(sqlite3(file, "SELECT seq, point, reading, target, value, passed, reason FROM wrench_reading"
                               " WHERE superseded = 1"),
                 QStringLiteral("7|1|2|30.0|26.25|0|Ключ сорвался с квадрата, отсчёт повторён"));
        QCOMPARE(sqlite3(file, "SELECT group_concat(point || '.' || reading, ' ') FROM"
                               " (SELECT point, reading FROM wrench_reading ORDER BY seq)"),
                 QStringLiteral("0.0 0.1 0.2 0.3 0.4 1.0 1.1 1.2 1.3 1.4 2.0 2.1 2.2 2.3 2.4 1.2"));
    }

    // A check is written whole or not at all. While readings cannot be written the failure is said
    // once and the checks wait, none of them half there; once the store takes them again they are
    // written in order.
    void failedCheckLeavesNothingAndIsSaidOnce()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("results.sqlite");
        WriterPatience patience;
        patience.firstRetryMs = 20;
        patience.lastRetryMs = 200;
        patience.closeMs = 500;
        ResultsWriter writer(file, patience);
        QSignalSpy stored(&writer, &ResultsWriter::checkStored);
        QSignalSpy failed(&writer, &ResultsWriter::failed);
        writer.open();
        const WrenchCheckRecord first = sampleWrenchCheck("A-1", at(14, 9));
        writer.storeCheck(first);
        writer.flush();
        QCOMPARE(stored.size(), 1);

        // The disk fills up in the middle of a check's readings.
        QCOMPARE(sqlite3(file, "CREATE TRIGGER full BEFORE INSERT ON wrench_reading WHEN NEW.seq = 7"
                               " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"),
                 QString());
        const WrenchCheckRecord second = sampleWrenchCheck("A-2", at(14, 10));
        const WrenchCheckRecord third = sampleWrenchCheck("A-3", at(14, 11));
        writer.storeCheck(second);
        writer.storeCheck(third);
        writer.flush();
        QTRY_COMPARE(failed.size(), 1);
        const QString message = failed[0][0].toString();
        QVERIFY2(message.contains(file) && message.contains("не удалось записать проверку инструмента") &&
                     message.contains("disk is full"),
                 qPrintable(message));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(sqlite3(file, "SELECT count(*), (SELECT count(*) FROM wrench_reading) FROM wrench_check"),
                 QStringLiteral("1|16"));

        // The writer tries again meanwhile: the tool waits for its turn.
        QCOMPARE(sqlite3(file, "PRAGMA busy_timeout = 5000; DROP TRIGGER full"), QStringLiteral("5000"));
        QTRY_COMPARE(stored.size(), 3);
        QCOMPARE(stored[1][0].toUuid(), second.id);
        QCOMPARE(stored[2][0].toUuid(), third.id);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(sqlite3(file, QStringLiteral("SELECT count(*) FROM wrench_reading WHERE check_id = '%1'")
                                   .arg(idText(second))),
                 QStringLiteral("16"));
        // A failure after everything was written is said again.
        QCOMPARE(sqlite3(file, "CREATE TRIGGER full BEFORE INSERT ON wrench_reading"
                               " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"),
                 QString());
        writer.storeCheck(sampleWrenchCheck("A-4", at(14, 12)));
        QTRY_COMPARE(failed.size(), 2);
    }
};
