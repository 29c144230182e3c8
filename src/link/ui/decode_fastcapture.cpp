// Fast-capture samples (command 160): the device streams position and
// pressure samples on the direct link; each becomes a sample record for the
// position graph of the current kind, and every twentieth also refreshes
// the device-variable display.
#include "common/ui/forms.h"
#include "common/vb.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_fix.h"
#include "graphs/ui/frm_graf_slow.h"
#include "graphs/ui/frm_graf_v1.h"
#include "link/transaction.h"
#include "link/ui/decode_internal.h"
#include "mainwin/run_state.h"
#include "params/sw_version.h"
#include "params/ui/dev_var_display.h"

#include <array>
#include <limits>

namespace {

// True while the decoder's own restart of fast capture runs; a sample
// decoded inside that exchange does not start another one.
bool gRestartInCorso = false;

class RestartGuard {
public:
    RestartGuard() { gRestartInCorso = true; }
    ~RestartGuard() { gRestartInCorso = false; }
    RestartGuard(const RestartGuard &) = delete;
    RestartGuard &operator=(const RestartGuard &) = delete;
};

void restartCapture()
{
    if (gRestartInCorso)
        return;
    RestartGuard guard;
    SendCommand(150, 1, QStringLiteral("1"), 5);
}

} // namespace

void DecodeFastCaptureSample(const AnswerData &a)
{
    if (!a.has(13))
        return;
    const int32_t ticks = a.u16(2);
    // The device counts anew right after the first sample.
    if (gNumPuntiFix == 1 && ticks <= 4)
        gNumPuntiFix = 0;

    std::array<int32_t, 11> valori{};
    valori[0] = CLng(ticks * 15.6);
    gUltimoTempoFix = valori[0];
    valori[1] = a.s16(4);  // actual position x 100
    valori[2] = a.s16(6);  // requested position x 100
    valori[3] = a.s16(12); // PI, mbar
    valori[4] = a.s16(8);  // PA, mbar
    valori[5] = a.s16(10); // DP, mbar
    if (IsDeviceSW1_0or1_1() && GetActuatorType() == 1)
        valori[4] = valori[5];

    switch (gTipoGrafico) {
    case 0:
        form<FrmGrafFix>().AddPoint(valori);
        break;
    case 1:
        form<FrmGrafV1>().AddPoint(valori);
        break;
    default:
        form<FrmGraf>().AddPoint(valori);
        break;
    }

    // The continuous graphs keep the device streaming past its 9 s window.
    if (valori[0] >= 9000 && gTipoGrafico != 0)
        restartCapture();

    if (gNumPuntiFix % 20 == 0) {
        const float act = float(valori[1] / 100.0);
        const float req = float(valori[2] / 100.0);
        const float pi = float(valori[3] / 1000.0);
        ShowDevVarRow(2, false);
        SetDevVar(0, act);
        SetDevVar(1, req);
        SetElabVar(0, valori[2] / 100.0 - valori[1] / 100.0);
        SetDevVar(3, pi);
        SetElabVar(1, valori[3] / 1000.0);
        SetDevVar(4, float(valori[4] / 1000.0));
        SetDevVar(5, float(valori[5] / 1000.0));
        gTempoStorico = float(valori[0]);
    }

    // The historic graph, while its switch is on, takes every sample.
    if (gStoricoAttivo) {
        gTempoStorico = float(valori[0]);
        form<FrmGrafSlow>().AddPoint(gTempoStorico);
    }

    if (gNumPuntiFix < std::numeric_limits<int32_t>::max())
        ++gNumPuntiFix;
}
