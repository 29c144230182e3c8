#include "params/ui/params_ui.h"

#include "common/ui/forms.h"
#include "mainwin/ui/frm_main.h"
#include "link/ui/decode_response.h"
#include "params/cal_messages.h"
#include "params/ui/dev_var_display.h"
#include "params/ui/option_lists_ui.h"
#include "params/ui/setup_accessors.h"
#include "params/ui/status_texts.h"
#include "params/ui/sw_version_ui.h"
#include "params/ui/value_stores.h"

void InstallParamsWindows()
{
    InstallOptionListWindows();
    InstallSWVersionWindows();
    // The pressure-sensor calibration items 0x105..0x10C are named by the
    // calibration point the user picked in the main window.
    pressSensCalibTextHook() = [] { return form<frmMain>().CmbPressSensCalib->currentText(); };

    // The answer decoder hands its values to the stores, the set-up fields,
    // the device-variable display and the status lines.
    DecoderHooks &d = decoderHooks();
    d.setUserCurvePoint = SetUserCurvePoint;
    d.setCfgPar68_69 = SetCfgPar68_69;
    d.setCfgPar72_74 = SetCfgPar72_74;
    d.setOptCfgParValue = SetOptCfgParValue;
    d.setNSupplyPress = SetNSupplyPress;
    d.setActSize = SetActSize;
    d.setDevVar = SetDevVar;
    d.setElabVar = SetElabVar;
    d.showDevVarRow = ShowDevVarRow;
    d.decodeLatchedStatus0 = DecodeLatchedStatus0;
    d.decodeInstErrors = DecodeInstErrors;
    d.decodeLatchedErrors = DecodeLatchedErrors;
    d.decodeStatusBytes = DecodeStatusBytes;
}
