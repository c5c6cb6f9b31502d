/*
 * Drives an AnalysisTab, first in a small tab widget and then inside the station's window, and
 * reads back its grid, its labels and the PDF it saves. Expected texts mostly come from analyse(),
 * figureRows() and warningTexts() on the same values, so what is tested is the display and not the
 * arithmetic. The tab fetches its column through a callback: a test changes the fixture's values,
 * calls markStale() and lets events run before it looks. The PDF checks start pdftotext and
 * pdfinfo, which must be installed.
 */
#include "tests/analysisview/TestAnalysisTab.h"

#include "analysis/AnalysisText.h"
#include "analysis/view/AnalysisPdf.h"
#include "analysis/view/AnalysisPlots.h"
#include "analysis/view/AnalysisTab.h"
#include "common/Clock.h"
#include "common/DateTimeText.h"
#include "common/NumberText.h"
#include "station/core/JournalModel.h"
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
    // Members are destroyed in reverse order, so prompts and clock, which the tab is given, must
    // stay declared before tabs, which owns and deletes the tab. The source callback captures
    // this, so a fixture must stay where it was built.
    ScriptedPrompts prompts;
    ManualClock clock;
    QTabWidget tabs;
    QWidget other;
    AnalysisTab* tab;
    std::vector<double> values;
    double lo = 47;
    double hi = 53;

    explicit Fixture(std::vector<double> column) : values(std::move(column))
    {
        // The first page added becomes the current one, so the analysis tab starts hidden even
        // after show(). Tests rely on this to set values and limits before the first analysis.
        tabs.addTab(&other, QStringLiteral("Журнал измерений"));
        tab = new AnalysisTab(prompts, clock);
        tabs.addTab(tab, QStringLiteral("Анализ"));
        tab->setSource([this] { return AnalysisSource{values, lo, hi, "Журнал", "Момент, Нм", {}}; });
        tabs.resize(604, 498);
        tabs.show();
    }
    // The page is a member and not a heap object: it is taken out of the tab widget here, while
    // both are alive, and ends with its own destructor.
    ~Fixture() { tabs.removeTab(0); }

    // The grid's value beside a label.
    QString shown(const QString& label) const
    {
        for (int r = 0; r < tab->grFigures->rowCount(); ++r)
            if (tab->grFigures->item(r, 0)->text() == label)
                return tab->grFigures->item(r, 1)->text();
        // A text no figure can have, so that a failed comparison names the missing row.
        return QStringLiteral("<no row %1>").arg(label);
    }
};

// Must match the tab's label word for word; the PDF is searched for the same sentence.
const QString kConvention = QStringLiteral("Cp, Cpk — по СКО внутреннему; Pp, Ppk — по СКО общему (на панели "
                                           "станции и в архиве они названы Cp, Cpk)");

QString valueOf(const QList<FigureRow>& rows, const QString& label)
{
    for (const FigureRow& r : rows)
        if (r.label == label)
            return r.value;
    // Empty, unlike the marker from shown(): a label missing from both the grid and the figure
    // rows still fails the comparison.
    return {};
}

// Returns the program's output. A program that does not start, takes over 30 seconds or exits with
// an error gives a marker instead, which holds none of the words the tests look for, so they fail
// without a check of their own.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(program);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

void TestAnalysisTab::figures_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("fewWarning");
    // Two rows for each locale, 40 and 12 measurements, on either side of the 25 below which the
    // tab warns.
    for (const auto& [name, locale] : separatorLocales()) {
        QTest::addRow("%s, 40 rows", name) << locale << 40 << false;
        QTest::addRow("%s, 12 rows", name) << locale << 12 << true;
    }
}

void TestAnalysisTab::figures()
{
    QFETCH(QLocale, locale);
    QFETCH(int, rows);
    QFETCH(bool, fewWarning);
    // Set before the fixture is built and undone after it is gone, so the grid and the expected
    // texts are formatted under the same locale.
    const LocaleScope scope(locale);
    Fixture f(Samples(3).normal(rows, 50, 0.9));
    f.tabs.setCurrentWidget(f.tab);

    const CapabilityAnalysis expected = analyse(f.values, f.lo, f.hi);
    const QList<FigureRow> texts = figureRows(expected);
    for (const QString label : {"n", "Среднее", "СКО внутреннее", "Ppk", "PPM всего", "p-значение"})
        QCOMPARE(f.shown(label), valueOf(texts, label));
    // The numbers carry the user's separator, and only it.
    const QChar other = locale.decimalPoint() == u',' ? u'.' : u',';
    QVERIFY(f.shown("Среднее").contains(locale.decimalPoint()));
    QVERIFY(!f.shown("Cpk").contains(other));
    // isVisibleTo() asks whether the label would show if the tab did, so the answer does not
    // depend on the state of the window.
    QCOMPARE(f.tab->lbWarnings->isVisibleTo(f.tab), fewWarning);
    QCOMPARE(f.tab->lbWarnings->text().contains("Менее 25 измерений"), fewWarning);
    QCOMPARE(f.tab->lbNormality->text(), normalityText(expected.normality));
}

