/*
 * Converts between the text lines of a configuration file and a ConfigFileValues. For reading,
 * ParseConfigFileLines takes the parameter number of each line from GetNumCfgParam and passes the
 * line to readParamLine, or to readIdLine when there is no number. BuildConfigFileLines writes the
 * lines and leaves out values that are not set. Both directions share the key builders and the
 * index predicates, so a change to either affects reading and writing alike. The reader also calls
 * the writer to find out whether it has stored any configuration value.
 */
#include "params/config_file_data.h"

#include "common/vb.h"
#include "params/text_helpers.h"

#include <algorithm>

namespace {

// The dash keeps the two prefixes apart: a "Cfg_ParamID-" line does not start with "Cfg_Param-",
// so GetNumCfgParam returns -1 for it.
const QString kParam = QStringLiteral("Cfg_Param-");
const QString kParamID = QStringLiteral("Cfg_ParamID-");
const QString kSep = QStringLiteral(" = ");
const QString kActType = QStringLiteral("ActType = ");
const QString kVersSwStr = QStringLiteral("VersSwStr = ");

// Parameter indexes by the kind of their line.
bool isFieldIndex(int n)
{
    // The three index sets must stay disjoint, also from the single numbers handled in
    // readParamLine and BuildConfigFileLines, because both take the first branch that fits.
    return (n >= 0 && n <= 17) || (n >= 31 && n <= 34) || (n >= 40 && n <= 44) || n == 46 || (n >= 75 && n <= 78);
}
bool isCheckIndex(int n) { return n == 23 || n == 24 || n == 25 || n == 45 || n == 91; }
bool isListIndex(int n) { return n == 26 || n == 48 || n == 67 || n == 70 || n == 71 || n == 79 || n == 80; }

QString paramKey(int n) { return kParam + QString::number(n) + kSep; }
QString idKey(int32_t code) { return kParamID + QString::number(code) + kSep; }

// The number text of a field as the file holds it: "," made ".", empty
// when the text is not a number.
QString numberText(const QString &fieldText) { return FormatPunto(fieldText, QString()); }

// Code 3 with the text "Abc" becomes "3  - Abc". readCode searches for the same four-character
// separator, so the two must change together.
QString codeWithText(const CfgCodeText &c) { return QString::number(c.code) + QStringLiteral("  - ") + c.text; }

// Reader side: the number text of a value, trimmed with "." as decimal
// point, or empty. Text fields hold single-precision numbers: a value
// beyond that range (1e39, 1e400) is an overflow here, on its own line,
// before anything on screen changed.
QString readNumberText(const QString &value)
{
    if (!IsNumeroPunto(value))
        return QString();
    // The result is dropped; the call is made for the overflow error it raises.
    ValPuntoSingle(value);
    return Trim(value).replace(u',', u'.');
}

// The check box value of a value text: 1 when its leading number rounds to 1.
int16_t readCheck(const QString &value) { return roundHalfEven(Val(value)) == 1.0 ? 1 : 0; }

// An unreadable number comes back as nullopt, so each caller picks its own fallback: 198 stores
// -1, while 84 and 92 store nothing.
std::optional<int16_t> readInt(const QString &line, const QString &key)
{
    int16_t v = 0;
    if (LeggiIntDaRiga(line, key, v))
        return v;
    return std::nullopt;
}

// For "3  - Abc" the separator is at position 1 and the text starts at position 5. Only the first
// separator splits, so the text may contain another one.
CfgCodeText readCode(const QString &value)
{
    CfgCodeText c;
    c.code = CfgCodeOfValue(value);
    const qsizetype sep = value.indexOf(QStringLiteral("  - "));
    if (sep >= 0)
        c.text = value.mid(sep + 4);
    return c;
}

// A "Cfg_Param-" line of index or device code n.
void readParamLine(const QString &line, int16_t n, ConfigFileValues &v)
{
    // The key is rebuilt in the form the writer uses. A line that does not match it is skipped
    // without an error.
    const QString key = paramKey(n);
    QString value;
    if (!LeggiStrDaRiga(line, key, value))
        return;
    if (isFieldIndex(n)) {
        v.fields[n] = readNumberText(value);
    } else if (isCheckIndex(n)) {
        v.checks[n] = readCheck(value);
    } else if (isListIndex(n)) {
        v.lists[n] = readCode(value);
    } else if (n >= 51 && n <= 66) {
        // Numbers 51 to 66 map to curve points 0 to 15. An unreadable value leaves its point as it
        // was.
        double d = 0;
        if (LeggiDoubleDaRiga(line, key, d))
            v.curve[n - 51] = CSng(d); // the curve store is single precision
    } else if (n == 68 || n == 69) {
        int32_t m = 0;
        if (LeggiLongDaRiga(line, key, m))
            v.masks[n - 68] = m;
    } else if (n >= 72 && n <= 74) {
        v.digOutLimits[n - 72] = readNumberText(value);
    } else if (n == 81 || n == 85) {
        v.options[n] = readCode(value);
    } else if (n == 84 || n == 92) {
        // readCode would give -1 for an unreadable code. Reading the integer first leaves the
        // value unset in that case, and its result replaces the code from readCode.
        if (const auto i = readInt(line, key)) {
            CfgCodeText c = readCode(value);
            c.code = *i;
            (n == 84 ? v.actSize : v.fourMaPosition) = c;
        }
    } else if (n == 94) {
        // Zero and unreadable values both become an empty text, which still counts as set, so the
        // writer puts out the key with nothing after it.
        int32_t f = 0;
        v.stability = (LeggiLongDaRiga(line, key, f) && f != 0) ? QString::number(f) : QString();
    } else if (n == 188) {
        v.qExit100 = readCheck(value);
    } else if (n == 195) {
        v.qExit0 = readCheck(value);
    } else if (n == 196) {
        v.tQuickExit100 = readNumberText(value);
    } else if (n == 197) {
        v.tQuickExit0 = readNumberText(value);
    } else if (n == 198) {
        v.pressureFallBack = readInt(line, key).value_or(int16_t(-1));
    } else if (n == 201) {
        // A number that fits no branch is ignored without an error.
        v.pressureSSD = readCheck(value);
    }
}

// A line of another form: calibration values, version and actuator kind.
// The first key that matches is taken.
void readIdLine(const QString &line, const ConfigReadContext &ctx, ConfigFileValues &v)
{
    QString value;
    for (const int32_t code : CfgCalibrationCodes()) {
        if (LeggiStrDaRiga(line, idKey(code), value)) {
            v.calib[code] = readNumberText(value);
            return;
        }
    }
    // An unreadable number is ignored, but a readable one outside 0 to 2 raises an error that ends
    // the reading of the whole file.
    if (ctx.isQZ && LeggiStrDaRiga(line, idKey(193), value)) {
        if (const auto i = readInt(line, idKey(193))) {
            if (*i < 0 || *i > 2)
                throw VbError(380, QStringLiteral("Invalid property value"));
            v.dynOffMap = *i;
        }
        return;
    }
    // These codes are taken only when the context says isQZM, whereas the writer puts them out
    // whenever they are set.
    if (ctx.isQZM) {
        for (const int32_t code : {203, 206}) {
            if (LeggiStrDaRiga(line, idKey(code), value)) {
                v.calib[code] = readNumberText(value);
                return;
            }
        }
        if (LeggiStrDaRiga(line, idKey(207), value)) {
            if (const auto i = readInt(line, idKey(207)))
                v.boardType = int16_t(CByte(*i));
            return;
        }
    }
    if (LeggiStrDaRiga(line, kVersSwStr, value)) {
        v.verSwStr = value;
        return;
    }
    // Unlike code 193 above, a number outside 0 to 3 is no error here and is stored as 0.
    if (const auto i = readInt(line, kActType))
        v.actType = (*i >= 0 && *i <= 3) ? *i : 0;
}

} // namespace

