#pragma once

#include "app/Main.h"
#include "link/sim/WrenchProfile.h"
#include "results/ResultsWriter.h"
#include "station/FrameTst.h"
#include "tests/support/SimRig.h"
#include "wrench/view/WrenchCheckWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

// The whole station on a simulated sensor (nominal 50 Nm) that plays the tool the check window asks
// for, on a virtual clock.
struct WrenchBench : SimRig
{
    std::unique_ptr<TFormMain> form;
    std::unique_ptr<ResultsWriter> writer;
    std::unique_ptr<WrenchCheckWindow> window;
    WrenchProfile profile{7};
    double toolError = 0;
    bool leftHand = false;
    // The engineer's hand on the sensor instead of the tool's cycles, while set: torque in N·m.
    std::function<double()> hand;

    WrenchBench()
    {
        bridge.addDevice("12", sensor);
        sensor->setLoad([this](qint64 t) {
            const double torque = hand ? hand() : profile.torqueAt(t);
            return (leftHand ? -1 : 1) * torque;
        });
        form = std::make_unique<TFormMain>(dm(), prompts);
        writer = std::make_unique<ResultsWriter>(storeFile());
        writer->open();
        // Opened (made) before anything else touches the file.
        writer->flush();
        form->show();
        window = std::make_unique<WrenchCheckWindow>(form->FrmTst1->control(), prompts, *dm().Ini,
                                                     storeFile(), writer.get(), QStringLiteral("Пост 3"));
        QObject::connect(window.get(), &WrenchCheckWindow::targetChanged, window.get(),
                         [this](bool firstPeak, double targetNm) {
                             if (targetNm > 0)
                                 profile.play(firstPeak ? WrenchProfile::Kind::Click
                                                        : WrenchProfile::Kind::Indicating,
                                              targetNm, toolError);
                         });
    }
    QString storeFile() const { return dir.filePath(QStringLiteral("results.sqlite")); }
    TFrmTst& st() { return *form->FrmTst1; }
    static void fire(QTimer* timer) { QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection); }
    // The station's timers for `ms` of virtual time.
    void run(int ms)
    {
        for (int t = 0; t < ms; t += 100) {
            clock.advanceMs(100);
            fire(st().TimerOpros);
            fire(st().TimerShow);
            fire(st().TimerFix);
        }
    }
    // Runs until the window has `count` readings, at most `limitMs` of virtual time.
    bool runUntilReadings(qsizetype count, int limitMs = 240000)
    {
        for (int t = 0; t < limitMs; t += 500) {
            if (!window->check() || window->check()->readings().size() >= count)
                return true;
            run(500);
        }
        return false;
    }
    void fillTool(const QString& classText, const QString& serial, const QString& lo, const QString& hi)
    {
        window->cbClass->setCurrentIndex(window->cbClass->findText(classText, Qt::MatchStartsWith));
        window->edSerial->setText(serial);
        window->edRangeMin->setText(lo);
        window->edRangeMax->setText(hi);
        window->edOperator->setText(QStringLiteral("Иванов И. И."));
    }
    // A click wrench of 10 to 50 N·m under `serial`, started once the sensor is up.
    bool startClickWrench(const QString& serial)
    {
        run(3000);
        fillTool(QStringLiteral("Тип II, класс A"), serial, QStringLiteral("10"), QStringLiteral("50"));
        window->bbStart->click();
        return window->check() != nullptr;
    }
};
