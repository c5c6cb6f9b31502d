#pragma once

#include "app/WrenchCheckAccess.h"
#include "common/NumberText.h"
#include "results/HistoryQuery.h"
#include "results/SqliteStore.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/support/LocaleScope.h"
#include "tests/wrenchview/WrenchBench.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

// The guided check on the simulated bench, from the tool typed in to the certificate read back.
class TestWrenchCheckWindow : public QObject
{
    Q_OBJECT

    using Bench = WrenchBench;

private slots:
    // A whole check: fifteen readings on the sensor in the mode the tool needs, one measured again with a
    // reason, the result, the check in the store and its certificate read back as the engineer would.
    void wholeCheck_data()
    {
        QTest::addColumn<QString>("classText");
        QTest::addColumn<double>("error");
        QTest::addColumn<bool>("leftHand");
        QTest::addColumn<bool>("passed");
        QTest::addColumn<double>("permissible");
        QTest::newRow("click wrench within 4 %") << "Тип II, класс A" << 0.012 << false << true << 4.0;
        QTest::newRow("click wrench off by 7 %") << "Тип II, класс A" << 0.07 << false << false << 4.0;
        QTest::newRow("dial wrench, anticlockwise") << "Тип I, класс B" << -0.045 << true << true << 6.0;
    }
    void wholeCheck()
    {
        QFETCH(QString, classText);
        QFETCH(double, error);
        QFETCH(bool, leftHand);
        QFETCH(bool, passed);
        QFETCH(double, permissible);
        const LocaleScope ru(QLocale(QLocale::Russian, QLocale::Russia));
        Bench b;
        b.toolError = error;
        b.leftHand = leftHand;
        b.run(3000);
        QVERIFY(b.st().station().NominalEdizm > 0);
        const QString threshold = b.st().station().fxBorder();
        const qsizetype journalRows = b.st().station().journal().size();

        b.fillTool(classText, QStringLiteral("W-1001"), QStringLiteral("10"), QStringLiteral("50"));
        b.window->cbDirection->setCurrentIndex(leftHand ? 1 : 0);
        QCOMPARE(b.window->edPermissible->text(), formatGeneral(permissible));
        b.window->bbStart->click();
        QVERIFY2(b.window->check(), qPrintable(b.prompts.texts().join('\n')));
        QCOMPARE(b.st().station().effectiveMode(),
                 classText.startsWith("Тип II") ? MeasureMode::FirstPeak : MeasureMode::Peak);
        // The check's threshold is its own: the operator's box and settings keep theirs.
        QCOMPARE(b.st().station().fxBorder(), threshold);
        QCOMPARE(b.st().edFxBorder->text(), threshold);
        QCOMPARE(b.st().station().ThreadDir, leftHand ? 1 : 0);

        // The second reading of the first point is measured again.
        QVERIFY(b.runUntilReadings(2));
        b.window->twReadings->selectRow(1);
        b.prompts.answers << QStringLiteral("Рука сорвалась с рукоятки");
        b.window->bbRepeat->click();
        // The reason is asked over the check window, not the station's.
        QCOMPARE(b.prompts.shown.size(), 1);
        QCOMPARE(b.prompts.shown.first().kind, QStringLiteral("text"));
        QCOMPARE(b.prompts.shown.first().window, b.window.get());
        QVERIFY(b.runUntilReadings(16));
        QVERIFY(b.window->check()->done());
        QVERIFY(b.window->bbFinish->isEnabled());
        b.window->bbFinish->click();
        b.writer->flush();

        // The station is given back as it was, and its journal took none of the readings.
        QCOMPARE(b.st().station().measureMode(), MeasureMode::Peak);
        QCOMPARE(b.st().station().effectiveMode(), MeasureMode::Peak);
        QCOMPARE(b.st().station().ThreadDir, 0);
        QCOMPARE(b.st().station().fxBorder(), threshold);
        QCOMPARE(b.st().station().journal().size(), journalRows);
        QVERIFY(!b.st().station().readingsDiverted());

        QVERIFY(b.window->issued().has_value());
        const WrenchCheckRecord& issued = *b.window->issued();
        QCOMPARE(issued.passed, passed);
        QCOMPARE(issued.readings.size(), 16);
        QCOMPARE(issued.readings[1].superseded, true);
        for (const WrenchReading& r : issued.readings) {
            // The torque the tool released at or read its target at, within the sensor's noise (its
            // peaks ride the noise up by a few hundredths) and hundredths; judged by the tool's error.
            const double released = r.target / (1 + error);
            QVERIFY2(qAbs(r.value - released) < 0.1,
                     qPrintable(QStringLiteral("%1 at %2").arg(r.value).arg(r.target)));
            QCOMPARE(r.passed, qAbs(error) * 100 < permissible);
        }
        QCOMPARE(issued.sensorSerial, QStringLiteral("12"));
        QCOMPARE(issued.sensorNominal, 50);
        QVERIFY(b.window->lbResult->text().contains(passed ? "ГОДЕН" : "НЕ ГОДЕН"));

        HistoryQuery query(b.storeFile());
        QVERIFY(query.isAvailable());
        const std::optional<WrenchCheckRecord> stored = query.lastCheck(QStringLiteral("W-1001"));
        QVERIFY(stored);
        QCOMPARE(stored->readings.size(), 16);
        QCOMPARE(query.certificate(stored->id), issued.certificate);

        const QString file = b.dir.filePath(QStringLiteral("certificate.pdf"));
        b.prompts.answers << file;
        b.window->bbSaveCertificate->click();
        QVERIFY(b.prompts.lastFileDialog.fileName.startsWith(QStringLiteral("Сертификат W-1001 ")));
        // Words as they read, whatever line a table cell broke them into.
        const QString text =
            reporttest::poppler(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).simplified();
        QVERIFY2(!text.isEmpty(), "pdftotext (poppler-utils) could not read the certificate");
        for (const QString& expected :
             {QStringLiteral("W-1001"), QStringLiteral("Иванов И. И."),
              QStringLiteral("Рука сорвалась с рукоятки"), QStringLiteral("10,00"), QStringLiteral("30,00"),
              QStringLiteral("50,00"), passed ? QStringLiteral("ГОДЕН") : QStringLiteral("НЕ ГОДЕН")})
            QVERIFY2(text.contains(expected), qPrintable(expected + " not in:\n" + text));
        QVERIFY2(text.contains(formatFixed(issued.readings[2].value, 2)), qPrintable(text));
        QCOMPARE(reporttest::pdfPageCount(file), 1);
    }

