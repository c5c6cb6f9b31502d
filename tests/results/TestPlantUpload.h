#pragma once

#include "results/PlantUploader.h"
#include "results/SqliteStore.h"
#include "tests/results/FrozenServer.h"
#include "tests/support/PgCluster.h"
#include "tests/support/Sqlite3.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// The upload to a plant server, against a real PostgreSQL server started for this program.
class TestPlantUpload : public QObject
{
    Q_OBJECT

    PgCluster m_cluster;
    QTemporaryDir m_dir;
    int m_files = 0;

    // A retry interval no test outlasts: the tests run each retry themselves (retryNow), so none waits
    // for one and none is surprised by one.
    static constexpr int kRetriesByHand = 3600 * 1000;

    // Libpq's own password file, the only place the station's password lives.
    void usePassword(const QString& user, const QString& password)
    {
        const QString name = m_dir.filePath(QStringLiteral("pgpass"));
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("127.0.0.1:%1:*:%2:%3\n").arg(m_cluster.port()).arg(user, password).toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        qputenv("PGPASSFILE", name.toLocal8Bit());
    }

    PlantServer server(const QString& database, const QString& user = QStringLiteral("station")) const
    {
        return PlantServer{QStringLiteral("127.0.0.1"), m_cluster.port(), database, user, {}};
    }

    // A station's store with `count` tightenings of its own.
    QString station(SqliteStore& store, const QString& name, int count)
    {
        for (int i = 0; i < count; ++i) {
            Tightening t;
            t.id = QUuid::createUuid();
            t.moment = QDateTime(QDate(2026, 12, 14), QTime(8, 0)).addSecs(i * 40);
            t.stationHost = QStringLiteral("host");
            t.stationName = name;
            t.sensorSerial = QStringLiteral("7");
            t.peakText = QString::number(30 + i % 7) + QStringLiteral(",5");
            t.peakValue = 30.5 + i % 7;
            t.verdict = Tightening::Verdict::InBand;
            t.trace = QByteArray(4000 + 4 * i, char(i));
            store.insert(t);
        }
        return store.fileName();
    }

    QString newFile() { return m_dir.filePath(QStringLiteral("station%1.sqlite").arg(++m_files)); }

    QString createDatabase()
    {
        const QString name = QStringLiteral("plant%1").arg(++m_files);
        const QString r = m_cluster.psql(QStringLiteral("CREATE DATABASE %1 OWNER station").arg(name));
        return r.startsWith(QLatin1String("psql failed")) ? r : name;
    }

    QString serverCount(const QString& database)
    {
        return m_cluster.psql(QStringLiteral("SELECT count(*), count(DISTINCT id) FROM tightening"),
                              database);
    }

    pid_t postmaster() const
    {
        QFile pidFile(m_cluster.psql(QStringLiteral("SHOW data_directory")) +
                      QStringLiteral("/postmaster.pid"));
        return pidFile.open(QIODevice::ReadOnly) ? pid_t(pidFile.readLine().trimmed().toInt()) : 0;
    }

    static qint64 lastWaiting(const QSignalSpy& waiting)
    {
        return waiting.isEmpty() ? -1 : waiting.last().first().toLongLong();
    }

    // Destroys the uploader. One still closing after a generous while is taken for hung: the server is
    // resumed so that the close can end at all, and the result is false.
    static bool closesWithoutHanging(std::unique_ptr<PlantUploader>& up, const FrozenServer& frozen)
    {
        std::mutex mutex;
        std::condition_variable done;
        bool closed = false;
        bool hung = false;
        std::thread watchdog([&] {
            std::unique_lock lock(mutex);
            if (!done.wait_for(lock, std::chrono::seconds(10), [&] { return closed; })) {
                hung = true;
                frozen.resume();
            }
        });
        up.reset();
        {
            const std::lock_guard lock(mutex);
            closed = true;
        }
        done.notify_one();
        watchdog.join();
        return !hung;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString error = m_cluster.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(m_cluster.psql(QStringLiteral("CREATE ROLE station LOGIN PASSWORD 'station-secret'")),
                 QStringLiteral("CREATE ROLE"));
        usePassword(QStringLiteral("station"), QStringLiteral("station-secret"));
    }

