#pragma once

#include "analysis/view/AnalysisTab.h"
#include "charts/FrameRep.h"
#include "charts/report/PageModel.h"
#include "results/ResultsWriter.h"
#include "results/SqliteStore.h"
#include "tests/station/StationFixture.h"
#include "tests/support/LocaleScope.h"
#include "tests/support/Sqlite3.h"

#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

// New limits typed while the journal holds rows of the old ones: the operator says whether the old ones
// were a typing error (every row judged anew, the store records the correction) or a new batch begins
// (each row keeps its verdict), and the report, the chart and the store agree on every row.
class TestLimitsChange : public QObject
{
    Q_OBJECT

    // 27 tightenings recorded under 20/40 and stored, the seventh 36.67; then 25/35 entered.
    struct Rig
    {
        StationFixture f;
        QTemporaryDir dir;
        QString file = dir.filePath(QStringLiteral("results.sqlite"));
        std::unique_ptr<ResultsWriter> writer;
        QList<QUuid> ids;

        Rig()
        {
            SqliteStore store(file);
            store.open();
            f.st->edLoBorder->setText(QStringLiteral("20"));
            f.st->edHiBorder->setText(QStringLiteral("40"));
            for (int i = 0; i < 27; ++i) {
                const QString value = i == 6 ? QStringLiteral("36.67") : QString::number(28 + i % 5);
                JournalEntry row{value,
                                 0,
                                 QDateTime::currentDateTime(),
                                 true,
                                 QStringLiteral("20"),
                                 QStringLiteral("40"),
                                 QUuid::createUuid()};
                Tightening t;
                t.id = row.id;
                t.moment = row.recorded;
                t.peakText = value;
                t.peakValue = value.toDouble();
                t.loBorder = row.loBorder;
                t.hiBorder = row.hiBorder;
                t.verdict = Tightening::judge(t.peakValue, 20, 40);
                store.insert(t);
                ids << row.id;
                f.st->station().journal().append(std::move(row));
            }
            writer = std::make_unique<ResultsWriter>(file);
            writer->open();
            f.st->setResultsWriter(writer.get(), QStringLiteral("Пост 1"));
            f.st->PCalcJournal();
        }

        void enterLimits(const QString& lo, const QString& hi)
        {
            f.st->edLoBorder->setText(lo);
            f.st->edHiBorder->setText(hi);
            QTest::keyClick(f.st->edHiBorder, Qt::Key_Return);
        }
        int questions() const
        {
            return int(std::count_if(f.prompts.shown.cbegin(), f.prompts.shown.cend(),
                                     [](const auto& s) { return s.kind == QLatin1String("choice"); }));
        }
        // The report's verdict line of the seventh row, and its note under the chart.
        std::pair<QString, QString> report()
        {
            std::pair<QString, QString> out;
            f.st->FrmRep1->showPreview = [&](const zetra::report::PreparedReport& r) {
                out.first = r.pages[1].itemsNamed(QStringLiteral("Memo22"))[6]->shownText();
                out.second = r.pages[0].itemsNamed(QStringLiteral("MemoNote"))[0]->shownText();
            };
            f.prompts.answers = {QStringLiteral("Партия")};
            f.st->sbReport->click();
            return out;
        }
        QString stored()
        {
            writer->flush();
            return sqlite3(file,
                           QStringLiteral("SELECT lo_border || '-' || hi_border || ':' || verdict || ':' || "
                                          "(SELECT count(*) FROM limit_correction) FROM tightening "
                                          "WHERE id = '%1'")
                               .arg(ids[6].toString(QUuid::WithoutBraces)));
        }
    };

private slots:
    void answers_data()
    {
        QTest::addColumn<int>("answer"); // the button chosen; -1: the question closed
        QTest::addColumn<QString>("limits");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<bool>("red");
        QTest::addColumn<bool>("note");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("asked"); // questions after a second change of the same kind
        QTest::newRow("correct the journal's limits") << 0 << "25/35"
                                                      << "вне допуска" << true << false << "25-35:2:27" << 1;
        QTest::newRow("a new batch") << 1 << "25/35"
                                     << "OK (20 – 40)" << false << true << "20-40:1:0" << 1;
        QTest::newRow("closed without an answer") << -1 << "20/40"
                                                  << "OK" << false << false << "20-40:1:0" << 2;
    }
    void answers()
    {
        QFETCH(int, answer);
        QFETCH(QString, limits);
        QFETCH(QString, verdict);
        QFETCH(bool, red);
        QFETCH(bool, note);
        QFETCH(QString, stored);
        QFETCH(int, asked);
        const LocaleScope c(QLocale::c());
        Rig rig;
        rig.f.prompts.choices = {answer};
        rig.enterLimits(QStringLiteral("25"), QStringLiteral("35"));
        QCOMPARE(rig.questions(), 1);
        QVERIFY(rig.f.prompts.shown.last().text.contains(QStringLiteral("(строки 1–27: 20 – 40)")));
        QCOMPARE(rig.f.prompts.lastChoices,
                 (QStringList{QStringLiteral("Исправить границы журнала"), QStringLiteral("Новая партия")}));
        QCOMPARE(rig.f.st->edLoBorder->text() + "/" + rig.f.st->edHiBorder->text(), limits);
        QCOMPARE(rig.f.st->FrmRep1->pointColors()[6] == QColor(0xFF, 0, 0), red);
        const auto [line, said] = rig.report();
        QCOMPARE(line, verdict);
        QCOMPARE(!said.isEmpty(), note);
        QCOMPARE(rig.f.st->lbOtherBands->isVisibleTo(rig.f.st.get()), note);
        QTabWidget* tabs = rig.f.st->pcGraph;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(rig.f.st->analysisTab) ||
                tabs->widget(i) == rig.f.st->analysisTab)
                tabs->setCurrentIndex(i);
        rig.f.st->show();
        QCOMPARE(
            rig.f.st->analysisTab->lbWarnings->text().contains(QStringLiteral("Партии с другими границами")),
            note);
        QCOMPARE(rig.stored(), stored);

        // The answer holds for the rest of this change: a second limit typed before the next row asks
        // nothing more, unless the first question went unanswered.
        rig.f.prompts.choices = {answer};
        rig.enterLimits(rig.f.st->edLoBorder->text(), QStringLiteral("36"));
        QCOMPARE(rig.questions(), asked);
    }

    // Limits that change nothing for the rows, or a journal with no rows, ask nothing.
    void nothingToAsk()
    {
        const LocaleScope c(QLocale::c());
        Rig rig;
        rig.enterLimits(QStringLiteral("20.0"), QStringLiteral("40"));
        rig.f.st->sbClearAll->click();
        rig.enterLimits(QStringLiteral("25"), QStringLiteral("35"));
        QCOMPARE(rig.questions(), 0);
    }
};