// Each index has one name, and the tab says once which deviation each pair is computed with, in the
// words the station's panel is read by.
void TestAnalysisTab::namesStatedOnce()
{
    Fixture f(Samples(4).normal(40, 50, 0.9));
    f.tabs.setCurrentWidget(f.tab);
    QStringList labels;
    for (int r = 0; r < f.tab->grFigures->rowCount(); ++r)
        labels << f.tab->grFigures->item(r, 0)->text();
    // removeDuplicates() returns how many entries it took out: 0 means that no label occurs twice.
    // The counts below match whole labels, so "Cp" does not count "Cpk".
    QCOMPARE(labels.removeDuplicates(), 0);
    for (const char* index : {"Cp", "Cpk", "Pp", "Ppk"})
        QCOMPARE(labels.count(QLatin1String(index)), 1);
    // Pp and Ppk are the panel's Cp and Cpk: the overall deviation, the same numbers.
    JournalModel journal;
    for (const double v : f.values)
        journal.append(formatGeneral(v, 17));
    const Capability panel = journal.capability(f.lo, f.hi);
    QCOMPARE(f.shown("Pp"), formatFixed(panel.Cp, 3));
    QCOMPARE(f.shown("Ppk"), formatFixed(panel.Cpk, 3));

    // Looks through every visible label, not just the expected one: a second mention of Pp
    // anywhere on the tab would lengthen the list and fail.
    QStringList stated;
    for (const QLabel* label : f.tab->findChildren<QLabel*>())
        if (label->isVisibleTo(f.tab) && label->text().contains(QLatin1String("Pp")))
            stated << label->text();
    QCOMPARE(stated, QStringList{kConvention});
}

// Rows no double can hold the spread of (a store row edited by hand), and limits at the ends of the
// doubles: the tab says why there is nothing to compute and draws its frames, the page is written.
void TestAnalysisTab::valuesBeyondDoubles_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<QString>("warning");
    const QString tooLarge = QStringLiteral("Размах значений слишком велик для расчёта: проверьте значения");
    QTest::newRow("1e308 and -1e308") << QList<double>{1e308, 50, -1e308} << 47.0 << 53.0 << tooLarge;
    QList<double> many;
    // Every third row is huge, 14 of the 40, with alternating sign: row 0 is -1e308, row 3 is
    // 1e308, while row 1 is 50.01.
    for (int i = 0; i < 40; ++i)
        many << (i % 3 ? 50 + i * 0.01 : (i % 2 ? 1e308 : -1e308));
    QTest::newRow("forty rows among them") << many << 47.0 << 53.0 << tooLarge;
    const std::vector<double> column = Samples(8).normal(40, 50, 0.9);
    const QList<double> normal(column.begin(), column.end());
    // The rows are ordinary, but the width of the band, 3.4e308, is beyond a double.
    QTest::newRow("limits at the ends of the doubles") << normal << -1.7e308 << 1.7e308 << QString();
    // Deviations near 1e150 have squares near 1e300, which a double still holds, so no warning
    // text is named for this row.
    QList<double> huge;
    for (const double v : normal)
        huge << v * 1e150;
    QTest::newRow("huge values, huge limits") << huge << -1e307 << 1e307 << QString();
}

void TestAnalysisTab::valuesBeyondDoubles()
{
    QFETCH(QList<double>, values);
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(QString, warning);
    Fixture f(std::vector<double>(values.begin(), values.end()));
    f.lo = lo;
    f.hi = hi;
    f.tabs.setCurrentWidget(f.tab);
    QCoreApplication::processEvents();
    // Merely showing the tab must not raise a message, whatever the values.
    QVERIFY2(f.prompts.texts().isEmpty(), qPrintable(f.prompts.texts().join(u'|')));
    QCOMPARE(f.shown("n"), QString::number(values.size()));
    QCOMPARE(f.tab->lbWarnings->text().contains(warning), true);
    // grab() renders the plots into a picture, so the drawing code runs with these values.
    QVERIFY(!f.tab->pbPlots->grab().isNull());

    const QTemporaryDir dir;
    const QString file = dir.filePath("анализ.pdf");
    // The answer has to be queued before the click, which asks for the file name and saves before
    // it returns.
    f.prompts.answers << file;
    f.tab->bbSavePdf->click();
    QCOMPARE(f.prompts.texts(), QStringList{"Анализ сохранён в файле: " + file});
    QVERIFY(run("pdftotext", {file, "-"}).contains(QStringLiteral("Гистограмма")));
}

