#pragma once

#include "charts/FrameRep.h"
#include "charts/report/ReportPainter.h"
#include "common/Errors.h"
#include "tests/charts/ChartsTestSupport.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/support/LocaleScope.h"
#include "tests/support/ScriptedPrompts.h"

#include <QChart>
#include <QChartView>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace journaltest {

// Journal rows numbered from 1 with these value texts.
inline JournalRows journalRows(const QStringList& values)
{
    JournalRows out;
    for (int i = 0; i < values.size(); ++i)
        out.append({QString::number(i + 1), values[i]});
    return out;
}

// n value texts, all within the limits 8 and 16 (whole numbers read the same in every locale).
inline QStringList countingValues(int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << QString::number(10 + i % 7);
    return out;
}

} // namespace journaltest

// The journal report of the chart frame: what the prepared pages show for a journal, and how a
// report that cannot be prepared ends.
class TestJournalReport : public QObject
{
    Q_OBJECT

    // A frame whose preview only keeps what it was given.
    struct Rig
    {
        ScriptedPrompts prompts;
        TFrmRep rep{prompts};
        std::optional<zetra::report::PreparedReport> shown;
        int previews = 0;

        Rig()
        {
            rep.showPreview = [this](const zetra::report::PreparedReport& r) {
                shown = r;
                ++previews;
            };
        }

        void report(const QStringList& values, double lo = 8, double hi = 16,
                    const QString& title = "Партия 7", float nominal = 20, bool nm = true,
                    const QDateTime& date = QDateTime(QDate(2024, 5, 17), QTime(14, 3, 9)))
        {
            const JournalRows rows = journaltest::journalRows(values);
            rep.PShowReport(rows, journalFigures(rows, lo, hi), title, lo, hi, nominal, date, nm);
        }
        const zetra::report::Page& page(int i) const { return shown->pages[i]; }
    };

private slots:
    // The journal of the design's example under both decimal separators.
    void threeRows_data()
    {
        QTest::addColumn<QLocale>("locale");
        for (const auto& [name, locale] : separatorLocales())
            QTest::newRow(name) << locale;
    }
    void threeRows()
    {
        QFETCH(QLocale, locale);
        const LocaleScope scope(locale);
        Rig rig;
        rig.report({"10", "12", "14"});
        QVERIFY(rig.prompts.texts().isEmpty());
        QCOMPARE(rig.previews, 1);
        QCOMPARE(rig.shown->pages.size(), 2);
        QCOMPARE(rig.shown->name, QStringLiteral("Отчет Партия 7")); // the PDF file's proposed name

        const auto& first = rig.page(0);
        // Cp = Cpk = 8 / (6 * 2) and (12 - 8) / (3 * 2) = 2/3; the pattern's comma whatever the locale.
        QCOMPARE(first.textOf("Memo9"), QStringLiteral("0,6666667"));
        QCOMPARE(first.textOf("Memo10"), QStringLiteral("0,6666667"));
        QCOMPARE(first.textOf("Memo14"), QStringLiteral("3"));
        QCOMPARE(first.textOf("Memo8"), QStringLiteral("8"));
        QCOMPARE(first.textOf("Memo15"), QStringLiteral("16"));
        // Each limit is followed by the unit on the same bar.
        for (const auto& [value, unit] : {std::pair{"Memo8", "Memo16"}, std::pair{"Memo15", "Memo17"}}) {
            const auto* v = reporttest::itemOf(first, value);
            const auto* u = reporttest::itemOf(first, unit);
            QCOMPARE(u->shownText(), QStringLiteral("Нм"));
            QCOMPARE(u->box.top(), v->box.top());
            QVERIFY(u->box.left() >= v->box.right());
        }
        QCOMPARE(first.textOf("Memo5"), QStringLiteral("Нм"));
        QCOMPARE(first.textOf("Memo4"), QStringLiteral("20"));
        QCOMPARE(first.textOf("Memo2"), QStringLiteral("Отчет\nПартия 7"));
        QCOMPARE(first.textOf("Memo3"), QStringLiteral(" Предельный момент "));
        QCOMPARE(first.itemsNamed("Memo19").size(), 0); // the rows begin on page 2

        const auto& second = rig.page(1);
        QCOMPARE(second.itemsNamed("Memo1").size(), 0);
        QStringList numbers, values, verdicts;
        for (const auto* i : second.itemsNamed("Memo19"))
            numbers << i->shownText();
        for (const auto* i : second.itemsNamed("Memo21"))
            values << i->shownText();
        for (const auto* i : second.itemsNamed("Memo22"))
            verdicts << i->shownText();
        QCOMPARE(numbers, (QStringList{"1", "2", "3"}));
        QCOMPARE(values, (QStringList{"10", "12", "14"}));
        QCOMPARE(verdicts, (QStringList{"OK", "OK", "OK"}));
        const auto bars = second.itemsNamed("Memo18");
        QCOMPARE(bars.size(), 3);
        QCOMPARE(bars[0]->fill, QColor(0xD2, 0xD2, 0xD2));
        QVERIFY(!bars[1]->fill.isValid());
        QCOMPARE(bars[2]->fill, QColor(0xD2, 0xD2, 0xD2));
        // The values are right-aligned in their column: their right ends line up.
        const auto rightEnd = [](const zetra::report::PageItem* i) {
            return i->lines[0].baseline.x() + i->lines[0].width;
        };
        const auto cells = second.itemsNamed("Memo21");
        QVERIFY(qAbs(rightEnd(cells[0]) - rightEnd(cells[2])) < 1e-6);
        QVERIFY(qAbs(rightEnd(cells[0]) - (cells[0]->box.right() - 2)) < 1e-6);

        QCOMPARE(reporttest::textsOf(*rig.shown, "Memo20"), (QStringList{"стр. 1 из 2", "стр. 2 из 2"}));
        const auto* line = reporttest::itemOf(rig.page(1), "Memo20");
        QCOMPARE(line->frame.edges, Qt::Edges(Qt::TopEdge));
    }

