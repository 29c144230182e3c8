// Answers that follow the live state of the device: dynamic variables
// (command 3), device variables (33) and the additional status (48).
#include "common/hooks.h"
#include "common/ui/forms.h"
#include "common/util.h"
#include "graphs/ui/frm_graf_slow.h"
#include "link/ui/decode_internal.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/frm_main.h"
#include "params/features.h"
#include "params/ui/dev_var_display.h"
#include "params/ui/status_texts.h"

#include <QTime>

float gActPosition = 0;
float gReqPosition = 0;

namespace {

const RunStateReset resetPositions([] {
    gActPosition = 0;
    gReqPosition = 0;
});

double secondsSinceMidnight()
{
    return callHookElse(decoderHooks().secondsSinceMidnight,
                        [] { return QTime::currentTime().msecsSinceStartOfDay() / 1000.0; });
}

// The history time base: starts at the first sample and again after
// midnight, so the time never goes backwards.
void advanceHistoryTime()
{
    const float timer = float(secondsSinceMidnight());
    if (gT0Storico <= 0 || timer < gT0Storico)
        gT0Storico = timer;
    gTempoStorico = (timer - gT0Storico) * 1000;
    if (gStoricoAttivo)
        form<FrmGrafSlow>().AddPoint(gTempoStorico);
}

} // namespace

void DecodeDynVarAnswer(const AnswerData &a)
{
    if (!a.has(15))
        return;
    const float current = a.single(2);
    const float primary = a.single(7);
    const float secondary = a.single(12);
    SetDevVar(2, current);
    SetDevVar(0, primary);
    gActPosition = primary;
    SetDevVar(1, secondary);
    gReqPosition = secondary;
    SetElabVar(0, double(secondary) - double(primary));
    advanceHistoryTime();
}

void DecodeDevVarAnswer(const AnswerData &a)
{
    for (int k = 1; k <= a.reqCount; ++k) {
        const int at = 2 + 6 * (k - 1);
        if (!a.has(at + 5))
            break; // the answer holds no further whole slot
        const uint8_t code = a.byte(at);
        const uint8_t unit = a.byte(at + 1);
        const float x = a.single(at + 2);
        switch (code) {
        case 0:
        case 1:
        case 2:
            SetDevVar(code, x);
            if (code == 1)
                SetElabVar(0, double(x) - double(gDevVar[0]));
            break;
        case 3:
        case 4:
        case 5:
            if (unit == 7) { // bar
                SetDevVar(code, x);
                if (code == 3)
                    SetElabVar(1, x);
            }
            break;
        case 6:
            if (unit == 32) // degrees Celsius
                SetDevVar(6, x);
            break;
        case 7:
            SetDevVar(7, x);
            break;
        default:
            break;
        }
    }
}

void DecodeStatusAnswer(const AnswerData &a)
{
    if (!a.has(6))
        return;
    frmMain &m = form<frmMain>();
    const uint8_t s0 = a.byte(2);
    const uint8_t s1 = a.byte(3);
    const uint8_t s2 = a.byte(4);
    // In this order: the first starts the status text anew, the second
    // remembers the instantaneous errors the third leaves out.
    m.TCfg_Param(86)->setText(HexWord(s0));
    DecodeLatchedStatus0(s0);
    m.TCfg_Param(87)->setText(HexWord(s1));
    DecodeInstErrors(s1);
    m.TCfg_Param(88)->setText(HexWord(s2));
    DecodeLatchedErrors(s2);
    uint8_t operating = a.byte(5);
    uint8_t io = a.byte(6);
    if (IsOldStatusLayout())
        std::swap(operating, io);
    DecodeStatusBytes(operating, io);
    m.TCfg_Param(89)->setText(HexByte(io) + HexByte(operating));
}
