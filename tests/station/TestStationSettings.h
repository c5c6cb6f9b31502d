#pragma once

#include "tests/station/StationFixture.h"
#include "tests/support/LocaleScope.h"

#include <QLineEdit>
#include <QTest>

// The station's settings in its window: read from the file into the boxes, written back when they change
// and at the close, and held to ranges that keep every meaningful value: from the file, typed into the
// boxes, and while a measurement runs on values not corrected yet.
class TestStationSettings : public QObject
{
    Q_OBJECT

    static void processEvents() { QCoreApplication::processEvents(); }

private slots:
    // Section "PARAMS" as the file holds it -> the boxes, the one note, and the file written back.
    void fileValues_data()
    {
        QTest::addColumn<QByteArray>("params");
        QTest::addColumn<QStringList>("boxes"); // lower, upper, threshold, pause
        QTest::addColumn<QStringList>("noted"); // "Key: was" the note names; empty: no note

        const auto row = [](const char* name, const char* params, const QStringList& boxes,
                            const QStringList& noted) {
            QTest::newRow(name) << QByteArray(params) << boxes << noted;
        };
        row("in range", "FxBorder=3\nFxPause=700\n", {"20", "40", "3", "700"}, {});
        row("no pause at all", "FxPause=0\n", {"20", "40", "5", "0"}, {});
        row("threshold 0 holds fixation still", "FxBorder=0\n", {"20", "40", "0", "1000"}, {});
        row("limits entered as negatives", "LoBorder=-100\nHiBorder=-180\n", {"-100", "-180", "5", "1000"},
            {});
        row("the longest pause", "FxPause=60000\n", {"20", "40", "5", "60000"}, {});
        row("unreadable pause reads as its default", "FxPause=abc\n", {"20", "40", "5", "1000"}, {});
        row("negative pause", "FxPause=-1\n", {"20", "40", "5", "1000"}, {"(FxPause): -1 "});
        row("24.8-day pause", "FxPause=2147483647\n", {"20", "40", "5", "60000"}, {"(FxPause): 2147483647 "});
        row("negative threshold", "FxBorder=-5\n", {"20", "40", "5", "1000"}, {"(FxBorder): -5 "});
        row("threshold past any sensor", "FxBorder=1E6\n", {"20", "40", "32768", "1000"},
            {"(FxBorder): 1000000 "});
        row("threshold past any sensor, kgf·m", "EdizmNm=0\nFxBorder=5000\n",
            {"20", "40", "3341.478", "1000"}, {"(FxBorder): 5000 ", "кгсм"});
        row("largest double as a limit", "HiBorder=1.7976931348623157e308\n", {"20", "32768", "5", "1000"},
            {"(HiBorder): 1.7976931348623157E308 "});
        row("limit far below", "LoBorder=-1E9\n", {"-32768", "40", "5", "1000"},
            {"(LoBorder): -1000000000 "});
        row("all at once, one note", "LoBorder=1E300\nFxBorder=-5\nFxPause=-1\n",
            {"32768", "40", "5", "1000"}, {"(LoBorder): 1E300 ", "(FxBorder): -5 ", "(FxPause): -1 "});
    }
    void fileValues()
    {
        QFETCH(QByteArray, params);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, noted);
        const LocaleScope c(QLocale::c());
        StationFixture f("[PARAMS]\n" + params);
        TFrmTst& st = *f.st;

