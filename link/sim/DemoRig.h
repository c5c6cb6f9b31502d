#pragma once

#include "link/sim/SimBridge.h"
#include "link/sim/SimSensor.h"
#include "link/sim/TighteningProfile.h"

#include <memory>

// The bench the program runs on with --simulator: one bridge on the bus whose sensor (nominal 50 Nm,
// two decimals) streams at the full line rate and sees a tightening every few seconds.
class DemoRig
{
public:
    explicit DemoRig(Clock& clock, quint32 seed = 1)
        : bridge(clock), sensor(std::make_shared<SimSensor>(clock)), profile(seed)
    {
        sensor->setLoad([this](qint64 tNs) { return profile.torqueAt(tNs); });
        bridge.addDevice("12345", sensor);
    }
    DemoRig(const DemoRig&) = delete;
    DemoRig& operator=(const DemoRig&) = delete;

    SimBridge bridge;
    std::shared_ptr<SimSensor> sensor;
    TighteningProfile profile;
};
