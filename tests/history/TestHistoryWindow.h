#pragma once

#include "charts/FrameRep.h"
#include "charts/FrameTrk.h"
#include "history/HistoryDetails.h"
#include "history/HistoryTableModel.h"
#include "history/HistoryWindow.h"
#include "tests/history/HistoryFixture.h"
#include "tests/station/StationFixture.h"
#include "tests/support/LocaleScope.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

// The archive window over a small store, beside a station whose loaded-journal view it fills.
class TestHistoryWindow : public QObject
{
    Q_OBJECT

    struct Rig
    {
        const LocaleScope locale{QLocale(QLocale::English, QLocale::UnitedStates)};
        HistoryFixture store;
        StationFixture station;
        std::unique_ptr<HistoryWindow> window;

        void open()
        {
            window = std::make_unique<HistoryWindow>(store.file, station.st->station(), station.prompts);
            window->edTo->setDate(HistoryFixture::day());
            window->edFrom->setDate(HistoryFixture::day());
            window->refresh();
        }
        void select(std::initializer_list<int> rows)
        {
            QItemSelectionModel* s = window->vwRows->selectionModel();
            s->clearSelection();
            for (int row : rows)
                s->select(window->model().index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        QStringList journal() const
        {
            QStringList out;
            for (const JournalRow& r : station.st->station().journal().rows())
                out << r.value;
            return out;
        }
    };

    static std::vector<float> values(const QByteArray& trace, float sign = 1)
    {
        std::vector<float> out;
        for (qsizetype i = 0; i + 4 <= trace.size(); i += 4)
            out.push_back(sign * qFromLittleEndian<float>(trace.constData() + i));
        return out;
    }

private slots:
    void selectedRowShowsTraceAndContext()
    {
        Rig rig;
        const Tightening older = rig.store.add(31.25, HistoryFixture::at(9));
        Tightening left = older;
        left.id = QUuid::createUuid();
        left.moment = HistoryFixture::at(10);
        left.threadDir = 1;
        left.sensorSerial = "77";
        left.trace = HistoryFixture::samples({0, -5, -12.5f, -36, -2});
        rig.store.put(left);
        rig.store.add(29, HistoryFixture::at(9, 0, 1)); // another day
        rig.open();

        QCOMPARE(rig.window->model().rowCount(), 2);
        QVERIFY(rig.window->lbCounts->text().startsWith("Всего: 2 "));
        // The newest is selected first; a left-hand trace is drawn rising.
        QCOMPARE(rig.window->FrmTrk->track().values(), values(left.trace, -1));
        QCOMPARE(rig.window->Details->value("Датчик"), QStringLiteral("77"));
        QCOMPARE(rig.window->Details->value("Резьба"), QStringLiteral("левая"));
        QCOMPARE(rig.window->Details->value("Точек трека"), QStringLiteral("5"));

        rig.window->vwRows->setCurrentIndex(rig.window->model().index(1, 3));
        QCOMPARE(rig.window->FrmTrk->track().values(), values(older.trace));
        QCOMPARE(rig.window->Details->value("Пиковый момент"), QStringLiteral("31.25"));

        // A filter that leaves nothing clears the chart and the context.
        rig.window->cbVerdict[int(Tightening::Verdict::InBand)]->setChecked(false);
        QCOMPARE(rig.window->model().rowCount(), 0);
        QVERIFY(rig.window->FrmTrk->track().isEmpty());
        QCOMPARE(rig.window->Details->value("Датчик"), QString());
        QVERIFY(rig.station.prompts.shown.isEmpty());
    }

    // The selection enters the station's loaded-journal view oldest first, and the station's report and
    // spreadsheet export work on it.
    void openAsJournal()
    {
        Rig rig;
        rig.store.add(25.5, HistoryFixture::at(9));
        rig.store.add(38.75, HistoryFixture::at(10));
        rig.store.add(31, HistoryFixture::at(11));
        rig.open();
        QSignalSpy opened(rig.window.get(), &HistoryWindow::journalOpened);
        rig.select({0, 2});
        rig.window->bbOpenJournal->click();
        QVERIFY2(rig.station.prompts.shown.isEmpty(), qPrintable(rig.station.prompts.texts().join('\n')));
        QCOMPARE(opened.count(), 1);
        const Station& s = rig.station.st->station();
        QVERIFY(s.JournalLoaded);
        QCOMPARE(rig.journal(), (QStringList{"25.50", "31.00"}));
        QCOMPARE(s.loBorder(), QStringLiteral("20"));
        QCOMPARE(s.hiBorder(), QStringLiteral("40"));
        QCOMPARE(s.NominalEdizm, 50.0f);
        QCOMPARE(s.LoadedDate, HistoryFixture::at(11));

        int previews = 0;
        rig.station.st->FrmRep1->showPreview = [&](const auto&) { ++previews; };
        rig.station.st->sbReport->click();
        QCOMPARE(previews, 1);
        QVERIFY(rig.station.st->FrmRep1->Title.startsWith("Архив измерений "));
        QCOMPARE(rig.station.st->FrmRep1->Journal.size(), 2);
        QCOMPARE(rig.station.st->FrmRep1->LimH, 40.0);
        rig.station.st->sbReportSaveXLS->click();
        QVERIFY(rig.station.spreadsheet->callLines().join('\n').contains("25.5"));

        // Nothing selected: every filtered row.
        rig.window->vwRows->selectionModel()->clearSelection();
        rig.window->bbOpenJournal->click();
        QCOMPARE(rig.journal(), (QStringList{"25.50", "38.75", "31.00"}));
    }

    void mixedSelectionRefused_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("units") << "unit"
                               << "разных единицах";
        QTest::newRow("limits") << "limits"
                                << "разными допусками";
    }
    void mixedSelectionRefused()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        Rig rig;
        Tightening t = rig.store.add(30, HistoryFixture::at(9));
        t.id = QUuid::createUuid();
        t.moment = HistoryFixture::at(10);
        if (change == "unit")
            t.edizmNm = false;
        else
            t.loBorder = "25";
        rig.store.put(t);
        rig.open();
        rig.select({0, 1});
        rig.window->bbOpenJournal->click();
        QCOMPARE(rig.station.prompts.shown.size(), 1);
        QCOMPARE(rig.station.prompts.shown[0].kind, QStringLiteral("error"));
        QVERIFY2(rig.station.prompts.shown[0].text.contains(message),
                 qPrintable(rig.station.prompts.shown[0].text));
        QVERIFY(!rig.station.st->station().JournalLoaded);
    }

