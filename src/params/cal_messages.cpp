/*
 * Turns the numeric codes a device sends about its calibration, self-tune and calibration data
 * into display text, and keeps the latest self-tune and calibration codes. The text functions work
 * from their argument alone and do not read the kept codes, so the caller passes in the code it
 * wants shown. The pressure-sensor name is the one text fetched from outside, through a hook.
 * Codes arrive as double, so fractions, NaN and values out of range have to be dealt with before
 * they are treated as integers.
 */
#include "params/cal_messages.h"

#include "common/hooks.h"
#include "common/run_state_reset.h"
#include "common/vb.h"

#include <cmath>

double gAutoConfigResult = 0;
static double gCalibStateCode = 0; // the last calibration state received

namespace {

// Both kept codes return to their start value together. A further kept code needs its own line
// here, or it would outlive the reset.
const RunStateReset resetAutoConfig([] {
    gAutoConfigResult = 0;
    gCalibStateCode = 0;
});

// The item is the state code without its lowest hex digit, so 0x1012 is looked up as 0x101. The
// digit cut off chooses among the three texts.
struct CalibItem {
    int item;
    const char *completed;
    const char *inProgress;
    const char *failed;
};

// Every calibration item with its three texts (0x105..0x10C are built from
// the pressure-sensor list's text).
const CalibItem kCalibItems[] = {
    {0x101, "Loop curr.ADC 4mA calib.completed", "Loop curr.ADC 4mA calib.in progress", "Loop curr.ADC 4mA calib.failed"},
    {0x102, "Loop curr.ADC 20mA calib.completed", "Loop curr.ADC 20mA calib.in progress", "Loop curr.ADC 20mA calib.failed"},
    {0x103, "Pos.ADC 0degrees calib.completed", "Pos.ADC 0degrees calib.in progress", "Pos.ADC 0degrees calib.failed"},
    {0x104, "Pos.ADC 90degrees calib.completed", "Pos.ADC 90degrees calib.in progress", "Pos.ADC 90degrees calib.failed"},
    {0x10D, "Dec TE Offset by 0.1deg calib.completed", "Dec TE Offset by 0.1deg calib.in progress", "Dec TE Offset by 0.1deg failed"},
    {0x10E, "Inc TE Offset by 0.1deg calib.completed", "Inc TE Offset by 0.1deg calib.in progress", "Inc TE Offset by 0.1deg calib.failed"},
    {0x10F, "Analog out DAC 4mA calib.completed", "Analog out DAC 4mA calib.in progress", "Analog out DAC 4mA failed"},
    {0x110, "Analog out DAC 20mA calib.completed", "Analog out DAC 20mA calib.in progress", "Analog out DAC 20mA calib.failed"},
    {0x200, "System calibration completed", "System calibration in progress", "System calibration failed"},
    {0x201, "Hard limits calibr.completed", "Hard limits calibr.in progress", "Hard limits calibr.failed"},
    {0x301, "Store RAM to user flash completed", "Store RAM to user flash in progress", "Store RAM to user flash failed"},
    {0x302, "Store RAM to factory flash completed", "Store RAM to factory flash in progress", "Store RAM to factory flash failed"},
    {0x303, "Restore to factory settings completed", "Restore to factory settings in progress", "Restore to factory settings failed"},
};

struct CodeText {
    int code;
    const char *text;
};

// A code missing here still gets a text: -500 is shown as "Error -500".
const CodeText kAutoConfigErrors[] = {
    {-1, "Invalid AutoConfig Request"},
    {-111, "Limits Phase1: Encoder Out Of Range Before Stroke"},
    {-121, "Limits Phase1: UpStepTime Max Exceeded"},
    {-131, "Limits Phase1: DownStepWait Time Exceeded"},
    {-141, "Limits Phase1: DownStepTime Max Exceeded"},
    {-151, "Limits Phase1: Encoder Out Of Range During Stroke"},
    {-152, "Physical Limits: Min Diff Not Met"},
    {-211, "Time Phase1: StepWaitTime Exceeded UpStep"},
    {-221, "Time Phase1: Invalid RiseTime"},
    {-222, "Time Phase1: PostStepSettleTime Max Exceeded UpStep"},
    {-231, "Time Phase1: StepWaitTime Exceeded DownStep"},
    {-241, "Time Phase1: Invalid FallTime"},
    {-242, "Time Phase1: PostStepSettleTime Max Exceeded DownStep"},
    {-311, "Map Phase1: UpStrokeTime Max Exceeded"},
    {-321, "Map Phase1: DownStrokeTime Max Exceeded"},
    {-331, "Map Phase2: PreMoveWaitTime Exceeded"},
    {-341, "Map Phase2: MoveTime Max Exceeded"},
    {-351, "Map Phase2: SetpointErr Max Exceeded1"},
    {-361, "Map Phase2: SetpointErr Max Exceeded2"},
    {-381, "Map Phase3: PreMoveWaitTime Exceeded"},
    {-386, "Map Phase3: MoveTime Max Exceeded"},
    {-391, "Map Phase3: SetpointErr Max Exceeded1"},
    {-396, "Map Phase3: SetpointErr Max Exceeded2"},
    {-411, "Tune Phase1: PreStepSettleTime Max Exceeded"},
    {-416, "Tune Phase1: Oscillated Before Step"},
    {-421, "Tune Phase1: StartStepWaitTime Max Exceeded"},
    {-422, "Tune Phase1: Num Setpoint Incs Max Exceeded"},
    {-431, "Tune Phase1: PostStepSettleTime Max Exceeded"},
    {-432, "Tune Phase1: Position Move Too Small"},
    {-441, "Tune Phase1: Could Not Calculate Pid Params"},
    {-997, "Digital Input Abort"},
    {-998, "User Abort"},
    {-999, "Feature Not Implemented"},
};

// Codes 3 to 6 have no entry and give "Unknown".
const CodeText kDataSources[] = {
    {0, "Hard coded defaults (uncalibrated)"},
    {1, "Factory stage 1 calibration done"},
    {2, "Factory stage 2 calibration done"},
    {7, "Partial calibration settings"},
    {8, "Factory calibration settings"},
    {9, "Field calibrated by user"},
};

// The finite test is needed because infinity equals its own floor and would otherwise pass as
// whole.
bool isWhole(double v) { return std::isfinite(v) && std::floor(v) == v; }

// The shortest text of a number ("-500", "-2.5").
QString numberText(double v) { return QString::number(v, 'g', 15); }

} // namespace

