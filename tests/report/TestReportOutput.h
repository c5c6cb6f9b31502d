#pragma once

#include "charts/report/ReportPainter.h"
#include "charts/report/ReportPreview.h"
#include "common/Errors.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/support/ScriptedPrompts.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

// The prepared journal report on paper: painted pages, PDF files, the printer, and the preview.
class TestReportOutput : public QObject
{
    Q_OBJECT

    // The stored journal template filled like the design's example: three rows 10, 12, 14 within 8
    // and 16, two pages. The values come from a fixture here; what the frame answers is tested with
    // the frame.
    static zetra::report::PreparedReport example()
    {
        QFile stored(QStringLiteral(":/report/journal_report.xml"));
        if (!stored.open(QIODevice::ReadOnly))
            return {};
        zetra::report::Report rep;
        zetra::report::ReportDataset rows;
        rows.recordCount = 3;
        rep.ReportXML = stored.readAll();
        rep.addDataset(QStringLiteral("UDS"), &rows);
        const QHash<QString, QVariant> values{
            {"MY_TITLE", "Партия 7"}, {"MY_DATE", "17-05-2024"}, {"MY_TIME", "14:03:09"}, {"MY_NORM", 20.39},
            {"MY_CP", 2.0 / 3},       {"MY_CPK", 2.0 / 3},       {"MY_KOLV", 3},          {"MY_LIML", 8.0},
            {"MY_LIMH", 16.0},        {"MY_EDZM", "Нм"},         {"MY_NOTE", QString()}};
        rep.OnGetValue = [&](const QString& name, QVariant& value) {
            if (values.contains(name))
                value = values.value(name);
            else if (name == QLatin1String("RNUM"))
                value = QString::number(rows.recNo + 1);
            else if (name == QLatin1String("RVAL"))
                value = QString::number(10 + 2 * rows.recNo);
            else if (name == QLatin1String("RTXT"))
                value = QStringLiteral("OK");
        };
        rep.loadTemplate();
        QImage chart(640, 464, QImage::Format_RGB32);
        chart.fill(Qt::blue);
        rep.findObject(QStringLiteral("Diag"))->picture = chart;
        return rep.prepare();
    }

    // A page painted at one pixel per layout unit.
    static QImage painted(const zetra::report::PreparedReport& r, int page)
    {
        const QSize size = r.pageSizeUnits.toSize();
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        zetra::report::paintPage(p, r, page, QRectF(QPointF(0, 0), r.pageSizeUnits));
        return image;
    }

    // The colour of a point of a page item, at an offset from its box's top-left corner.
    static QColor at(const QImage& image, const zetra::report::PageItem* item, double dx, double dy)
    {
        return image.pixelColor(QPointF(item->box.left() + dx, item->box.top() + dy).toPoint());
    }

private slots:
    // The bars and boxes land where the page model puts them.
    void paintsThePageModel()
    {
        const auto r = example();
        QCOMPARE(r.pageSizeUnits,
                 QSizeF(595.0 * 96 / 72, 842.0 * 96 / 72)); // 595 x 842 points at 96 per inch
        const QImage first = painted(r, 0);
        QCOMPARE(at(first, reporttest::itemOf(r.pages[0], "Memo3"), 630, 13), QColor(0, 255, 0));
        QCOMPARE(at(first, reporttest::itemOf(r.pages[0], "Memo2"), 5, 45), QColor(255, 128, 64));
        QCOMPARE(at(first, reporttest::itemOf(r.pages[0], "Memo6"), 630, 13), QColor(255, 255, 0));
        // The chart picture fills its box, corner to corner.
        const auto* diag = reporttest::itemOf(r.pages[0], "Diag");
        QCOMPARE(at(first, diag, 2, 2), QColor(Qt::blue));
        QCOMPARE(at(first, diag, 637, 461), QColor(Qt::blue));
        QCOMPARE(at(first, diag, 320, 470), QColor(Qt::white));
        const QImage second = painted(r, 1);
        const auto bars = r.pages[1].itemsNamed("Memo18");
        QCOMPARE(at(second, bars[0], 440, 9), QColor(0xD2, 0xD2, 0xD2));
        QCOMPARE(at(second, bars[1], 440, 9), QColor(Qt::white));
        QCOMPARE(at(second, bars[2], 440, 9), QColor(0xD2, 0xD2, 0xD2));
        // The footer's line over its top edge, and its text below it.
        const auto* footer = reporttest::itemOf(r.pages[1], "Memo20");
        int darkest = 255; // the line falls between pixel rows and is spread over them
        for (int dy = -1; dy <= 1; ++dy)
            darkest = std::min(darkest, at(second, footer, 300, dy).lightness());
        QVERIFY(darkest < 100);
        QCOMPARE(at(second, footer, 300, -4), QColor(Qt::white));
        bool ink = false;
        for (int x = 0; x < 60; ++x)
            ink = ink || at(second, footer, x, 10).lightness() < 128;
        QVERIFY(ink);
    }

