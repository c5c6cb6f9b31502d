#pragma once

#include "charts/FrameRep.h"
#include "charts/FrameTrk.h"
#include "common/Identifiers.h"
#include "history/HistoryDetails.h"
#include "history/HistoryTableModel.h"
#include "history/HistoryWindow.h"
#include "history/WrenchCheckTableModel.h"
#include "history/WrenchChecksPage.h"
#include "tests/history/HistoryWindowRig.h"
#include "tests/station/StationFixture.h"
#include "tests/support/LocaleScope.h"
#include "tests/support/Sqlite3.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

// The archive window over a small store, beside a station whose loaded-journal view it fills.
class TestHistoryWindow : public QObject
{
    Q_OBJECT

    using Rig = HistoryWindowRig;

    static std::vector<float> values(const QByteArray& trace, float sign = 1)
    {
        std::vector<float> out;
        for (qsizetype i = 0; i + 4 <= trace.size(); i += 4)
            out.push_back(sign * qFromLittleEndian<float>(trace.constData() + i));
        return out;
    }

private slots:
    // A tightening whose journal's limits were corrected shows the verdict it has now, filters by it,
    // and says what it was before, so the archive and the station's journal never disagree silently.
    void correctedLimitsShown()
    {
        Rig rig;
        const Tightening t = rig.store.add(36.67, HistoryFixture::at(9));
        rig.store.store.correctLimits(
            {{t.id}, QStringLiteral("25"), QStringLiteral("35"), QDateTime(HistoryFixture::at(11))});
        rig.open();
        QCOMPARE(rig.window->Details->value("Оценка"), QStringLiteral("выше допуска"));
        QCOMPARE(rig.window->Details->value("Верхняя граница"), QStringLiteral("35"));
        QCOMPARE(rig.window->Details->value("Исправление границ"),
                 HistoryTableModel::momentText(HistoryFixture::at(11)) +
                     QStringLiteral(": было 20 – 40, «в допуске»"));
        rig.window->cbVerdict[int(Tightening::Verdict::Above)]->setChecked(false);
        QCOMPARE(rig.window->model().rowCount(), 0);
    }

    // A kgf·m row whose limit no kgf·m torque reaches opens with the limit held, and the archive says so.
    void heldLimitsOfAnOpenedSelectionSaid()
    {
        Rig rig;
        Tightening t = rig.store.add(30, HistoryFixture::at(9));
        t.id = QUuid::createUuid();
        t.edizmNm = false;
        t.hiBorder = QStringLiteral("5000");
        rig.store.put(t);
        rig.open();
        rig.select({0});
        QCOMPARE(rig.opened(), 1);
        QCOMPARE(rig.station.st->edHiBorder->text(), QStringLiteral("3341.478"));
        const ScriptedPrompts::Shown said = rig.station.prompts.shown.last();
        QCOMPARE(said.kind, QStringLiteral("warning"));
        QVERIFY2(said.text.startsWith(QStringLiteral("Границы вне допустимых пределов заменены")),
                 qPrintable(said.text));
        QCOMPARE(said.window, rig.window.get());
    }

