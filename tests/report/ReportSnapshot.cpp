// Writes the journal report of a made-up journal as a PDF file, for a person to look at:
//   report_snapshot <file.pdf> [rows] [title]
// The chart is on the screen at the station panel's size, whose proportions are not the picture box's.
#include "charts/FrameRep.h"
#include "charts/report/ReportPainter.h"
#include "tests/charts/ChartsTestSupport.h"
#include "tests/support/ScriptedPrompts.h"

#include <QApplication>
#include <QLocale>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: report_snapshot <file.pdf> [rows] [title]\n");
        return 2;
    }
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const int n = argc > 2 ? std::atoi(argv[2]) : 3;
    const QString title = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("Партия 7");
    JournalRows rows;
    for (int i = 0; i < n; ++i) {
        const double v = n == 3 ? 10 + 2 * i : 12 + 3.1 * std::sin(i * 0.7) + (i % 11 == 5 ? 5 : 0);
        rows.append({QString::number(i + 1), QLocale().toString(v, 'g', 6)});
    }
    ScriptedPrompts prompts;
    TFrmRep rep(prompts);
    rep.resize(596, 469);
    rep.show();
    zetra::report::PreparedReport prepared;
    rep.showPreview = [&](const zetra::report::PreparedReport& r) { prepared = r; };
    rep.PShowReport(rows, journalFigures(rows, 8, 16), title, 8, 16, 20.394f, QDateTime::currentDateTime(),
                    true);
    if (prepared.pages.isEmpty()) {
        std::fprintf(stderr, "not prepared: %s\n", qPrintable(prompts.texts().join(u'\n')));
        return 1;
    }
    zetra::report::writePdf(prepared, QString::fromLocal8Bit(argv[1]));
    std::printf("%d pages\n", int(prepared.pages.size()));
    return 0;
}
