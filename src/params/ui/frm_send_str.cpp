#include "params/ui/frm_send_str.h"

#include "common/ui/forms.h"
#include "common/ui/res_icons.h"
#include "common/vb.h"
#include "link/transaction.h"
#include "mainwin/ui/display_helpers.h"

#include <QCloseEvent>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyle>
#include <QTime>
#include <QVBoxLayout>

namespace {

// All characters digits.
bool digits(const QString &s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return !s.isEmpty();
}

// "mm/dd/yyyy" as a real date whose year the device can hold (1900 to
// 2155: it stores the year less 1900 in one byte).
bool validDate(const QString &s, int &m, int &d, int &y)
{
    if (s.size() != 10)
        return false;
    const QString mm = s.mid(0, 2), dd = s.mid(3, 2), yy = s.mid(6, 4);
    if (!digits(mm) || !digits(dd) || !digits(yy))
        return false;
    if (s[2] != u'/' || s[5] != u'/')
        return false;
    m = mm.toInt(), d = dd.toInt(), y = yy.toInt();
    return y >= 1900 && y <= 2155 && QDate::isValid(y, m, d);
}

bool validTime(const QString &s, int &h, int &mi, int &se)
{
    if (s.size() != 8 || s[2] != u':' || s[5] != u':')
        return false;
    const QString hh = s.mid(0, 2), mm = s.mid(3, 2), ss = s.mid(6, 2);
    if (!digits(hh) || !digits(mm) || !digits(ss))
        return false;
    h = hh.toInt(), mi = mm.toInt(), se = ss.toInt();
    return QTime::isValid(h, mi, se);
}

} // namespace

FrmSendStr::FrmSendStr(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmSendStr"));
    setWindowTitle(QStringLiteral("Parameter Send"));
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    LbNomePar = new QLabel(QStringLiteral("Nome"));
    LbNomePar->setObjectName(QStringLiteral("LbNomePar"));
    TStrGen = new QLineEdit;
    TStrGen->setObjectName(QStringLiteral("TStrGen"));
    TStrGen->setMinimumWidth(280);
    LbErr = new QLabel(QStringLiteral("Err"));
    LbErr->setObjectName(QStringLiteral("LbErr"));
    LbErr->setStyleSheet(QStringLiteral("color: red"));
    CmdInvia = new QPushButton;
    CmdInvia->setObjectName(QStringLiteral("CmdInvia"));
    CmdInvia->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    CmdInvia->setAutoDefault(false);
    CmdAnnulla = new QPushButton;
    CmdAnnulla->setObjectName(QStringLiteral("CmdAnnulla"));
    CmdAnnulla->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    CmdAnnulla->setAutoDefault(false);

    auto *v = new QVBoxLayout(this);
    v->addWidget(LbNomePar);
    v->addWidget(TStrGen);
    auto *b = new QHBoxLayout;
    b->addWidget(LbErr, 1);
    b->addWidget(CmdInvia);
    b->addWidget(CmdAnnulla);
    v->addLayout(b);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(CmdInvia, &QPushButton::clicked, this, [this] { CmdInvia_Click(); });
    connect(CmdAnnulla, &QPushButton::clicked, this, [this] { CmdAnnulla_Click(); });
}

void FrmSendStr::Form_Activate()
{
    TStrGen->selectAll();
    TStrGen->setFocus();
}

void FrmSendStr::showError(const QString &text)
{
    LbErr->setText(ShownCaption(text));
    LbErr->setVisible(true);
}

void FrmSendStr::CmdInvia_Click()
{
    QString text = TStrGen->text();
    if (text.isEmpty()) {
        showError(QStringLiteral("Parameter is not defined"));
        return;
    }
    switch (StrType) {
    case 0:
        if (text.size() < MaxStrLen) {
            text = text.leftJustified(MaxStrLen, u' ');
            TStrGen->setText(text);
        }
        [[fallthrough]];
    case 1:
        if (text.size() > MaxStrLen) {
            showError(QStringLiteral("Max String Lenght is: ") + QString::number(MaxStrLen));
            return;
        }
        break;
    case 2: {
        int m = 0, d = 0, y = 0;
        if (text.size() != 10) {
            showError(QStringLiteral("Valid date format is mm/dd/yyyy"));
            return;
        }
        if (!validDate(text, m, d, y)) {
            showError(QStringLiteral("Date is not valid (mm/dd/yyyy)"));
            return;
        }
        break;
    }
    case 3: {
        int h = 0, mi = 0, s = 0;
        if (text.size() != 8) {
            showError(QStringLiteral("Valid time format is hh:mm:ss"));
            return;
        }
        if (!validTime(text, h, mi, s)) {
            showError(QStringLiteral("Time is not valid (hh:mm:ss)"));
            return;
        }
        break;
    }
    case 4: {
        int m = 0, d = 0, y = 0, h = 0, mi = 0, s = 0;
        if (text.size() != 19) {
            showError(QStringLiteral("Valid date && time format is mm/dd/yyyy hh:mm:ss"));
            return;
        }
        if (!validDate(text.left(10), m, d, y) || text[10] != u' ' || !validTime(text.mid(11), h, mi, s)) {
            showError(QStringLiteral("Date && time is not valid (mm/dd/yyyy hh:mm:ss)"));
            return;
        }
        PreparaDatiRtc(uint8_t(d), uint8_t(m), int16_t(y), uint8_t(h), uint8_t(mi), uint8_t(s), text);
        TStrGen->setText(text);
        break;
    }
    default:
        break;
    }
    SendCommand(HARTsetcmd, HARTparcmd, text, 5);
    Unload();
}

void FrmSendStr::CmdAnnulla_Click() { Unload(); }

void FrmSendStr::Unload()
{
    if (unloading_)
        return;
    unloading_ = true;
    hide();
    if (formSlot<FrmSendStr>() == this) {
        formSlot<FrmSendStr>() = nullptr;
        forms_detail::forget(reinterpret_cast<void **>(&formSlot<FrmSendStr>()));
    }
    deleteLater();
}

void FrmSendStr::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    Form_Activate();
}

void FrmSendStr::closeEvent(QCloseEvent *e)
{
    e->ignore();
    Unload();
}

void FrmSendStr::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        CmdInvia->click();
        return;
    case Qt::Key_Escape:
        CmdAnnulla->click();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void FrmSendStr::reject() { CmdAnnulla_Click(); }
