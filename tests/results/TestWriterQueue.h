#pragma once

#include "results/HistoryQuery.h"
#include "results/ResultsWriter.h"
#include "results/SqliteStore.h"
#include "tests/results/StoreTroubles.h"
#include "tests/support/Sqlite3.h"
#include "tests/support/WrenchCheckSample.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// A store that cannot take a write for a while loses nothing: what fails waits in memory, then in the
// spill file beside the store, and is written in order once the store takes writes again; a close that
// cannot wait for that keeps the queue for the next start. Read back with the sqlite3 tool.
class TestWriterQueue : public QObject
{
    Q_OBJECT

    // Retries quick enough for a test; three records in memory, the rest in the spill file.
    static WriterPatience quick(int closeMs = 3000)
    {
        WriterPatience p;
        p.lockWaitMs = 100;
        p.firstRetryMs = 20;
        p.lastRetryMs = 200;
        p.closeMs = closeMs;
        p.inMemory = 3;
        return p;
    }

    static QString ids(const QList<QUuid>& list)
    {
        QStringList texts;
        for (const QUuid& id : list)
            texts << idText(id);
        return texts.join('\n');
    }

    static QList<QUuid> said(const QSignalSpy& spy)
    {
        QList<QUuid> list;
        for (const QList<QVariant>& args : spy)
            list << args.at(0).toUuid();
        return list;
    }

