// The holes of a recording: where the step between two samples is longer
// than one and a half sample periods, how many samples are missing there,
// and why, from what the acquisition noted of its losses. A valve test ends
// "OK" only over a recording without any.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// Why samples went missing, as the acquisition noted it.
enum class HoleCause {
    Unknown,            // nothing noted for that stretch
    Overrun,            // the device's buffer ran over before it was polled
    OverrunAfterNoAnswer, // ... while an answer was lost
    DeviceSilent,       // the device did not answer (the link was lost)
    AnswerDroppedLate,  // an answer came whole after its wait, and the program dropped it
};

// A stretch the acquisition noted samples lost in (chart times, ms).
struct NotedLoss {
    HoleCause cause = HoleCause::Unknown;
    double fromMs = 0;
    double toMs = 0;
};

struct RecordingHole {
    double fromMs = 0;   // time of the last sample before the hole
    double lengthMs = 0; // the step from it to the next sample
    int32_t missing = 0; // samples missing in it
    HoleCause cause = HoleCause::Unknown;
};

struct RecordingHoles {
    int32_t missing = 0;
    std::vector<RecordingHole> holes;
    bool whole() const { return holes.empty(); }
};

// The samples missing in a step of stepMs between two samples at the sample
// period: none for a step of up to one and a half periods, else the periods
// it spans less one (one at least).
int32_t samplesMissingIn(double stepMs, double periodMs);

// The holes among the samples' times (oldest first) at the sample period;
// each takes the cause of the noted loss that covers most of it.
RecordingHoles findRecordingHoles(const std::vector<double> &times, double periodMs,
                                  const std::vector<NotedLoss> &losses = {});

// "Test completed with 51 samples missing (11.4 s from 0.9 s: the device's
// buffer ran over while an answer was lost)": the words a run ends with
// over a recording that is not whole (at most three holes named, then how
// many more). Empty for a whole one.
QString incompleteRunWords(const RecordingHoles &h);
// The cause's words ("the device's buffer ran over while an answer was lost").
QString holeCauseWords(HoleCause c);
