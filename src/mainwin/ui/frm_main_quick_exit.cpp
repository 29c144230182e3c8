// The quick-exit labels explain why the quick-exit parameters can or
// cannot be changed; the serial number label lets a device without a
// serial number get one.
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "device/ui/frm_q_exit100_en.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/param_editing.h"
#include "params/option_texts.h"
#include "params/password_level.h"
#include "params/sw_version.h"
#include "params/ui/frm_send_par.h"

// Fills one shared dialog with five yes/no conditions and shows it modally for the side whose
// label was double-clicked. Both label handlers fill it just before exec, since the form would
// otherwise still show the other side. The serial number handler instead sets up the shared value
// entry dialog for a device write.
void frmMain::FillQExitConditions(int16_t side)
{
    FrmQExit100En &dlg = form<FrmQExit100En>();
    QComboBox *travel = CmbCfg_Param(side == 0 ? 79 : 80);
    QCheckBox *enable = side == 0 ? CkQExit0 : CkQExit100;
    const int travelIndex = travel->currentIndex();
    // Slot 0 is a filler so that rows[i] lines up with CkStatus(i), which is used from 1.
    const bool rows[6] = {
        false,
        DeviceSWAtLeast(2, 4),
        gPasswordLevel > 2,
        GetCmbCfgParamValue(18) != 3,
        travelIndex == 2 || travelIndex == 3,
        enable->isChecked(),
    };
    for (int i = 1; i <= 5; ++i)
        dlg.CkStatus(i)->setChecked(rows[i]);
}

void frmMain::LabelQuickExit0_DblClick()
{
    try {
        FillQExitConditions(0);
        form<FrmQExit100En>().exec();
    } catch (...) {
        ErroreInSub(QStringLiteral("LabelQuickExit0_DblClick"));
    }
}

void frmMain::LabelQuickExit100_DblClick()
{
    try {
        FillQExitConditions(100);
        form<FrmQExit100En>().exec();
    } catch (...) {
        ErroreInSub(QStringLiteral("LabelQuickExit100_DblClick"));
    }
}

void frmMain::LbSerialNumber_DblClick()
{
    try {
        if (LbSerialNumber->text() != QStringLiteral("P0000000"))
            return;
        // The parameter fields use this same form, so each setting is assigned again; one left out
        // would keep the last field's value.
        FrmSendPar &dlg = form<FrmSendPar>();
        dlg.LimInf = 1;
        // 2^24 - 1, the largest value that fits three bytes.
        dlg.LimSup = 16777215;
        dlg.LbErr->setVisible(false);
        dlg.LbNomePar->setText(QStringLiteral("Serial Number"));
        dlg.TParGen->setText(QStringLiteral("0000000"));
        dlg.HARTsetcmd = 130;
        dlg.HARTparcmd = 156;
        dlg.FatMolt = 1;
        dlg.FatSlider = dlg.FatMolt;
        dlg.FormatStr = QStringLiteral("0");
        dlg.bUseOff = false;
        showEntryDialog(dlg);
    } catch (...) {
        ErroreInSub(QStringLiteral("LbSerialNumber_DblClick"));
    }
}
