// The configuration file (".qzk") as plain data: the values it holds, the
// lines the writer makes of them and the reader that turns the lines of a
// file back into values. Nothing here touches a window: the window side
// (params/ui/config_file.h) takes the values from the fields and stores and
// puts them back.
//
// A line is a key ending in " = " followed directly by its value. Keys:
// "Cfg_Param-" and a parameter index (or one of the device codes 188, 195,
// 196, 197, 198, 201), "Cfg_ParamID-" and a device code (calibration
// values), "ActType = " and "VersSwStr = ". The writer puts the lines in a
// fixed order; the reader takes them in any order, a later line for the
// same key replacing an earlier one, and skips lines it does not know.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <map>
#include <optional>

// A list or option value with the text shown for it (the text is written
// for people only; the reader keeps what follows the number but nothing
// uses it).
struct CfgCodeText {
    int16_t code = -1;
    QString text;
    bool operator==(const CfgCodeText &o) const { return code == o.code; }
};

// The device codes of the calibration values, in the order of the file.
const std::array<int32_t, 15> &CfgCalibrationCodes();

// One configuration. For the writer an entry that is absent is a line that
// is not written (its condition is false); for the reader an entry is
// present when the file holds its line (and, where noted, a number in it).
struct ConfigFileValues {
    // Number-text fields by parameter index: 0-5, 7-17, 31-34, 40-44, 46,
    // 75-78, and 6 (the dead band field). Writer: the field's text as
    // shown; reader: the number with "." as decimal point, or empty when
    // the line holds no number.
    std::map<int16_t, QString> fields;
    // Check boxes 23, 24, 25, 45, 91: 0 or 1.
    std::map<int16_t, int16_t> checks;
    // Lists 26, 48, 67, 70, 71, 79, 80: the code of the entry (-1 none).
    std::map<int16_t, CfgCodeText> lists;
    // User curve points 1..16 (element 0 is point 1); reader: only numbers.
    std::array<std::optional<double>, 16> curve;
    // Event masks of the digital outputs 1 and 2 (65536: never read).
    // Reader: only numbers.
    std::array<std::optional<int32_t>, 2> masks;
    // Digital-output limits 72, 73, 74 (element 0 is 72). Writer: the
    // field's text; reader: the number, or empty.
    std::array<std::optional<QString>, 3> digOutLimits;
    // Options 81 (actuator type) and 85 (booster): code -1 when none.
    std::map<int16_t, CfgCodeText> options;
    // Actuator size (84) and 4 mA position (92); reader: only numbers.
    std::optional<CfgCodeText> actSize;
    std::optional<CfgCodeText> fourMaPosition;
    // Stability control factor (94). Writer: the field's text ("OFF" is
    // written empty); reader: the integer as text, empty for "OFF".
    std::optional<QString> stability;

    // Quick exit (188, 195: check boxes 0 or 1; 196, 197: number texts).
    std::optional<int16_t> qExit100, qExit0;
    std::optional<QString> tQuickExit100, tQuickExit0;
    // Pressure fall-back list entry index (198), -1 none.
    std::optional<int16_t> pressureFallBack;
    // Pressure safety shut-down (201): 0 or 1.
    std::optional<int16_t> pressureSSD;
    // Calibration values by device code: the 15 of CfgCalibrationCodes()
    // and 203 (inner-loop DAC offset), 206 (spool correction). Writer: the
    // field's text as it stands; reader: the number, or empty.
    std::map<int32_t, QString> calib;
    // Board type (207): 0..255.
    std::optional<int16_t> boardType;
    // Dynamic offset map check box (193): 0, 1 or 2 (greyed).
    std::optional<int16_t> dynOffMap;
    // Actuator kind (0..3) and firmware version text of the device the
    // file was written for.
    std::optional<int32_t> actType;
    std::optional<QString> verSwStr;
};

// The lines of the file, in the writer's order, without line ends.
QStringList BuildConfigFileLines(const ConfigFileValues &v);

// What the reader needs to know of the connected device: the ID lines of
// one family are read only when that family is connected.
struct ConfigReadContext {
    bool isQZ = false;  // Cfg_ParamID-193
    bool isQZM = false; // Cfg_ParamID-203, -206, -207
};

// Why a file was not read: a line the reader cannot take (its number, 1
// for the first line, the run-time error it raised and the line itself),
// or no line of the file holds a configuration value (a recording, a
// report or any other file picked by mistake: line and number stay 0).
struct ConfigReadError {
    enum class Kind { BadLine, NoConfigLine } kind = Kind::BadLine;
    int line = 0;
    int number = 0;
    QString description;
    QString text;
};

// Reads the lines of a file. False, with the first bad line in error and
// values left as they were, when a line holds a value too large for its
// type or one that its control cannot take, or when no line is a
// "Cfg_Param-" or "Cfg_ParamID-" line.
bool ParseConfigFileLines(const QStringList &lines, const ConfigReadContext &ctx, ConfigFileValues &values,
                          ConfigReadError &error);

// Line readers of this file (errors are thrown as VbError).
//
// The parameter index of a "Cfg_Param-" line: blanks after the prefix are
// skipped and the characters up to the next blank taken; when they are a
// number, it rounded (halves to even; beyond 16 bits overflow error 6);
// -1 when they are none or the line has another form.
int16_t GetNumCfgParam(const QString &line);
// The code of a list or option line: the value text up to its first blank
// (all of it without a blank), rounded when a number, else -1. The caller
// checks the key first.
int16_t CfgCodeOfValue(const QString &value);
