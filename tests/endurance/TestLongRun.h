#pragma once

#include "app/Main.h"
#include "link/sim/TighteningProfile.h"
#include "results/ResultsWriter.h"
#include "station/FrameTst.h"
#include "tests/support/SimRig.h"
#include "tests/support/Sqlite3.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <string>

// A whole shift on the simulated sensor at the full line rate, in virtual time: every streamed sample
// reaches the station exactly once, every tightening becomes exactly one journal row and one stored
// result, and memory does not grow with the hours.
class TestLongRun : public QObject
{
    Q_OBJECT

    static long residentKb()
    {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmRSS:", 0) == 0)
                return std::stol(line.substr(6));
        return -1;
    }

private slots:
    void shift()
    {
        const int hours = qEnvironmentVariableIntValue("ZETRA_LONG_RUN_HOURS") > 0
                              ? qEnvironmentVariableIntValue("ZETRA_LONG_RUN_HOURS")
                              : 8;
        SimRig rig;
        rig.bridge.setLogging(false);
        TighteningProfile::Shape shape;
        shape.noiseNm = 0; // noise costs a random draw per sample and decides nothing here
        TighteningProfile profile(2026, shape);
        rig.sensor->setLoad([&profile](qint64 t) { return profile.torqueAt(t); });
        rig.bridge.addDevice("12", rig.sensor);
        TFormMain form(rig.dm(), rig.prompts);
        form.show();
        TFrmTst& st = *form.FrmTst1;
        const QString store = rig.dir.filePath(QStringLiteral("results.sqlite"));
        ResultsWriter results(store);
        st.setResultsWriter(&results, QStringLiteral("shift"));
        results.open();
        QVERIFY(st.bbSetZero->isEnabled());
        QCOMPARE(st.edFxBorder->text(), QStringLiteral("5"));
        QCOMPARE(st.edFxPause->text(), QStringLiteral("1000"));

        // The program's timers are driven by the virtual clock: a polling tick every 200 ms, and the
        // fixation pause, which the station times by the same clock, completed once it is due.
        const qint64 start = rig.clock.nowNs();
        const qint64 end = start + qint64(hours) * 3600 * 1000000000LL;
        const qint64 producedAtStart = rig.sensor->packetsProduced();
        const qint64 receivedAtStart = st.station().SamplesReceived;
        long rssStart = 0;
        qint64 ticks = 0;
        // Past the end of the shift, go on until the tightening under way has been fixed and the next
        // one is still resting: then every tightening begun is complete.
        const auto settled = [&] {
            return rig.clock.nowNs() >= end && st.station().FxState == 0 && !st.TimerFix->isActive() &&
                   profile.restingAt(rig.clock.nowNs() - rig.sensor->poweredUpAt());
        };
        while (!settled()) {
            rig.clock.advanceMs(200);
            st.TimerOprosTimer();
            ++ticks;
            if (st.station().pauseDue()) {
                st.TimerShowTimer(); // the display refresh the recording reads from
                st.TimerFixTimer();
            }
            if (ticks % 3 == 0)
                st.TimerShowTimer();
            if (ticks == 18000) // one hour in: the program is warm
                rssStart = residentKb();
        }
        results.flush();
        const long rssEnd = residentKb();

        // The cycle resting now has not been tightened yet; every one before it has.
        const int finished = profile.cyclesStarted() - 1;
        qInfo("%d h: %lld ticks, %lld samples, %d tightenings, %d rows; RSS after 1 h %ld kB, at the end %ld "
              "kB",
              hours, ticks, rig.sensor->packetsProduced() - producedAtStart, finished,
              st.station().journal().size(), rssStart, rssEnd);
        QCOMPARE(st.station().SamplesReceived - receivedAtStart,
                 rig.sensor->packetsProduced() - producedAtStart);
        QCOMPARE(st.station().journal().size(), finished);
        QVERIFY(rig.prompts.shown.isEmpty());
        QCOMPARE(sqlite3(store,
                         QStringLiteral(
                             "SELECT count(*), count(DISTINCT id), sum(length(trace) > 0) FROM tightening")),
                 QStringLiteral("%1|%1|%1").arg(finished));
        // Flat: the journal's own rows may add a little, nothing may grow with the samples.
        QVERIFY2(rssEnd - rssStart < 64 * 1024, qPrintable(QString::number(rssEnd - rssStart)));
    }
};
