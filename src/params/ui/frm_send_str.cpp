/*
 * Checks a typed text by the rules of its StrType and sends it with one device command.
 * CmdInvia_Click works on a local copy that padding or the clock conversion may replace, and every
 * accepted kind reaches the same SendCommand at the end. A failed check shows its message and
 * returns, leaving the dialog open for correction. Sending, cancelling and closing all finish
 * through Unload.
 */
#include "params/ui/frm_send_str.h"

#include "common/ui/named_widget.h"
#include "common/vb.h"
#include "link/transaction.h"
#include "mainwin/ui/display_helpers.h"

#include <QCloseEvent>
#include <QDate>
#include <QTime>
#include <QVBoxLayout>

namespace {

// All characters digits.
bool digits(const QString &s)
{
    // Only 0 to 9 pass: signs, blanks and digits of other scripts are refused before toInt sees
    // them. An empty text fails too.
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return !s.isEmpty();
}

// "mm/dd/yyyy" as a real date whose year the device can hold (1900 to
// 2155: it stores the year less 1900 in one byte).
bool validDate(const QString &s, int &m, int &d, int &y)
{
    // The exact length comes first, since the pieces and separators below are read at fixed
    // positions.
    if (s.size() != 10)
        return false;
    const QString mm = s.mid(0, 2), dd = s.mid(3, 2), yy = s.mid(6, 4);
    if (!digits(mm) || !digits(dd) || !digits(yy))
        return false;
    if (s[2] != u'/' || s[5] != u'/')
        return false;
    // The results are written only once the form is right, so after an earlier false they are
    // unchanged. "02/30/2024" gets this far and is then refused as no real day.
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
    // Hours end at 23, so "24:00:00" is refused.
    return QTime::isValid(h, mi, se);
}

} // namespace

FrmSendStr::FrmSendStr(QWidget *parent) : EntryDialog(QStringLiteral("Parameter Send"), parent)
{
    setObjectName(QStringLiteral("FrmSendStr"));
    TStrGen = named(new QLineEdit, QStringLiteral("TStrGen"));
    TStrGen->setMinimumWidth(280);

    auto *v = new QVBoxLayout(this);
    v->addWidget(LbNomePar);
    v->addWidget(TStrGen);
    v->addLayout(buttonRow());
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void FrmSendStr::Form_Activate()
{
    TStrGen->selectAll();
    TStrGen->setFocus();
}

void FrmSendStr::CmdInvia_Click()
{
    QString text = TStrGen->text();
    if (text.isEmpty()) {
        ShowError(QStringLiteral("Parameter is not defined"));
        return;
    }
    switch (StrType) {
    case 0:
        if (text.size() < MaxStrLen) {
            // With MaxStrLen 8, "PUMP" gains four trailing blanks, which the field then shows too.
            // A longer text is not cut here but falls through to the length check.
            text = text.leftJustified(MaxStrLen, u' ');
            TStrGen->setText(text);
        }
        [[fallthrough]];
    case 1:
        if (text.size() > MaxStrLen) {
            ShowError(QStringLiteral("Max String Lenght is: ") + QString::number(MaxStrLen));
            return;
        }
        break;
    case 2: {
        int m = 0, d = 0, y = 0;
        // Length has its own message: "1/2/2024" is told the format, while "13/01/2024" is told
        // the date is not valid.
        if (text.size() != 10) {
            ShowError(QStringLiteral("Valid date format is mm/dd/yyyy"));
            return;
        }
        if (!validDate(text, m, d, y)) {
            ShowError(QStringLiteral("Date is not valid (mm/dd/yyyy)"));
            return;
        }
        break;
    }
    case 3: {
        int h = 0, mi = 0, s = 0;
        if (text.size() != 8) {
            ShowError(QStringLiteral("Valid time format is hh:mm:ss"));
            return;
        }
        if (!validTime(text, h, mi, s)) {
            ShowError(QStringLiteral("Time is not valid (hh:mm:ss)"));
            return;
        }
        break;
    }
    case 4: {
        int m = 0, d = 0, y = 0, h = 0, mi = 0, s = 0;
        if (text.size() != 19) {
            ShowError(QStringLiteral("Valid date && time format is mm/dd/yyyy hh:mm:ss"));
            return;
        }
        // The 19 characters are 10 of date, one blank at position 10 and 8 of time from position
        // 11.
        if (!validDate(text.left(10), m, d, y) || text[10] != u' ' || !validTime(text.mid(11), h, mi, s)) {
            ShowError(QStringLiteral("Date && time is not valid (mm/dd/yyyy hh:mm:ss)"));
            return;
        }
        // The checks above bound each number, so the narrowing casts lose nothing. The call turns
        // text into the clock data that is sent.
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
    // Nothing is saved before unloading, unlike the numeric dialog, which keeps its last text.
    unloadSelf(this, [] {});
}

void FrmSendStr::closeEvent(QCloseEvent *e)
{
    // Refusing the close leaves hiding and later destruction to Unload, as for the buttons.
    e->ignore();
    Unload();
}
