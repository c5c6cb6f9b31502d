/*
 * Exercises the station's SQLite results store from both ends: rows go in through SqliteStore or
 * ResultsWriter, and mostly come back through the separate sqlite3 tool, so that an error shared
 * by the store's own writing and reading shows. Each test that needs a file makes its own
 * temporary directory, so no rows pass from one test to another. ResultsWriter works on its own
 * thread, so its tests call flush before they look at the file. The kill and full-disk tests run a
 * child program, because the first must die by force and the second reports through its printed
 * output.
 */
#pragma once

#include "results/ResultsWriter.h"
#include "results/SqliteStore.h"
#include "results/StoreError.h"
#include "tests/support/LocaleScope.h"
#include "tests/support/Sqlite3.h"
#include "tests/support/WrenchCheckSample.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

// The station's results store, read back with the sqlite3 tool an engineer would open it with.
class TestResultsStore : public QObject
{
    Q_OBJECT

    static QByteArray samples(std::initializer_list<float> values)
    {
        QByteArray out;
        for (float v : values) {
            char le[4];
            // The byte order is fixed here, so the bytes are the same on any machine.
            qToLittleEndian(v, le);
            // The length has to be given, as a float may hold zero bytes: 5.5 is 00 00 B0 40, and
            // an append that stops at the first zero would add nothing.
            out.append(le, 4);
        }
        return out;
    }

    static Tightening tightening(const QString& peak = QStringLiteral("31.25"))
    {
        Tightening t;
        t.id = QUuid::createUuid();
        // The 250 ms are there to be lost: a store that kept whole seconds would fail the
        // comparison of moments in storeAndReadBack.
        t.moment = QDateTime(QDate(2026, 12, 14), QTime(9, 30, 15, 250));
        t.stationHost = QStringLiteral("bench-3");
        t.stationName = QStringLiteral("Линия 2, пост 3");
        t.sensorSerial = QStringLiteral("12");
        t.nominal = 50;
        t.decPoint = 2;
        t.threadDir = 1;
        t.peakText = peak;
        t.peakValue = peak.toDouble();
        t.loBorder = QStringLiteral("20");
        t.hiBorder = QStringLiteral("40");
        t.fxBorder = QStringLiteral("5");
        t.fxPause = QStringLiteral("1000");
        // Judged from the peak rather than set by hand, so value and verdict agree: 31.25 gives 1,
        // while 41 would give 2.
        t.verdict = Tightening::judge(t.peakValue, 20, 40);
        t.trace = samples({5.5f, 12.25f, 31.25f, 4.0f});
        return t;
    }

private slots:
    void verdictCountsTheLimitsInside_data()
    {
        QTest::addColumn<double>("value");
        // As numbers: 0 is below the limits, 1 within them, 2 above. The later tests compare the
        // stored verdict column with the same numbers.
        QTest::addColumn<int>("verdict");
        QTest::newRow("below") << 19.99 << 0;
        QTest::newRow("at the lower limit") << 20.0 << 1;
        QTest::newRow("at the upper limit") << 40.0 << 1;
        QTest::newRow("above") << 40.01 << 2;
    }
    void verdictCountsTheLimitsInside()
    {
        QFETCH(double, value);
        QFETCH(int, verdict);
        QCOMPARE(int(Tightening::judge(value, 20, 40)), verdict);
    }

