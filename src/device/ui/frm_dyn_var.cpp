/*
 * Shows the assignment of the four HART variables beside a new choice, and exchanges both with the
 * device through commands 50 and 51. The first show reads the assignment and Refresh reads it
 * again. SendCommand returns only success or failure, which goes to the status label; the codes
 * themselves arrive through MostraAssegnamento, which fills the "Actual" column. A variable's code
 * is its position in VarNames, so the same list serves to name received codes and to build the
 * request.
 */
#include "device/ui/frm_dyn_var.h"

#include "common/ui/named_widget.h"
#include "common/ui/res_icons.h"
#include "link/cls_packet.h"
#include "link/link_state.h"
#include "link/transaction.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QShowEvent>

namespace {
constexpr int16_t kTries = 5;
// Must equal the size of VarNames, because it bounds the lookup in MostraAssegnamento: code 6 is
// the last with a name.
constexpr int kNames = 7;
} // namespace

frmDynVar::frmDynVar(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("DYNAMIC VARIABLES ASSIGNEMENT"));
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    auto *layout = new QGridLayout(this);
    auto *title = named(new QLabel(QStringLiteral("DYNAMIC VARIABLES ASSIGNEMENT"), this), QStringLiteral("LbTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title, 0, 0, 1, 3);
    auto *newCol = named(new QLabel(QStringLiteral("New"), this), QStringLiteral("Label1"));
    layout->addWidget(newCol, 1, 1);
    auto *actual = named(new QLabel(QStringLiteral("Actual"), this), QStringLiteral("lbActualCfg"));
    layout->addWidget(actual, 1, 2);
    const char *const rows[] = {"PV", "SV", "TV", "QV"};
    for (int i = 0; i < 4; ++i) {
        layout->addWidget(namedElement(lbVar, this, QStringLiteral("lbVar"), i, QString::fromLatin1(rows[i])), i + 2, 0);
        auto *cmb = namedElement(CmbVar, this, QStringLiteral("CmbVar"), i);
        cmb->setMinimumWidth(100);
        layout->addWidget(cmb, i + 2, 1);
        auto *act = namedElement(lbActual, this, QStringLiteral("lbActual"), i);
        act->setMinimumWidth(80);
        layout->addWidget(act, i + 2, 2);
    }
    lbStatus = namedWidget<QLabel>(this, QStringLiteral("lbStatus"));
    layout->addWidget(lbStatus, 6, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    CmdRefresh = namedWidget<QPushButton>(this, QStringLiteral("CmdRefresh"), QStringLiteral("Refresh"));
    CmdInvia = namedWidget<QPushButton>(this, QStringLiteral("CmdInvia"), QStringLiteral("Send"));
    CmdInvia->setToolTip(QStringLiteral("Send Configuration"));
    CmdAnnulla = namedWidget<QPushButton>(this, QStringLiteral("CmdAnnulla"), QStringLiteral("Exit"));
    CmdAnnulla->setToolTip(QStringLiteral("Exit without sending configuration"));
    // Push buttons in a QDialog are auto-default, so Enter could otherwise press one of them, Send
    // included.
    for (QPushButton *b : {CmdRefresh, CmdInvia, CmdAnnulla}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons, 7, 0, 1, 3);
    connect(CmdRefresh, &QPushButton::clicked, this, [this] { ReadAssignment(); });
    connect(CmdInvia, &QPushButton::clicked, this, [this] { SendAssignment(); });
    // Hiding keeps the choices and loaded_, so showing the window again does not read the device.
    connect(CmdAnnulla, &QPushButton::clicked, this, [this] { hide(); });
    InitCombos();
}

void frmDynVar::InitCombos()
{
    // The order is the code sent and received: choosing "PI" sends 3, and a received 3 shows "PI".
    // Moving an entry changes what is assigned.
    VarNames = {QStringLiteral("ActPos"), QStringLiteral("ReqPos"), QStringLiteral("Input"), QStringLiteral("PI"),
                QStringLiteral("PA"),     QStringLiteral("DP"),     QStringLiteral("TE")};
    for (int i = 0; i < 4; ++i) {
        QComboBox *c = CmbVar(i);
        c->clear();
        for (const QString &n : VarNames)
            c->addItem(n);
        c->setPlaceholderText(QStringLiteral("Select"));
        // Adding the first item selects it, so the selection is cleared after filling; -1 shows
        // the placeholder and marks the row as not chosen.
        c->setCurrentIndex(-1);
    }
    // Comes after the loop, which clears every row. These two fixed indexes match the literal "01"
    // in SendAssignment.
    CmbVar(0)->setCurrentIndex(0);
    CmbVar(1)->setCurrentIndex(1);
    CmbVar(0)->setEnabled(false);
    CmbVar(1)->setEnabled(false);
}

void frmDynVar::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Spontaneous shows come from the window system, such as a restore after minimising. The flag
    // is set before the read, so a failed first read is repeated only by Refresh.
    if (!loaded_ && !e->spontaneous()) {
        loaded_ = true;
        ReadAssignment();
    }
}

void frmDynVar::ReadAssignment()
{
    lbStatus->setText(SendCommand(50, 0, QString(), kTries) ? QStringLiteral("Cfg read ok")
                                                              : QStringLiteral("Cfg read error"));
}

void frmDynVar::SendAssignment()
{
    // "01", then the codes of TV and QV: one digit each. A row left on
    // "Select" has no code; the request would not be built, so nothing is
    // sent and the status says what is missing.
    const int tv = CmbVar(2)->currentIndex(), qv = CmbVar(3)->currentIndex();
    if (tv < 0 || qv < 0) {
        lbStatus->setText(QStringLiteral("Cfg Sent error: select ") +
                          (tv < 0 && qv < 0 ? QStringLiteral("TV and QV")
                                            : tv < 0 ? QStringLiteral("TV") : QStringLiteral("QV")));
        return;
    }
    // TV "PA" (4) and QV "TE" (6) give "0146". One digit per row is enough while indexes stay
    // below 10.
    const QString data = QStringLiteral("01") + QString::number(tv) + QString::number(qv);
    lbStatus->setText(SendCommand(51, 0, data, kTries) ? QStringLiteral("Cfg Sent ok")
                                                        : QStringLiteral("Cfg Sent error: ") + FailureReason());
}

QString frmDynVar::FailureReason()
{
    // Tested before the packet is looked at, since without a port there was no exchange to
    // describe.
    if (gPortCom < 1)
        return QStringLiteral("no device connected");
    const clsPacket &pk = *gPacket;
    if (pk.IsNoAnswer())
        return QStringLiteral("no answer");
    switch (pk.GetError()) {
    case 1: return pk.GetResponseCodeMessage();
    case 9: return QStringLiteral("request not built (error ") + QString::number(pk.GetErrorCode()) + QLatin1Char(')');
    default: return QStringLiteral("link error ") + QString::number(pk.GetError());
    }
}

void frmDynVar::MostraAssegnamento(std::span<const uint8_t> rxdata)
{
    for (int i = 0; i < 4; ++i) {
        // Row 0 takes byte 2. With four bytes only PV and SV are updated, and TV and QV keep their
        // text.
        const size_t at = size_t(i) + 2;
        if (at >= rxdata.size())
            continue;
        const uint8_t code = rxdata[at];
        lbActual(i)->setText(code < kNames ? VarNames[code] : QStringLiteral("Unknown"));
    }
}
