/*
 * Lets the user record whether the valve closes or opens on signal failure, and writes that choice
 * to the device. The list index is the value itself, both in gFailPosition and in the write, so
 * the item order must stay Close, Open. Data2Form brings the known value into the list;
 * CmdInvia_Click writes the selection and, when the action really changed, also resets the 4 mA
 * position.
 */
#include "device/ui/frm_fail_position.h"

#include "common/msg_box_mng.h"
#include "common/ui/named_widget.h"
#include "common/ui/res_icons.h"
#include "link/transaction.h"
#include "mainwin/run_state.h"
#include "params/par_table.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

namespace {
constexpr int16_t kTries = 5;
constexpr int32_t k4mAPositionCode = 46;
} // namespace

frmFailPosition::frmFailPosition(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Fail Position"));
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    Label7 = namedWidget<QLabel>(this, QStringLiteral("Label7"), QStringLiteral("?"));
    QFont big = Label7->font();
    big.setPointSize(big.pointSize() * 3);
    big.setBold(true);
    Label7->setFont(big);
    LCfg_Param_48 = namedWidget<QLabel>(this, QStringLiteral("LCfg_Param_48"),
                                        QStringLiteral("signal fail valve open or close ?"));
    top->addWidget(Label7);
    top->addWidget(LCfg_Param_48, 1);
    layout->addLayout(top);
    CmbOption = namedWidget<QComboBox>(this, QStringLiteral("CmbOption"));
    CmbOption->addItems({QStringLiteral("Close"), QStringLiteral("Open")});
    // Undoes the automatic selection of the first item, so "Close" cannot be sent without the user
    // or Data2Form having chosen it.
    CmbOption->setCurrentIndex(-1);
    layout->addWidget(CmbOption);
    auto *note = new QLabel(QStringLiteral("Note : This is NOT a software option. signal fail action is \n"
                                           "            actuator-tubing-valve related. See inst. manual."),
                            this);
    note->setObjectName(QStringLiteral("LbNote"));
    layout->addWidget(note);
    auto *buttons = new QHBoxLayout;
    CmdInvia = namedWidget<QPushButton>(this, QStringLiteral("CmdInvia"));
    CmdInvia->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    CmdAnnulla = namedWidget<QPushButton>(this, QStringLiteral("CmdAnnulla"));
    CmdAnnulla->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    buttons->addStretch(1);
    buttons->addWidget(CmdInvia);
    buttons->addWidget(CmdAnnulla);
    layout->addLayout(buttons);
    connect(CmdInvia, &QPushButton::clicked, this, [this] { CmdInvia_Click(); });
    connect(CmdAnnulla, &QPushButton::clicked, this, [this] { CmdAnnulla_Click(); });
}

void frmFailPosition::Data2Form()
{
    // A value such as 5 has no list entry, so the previous selection stays.
    if (gFailPosition >= -1 && gFailPosition <= 1)
        CmbOption->setCurrentIndex(gFailPosition);
}

void frmFailPosition::CmdInvia_Click()
{
    try {
        const int sel = CmbOption->currentIndex();
        // Returns before hide(), so the window stays open for a choice.
        if (sel < 0) {
            MsgBoxMessage(QStringLiteral("Please Select the option Or Press Cancel"), vbCritical, QString());
            return;
        }
        // The decoded echo of the write updates gFailPosition: compare with
        // the value before it.
        const int16_t before = gFailPosition;
        // GetParCode turns program parameter 48 into the device's code, while k4mAPositionCode
        // below is already a device code. "Open" is sent as "1".
        const bool ok = SendCommand(132, GetParCode(48), QString::number(sel), kTries);
        // A new fail action makes the 4 mA position the same as it again.
        // Only then: an unchanged or failed write keeps a reverse setting.
        if (ok && sel != before)
            SendCommand(132, k4mAPositionCode, QStringLiteral("0"), kTries);
        hide();
    } catch (...) {
        // Exceptions must not pass through Qt's event loop, so they are reported here.
        ErroreInSub(QStringLiteral("CmdInvia_Click"));
    }
}

void frmFailPosition::CmdAnnulla_Click() { hide(); }
