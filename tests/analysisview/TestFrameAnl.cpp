/*
 * Tests the analysis tab alone in a small tab widget, inside the station frame, and through the
 * PDF it saves. The fixture's tab pulls its column and limits through a source function, so a test
 * changes the shared values, calls markStale() and lets events run before it reads the grid.
 * Expected texts come from analyse() and figureRows() on the same column, so what is checked is
 * that the tab and the page show those results, not the statistics themselves. The PDF test needs
 * pdfinfo and pdftotext.
 */
#include "tests/analysisview/TestFrameAnl.h"

#include "analysis/AnalysisText.h"
#include "analysis/view/AnalysisPdf.h"
#include "analysis/view/FrameAnl.h"
#include "common/Clock.h"
#include "common/DateTimeText.h"
#include "common/NumberText.h"
#include "tests/analysis/AnalysisSamples.h"
#include "tests/station/StationFixture.h"
#include "tests/support/LocaleScope.h"
#include "tests/support/ScriptedPrompts.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A tab fed from a column the test owns, inside a tab widget beside another page, as the station has it.
struct Fixture
{
    ScriptedPrompts prompts;
    ManualClock clock;
    QTabWidget tabs;
    QWidget other;
    TFrmAnl* tab;
    std::vector<double> values;
    double lo = 47;
    double hi = 53;

    // The journal page is added first and so becomes the current one: the analysis tab starts
    // hidden, and tests that need figures switch to it.
    explicit Fixture(std::vector<double> column) : values(std::move(column))
    {
        tabs.addTab(&other, QStringLiteral("Журнал измерений"));
        tab = new TFrmAnl(prompts, clock);
        tabs.addTab(tab, QStringLiteral("Анализ"));
        // The lambda reads the members through this when it is called, so rows pushed into values
        // later are seen; the fixture must not move.
        tab->setSource([this] { return AnalysisSource{values, lo, hi, "Журнал", "Момент, Нм"}; });
        tabs.resize(604, 498);
        tabs.show();
    }
    // removeTab() takes the page out without deleting it: other is a member, while tab was made
    // with new and goes with the tab widget.
    ~Fixture() { tabs.removeTab(0); }

    // The grid's value beside a label.
    QString shown(const QString& label) const
    {
        for (int r = 0; r < tab->grFigures->rowCount(); ++r)
            if (tab->grFigures->item(r, 0)->text() == label)
                return tab->grFigures->item(r, 1)->text();
        // valueOf() gives an empty string for an unknown label, this a marker, so a label absent
        // from both grid and expected rows still fails in figures().
        return QStringLiteral("<no row %1>").arg(label);
    }
};

QString valueOf(const QList<FigureRow>& rows, const QString& label)
{
    for (const FigureRow& r : rows)
        if (r.label == label)
            return r.value;
    return {};
}

QString run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    // A program that does not start, runs past 30 seconds or returns non-zero yields a marker that
    // holds no expected text.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(program);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

void TestFrameAnl::figures_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("fewWarning");
    // 40 and 12 rows lie on either side of the 25 named in the warning, so each locale is tried
    // without and with it.
    for (const auto& [name, locale] : separatorLocales()) {
        QTest::addRow("%s, 40 rows", name) << locale << 40 << false;
        QTest::addRow("%s, 12 rows", name) << locale << 12 << true;
    }
}

void TestFrameAnl::figures()
{
    QFETCH(QLocale, locale);
    QFETCH(int, rows);
    QFETCH(bool, fewWarning);
    const LocaleScope scope(locale);
    Fixture f(Samples(3).normal(rows, 50, 0.9));
    f.tabs.setCurrentWidget(f.tab);

    const CapabilityAnalysis expected = analyse(f.values, f.lo, f.hi);
    const QList<FigureRow> texts = figureRows(expected);
    for (const QString label : {"n", "Среднее", "СКО внутреннее", "Cpk (общий)", "PPM всего", "p-значение"})
        QCOMPARE(f.shown(label), valueOf(texts, label));
    // The numbers carry the user's separator, and only it.
    const QChar other = locale.decimalPoint() == u',' ? u'.' : u',';
    QVERIFY(f.shown("Среднее").contains(locale.decimalPoint()));
    QVERIFY(!f.shown("Cpk (внутр.)").contains(other));
    QCOMPARE(f.tab->lbWarnings->isVisibleTo(f.tab), fewWarning);
    QCOMPARE(f.tab->lbWarnings->text().contains("Менее 25 измерений"), fewWarning);
    QCOMPARE(f.tab->lbNormality->text(), normalityText(expected.normality));
}

