// The graph data file of the live trend window: 26 kinds of header lines
// ("#KEY= value", "." as decimal point) then one line of integers per
// sample in the print form (" n " / "-n "). Layout A (every family but
// QZM and PZ): time and five values, the colour-set byte, and the
// digital-input value when that curve is on; layout B (QZM, PZ): values of
// curves 0..9 and the colour-set byte. A file without "#IDFORMAT=" is a
// probe values file of the position graphs.
//
// Everything here is plain data; the window fills a GraphFileData from
// its chart and variables before saving and applies one after loading.
#pragma once

#include "common/text_file.h"
#include "params/sw_version.h" // family codes

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class clsDataGraph;

struct GraphCurveColors {
    bool set = false; // loaded: the file had a valid line for the curve
    int32_t color1 = 0;
    int32_t color2 = 0;
};

struct GraphFileData {
    // ---- header
    QString nmVersion;            // "#NMVER"
    int16_t family = FamilyQZ;    // "#IDDEVICE=" 5, 6, 7 (SWFamily codes)
    int16_t actType = 0;          // "#ACTTYPE="
    int16_t idFormat = 1;         // loaded: 1, or 0 for a probe values file
    bool hasTimeInterval = false; // loaded: "#TSAMP=" was there
    double timeInterval = 0;      // ms
    double startDateTime = 0;     // day serials; 0: none
    double endDateTime = 0;
    QString tag, serial, desc, msg;
    QString description;                           // lines joined by CR LF
    int32_t testType = 0;                          // loaded: the file's "#TESTTYPE=" value
    std::array<GraphCurveColors, 7> curveColors{}; // curves 1..6 (written: 1..5)
    double deadBand = 0;                           // 0.01 % units
    double limInf = 0, limSup = 0;                 // 0.01 % units
    int32_t optionInf = 0, optionSup = 0, transferCurve = 0;
    double qExitInf = 0, qExitSup = 0; // 0.01 % units
    bool qExitInfEnabled = false, qExitSupEnabled = false;
    bool diEnabled = false; // layout A: the eighth number is written / was found

    // ---- probe values file (idFormat 0): line 1's panel
    bool hasPanel = false;
    std::array<int32_t, 8> panelCheck{};  // curves 1..7
    std::array<int32_t, 8> panelColour{}; // curves 1..7

    // ---- samples, oldest first: kStride values (the chart's Valori 0..9)
    // and one colour byte each. Layout A fills values 0..5 and 7, a probe
    // values file 0..7, layout B 0..9.
    static constexpr size_t kStride = 10;
    std::vector<int32_t> values;
    std::vector<uint8_t> colours;
    bool layoutB() const { return family == FamilyQZM || family == FamilyPZ; }
    size_t sampleCount() const { return colours.size(); }
};

// The name offered by the save dialog: "QZ " or "MZ " (QZM), the test's
// name and a blank (or "Graph "), the end date "yyyy_mm_dd hh_mm_ss" when
// there is one, ".txt".
QString graphDefaultFileName(int16_t family, int32_t testType, double endDateTime);
// The dialog filter for the family and test type.
QString GetFiltroFileGrafico(int16_t family, int32_t testType);

// Every line of the file (without line ends), the test section from the
// registry for testType.
QStringList graphFileLines(const GraphFileData &data, int32_t testType);
TextFileResult saveGraphFile(const QString &path, const GraphFileData &data, int32_t testType);

struct GraphFileLoadError {
    enum Kind { None, NotOpen, UnknownDevice, WrongTest, BadLine, TooLarge } kind = None;
    QString message; // the text for the user
    int line = 0;    // BadLine: 1-based
};

// The header pre-scan: IdFormat and IdDevice as the loader dispatches on
// them (0 when missing), the description block skipped; the scan stops
// after the line that follows 15 lines in a row without "#".
void LeggiIntestazioneGrafico(const QStringList &lines, int16_t &IdFormat, int16_t &IdDevice, int16_t &actType);

// Reads and checks the whole file (already split into lines). testType 0
// loads a plain graph; 1..3 ask the registry for that test's section and
// refuse a file of another type. Layout by the file's device: layout A
// (CaricaDatiGrafico), layout B (CaricaDatiGraficoV1) or a probe values
// file (CaricaValoriSonda). On failure out is untouched.
bool parseGraphFile(const QStringList &lines, int32_t testType, GraphFileData &out, GraphFileLoadError &err,
                    const QString &fileName = QString());
bool loadGraphFile(const QString &path, int32_t testType, GraphFileData &out, GraphFileLoadError &err);

// Break time of the loaded curve set: 4 periods to the nearest ms, 250
// without a period.
int32_t graphBreakTime(double timeInterval);

// The chart's side: samples of a curve set into data (GetNextPoint for
// layout A, GetAllCurveNextPoint for layout B), and back into a set.
void graphSamplesFromCurveSet(clsDataGraph &set, GraphFileData &data);
// between, when given, runs after every chunk of samples (not after the
// last): a long fill on the user-interface thread lets the windows paint
// there.
void graphSamplesToCurveSet(const GraphFileData &data, clsDataGraph &set, const std::function<void()> &between = {},
                            size_t chunk = 65536);
