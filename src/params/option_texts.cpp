/*
 * Turns parameter codes into texts and builds the entry lists from those same texts, so a list
 * entry and a separately shown code cannot differ in wording. Which codes a list offers is decided
 * apart from the texts, by firmware version, family or password level. A code that is not offered
 * can therefore still have a text. The functions at the end hold no list state; they pass the call
 * to whatever hook is installed in optionListHooks().
 */
#include "params/option_texts.h"

#include "common/hooks.h"
#include "common/run_state_reset.h"
#include "params/features.h"
#include "params/sw_version.h"

namespace {

const QString kUnknown = QStringLiteral("- Unknown -");

// The order of the codes is the order of the entries, and need not be ascending. A code without a
// text in GetCfgParOptionText still yields an entry, labelled "- Unknown -", so a new code needs
// its text there first.
OptionList itemsOf(int16_t index, std::initializer_list<int16_t> codes)
{
    OptionList l;
    for (int16_t c : codes)
        l.append({GetCfgParOptionText(index, c), c});
    return l;
}

} // namespace

QString GetCfgParOptionText(int16_t index, int16_t code)
{
    switch (index) {
    case 18:
        switch (code) {
        case 0: return QStringLiteral("Out Of Service");
        case 1: return QStringLiteral("Out Of Service (FIXED PWM)");
        case 2: return QStringLiteral("Out Of Service (FIXED DP)");
        case 3: return QStringLiteral("In Service");
        case 4: return QStringLiteral("Out Of Service (Manual)");
        case 5: return QStringLiteral("Out Of Service (FIXED SPOOL)");
        }
        break;
    case 26:
        switch (code) {
        case 0: return QStringLiteral("Linear");
        case 1: return QStringLiteral("Standard curve 1-50");
        case 2: return QStringLiteral("Standard curve 50-1");
        case 3: return QStringLiteral("User curve");
        case 4: return QStringLiteral("Standard curve 1-25");
        case 5: return QStringLiteral("Standard curve 25-1");
        case 9: return QStringLiteral("Standard curve 1-30");
        case 10: return QStringLiteral("Standard curve 30-1");
        case 15: return QStringLiteral("Feedback Linearization");
        }
        break;
    case 48:
        switch (code) {
        case 0: return QStringLiteral("Close");
        case 1: return QStringLiteral("Open");
        }
        break;
    case 67:
        switch (code) {
        case 0: return QStringLiteral("Actuator Position");
        case 1: return QStringLiteral("'Reverse' Actuator Position");
        }
        break;
    case 70:
    case 71:
        switch (code) {
        case 0: return QStringLiteral("Off");
        case 1: return QStringLiteral("Shut Down");
        case 2: return QStringLiteral("Pressurize PORT 'A'");
        // Indexes 70 and 71 share this table, but code 3 has a text for 70 only; for 71 it breaks
        // out and ends at the unknown text.
        case 3:
            if (index == 70)
                return QStringLiteral("Close From Freeze");
            break;
        }
        break;
    case 79:
    case 80:
        switch (code) {
        case 0: return QStringLiteral("Off");
        case 1: return QStringLiteral("Limit");
        case 2: return QStringLiteral("Cut Off");
        case 3: return QStringLiteral("Soft CutOff");
        }
        break;
    default:
        break;
    }
    // Unmatched codes leave the inner switch and then the outer one by its break, so they arrive
    // here just like an unmatched index.
    return kUnknown;
}

bool IsCfgParListIndex(int16_t index)
{
    switch (index) {
    case 18: case 26: case 48: case 67: case 70: case 71: case 79: case 80: return true;
    default: return false;
    }
}