        QCOMPARE((QStringList{st.edLoBorder->text(), st.edHiBorder->text(), st.edFxBorder->text(),
                              st.edFxPause->text()}),
                 boxes);
        processEvents();
        if (noted.isEmpty()) {
            QCOMPARE(f.prompts.texts(), QStringList());
            return;
        }
        QCOMPARE(f.prompts.texts().size(), 1);
        const QString note = f.prompts.texts().constFirst();
        QVERIFY2(note.contains(f.iniPath()), qPrintable(note));
        for (const QString& part : noted)
            QVERIFY2(note.contains(part), qPrintable(note));
        // Written back corrected a moment later, so the next start has nothing to say.
        QVERIFY(fireTimer(f.settingsSave()));
        QCOMPARE(IniFile(f.iniPath()).readInteger("PARAMS", "FxPause", -2), st.edFxPause->text().toInt());
        const IniFile written(f.iniPath());
        QCOMPARE(written.readString("PARAMS", "HiBorder", QString()), boxes[1]);
        QCOMPARE(written.readString("PARAMS", "FxBorder", QString()), boxes[2]);
    }

    // What the operator types is held to the same ranges once the box is done with (Enter, or leaving
    // it); until then the station already measures with the corrected value.
    void typedValues_data()
    {
        QTest::addColumn<int>("box"); // 0 lower, 1 upper, 2 threshold, 3 pause
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("threshold"); // the threshold box afterwards
        QTest::addColumn<bool>("noted");

        QTest::newRow("negative pause") << 3 << "-1"
                                        << "1000"
                                        << "5" << true;
        QTest::newRow("huge pause") << 3 << "2147483647"
                                    << "60000"
                                    << "5" << true;
        QTest::newRow("negative threshold") << 2 << "-5"
                                            << "5"
                                            << "5" << true;
        QTest::newRow("absurd upper limit") << 1 << "1e308"
                                            << "32768"
                                            << "5" << true;
        // Enter in the lower limit makes the threshold a quarter of the corrected limit.
        QTest::newRow("absurd lower limit") << 0 << "1e308"
                                            << "32768"
                                            << "8192" << true;
        QTest::newRow("negative lower limit") << 0 << "-100"
                                              << "-100"
                                              << "25" << false;
        QTest::newRow("lower limit in range") << 0 << "100"
                                              << "100"
                                              << "25" << false;
        QTest::newRow("pause in range") << 3 << "250"
                                        << "250"
                                        << "5" << false;
    }
    void typedValues()
    {
        QFETCH(int, box);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, threshold);
        QFETCH(bool, noted);
        const LocaleScope c(QLocale::c());
        StationFixture f;
        QLineEdit* boxes[] = {f.st->edLoBorder, f.st->edHiBorder, f.st->edFxBorder, f.st->edFxPause};
        QLineEdit* ed = boxes[box];
        ed->setText(typed);
        QTest::keyClick(ed, Qt::Key_Return);
        processEvents();

        QCOMPARE(ed->text(), shown);
        QCOMPARE(f.st->edFxBorder->text(), threshold);
        QCOMPARE(f.prompts.texts().size(), noted ? 1 : 0);
        if (noted) {
            const QString note = f.prompts.texts().constFirst();
            QVERIFY2(note.contains(u"заменено"_qs), qPrintable(note));
            QVERIFY2(!note.contains(f.iniPath()), qPrintable(note));
        }
    }

    // Out-of-range values not yet corrected (the operator is still in the box) cannot hang the station:
    // the measurement ends after the corrected pause and records its peak.
    void measurementEndsWhateverTheBoxesHold_data()
    {
        QTest::addColumn<QString>("threshold");
        QTest::addColumn<QString>("pause");
        QTest::addColumn<int>("pauseMs");
        QTest::newRow("negative pause") << "5"
                                        << "-1" << 1000;
        QTest::newRow("24.8-day pause") << "5"
                                        << "2147483647" << 60000;
        QTest::newRow("negative threshold") << "-5"
                                            << "1000" << 1000;
    }
    void measurementEndsWhateverTheBoxesHold()
    {
        QFETCH(QString, threshold);
        QFETCH(QString, pause);
        QFETCH(int, pauseMs);
        const LocaleScope c(QLocale::c());
        StationFixture f;
        f.start(50, 0);
        f.st->edFxBorder->setText(threshold);
        f.st->edFxPause->setText(pause);
        for (int raw : {0, 3, 9, 12, 4, 1, 0})
            f.st->PNewValue(qint16(raw));
        f.st->PShowValues();
        Station& s = f.st->station();
        QVERIFY(s.pauseRunning());
        QCOMPARE(s.pauseRemainingMs(), pauseMs);
        QVERIFY(f.st->TimerFix->isActive());
        f.clock.advanceMs(pauseMs);
        f.st->TimerFixTimer();
        QCOMPARE(s.journal().size(), 1);
        QCOMPARE(s.journal().entry(0).text, QStringLiteral("12"));
        QCOMPARE(s.FxState, quint8(0));
    }

    // A box still holding an out-of-range value at close is corrected with its note before it is written;
    // the five keys go to the file in one write.
    void closeCorrectsAndWritesOnce()
    {
        const LocaleScope c(QLocale::c());
        StationFixture f;
        f.st->edFxPause->setText("-1");
        const int before = f.dm().Ini->saveCount();
        f.st->PDone();
        QCOMPARE(f.dm().Ini->saveCount(), before + 1);
        QCOMPARE(f.prompts.texts().size(), 1);
        QVERIFY2(f.prompts.texts()[0].contains(u"Пауза (мс): -1 заменено на 1000"_qs),
                 qPrintable(f.prompts.texts()[0]));
        QCOMPARE(IniFile(f.iniPath()).readInteger("PARAMS", "FxPause", 0), 1000);
    }

    void defaultsWithoutParams()
    {
        const LocaleScope ru(QLocale(QLocale::Russian, QLocale::Russia));
        StationFixture f(QByteArray("[MainForm]\nTop=1\n"));
        QCOMPARE(f.st->edLoBorder->text(), QStringLiteral("20"));
        QCOMPARE(f.st->edHiBorder->text(), QStringLiteral("40"));
        QCOMPARE(f.st->edFxBorder->text(), QStringLiteral("5"));
        QCOMPARE(f.st->edFxPause->text(), QStringLiteral("1000"));
        QVERIFY(f.st->rbNm->isChecked());
        QCOMPARE(f.st->lbCp->text(), QStringLiteral("-1.000"));
        QCOMPARE(f.st->lbCpk->text(), QStringLiteral("-1.000"));
    }

    // The stored limits are shown exactly as stored, in the stored unit, with no conversion.
    void storedParamsAreShownAsStored()
    {
        const LocaleScope ru(QLocale(QLocale::Russian, QLocale::Russia));
        StationFixture f(
            QByteArray("[PARAMS]\nEdizmNm=0\nLoBorder=12,5\nHiBorder=30\nFxBorder=3,125\nFxPause=700\n"));
        QVERIFY(f.st->rbKgsm->isChecked());
        QVERIFY(!f.st->station().EdizmNm);
        QCOMPARE(f.st->station().EdizmFactor, 0.10197162f);
        QCOMPARE(f.st->edLoBorder->text(), QStringLiteral("12,5"));
        QCOMPARE(f.st->edFxBorder->text(), QStringLiteral("3,125"));
        QCOMPARE(f.st->edFxPause->text(), QStringLiteral("700"));
        QCOMPARE(f.header(1), QStringLiteral("Момент (кгсм)"));
        QCOMPARE(f.st->MeterCur->Caption(), QStringLiteral("кгсм"));
    }

    void paramsWrittenAtCloseInOrder()
    {
        const LocaleScope ru(QLocale(QLocale::Russian, QLocale::Russia));
        StationFixture f;
        f.st->edLoBorder->setText("12,5");
        f.st->rbKgsm->setChecked(true); // converts 12,5 Nm to kgf·m
        f.st->edLoBorder->setText("1,5");
        f.st->PDone();
        QVERIFY(f.prompts.shown.isEmpty());
        QFile file(f.iniPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines =
            QString::fromUtf8(file.readAll()).split(QRegularExpression("\\r?\\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines, (QStringList{"[PARAMS]", "LoBorder=1,5", "HiBorder=4,1", "FxBorder=0,5",
                                     "FxPause=1000", "EdizmNm=0"}));
    }

    // A changed setting reaches the file a moment later, without waiting for the close, so a crash keeps
    // it; a limit half typed is not a setting yet and says nothing.
    void paramsSavedWhenTheyChange()
    {
        const LocaleScope ru(QLocale(QLocale::Russian, QLocale::Russia));
        StationFixture f;
        f.st->edHiBorder->setText("4O");
        f.st->edLoBorder->setText("12,5");
        QVERIFY(!IniFile(f.iniPath()).valueExists("PARAMS", "LoBorder")); // a moment later, not at once
        QVERIFY(fireTimer(f.settingsSave()));
        QCOMPARE(IniFile(f.iniPath()).readFloat("PARAMS", "LoBorder", 0), 12.5);
        QVERIFY(!IniFile(f.iniPath()).valueExists("PARAMS", "HiBorder"));
        f.st->edHiBorder->setText("40");
        QVERIFY(fireTimer(f.settingsSave()));
        QCOMPARE(IniFile(f.iniPath()).readFloat("PARAMS", "HiBorder", 0), 40.0);
        QCOMPARE(IniFile(f.iniPath()).readBool("PARAMS", "EdizmNm", false), true);
        QVERIFY(f.prompts.shown.isEmpty());
    }

    // A box that does not parse stops the writing there, with its message; earlier keys stay written.
    void paramsWriteStopsAtFirstFailure()
    {
        const LocaleScope c(QLocale::c());
        StationFixture f;
        f.st->edFxBorder->setText("abc");
        f.st->PDone();
        QCOMPARE(f.prompts.shown.size(), 1);
        QCOMPARE(f.prompts.shown[0].kind, QStringLiteral("error"));
        QVERIFY(f.prompts.shown[0].text.contains("abc"));
        const IniFile ini(f.iniPath());
        QVERIFY(ini.valueExists("PARAMS", "HiBorder"));
        QVERIFY(!ini.valueExists("PARAMS", "FxBorder"));
        QVERIFY(!ini.valueExists("PARAMS", "EdizmNm"));
        QVERIFY(!f.st->MeterCur); // the gauges are freed all the same
    }

    // A set-up that was waiting for the sensor when the window closed hands its sensor over after PDone:
    // the closed station neither starts nor writes its settings again.
    void closedStationIgnoresLateStartAndStop()
    {
        StationFixture f;
        f.st->PDone();
        const QByteArray written = [&] {
            QFile ini(f.iniPath());
            return ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray();
        }();
        f.start(50, 2);
        f.st->PStop();
        f.st->PDone();
        QVERIFY(!f.st->TimerOpros->isActive());
        QVERIFY(!f.st->TimerShow->isActive());
        QVERIFY(!f.st->bbSetZero->isEnabled());
        QCOMPARE(f.st->station().NominalEdizm, 0.0f);
        QFile ini(f.iniPath());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll(), written);
    }
};
