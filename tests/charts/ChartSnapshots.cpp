// Pictures of the chart frames at the station panel's size, for a person to look at:
// chart_snapshots [folder] writes track-right.png, track-left.png, track-one.png, track-empty.png,
// track-long-381x520.png, track-long-157x425.png,
// journal-short.png and journal-long.png, and the journal label cases of journalSnapshots below.
#include "charts/FrameRep.h"
#include "charts/FrameTrk.h"
#include "tests/charts/ChartsTestSupport.h"
#include "tests/support/SilentPrompts.h"

#include <QApplication>
#include <QDir>
#include <cmath>

namespace {

// A tightening as the station records it: from the 5 Nm threshold up to about 30 Nm, a short hold,
// the release, and the fixation pause near zero; sensor samples with two decimals and some noise.
QList<float> tightening(float sign, int stretch = 1)
{
    QRandomGenerator random(2024);
    QList<float> samples;
    const auto add = [&](double torque) {
        const double noisy = torque + random.bounded(0.16) - 0.08;
        samples << sign * float(std::round(noisy * 100) / 100);
    };
    const int rise = 1500 * stretch;
    const int hold = 250 * stretch;
    const int release = 300 * stretch;
    for (int i = 0; i < rise; ++i)
        add(5 + 25.2 * std::pow(double(i) / rise, 1.3));
    for (int i = 0; i < hold; ++i)
        add(30.2 - 0.3 * i / hold);
    for (int i = 0; i < release; ++i)
        add(29.9 * (1 - double(i) / release));
    for (int i = 0; i < 900 * stretch; ++i)
        add(0.1);
    return samples;
}

template <class Frame> void snapshot(Frame& frame, const QString& fileName)
{
    QCoreApplication::processEvents();
    frame.picture().save(fileName, "PNG");
}

} // namespace

namespace {

// The journal chart's value labels at every journal length, where they crowd and at the chart's edges:
// journal-12.png, journal-25.png, journal-200.png, journal-top-right.png (the highest value, with the
// widest label, on the last row; another high one on the first) and journal-outside-among-many.png
// (one row outside the band among 150).
void journalSnapshots(Prompts& prompts, const QDir& folder)
{
    TFrmRep rep(prompts);
    rep.resize(596, 469);
    rep.show();
    const auto draw = [&](const JournalRows& rows, const char* name) {
        rep.PDrawJournal(rows, 22, 28);
        snapshot(rep, folder.filePath(QLatin1String(name)));
    };
    draw(scatteredJournal(12, QLocale()), "journal-12.png");
    draw(scatteredJournal(25, QLocale()), "journal-25.png");
    draw(scatteredJournal(200, QLocale()), "journal-200.png");

    JournalRows edges = scatteredJournal(20, QLocale());
    edges.first().value = QLocale().toString(29.5);
    edges.last().value = QLocale().toString(30.1234567);
    draw(edges, "journal-top-right.png");

    JournalRows oneOutside = scatteredJournal(150, QLocale());
    for (JournalRow& row : oneOutside) // scatteredJournal puts every fortieth row outside
        if (row.key.toInt() % 40 == 0)
            row.value = QLocale().toString(25.5);
    oneOutside[99].value = QLocale().toString(29.25);
    draw(oneOutside, "journal-outside-among-many.png");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath());
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));

    SilentPrompts prompts;
    TFrmTrk frame(prompts);
    frame.resize(596, 469);
    frame.show();

    snapshot(frame, folder.filePath(QStringLiteral("track-empty.png")));
    frame.PDrawGraph(trackBytes(tightening(1)), 0);
    snapshot(frame, folder.filePath(QStringLiteral("track-right.png")));
    frame.setValueAxisTitle(QStringLiteral("Момент, кгсм"));
    frame.PDrawGraph(trackBytes(tightening(-1)), 1);
    snapshot(frame, folder.filePath(QStringLiteral("track-left.png")));
    frame.setValueAxisTitle(QStringLiteral("Момент, Нм"));
    frame.PDrawGraph(trackBytes({12.34f}), 0);
    snapshot(frame, folder.filePath(QStringLiteral("track-one.png")));
    // A long tightening on the chart tab at the window's design size, and in a window of 800 x 480.
    for (const QSize size : {QSize(381, 520), QSize(157, 425)}) {
        frame.resize(size);
        frame.PDrawGraph(trackBytes(tightening(1, 12)), 0);
        snapshot(frame, folder.filePath(
                            QStringLiteral("track-long-%1x%2.png").arg(size.width()).arg(size.height())));
    }

    TFrmRep rep(prompts);
    rep.resize(596, 469);
    rep.show();
    rep.PDrawJournal(scatteredJournal(12, QLocale()), 22, 28);
    snapshot(rep, folder.filePath(QStringLiteral("journal-short.png")));
    rep.PDrawJournal(scatteredJournal(3000, QLocale()), 22, 28);
    snapshot(rep, folder.filePath(QStringLiteral("journal-long.png")));

    journalSnapshots(prompts, folder);
    return 0;
}