// The order is that of the lines in a written file; reading needs only to find the code in the
// list.
const std::array<int32_t, 15> &CfgCalibrationCodes()
{
    static const std::array<int32_t, 15> codes{60, 61, 81, 82, 83, 84, 87, 88, 77, 78, 85, 86, 147, 148, 156};
    return codes;
}

// "Cfg_Param-12 = 5" leaves "12 = 5" after the prefix, is cut to "12 " at the first blank and
// gives 12. The result -1 means that the line carries no parameter number.
int16_t GetNumCfgParam(const QString &line)
{
    if (!line.startsWith(kParam))
        return -1;
    QString rest = LTrim(line.mid(kParam.size()));
    const qsizetype blank = rest.indexOf(u' ');
    if (blank >= 0)
        rest = rest.left(blank + 1);
    if (!IsNumeroPunto(rest))
        return -1;
    return CInt(ValPunto(rest));
}

// Takes the number in front of the first blank, so "3  - Abc" gives 3. A value that does not begin
// with a number gives -1.
int16_t CfgCodeOfValue(const QString &value)
{
    QString v = value;
    const qsizetype blank = v.indexOf(u' ');
    if (blank >= 0)
        v = v.left(blank + 1);
    if (!IsNumeroPunto(v))
        return -1;
    return CInt(ValPunto(v));
}

