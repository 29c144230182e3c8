// Key-line readers that fill controls, and the display helpers of the main
// window's parameter page: integral-time enable boxes, fail position and
// 4 mA position, and the duration text.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;

// When the line begins with the key: the field shows the value as a
// single-precision number in the user's decimal separator when the value
// text is a number, else nothing. True when the key matched.
bool LeggiTextDaRiga(const QString &line, const QString &key, QLineEdit *field);
// When the line begins with the key: the box is ticked when the leading
// number of the value, rounded, is 1, else unticked. True when the key
// matched.
bool LeggiCheckDaRiga(const QString &line, const QString &key, QCheckBox *box);
// Ticks the box when the number in frmMain.TCfg_Param(index) is above 0.
void SetCheckDaCfgParam(QCheckBox *box, int16_t index);

// Sets gFailPosition (0 Close, 1 Open, else -1 shown " -- ") and
// frmMain.TFailPosition, reloads the fail position window and shows the
// 4 mA position again.
void SetTFailPositionText(int16_t v);
// Sets g4mAPosition (0 same as the fail position, 1 opposite, else -1) and
// frmMain.T4mAPosition in words.
void SetT4mAPositionText(int16_t v);

// Shows a duration as "1h 02m 05s".
void FormatOreMinSec(double seconds, QLabel *target);
void FormatOreMinSec(double seconds, QLineEdit *target);
