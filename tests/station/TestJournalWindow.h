#pragma once

#include "charts/FrameRep.h"
#include "charts/FrameTrk.h"
#include "tests/export/XlsxReadBack.h"
#include "tests/station/StationFixture.h"
#include "tests/support/LocaleScope.h"

#include <QDir>
#include <QJsonObject>
#include <QTableView>
#include <QTest>

// The journal in the window: the grid, its statistics line, its chart, the report and the export.
class TestJournalWindow : public QObject
{
    Q_OBJECT

    static QByteArray readBytes(const QString& fileName)
    {
        QFile f(fileName);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void fill(TFrmTst& st, const QStringList& values)
    {
        for (const QString& v : values)
            st.station().journal().append(v);
    }

private slots:
    // The statistics line shows Cp and Cpk in the user's number format; the chart has a point a row.
    void statisticsLineAndChart_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("cp");
        QTest::addColumn<QString>("cpk");
        QTest::newRow("10..13") << QStringList{"10", "11", "12", "13"} << "1,033"
                                << "0,904";
        QTest::newRow("one row") << QStringList{"12"} << "-1,000"
                                 << "-1,000";
    }
    void statisticsLineAndChart()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, cp);
        QFETCH(QString, cpk);
        const LocaleScope ru(QLocale(QLocale::Russian, QLocale::Russia));
        StationFixture f;
        f.st->edLoBorder->setText("8");
        f.st->edHiBorder->setText("16");
        fill(*f.st, values);
        f.st->PCalcJournal();
        QCOMPARE(f.st->lbCp->text(), cp);
        QCOMPARE(f.st->lbCpk->text(), cpk);
        QCOMPARE(f.st->FrmRep1->pointCount(), values.size());
    }

    // The grid follows the journal to its newest row, whichever row the operator selected.
    void gridFollowsNewRows()
    {
        StationFixture f;
        QCOMPARE(f.st->vlEditor->model()->rowCount(), 1); // the empty journal's one empty row
        fill(*f.st, {"10", "11"});
        f.st->vlEditor->selectRow(0); // an earlier row selected does not change where rows go
        fill(*f.st, {"12"});
        QCOMPARE(f.st->vlEditor->model()->rowCount(), 3);
        QCOMPARE(f.st->vlEditor->currentIndex().row(), 2);
        QCOMPARE(f.st->vlEditor->model()->index(2, 1).data().toString(), QStringLiteral("12"));
    }

    void deleteLast()
    {
        const LocaleScope c(QLocale::c());
        StationFixture f;
        f.st->edLoBorder->setText("8");
        f.st->edHiBorder->setText("16");
        fill(*f.st, {"10", "12", "14"});
        f.st->FrmTrk1->PDrawGraph(QByteArray(8, '\0'), 0);
        f.st->station().Track.append(1.0f);
        f.st->sbDeleteLast->click();
        QCOMPARE(f.st->station().journal().size(), 2);
        QCOMPARE(f.st->lbCp->text(), QStringLiteral("0.943")); // rows 10 and 12
        QCOMPARE(f.st->FrmRep1->pointCount(), 2);
        QVERIFY(f.st->FrmTrk1->track().isEmpty());

        f.st->sbDeleteLast->click();
        f.st->sbDeleteLast->click(); // the only row: clear-all
        QCOMPARE(f.st->station().journal().size(), 0);
        QCOMPARE(f.st->vlEditor->model()->rowCount(), 1);
        QCOMPARE(f.st->lbCp->text(), QStringLiteral("-1.000"));
        QCOMPARE(f.st->FrmRep1->pointCount(), 0);
        f.st->sbDeleteLast->click(); // empty stays empty
        QCOMPARE(f.st->station().journal().size(), 0);
    }

    // Reset labels read "-1.000" with a full stop whatever the locale; computed ones follow the locale.
    void clearAllResetsLabelsLiterally()
    {
        const LocaleScope ru(QLocale(QLocale::Russian, QLocale::Russia));
        StationFixture f;
        fill(*f.st, {"20", "22"});
        f.st->edLoBorder->setText("8");
        f.st->edHiBorder->setText("16");
        f.st->PCalcJournal();
        QCOMPARE(f.st->lbCp->text(), QStringLiteral("0,943"));
        f.st->sbClearAll->click();
        QCOMPARE(f.st->lbCp->text(), QStringLiteral("-1.000"));
        QCOMPARE(f.st->lbCpk->text(), QStringLiteral("-1.000"));
        QVERIFY(f.st->FrmRep1->linePositions().isEmpty());
    }

    void enterWithEmptyJournalChangesNothing()
    {
        StationFixture f;
        f.st->lbCp->setText("x");
        QTest::keyClick(f.st->edHiBorder, Qt::Key_Return);
        QCOMPARE(f.st->lbCp->text(), QStringLiteral("x"));
        QVERIFY(f.st->FrmRep1->linePositions().isEmpty());
        QVERIFY(f.prompts.shown.isEmpty());
    }

    // A limit or a row that does not read ends the refresh in the error box; the labels stay.
    void conversionErrorsLeaveLabels_data()
    {
        QTest::addColumn<QString>("hi");
        QTest::addColumn<QString>("badRow");
        QTest::newRow("limit") << "1б"
                               << "";
        QTest::newRow("row") << "16"
                             << "12x";
    }
    void conversionErrorsLeaveLabels()
    {
        QFETCH(QString, hi);
        QFETCH(QString, badRow);
        const LocaleScope c(QLocale::c());
        StationFixture f;
        f.st->edLoBorder->setText("8");
        f.st->edHiBorder->setText("16");
        fill(*f.st, {"10", "12"});
        f.st->PCalcJournal();
        const QString cp = f.st->lbCp->text();
        f.st->edHiBorder->setText(hi);
        fill(*f.st, {"14"});
        if (!badRow.isEmpty())
            fill(*f.st, {badRow, "15"});
        QTest::keyClick(f.st->edHiBorder, Qt::Key_Return);
        QCOMPARE(f.prompts.shown.size(), 1);
        QVERIFY(f.prompts.shown[0].text.contains(badRow.isEmpty() ? hi : badRow));
        QCOMPARE(f.st->lbCp->text(), cp);
        // A limit fails before the redraw; a bad row leaves the chart drawn up to it.
        QCOMPARE(f.st->FrmRep1->pointCount(), badRow.isEmpty() ? 2 : 3);
    }

    // The station's side of the report: nothing to report, a cancelled title, the typed title, and the
    // loaded file's name and date in the loaded-journal view.
    void reportRequest()
    {
        const LocaleScope c(QLocale::c());
        StationFixture f;
        int previews = 0;
        f.st->FrmRep1->showPreview = [&](const auto&) { ++previews; };
        f.st->sbReport->click();
        QCOMPARE(f.prompts.texts(), QStringList{"Для построения отчёта нет данных"});

        fill(*f.st, {"10", "12"});
        f.prompts.answers = {QString()}; // cancel the title box
        f.st->sbReport->click();
        QCOMPARE(f.prompts.shown.last().kind, QStringLiteral("text"));
        QCOMPARE(f.prompts.shown.last().text, QStringLiteral("Заголовок отчёта"));
        QCOMPARE(f.prompts.lastPrompt, QStringLiteral("Введите заголовок отчета"));
        QCOMPARE(previews, 0);

        f.prompts.answers = {QStringLiteral("Смена 2")};
        f.st->sbReport->click();
        QCOMPARE(previews, 1);
        QCOMPARE(f.st->FrmRep1->Title, QStringLiteral("Смена 2"));
        QCOMPARE(f.st->FrmRep1->LimL, 20.0);
        QCOMPARE(f.st->FrmRep1->EdzmText, QStringLiteral("Нм"));

        const QString file = f.dir.filePath("Torque_report_2024-05-17-14-03-09.torq");
        f.st->PSaveJournal(file, QDateTime(QDate(2024, 5, 17), QTime(14, 3, 9)));
        f.prompts.answers = {file};
        f.st->sbReportLoad->click();
        const int asked = int(f.prompts.shown.size());
        f.st->sbReport->click();
        QCOMPARE(int(f.prompts.shown.size()), asked); // no title box in the loaded view
        QCOMPARE(previews, 2);
        QCOMPARE(f.st->FrmRep1->Title, QStringLiteral("Torque_report_2024-05-17-14-03-09"));
        QCOMPARE(f.st->FrmRep1->RepDate, QDateTime(QDate(2024, 5, 17), QTime(14, 3, 9)));
    }

    // With a spreadsheet program the export button fills a new workbook in it with the grid's rows.
    void spreadsheetExport()
    {
        StationFixture f;
        QVERIFY(f.st->sbReportSaveXLS->isEnabled());
        QCOMPARE(f.st->sbReportSaveXLS->toolTip(), QStringLiteral("Сохранить данные журнала в книгу Excel"));
        fill(*f.st, {"12.3456", "7"});
        f.st->sbReportSaveXLS->click();
        QVERIFY(f.prompts.shown.isEmpty());
        QCOMPARE(f.spreadsheet->created(), 1);
        QVERIFY(f.spreadsheet->callLines().join('\n').contains("12.35"));
    }

    // Without one the button stays usable, says so in its hint, and saves the workbook to a file the
    // operator chooses, which a spreadsheet program then reads. Cancelling writes nothing; a program
    // registered later is used again.
    void spreadsheetWithoutProgramSavesFile()
    {
        const LocaleScope c(QLocale::c());
        StationFixture f;
        f.spreadsheet->registered = false;
        f.st->PInit();
        QVERIFY(f.st->sbReportSaveXLS->isEnabled());
        const QString fileHint =
            QStringLiteral("Сохранить данные журнала в файл книги Excel (.xlsx); программа "
                           "для электронных таблиц не обнаружена");
        QCOMPARE(f.st->sbReportSaveXLS->toolTip(), fileHint);

        f.st->sbReportSaveXLS->click();
        QCOMPARE(f.prompts.texts(), QStringList{"Для сохранения журнала нет данных"});
        QCOMPARE(f.prompts.shown.size(), 1); // no file dialog for an empty journal
        f.prompts.shown.clear();

        fill(*f.st, {"12.3456", "7"});
        f.prompts.answers = {QString()};
        f.st->sbReportSaveXLS->click();
        QCOMPARE(f.prompts.shown.size(), 1); // the dialog, cancelled
        QVERIFY(QDir(f.dir.path()).entryList({"*.xlsx"}).isEmpty());

        const QString file = f.dir.filePath("journal.xlsx");
        f.prompts.shown.clear();
        f.prompts.answers = {file};
        f.st->sbReportSaveXLS->click();
        const FileDialogSpec& d = f.prompts.lastFileDialog;
        QCOMPARE(d.defaultSuffix, QStringLiteral("xlsx"));
        QVERIFY(d.filters.first().endsWith(QStringLiteral("(*.xlsx)")));
        QVERIFY2(d.fileName.startsWith("Torque_report_") && d.fileName.endsWith(".xlsx"),
                 qPrintable(d.fileName));
        QVERIFY(d.confirmOverwrite);
        QCOMPARE(f.prompts.texts(), QStringList{"Данные журнала сохранены в книге Excel: " + file});
        QCOMPARE(f.spreadsheet->created(), 0);
        const XlsxReadBack read = readXlsx(file);
        if (read.skip.isEmpty()) {
            QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
            const QJsonObject cells = read.content["cells"].toObject();
            QCOMPARE(cells["A1"].toObject()["value"].toString(), QStringLiteral("Единица измерения"));
            QCOMPARE(cells["B9"].toObject()["value"].toDouble(), 12.35);
            QCOMPARE(cells["B10"].toObject()["value"].toDouble(), 7.0);
        } else {
            QVERIFY(readBytes(file).startsWith("PK")); // at least a zip archive
        }

        f.spreadsheet->registered = true;
        f.prompts.shown.clear();
        f.st->sbReportSaveXLS->click();
        QVERIFY(f.prompts.shown.isEmpty());
        QCOMPARE(f.spreadsheet->created(), 1);
        QCOMPARE(f.st->sbReportSaveXLS->toolTip(), QStringLiteral("Сохранить данные журнала в книгу Excel"));
    }
};