QStringList BuildConfigFileLines(const ConfigFileValues &v)
{
    QStringList out;
    // The indexes are written in ascending order, with the device codes after them. An index above
    // 94 is not reached by this loop and needs its own lines below.
    for (int n = 0; n <= 94; ++n) {
        const int16_t i = int16_t(n);
        const QString key = paramKey(n);
        if (isFieldIndex(n)) {
            if (const auto it = v.fields.find(i); it != v.fields.end())
                out << key + numberText(it->second);
        } else if (isCheckIndex(n)) {
            if (const auto it = v.checks.find(i); it != v.checks.end())
                out << key + QString::number(it->second);
        } else if (isListIndex(n)) {
            if (const auto it = v.lists.find(i); it != v.lists.end())
                out << key + codeWithText(it->second);
        } else if (n >= 51 && n <= 66) {
            // The test is for a set value, so a point at 0 is still written. Two decimals are
            // kept: 12.346 goes out as 12.35 and is read back as that.
            if (v.curve[n - 51])
                out << key + Format(*v.curve[n - 51], QStringLiteral("0.00"), true);
        } else if (n == 68 || n == 69) {
            if (v.masks[n - 68])
                out << key + QString::number(*v.masks[n - 68]);
        } else if (n >= 72 && n <= 74) {
            if (v.digOutLimits[n - 72])
                out << key + FormatPunto(*v.digOutLimits[n - 72], QStringLiteral("0.00"));
        } else if (n == 81 || n == 85) {
            if (const auto it = v.options.find(i); it != v.options.end())
                out << key + codeWithText(it->second);
        } else if (n == 84 && v.actSize) {
            out << key + codeWithText(*v.actSize);
        } else if (n == 92 && v.fourMaPosition) {
            out << key + codeWithText(*v.fourMaPosition);
        } else if (n == 94 && v.stability) {
            out << key + numberText(*v.stability);
        }
    }
    if (v.qExit100)
        out << paramKey(188) + QString::number(*v.qExit100);
    if (v.qExit0)
        out << paramKey(195) + QString::number(*v.qExit0);
    if (v.tQuickExit100)
        out << paramKey(196) + numberText(*v.tQuickExit100);
    if (v.tQuickExit0)
        out << paramKey(197) + numberText(*v.tQuickExit0);
    if (v.pressureFallBack)
        out << paramKey(198) + QString::number(*v.pressureFallBack);
    if (v.pressureSSD)
        out << paramKey(201) + QString::number(*v.pressureSSD);
    // These texts go out as they stand, without numberText, so calib must already hold them with
    // "." as decimal point, as the reader stores them.
    for (const int32_t code : CfgCalibrationCodes()) {
        if (const auto it = v.calib.find(code); it != v.calib.end())
            out << idKey(code) + it->second;
    }
    for (const int32_t code : {203, 206}) {
        if (const auto it = v.calib.find(code); it != v.calib.end())
            out << idKey(code) + it->second;
    }
    if (v.boardType)
        out << idKey(207) + QString::number(*v.boardType);
    if (v.dynOffMap)
        out << idKey(193) + QString::number(*v.dynOffMap);
    if (v.actType)
        out << kActType + QString::number(*v.actType);
    if (v.verSwStr)
        out << kVersSwStr + *v.verSwStr;
    return out;
}

// On false, error is filled and values is left untouched, because everything is collected in a
// local copy first. When a key occurs twice, a later readable value replaces the earlier one.
bool ParseConfigFileLines(const QStringList &lines, const ConfigReadContext &ctx, ConfigFileValues &values,
                          ConfigReadError &error)
{
    ConfigFileValues v;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        try {
            // Finding the number can raise an error as well, so it stays inside the try, where the
            // error gets its line number.
            const int16_t n = GetNumCfgParam(line);
            if (n == -1)
                readIdLine(line, ctx, v);
            else
                readParamLine(line, n, v);
        } catch (const VbError &e) {
            // Lines are counted from 1, and the first error ends the reading.
            error.line = int(i + 1);
            error.number = e.number;
            error.description = e.description;
            error.text = line;
            return false;
        }
    }
    // A configuration file holds at least one configuration value: a line
    // that only looks like one (an unknown key, a number that names no
    // parameter) is not one, and a file of such lines is no configuration.
    const QStringList read = BuildConfigFileLines(v);
    // Writing the values back shows what was really stored. The version and actuator lines start
    // with other words and do not count, so a file holding only "ActType = 1" is refused.
    const bool anyConfigLine = std::any_of(read.begin(), read.end(), [](const QString &line) {
        return line.startsWith(kParam) || line.startsWith(kParamID);
    });
    if (!anyConfigLine) {
        error = ConfigReadError{ConfigReadError::Kind::NoConfigLine, 0, 0, {}, {}};
        return false;
    }
    values = std::move(v);
    return true;
}
