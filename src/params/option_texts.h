// Option and list texts of the parameters whose value is one of a few
// codes: service mode (18), characterization curve (26), fail position
// (48), analog feedback (67), digital input functions (70, 71) and the close
// and open travel functions (79, 80); plus the small text tables of the
// set-up wizard's actuator type (81), booster (85) and actuator size.
//
// The lists themselves live in windows. Here are their contents as data
// (each entry its text and its code, the code going into the entry's item
// data, so that position and code stay independent) by device version and
// login level, and the list operations as forwarding functions: the window
// that owns the lists installs optionListHooks(); until it does, the
// operations do nothing and GetCmbCfgParamValue answers -1.
#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

// One list entry: its text and its code (item data).
struct OptionItem {
    QString text;
    int16_t code = 0;
    bool operator==(const OptionItem &) const = default;
};
using OptionList = QList<OptionItem>;

// Text of a code of a list parameter; "- Unknown -" for any pair of index
// and code not in the table.
QString GetCfgParOptionText(int16_t index, int16_t code);

// The list parameters: 18, 26, 48, 67, 70, 71, 79 and 80.
bool IsCfgParListIndex(int16_t index);

// Entries that InitCmbCfgParam puts into the list of an index, for the
// device version now in gDeviceSWVersion (empty for an index that is no
// list parameter):
//   18: "Out Of Service (Manual)" (4), "In Service" (3), added to what is there;
//   26: the curves 0, 1, 2, 3, 4, 5, 9, 10, and 15 from firmware 1.6, the list refilled;
//   48, 67, 71: always the same entries, added once at initialisation;
//   70: 0, 1, 2, and 3 for the family QZ only, added once;
//   79, 80: LimitCutoffItems() (refilled by InitCmbLimitCutoff).
OptionList CfgParOptionItems(int16_t index);
// True for the lists that InitCmbCfgParam clears before it fills them
// (26, 79, 80); the others are added to without clearing.
bool CfgParListIsRefilled(int16_t index);

// Service-mode entries for a password level: below 2 "Out Of Service
// (Manual)" (4) and "In Service" (3); from 2 the codes 0, 1, 2, 4, 3 and,
// with HasFixedSpoolMode, 5.
OptionList ServiceModeItems(int16_t level);
// Travel-function entries: "Off" (0), "Limit" (1), "Cut Off" (2), and from
// firmware 1.7 "Soft CutOff" (3).
OptionList LimitCutoffItems();

// Texts of the set-up wizard's options: 81 → 1 "Single Acting", 2 "Double
// Acting", 3 "Double Acting with spring"; 85 → 0 "No", 1 "Yes"; any other
// index or code "- Unknown -".
QString GetOptCfgParText(int16_t index, int16_t code);
// Actuator size text: below 0 "- Unknown -", 0 "Don't Know", 1..3 "SMALL",
// 4..7 "MEDIUM", 8..10 "LARGE", above 10 empty.
QString GetActSizeText(int16_t size);

// The list operations. Each forwards to the hook of the same name.
void InitCmbCfgParam(int16_t index);          // fill the list of one parameter
void InitCmbServiceMode(int16_t level);       // refill the service-mode list, keeping the shown text
void InitCmbLimitCutoff(int16_t index);       // refill 79 or 80 when its entry count does not fit
QString GetCmbCfgParamText(int16_t index);    // text shown by the list ("" without a window)
int16_t GetCmbCfgParamValue(int16_t index);   // code of the selected entry, -1 when none
void SetData_CmbCfg_Param(int16_t index, int16_t code); // select by code, or show the code's text

struct OptionListHooks {
    std::function<void(int16_t index)> initCmbCfgParam;
    std::function<void(int16_t level)> initCmbServiceMode;
    std::function<void(int16_t index)> initCmbLimitCutoff;
    std::function<QString(int16_t index)> getCmbCfgParamText;
    std::function<int16_t(int16_t index)> getCmbCfgParamValue;
    std::function<void(int16_t index, int16_t code)> setDataCmbCfgParam;
};
OptionListHooks &optionListHooks();
