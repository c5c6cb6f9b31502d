#pragma once

#include "history/HistoryStatistics.h"
#include "results/HistoryQuery.h"
#include "tests/history/HistoryFixture.h"
#include "tests/support/LocaleScope.h"

#include <QTest>

// The archive's capability line on sets the station could have stored: it gives figures only where they
// can mean something, and says why not or why they are not to be relied on, as the analysis tab does.
class TestHistoryStatistics : public QObject
{
    Q_OBJECT

    static constexpr unsigned bit(Tightening::Verdict v) { return 1U << int(v); }

    // Thirty tightenings in the band 20..40 and seven outside it, three below and four above.
    static QList<double> withRejects()
    {
        QList<double> peaks;
        for (int i = 0; i < 30; ++i)
            peaks << 28 + (i % 5) * 1.5;
        peaks << 18 << 19.5 << 17 << 41 << 44 << 40.5 << 42;
        return peaks;
    }

    static HistorySummary stored(HistoryFixture& fx, const QList<double>& peaks, const HistoryFilter& filter)
    {
        for (int i = 0; i < peaks.size(); ++i)
            fx.add(peaks[i], HistoryFixture::at(8 + i / 60, i % 60));
        HistoryQuery query(fx.file);
        return query.summary(filter);
    }

    static HistoryFilter day(unsigned verdicts = HistoryFilter::kAllVerdicts)
    {
        HistoryFilter f;
        f.from = HistoryFixture::at(0);
        f.to = HistoryFixture::at(0, 0, 1);
        f.verdicts = verdicts;
        return f;
    }

private slots:
    void capabilityLine_data()
    {
        using V = Tightening::Verdict;
        QTest::addColumn<QList<double>>("peaks");
        QTest::addColumn<unsigned>("verdicts");
        QTest::addColumn<QString>("line");
        const unsigned all = HistoryFilter::kAllVerdicts;
        QList<double> alternating;
        for (int i = 0; i < 30; ++i)
            alternating << (i % 2 ? 28.0 : 32.0);
        QTest::newRow("one row") << QList<double>{30} << all << "Cp, Cpk: нужно не менее 2 измерений";
        // Mean 31, s = √2: Cp = 20 / (6√2), Cpk = 9 / (3√2).
        QTest::newRow("two rows") << QList<double>{30, 32} << all
                                  << "Cp = 2,357   Cpk = 2,121 (менее 25 измерений: оценки ненадёжны)";
        // Mean 30, s = √(120 / 29): Cp = Cpk = 20 / (6s).
        QTest::newRow("thirty rows") << alternating << all << "Cp = 1,639   Cpk = 1,639";
        QTest::newRow("thirty equal rows of 30.10")
            << QList<double>(30, 30.1) << all << "Cp, Cpk: разброс равен нулю";
        const QString chosen = QStringLiteral("Cp, Cpk: отбор по оценке делает выборку неслучайной");
        QTest::newRow("the seven rejected") << withRejects() << (bit(V::Below) | bit(V::Above)) << chosen;
        QTest::newRow("the accepted") << withRejects() << bit(V::InBand) << chosen;
        // Leaving out the tightenings judged against no band chooses nothing by the measured value.
        QTest::newRow("all but the unjudged")
            << alternating << (all & ~bit(V::Unjudged)) << "Cp = 1,639   Cpk = 1,639";
        QTest::newRow("rows no double can hold the spread of")
            << QList<double>{1e308, 30, -1e308} << all
            << "Cp, Cpk: размах значений слишком велик для расчёта";
    }
    void capabilityLine()
    {
        QFETCH(QList<double>, peaks);
        QFETCH(unsigned, verdicts);
        QFETCH(QString, line);
        const LocaleScope scope(QLocale(QLocale::Russian, QLocale::Russia));
        HistoryFixture fx;
        const HistoryFilter filter = day(verdicts);
        QCOMPARE(capabilityText(stored(fx, peaks, filter), filter), line);
    }

    // Equal peaks give the panel's undefined figures, not a quotient of a rounding residue.
    void equalPeaksAsPanel()
    {
        HistoryFixture fx;
        const std::optional<Capability> c = capabilityOf(stored(fx, QList<double>(30, 30.1), day()));
        QVERIFY(c);
        QCOMPARE(c->Sigma, 0.0);
        QCOMPARE(c->Cp, -1.0);
        QCOMPARE(c->Cpk, -1.0);
    }
};
