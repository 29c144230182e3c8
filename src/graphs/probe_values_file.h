// The probe values file of the position graphs: line 1 holds the dead band
// and the check box value and colour of curves 2, 1, 6, 4, 5, 3, 7; every
// further line one sample of eight values. Numbers are written in the
// print form (" n " or "-n "), so numbers are separated by two blanks.
#pragma once

#include "common/text_file.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

class clsDataGraph;

struct ProbeValues {
    double deadBand = 0;             // hundredths of a percent
    bool hasPanel = false;           // loaded: line 1 had its 15 numbers
    std::array<int32_t, 8> check{};  // by curve 1..7: 0, 1 or 2 (grayed)
    std::array<int32_t, 8> colour{}; // by curve 1..7: 24-bit colour, red in the low byte
    // Each sample as values 0..7 (0 the time in ms, 1 actual position,
    // 2 requested position, 3 PI, 4 PA, 5 DP, 6, 7).
    std::vector<std::array<int32_t, 8>> samples;
};

// Curve (and value) written in the columns 2..8 of every line.
inline constexpr std::array<int, 7> kProbeCurveOrder{2, 1, 6, 4, 5, 3, 7};
// Samples the fast-sample buffer holds.
inline constexpr size_t kProbeFixMaxSamples = 301;

// " 5 " / "-5 ": one number in the print form.
QString probePrintNumber(double v);
QStringList probeValuesLines(const ProbeValues &values);

// Why a load failed: the run-time error number and description (the
// description names the file and the line).
struct ProbeLoadError {
    int number = 0;
    QString description;
    int line = 0; // 1-based; 0 when the file could not be read
};

// Reads and checks every line before anything is returned. maxSamples
// bounds the sample lines (0: no bound). Returns False with err filled on a
// number that does not convert, a check box value outside 0..2, a sample
// line with fewer than 8 numbers, a line of more than 20 numbers or a
// sample beyond maxSamples.
bool parseProbeValues(const QStringList &lines, size_t maxSamples, ProbeValues &out, ProbeLoadError &err,
                      const QString &fileName = QString());
bool loadProbeValuesFile(const QString &path, size_t maxSamples, ProbeValues &out, ProbeLoadError &err);
TextFileResult saveProbeValuesFile(const QString &path, const ProbeValues &values);

// The fast-sample buffer (channel k at index i holds value k of sample i).
using ProbeFixBuffer = std::array<std::array<int32_t, 301>, 8>;
void probeSamplesFromFix(const ProbeFixBuffer &buf, int32_t count, ProbeValues &out);
// Replaces the buffer's first samples and returns their number.
int32_t probeSamplesToFix(const ProbeValues &values, ProbeFixBuffer &buf);

// Curve set: every sample in time order as the forward iterator returns it.
void probeSamplesFromCurveSet(clsDataGraph &set, ProbeValues &out);
// Adds every sample to the set (time from start while adding, continuous
// after), as the position trend window loads a file.
void probeSamplesToCurveSet(const ProbeValues &values, clsDataGraph &set);
