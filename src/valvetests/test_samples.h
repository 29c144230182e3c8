// How many samples a recorded test needs to be analysed, and what the user
// is told when a test file holds fewer (a short run saved on the slow HART
// modem link).
#pragma once

#include <QString>

// A recorded test is analysed, reviewed and reported only with at least
// this many samples.
inline constexpr int kMinTestSamples = 101;

// "The file holds N samples; at least 101 are needed to analyse a test".
QString tooFewSamplesText(int samples);

// True when a loaded test holds enough samples; otherwise tells the user so
// (a warning box) and returns false.
bool enoughTestSamples(int samples);