    void traceCodec()
    {
        QByteArray ramp;
        // One slow sine of 20000 samples, 80000 bytes. Rounded to hundredths, with a slope of at
        // most 30 / 3000 = 0.01 a sample, neighbours are equal or about one step apart, which is
        // why it must shrink to under half.
        for (int i = 0; i < 20000; ++i)
            ramp += samples({float(qRound(30.0 * std::sin(i / 3000.0) * 100) / 100.0)});
        const QByteArray stored = compressTrace(ramp);
        QVERIFY(stored.size() < ramp.size() / 2);
        QCOMPARE(expandTrace(stored), ramp);
        // An empty trace is valid and must come back empty, while bytes that are no trace must
        // throw rather than pass for an empty one.
        QCOMPARE(expandTrace(compressTrace({})), QByteArray());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, expandTrace("not a trace"));
    }

    // A new file gets the current schema in WAL mode; a row reads back whole, by the tool and by the
    // store; storing the same tightening again keeps one row.
    void storeAndReadBack()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("results.sqlite");
        SqliteStore store(file);
        // The result of open is an error text, so the empty string means that the file opened.
        QCOMPARE(store.open(), QString());
        QCOMPARE(store.schemaVersion(), SqliteStore::kSchemaVersion);
        const Tightening t = tightening();
        store.insert(t);
        store.insert(t);
        QCOMPARE(store.count(), 1);

        QCOMPARE(sqlite3(file, "PRAGMA journal_mode"), QStringLiteral("wal"));
        QCOMPARE(sqlite3(file, "SELECT version FROM schema_version"),
                 QString::number(SqliteStore::kSchemaVersion));
        // The verdict is 1 because 31.25 lies within 20 to 40, and uploaded is 0 because nothing
        // has been sent to a server.
        QCOMPARE(
            sqlite3(file, "SELECT station_name, peak_text, verdict, thread_dir, uploaded FROM tightening"),
            QStringLiteral("Линия 2, пост 3|31.25|1|1|0"));

        const std::optional<Tightening> back = store.find(t.id);
        QVERIFY(back);
        QCOMPARE(back->moment, t.moment);
        QCOMPARE(back->trace, t.trace);
        QCOMPARE(back->stationHost, t.stationHost);
        QCOMPARE(back->hiBorder, t.hiBorder);
        QCOMPARE(int(back->verdict), int(t.verdict));
        QVERIFY(!store.find(QUuid::createUuid()));

        // Texts that were never set (no sensor serial, no station name) are stored as empty texts.
        Tightening bare;
        bare.id = QUuid::createUuid();
        bare.moment = t.moment;
        store.insert(bare);
        QCOMPARE(store.count(), 2);
        // The length tells an empty text from a NULL: it is 0 for the first, but NULL for the
        // second, which the tool would print as nothing.
        QCOMPARE(sqlite3(file, QStringLiteral("SELECT length(sensor_serial) FROM tightening WHERE id = '%1'")
                                   .arg(bare.id.toString(QUuid::WithoutBraces))),
                 QStringLiteral("0"));
    }

    // A file of an earlier schema, as an earlier build left it, is brought up to date with its rows: what
    // a plant server had confirmed stays confirmed, and the wrench checks' tables are there to take checks.
    void migratesFromAnEarlierSchema_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("uploaded"); // of the old rows, after the update
        // The first schema has no uploaded column, so both old rows must come out as still
        // waiting. In the second, 'old' was already confirmed and has to keep its 1, or it would
        // be sent again.
        QTest::newRow("first") << 1 << "old|0\nolder|0";
        QTest::newRow("second") << 2 << "old|1\nolder|0";
    }
    void migratesFromAnEarlierSchema()
    {
        QFETCH(int, version);
        QFETCH(QString, uploaded);
        QTemporaryDir dir;
        const QString file = dir.filePath("old.sqlite");
        // Written out as plain SQL, apart from the store's current schema. It must not follow
        // later schema changes, or the migration would have nothing left to do.
        QString old =
            "CREATE TABLE schema_version (version INTEGER NOT NULL); INSERT INTO schema_version VALUES (1);"
            "CREATE TABLE tightening (id TEXT PRIMARY KEY, moment_utc_ms INTEGER NOT NULL, station_host TEXT "
            "NOT NULL,"
            " station_name TEXT NOT NULL, sensor_serial TEXT NOT NULL, nominal INTEGER NOT NULL,"
            " dec_point INTEGER NOT NULL, unit_nm INTEGER NOT NULL, thread_dir INTEGER NOT NULL,"
            " peak_text TEXT NOT NULL, peak_value REAL, lo_border TEXT NOT NULL, hi_border TEXT NOT NULL,"
            " fx_border TEXT NOT NULL, fx_pause TEXT NOT NULL, verdict INTEGER NOT NULL, trace BLOB);"
            "INSERT INTO tightening VALUES ('old', 0, 'h', 'n', '12', 50, 2, 1, 0, '30.00', 30, '20', '40', "
            "'5',"
            " '1000', 1, NULL);"
            "INSERT INTO tightening VALUES ('older', -1000, 'h', 'n', '12', 50, 2, 1, 0, '31.00', 31, '20', "
            "'40', '5', '1000', 1, NULL);";
        // The second schema is reached by altering the first, so both cases start from the same
        // two rows.
        if (version == 2)
            old +=
                "ALTER TABLE tightening ADD COLUMN uploaded INTEGER NOT NULL DEFAULT 0;"
                "CREATE INDEX tightening_waiting ON tightening (uploaded) WHERE uploaded = 0;"
                "UPDATE tightening SET uploaded = 1 WHERE id = 'old'; UPDATE schema_version SET version = 2;";
        QCOMPARE(sqlite3(file, old), QString());
        SqliteStore store(file);
        QCOMPARE(store.open(), QString());
        QCOMPARE(store.schemaVersion(), SqliteStore::kSchemaVersion);
        QCOMPARE(sqlite3(file, "SELECT version FROM schema_version"),
                 QString::number(SqliteStore::kSchemaVersion));
        QCOMPARE(sqlite3(file, "SELECT id, uploaded FROM tightening ORDER BY id"), uploaded);
        // Of the second schema's rows only 'older' waits; of the first's, both do.
        QCOMPARE(store.waitingCount(), qint64(version == 2 ? 1 : 2));
        store.insert(tightening());
        QCOMPARE(store.count(), 3);
        store.insertCheck(sampleWrenchCheck("W-1", QDateTime(QDate(2026, 12, 14), QTime(10, 0))));
        // The inner count takes in the whole readings table, which works because this is the only
        // check in the file: its 16 readings are all there are.
        QCOMPARE(sqlite3(file, "SELECT tool_serial, (SELECT count(*) FROM wrench_reading) FROM wrench_check"),
                 QStringLiteral("W-1|16"));
        // The checks' tables and their index, as the tool lists them.
        QCOMPARE(sqlite3(file, "SELECT name FROM sqlite_master WHERE name LIKE 'wrench%' AND sql IS NOT NULL "
                               "ORDER BY name"),
                 QStringLiteral("wrench_check\nwrench_check_tool\nwrench_reading"));
    }

    // Limits corrected after the fact judge the stored tightenings anew, and what each held before is
    // kept beside it, through the writer as the station hands a correction over.
    void correctedLimitsJudgeAnewAndKeepTheOld()
    {
        // The peaks and limits below are written with a decimal point, so the test must not depend
        // on the machine's locale.
        const LocaleScope c(QLocale::c());
        QTemporaryDir dir;
        const QString file = dir.filePath("results.sqlite");
        // All three peaks lie within 20 to 40. Against the corrected 25 to 35, 36.67 becomes too
        // high and 24.5 too low; the third is left out of the correction and must not change.
        const Tightening inside = tightening(QStringLiteral("36.67"));
        const Tightening low = tightening(QStringLiteral("24.5"));
        Tightening other = tightening(QStringLiteral("30"));
        {
            // The block ends the store before the writer opens the same file.
            SqliteStore store(file);
            QCOMPARE(store.open(), QString());
            for (const Tightening& t : {inside, low, other})
                store.insert(t);
        }
        // Ids are stored without braces. The default form of toString has them and would match no
        // row.
        const auto key = [](const Tightening& t) { return t.id.toString(QUuid::WithoutBraces); };
        {
            ResultsWriter writer(file);
            writer.open();
            const QDateTime at(QDate(2026, 12, 14), QTime(11, 0), Qt::UTC);
            // An id the store never got (a write that failed) is passed over.
            writer.correctLimits({inside.id, low.id, QUuid::createUuid()}, QStringLiteral("25"),
                                 QStringLiteral("35"), at);
            writer.flush();
        }
        const QString verdicts = QStringLiteral("SELECT lo_border || '-' || hi_border || ':' || verdict FROM "
                                                "tightening WHERE id = '%1'");
        QCOMPARE(sqlite3(file, verdicts.arg(key(inside))), QStringLiteral("25-35:2"));
        QCOMPARE(sqlite3(file, verdicts.arg(key(low))), QStringLiteral("25-35:0"));
        QCOMPARE(sqlite3(file, verdicts.arg(key(other))), QStringLiteral("20-40:1"));
        // The correction row holds both sides of the change: 20 to 40 with verdict 1 before, 25 to
        // 35 after. The moment is given in UTC, so its milliseconds can be compared exactly.
        QCOMPARE(sqlite3(file, QStringLiteral("SELECT old_lo_border, old_hi_border, old_verdict, lo_border, "
                                              "hi_border, moment_utc_ms FROM limit_correction WHERE "
                                              "tightening_id = '%1'")
                                   .arg(key(inside))),
                 QStringLiteral("20|40|1|25|35|%1")
                     .arg(QDateTime(QDate(2026, 12, 14), QTime(11, 0), Qt::UTC).toMSecsSinceEpoch()));
        // Three ids were handed over, but the unknown one leaves no correction behind.
        QCOMPARE(sqlite3(file, "SELECT count(*) FROM limit_correction"), QStringLiteral("2"));
    }

    // A station killed mid-shift (SIGKILL: no clean-up at all) loses at most the tightening that was
    // still on its way; every one written before stays readable.
    void killedStationKeepsWhatWasWritten()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("results.sqlite");
        QProcess child;
        child.start(QStringLiteral(ZETRA_RESULTS_CHILD), {file, QStringLiteral("5")});
        QVERIFY(child.waitForStarted());
        QByteArray said;
        // Output may arrive in pieces, so it is gathered until the last expected word. The loop
        // also ends after ten seconds of silence, and the check below then fails with what was
        // said so far.
        while (!said.contains("queued") && child.waitForReadyRead(10000))
            said += child.readAllStandardOutput();
        QVERIFY2(said.contains("stored 5\nqueued"), said.constData());
        child.kill();
        QVERIFY(child.waitForFinished());
        // Proves that the child was killed and did not end by itself, which would have given it
        // time to close the file.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        SqliteStore store(file);
        QCOMPARE(store.open(), QString());
        // Five were reported stored before the kill. The sixth was only queued, so it may or may
        // not have reached the file, and both counts are right.
        QVERIFY2(store.count() == 5 || store.count() == 6, qPrintable(QString::number(store.count())));
        QCOMPARE(sqlite3(file, "SELECT min(peak_text), max(length(trace)) > 0 FROM tightening"),
                 QStringLiteral("21|1"));
    }

    // A full disk: the writes that do not fit fail, the failure is said once, and the writer goes on.
    void fullDiskIsSaidOnce()
    {
        QTemporaryDir dir;
        QProcess child;
        child.start(QStringLiteral(ZETRA_RESULTS_CHILD),
                    {dir.filePath("results.sqlite"), QStringLiteral("full"), QStringLiteral("1000000")});
        QVERIFY(child.waitForFinished(60000));
        const QString said = QString::fromUtf8(child.readAllStandardOutput());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(said.count(QStringLiteral("failed: ")), 1);
        QVERIFY2(said.contains(QStringLiteral("не удалось записать результат")), qPrintable(said));
        static const QRegularExpression done(QStringLiteral("done (\\d+)"));
        // Without a "done" line the captured text is empty and becomes 0, which fails the next
        // check too.
        const int stored = done.match(said).captured(1).toInt();
        // At least one write must fit before the space runs out, and the upper bound shows that
        // the disk did fill.
        QVERIFY2(stored > 0 && stored < 40, qPrintable(said));
    }

    // The writer returns at once and stores in order on its own thread; a failure is said once.
    void writerStoresOffTheCallersThread()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("results.sqlite");
        ResultsWriter writer(file);
        // The spies are set up before open, so that its signal cannot be missed.
        QSignalSpy stored(&writer, &ResultsWriter::stored);
        QSignalSpy failed(&writer, &ResultsWriter::failed);
        QSignalSpy opened(&writer, &ResultsWriter::opened);
        writer.open();
        QList<QUuid> ids;
        for (int i = 0; i < 20; ++i) {
            Tightening t = tightening(QString::number(20 + i));
            ids << t.id;
            writer.store(t);
        }
        writer.flush();
        // The signals may be seen only after flush has returned, so the count is waited for rather
        // than read once.
        QTRY_COMPARE(stored.size(), 20);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0][0].toString(), QString());
        // Matching ids by position checks the order of storing, not just the number.
        for (int i = 0; i < 20; ++i)
            QCOMPARE(stored[i][0].toUuid(), ids[i]);
        QCOMPARE(failed.size(), 0);
        QCOMPARE(sqlite3(file, "SELECT count(*) FROM tightening"), QStringLiteral("20"));

        // The same id twice is one row, not a failure.
        Tightening again = tightening();
        // Only the id is the same; the peak differs from the first row's. The store goes by the id
        // alone, so the count stays at 20.
        again.id = ids.first();
        writer.store(again);
        writer.flush();
        QCOMPARE(sqlite3(file, "SELECT count(*) FROM tightening"), QStringLiteral("20"));
        QCOMPARE(failed.size(), 0);
    }
};