    // The capability line follows the verdict filter the operator sets: the rejected ones alone give no
    // figures of any process.
    void capabilityFollowsTheFilter()
    {
        Rig rig;
        for (int i = 0; i < 30; ++i)
            rig.store.add(i % 10 == 3 ? 41 + i : 25 + i % 7, HistoryFixture::at(9, i));
        rig.open();
        QVERIFY(rig.window->lbCapability->text().startsWith(QStringLiteral("Cp = ")));
        QVERIFY(rig.window->lbCapability->font().bold());
        rig.window->cbVerdict[int(Tightening::Verdict::InBand)]->setChecked(false);
        QCOMPARE(rig.window->lbCapability->text(),
                 QStringLiteral("Cp, Cpk: отбор по оценке делает выборку неслучайной"));
        QVERIFY(!rig.window->lbCapability->font().bold());
    }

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
        QCOMPARE(station.st->historyButton->toolTip(), QStringLiteral("Архив измерений (Ctrl+H)"));
        QCOMPARE(station.st->historyButton->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
        station.st->historyButton->click();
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

    // The buttons act on every row of the filter, fetched or not, unless the operator selected rows; the
    // newest row's trace shows without being selected, and the line under the list says which rows.
    void buttonsActOnTheFilterOrTheSelection_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("said");
        QTest::newRow("as opened") << "" << 230 << "Все отобранные: 230";
        QTest::newRow("two rows selected") << "select" << 2 << "Выбранные: 2";
        QTest::newRow("a row clicked") << "click" << 1 << "Выбранные: 1";
        QTest::newRow("Ctrl+A before the rest is fetched") << "ctrl+a" << 230 << "Все отобранные: 230";
        QTest::newRow("Ctrl+A, then the rest fetched") << "ctrl+a, fetch" << 230 << "Все отобранные: 230";
        QTest::newRow("selection given up") << "select, give up" << 230 << "Все отобранные: 230";
    }
    void buttonsActOnTheFilterOrTheSelection()
    {
        QFETCH(QString, how);
        QFETCH(int, rows);
        QFETCH(QString, said);
        Rig rig;
        for (int i = 0; i < 230; ++i)
            rig.store.add(20 + i % 20, HistoryFixture::at(8).addSecs(i * 60));
        rig.open();
        rig.show();
        QCOMPARE(rig.window->model().loadedRows(), int(HistoryQuery::kPageSize));
        QVERIFY(rig.window->vwRows->selectionModel()->selectedRows().isEmpty());
        QCOMPARE(rig.window->vwRows->currentIndex().row(), 0);
        QCOMPARE(rig.window->Details->value("Пиковый момент"), QStringLiteral("29.00"));
        QVERIFY(!rig.window->FrmTrk->track().isEmpty());

        QTableView* view = rig.window->vwRows;
        if (how.startsWith("select"))
            rig.select({1, 3});
        if (how == "click")
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->visualRect(rig.window->model().index(2, 1)).center());
        if (how.startsWith("ctrl+a")) {
            view->setFocus();
            QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        }
        if (how.endsWith("fetch")) {
            view->scrollToBottom();
            QTRY_COMPARE(rig.window->model().loadedRows(), 230);
        }
        if (how.endsWith("give up"))
            rig.window->bbClearSelection->click();
        QCOMPARE(rig.window->lbChosen->text(), said);
        QCOMPARE(rig.exported(), rows);
        QCOMPARE(rig.opened(), rows);
        if (how == "click")
            QCOMPARE(rig.journal(), QStringList{rig.window->model().tightening(2).peakText});
    }

    // The list is the store as it was listed: a tightening stored since is announced, and neither the
    // counts nor the buttons take it in until the operator refreshes.
    void listIsTheStoreAsListed()
    {
        Rig rig;
        rig.store.add(25, HistoryFixture::at(9));
        rig.store.add(26, HistoryFixture::at(10));
        rig.store.add(27, HistoryFixture::at(11));
        rig.open();
        rig.show();
        QLabel* news = rig.window->lbNewRows;
        QVERIFY(!news->isVisible());

        // Stored for another day: nothing this list shows.
        rig.store.add(30, HistoryFixture::at(9, 0, 1));
        rig.window->tighteningStored();
        QVERIFY(!news->isVisible());

        rig.store.add(28, HistoryFixture::at(12));
        rig.store.add(29, HistoryFixture::at(8)); // the clock was put back: older than the rows listed
        rig.window->tighteningStored();
        QVERIFY(news->isVisible());
        QVERIFY2(news->text().contains("Есть новые записи"), qPrintable(news->text()));
        QVERIFY(rig.window->lbCounts->text().startsWith("Всего: 3 "));
        QCOMPARE(rig.window->lbChosen->text(), QStringLiteral("Все отобранные: 3"));
        QCOMPARE(rig.exported(), 3);
        QCOMPARE(rig.opened(), 3);
        QCOMPARE(rig.journal(), (QStringList{"25.00", "26.00", "27.00"}));

        emit news->linkActivated(QStringLiteral("refresh"));
        QVERIFY(!news->isVisible());
        QCOMPARE(rig.window->model().rowCount(), 5);
        QVERIFY(rig.window->lbCounts->text().startsWith("Всего: 5 "));
        QCOMPARE(rig.exported(), 5);
        QVERIFY2(rig.station.prompts.texts().filter("Ошибка").isEmpty(),
                 qPrintable(rig.station.prompts.texts().join('\n')));
    }

    // Stored identifiers are shown as they cannot lie: hidden and reordering characters made visible,
    // a long one cut short in the list, the filters and the context with the whole text in a tooltip,
    // and the window keeps a width a 1024-pixel screen holds.
    void storedIdentifiersShownSafely_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stored");
        QTest::newRow("a 200000-character station")
            << "station" << QStringLiteral("Пост ") + QString(200000, u'Ж');
        QTest::newRow("a 120-character station") << "station" << QString(120, u'W');
        QTest::newRow("a sensor with a right-to-left override")
            << "sensor" << QStringLiteral("12\u202E34-A\u202C");
        QTest::newRow("a station with a line break") << "station" << QStringLiteral("Пост\n1");
    }
    void storedIdentifiersShownSafely()
    {
        QFETCH(QString, field);
        QFETCH(QString, stored);
        Rig rig;
        Tightening t = rig.store.add(30, HistoryFixture::at(9));
        t.id = QUuid::createUuid();
        t.moment = HistoryFixture::at(10);
        (field == "station" ? t.stationName : t.sensorSerial) = stored;
        rig.store.put(t);
        rig.open();
        rig.window->resize(1000, 540);
        rig.show();

        const auto safe = [&](const QString& shown) {
            return shown.size() <= 65 && !shown.contains(u'\u202E') && !shown.contains(u'\n') &&
                   !shown.isEmpty() && stored.startsWith(shown.left(2));
        };
        const int column = field == "station" ? HistoryTableModel::Station : HistoryTableModel::Sensor;
        const QModelIndex cell = rig.window->model().index(0, column);
        QVERIFY2(safe(cell.data().toString()), qPrintable(cell.data().toString().left(100)));
        const QString tip = cell.data(Qt::ToolTipRole).toString();
        QVERIFY2(tip.startsWith(stored.left(2)) && !tip.contains(u'\u202E') && tip.size() < 3000,
                 qPrintable(tip.left(100)));
        if (stored.size() <= 64) // the whole of a short one in its tooltip, in visible characters
            QCOMPARE(QString(tip).remove(u'\n'), visibleIdentifier(stored));

        QComboBox* box = field == "station" ? rig.window->cbStation : rig.window->cbSensor;
        const int item = box->findData(stored);
        QVERIFY(item > 0);
        QVERIFY2(safe(box->itemText(item)), qPrintable(box->itemText(item).left(100)));
        QCOMPARE(box->itemData(item, Qt::ToolTipRole).toString(), tip);
        const QString detail = rig.window->Details->value(field == "station" ? "Пост" : "Датчик");
        QVERIFY2(safe(detail), qPrintable(detail.left(100)));

        QVERIFY2(rig.window->minimumSizeHint().width() <= 1000,
                 qPrintable(QString::number(rig.window->minimumSizeHint().width())));
        QCOMPARE(rig.window->width(), 1000);
        // The list keeps its columns: no long text squeezes it.
        QVERIFY2(rig.window->vwRows->width() >= 400,
                 qPrintable(QString::number(rig.window->vwRows->width())));
    }

    // The smallest window a 1024x600 screen leaves: every control of both pages whole and inside it.
    void everyControlReachableOnASmallScreen()
    {
        const LocaleScope ru{QLocale(QLocale::Russian, QLocale::Russia)};
        Rig rig;
        rig.store.add(25, HistoryFixture::at(9));
        rig.store.addCheck("A-12", HistoryFixture::at(10));
        rig.open();
        rig.window->resize(1000, 540);
        rig.show();
        QCOMPARE(rig.window->size(), QSize(1000, 540));
        for (int page = 0; page < rig.window->pcPages->count(); ++page) {
            rig.window->pcPages->setCurrentIndex(page);
            QCoreApplication::processEvents();
            const QWidget* shown = rig.window->pcPages->currentWidget();
            for (QWidget* w : shown->findChildren<QWidget*>()) {
                const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                                     qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QLineEdit*>(w) ||
                                     qobject_cast<QAbstractItemView*>(w);
                if (!control || !w->isVisible() || qobject_cast<QAbstractItemView*>(w->parentWidget()) ||
                    qobject_cast<QAbstractSpinBox*>(w->parentWidget()) ||
                    qobject_cast<QComboBox*>(w->parentWidget()))
                    continue;
                const QRect inWindow(w->mapTo(rig.window.get(), QPoint(0, 0)), w->size());
                const QString name =
                    w->objectName() + ' ' + w->metaObject()->className() + ' ' +
                    (qobject_cast<QAbstractButton*>(w) ? qobject_cast<QAbstractButton*>(w)->text()
                                                       : QString());
                QVERIFY2(rig.window->rect().contains(inWindow), qPrintable(name));
                const QSize need = qobject_cast<QAbstractButton*>(w) ? w->sizeHint() : w->minimumSizeHint();
                QVERIFY2(w->width() >= need.width() && w->height() >= need.height(), qPrintable(name));
            }
        }
    }

    // Every box the archive shows, on either page, belongs to the archive: it comes up over the archive
    // and never brings the station's window up over it.
    void boxesBelongToTheArchive()
    {
        Rig rig;
        rig.open();
        rig.window->bbOpenJournal->click(); // nothing to open: an error
        rig.window->bbExportCsv->click();   // nothing to export: a warning
        const int tighteningBoxes = int(rig.station.prompts.shown.size());
        QCOMPARE(tighteningBoxes, 2);

        WrenchCheckRecord check = sampleWrenchCheck("A-12", HistoryFixture::at(10));
        rig.store.putCheck(check);
        check.id = QUuid::createUuid();
        check.toolSerial = "B-7";
        check.certificate.clear();
        rig.store.putCheck(check);
        rig.window->showArchive();
        WrenchChecksPage* page = rig.window->Checks;
        page->vwChecks->setCurrentIndex(page->checks().index(page->checks().rowOf(check.id), 0));
        page->bbSaveCertificate->click(); // not stored: a warning
        page->vwChecks->setCurrentIndex(page->checks().index(0, 0));
        page->bbSaveCertificate->click(); // the file dialog, cancelled
        const QList<ScriptedPrompts::Shown>& shown = rig.station.prompts.shown;
        QCOMPARE(shown.size(), tighteningBoxes + 2);
        QCOMPARE(shown.last().kind, QStringLiteral("save"));
        for (int i = 0; i < shown.size(); ++i)
            QVERIFY2(shown[i].window == (i < tighteningBoxes ? static_cast<QObject*>(rig.window.get())
                                                             : static_cast<QObject*>(page)),
                     qPrintable(shown[i].kind + ": " + shown[i].text));
    }

    // A row edited by hand in the store (a peak beyond any torque) is left out of the journal and named;
    // the others open.
    void damagedRowLeftOutOfTheJournal()
    {
        Rig rig;
        rig.store.add(25, HistoryFixture::at(9));
        const Tightening damaged = rig.store.add(26, HistoryFixture::at(10));
        rig.store.add(27, HistoryFixture::at(11));
        QCOMPARE(sqlite3(rig.store.file,
                         "UPDATE tightening SET peak_value = 1e308, peak_text = '1e308' WHERE id = '" +
                             damaged.id.toString(QUuid::WithoutBraces) + "'"),
                 QString());
        rig.open();
        QCOMPARE(rig.opened(), 2);
        QCOMPARE(rig.journal(), (QStringList{"25.00", "27.00"}));
        QCOMPARE(rig.station.prompts.shown.size(), 1);
        const ScriptedPrompts::Shown& said = rig.station.prompts.shown.first();
        QCOMPARE(said.kind, QStringLiteral("warning"));
        QVERIFY2(said.text.contains(HistoryTableModel::momentText(HistoryFixture::at(10))),
                 qPrintable(said.text));
        QCOMPARE(said.window, static_cast<QObject*>(rig.window.get()));
    }
};