    void uploadsWhatWaitedWhileTheServerWasDown()
    {
        const QString db = createDatabase();
        SqliteStore store(newFile());
        store.open();
        station(store, QStringLiteral("Пост 1"), 3);
        PlantUploader up(store.fileName(), server(db), kRetriesByHand);
        QSignalSpy problems(&up, &PlantUploader::problemChanged);
        up.start();
        up.flush();
        QCOMPARE(serverCount(db), QStringLiteral("3|3"));
        QCOMPARE(store.waitingCount(), qint64(0));
        QVERIFY(!up.retryNow()); // nothing failed: no retry waits

        m_cluster.stop();
        station(store, QStringLiteral("Пост 1"), 4);
        up.poke();
        up.flush();
        QTRY_COMPARE(problems.size(), 1);
        QVERIFY2(problems.last().first().toString().contains(db),
                 qPrintable(problems.last().first().toString()));
        QCOMPARE(store.waitingCount(), qint64(4));

        const QString error = m_cluster.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The failed attempt left its retry waiting, which now finds the server back.
        QVERIFY(up.retryNow());
        up.flush();
        QCOMPARE(serverCount(db), QStringLiteral("7|7"));
        QTRY_COMPARE(problems.last().first().toString(), QString());
        QCOMPARE(store.waitingCount(), qint64(0));
        QVERIFY(!up.retryNow());

        // The station may send a row again (its mark lost with a crash): the server keeps one.
        QCOMPARE(sqlite3(store.fileName(), QStringLiteral("UPDATE tightening SET uploaded = 0")), QString());
        up.poke();
        up.flush();
        QCOMPARE(store.waitingCount(), qint64(0));
        QCOMPARE(serverCount(db), QStringLiteral("7|7"));
    }

    void twoStationsShareOneServer()
    {
        const QString db = createDatabase();
        // The second name would end the statement and drop the table if it were ever pasted into SQL.
        const QString names[] = {QStringLiteral("Пост 1"),
                                 QStringLiteral("Пост 2'); DROP TABLE tightening; --")};
        SqliteStore first(newFile());
        SqliteStore second(newFile());
        first.open();
        second.open();
        station(first, names[0], 5);
        station(second, names[1], 6);
        PlantUploader a(first.fileName(), server(db), kRetriesByHand);
        PlantUploader b(second.fileName(), server(db), kRetriesByHand);
        // Both meet an empty database at once: one makes the schema, the other waits for it, and
        // neither fails for it.
        a.start();
        b.start();
        a.flush();
        b.flush();
        QCOMPARE(serverCount(db), QStringLiteral("11|11"));
        QCOMPARE(
            m_cluster.psql(QStringLiteral("SELECT station_name, count(*), sum(octet_length(trace)) FROM "
                                          "tightening GROUP BY station_name ORDER BY station_name"),
                           db),
            QStringLiteral("%1|5|%2\n%3|6|%4")
                .arg(
                    names[0],
                    sqlite3(first.fileName(), QStringLiteral("SELECT sum(length(trace)) FROM tightening")),
                    names[1],
                    sqlite3(second.fileName(), QStringLiteral("SELECT sum(length(trace)) FROM tightening"))));
        QCOMPARE(m_cluster.psql(QStringLiteral("SELECT version FROM schema_version"), db),
                 QString::number(SqliteStore::kSchemaVersion));
    }

