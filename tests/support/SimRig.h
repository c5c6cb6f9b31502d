#pragma once

#include "common/Clock.h"
#include "link/Data.h"
#include "link/sim/SimBridge.h"
#include "link/sim/SimSensor.h"
#include "tests/support/ScriptedPrompts.h"

#include <QTemporaryDir>
#include <memory>

// A data module on a simulated bus with a virtual clock, a scripted prompter and a settings file in
// a temporary folder. Add devices to `bridge`; `sensor` is ready to be wired to one.
struct SimRig
{
    SimRig() : bridge(clock), sensor(std::make_shared<SimSensor>(clock)) {}

    QString iniPath() const { return dir.filePath(QStringLiteral("zetra.ini")); }
    TDM& dm()
    {
        if (!m_dm)
            m_dm = std::make_unique<TDM>(bridge, prompts, clock, iniPath());
        return *m_dm;
    }
    // Adds a device with the sensor behind it and opens it through the data module.
    SimDevice& openSensor(const QByteArray& serial = "12")
    {
        SimDevice& d = bridge.addDevice(serial, sensor);
        dm().OpenDevice(0);
        return d;
    }

    QTemporaryDir dir;
    ManualClock clock;
    SimBridge bridge;
    std::shared_ptr<SimSensor> sensor;
    ScriptedPrompts prompts;

private:
    std::unique_ptr<TDM> m_dm;
};