    void verdicts_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("on the lower limit") << "8"
                                            << "OK";
        QTest::newRow("on the upper limit") << "16"
                                            << "OK";
        QTest::newRow("inside, with decimals") << "12.5"
                                               << "OK";
        QTest::newRow("below") << "7.99"
                               << "вне допуска";
        QTest::newRow("above") << "16.01"
                               << "вне допуска";
        QTest::newRow("negative") << "-3"
                                  << "вне допуска";
    }
    void verdicts()
    {
        QFETCH(QString, value);
        QFETCH(QString, verdict);
        for (const auto& [name, locale] : separatorLocales()) {
            const LocaleScope scope(locale);
            Rig rig;
            const QString text = inLocale(value, locale);
            rig.report({text}, 8, 16, "t", 20, false);
            QCOMPARE(rig.page(1).textOf("Memo22"), verdict);
            QCOMPARE(rig.page(1).textOf("Memo21"), text); // the journal's text as it is
            QCOMPARE(rig.page(0).textOf("Memo16"), QStringLiteral("кгсм"));
        }
    }

    void oneRow()
    {
        for (const auto& [name, locale] : separatorLocales()) {
            const LocaleScope scope(locale);
            Rig rig;
            rig.report({"12"});
            // No spread: Cp and Cpk are undefined, -1.
            QCOMPARE(rig.page(0).textOf("Memo9"), QStringLiteral("-1,0000000"));
            QCOMPARE(rig.page(0).textOf("Memo10"), QStringLiteral("-1,0000000"));
            QCOMPARE(rig.page(0).textOf("Memo14"), QStringLiteral("1"));
            QCOMPARE(reporttest::textsOf(*rig.shown, "Memo20"), (QStringList{"стр. 1 из 2", "стр. 2 из 2"}));
        }
    }

    void titles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << "" << QStringList{"Отчет", ""};
        QTest::newRow("typed") << "Смена 2" << QStringList{"Отчет", "Смена 2"};
        QTest::newRow("brackets are text") << "[MY_CP] [PAGE#]" << QStringList{"Отчет", "[MY_CP] [PAGE#]"};
    }
    void titles()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, lines);
        Rig rig;
        rig.report({"10", "12"}, 8, 16, title);
        const auto* box = reporttest::itemOf(rig.page(0), "Memo2");
        QStringList shown;
        for (const auto& l : box->lines)
            shown << l.text;
        QCOMPARE(shown, lines);
        QCOMPARE(box->fill, QColor(255, 128, 64));
        QCOMPARE(box->box, QRectF(74, 36 + 25, 640, 50)); // two lines fit the designed box
    }

    // A title too long for one line makes the orange box grow and pushes what is below it down,
    // so nothing overlaps.
    void longTitle()
    {
        Rig rig;
        const QString title =
            QString(QStringLiteral("Очень длинный заголовок отчета ")).repeated(8).trimmed();
        rig.report({"10", "12"}, 8, 16, title);
        const auto& page = rig.page(0);
        const auto* box = reporttest::itemOf(page, "Memo2");
        QVERIFY(box->lines.size() >= 4);
        QCOMPARE(box->shownText().mid(6).replace(u'\n', u' '), title);
        const double growth = box->box.height() - 50;
        QVERIFY(growth > 0);
        QVERIFY(qAbs(reporttest::itemOf(page, "Memo3")->box.top() - (36 + 85 + growth)) < 1e-6);
        QVERIFY(qAbs(reporttest::itemOf(page, "Memo20")->box.top() -
                     (reporttest::a4HeightUnits() - 36 - 22 + 2)) < 1e-6);
        QVERIFY(reporttest::itemOf(page, "Memo3")->box.top() >= box->box.bottom());
    }

    void dateAndTime()
    {
        Rig rig;
        rig.report({"10"});
        QCOMPARE(rig.page(0).textOf("Memo1"), QStringLiteral("Дата: 17-05-2024          Время: 14:03:09"));
    }

    void nominal_data()
    {
        QTest::addColumn<float>("nominal");
        QTest::addColumn<QString>("shown");
        QTest::newRow("two decimals") << 20.394f << "20.39";
        QTest::newRow("tie to the even neighbour") << 0.125f << "0.12"; // 0.125 is exact in binary
        QTest::newRow("whole") << 500.0f << "500";
        QTest::newRow("kgf·m") << 2.0394f << "2.04";
    }
    void nominal()
    {
        QFETCH(float, nominal);
        QFETCH(QString, shown);
        for (const auto& [name, locale] : separatorLocales()) {
            const LocaleScope scope(locale);
            Rig rig;
            rig.report({"10"}, 8, 16, "t", nominal);
            QCOMPARE(rig.page(0).textOf("Memo4"), inLocale(shown, locale));
        }
    }

    void manyRows()
    {
        Rig rig;
        rig.report(journaltest::countingValues(200));
        const auto& pages = rig.shown->pages;
        QVERIFY(pages.size() > 3);
        const double footerTop = reporttest::itemOf(pages[0], "Memo20")->box.top() - 2;
        QStringList numbers;
        int line = 0;
        for (const auto& page : pages) {
            QCOMPARE(page.textOf("Memo20"),
                     QStringLiteral("стр. %1 из %2").arg(page.number).arg(pages.size()));
            if (page.number > 1)
                QVERIFY(!page.itemsNamed("Memo19").isEmpty()); // no empty page between
            for (const auto* bar : page.itemsNamed("Memo18")) {
                ++line;
                QCOMPARE(bar->fill.isValid(), line % 2 == 1); // odd lines over the whole report
                QVERIFY(bar->box.bottom() <= footerTop);
            }
            for (const auto* n : page.itemsNamed("Memo19"))
                numbers << n->shownText();
        }
        QStringList expected;
        for (int i = 1; i <= 200; ++i)
            expected << QString::number(i);
        QCOMPARE(numbers, expected);
    }

    // The chart goes into "Diag" as a picture stretched over the box, drawn with the box's proportions
    // so the stretch does not distort it, and finely enough for paper (at least 200 pixels to the inch
    // of the box's 1/96-inch units), whatever size the frame has on the screen or when it is hidden.
    // The frame on the screen keeps its own layout.
    void chartPicture_data()
    {
        QTest::addColumn<QSize>("onScreen");
        QTest::newRow("hidden") << QSize();
        QTest::newRow("station panel") << QSize(596, 469);
        QTest::newRow("wide and low") << QSize(1200, 300);
    }
    void chartPicture()
    {
        QFETCH(QSize, onScreen);
        Rig rig;
        if (onScreen.isValid()) {
            rig.rep.resize(onScreen);
            rig.rep.show();
            QVERIFY(QTest::qWaitForWindowExposed(&rig.rep));
        }
        const QRectF plotBefore = rig.rep.Chart->chart()->plotArea();
        rig.report({"10", "12", "20"});
        const auto* diag = reporttest::itemOf(rig.page(0), "Diag");
        QVERIFY(diag);
        QCOMPARE(diag->kind, zetra::report::ItemKind::Picture);
        QCOMPARE(diag->box, QRectF(74, 36 + 133, 640, 464));
        QVERIFY(!diag->keepAspect);
        const QImage picture = diag->picture.convertToFormat(QImage::Format_RGB32);
        const double heightForWidth = picture.width() * diag->box.height() / diag->box.width();
        QVERIFY2(qAbs(heightForWidth - picture.height()) <= 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(picture.width()).arg(picture.height())));
        QVERIFY(picture.width() >= diag->box.width() / 96 * 200);
        if (onScreen.isValid())
            QCOMPARE(rig.rep.Chart->chart()->plotArea(), plotBefore);
        // The points are there: green ones inside the band and a red one (20) outside it.
        bool green = false, red = false;
        for (int y = 0; y < picture.height(); y += 2)
            for (int x = 0; x < picture.width(); x += 2) {
                const QRgb c = picture.pixel(x, y);
                green = green || (qRed(c) < 40 && qGreen(c) > 100 && qGreen(c) < 160 && qBlue(c) < 40);
                red = red || (qRed(c) > 200 && qGreen(c) < 50 && qBlue(c) < 50);
            }
        QVERIFY(green);
        QVERIFY(red);
    }

    // The report of a journal of 30 rows written as a PDF file: its texts read back, and its one image,
    // the chart, has the picture box's proportions on the page.
    void journalReportPdf()
    {
        const LocaleScope ru(QLocale(QLocale::Russian, QLocale::Russia));
        Rig rig;
        rig.rep.resize(596, 469);
        rig.rep.show();
        QStringList values = journaltest::countingValues(30);
        values[17] = QStringLiteral("17,5");
        rig.report(values);
        QVERIFY(rig.shown);
        QTemporaryDir dir;
        const QString file = dir.filePath("journal.pdf");
        zetra::report::writePdf(*rig.shown, file);
        if (reporttest::pdfPageCount(file) < 0)
            QSKIP("poppler-utils are not installed");
        QCOMPARE(reporttest::pdfPageCount(file), 2);
        const QString text = reporttest::poppler("pdftotext", {"-layout", file, "-"});
        for (const QString& s : {QStringLiteral("Количество измерений"), QStringLiteral("стр. 2 из 2"),
                                 QStringLiteral("вне допуска"), QStringLiteral("17,5")})
            QVERIFY2(text.contains(s), qPrintable(s));

        // "page num type width height ..." and a dashed line, then one line per image.
        const QStringList lines =
            reporttest::poppler("pdfimages", {"-list", file}).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        const QStringList image = lines[2].simplified().split(u' ');
        const QStringList head = lines[0].simplified().split(u' ');
        const int width = image[head.indexOf("width")].toInt();
        const int height = image[head.indexOf("height")].toInt();
        QVERIFY2(qAbs(width * 464.0 / 640.0 - height) <= 1, qPrintable(lines[2]));
        QVERIFY2(image[head.indexOf("x-ppi")].toInt() >= 200, qPrintable(lines[2]));
        QCOMPARE(image[head.indexOf("x-ppi")], image[head.indexOf("y-ppi")]);
    }

    // Every report redraws the chart with its own limits first, and its inputs stay set after it.
    void redrawsAndKeepsInputs()
    {
        Rig rig;
        rig.rep.PDrawJournal(journaltest::journalRows({"1", "2"}), 0, 3);
        rig.report({"10", "12", "14"}, 8, 16, "Итог", 20, false);
        QCOMPARE(rig.rep.pointCount(), 3);
        QCOMPARE(rig.rep.linePositions(), (QList<double>{8, 16, 12}));
        QVERIFY(qAbs(rig.rep.Cp - 2.0 / 3) < 1e-12);
        QCOMPARE(rig.rep.Title, QStringLiteral("Итог"));
        QCOMPARE(rig.rep.Journal, journaltest::journalRows({"10", "12", "14"}));
        QCOMPARE(rig.rep.LimL, 8.0);
        QCOMPARE(rig.rep.LimH, 16.0);
        QCOMPARE(rig.rep.Norm, 20.0);
        QCOMPARE(rig.rep.EdzmText, QStringLiteral("кгсм"));
        QCOMPARE(rig.rep.UDS.recordCount, 3);
    }

    void unpreparable_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("not a template") << QByteArray("<report");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("no Diag") << reporttest::templateWith(
            "<band name=\"T\" kind=\"reportTitle\" top=\"0\" height=\"20\"/>");
        QTest::newRow("Diag is a text") << reporttest::templateWith(
            "<band name=\"T\" kind=\"reportTitle\" top=\"0\" height=\"20\">"
            "<memo name=\"Diag\" left=\"0\" top=\"0\" width=\"10\" height=\"10\"/></band>");
        QTest::newRow("unknown variable") << reporttest::templateWith(
            "<band name=\"T\" kind=\"reportTitle\" top=\"0\" height=\"20\">"
            "<picture name=\"Diag\" left=\"0\" top=\"0\" width=\"10\" height=\"10\"/>"
            "<memo name=\"M\" left=\"0\" top=\"0\" width=\"10\" height=\"10\" "
            "text=\"[MY_NOTHING]\"/></band>");
        QTest::newRow("unknown dataset") << reporttest::templateWith(
            "<band name=\"T\" kind=\"reportTitle\" top=\"0\" height=\"20\">"
            "<picture name=\"Diag\" left=\"0\" top=\"0\" width=\"10\" height=\"10\"/></band>"
            "<band name=\"D\" kind=\"masterData\" dataset=\"Rows\" top=\"0\" height=\"20\"/>");
    }
    void unpreparable()
    {
        QFETCH(QByteArray, xml);
        Rig rig;
        rig.rep.Rep->ReportXML = xml;
        rig.report({"10", "12", "14"});
        QCOMPARE(rig.prompts.shown.size(), 1);
        QCOMPARE(rig.prompts.shown[0].kind, QStringLiteral("error"));
        QCOMPARE(rig.prompts.shown[0].text, QStringLiteral("Ошибка при подготовке отчета"));
        QCOMPARE(rig.previews, 0);
    }

    // A value that does not parse ends the request while the chart is redrawn: the conversion error
    // goes to the standard error box of the caller, and no report is shown.
    void valueThatDoesNotParse()
    {
        Rig rig;
        QVERIFY_THROWS_EXCEPTION(ConversionError, rig.report({"10", "x"}));
        QVERIFY(rig.prompts.shown.isEmpty());
        QCOMPARE(rig.previews, 0);
    }

    void templateIsStored()
    {
        Rig rig;
        QVERIFY(rig.rep.Rep->ReportXML.startsWith("<?xml"));
    }
};
