/*
 * Holds one row per parameter, linking its index to its device code, value kind, scale, display
 * format, caption, range and transfer condition. The rows are built once on first use; the lookups
 * by index go through GetParInfo, while GetParIndex searches the rows by code. The conversion
 * functions use the scale in opposite directions: a device value is divided by it for display, and
 * a shown number is multiplied by it for the device. The predicates at the end are separate range
 * tables and do not follow from the rows, so a new parameter has to be entered there as well.
 */
#include "params/par_table.h"

#include "common/vb.h"
#include "params/features.h"
#include "params/sw_version.h"

#include <array>
#include <cmath>

namespace {

using K = ParKind;
using G = ParReadGate;

// The range members are not set here, so a row keeps the ParInfo defaults unless it is passed
// through ranged.
ParInfo row(int16_t index, int32_t code, K kind, G gate, double scale, const char *format, const char *caption)
{
    ParInfo p;
    p.index = index;
    p.code = code;
    p.kind = kind;
    p.gate = gate;
    p.scale = scale;
    p.format = format;
    p.caption = caption;
    return p;
}

// Takes the row by value and returns the changed copy, so it can wrap row() directly. Both limits
// are written in the table in device units, before any scaling.
ParInfo ranged(ParInfo p, int32_t lo, int32_t hi)
{
    p.hasRange = true;
    p.rangeMin = lo;
    p.rangeMax = hi;
    return p;
}

QList<ParInfo> buildTable()
{
    QList<ParInfo> t;
    // Tuning: gains and times of the opening and closing directions.
    t << row(0, 17, K::Single, G::Always, 1, "0.0", " Kp opening");
    t << row(1, 18, K::Single, G::Always, 1, "0.0", " Kp closing");
    t << row(2, 19, K::Single, G::Always, 1, "0", " Ti opening (ms)");
    t << row(3, 20, K::Single, G::Always, 1, "0", " Ti closing (ms)");
    t << row(4, 21, K::Single, G::Always, 1, "0", " Td opening (ms)");
    t << row(5, 22, K::Single, G::Always, 1, "0", " Td closing (ms)");
    // With scale 100 the device counts in hundredths: a device value of 25 is shown as 0.25, and
    // an entered 0.25 goes back as 25.
    t << row(6, 50, K::Long, G::Always, 100, "0.00", " Dead band (%)");
    t << ranged(row(7, 60, K::Long, G::Always, 1, "0", " Sensor pos. lower limit"), 0, 4095);
    t << ranged(row(8, 61, K::Long, G::Always, 1, "0", " Sensor pos. upper limit"), 0, 4095);
    // DP offset map, 10 % to 90 % in steps of 10 %.
    static const char *const mapLabels[9] = {"10.0%", "20.0%", "30.0%", "40.0%", "50.0%",
                                             "60.0%", "70.0%", "80.0%", "90.0%"};
    // Index and code run in step: i = 0 gives index 9 with code 68, i = 8 gives index 17 with code
    // 76. Scale 20 means a device value of 30 is shown as 1.50.
    for (int i = 0; i < 9; ++i)
        t << row(int16_t(9 + i), 68 + i, K::Long, G::Always, 20, "0.00", mapLabels[i]);
    t << ranged(row(18, 109, K::Byte, G::Always, 1, "", ""), 0, 5);
    t << ranged(row(19, 39, K::Byte, G::Always, 1, "", ""), 0, 1);
    t << ranged(row(20, 40, K::Byte, G::Always, 1, "", ""), 0, 1);
    t << ranged(row(21, 42, K::Byte, G::Always, 1, "", ""), 0, 1);
    t << ranged(row(22, 43, K::Byte, G::Always, 1, "", ""), 0, 1);
    t << ranged(row(23, 44, K::Byte, G::Always, 1, "", ""), 0, 1);
    t << ranged(row(24, 45, K::Byte, G::Always, 1, "", ""), 0, 1);
    t << ranged(row(25, 41, K::Byte, G::Always, 1, "", " Split range function"), 0, 1);
    t << row(26, 47, K::Byte, G::Always, 1, "", " Transfer Function");
    t << row(27, 51, K::Long, G::Always, 100, "0.0", " Lower limit (%)");
    t << row(28, 52, K::Long, G::Always, 100, "0.0", " Upper limit (%)");
    t << row(29, 55, K::Long, G::Always, 100, "0.0", " Close point (%)");
    t << row(30, 56, K::Long, G::Always, 100, "0.0", " Open  point (%)");
    t << row(31, 64, K::Long, G::Always, 100, "0.00", " Close vel. limit (s/100%)");
    t << row(32, 65, K::Long, G::Always, 100, "0.00", " Open  vel. limit (s/100%)");
    t << row(33, 53, K::Long, G::Always, 100, "0.00", " Lower range value (%)");
    t << row(34, 54, K::Long, G::Always, 100, "0.00", " Upper range value (%)");
    t << ranged(row(35, 1, K::Long, G::Always, 1, "0", " Actual sensor pos. reading"), 0, 4095);
    t << row(36, 111, K::Long, G::Always, 1, "", " Status");
    t << row(37, 162, K::Long, G::Always, 1, "", " Progr./Err.");
    t << row(38, 129, K::Long, G::Always, 100, "0.00", "Setpoint");
    t << row(39, 90, K::Byte, G::Always, 1, "", " Data Source");
    t << row(40, 58, K::Long, G::Always, 10, "0.0", "Close");
    t << row(41, 59, K::Long, G::Always, 10, "0.0", "Open");
    t << row(42, 132, K::Byte, G::Always, 1, "0", " Damping factor open ");
    t << row(43, 118, K::Long, G::Always, 100, "0.00", "Switched ctrl err threshold (%)");
    t << row(44, 119, K::Byte, G::Always, 10, "0.0", "Sweep pressure (bar)");
    t << ranged(row(45, 117, K::Byte, G::Always, 1, "", ""), 0, 1);
    t << row(46, 131, K::Byte, G::Always, 1, "0", " Damping factor close");
    t << row(47, 128, K::Long, G::Always, 1, "0", "mbar");
    t << ranged(row(48, 133, K::Byte, G::Always, 1, "", ""), 0, 1);
    t << row(49, 156, K::Long, G::Always, 1, "", " Dev. ID");
    t << row(50, 110, K::Long, G::Always, 1, "0", " REQ110 PARAM");
    // User characterization curve, points 1 to 16.
    for (int i = 0; i < 16; ++i)
        t << row(int16_t(51 + i), 23 + i, K::Long, G::Always, 100, "", "");
    t << ranged(row(67, 149, K::Byte, G::Always, 1, "", " Analog Feedback"), 0, 1);
    t << ranged(row(68, 143, K::Long, G::Always, 1, "", ""), 0, 65535);
    t << ranged(row(69, 144, K::Long, G::Always, 1, "", ""), 0, 65535);
    // The upper limit is one higher than for index 71 because code 3 has a text for 70 only in the
    // option texts.
    t << ranged(row(70, 145, K::Byte, G::Always, 1, "", " Digital Input 1"), 0, 3);
    t << ranged(row(71, 146, K::Byte, G::Always, 1, "", " Digital Input 2"), 0, 2);
    t << row(72, 134, K::Long, G::Always, 100, "0.00", "");
    t << row(73, 135, K::Long, G::Always, 100, "0.00", "");
    t << row(74, 136, K::Byte, G::Always, 10, "0.0", "");
    t << row(75, 147, K::Long, G::Always, 1, "0", "Ana DAC 4mA Limit (bits)");
    t << row(76, 148, K::Long, G::Always, 1, "0", "Ana DAC 20mA Limit (bits)");
    t << row(77, 157, K::Long, G::Always, 100, "0.00", " Close");
    t << row(78, 158, K::Long, G::Always, 100, "0.00", " Open");
    t << ranged(row(79, 159, K::Byte, G::Always, 1, "", ""), 0, 3);
    t << ranged(row(80, 160, K::Byte, G::Always, 1, "", ""), 0, 3);
    t << ranged(row(81, 161, K::Byte, G::Always, 1, "", ""), 1, 3);
    t << row(82, 163, K::Byte, G::Always, 10, "0.0", "");
    t << row(83, 165, K::Text, G::FirstText, 1, "", "");
    t << ranged(row(84, 166, K::Byte, G::Always, 1, "", ""), 0, 10);
    t << ranged(row(85, 167, K::Byte, G::Always, 1, "", ""), 0, 1);
    static const char *const stLabels[4] = {"ST0", "ST1", "ST2", "ST3"};
    // Gives indexes 86 to 89 with codes 173 to 176.
    for (int i = 0; i < 4; ++i)
        t << row(int16_t(86 + i), 173 + i, K::Long, G::Fw1_2, 1, "", stLabels[i]);
    t << row(90, 180, K::Long, G::Fw1_3, 1, "", "");
    t << ranged(row(91, 183, K::Byte, G::Fw1_3, 1, "", ""), 0, 1);
    t << ranged(row(92, 46, K::Byte, G::Fw1_8, 1, "", ""), 0, 1);
    // Index 93 has no row, so GetParInfo answers nullptr for it; loops over the indexes must allow
    // for this gap or use ParIndexes().
    t << row(94, 191, K::Long, G::Fw18OrQZM, 1, "0", " Stability Control Factor");
    t << ranged(row(95, 193, K::Byte, G::Fw1_9, 1, "", ""), 0, 1);
    // Must stay the last row, because GetParInfo takes the back of the table for index 1001. New
    // rows go above it.
    t << row(1001, 49, K::Byte, G::Never, 1, "", "");
    return t;
}

// The list is const and lives until the program ends, so pointers to its rows, as handed out by
// byIndex and GetParInfo, stay valid.
const QList<ParInfo> &table()
{
    static const QList<ParInfo> t = buildTable();
    return t;
}

// Rows by index 0..95 (nullptr for the gaps), built once.
const std::array<const ParInfo *, 96> &byIndex()
{
    static const std::array<const ParInfo *, 96> a = [] {
        std::array<const ParInfo *, 96> r{};
        for (const ParInfo &p : table())
            if (p.index >= 0 && p.index <= 95)
                r[size_t(p.index)] = &p;
        return r;
    }();
    return a;
}

// Both ends of a range count as inside. The pairs {-1, -1} only fill up the arrays and would match
// index -1, which is why the callers test index >= 0 first.
template <size_t N> bool inRanges(int index, const std::array<std::pair<int, int>, N> &ranges)
{
    for (const auto &r : ranges)
        if (index >= r.first && index <= r.second)
            return true;
    return false;
}

} // namespace