    // A reading measured again waits for a real pull past its own threshold: what the sensor saw before
    // the repeat was asked for (the engineer pressing the tool while taking it off, short of the threshold
    // then in force) is no reading, nor is the sensor at rest. After the last reading nothing reaches the
    // check, the tool clicking on included, until a reading is measured again.
    void repeatWaitsForAPull_data()
    {
        QTest::addColumn<int>("takenBefore");
        QTest::newRow("after the last reading") << 15;
        QTest::newRow("at the last point") << 12;
    }
    void repeatWaitsForAPull()
    {
        QFETCH(int, takenBefore);
        const LocaleScope ru(QLocale(QLocale::Russian, QLocale::Russia));
        Bench b;
        b.toolError = 0.012;
        QVERIFY2(b.startClickWrench(QStringLiteral("W-1002")), qPrintable(b.prompts.texts().join('\n')));
        QVERIFY(b.runUntilReadings(takenBefore));
        QSignalSpy reached(&b.st().station(), &Station::readingTaken);
        if (takenBefore == 15) {
            QVERIFY(b.window->check()->done());
            b.run(8000);
        }
        // Pressed to 35 N·m: short of the last point's threshold (40 N·m), past the repeat's (24 N·m).
        b.hand = [] { return 35.0; };
        b.run(1000);
        b.hand = [] { return 0.0; };
        b.run(1000);
        QCOMPARE(reached.count(), 0);

        // Reading 3 of point 2 (30 N·m), its row in the table below the five of point 1.
        b.window->twReadings->selectRow(7);
        b.prompts.answers << QStringLiteral("Щелчок не услышан");
        b.window->bbRepeat->click();
        QCOMPARE(b.prompts.texts(), QStringList());
        b.run(3000);
        QCOMPARE(reached.count(), 0);
        QCOMPARE(b.window->check()->readings().size(), takenBefore);
        QCOMPARE(b.window->check()->currentPoint(), 1);
        QCOMPARE(b.window->check()->currentReading(), 2);
        QVERIFY(!b.window->bbFinish->isEnabled());

        // The engineer pulls the tool, set to 30 N·m, and it clicks.
        b.hand = nullptr;
        b.profile.play(WrenchProfile::Kind::Click, 30, b.toolError);
        QVERIFY(b.runUntilReadings(takenBefore + 1));
        const WrenchReading* again = b.window->check()->reading(1, 2);
        QVERIFY(again);
        QVERIFY2(qAbs(again->value - 30 / 1.012) < 0.1, qPrintable(QString::number(again->value)));
        QVERIFY(again->passed);
        QCOMPARE(reached.count(), 1);
        if (takenBefore == 15) {
            QVERIFY(b.window->check()->done());
            QVERIFY(b.window->check()->passed());
            b.run(8000);
            QCOMPARE(reached.count(), 1);
            // Finished, the reading measured again stands right below the one it replaced.
            b.window->bbFinish->click();
            QVERIFY(b.window->issued().has_value());
            QCOMPARE(b.window->twReadings->rowCount(), 16);
            QVERIFY(b.window->twReadings->item(7, 5)->text().startsWith(QStringLiteral("повторено:")));
            QCOMPARE(b.window->twReadings->item(8, 0)->text(), QStringLiteral("2"));
            QCOMPARE(b.window->twReadings->item(8, 1)->text(), QStringLiteral("3"));
            QCOMPARE(b.window->twReadings->item(8, 5)->text(), QStringLiteral("соответствует"));
        } else {
            // The check goes on where it was.
            QCOMPARE(b.window->check()->currentPoint(), 2);
            QCOMPARE(b.window->check()->currentReading(), 2);
        }
    }

