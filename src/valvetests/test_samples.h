// How many samples a recorded test needs to be analysed, and what the user
// is told when a test file holds fewer.
#pragma once

#include <QString>

// A recorded test is analysed, reviewed and reported only with at least
// this many samples: two make a span of time, a line to draw and a step
// to measure. Every analysis copes with a short run (a step whose
// plateau the recording does not reach has no result), so every run the
// program records and saves opens again, also a short one on the slow
// HART modem link (a sample every 171.6 ms); an empty file or a single
// sample is no recording.
inline constexpr int kMinTestSamples = 2;

// "The file holds N samples; at least 2 are needed to analyse a test".
QString tooFewSamplesText(int samples);

// True when a loaded test holds enough samples; otherwise tells the user so
// (a warning box) and returns false.
bool enoughTestSamples(int samples);
