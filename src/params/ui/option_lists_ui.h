// The window side of the option lists: the lists of the coded parameters
// (service mode 18, characterization curve 26, fail position 48, analog
// feedback 67, digital inputs 70 and 71, travel functions 79 and 80) are the
// main window's CmbCfg_Param elements, and for 48 the fail position list of
// the set-up wizard's first page. Every entry carries its code as item data.
//
// InstallOptionListWindows() makes the list operations of
// params/option_texts.h (InitCmbCfgParam, GetCmbCfgParamValue, ...) work on
// these windows; the start-up and the tests call it once.
#pragma once

#include <QComboBox>
#include <QString>
#include <cstdint>
#include <functional>

// The list of a parameter index; nullptr for an index without a list.
QComboBox *CfgParamList(int16_t index);

// A list shows either its selected entry or, with no entry selected, a text
// of its own (the text of a code that no entry carries).
QString ListShownText(const QComboBox *list);
// Selects the entry with exactly that text, or selects none and shows the text.
void ListShowText(QComboBox *list, const QString &text);

// The list operations (params/option_texts.h) on the windows.
void InitCmbCfgParamUi(int16_t index);
void InitCmbServiceModeUi(int16_t level);
void InitCmbLimitCutoffUi(int16_t index);
QString GetCmbCfgParamTextUi(int16_t index);
int16_t GetCmbCfgParamValueUi(int16_t index);
void SetData_CmbCfg_ParamUi(int16_t index, int16_t code);

void InstallOptionListWindows();
