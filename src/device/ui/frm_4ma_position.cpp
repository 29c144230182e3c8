/*
 * Translates between a choice of Close or Open at 4 mA and the device's setting, which only says
 * whether that position equals the fail position or is its reverse. Data2Form turns the stored
 * setting into a list entry, ShowReverseWarning follows the selection, and CmdInvia_Click turns
 * the entry back into 0 or 1 for the device. All three depend on gFailPosition, where 0 and 1
 * match the list indexes and any other value counts as unknown.
 */
#include "device/ui/frm_4ma_position.h"

#include "common/msg_box_mng.h"
#include "common/ui/named_widget.h"
#include "common/ui/res_icons.h"
#include "link/transaction.h"
#include "mainwin/run_state.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStyle>

frm4mAPosition::frm4mAPosition(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("4mA Position"));
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    auto *layout = new QGridLayout(this);
    CmbOption = namedWidget<QComboBox>(this, QStringLiteral("CmbOption"));
    CmbOption->addItems({QStringLiteral("Close"), QStringLiteral("Open")});
    // No entry is selected at first, so confirming is refused until Data2Form or the user picks
    // one.
    CmbOption->setCurrentIndex(-1);
    Label1 = namedWidget<QLabel>(this, QStringLiteral("Label1"),
                                 QStringLiteral("4mA Position is the same of Signal Position"));
    ImagePericoloGrave = namedWidget<QLabel>(this, QStringLiteral("ImagePericoloGrave"));
    ImagePericoloGrave->setPixmap(style()->standardPixmap(QStyle::SP_MessageBoxWarning));
    LbPericoloGrave = namedWidget<QLabel>(
        this, QStringLiteral("LbPericoloGrave"),
        QStringLiteral("Warning: 4mA Position is reverse to Signal Fail --> below 3.6 mA Actuator junps to Fail Position"));
    LbPericoloGrave->setWordWrap(true);
    setMinimumWidth(380);
    ImagePericoloGrave->hide();
    LbPericoloGrave->hide();
    layout->addWidget(CmbOption, 0, 0, 1, 2);
    layout->addWidget(Label1, 1, 0, 1, 2);
    layout->addWidget(ImagePericoloGrave, 2, 0);
    layout->addWidget(LbPericoloGrave, 2, 1);
    auto *buttons = new QHBoxLayout;
    CmdInvia = namedWidget<QPushButton>(this, QStringLiteral("CmdInvia"));
    CmdInvia->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    CmdAnnulla = namedWidget<QPushButton>(this, QStringLiteral("CmdAnnulla"));
    CmdAnnulla->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    buttons->addWidget(CmdInvia);
    buttons->addWidget(CmdAnnulla);
    layout->addLayout(buttons, 3, 0, 1, 2);
    // The activated signal comes only from a choice by the user. Code that sets the index, as
    // Data2Form does, has to call ShowReverseWarning itself.
    connect(CmbOption, &QComboBox::activated, this, [this] { ShowReverseWarning(); });
    connect(CmdInvia, &QPushButton::clicked, this, [this] { CmdInvia_Click(); });
    connect(CmdAnnulla, &QPushButton::clicked, this, [this] { CmdAnnulla_Click(); });
}

void frm4mAPosition::showEvent(QShowEvent *e)
{
    // The fail position may have changed while the window was hidden, so the warning is worked out
    // again at each showing.
    ShowReverseWarning();
    QDialog::showEvent(e);
}

void frm4mAPosition::CmdInvia_Click()
{
    try {
        const int sel = CmbOption->currentIndex();
        if (sel < 0) {
            MsgBoxMessage(QStringLiteral("Please Select the option Or Press Cancel"), vbCritical, QString());
            // The window stays open so that the user can still choose.
            return;
        }
        // The setting is relative, so it cannot be worked out without a known fail position; the
        // window then closes with nothing written. With fail position 1 (Open), choosing Close (0)
        // sends "1" for reverse and choosing Open sends "0".
        if (gFailPosition == 0 || gFailPosition == 1)
            SendCommand(132, 46, sel == gFailPosition ? QStringLiteral("0") : QStringLiteral("1"), 5);
        hide();
    } catch (...) {
        ErroreInSub(QStringLiteral("CmdInvia_Click"));
    }
}

void frm4mAPosition::CmdAnnulla_Click() { hide(); }

void frm4mAPosition::Data2Form()
{
    // The reverse of what CmdInvia_Click writes: setting 0 selects the fail position itself,
    // setting 1 the other entry. Setting 1 with fail position 0 gives 1 - 0 = 1, Open.
    const bool failKnown = gFailPosition == 0 || gFailPosition == 1;
    if (g4mAPosition == 0 && failKnown)
        CmbOption->setCurrentIndex(gFailPosition);
    else if (g4mAPosition == 1 && failKnown)
        CmbOption->setCurrentIndex(1 - gFailPosition);
    else
        CmbOption->setCurrentIndex(-1);
    ShowReverseWarning();
}

void frm4mAPosition::ShowReverseWarning()
{
    const int sel = CmbOption->currentIndex();
    // No selection or an unknown fail position is not a reverse, so the plain label is shown in
    // those cases.
    const bool reverse = (sel == 0 && gFailPosition == 1) || (sel == 1 && gFailPosition == 0);
    ImagePericoloGrave->setVisible(reverse);
    LbPericoloGrave->setVisible(reverse);
    Label1->setVisible(!reverse);
    // The warning takes more lines than the label it replaces.
    if (isVisible()) {
        // The layout is recalculated before adjustSize, which would otherwise work from the size
        // of the text just hidden.
        layout()->activate();
        adjustSize();
    }
}