// The result is nullptr for negative indexes, for 96 and above except 1001, and for gaps, so
// callers must test it before use.
const ParInfo *GetParInfo(int index)
{
    if (index == 1001)
        return &table().back();
    if (index < 0 || index > 95)
        return nullptr;
    return byIndex()[size_t(index)];
}

// The indexes come in table order, with 1001 at the end even though IsParTransferred is false for
// it.
const QList<int16_t> &ParIndexes()
{
    static const QList<int16_t> l = [] {
        QList<int16_t> r;
        for (const ParInfo &p : table())
            r << p.index;
        return r;
    }();
    return l;
}

int32_t GetParCode(int16_t index)
{
    const ParInfo *p = GetParInfo(index);
    return p ? p->code : -1;
}

// Searches from the front and returns the first row with the code, so codes must stay unique for
// GetParCode and this function to be inverses. Code 49 leads to 1001, which does not fit the 0 to
// 95 range.
int32_t GetParIndex(int32_t code)
{
    for (const ParInfo &p : table())
        if (p.code == code)
            return p.index;
    return -1;
}

ParKind GetParKind(int16_t index)
{
    const ParInfo *p = GetParInfo(index);
    return p ? p->kind : ParKind::None;
}

int16_t ParKindReadCmd(ParKind kind)
{
    switch (kind) {
    case ParKind::Single: return CmdReadSingle;
    case ParKind::Long: return CmdReadLong;
    case ParKind::Byte: return CmdReadByte;
    case ParKind::Text: return CmdReadText;
    case ParKind::None: break;
    }
    return -1;
}

