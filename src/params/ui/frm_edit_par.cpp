#include "params/ui/frm_edit_par.h"

#include "common/msg_box_mng.h"
#include "common/vb.h"
#include "params/text_helpers.h"

FrmEditPar::FrmEditPar(QWidget *parent) : ParEntryDialog(QStringLiteral("Parameter Edit"), parent)
{
    setObjectName(QStringLiteral("FrmEditPar"));
}

void FrmEditPar::CmdInvia_Click()
{
    try {
        const QString text = TParGen->text();
        if (!IsNumeroPunto(text)) {
            ShowError(QStringLiteral("Value is not a Number"));
            return;
        }
        Valore = CSng(ValPunto(text));
        SetSliderSendVar(Valore);
        const float lo = CSng(LimInf);
        const float hi = CSng(LimSup);
        if (lo <= Valore && Valore <= hi) {
            Valore = CSng(double(Valore) * double(CSng(FatMolt)));
            bConferma = true;
            hide();
        } else {
            ShowError(QStringLiteral("Value out of range:   ") + CStr(LimInf) + QStringLiteral("  -  ") + CStr(LimSup));
        }
    } catch (...) {
        int n = 0;
        QString d;
        currentErrorInfo(n, d);
        ShowError(QStringLiteral("Error ") + d + QStringLiteral(" on value"));
    }
}

void FrmEditPar::CmdAnnulla_Click()
{
    bConferma = false;
    hide();
}