    // Entering the serial number of a tool whose check is overdue fills the form from that check and
    // warns over the check window; one checked in time is only described. A model stored before such
    // texts were refused shows its hidden characters.
    void serialLooksUpTheLastCheck_data()
    {
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<bool>("warned");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("shownModel");
        QTest::newRow("checked 13 months ago") << 395 << true << "Модель 5"
                                               << "Модель 5";
        QTest::newRow("checked a month ago") << 30 << false << "Модель 5"
                                             << "Модель 5";
        QTest::newRow("stored with a right-to-left override") << 30 << false << "Модель \u202E5-M"
                                                              << "Модель \uFFFD5-M";
    }
    void serialLooksUpTheLastCheck()
    {
        QFETCH(int, daysAgo);
        QFETCH(bool, warned);
        QFETCH(QString, model);
        QFETCH(QString, shownModel);
        const LocaleScope ru(QLocale(QLocale::Russian, QLocale::Russia));
        Bench b;
        {
            SqliteStore store(b.storeFile());
            store.open();
            WrenchCheckRecord old;
            old.id = QUuid::createUuid();
            old.moment = QDateTime::currentDateTime().addDays(-daysAgo);
            old.due = old.moment.addMonths(12);
            old.toolSerial = QStringLiteral("K-77");
            old.toolType = QStringLiteral("I");
            old.toolClass = QStringLiteral("B");
            old.toolModel = model;
            old.rangeMin = 4;
            old.rangeMax = 20;
            old.passed = true;
            store.insertCheck(old);
        }
        b.window->edSerial->setText(QStringLiteral("K-77"));
        b.window->serialEntered();
        QCOMPARE(b.window->edRangeMax->text(), QStringLiteral("20"));
        QCOMPARE(b.window->edModel->text(), shownModel);
        QVERIFY(b.window->cbClass->currentText().startsWith(QStringLiteral("Тип I, класс B")));
        const QStringList warnings = b.prompts.texts();
        QCOMPARE(warnings.size(), warned ? 1 : 0);
        if (warned) {
            QVERIFY2(warnings.first().contains(QStringLiteral("K-77")) && warnings.first().contains("истёк"),
                     qPrintable(warnings.first()));
            QCOMPARE(b.prompts.shown.first().window, b.window.get());
        }
        QCOMPARE(b.window->lbLastCheck->text().contains(QStringLiteral("просрочена")), warned);
        // Entered again (the focus moving on), it is not said twice.
        b.window->serialEntered();
        QCOMPARE(b.prompts.texts().size(), warnings.size());
    }

    // The station's button opens one window, kept; a started check tells the simulated bench the tool
    // to play, and its end sends the bench back to its own tightenings.
    void openedFromTheStation()
    {
        const LocaleScope ru(QLocale(QLocale::Russian, QLocale::Russia));
        Bench b;
        QList<QPair<bool, double>> played;
        attachWrenchCheck(*b.form, *b.dm().Ini, b.storeFile(), b.writer.get(), QStringLiteral("Пост 3"),
                          b.prompts, [&](bool firstPeak, double targetNm) {
                              played.append({firstPeak, targetNm});
                          });
        b.run(3000);
        b.st().wrenchCheckButton->click();
        auto* window = b.form->findChild<WrenchCheckWindow*>();
        QVERIFY(window && window->isVisible());
        b.st().wrenchCheckButton->click();
        QCOMPARE(b.form->findChildren<WrenchCheckWindow*>().size(), 1);

        window->cbClass->setCurrentIndex(window->cbClass->findText("Тип II, класс A", Qt::MatchStartsWith));
        window->edSerial->setText(QStringLiteral("W-7"));
        window->edRangeMin->setText(QStringLiteral("8"));
        window->edRangeMax->setText(QStringLiteral("40"));
        window->edOperator->setText(QStringLiteral("Петров"));
        window->bbStart->click();
        QVERIFY2(window->check(), qPrintable(b.prompts.texts().join('\n')));
        QCOMPARE(played, (QList<QPair<bool, double>>{{true, 8.0}}));
        window->bbAbort->click();
        QCOMPARE(played.last(), (QPair<bool, double>{false, 0.0}));
    }

