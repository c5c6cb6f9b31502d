#pragma once

#include <QtGlobal>

// Recognises a tightening in the stream of samples: a measurement starts when the running peak passes
// the threshold, its peak is followed while it runs, and the pause timer runs while the current torque
// stays on the release side of the threshold. Comparisons are strict and mirrored for left-hand thread,
// where torque is negative and the threshold is passed in negated.
//
// The fields are the station's own; this only decides. The station carries out what the step asks:
// reading the pause, emptying the track and switching the pause timer.
struct FixationFields
{
    float ValueMax = 0;
    quint8 FxState = 0; // 0 idle, 1 measuring
    bool MaxFollow = true;
};

struct FixationStep
{
    enum class Pause { Unchanged, Run, Stop };

    // A measurement started at this sample: the state, the shown peak and the follow flag are set;
    // the pause must be read and the track emptied.
    bool started = false;
    Pause pause = Pause::Unchanged;
};

// One step for one sample, after the running peak has been updated. `level` is the threshold for
// right-hand thread and its negative for left-hand thread.
FixationStep fixationStep(FixationFields& f, float valuePeak, float valueCur, float level, int threadDir);