// Text parameters have a read command but no write command, so -1 here does not mean that the
// index is unknown.
int16_t ParKindWriteCmd(ParKind kind)
{
    switch (kind) {
    case ParKind::Single: return CmdWriteSingle;
    case ParKind::Long: return CmdWriteLong;
    case ParKind::Byte: return CmdWriteByte;
    case ParKind::Text:
    case ParKind::None: break;
    }
    return -1;
}

int16_t GetParReadCmd(int16_t index) { return ParKindReadCmd(GetParKind(index)); }
int16_t GetParWriteCmd(int16_t index) { return ParKindWriteCmd(GetParKind(index)); }

// An unknown index gets 1, which leaves a value unchanged when multiplied or divided by it.
double GetParScale(int16_t index)
{
    const ParInfo *p = GetParInfo(index);
    return p ? p->scale : 1.0;
}

QString GetParFormat(int16_t index)
{
    const ParInfo *p = GetParInfo(index);
    return p ? QString::fromLatin1(p->format) : QString();
}

QString GetParCaption(int16_t index)
{
    const ParInfo *p = GetParInfo(index);
    return p ? QString::fromLatin1(p->caption) : QString();
}

// An empty format and an unknown index both fall back to "0". For index 40, with scale 10 and
// format "0.0", a device value of 125 is divided to 12.5 before formatting.
QString ParShownText(int16_t index, double deviceValue)
{
    const ParInfo *p = GetParInfo(index);
    const char *format = p && *p->format ? p->format : "0";
    return Format(deviceValue / (p ? p->scale : 1.0), QString::fromLatin1(format));
}

