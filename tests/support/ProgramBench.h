#pragma once

#include "app/Main.h"
#include "common/Clock.h"
#include "link/Data.h"
#include "link/sim/SimSensor.h"
#include "station/FrameTst.h"
#include "tests/support/ScriptedPrompts.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// The whole program, in real time with real threads, on a fake bridge with the sensor's firmware
// behind it: a sensor of 100 Нм with one decimal that sends 1000 packets a second. `Port` is the fake
// hardware between library and sensor: made from the sensor before the library, let go after it, it
// gives `withSensor` to reach the firmware while the port's thread runs it. `Library` is the backend
// under test.
template <typename Port, typename Library> struct ProgramBench
{
    // Declared in the order they may be made; they go in reverse.
    QTemporaryDir dir;
    SystemClock clock;
    std::shared_ptr<SimSensor> sensor = std::make_shared<SimSensor>(clock, sensorConfig());
    Port port{sensor};
    std::unique_ptr<Library> lib;
    ScriptedPrompts prompts;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TFormMain> form;

    static SimSensor::Config sensorConfig()
    {
        SimSensor::Config config;
        config.nominal = 100;
        config.decimalPoint = 1;
        config.packetsPerSecond = 1000;
        return config;
    }

    void show()
    {
        lib = std::make_unique<Library>();
        dm = std::make_unique<TDM>(*lib, prompts, clock, dir.filePath(QStringLiteral("zetra.ini")));
        form = std::make_unique<TFormMain>(*dm, prompts);
        form->show(); // the first supervision tick runs here
    }

    void withSensor(const std::function<void(SimSensor&)>& f) { port.withSensor(f); }
    template <typename T> T fromSensor(T (SimSensor::*get)() const)
    {
        T value{};
        withSensor([&](SimSensor& s) { value = (s.*get)(); });
        return value;
    }
    void setLoad(double nm)
    {
        withSensor([nm](SimSensor& s) { s.setLoadNm(nm); });
    }

    QString nominalPanel() const { return form->panel(0)->text(); }
    QString statePanel() const { return form->panel(1)->text(); }
    bool running() const { return form->FrmTst1->bbSetZero->isEnabled(); }
    bool shows(double nm) const { return qAbs(double(form->FrmTst1->station().ValueCur) - nm) < 0.15; }
    QString promptTexts() const { return prompts.texts().join(QLatin1Char('\n')); }
};