void TestAnalysisTab::analysesOnlyWhileShown()
{
    Fixture f(Samples(5).normal(10000, 50, 0.9));
    QCOMPARE(f.tab->analysesMade(), 0);
    // Rows arrive while the journal page is on display: nothing is analysed.
    for (int i = 0; i < 3; ++i) {
        // The order a caller keeps: change the data first, then mark the tab stale.
        f.values.push_back(50);
        f.tab->markStale();
        QCoreApplication::processEvents();
    }
    QCOMPARE(f.tab->analysesMade(), 0);
    QVERIFY(f.tab->isStale());

    f.tabs.setCurrentWidget(f.tab);
    // Showing a stale tab analyses at once, with no need to run events; a change while it is shown
    // waits for the event loop, which is how the 50 rows below become one analysis.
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
    for (int i = 0; i < 50; ++i) {
        f.values.push_back(49);
        f.tab->markStale();
    }
    QCoreApplication::processEvents();
    QCOMPARE(f.tab->analysesMade(), 3);
    // 10000 rows at first, 3 added while hidden, 1 while shown and 50 in the burst.
    QCOMPARE(f.shown("n"), QString::number(10054));
}

void TestAnalysisTab::stationTab()
{
    StationFixture fx;
    TFrmTst& st = *fx.st;
    st.show();
    QCOMPARE(st.pcGraph->widget(2), st.analysisPage);
    for (const char* v : {"50", "51", "49", "52"})
        fx.append(QString::fromLatin1(v));
    QCoreApplication::processEvents();
    QCOMPARE(st.analysisTab->analysesMade(), 0);

    st.pcGraph->setCurrentWidget(st.analysisPage);
    // Taken as a base, since the test does not fix how many analyses the first showing takes; only
    // the step of one after the edit is checked.
    const int shown = st.analysisTab->analysesMade();
    QCOMPARE(st.analysisTab->analysis().n, 4);
    const Station::Limits limits = st.station().journalLimits();
    QCOMPARE(st.analysisTab->analysis().lo, limits.lo);
    QCOMPARE(st.analysisTab->analysis().hi, limits.hi);

    // A limit that does not read is said as such; the figures without the band stay.
    st.edLoBorder->setText("1x");
    QCoreApplication::processEvents();
    QCOMPARE(st.analysisTab->analysesMade(), shown + 1);
    QVERIFY(st.analysisTab->lbWarnings->text().contains("Граница допуска не задана числом"));
    QCOMPARE(st.analysisTab->analysis().hi, limits.hi);
    // (50 + 51 + 49 + 52) / 4, which needs no limits.
    QCOMPARE(st.analysisTab->analysis().mean, 50.5);

    fx.append("53");
    QCoreApplication::processEvents();
    QCOMPARE(st.analysisTab->analysis().n, 5);
    st.sbClearAll->click();
    QCoreApplication::processEvents();
    QCOMPARE(st.analysisTab->analysis().n, 0);
    QVERIFY(st.analysisTab->lbWarnings->text().contains("Недостаточно данных"));
}

void TestAnalysisTab::pdf_data()
{
    QTest::addColumn<QLocale>("locale");
    for (const auto& [name, locale] : separatorLocales())
        QTest::newRow(name) << locale;
}

void TestAnalysisTab::pdf()
{
    QFETCH(QLocale, locale);
    const LocaleScope scope(locale);
    Fixture f(Samples(9).normal(20, 50, 0.9));
    // Lies above the upper limit of 53, so the page has a row out of tolerance; with 21 rows in
    // all there is also a warning to look for.
    f.values.push_back(55);
    f.tabs.setCurrentWidget(f.tab);
    const QTemporaryDir dir;
    const QString file = dir.filePath("анализ.pdf");
    f.prompts.answers << file;
    f.tab->bbSavePdf->click();
    QCOMPARE(f.prompts.texts(), QStringList{"Анализ сохранён в файле: " + file});
    QCOMPARE(f.prompts.lastFileDialog.defaultSuffix, QStringLiteral("pdf"));

    // The line break in the pattern matters: without it 10 pages would match as well.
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
    // Label and value are sought as one string, so the value must follow its own label on the
    // page; finding both somewhere in the text is not enough.
    for (const FigureRow& row : figureRows(a))
        QVERIFY2(has(row.label + row.value), qPrintable(row.label));
    for (const QString& warning : warningTexts(a))
        QVERIFY2(has(warning), qPrintable(warning));
    QVERIFY(has(kConvention));
    QVERIFY(has(histogramNote(a.histogram)));
    QVERIFY(has("Карта индивидуальных значений"));
}
