#pragma once

#include "charts/report/ReportErrors.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/support/LocaleScope.h"

#include <QTest>
#include <memory>

// The banded layout: pages, footers, page breaks, odd lines, growing boxes and variables, on small
// templates made for each case.
class TestReportEngine : public QObject
{
    Q_OBJECT

    // The A4 page holds bands from the top margin (36) down to the footer, which sits on the bottom
    // margin (36): a footer of 22 leaves 842 * 96 / 72 - 36 - 36 - 22 = 1028.67 layout units.
    static constexpr double kTop = 36;
    static double room() { return reporttest::a4HeightUnits() - 36 - 36 - 22; }

    static QString footer()
    {
        return QStringLiteral(
            "<band name=\"F\" kind=\"pageFooter\" top=\"0\" height=\"22\">"
            "<memo name=\"Foot\" left=\"76\" top=\"2\" width=\"336\" height=\"18\" size=\"11\""
            " text=\"[PAGE#]/[TOTALPAGES]\"/></band>");
    }
    static QString title(double height)
    {
        return QStringLiteral(
                   "<band name=\"T\" kind=\"reportTitle\" top=\"0\" height=\"%1\" newPageAfter=\"true\">"
                   "<memo name=\"Title\" left=\"74\" top=\"0\" width=\"640\" height=\"18\" size=\"11\""
                   " text=\"Title\"/></band>")
            .arg(height);
    }
    static QString rows(double height)
    {
        return QStringLiteral(
                   "<band name=\"D\" kind=\"masterData\" dataset=\"DS\" top=\"0\" height=\"%1\">"
                   "<memo name=\"Bar\" left=\"76\" top=\"0\" width=\"453\" height=\"18\" size=\"11\""
                   " oddLineFill=\"#D2D2D2\"/>"
                   "<memo name=\"Red\" left=\"600\" top=\"0\" width=\"20\" height=\"18\" fill=\"#FF0000\"/>"
                   "<memo name=\"Row\" left=\"81\" top=\"0\" width=\"96\" height=\"18\" size=\"11\""
                   " text=\"[LINE#]\"/></band>")
            .arg(height);
    }

    struct Rig
    {
        zetra::report::Report rep;
        zetra::report::ReportDataset ds;
        QHash<QString, QVariant> vars;

        Rig(const QString& bands, int records)
        {
            rep.ReportXML = reporttest::templateWith(bands);
            rep.addDataset(QStringLiteral("DS"), &ds);
            ds.recordCount = records;
            rep.OnGetValue = [this](const QString& name, QVariant& value) {
                if (vars.contains(name))
                    value = vars.value(name);
            };
            rep.loadTemplate();
        }
    };

private slots:
    void pagination_data()
    {
        QTest::addColumn<bool>("withTitle");
        QTest::addColumn<double>("rowHeight");
        QTest::addColumn<int>("records");
        QTest::addColumn<QList<int>>("rowsPerPage");
        // floor(1028.67 / 100) = 10 rows to a page.
        QTest::newRow("rows over three pages") << false << 100.0 << 25 << QList<int>{10, 10, 5};
        // A title and a forced break, then floor(1028.67 / 19) = 54 rows to a page: 200 = 3 * 54 + 38.
        QTest::newRow("title, then the rows") << true << 19.0 << 200 << QList<int>{0, 54, 54, 54, 38};
        // Two bands of 514.3 just fit (1028.6), a third does not.
        QTest::newRow("exact fit") << false << 514.3 << 3 << QList<int>{2, 1};
        // The break after the title starts a page only for a band that follows.
        QTest::newRow("title and no rows") << true << 19.0 << 0 << QList<int>{0};
        QTest::newRow("nothing at all") << false << 19.0 << 0 << QList<int>{0};
    }
    void pagination()
    {
        QFETCH(bool, withTitle);
        QFETCH(double, rowHeight);
        QFETCH(int, records);
        QFETCH(QList<int>, rowsPerPage);
        Rig rig((withTitle ? title(859) : QString()) + rows(rowHeight) + footer(), records);
        const auto r = rig.rep.prepare();
        QCOMPARE(int(r.pages.size()), int(rowsPerPage.size()));
        int line = 0;
        for (const auto& page : r.pages) {
            // The footer of every page, with the page count known from the first pass.
            const auto* foot = reporttest::itemOf(page, "Foot");
            QVERIFY(foot);
            QCOMPARE(foot->shownText(), QStringLiteral("%1/%2").arg(page.number).arg(r.pages.size()));
            QVERIFY(qAbs(foot->box.top() - (reporttest::a4HeightUnits() - 36 - 22 + 2)) < 1e-6);
            const auto rowItems = page.itemsNamed("Row");
            QCOMPARE(int(rowItems.size()), rowsPerPage[page.number - 1]);
            double y = kTop;
            for (const auto* row : rowItems) {
                QCOMPARE(row->shownText(), QString::number(++line));
                QVERIFY(qAbs(row->box.top() - y) < 1e-6); // stacked without gaps
                y += rowHeight;
                QVERIFY(row->box.top() + rowHeight <= kTop + room() + 1e-6);
            }
        }
        QCOMPARE(line, records);
        if (withTitle)
            QVERIFY(reporttest::itemOf(r.pages[0], "Title"));
    }

