// Pictures of the station with its "Анализ" tab on display, for a person to look at:
// analysis_snapshots [folder] writes analysis-40.png and analysis-10000.png (journals of 40 and 10,000
// rows, a few out of the band, a shift in the long one) and analysis-40.pdf, analysis-10000.pdf.
#include "analysis/view/AnalysisPdf.h"
#include "analysis/view/AnalysisTab.h"
#include "common/NumberText.h"
#include "tests/analysis/AnalysisSamples.h"
#include "tests/station/StationFixture.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>

namespace {

void picture(int rows, const QDir& folder)
{
    StationFixture fx;
    TFrmTst& st = *fx.st;
    st.resize(1247, 498);
    st.show();
    st.edLoBorder->setText(QStringLiteral("100"));
    st.edHiBorder->setText(QStringLiteral("180"));
    Samples samples(11);
    for (int i = 0; i < rows; ++i) {
        double v = samples.normal(140, 9);
        if (rows > 1000 && i > rows * 2 / 3)
            v += 6;
        if (i % 97 == 5)
            v += 40;
        fx.append(formatFixed(v, 2));
    }
    st.pcGraph->setCurrentWidget(st.analysisPage);
    QCoreApplication::processEvents();
    const QString name = QStringLiteral("analysis-%1").arg(rows);
    st.grab().save(folder.filePath(name + ".png"), "PNG");
    saveAnalysisPdf(folder.filePath(name + ".pdf"), st.analysisTab->analysis(),
                    AnalysisPage{QStringLiteral("Журнал измерений"), QStringLiteral("Момент, Нм"),
                                 QDateTime(QDate(2026, 12, 14), QTime(15, 0)), QString()});
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath());
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    picture(40, folder);
    picture(10000, folder);
    return 0;
}
