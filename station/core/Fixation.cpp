#include "station/core/Fixation.h"

FixationStep fixationStep(FixationFields& f, float valuePeak, float valueCur, float level, int threadDir)
{
    const bool right = threadDir == 0;
    // "Beyond" is above for right-hand thread and below for left-hand thread.
    const auto beyond = [right](float a, float b) { return right ? a > b : a < b; };

    FixationStep step;
    if (f.FxState == 0) {
        if (beyond(valuePeak, level)) {
            f.FxState = 1;
            f.ValueMax = valuePeak;
            f.MaxFollow = false;
            step.started = true;
        }
        if (f.MaxFollow)
            f.ValueMax = valuePeak;
        return step;
    }

    if (beyond(valuePeak, f.ValueMax))
        f.ValueMax = valuePeak;
    // The pause runs while the current value is on the release side; a sample at the threshold stops it.
    step.pause = beyond(level, valueCur) ? FixationStep::Pause::Run : FixationStep::Pause::Stop;
    return step;
}
