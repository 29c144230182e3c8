/*
 * Keeps a raw number in step with one line edit. ReadVal takes the typed text to raw_, while
 * PhValue and WriteVal go back by dividing by FattConv, which therefore has to be non-zero. A
 * double click arrives through the event filter, and an accepted edit ends in ReadVal, so it meets
 * the same limit check as typed text.
 */
#include "params/ui/cls_hart_par.h"

#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/vb.h"
#include "params/text_helpers.h"
#include "params/ui/frm_edit_par.h"

#include <QEvent>

clsHartPar::clsHartPar(QObject *parent) : QObject(parent) {}

void clsHartPar::SetTextBox(QLineEdit *box)
{
    // The former field stops sending its events here; a null box just unbinds.
    if (box_)
        box_->removeEventFilter(this);
    box_ = box;
    if (box_)
        box_->installEventFilter(this);
}

bool clsHartPar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == box_ && event->type() == QEvent::MouseButtonDblClick) {
        TBox_DblClick();
        // Returning true keeps the double click from the line edit, which would otherwise select a
        // word.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool clsHartPar::ReadVal()
{
    if (!box_)
        return false;
    const QString text = box_->text();
    if (!IsNumeroPunto(text)) {
        MsgBoxMessage(VarName + QStringLiteral(" is not a numeric value"), vbCritical, QString());
        return false;
    }
    // A number beyond any double ("1E400") is out of limits as well.
    const std::optional<double> v = tryValWithDot(text);
    if (v && LimInf <= *v && *v <= LimSup) {
        box_->setText(Format(*v, VarFormat));
        // Taken from the parsed number, not from the reformatted text, so rounding by VarFormat
        // does not reach raw_. With FattConv 100, 2.5 is kept as 250.
        raw_ = *v * FattConv;
        emit Changed();
        return true;
    }
    MsgBoxMessage(VarName + QStringLiteral(" out of limits"), vbCritical, QString());
    return false;
}

bool clsHartPar::WriteVal()
{
    try {
        if (box_)
            box_->setText(Format(PhValue(), VarFormat));
    } catch (...) {
        // a field that cannot be written is left as it is
    }
    return false;
}

void clsHartPar::setPhValue(double v) { raw_ = v * FattConv; }

double clsHartPar::PhValue() const { return raw_ / FattConv; }

uint8_t clsHartPar::ByteVal() const { return CByte(raw_); }

int32_t clsHartPar::longVal() const { return CLng(raw_); }

void clsHartPar::TBox_DblClick()
{
    if (!box_)
        return;
    emit ReqToEdit();
    if (EditFieldValue(*box_, VarName, LimInf, LimSup, VarFormat)) {
        ReadVal();
        unloadForm<FrmEditPar>();
    }
}
