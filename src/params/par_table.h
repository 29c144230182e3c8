// The one table between the program's parameter indexes (0..95 and 1001,
// also the indexes of the main window's parameter control arrays and the
// numbers after "Cfg_Param-" in configuration files) and the device's
// 16-bit parameter codes, with what every other module needs to know of
// each parameter: value kind and so read and write command, the firmware
// from which the download reads it, the scale of its integer value, the
// display format and the caption of its main-window label.
#pragma once

#include <QList>
#include <QString>
#include <cstdint>

// Value kind of a parameter on the wire.
enum class ParKind : int16_t {
    None = 0, // no such parameter
    Single,   // IEEE single precision: read 129, write 128
    Long,     // 32-bit signed: read 131, write 130
    Byte,     // 8-bit unsigned: read 133, write 132
    Text,     // text, read only: read 135
};

// When the configuration download reads a parameter.
enum class ParReadGate : int16_t {
    Always = 0,  // every firmware
    FirstText,   // read on its own before every other parameter (firmware text)
    Fw1_2,       // DeviceSWAtLeast(1, 2)
    Fw1_3,       // DeviceSWAtLeast(1, 3)
    Fw1_8,       // DeviceSWAtLeast(1, 8)
    Fw1_9,       // DeviceSWAtLeast(1, 9)
    Fw18OrQZM,   // IsFw18OrQZM()
    Never,       // not part of the download (index 1001)
};

// HART command numbers of the parameter reads and writes.
enum ParCommand : int16_t {
    CmdWriteSingle = 128,
    CmdReadSingle = 129,
    CmdWriteLong = 130,
    CmdReadLong = 131,
    CmdWriteByte = 132,
    CmdReadByte = 133,
    CmdReadText = 135,
};

// One row of the table.
struct ParInfo {
    int16_t index = -1;
    int32_t code = -1;
    ParKind kind = ParKind::None;
    ParReadGate gate = ParReadGate::Always;
    double scale = 1;        // device integer / scale = shown value
    const char *format = ""; // format of the shown value (ParShownText); "" shows the whole number
    const char *caption = ""; // caption of the main window's label LCfg_Param(index), "" when none
    bool hasRange = false;   // the device value has a documented range
    int32_t rangeMin = 0;    // lowest device value (when hasRange)
    int32_t rangeMax = 0;    // highest device value (when hasRange)
};

// Device code of a parameter index; -1 for an index that is not in the table.
int32_t GetParCode(int16_t index);
// Parameter index of a device code; 1001 for code 49; -1 for a code in no row.
int32_t GetParIndex(int32_t code);

// The row of an index, or nullptr when the index is not in the table.
const ParInfo *GetParInfo(int index);
// Every index of the table in increasing order (0..95 with gaps, then 1001).
const QList<int16_t> &ParIndexes();

// Kind, commands, scale and format of an index (-1, 1 and "" when unknown).
ParKind GetParKind(int16_t index);
int16_t GetParReadCmd(int16_t index);  // 129, 131, 133, 135 or -1
int16_t GetParWriteCmd(int16_t index); // 128, 130, 132 or -1 (text and unknown)
double GetParScale(int16_t index);
QString GetParFormat(int16_t index);
QString GetParCaption(int16_t index);
// The two conversions between a device value and the text a field shows.
// The shown text of a device value: value / scale in the row's format
// ("0" when the row gives none, and for an index not in the table).
QString ParShownText(int16_t index, double deviceValue);
// The data text a write of the parameter sends for a shown text. Single
// precision values and unscaled bytes go as typed (the request builder reads
// them); every other value as the shown number times the scale, in single
// precision.
QString ParDeviceText(int16_t index, const QString &shown);
// The same for a shown value already held as a number.
QString ParDeviceNumberText(int16_t index, float shown);
// A number as a field shows it, "." or "," as decimal point; 0 and ok False
// when the text holds no finite number.
float ParseShownNumber(const QString &text, bool *ok = nullptr);

// Read and write commands of a value kind (-1 when there is none).
int16_t ParKindReadCmd(ParKind kind);
int16_t ParKindWriteCmd(ParKind kind);

// True when the configuration download reads the index now (the read gate
// evaluated against the connected device). Index 83 (read first, by its own
// text command) and 1001 answer False: the walk over the table skips them.
// The upload asks the same question before it writes an index, so a
// parameter is never written to firmware that the download does not read it
// from (the stability control factor, index 94, in particular).
bool IsParTransferred(int16_t index);

// Which main-window control arrays have an element for the index.
bool HasTCfgParam(int index);   // text field
bool HasCckCfgParam(int index); // check box
bool HasCmbCfgParam(int index); // list
bool HasLCfgParam(int index);   // label
