#include "valvetests/ui/cls_par.h"

#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/vb.h"
#include "params/text_helpers.h"
#include "params/ui/frm_edit_par.h"

#include <QEvent>
#include <QMouseEvent>

clsPar::clsPar(QObject *parent) : QObject(parent) {}

void clsPar::SetTextBox(QLineEdit *box)
{
    if (box_)
        box_->removeEventFilter(this);
    box_ = box;
    if (box_)
        box_->installEventFilter(this);
}

bool clsPar::eventFilter(QObject *watched, QEvent *event)
{
    // The event type first: a binding may outlive its field, and the
    // pointer comparison must not touch a field being destroyed.
    if (event->type() == QEvent::MouseButtonRelease && watched == box_) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton && box_->rect().contains(me->position().toPoint())) {
            TBox_Commit();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool clsPar::ReadVal()
{
    if (!box_)
        return false;
    const QString text = box_->text();
    const QString refused = CheckText(text);
    if (!refused.isEmpty()) {
        MsgBoxMessage(refused, vbCritical, QString());
        return false;
    }
    const double v = ValPunto(text);
    // The value kept is the one the field shows once rewritten.
    const QString shown = Format(v, varFormat_);
    box_->setText(shown);
    raw_ = ValPunto(shown) * fattConv_;
    emit Changed();
    return true;
}

QString clsPar::CheckText(const QString &text) const
{
    // One decimal separator, "." or ",", and no digit grouping.
    if (!IsNumeroPunto(text))
        return varName_ + QStringLiteral(" is not a numeric value");
    // A number beyond any double ("1E400") is out of limits as well.
    const std::optional<double> v = tryValWithDot(text);
    if (!v || !(limInf_ <= *v && *v <= limSup_))
        return varName_ + QStringLiteral(" out of limits");
    return QString();
}

void clsPar::WriteVal()
{
    try {
        if (box_)
            box_->setText(Format(PhValue(), varFormat_));
    } catch (...) {
        // a field that cannot be written is left as it is
    }
}

uint8_t clsPar::ByteVal() const { return CByte(raw_); }

int32_t clsPar::longVal() const { return CLng(raw_); }

void clsPar::TBox_Commit()
{
    if (!box_)
        return;
    emit ReqToEdit();
    if (EditFieldValue(*box_, varName_, limInf_, limSup_, varFormat_)) {
        ReadVal();
        unloadForm<FrmEditPar>();
    }
}
