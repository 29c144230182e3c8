#include "params/ui/params_ui.h"

#include "common/ui/forms.h"
#include "mainwin/ui/frm_main.h"
#include "params/cal_messages.h"
#include "params/ui/option_lists_ui.h"
#include "params/ui/sw_version_ui.h"

void InstallParamsWindows()
{
    InstallOptionListWindows();
    InstallSWVersionWindows();
    // The pressure-sensor calibration items 0x105..0x10C are named by the
    // calibration point the user picked in the main window.
    calMessageHooks().pressSensCalibText = [] { return form<frmMain>().CmbPressSensCalib->currentText(); };
}
