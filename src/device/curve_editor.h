// The characterization curve editor's arithmetic and files, without a
// window: the 16 points as the texts of the X and Y fields, the neighbour
// rule, the straight line and the auto points, the effective curve that the
// close and open levels leave, the grid step, the gauge row and the curve
// table and theoretical curve files.
//
// Point texts are read with "," or "." as the decimal point
// (ValPuntoSingle); a text that is no number reads 0. Values written back
// use the user's regional format, two decimals.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace curve {

constexpr int kPoints = 16;

// The editor's points: index 1..16 (0 unused), as the fields hold them.
struct CurvePoints {
    std::array<QString, kPoints + 1> tx;
    std::array<QString, kPoints + 1> ty;
    std::array<bool, kPoints + 1> set{}; // the point was entered by the user
    float x(int i) const;
    float y(int i) const;
};

// Points with X at 0, 6.67 ... 100 and the given Y values, for tests and
// the window's start.
CurvePoints linearPoints(const std::array<float, kPoints + 1> &y = {});

// The value the editor accepts for point ip: kept half a percent inside its
// neighbours (-6.67 below point 1, 106.67 above point 16; the lower bound
// wins), and for feedback linearization (type 15) within 10 of X(ip).
float neighbourRule(const CurvePoints &p, int16_t type, int16_t ip, float y);
// Why the neighbour rule gives point ip another value than y, for the
// editor's status line ("Point 9: 40.00 changed to 47.17, at least 0.50
// above point 8"); empty when it keeps y.
QString neighbourRuleReason(const CurvePoints &p, int16_t type, int16_t ip, float y);

// Straight line from point s to point e: the points between get the line's
// value at evenly spaced X and lose their Set mark. s < 1 becomes 1 and
// e > 16 becomes 16; s = e changes nothing else; otherwise both become -1
// afterwards. Equal X at the ends changes no point.
void straightLine(CurvePoints &p, int16_t &s, int16_t &e);
// Points a+1..b take the value on the line from point a to point b at
// their own X; nothing when b = a + 1 or X(a) = X(b).
void interpolateSegment(CurvePoints &p, int a, int b);
// Every point not Set (2..15) interpolated between its Set neighbours.
void recomputeAutoPoints(CurvePoints &p);

// Levels of the plot's close (low) and open (high) end: mode 1 "Limit",
// 2 "Cut Off", anything else no level; a level is drawn only when its
// field holds a number.
struct LevelInput {
    int closeMode = 0, openMode = 0;
    bool closeIsNumber = false, openIsNumber = false;
    float closeLevel = 0, openLevel = 100;
};
struct EffectiveCurve {
    bool closeDrawn = false, openDrawn = false;
    float closeLevel = 0, openLevel = 100;
    std::vector<std::pair<float, float>> points; // at most 22
    // The walk met a crossing it cannot compute (equal X): it ended there and
    // nothing of it is drawn.
    bool failed = false;
};
constexpr int kMaxEffectivePoints = 22;
EffectiveCurve effectiveCurve(const CurvePoints &p, const LevelInput &in);

// Grid step for an extent of the plot in user units (width, or the
// absolute height): 1, 0.5, 0.2 or 0.1.
double gridStep(double extent);

// Gauge row from start to final in 16 even steps, formatted "0.00" (span
// over 100: "0.0"; over 1000: "0"); empty when the span is below 1.
std::vector<QString> gaugeRow(double start, double final);

// The curve table file: per point, the X text, blanks to the next 14-column
// print zone, the Y text, CR LF; Windows-1252.
QByteArray curveTableBytes(const CurvePoints &p);
struct TableLine {
    QString x, y; // the texts the fields take
};
struct FileRead {
    bool ok = true;
    int errorNumber = 0; // VB error number when not ok
    QString error;       // description, naming the line
    std::vector<TableLine> lines;
    std::vector<std::pair<float, float>> theoretical;
};
// Reads the lines of a curve table file (at most 16 are used). Every line
// is checked first: more than 11 words, or a non-empty first or second word
// that is no number, fails the whole read.
FileRead parseCurveTable(const QByteArray &bytes, const QString &fileName);
// Reads a theoretical curve file: up to 101 (x, y) points, same checks.
FileRead parseTheoreticalCurve(const QByteArray &bytes, const QString &fileName);
constexpr int kMaxTheoreticalPoints = 101;

// What the device holds after a curve send that stopped: points 1 to sent
// were confirmed, the next one unconfirmed when the write failed (it may
// or may not have arrived), the rest are the device's earlier ones; the
// send stores nothing. "Sending failed: points 1 to 7 of this table sent,
// point 8 not confirmed, points 9 to 16 as before in the device; the
// stored configuration was not changed".
QString partialSendText(int sent, bool unconfirmed);

} // namespace curve