    void exportCsvOfSelectionOrAll()
    {
        Rig rig;
        for (int i = 0; i < 5; ++i)
            rig.store.add(21 + i, HistoryFixture::at(9, i));
        rig.open();
        const QString file = rig.station.dir.filePath("archive.csv");
        const auto lines = [&] {
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            return f.readAll().split('\n').size() - 1;
        };
        rig.select({1, 3});
        rig.station.prompts.answers = {file};
        rig.window->bbExportCsv->click();
        QCOMPARE(rig.station.prompts.lastFileDialog.defaultSuffix, QStringLiteral("csv"));
        QCOMPARE(rig.station.prompts.texts().last(), "Затяжек записано: 2, файл: " + file);
        QCOMPARE(lines(), 3);

        rig.window->vwRows->selectionModel()->clearSelection();
        rig.station.prompts.answers = {file};
        rig.window->bbExportCsv->click();
        QCOMPARE(lines(), 6);

        // A cancelled dialog writes nothing and says nothing.
        const int shown = int(rig.station.prompts.shown.size());
        rig.window->bbExportCsv->click();
        QCOMPARE(int(rig.station.prompts.shown.size()), shown + 1);
    }

    // The way in from the station: a button with the hint and its key, asking the application for it.
    void stationButton()
    {
        StationFixture station;
        QSignalSpy asked(station.st.get(), &TFrmTst::HistoryRequested);
        QCOMPARE(station.st->sbHistory->toolTip(), QStringLiteral("Архив измерений (Ctrl+H)"));
        QCOMPARE(station.st->sbHistory->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
        station.st->sbHistory->click();
        QCOMPARE(asked.count(), 1);
    }

    // A station that has not stored anything yet: an empty window, no error.
    void noStoreYet()
    {
        StationFixture station;
        QTemporaryDir dir;
        HistoryWindow window(dir.filePath("results.sqlite"), station.st->station(), station.prompts);
        window.showArchive();
        QCOMPARE(window.model().rowCount(), 0);
        QVERIFY(window.lbCounts->text().startsWith("Всего: 0 "));
        QCOMPARE(window.lbCapability->text(), QStringLiteral("Cp, Cpk: нет данных"));
        window.bbOpenJournal->click();
        QCOMPARE(station.prompts.shown.size(), 1); // "no tightenings" said, nothing thrown past the loop
        QVERIFY(!station.st->station().JournalLoaded);
    }
};
