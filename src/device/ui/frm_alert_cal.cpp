#include "device/ui/frm_alert_cal.h"

#include "common/ui/named_widget.h"
#include "common/ui/res_icons.h"
#include "device/ui/device_ui.h"
#include "link/transaction.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/display_helpers.h"
#include "mainwin/ui/frm_main.h"
#include "params/par_table.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

FrmAlertCal::FrmAlertCal(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Alert"));
    // Shown without waiting for its answer, but nothing else of the program
    // takes input while it asks: the valve moves once it is confirmed.
    setWindowModality(Qt::ApplicationModal);
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    auto *layout = new QHBoxLayout(this);
    auto *picture = named(new QLabel(this), QStringLiteral("Picture1"));
    picture->setPixmap(style()->standardPixmap(QStyle::SP_MessageBoxWarning));
    layout->addWidget(picture, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    LbCalibration1 = namedWidget<QLabel>(this, QStringLiteral("LbCalibration1"),
                                         QStringLiteral("Are you sure you want to start"));
    LbCalibration2 = namedWidget<QLabel>(this, QStringLiteral("LbCalibration2"), QStringLiteral("a calibration ?"));
    LbWarning = namedWidget<QLabel>(this, QStringLiteral("LbWarning"));
    column->addWidget(LbCalibration1);
    column->addWidget(LbCalibration2);
    column->addWidget(LbWarning);
    LbAskedAgain = addAskedAgainLabel(*this, column);
    auto *buttons = new QHBoxLayout;
    CmdCalibration = namedWidget<QPushButton>(this, QStringLiteral("CmdCalibration"), QStringLiteral("Start Calibration"));
    CmdCancel = namedWidget<QPushButton>(this, QStringLiteral("CmdCancel"), QStringLiteral("Cancel"));
    buttons->addWidget(CmdCalibration);
    buttons->addWidget(CmdCancel);
    column->addLayout(buttons);
    layout->addLayout(column);
    connect(CmdCalibration, &QPushButton::clicked, this,
            deviceHandler("CmdCalibration_Click", [this] { CmdCalibration_Click(); }));
    connect(CmdCancel, &QPushButton::clicked, this, deviceHandler("CmdCancel_Click", [this] { CmdCancel_Click(); }));
}

void FrmAlertCal::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    asked_ = TakeAskedDeviceState();
    CmdCancel->setFocus();
}

void FrmAlertCal::CmdCalibration_Click()
{
    // Answered: the confirmation goes first, so that the windows the
    // procedure opens are not blocked by it.
    hide();
    // A calibration (or a second self-tune) writes the command register and
    // moves the valve: not while a self-tune runs.
    if (RifiutaDuranteSelfTune(QStringLiteral("Calibration"))) {
        unloadFormLater<FrmAlertCal>();
        return;
    }
    const AskedStateCheck check = CheckAskedDeviceState(asked_);
    if (!check.stillAsAsked()) {
        if (!askConfirmationAgain(*this, LbAskedAgain, check, Opener))
            unloadFormLater<FrmAlertCal>();
        return;
    }
    frmMain &m = form<frmMain>();
    m.TCfg_Param(50)->setText(QString::number(DataAlertCal));
    m.TCfg_Param(36)->clear();
    m.TCfg_Param(37)->clear();
    const int16_t num = NumAlertCal;
    bool ok = true;
    // The mode the device last reported: the service-mode list may not hold
    // mode 0 at all.
    if (num == 1 && gServiceMode != 0)
        ok = SendCommand(132, GetParCode(18), QStringLiteral("0"), 5);
    if (ok && SendCommand(130, GetParCode(50), m.TCfg_Param(50)->text(), 5)) {
        switch (num) {
        case 1:
            StartSetupTune();
            break;
        case 4:
            SetParamCache(75, 0);
            RefreshInterface();
            break;
        case 5:
            SetParamCache(76, 0);
            RefreshInterface();
            break;
        default:
            break;
        }
    }
    unloadFormLater<FrmAlertCal>();
}

void FrmAlertCal::CmdCancel_Click() { unloadFormLater<FrmAlertCal>(); }
