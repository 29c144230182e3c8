/*
 * Takes a number from the user, checks it against the limits, scales it and leaves it in the
 * dialog for the caller. Confirm and cancel only hide the dialog, so its members can still be read
 * after exec() and bConferma tells the two endings apart. EditFieldValue fills the limits, factors
 * and text before exec(), because the activation on showing builds the slider from them.
 */
#include "params/ui/frm_edit_par.h"

#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/vb.h"
#include "params/text_helpers.h"

#include <QLineEdit>
#include <QPointer>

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
        const std::optional<double> typed = TypedValue();
        if (!typed)
            return;
        Valore = CSng(*typed);
        SetSliderSendVar(Valore);
        // The limits are narrowed to single like the value: a typed 0.1 becomes slightly larger as
        // a single and would fail against an upper limit of 0.1 kept as a double.
        const float lo = CSng(LimInf);
        const float hi = CSng(LimSup);
        if (lo <= Valore && Valore <= hi) {
            // With FatMolt 10, a typed 2.5 leaves 25 here. bConferma follows the scaling, so an
            // error raised by it reaches the handler with the dialog still open.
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

bool EditFieldValue(QLineEdit &box, const QString &name, double limInf, double limSup, const QString &format)
{
    const QPointer<QLineEdit> field(&box); // the field may go while the dialog is open
    FrmEditPar &dlg = form<FrmEditPar>();
    dlg.LimInf = limInf;
    dlg.LimSup = limSup;
    dlg.FatMolt = 1;
    dlg.FatSlider = 100;
    dlg.FormatStr = format;
    dlg.LbErr->setVisible(false);
    dlg.LbNomePar->setText(name);
    dlg.TParGen->setText(box.text());
    // Cleared before each showing, since a reused dialog may still hold an earlier confirmation.
    dlg.bConferma = false;
    dlg.exec();
    if (!dlg.bConferma || !field)
        return false;
    // The field gets the text as typed, not Valore, so its digits are not reformatted.
    field->setText(dlg.TParGen->text());
    return true;
}