    void migratesAServerOfVersionOne()
    {
        const QString db = createDatabase();
        // The plant database as the first release made it, with one row already in it.
        const QString v1 = m_cluster.psql(
            QStringLiteral(
                "SET ROLE station; CREATE TABLE schema_version (version BIGINT NOT NULL);"
                " INSERT INTO schema_version VALUES (1);"
                " CREATE TABLE tightening (id TEXT PRIMARY KEY, moment_utc_ms BIGINT NOT NULL, station_host "
                "TEXT "
                "NOT NULL, station_name TEXT NOT NULL, sensor_serial TEXT NOT NULL, nominal BIGINT NOT NULL,"
                " dec_point BIGINT NOT NULL, unit_nm BIGINT NOT NULL, thread_dir BIGINT NOT NULL, peak_text "
                "TEXT "
                "NOT NULL, peak_value DOUBLE PRECISION, lo_border TEXT NOT NULL, hi_border TEXT NOT NULL,"
                " fx_border TEXT NOT NULL, fx_pause TEXT NOT NULL, verdict BIGINT NOT NULL, trace BYTEA);"
                " INSERT INTO tightening VALUES ('old', 0, 'h', 'Старый пост', '1', 50, 2, 1, 0, '12,5', "
                "12.5, "
                "'', '', '', '', 3, NULL)"),
            db);
        QVERIFY2(!v1.startsWith(QLatin1String("psql failed")), qPrintable(v1));
        SqliteStore store(newFile());
        store.open();
        station(store, QStringLiteral("Пост 3"), 2);
        PlantUploader up(store.fileName(), server(db), kRetriesByHand);
        up.start();
        up.flush();
        QCOMPARE(m_cluster.psql(QStringLiteral("SELECT version FROM schema_version"), db),
                 QString::number(Schema::kVersion));
        QCOMPARE(m_cluster.psql(
                     QStringLiteral("SELECT station_name, peak_text FROM tightening WHERE id = 'old'"), db),
                 QStringLiteral("Старый пост|12,5"));
        QCOMPARE(serverCount(db), QStringLiteral("3|3"));

        // The wrench checks' and the limit corrections' tables in the server's own types: 64-bit moments,
        // doubles, a byte string; a reading of no check is refused. Checks stay on the station, so the
        // tables are empty.
        QCOMPARE(
            m_cluster.psql(
                QStringLiteral("SELECT table_name || '.' || column_name || ' ' || data_type FROM"
                               " information_schema.columns WHERE table_schema = 'public' AND column_name IN"
                               " ('moment_utc_ms', 'range_min', 'certificate', 'deviation',"
                               " 'reason') ORDER BY 1"),
                db),
            QStringLiteral("limit_correction.moment_utc_ms bigint\n"
                           "tightening.moment_utc_ms bigint\n"
                           "wrench_check.certificate bytea\n"
                           "wrench_check.moment_utc_ms bigint\n"
                           "wrench_check.range_min double precision\n"
                           "wrench_reading.deviation double precision\n"
                           "wrench_reading.reason text"));
        QCOMPARE(
            m_cluster.psql(QStringLiteral("SELECT indexdef FROM pg_indexes WHERE indexname = "
                                          "'wrench_check_tool'"),
                           db),
            QStringLiteral("CREATE INDEX wrench_check_tool ON public.wrench_check USING btree (tool_serial, "
                           "moment_utc_ms)"));
        QCOMPARE(
            m_cluster.psql(QStringLiteral("SELECT (SELECT count(*) FROM wrench_check) + (SELECT count(*) "
                                          "FROM wrench_reading)"),
                           db),
            QStringLiteral("0"));
        const QString orphan = m_cluster.psql(
            QStringLiteral("INSERT INTO wrench_reading VALUES ('none', 0, 0, 0, 10, 10, 0, 4, 1, 0, '')"),
            db);
        QVERIFY2(orphan.contains(QLatin1String("wrench_reading_check_id_fkey")), qPrintable(orphan));
    }