    void oddLines()
    {
        Rig rig(rows(19) + footer(), 4);
        const auto r = rig.rep.prepare();
        const auto bars = r.pages[0].itemsNamed("Bar");
        const auto reds = r.pages[0].itemsNamed("Red");
        QCOMPARE(bars.size(), 4);
        const QColor grey(0xD2, 0xD2, 0xD2);
        QCOMPARE(bars[0]->fill, grey);
        QVERIFY(!bars[1]->fill.isValid());
        QCOMPARE(bars[2]->fill, grey);
        QVERIFY(!bars[3]->fill.isValid());
        for (const auto* red : reds) // a plain fill on every line
            QCOMPARE(red->fill, QColor(Qt::red));
        // The bar is listed (and so drawn) before the line's text.
        const auto& items = r.pages[0].items;
        const auto at = [&](const auto* p) { return std::distance(items.data(), p); };
        QVERIFY(at(bars[0]) < at(r.pages[0].itemsNamed("Row")[0]));
    }

    void growingBoxes()
    {
        const QString words = QStringLiteral("один два три четыре пять шесть семь восемь девять десять");
        const QString band =
            QStringLiteral(
                "<band name=\"T\" kind=\"reportTitle\" top=\"0\" height=\"100\">"
                "<memo name=\"Long\" left=\"74\" top=\"0\" width=\"120\" height=\"18\" size=\"11\" "
                "text=\"%1\"/>"
                "<memo name=\"Below\" left=\"74\" top=\"30\" width=\"120\" height=\"18\" size=\"11\" "
                "text=\"b\"/>"
                "<memo name=\"Beside\" left=\"300\" top=\"5\" width=\"120\" height=\"18\" size=\"11\" "
                "text=\"c\"/>"
                "<memo name=\"Fixed\" left=\"450\" top=\"0\" width=\"120\" height=\"18\" size=\"11\""
                " stretch=\"false\" text=\"%1\"/>"
                "<memo name=\"Word\" left=\"600\" top=\"0\" width=\"40\" height=\"18\" size=\"11\""
                " stretch=\"false\" text=\"Превысокомногорассмотрительствующий\"/>"
                "</band>")
                .arg(words);
        Rig rig(band + rows(19) + footer(), 1);
        const auto r = rig.rep.prepare();
        const auto& page = r.pages[0];
        const auto* longItem = reporttest::itemOf(page, "Long");
        QVERIFY(longItem->lines.size() >= 3);
        QCOMPARE(longItem->shownText().replace(u'\n', u' '), words); // broken between words, nothing lost
        for (const auto& l : longItem->lines)
            QVERIFY(l.width <= 120 - 4 + 1e-6);
        // The box holds all its lines, and what begins below it moves down by as much as it grew.
        QVERIFY(qAbs(longItem->box.height() - longItem->lines.size() * longItem->lineHeight) < 1e-6);
        const double growth = longItem->box.height() - 18;
        QVERIFY(qAbs(reporttest::itemOf(page, "Below")->box.top() - (kTop + 30 + growth)) < 1e-6);
        QVERIFY(qAbs(reporttest::itemOf(page, "Beside")->box.top() - (kTop + 5)) < 1e-6);
        // Without stretch the box keeps its height; a word too long for the width is still broken.
        QCOMPARE(reporttest::itemOf(page, "Fixed")->box.height(), 18.0);
        const auto* word = reporttest::itemOf(page, "Word");
        QVERIFY(word->lines.size() > 1);
        for (const auto& l : word->lines)
            QVERIFY(l.width <= 40 - 4 + 1e-6);
        // The band grows with its objects, so the next band starts below the lowest one.
        const double bottom = std::max(kTop + 100, reporttest::itemOf(page, "Below")->box.bottom());
        QVERIFY(qAbs(reporttest::itemOf(page, "Row")->box.top() - bottom) < 1e-6);
    }

    void bandTallerThanPage()
    {
        // A title no page can hold is printed alone, cut at the page's end; the rows follow on the next.
        Rig tall(title(2000) + rows(19) + footer(), 2);
        const auto r = tall.rep.prepare();
        QCOMPARE(r.pages.size(), 2);
        QCOMPARE(r.pages[1].itemsNamed("Row").size(), 2);
        // Data bands taller than a page: one to a page, and preparation ends.
        Rig rowsTall(rows(1500) + footer(), 3);
        QCOMPARE(rowsTall.rep.prepare().pages.size(), 3);
    }