    // A check that cannot be run says why and leaves the station alone.
    void refusedStarts_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("hi");
        QTest::addColumn<QString>("operatorName");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("permissible"); // empty: the table's
        QTest::newRow("no serial number") << ""
                                          << ""
                                          << "50"
                                          << "Петров"
                                          << "заводской номер"
                                          << "";
        QTest::newRow("range not a number") << "W-2"
                                            << ""
                                            << "5O"
                                            << "Петров"
                                            << "\"5O\""
                                            << "";
        QTest::newRow("above the sensor") << "W-2"
                                          << ""
                                          << "200"
                                          << "Петров"
                                          << "номинал 50 Нм"
                                          << "";
        QTest::newRow("no operator") << "W-2"
                                     << ""
                                     << "50"
                                     << ""
                                     << "оператора"
                                     << "";
        QTest::newRow("serial with a right-to-left override") << "gpj\u202Eexe"
                                                              << ""
                                                              << "50"
                                                              << "Петров"
                                                              << "Заводской номер содержит недопустимый"
                                                              << "";
        QTest::newRow("serial of 2008 characters") << QString(2008, u'7') << ""
                                                   << "50"
                                                   << "Петров"
                                                   << "Заводской номер: не более 64"
                                                   << "";
        QTest::newRow("model with a line break") << "W-2"
                                                 << "Norbar\nTTi 50"
                                                 << "50"
                                                 << "Петров"
                                                 << "Модель содержит недопустимый"
                                                 << "";
        QTest::newRow("operator with a zero-width space") << "W-2"
                                                          << ""
                                                          << "50"
                                                          << "Пет\u200Bров"
                                                          << "Оператор содержит недопустимый"
                                                          << "";
        QTest::newRow("deviation of 1e308 % typed") << "W-2"
                                                    << ""
                                                    << "50"
                                                    << "Петров"
                                                    << "Допускаемое отклонение: 1e308 %"
                                                    << "1e308";
        QTest::newRow("deviation of 31 % typed") << "W-2"
                                                 << ""
                                                 << "50"
                                                 << "Петров"
                                                 << "не более 30 %"
                                                 << "31";
        QTest::newRow("zero deviation typed") << "W-2"
                                              << ""
                                              << "50"
                                              << "Петров"
                                              << "Допускаемое отклонение"
                                              << "0";
        QTest::newRow("negative deviation typed") << "W-2"
                                                  << ""
                                                  << "50"
                                                  << "Петров"
                                                  << "Допускаемое отклонение"
                                                  << "-4";
        QTest::newRow("deviation not a number") << "W-2"
                                                << ""
                                                << "50"
                                                << "Петров"
                                                << "Допускаемое отклонение"
                                                << "nan";
    }
    void refusedStarts()
    {
        QFETCH(QString, serial);
        QFETCH(QString, model);
        QFETCH(QString, hi);
        QFETCH(QString, operatorName);
        QFETCH(QString, message);
        QFETCH(QString, permissible);
        const LocaleScope ru(QLocale(QLocale::Russian, QLocale::Russia));
        Bench b;
        b.run(3000);
        b.fillTool(QStringLiteral("Тип II, класс A"), serial, QStringLiteral("10"), hi);
        b.window->edModel->setText(model);
        b.window->edOperator->setText(operatorName);
        if (!permissible.isEmpty())
            b.window->edPermissible->setText(permissible);
        else if (b.window->edPermissible->text().isEmpty())
            b.window->edPermissible->setText(QStringLiteral("4"));
        b.window->bbStart->click();
        QVERIFY(!b.window->check());
        QVERIFY(!b.st().station().readingsDiverted());
        QCOMPARE(b.prompts.texts().size(), 1);
        QVERIFY2(b.prompts.texts().first().contains(message), qPrintable(b.prompts.texts().first()));
        QCOMPARE(b.prompts.shown.first().window, b.window.get());
    }
};
