/*
 * Shows the board type as three exclusive options and sends the chosen one to the device.
 * SetBordType puts a value into the options and mirrors its caption in the calibration window,
 * GetBoardType turns the selection back into a byte, and CmdSend_Click passes that byte to a write
 * command. The selected option is itself the state, with no separate copy of the byte.
 */
#include "device/ui/frm_board_type.h"

#include "common/ui/forms.h"
#include "common/ui/named_widget.h"
#include "common/ui/res_icons.h"
#include "common/vb.h"
#include "device/ui/device_ui.h"
#include "link/transaction.h"
#include "device/ui/frm_calibration.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

FrmBoardType::FrmBoardType(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Board Type"));
    auto *layout = new QVBoxLayout(this);
    group_ = new QButtonGroup(this);
    Option0 = namedWidget<QRadioButton>(this, QStringLiteral("Option0"), QStringLiteral("HW rev. 1"));
    Option1 = namedWidget<QRadioButton>(this, QStringLiteral("Option1"), QStringLiteral("HW rev. 4"));
    OptionUnk = namedWidget<QRadioButton>(this, QStringLiteral("OptionUnk"), QStringLiteral("Unknown"));
    for (QRadioButton *o : {Option0, Option1, OptionUnk}) {
        // Membership in one group keeps the options exclusive, so checking one in SetBordType
        // unchecks the one before.
        group_->addButton(o);
        layout->addWidget(o);
    }
    auto *buttons = new QHBoxLayout;
    CmdSend = namedWidget<QPushButton>(this, QStringLiteral("CmdSend"), QStringLiteral("Send"));
    CmdCancel = namedWidget<QPushButton>(this, QStringLiteral("CmdCancel"), QStringLiteral("Cancel"));
    buttons->addWidget(CmdSend);
    buttons->addWidget(CmdCancel);
    layout->addLayout(buttons);
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    connect(CmdSend, &QPushButton::clicked, this, deviceHandler("CmdSend_Click", [this] { CmdSend_Click(); }));
    connect(CmdCancel, &QPushButton::clicked, this, deviceHandler("CmdCancel_Click", [this] { CmdCancel_Click(); }));
}

void FrmBoardType::CmdSend_Click()
{
    uint8_t b = 0;
    // Until a first selection is made no option is checked, and the click ends here just as it
    // does with "Unknown".
    if (!GetBoardType(b))
        return;
    // A write the device did not take keeps the dialog, so the choice is
    // not lost.
    if (SendCommand(132, 207, Str(double(b)), 5))
        hide();
}

void FrmBoardType::CmdCancel_Click() { hide(); }

void FrmBoardType::SetBordType(uint8_t b)
{
    // Types 0 and 1 have their own option; a 7 selects OptionUnk, and the number 7 cannot be
    // recovered from it afterwards.
    QRadioButton *option = b == 0 ? Option0 : b == 1 ? Option1 : OptionUnk;
    option->setChecked(true);
    form<FrmCalibration>().TBoardType->setText(option->text());
}

bool FrmBoardType::GetBoardType(uint8_t &b) const
{
    if (Option0->isChecked()) {
        b = 0;
        return true;
    }
    if (Option1->isChecked()) {
        b = 1;
        return true;
    }
    return false;
}