    void variables_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << "<[V]>"
                              << "" << QVariant(QStringLiteral("x y")) << "<x y>";
        QTest::newRow("integer") << "[V]"
                                 << "" << QVariant(42) << "42";
        QTest::newRow("real, general format") << "[V]"
                                              << "" << QVariant(12.5) << "12.5";
        QTest::newRow("real, pattern") << "[V]"
                                       << "0.00" << QVariant(12.5) << "12,50";
        QTest::newRow("integer, pattern") << "[V]"
                                          << "0.0" << QVariant(3) << "3,0";
        QTest::newRow("text, pattern ignored") << "[V]"
                                               << "0.00" << QVariant(QStringLiteral("abc")) << "abc";
        QTest::newRow("brackets in a value stay")
            << "[V]"
            << "" << QVariant(QStringLiteral("[PAGE#] [V]")) << "[PAGE#] [V]";
        QTest::newRow("unclosed bracket") << "a [ b"
                                          << "" << QVariant(1) << "a [ b";
        QTest::newRow("empty brackets") << "[]"
                                        << "" << QVariant(1) << "[]";
        QTest::newRow("bracket before a variable") << "[[V]"
                                                   << "" << QVariant(7) << "[7";
        QTest::newRow("closing bracket alone") << "x]"
                                               << "" << QVariant(1) << "x]";
        QTest::newRow("engine's own") << "[PAGE#] of [TOTALPAGES], line [LINE#]"
                                      << "" << QVariant(1) << "1 of 1, line 0";
    }
    void variables()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        for (const auto& [name, locale] : separatorLocales()) {
            const LocaleScope scope(locale);
            const QString band =
                QStringLiteral("<band name=\"T\" kind=\"reportTitle\" top=\"0\" height=\"20\">"
                               "<memo name=\"M\" left=\"74\" top=\"0\" width=\"640\" height=\"18\"%1"
                               " text=\"%2\"/></band>")
                    .arg(format.isEmpty() ? QString() : QStringLiteral(" format=\"%1\"").arg(format),
                         text.toHtmlEscaped());
            Rig rig(band, 0);
            rig.vars.insert(QStringLiteral("V"), value);
            // Reals without a pattern follow the user's separator; patterns use their own.
            const QString want = format.isEmpty() && value.typeId() == QMetaType::Double
                                     ? inLocale(expected, locale)
                                     : expected;
            QCOMPARE(rig.rep.prepare().pages[0].textOf("M"), want);
        }
    }

    void failures()
    {
        using zetra::report::ReportError;
        const QString band =
            QStringLiteral("<band name=\"T\" kind=\"reportTitle\" top=\"0\" height=\"20\">"
                           "<memo name=\"M\" left=\"74\" top=\"0\" width=\"640\" height=\"18\""
                           " text=\"[NOPE]\"/></band>");
        // A variable nobody answers is a fault of the template, reported with its name and object.
        Rig unanswered(band, 0);
        try {
            unanswered.rep.prepare();
            QFAIL("prepared with an unanswered variable");
        } catch (const ReportError& e) {
            QVERIFY2(e.text().contains("[NOPE]") && e.text().contains("M"), qPrintable(e.text()));
        }
        // What the program's handler throws reaches the caller as it is.
        Rig throwing(band, 0);
        throwing.rep.OnGetValue = [](const QString&, QVariant&) {
            throw ConversionError(QStringLiteral("bad"));
        };
        QVERIFY_THROWS_EXCEPTION(ConversionError, throwing.rep.prepare());
        // A data band naming a dataset the program did not add.
        zetra::report::Report unknown;
        unknown.ReportXML = reporttest::templateWith(QStringLiteral(
            "<band name=\"D\" kind=\"masterData\" dataset=\"Other\" top=\"0\" height=\"10\"/>"));
        unknown.loadTemplate();
        QVERIFY_THROWS_EXCEPTION(ReportError, unknown.prepare());
        // No template, or a broken one replacing a good one: nothing is prepared from a stale template.
        zetra::report::Report none;
        QVERIFY_THROWS_EXCEPTION(ReportError, none.prepare());
        Rig replaced(band, 0);
        replaced.rep.ReportXML = "<report";
        QVERIFY_THROWS_EXCEPTION(ReportError, replaced.rep.loadTemplate());
        QVERIFY(!replaced.rep.hasTemplate());
        QVERIFY_THROWS_EXCEPTION(ReportError, replaced.rep.prepare());
    }
};
