// "Alert": confirmation that starts a calibration point or a self tune by
// writing a code into the device's command register.
#pragma once

#include "device/ui/asked_device_state.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <cstdint>

class FrmAlertCal : public QDialog {
    Q_OBJECT
public:
    explicit FrmAlertCal(QWidget *parent = nullptr);

    int16_t NumAlertCal = 0;   // index of the calibration button that asked
    int32_t DataAlertCal = -1; // command register code to write; -1 none
    // The control that opened the window: asked again after the device
    // changed only while it would still be offered.
    AskedOpener Opener;

    QLabel *LbCalibration1 = nullptr;
    QLabel *LbCalibration2 = nullptr;
    QLabel *LbWarning = nullptr;
    QLabel *LbAskedAgain = nullptr;        // why it asks again (hidden until then)
    QPushButton *CmdCalibration = nullptr; // confirm
    QPushButton *CmdCancel = nullptr;

    // Confirm: writes DataAlertCal into the command register (a self tune
    // first puts the device into service mode 0) and starts what follows
    // a good write; the window is unloaded whatever the outcome. A device
    // that is no longer as it was when the window opened gets nothing: the
    // window says why and asks again, or closes when the opener is no
    // longer offered in the device's state now.
    void CmdCalibration_Click();
    // Unloads the window; nothing is written.
    void CmdCancel_Click();

protected:
    // Focus on Cancel; the device's state is taken as the one asked about.
    void showEvent(QShowEvent *e) override;
    // Esc and the close box are Cancel: the window is unloaded, nothing written.
    void reject() override { CmdCancel_Click(); }

private:
    AskedDeviceState asked_;
};