    void pdf()
    {
        const auto r = example();
        QTemporaryDir dir;
        const QString file = dir.filePath("report.pdf");
        zetra::report::writePdf(r, file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(5) == "%PDF-");
        if (reporttest::pdfPageCount(file) < 0)
            QSKIP("poppler-utils are not installed");
        QCOMPARE(reporttest::pdfPageCount(file), 2);
        // The texts are real text in the file, with their Cyrillic letters.
        const QString text = reporttest::poppler("pdftotext", {"-layout", file, "-"});
        for (const char* s : {"стр. 1 из 2", "стр. 2 из 2", "0,6666667", "Количество измерений", "Отчет",
                              "Партия 7", "Дата: 17-05-2024"})
            QVERIFY2(text.contains(QString::fromUtf8(s)), s);
        const QString paper = reporttest::poppler("pdfinfo", {file});
        QVERIFY2(paper.contains("(A4)"), qPrintable(paper));
    }

    void pdfThatCannotBeWritten()
    {
        const auto r = example();
        QTemporaryDir dir;
        const QString file = dir.filePath("missing/report.pdf");
        QVERIFY_THROWS_EXCEPTION(InOutError, zetra::report::writePdf(r, file));
        QVERIFY(!QFile::exists(file));
    }

    // The printer's page range is honoured.
    void printsARange()
    {
        const auto r = example();
        QTemporaryDir dir;
        const QString file = dir.filePath("printed.pdf");
        QPrinter printer(QPrinter::HighResolution);
        zetra::report::setUpPrinter(printer, r);
        QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 2);
        zetra::report::printReport(r, printer);
        if (reporttest::pdfPageCount(file) < 0)
            QSKIP("poppler-utils are not installed");
        QCOMPARE(reporttest::pdfPageCount(file), 1);
        const QString text = reporttest::poppler("pdftotext", {file, "-"});
        QVERIFY(text.contains(QStringLiteral("стр. 2 из 2")));
        QVERIFY(!text.contains(QStringLiteral("стр. 1 из 2")));
    }

    void previewNavigation()
    {
        ScriptedPrompts prompts;
        zetra::report::ReportPreview preview(example(), prompts);
        QCOMPARE(preview.pageCount(), 2);
        QCOMPARE(preview.currentPage(), 0);
        QVERIFY(!preview.actPrevious->isEnabled());
        QVERIFY(preview.actNext->isEnabled());
        preview.actNext->trigger();
        QCOMPARE(preview.currentPage(), 1);
        QVERIFY(!preview.actNext->isEnabled());
        QVERIFY(!preview.actLast->isEnabled());
        preview.nextPage(); // past the end: stays
        QCOMPARE(preview.currentPage(), 1);
        preview.actFirst->trigger();
        QCOMPARE(preview.currentPage(), 0);
        preview.setCurrentPage(-5);
        QCOMPARE(preview.currentPage(), 0);
        preview.actLast->trigger();
        QCOMPARE(preview.currentPage(), 1);
    }

    void previewZoom()
    {
        ScriptedPrompts prompts;
        zetra::report::ReportPreview preview(example(), prompts);
        QCOMPARE(preview.zoomMode(), zetra::report::ReportPreview::ZoomMode::PageWidth);
        preview.setZoom(1.0);
        preview.actZoomIn->trigger();
        QCOMPARE(preview.zoom(), 1.25);
        preview.actZoomOut->trigger();
        preview.actZoomOut->trigger();
        QCOMPARE(preview.zoom(), 0.75);
        preview.setZoom(100);
        QCOMPARE(preview.zoom(), 4.0);
        QVERIFY(!preview.actZoomIn->isEnabled());
        preview.setZoom(0.01);
        QCOMPARE(preview.zoom(), 0.25);
        QVERIFY(!preview.actZoomOut->isEnabled());
        // A zoom between the steps goes to the next step either way.
        preview.setZoom(1.1);
        preview.zoomIn();
        QCOMPARE(preview.zoom(), 1.25);
        preview.setZoom(1.1);
        preview.zoomOut();
        QCOMPARE(preview.zoom(), 1.0);
        preview.fitPage();
        QCOMPARE(preview.zoomMode(), zetra::report::ReportPreview::ZoomMode::WholePage);
        QVERIFY(preview.zoom() > 0);
    }

    void previewSavesPdf()
    {
        QTemporaryDir dir;
        ScriptedPrompts prompts;
        auto r = example();
        r.name = QStringLiteral("Отчет 5/6: итог");
        zetra::report::ReportPreview preview(r, prompts);
        const QString file = dir.filePath("saved.pdf");
        prompts.answers << file;
        preview.actSavePdf->trigger();
        QCOMPARE(prompts.lastFileDialog.defaultSuffix, QStringLiteral("pdf"));
        // The document's name, without what a file name cannot hold.
        QCOMPARE(prompts.lastFileDialog.fileName, QStringLiteral("Отчет 5_6_ итог.pdf"));
        QVERIFY(prompts.texts().isEmpty());
        QVERIFY(QFile::exists(file));
        const int pages = reporttest::pdfPageCount(file);
        QVERIFY(pages == 2 || pages == -1);

        // Cancelled: nothing written, nothing said.
        const QString cancelled = dir.filePath("cancelled.pdf");
        preview.actSavePdf->trigger(); // no answer left: cancel
        QVERIFY(!QFile::exists(cancelled));
        QVERIFY(prompts.texts().isEmpty());

        // A folder that is not there: the error box, and the preview stays usable.
        prompts.answers << dir.filePath("missing/saved.pdf");
        preview.actSavePdf->trigger();
        QCOMPARE(prompts.texts().size(), 1);
        QVERIFY(prompts.texts()[0].contains(QStringLiteral("missing/saved.pdf")));
        preview.nextPage();
        QCOMPARE(preview.currentPage(), 1);
    }
};
