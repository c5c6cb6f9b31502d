#pragma once

#include "history/HistoryCsv.h"
#include "tests/history/CsvReadBack.h"
#include "tests/history/HistoryWindowRig.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/Sqlite3.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

// The archive's buttons over sets larger than the list has fetched: the CSV file is named before a row
// is read, streamed from the store with a progress box that stops it leaving no file; a selection
// larger than the station's journal usefully holds is opened only when the operator says so.
class TestHistoryLargeSets : public QObject
{
    Q_OBJECT

    // Scripted prompts that list the progress box among the other boxes, and let a test act while the
    // file dialog is up.
    struct OrderedPrompts : ScriptedPrompts
    {
        std::function<void()> whileFileDialogUp;

        QString askSaveFileName(const FileDialogSpec& request) override
        {
            if (whileFileDialogUp)
                whileFileDialogUp();
            return ScriptedPrompts::askSaveFileName(request);
        }
        std::unique_ptr<Progress> startProgress(const QString& text, qint64 total) override
        {
            shown.append({QStringLiteral("progress"), text, nullptr});
            return ScriptedPrompts::startProgress(text, total);
        }
        QStringList kinds() const
        {
            QStringList out;
            for (const Shown& s : shown)
                out << s.kind;
            return out;
        }
    };

    // More rows than the list fetches at first, one a minute from 8:00.
    static constexpr int kRows = HistoryQuery::kPageSize + 50;

    static void fill(HistoryWindowRig& rig)
    {
        for (int i = 0; i < kRows; ++i)
            rig.store.add(20 + i % 20, HistoryFixture::at(8).addSecs(i * 60));
    }

private slots:
    // The whole filter, the rows the list has not fetched included, goes into the file as the store
    // holds it once the file is named: a row changed while the dialog is up is written as changed.
    void exportNamesTheFileFirstAndStreamsTheFilter()
    {
        HistoryWindowRig rig;
        fill(rig);
        OrderedPrompts prompts;
        rig.open(&prompts);
        QCOMPARE(rig.window->model().loadedRows(), int(HistoryQuery::kPageSize));
        const QString oldest =
            sqlite3(rig.store.file, "SELECT id FROM tightening ORDER BY moment_utc_ms LIMIT 1");
        prompts.whileFileDialogUp = [&] {
            QCOMPARE(sqlite3(rig.store.file,
                             "UPDATE tightening SET station_name = 'Пост 9' WHERE id = '" + oldest + "'"),
                     QString());
        };
        QTemporaryDir dir;
        const QString file = dir.filePath("archive.csv");
        prompts.answers = {file};
        rig.window->bbExportCsv->click();

        QCOMPARE(prompts.kinds(), (QStringList{"save", "progress", "information"}));
        QCOMPARE(prompts.shown.last().text,
                 QStringLiteral("Затяжек записано: %1, файл: %2").arg(kRows).arg(file));
        QCOMPARE(prompts.progressTotal, qint64(kRows));
        QCOMPARE(prompts.progressSteps.size(), kRows);
        QCOMPARE(prompts.progressSteps.last(), qint64(kRows));

        const QList<QStringList> records = readCsvBack(file, HistoryCsv::separator());
        QCOMPARE(records.size(), kRows + 1);
        QStringList ids;
        for (qsizetype i = 1; i < records.size(); ++i)
            ids << records[i].last();
        QCOMPARE(ids,
                 sqlite3(rig.store.file, "SELECT id FROM tightening ORDER BY moment_utc_ms").split('\n'));
        QCOMPARE(records[1][1], QStringLiteral("Пост 9"));
        QCOMPARE(records.last()[7], QStringLiteral("29"));
    }

    // Stopped in its progress box, the export leaves nothing: no file, an old one as it was, nothing
    // beside it, nothing said.
    void stoppedExportLeavesNoFile_data()
    {
        QTest::addColumn<bool>("selection");
        QTest::addColumn<bool>("oldFile");
        QTest::newRow("the filter, a new file") << false << false;
        QTest::newRow("the filter, a file replaced") << false << true;
        QTest::newRow("a selection, a file replaced") << true << true;
    }
    void stoppedExportLeavesNoFile()
    {
        QFETCH(bool, selection);
        QFETCH(bool, oldFile);
        HistoryWindowRig rig;
        fill(rig);
        OrderedPrompts prompts;
        rig.open(&prompts);
        if (selection)
            rig.select({0, 1, 2, 3, 4});
        QTemporaryDir dir;
        const QString file = dir.filePath("archive.csv");
        if (oldFile) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old\r\n");
        }
        prompts.stopProgressAt = 3;
        prompts.answers = {file};
        rig.window->bbExportCsv->click();

        QCOMPARE(prompts.kinds(), (QStringList{"save", "progress"}));
        QCOMPARE(prompts.progressSteps.last(), qint64(3));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 oldFile ? QStringList{"archive.csv"} : QStringList{});
        if (oldFile) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("old\r\n"));
        }
    }

    // More rows than the station's journal usefully holds: the operator is told how many and opens the
    // newest of them, or nothing.
    void largeSetAskedBeforeOpening_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QStringList>("journal");
        QTest::newRow("the filter, within the limit")
            << 8 << false << -1 << QString()
            << QStringList{"21.00", "22.00", "23.00", "24.00", "25.00", "26.00", "27.00", "28.00"};
        QTest::newRow("the filter, the newest opened")
            << 5 << false << 0 << "Отобрано затяжек: 8"
            << QStringList{"24.00", "25.00", "26.00", "27.00", "28.00"};
        QTest::newRow("the filter, the box closed")
            << 5 << false << -1 << "Отобрано затяжек: 8" << QStringList{};
        QTest::newRow("a selection, the newest of it opened")
            << 2 << true << 0 << "Отобрано затяжек: 3" << QStringList{"26.00", "28.00"};
    }
    void largeSetAskedBeforeOpening()
    {
        QFETCH(int, limit);
        QFETCH(bool, selection);
        QFETCH(int, answer);
        QFETCH(QString, asked);
        QFETCH(QStringList, journal);
        HistoryWindowRig rig;
        for (int i = 0; i < 8; ++i)
            rig.store.add(21 + i, HistoryFixture::at(9, i));
        rig.open();
        rig.window->JournalRowLimit = limit;
        if (selection)
            rig.select({0, 2, 4}); // newest first: 28, 26 and 24
        QSignalSpy opened(rig.window.get(), &HistoryWindow::journalOpened);
        ScriptedPrompts& prompts = rig.station.prompts;
        prompts.choices = {answer};
        rig.window->bbOpenJournal->click();

        if (asked.isEmpty()) {
            QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.shown.value(0).text));
        } else {
            QCOMPARE(prompts.shown.size(), 1);
            QCOMPARE(prompts.shown[0].kind, QStringLiteral("choice"));
            QCOMPARE(prompts.shown[0].window, rig.window.get());
            QVERIFY2(prompts.shown[0].text.startsWith(asked + '.') &&
                         prompts.shown[0].text.contains(QStringLiteral("последние %1?").arg(limit)),
                     qPrintable(prompts.shown[0].text));
            QCOMPARE(prompts.lastChoices, QStringList{QStringLiteral("Открыть последние %1").arg(limit)});
        }
        QCOMPARE(opened.count(), journal.isEmpty() ? 0 : 1);
        QCOMPARE(rig.station.st->station().JournalLoaded, !journal.isEmpty());
        QCOMPARE(rig.journal(), journal);
    }
};
