// The window-free rules of the step response run: reading the step table
// from the grid's texts, the values the step command carries, the longest
// ramp a step can carry, and the start target after the device's position
// limits.
#pragma once

#include "valvetests/step_records.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

// The sequencer's states.
enum SequencerState : int32_t {
    Idle = 0,         // nothing runs; the next tick stops the timer
    ToStart = 1,      // the valve travels to the start point
    Settling = 2,     // the valve waits at the start point
    GraphStarted = 3, // recording started; the first step follows after 2 s
    Stepping = 4,     // one step after the other
};

// The largest ramp time (s) a step of StepVal % can carry: the command's
// ramp value is at most 32767 hundredths of a second per 100 % of travel.
double MaxStepRampa(double StepVal);

// What the step command of one step carries: the target x 100 and the
// ramp time per 100 % of travel in 0.01 s, both signed 16-bit.
struct StepCommandValues {
    int16_t target = 0;
    int16_t ramp = 0;
    bool rampCapped = false; // the ramp did not fit and was set to 32767
};
// A step to the previous target has no travel to time: it is sent as an
// immediate step (ramp 0). The caller has checked (VerificaStepsInviabili)
// that the target fits and the ramp is not negative.
StepCommandValues CalcolaComandoStep(float target, float previousTarget, float rampTime);
// The four payload bytes after the test code, high byte first.
std::array<uint8_t, 4> PayloadComandoStep(const StepCommandValues &v);

// Result of reading the step grid: the step count and the test duration,
// or the message for the first cell that is not a number.
struct LetturaSteps {
    bool ok = false;
    QString message;
    int16_t count = 0;
    int32_t duration = 0; // s: 5 plus every step's ramp and wait, rounded at each addition
};
// Reads rows 1..rows of the grid (cell(row, col) gives the text) into the
// table: column 1 target, 2 ramp (not for the start point, row 1), 3 wait.
// A table longer than the records is refused.
LetturaSteps LeggiSteps(int32_t rows, const std::function<QString(int32_t, int32_t)> &cell, StepTable &steps);

// Empty when every row can be run, else the message of the first cell the
// step command cannot carry: a target whose x 100 is not a signed 16-bit
// value, a negative ramp or wait.
QString VerificaStepsInviabili(const StepTable &steps, int32_t count);

// The recording time (ms) at which step `step` (1 and on) is to reach the
// device: the start point's 2 s of recording, then each step's ramp and
// wait after the previous step's own time, so that a late command never
// moves the steps after it. For step = count, the end of the last step.
double InizioStepMs(const StepTable &steps, int32_t step);

// The device's position limits as the main window shows them.
struct LimitiPosizione {
    QString lowerText;      // close travel point, %
    QString upperText;      // open travel point, %
    int32_t lowerMode = -1; // 0 Off, 1 Limit, 2 Cut Off, 3 Soft CutOff; -1 none selected
    int32_t upperMode = -1;
};
// The position at which the valve counts as arrived at a start point of
// startPoint %: clamped to 0..100, then to the limits in force.
float PosizioneIniziale(float startPoint, const LimitiPosizione &limits);