    static qint64 size(const QString& file) { return QFileInfo(file).size(); }

private slots:
    void everyRecordIsStoredInOrder_data()
    {
        QTest::addColumn<bool>("diskFull"); // else another program holds the file
        QTest::newRow("disk full, then freed") << true;
        QTest::newRow("held by another program, then let go") << false;
    }
    void everyRecordIsStoredInOrder()
    {
        QFETCH(bool, diskFull);
        QTemporaryDir dir;
        const QString file = dir.filePath("results.sqlite");
        ResultsWriter writer(file, quick());
        QSignalSpy stored(&writer, &ResultsWriter::stored);
        QSignalSpy checkStored(&writer, &ResultsWriter::checkStored);
        QSignalSpy failed(&writer, &ResultsWriter::failed);
        QSignalSpy unsaved(&writer, &ResultsWriter::unsavedChanged);
        writer.open();
        QList<QUuid> written;
        for (int i = 0; i < 2; ++i) {
            const Tightening t = noisyTightening(i, 12000);
            written << t.id;
            writer.store(t);
        }
        writer.flush();
        QCOMPARE(stored.size(), 2);

        StoreLock lock;
        std::unique_ptr<DiskFull> disk;
        if (diskFull) {
            // Less room in the log than a tightening (48 kB of noise) takes. The spill file fills up on the
            // same disk: it takes some of what waits, memory the rest.
            disk = std::make_unique<DiskFull>(std::max(size(file), size(file + "-wal")) + 20000);
            QVERIFY(disk->full());
        } else {
            // A transaction that writes: the writer's connection, open all along, cannot write past it.
            QVERIFY(lock.hold(file, "BEGIN IMMEDIATE; UPDATE schema_version SET version = version;"));
        }
        const WrenchCheckRecord check =
            sampleWrenchCheck("W-9", QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        for (int i = 2; i < 12; ++i) {
            const Tightening t = noisyTightening(i, 12000);
            written << t.id;
            writer.store(t);
            if (i == 4)
                writer.storeCheck(check);
            if (i == 6)
                writer.correctLimits({written[0], written[5]}, QStringLiteral("25"), QStringLiteral("35"),
                                     QDateTime(QDate(2026, 12, 14), QTime(11, 0), Qt::UTC));
        }
        QTRY_VERIFY(!failed.isEmpty());
        writer.flush();
        QVERIFY(!unsaved.isEmpty());
        const int waiting = unsaved.last().at(0).toInt();
        QVERIFY2(waiting >= 9 && waiting <= 12, qPrintable(QString::number(waiting)));
        QVERIFY(!unsaved.last().at(1).toString().isEmpty());
        QVERIFY(QFile::exists(ResultsWriter::spillFileName(file)));
        QCOMPARE(stored.size() + waiting, 14);

        if (disk)
            disk->free();
        lock.release();
        QTRY_COMPARE(unsaved.last().at(0).toInt(), 0);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(ids(said(stored)), ids(written));
        QCOMPARE(said(checkStored), QList<QUuid>{check.id});
        QVERIFY(!QFile::exists(ResultsWriter::spillFileName(file)));
        QCOMPARE(sqlite3(file, "SELECT id FROM tightening ORDER BY rowid"), ids(written));
        QCOMPARE(sqlite3(file, "SELECT tool_serial, (SELECT count(*) FROM wrench_reading) FROM wrench_check"),
                 QStringLiteral("W-9|16"));
        QCOMPARE(sqlite3(file, "SELECT t.peak_text || ':' || t.verdict FROM limit_correction l"
                               " JOIN tightening t ON t.id = l.tightening_id ORDER BY l.rowid"),
                 QStringLiteral("20:0\n25:1"));
    }

    // A close while the store cannot be written returns within its bound and keeps the queue in the
    // spill file; the next writer on the file writes it, in order, says each one stored, and removes it.
    void closeKeepsTheQueueForTheNextStart()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("results.sqlite");
        QCOMPARE(SqliteStore(file).open(), QString());
        StoreLock lock;
        QVERIFY(
            lock.hold(file, "PRAGMA locking_mode=EXCLUSIVE; UPDATE schema_version SET version = version;"));
        QList<QUuid> queued;
        Tightening last;
        const WrenchCheckRecord check =
            sampleWrenchCheck("W-3", QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        {
            auto writer = std::make_unique<ResultsWriter>(file, quick(500));
            QSignalSpy failed(writer.get(), &ResultsWriter::failed);
            writer->open();
            for (int i = 0; i < 5; ++i) {
                last = noisyTightening(i);
                queued << last.id;
                writer->store(last);
            }
            writer->storeCheck(check);
            QTRY_VERIFY(!failed.isEmpty());
            QElapsedTimer closing;
            closing.start();
            writer.reset();
            // A hang check, not a speed claim: the bound is half a second and a write waits 0.1 s.
            QVERIFY2(closing.elapsed() < 15000, qPrintable(QString::number(closing.elapsed())));
        }
        QVERIFY(QFile::exists(ResultsWriter::spillFileName(file)));
        {
            // Killed while it added one more: the torn record at the end is cut off, the whole ones stay.
            QFile spill(ResultsWriter::spillFileName(file));
            QVERIFY(spill.open(QIODevice::Append));
            QVERIFY(spill.write(QByteArray::fromHex("0000100000ab5a5a5a")) > 0);
        }
        lock.release();
        QCOMPARE(sqlite3(file, "SELECT count(*) FROM tightening"), QStringLiteral("0"));

        ResultsWriter next(file, quick());
        QSignalSpy stored(&next, &ResultsWriter::stored);
        QSignalSpy checkStored(&next, &ResultsWriter::checkStored);
        next.open();
        QTRY_COMPARE(checkStored.size(), 1);
        QCOMPARE(ids(said(stored)), ids(queued));
        QCOMPARE(sqlite3(file, "SELECT id FROM tightening ORDER BY rowid"), ids(queued));
        QVERIFY(!QFile::exists(ResultsWriter::spillFileName(file)));
        // Whole, through the spill file: every field, the trace, the readings and the certificate.
        SqliteStore store(file);
        QCOMPARE(store.open(), QString());
        const std::optional<Tightening> back = store.find(last.id);
        QVERIFY(back);
        QCOMPARE(back->moment, last.moment);
        QCOMPARE(back->peakText, last.peakText);
        QCOMPARE(back->stationName, last.stationName);
        QCOMPARE(back->trace, last.trace);
        HistoryQuery query(file);
        const std::optional<WrenchCheckRecord> checkBack = query.lastCheck("W-3");
        QVERIFY(checkBack);
        compareWrenchChecks(*checkBack, check);
        QCOMPARE(query.certificate(check.id), check.certificate);
    }
};
