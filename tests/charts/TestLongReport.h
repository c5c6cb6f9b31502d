#pragma once

#include "charts/FrameRep.h"
#include "tests/charts/ChartsTestSupport.h"
#include "tests/support/LocaleScope.h"
#include "tests/support/ScriptedPrompts.h"

#include <QTest>
#include <optional>

// The report of a long journal: its pages counted before anything is prepared, and prepared only as
// the operator asks when they are very many.
class TestLongReport : public QObject
{
    Q_OBJECT

    // A frame whose preview only keeps what it was given.
    struct Rig
    {
        const LocaleScope locale{QLocale::c()};
        ScriptedPrompts prompts;
        TFrmRep rep{prompts};
        std::optional<zetra::report::PreparedReport> shown;

        Rig()
        {
            rep.showPreview = [this](const zetra::report::PreparedReport& r) { shown = r; };
        }
        // A journal of `rows` rows within the limits 8 and 16.
        void report(int rows)
        {
            JournalRows journal;
            for (int i = 1; i <= rows; ++i)
                journal.append({QString::number(i), QString::number(10 + i % 7)});
            rep.PShowReport(journal, journalFigures(journal, 8, 16), "Партия 7", 8, 16, 20,
                            QDateTime(QDate(2024, 5, 17), QTime(14, 3)), true);
        }
    };

private slots:
    // The estimate, from the rows a page holds, is the count the report then has.
    void estimateIsThePreparedCount_data()
    {
        QTest::addColumn<int>("rows");
        for (int rows : {0, 1, 40, 53, 54, 55, 108, 109, 400})
            QTest::addRow("%d rows", rows) << rows;
    }
    void estimateIsThePreparedCount()
    {
        QFETCH(int, rows);
        Rig rig;
        rig.report(rows);
        QVERIFY(rig.shown);
        rig.rep.UDS.recordCount = rows;
        QCOMPARE(rig.rep.Rep->estimatedPages(), qint64(rig.shown->pages.size()));
    }

    // A report of more pages than the limit asks first, naming their number: the first page alone (the
    // chart and the figures of the whole journal), every page, or nothing drawn or prepared.
    void longReportAskedFirst_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("pages"); // "all", "first" or "none"
        QTest::newRow("within the limit") << 1000 << -1 << "all";
        QTest::newRow("the first page only") << 2 << 0 << "first";
        QTest::newRow("every page") << 2 << 1 << "all";
        QTest::newRow("the box closed") << 2 << -1 << "none";
    }
    void longReportAskedFirst()
    {
        QFETCH(int, limit);
        QFETCH(int, answer);
        QFETCH(QString, pages);
        constexpr int kRows = 200;
        Rig whole;
        whole.report(kRows);
        QVERIFY(whole.shown);
        const int all = int(whole.shown->pages.size());
        QVERIFY(all > 2);

        Rig rig;
        rig.rep.ReportPageLimit = limit;
        rig.prompts.choices = {answer};
        rig.report(kRows);
        if (limit >= all) {
            QVERIFY(rig.prompts.shown.isEmpty());
        } else {
            QCOMPARE(rig.prompts.shown.size(), 1);
            QCOMPARE(rig.prompts.shown[0].kind, QStringLiteral("choice"));
            const QString& text = rig.prompts.shown[0].text;
            QVERIFY2(text.contains(QStringLiteral("строк: %1) займёт около %2 стр.").arg(kRows).arg(all)),
                     qPrintable(text));
            QCOMPARE(rig.prompts.lastChoices,
                     (QStringList{"Только первая страница", QStringLiteral("Все страницы (%1)").arg(all)}));
        }
        if (pages == "none") {
            QVERIFY(!rig.shown);
            QCOMPARE(rig.rep.pointCount(), 0);
            return;
        }
        QVERIFY(rig.shown);
        QCOMPARE(int(rig.shown->pages.size()), pages == "first" ? 1 : all);
        // The first page speaks of the whole journal either way.
        QCOMPARE(rig.shown->pages[0].textOf("Memo14"), QString::number(kRows));
        QCOMPARE(rig.rep.pointCount(), kRows);
    }
};