// Accepts a comma or a point as decimal separator: " 1,5 " gives 1.5. With a thousands separator,
// "1.234,5" becomes "1.234.5", which is no number, so the result is 0 and ok is false. An empty
// text gives the same, so only ok tells it from an entered 0.
float ParseShownNumber(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    t.replace(u',', u'.');
    bool good = false;
    const double v = t.toDouble(&good);
    if (ok)
        *ok = good && std::isfinite(v);
    return good ? float(v) : 0.0f;
}

// The product is formed in single precision, as the scale is converted to float first. Index 31
// with 1.5 shown gives 150.
QString ParDeviceNumberText(int16_t index, float shown)
{
    return StrSingle(shown * float(GetParScale(index)));
}

// Single values and unscaled Byte values pass through exactly as entered, including their
// separator. Long values are parsed and rewritten even at scale 1, so "12,0" for index 7 is taken
// as the number 12. Text that is no number counts as 0 on that path; a caller that must tell the
// two apart has to check with ParseShownNumber first.
QString ParDeviceText(int16_t index, const QString &shown)
{
    const ParKind kind = GetParKind(index);
    if (kind == ParKind::Single || (kind == ParKind::Byte && GetParScale(index) == 1.0))
        return shown;
    return ParDeviceNumberText(index, ParseShownNumber(shown));
}

// Tells whether a parameter takes part in the transfer with the firmware now connected. FirstText
// (index 83) and Never (index 1001) answer false whatever the version.
bool IsParTransferred(int16_t index)
{
    const ParInfo *p = GetParInfo(index);
    if (!p)
        return false;
    switch (p->gate) {
    case ParReadGate::Always: return true;
    case ParReadGate::FirstText:
    case ParReadGate::Never: return false;
    case ParReadGate::Fw1_2: return DeviceSWAtLeast(1, 2);
    case ParReadGate::Fw1_3: return DeviceSWAtLeast(1, 3);
    case ParReadGate::Fw1_8: return DeviceSWAtLeast(1, 8);
    case ParReadGate::Fw1_9: return DeviceSWAtLeast(1, 9);
    case ParReadGate::Fw18OrQZM: return IsFw18OrQZM();
    }
    return false;
}

// Gaps between the ranges are deliberate cases, not rounding of the table: 6, 45 and 48 answer
// false although they have rows.
bool HasTCfgParam(int index)
{
    static const std::array<std::pair<int, int>, 12> r{{{0, 5}, {7, 17}, {27, 44}, {46, 46}, {47, 47}, {49, 49},
                                                        {50, 50}, {75, 78}, {86, 89}, {94, 94}, {-1, -1}, {-1, -1}}};
    return index >= 0 && inRanges(index, r);
}

// Indexes 2 and 3 answer true here and in HasTCfgParam, so the two predicates do not exclude each
// other.
bool HasCckCfgParam(int index)
{
    static const std::array<std::pair<int, int>, 6> r{{{2, 3}, {19, 25}, {45, 45}, {91, 91}, {95, 95}, {-1, -1}}};
    return index >= 0 && inRanges(index, r);
}

// The same indexes as IsCfgParListIndex except 48, so the two cannot replace each other.
bool HasCmbCfgParam(int index)
{
    return index == 18 || index == 26 || index == 67 || index == 70 || index == 71 || index == 79 || index == 80;
}

// Wider than HasTCfgParam in places: 6, 18 and 67 answer true here but false there.
bool HasLCfgParam(int index)
{
    static const std::array<std::pair<int, int>, 10> r{
        {{0, 19}, {25, 44}, {46, 47}, {49, 50}, {67, 67}, {70, 71}, {75, 78}, {86, 89}, {94, 94}, {-1, -1}}};
    return index >= 0 && inRanges(index, r);
}
