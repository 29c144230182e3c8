/*
 * Small helpers for the calibration and set-up windows: window placement, two device writes that
 * return whether SendCommand succeeded, and an interface refresh from the main window's service
 * mode.
 */
#include "device/ui/device_ui.h"

#include "link/link_state.h"
#include "link/transaction.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/ui_state.h"
#include "params/option_texts.h"
#include "params/par_table.h"
#include "params/password_level.h"

void placeBeside(QWidget &w, const QWidget &reference, double fx, double fy)
{
    // With a frame starting at 100 and 600 wide, fx 0.5 gives x = 400.
    const QRect g = reference.frameGeometry();
    w.move(g.left() + int(fx * g.width()), g.top() + int(fy * g.height()));
}

bool WriteCommandRegister(int32_t code)
{
    QLineEdit *field = form<frmMain>().TCfg_Param(50);
    field->setText(QString::number(code));
    return SendCommand(130, GetParCode(50), field->text(), 5);
}

bool OfferReturnToService(const QString &title)
{
    if (gPortCom < 1 || gOfflineDevice)
        return false;
    if (MsgBoxMessage(QStringLiteral("The positioner stays Out Of Service.") + gCrLf +
                          QStringLiteral("Return positioner to INSERVICE?"),
                      vbYesNo, title) != vbYes)
        return false;
    // False therefore covers a failed write as well as a No.
    return SendCommand(132, GetParCode(18), QStringLiteral("3"), 5);
}

// This is the list's selection, which can differ from gServiceMode, the mode AskedOpenerControl
// refreshes from.
int16_t mainServiceMode() { return GetCmbCfgParamValue(18); }

void RefreshInterface() { SetStatoInterfaccia(mainServiceMode(), gPasswordLevel); }