// The firmware and family are read during the call, so a list filled before the device version is
// known can lack entries such as 15 of index 26 and has to be built again afterwards.
OptionList CfgParOptionItems(int16_t index)
{
    switch (index) {
    case 18: return itemsOf(18, {4, 3});
    case 26: {
        OptionList l = itemsOf(26, {0, 1, 2, 3, 4, 5, 9, 10});
        if (DeviceSWAtLeast(1, 6))
            l += itemsOf(26, {15});
        return l;
    }
    case 48: return itemsOf(48, {0, 1});
    case 67: return itemsOf(67, {0, 1});
    case 70: {
        OptionList l = itemsOf(70, {0, 1, 2});
        if (IsQZFamilyV())
            l += itemsOf(70, {3});
        return l;
    }
    case 71: return itemsOf(71, {0, 1, 2});
    case 79:
    case 80: return LimitCutoffItems();
    default: return {};
    }
}

// These are the lists whose entries depend on the firmware number (1.6 for 26, 1.7 for 79 and 80).
// Adding to them without clearing would duplicate the entries on the next fill.
bool CfgParListIsRefilled(int16_t index) { return index == 26 || index == 79 || index == 80; }

OptionList ServiceModeItems(int16_t level)
{
    // Below level 2 the entries equal those of CfgParOptionItems(18). In both lists 4 stands
    // before 3, so an entry's position must not be taken for its code.
    if (level < 2)
        return itemsOf(18, {4, 3});
    OptionList l = itemsOf(18, {0, 1, 2, 4, 3});
    if (HasFixedSpoolMode())
        l += itemsOf(18, {5});
    return l;
}

// The texts are looked up under 79 for both lists, which holds as long as 79 and 80 share one case
// in GetCfgParOptionText.
OptionList LimitCutoffItems()
{
    if (DeviceSWAtLeast(1, 7))
        return itemsOf(79, {0, 1, 2, 3});
    return itemsOf(79, {0, 1, 2});
}

QString GetOptCfgParText(int16_t index, int16_t code)
{
    if (index == 81) {
        switch (code) {
        case 1: return QStringLiteral("Single Acting");
        case 2: return QStringLiteral("Double Acting");
        case 3: return QStringLiteral("Double Acting with spring");
        }
    } else if (index == 85) {
        switch (code) {
        case 0: return QStringLiteral("No");
        case 1: return QStringLiteral("Yes");
        }
    }
    return kUnknown;
}

QString GetActSizeText(int16_t size)
{
    if (size < 0)
        return kUnknown;
    if (size == 0)
        return QStringLiteral("Don't Know");
    // Each limit relies on the tests above it, so they must stay ascending: size 4 fails "<= 3",
    // passes "<= 7" and gives "MEDIUM".
    if (size <= 3)
        return QStringLiteral("SMALL");
    if (size <= 7)
        return QStringLiteral("MEDIUM");
    if (size <= 10)
        return QStringLiteral("LARGE");
    return QString();
}

// The function-local static is built on first use, so static objects of other source files can
// reach the hooks whatever their initialisation order.
OptionListHooks &optionListHooks()
{
    static OptionListHooks h;
    return h;
}

// Tests start without any hook installed.
static const RunStateReset reset_optionListHooks([] { optionListHooks() = {}; });

void InitCmbCfgParam(int16_t index)
{
    callHook(optionListHooks().initCmbCfgParam, index);
}

void InitCmbServiceMode(int16_t level)
{
    callHook(optionListHooks().initCmbServiceMode, level);
}

void InitCmbLimitCutoff(int16_t index)
{
    callHook(optionListHooks().initCmbLimitCutoff, index);
}

QString GetCmbCfgParamText(int16_t index)
{
    return callHookOr(QString(), optionListHooks().getCmbCfgParamText, index);
}

// The fallback -1 matches no code in the option tables, so it cannot be mistaken for a selected
// entry; 0 could, being a valid code of several lists.
int16_t GetCmbCfgParamValue(int16_t index)
{
    return callHookOr(int16_t(-1), optionListHooks().getCmbCfgParamValue, index);
}

void SetData_CmbCfg_Param(int16_t index, int16_t code)
{
    callHook(optionListHooks().setDataCmbCfgParam, index, code);
}