void TestFrameAnl::analysesOnlyWhileShown()
{
    Fixture f(Samples(5).normal(10000, 50, 0.9));
    QCOMPARE(f.tab->analysesMade(), 0);
    // Rows arrive while the journal page is on display: nothing is analysed.
    for (int i = 0; i < 3; ++i) {
        f.values.push_back(50);
        f.tab->markStale();
        // Events run in each turn, so an analysis merely put off to the event loop would show up
        // in the count.
        QCoreApplication::processEvents();
    }
    QCOMPARE(f.tab->analysesMade(), 0);
    QVERIFY(f.tab->isStale());

    f.tabs.setCurrentWidget(f.tab);
    QCOMPARE(f.tab->analysesMade(), 1);
    QCOMPARE(f.shown("n"), QString::number(10003));
    // Showing it again without a change costs nothing.
    f.tabs.setCurrentIndex(0);
    f.tabs.setCurrentWidget(f.tab);
    QCOMPARE(f.tab->analysesMade(), 1);

    // A new row while shown, and a burst of them (a journal loaded row by row), each one analysis.
    f.values.push_back(60);
    f.tab->markStale();
    QCoreApplication::processEvents();
    QCOMPARE(f.tab->analysesMade(), 2);
    QCOMPARE(f.shown("n"), QString::number(10004));
    QCOMPARE(f.shown("Макс."), formatGeneral(60, 6));
    // No events run inside the loop, so fifty marks must collapse into one analysis: the count
    // goes from 2 to 3, n from 10004 to 10054.
    for (int i = 0; i < 50; ++i) {
        f.values.push_back(49);
        f.tab->markStale();
    }
    QCoreApplication::processEvents();
    QCOMPARE(f.tab->analysesMade(), 3);
    QCOMPARE(f.shown("n"), QString::number(10054));
}

void TestFrameAnl::stationTab()
{
    StationFixture fx;
    TFrmTst& st = *fx.st;
    st.show();
    QCOMPARE(st.pcGraph->widget(2), st.tsGrphAnl);
    for (const char* v : {"50", "51", "49", "52"})
        fx.append(QString::fromLatin1(v));
    QCoreApplication::processEvents();
    QCOMPARE(st.FrmAnl1->analysesMade(), 0);

    st.pcGraph->setCurrentWidget(st.tsGrphAnl);
    // A baseline, since the number of analyses the switch makes is not checked here; the bad limit
    // below must add exactly one.
    const int shown = st.FrmAnl1->analysesMade();
    QCOMPARE(st.FrmAnl1->analysis().n, 4);
    const Station::Limits limits = st.station().journalLimits();
    QCOMPARE(st.FrmAnl1->analysis().lo, limits.lo);
    QCOMPARE(st.FrmAnl1->analysis().hi, limits.hi);

    // A limit that does not read is said as such; the figures without the band stay.
    st.edLoBorder->setText("1x");
    QCoreApplication::processEvents();
    QCOMPARE(st.FrmAnl1->analysesMade(), shown + 1);
    QVERIFY(st.FrmAnl1->lbWarnings->text().contains("Граница допуска не задана числом"));
    QCOMPARE(st.FrmAnl1->analysis().hi, limits.hi);
    // (50 + 51 + 49 + 52) / 4 = 50.5: the mean does not depend on the limit that failed to read.
    QCOMPARE(st.FrmAnl1->analysis().mean, 50.5);

    fx.append("53");
    QCoreApplication::processEvents();
    QCOMPARE(st.FrmAnl1->analysis().n, 5);
    st.sbClearAll->click();
    QCoreApplication::processEvents();
    QCOMPARE(st.FrmAnl1->analysis().n, 0);
    QVERIFY(st.FrmAnl1->lbWarnings->text().contains("Недостаточно данных"));
}

void TestFrameAnl::pdf_data()
{
    QTest::addColumn<QLocale>("locale");
    for (const auto& [name, locale] : separatorLocales())
        QTest::newRow(name) << locale;
}

void TestFrameAnl::pdf()
{
    QFETCH(QLocale, locale);
    const LocaleScope scope(locale);
    Fixture f(Samples(9).normal(20, 50, 0.9));
    f.values.push_back(55);
    f.tabs.setCurrentWidget(f.tab);
    const QTemporaryDir dir;
    const QString file = dir.filePath("анализ.pdf");
    // Queued before the click, because the file name is asked for through the prompts while the
    // click is handled.
    f.prompts.answers << file;
    f.tab->bbSavePdf->click();
    QCOMPARE(f.prompts.texts(), QStringList{"Анализ сохранён в файле: " + file});
    QCOMPARE(f.prompts.lastFileDialog.defaultSuffix, QStringLiteral("pdf"));

    // The line end in the pattern keeps a count such as 10 from passing as 1.
    QVERIFY(run("pdfinfo", {file}).contains(QRegularExpression("Pages:\\s+1\\n")));
    // pdftotext breaks lines where it likes; the words are compared with the blanks taken out.
    QString text = run("pdftotext", {"-layout", file, "-"});
    text.remove(QRegularExpression("\\s"));
    const auto has = [&text](const QString& s) {
        QString flat = s;
        flat.remove(QRegularExpression("\\s"));
        return text.contains(flat);
    };
    QVERIFY(has(AnalysisPage::heading()));
    QVERIFY(has("Источник: Журнал"));
    QVERIFY(has(dateTimeToText(f.clock.wallNow())));
    const CapabilityAnalysis& a = f.tab->analysis();
    QCOMPARE(a.n, 21);
    // Label and value are joined into one string, so a value must directly follow its own label,
    // not just occur somewhere on the page.
    for (const FigureRow& row : figureRows(a))
        QVERIFY2(has(row.label + row.value), qPrintable(row.label));
    for (const QString& warning : warningTexts(a))
        QVERIFY2(has(warning), qPrintable(warning));
    QVERIFY(has(histogramNote(a.histogram)));
    QVERIFY(has("Карта индивидуальных значений"));
}
