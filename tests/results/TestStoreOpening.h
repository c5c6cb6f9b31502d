#pragma once

#include "results/ResultsWriter.h"
#include "results/SqliteStore.h"
#include "tests/results/StoreTroubles.h"
#include "tests/support/Sqlite3.h"
#include "tests/support/WrenchCheckSample.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The station's store as a start finds it: held by another program, written by a newer one, damaged.
// Only a damaged file is moved aside. A held file is waited for; a newer one is left byte for byte as it
// is while the session's tightening, check and correction wait beside it in the side store, merged into
// it once a program that knows its schema opens it. Read back with the sqlite3 tool.
class TestStoreOpening : public QObject
{
    Q_OBJECT

    static QByteArray contents(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static QStringList movedAside(const QString& dir)
    {
        static const QRegularExpression aside(QStringLiteral("^results\\.sqlite\\.damaged-\\d{8}-\\d{6}$"));
        return QDir(dir).entryList(QDir::Files).filter(aside);
    }

private slots:
    void onlyDamageMovesTheFileAside_data()
    {
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<bool>("damaged");
        QTest::newRow("held after a write in WAL mode") << "wal lock" << false;
        QTest::newRow("in an exclusive transaction, rollback journal") << "exclusive" << false;
        QTest::newRow("of a newer schema") << "newer" << false;
        QTest::newRow("random bytes") << "random" << true;
        QTest::newRow("truncated") << "truncated" << true;
    }
    void onlyDamageMovesTheFileAside()
    {
        QFETCH(QString, trouble);
        QFETCH(bool, damaged);
        QTemporaryDir dir;
        const QString file = dir.filePath("results.sqlite");
        const QString side = SqliteStore::sideFileName(file);
        const Tightening before = noisyTightening(1, 20000);
        const Tightening second = noisyTightening(2, 20000);
        {
            SqliteStore store(file);
            QCOMPARE(store.open(), QString());
            store.insert(before);
            store.insert(second);
        }
        StoreLock lock;
        if (trouble == "wal lock") {
            QVERIFY(lock.hold(file,
                              "PRAGMA locking_mode=EXCLUSIVE; UPDATE schema_version SET version = version;"));
        } else if (trouble == "exclusive") {
            QCOMPARE(sqlite3(file, "PRAGMA journal_mode=DELETE"), QStringLiteral("delete"));
            QVERIFY(lock.hold(file, "BEGIN EXCLUSIVE;"));
        } else if (trouble == "newer") {
            QCOMPARE(sqlite3(file, "UPDATE schema_version SET version = 99"), QString());
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            if (trouble == "random") {
                QByteArray noise(8192, Qt::Uninitialized);
                QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
                f.write(noise);
            }
            QVERIFY(f.resize(trouble == "random" ? 8192 : f.size() / 2));
        }
        const QByteArray found = contents(file);

        const Tightening during = noisyTightening(3);
        const WrenchCheckRecord check =
            sampleWrenchCheck("W-7", QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        const QDateTime correctedAt(QDate(2026, 12, 14), QTime(11, 0), Qt::UTC);
        {
            WriterPatience patience;
            patience.lockWaitMs = 100;
            patience.firstRetryMs = 20;
            patience.lastRetryMs = 200;
            ResultsWriter writer(file, patience);
            QSignalSpy opened(&writer, &ResultsWriter::opened);
            QSignalSpy failed(&writer, &ResultsWriter::failed);
            QSignalSpy unsaved(&writer, &ResultsWriter::unsavedChanged);
            QSignalSpy stored(&writer, &ResultsWriter::stored);
            QSignalSpy checkStored(&writer, &ResultsWriter::checkStored);
            writer.open();
            writer.store(during);
            writer.storeCheck(check);
            writer.correctLimits({before.id}, QStringLiteral("25"), QStringLiteral("35"), correctedAt);
            if (trouble == "wal lock" || trouble == "exclusive") {
                // While the lock lasts all three wait, and why is said once.
                QTRY_VERIFY(!unsaved.isEmpty() && unsaved.last().at(0).toInt() == 3);
                QCOMPARE(stored.size(), 0);
                QCOMPARE(failed.size(), 1);
                QVERIFY2(failed[0][0].toString().contains(file), qPrintable(failed[0][0].toString()));
                lock.release();
            } else {
                QCOMPARE(failed.size(), 0);
            }
            QTRY_COMPARE(checkStored.size(), 1);
            writer.flush();
            QCOMPARE(stored.size(), 1);
            QCOMPARE(stored[0][0].toUuid(), during.id);
            QTRY_COMPARE(opened.size(), 1);
            const QString message = opened[0][0].toString();
            if (damaged)
                QVERIFY2(message.contains(file) && message.contains(".damaged-"), qPrintable(message));
            else if (trouble == "newer")
                QVERIFY2(message.contains(side) && message.contains("99"), qPrintable(message));
            else
                QCOMPARE(message, QString());
            if (!unsaved.isEmpty())
                QCOMPARE(unsaved.last().at(0).toInt(), 0);
        }
        QCOMPARE(movedAside(dir.path()).size(), damaged ? 1 : 0);

        if (trouble == "newer") {
            QCOMPARE(contents(file), found);
            QCOMPARE(sqlite3(side, "SELECT id FROM tightening"), idText(during.id));
            // A program that knows the file's schema opens it (the newer version taken away again).
            QCOMPARE(sqlite3(file, QStringLiteral("UPDATE schema_version SET version = %1")
                                       .arg(SqliteStore::kSchemaVersion)),
                     QString());
            SqliteStore store(file);
            QCOMPARE(store.open(), QString());
            QVERIFY(!QFile::exists(side));
        }
        const QStringList kept = damaged
                                     ? QStringList{idText(during.id)}
                                     : QStringList{idText(before.id), idText(second.id), idText(during.id)};
        QCOMPARE(sqlite3(file, "SELECT id FROM tightening ORDER BY moment_utc_ms"), kept.join('\n'));
        QCOMPARE(sqlite3(file, "SELECT tool_serial, (SELECT count(*) FROM wrench_reading) FROM wrench_check"),
                 QStringLiteral("W-7|16"));
        // The correction of a tightening the store held before: judged anew, what it held kept beside it.
        QCOMPARE(sqlite3(file,
                         "SELECT l.old_lo_border, l.old_hi_border, l.old_verdict, t.lo_border, t.hi_border,"
                         " t.verdict FROM limit_correction l JOIN tightening t ON t.id = l.tightening_id"),
                 damaged ? QString() : QStringLiteral("20|40|1|25|35|0"));
    }
};