    void serverThatCannotBeReachedKeepsTheRows_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("reason");
        QTest::newRow("bad server name") << "no-such-host.invalid"
                                         << "station"
                                         << "station-secret"
                                         << "no-such-host.invalid";
        QTest::newRow("refused password") << "127.0.0.1"
                                          << "station"
                                          << "wrong"
                                          << "password authentication failed";
        QTest::newRow("unknown user") << "127.0.0.1"
                                      << "nobody_here"
                                      << "x"
                                      << "nobody_here";
    }

    void serverThatCannotBeReachedKeepsTheRows()
    {
        QFETCH(QString, host);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, reason);
        const QString db = createDatabase();
        usePassword(user, password);
        SqliteStore store(newFile());
        store.open();
        station(store, QStringLiteral("Пост 4"), 3);
        PlantServer plant = server(db, user);
        plant.host = host;
        {
            PlantUploader up(store.fileName(), plant, kRetriesByHand);
            QSignalSpy problems(&up, &PlantUploader::problemChanged);
            QSignalSpy waiting(&up, &PlantUploader::waitingChanged);
            up.start();
            up.flush();
            QTRY_COMPARE(problems.size(), 1);
            const QString message = problems.first().first().toString();
            QVERIFY2(message.startsWith(QStringLiteral("Сервер результатов ")) && message.contains(reason),
                     qPrintable(message));
            QVERIFY2(!message.contains(password) || password == QLatin1String("x"), qPrintable(message));
            QTRY_VERIFY(!waiting.isEmpty());
            QCOMPARE(waiting.last().first().toLongLong(), qint64(3));
            // Retries say nothing new, and each failed one waits to be tried again.
            for (int retry = 0; retry < 3; ++retry)
                QVERIFY(up.retryNow());
            QCoreApplication::processEvents();
            QCOMPARE(problems.size(), 1);
        }
        QCOMPARE(store.waitingCount(), qint64(3));

        // Mended settings: what waited arrives.
        usePassword(QStringLiteral("station"), QStringLiteral("station-secret"));
        PlantUploader up(store.fileName(), server(db), kRetriesByHand);
        up.start();
        up.flush();
        QCOMPARE(serverCount(db), QStringLiteral("3|3"));
    }

    void waitingCountFollowsTheStore_data()
    {
        QTest::addColumn<bool>("hangs");
        QTest::newRow("server hangs in a request") << true;
        QTest::newRow("server unreachable") << false;
    }

    // Each tightening stored shows in the count at once, whatever the server does.
    void waitingCountFollowsTheStore()
    {
        QFETCH(bool, hangs);
        const QString db = createDatabase();
        SqliteStore store(newFile());
        store.open();
        station(store, QStringLiteral("Пост 6"), 2);
        PlantServer plant = server(db);
        if (!hangs) {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            plant.port = probe.serverPort();
        }
        // No retry: only the count itself may move the number.
        PlantUploader up(store.fileName(), plant, kRetriesByHand);
        QSignalSpy waiting(&up, &PlantUploader::waitingChanged);
        up.start();
        up.flush();
        const qint64 before = hangs ? 0 : 2;
        QTRY_COMPARE(lastWaiting(waiting), before);
        std::optional<FrozenServer> frozen;
        if (hangs) {
            frozen.emplace(postmaster());
            QVERIFY(frozen->processes() > 1);
        }
        for (int i = 1; i <= 3; ++i) {
            station(store, QStringLiteral("Пост 6"), 1);
            up.poke();
            QTRY_COMPARE(lastWaiting(waiting), before + i);
        }
    }

    void closingWhileTheServerHangsLosesNothing()
    {
        const QString db = createDatabase();
        SqliteStore store(newFile());
        store.open();
        constexpr int kRows = 1500;
        station(store, QStringLiteral("Пост 7"), kRows);
        const pid_t pid = postmaster();
        QVERIFY(pid > 1);
        auto up = std::make_unique<PlantUploader>(store.fileName(), server(db), kRetriesByHand);
        QSignalSpy waiting(up.get(), &PlantUploader::waitingChanged);
        up->start();
        // Stopped mid-upload, as soon as the first batch is on the server.
        do {
            QVERIFY(waiting.wait());
        } while (lastWaiting(waiting) == kRows);
        {
            const FrozenServer frozen(pid);
            QVERIFY(frozen.processes() > 1);
            QVERIFY(store.waitingCount() > 0);
            // A moment for the upload to reach the stopped server with its next request. A real wait: the
            // request goes out of libpq to a server process stopped by a signal, and nothing of the
            // program's own tells when it has left.
            QTest::qWait(500);
            QVERIFY2(closesWithoutHanging(up, frozen), "the close waited for a server that does not answer");
        }
        // The closed upload left no connection behind, to keep a transaction open on the resumed server.
        QTRY_COMPARE(
            m_cluster.psql(
                QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = '%1'").arg(db)),
            QStringLiteral("0"));
        // Resumed, the server takes everything from a new upload, each tightening once.
        PlantUploader again(store.fileName(), server(db), kRetriesByHand);
        again.start();
        again.flush();
        QCOMPARE(serverCount(db), QStringLiteral("%1|%1").arg(kRows));
        QCOMPARE(store.waitingCount(), qint64(0));
    }
};