QString GetCalibStateMsg(double code)
{
    // This test comes before the cast because converting a double outside the int range is
    // undefined. isWhole also stops NaN, which would slip through both comparisons.
    if (!isWhole(code) || code < 0 || code > 0xFFFF)
        return QStringLiteral("Unknown state");
    const int c = int(code);
    if (c == 0)
        return QString();
    // This is the failed state with item 0. No table entry has item 0, so without this line it
    // would end as "Unknown state".
    if (c == 15)
        return QStringLiteral("Operation failed");
    // 0x2002 splits into item 0x200 and state 2, which gives "System calibration in progress".
    const int item = c >> 4;
    const int state = c & 0xF;
    if (state != 1 && state != 2 && state != 15)
        return QStringLiteral("Unknown state");
    // These eight items share one name from the hook, so the text follows what the hook returns
    // now and not which of the items was reported.
    if (item >= 0x105 && item <= 0x10C) {
        const QString name = callHook(calMessageHooks().pressSensCalibText);
        switch (state) {
        case 1: return name + QStringLiteral(" calib.completed");
        case 2: return name + QStringLiteral(" calib.in progress");
        default: return name + QStringLiteral(" calib.failed");
        }
    }
    // Only 1, 2 and 15 get this far, so the default branch below stands for 15, failed.
    for (const CalibItem &ci : kCalibItems) {
        if (ci.item != item)
            continue;
        switch (state) {
        case 1: return QString::fromLatin1(ci.completed);
        case 2: return QString::fromLatin1(ci.inProgress);
        default: return QString::fromLatin1(ci.failed);
        }
    }
    return QStringLiteral("Unknown state");
}

QString GetAutoConfigMsg(double code)
{
    // NaN has to leave here: it fails every comparison below and would be shown as an error
    // number.
    if (code == 0 || std::isnan(code))
        return QString();
    // 1000 and above: the self-tune has completed (the device counts its
    // steps below 1000).
    if (code >= 1000)
        return QStringLiteral("Calibration completed");
    if (code > 0)
        return QStringLiteral("Calibration in progress (step ") + Format(code, QStringLiteral("0")) + u')';
    // A fraction matches no table code and falls through to the number text: -2.5 gives "Error
    // -2.5".
    if (isWhole(code))
        for (const CodeText &e : kAutoConfigErrors)
            if (e.code == code)
                return QString::fromLatin1(e.text);
    return QStringLiteral("Error ") + numberText(code);
}

QString GetCalDataSourceMsg(uint8_t code)
{
    for (const CodeText &e : kDataSources)
        if (e.code == code)
            return QString::fromLatin1(e.text);
    return QStringLiteral("Unknown");
}

// 0 doubles as "nothing to show", since GetAutoConfigMsg returns an empty text for it.
void ClearAutoConfigResult() { gAutoConfigResult = 0; }
void SetAutoConfigResult(double code) { gAutoConfigResult = code; }
double GetAutoConfigResult() { return gAutoConfigResult; }

void SetCalibStateCode(double code) { gCalibStateCode = code; }
double GetCalibStateCode() { return gCalibStateCode; }
bool IsSelfTuneInProgress(double state)
{
    // The range is tested in negated form so that NaN, which fails both comparisons, is rejected
    // before the cast.
    if (!(state >= 0 && state <= 0xFFFF) || state != std::floor(state))
        return false;
    // The mask drops the second-lowest hex digit, so 0x2002 and 0x2012 both count as in progress,
    // while 0x2011 (completed) and 0x3012 (another group) do not.
    return (int(state) & 0xFF0F) == 0x2002;
}

CalMessageHooks &calMessageHooks()
{
    // A local static is built at the first call, so code that runs during static initialization
    // can use it whatever the order of the source files. The reference makes installer and reader
    // share one set of hooks.
    static CalMessageHooks h;
    return h;
}

// Tests start without any hook installed.
static const RunStateReset reset_calMessageHooks([] { calMessageHooks() = {}; });
